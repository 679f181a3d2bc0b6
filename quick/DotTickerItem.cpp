#include "DotTickerItem.h"

#include "DotFrameNode.h"

#include <DotTicker/ErrorReport.h>
#include <DotTicker/TickSource.h>

#include <QAbstractAnimation>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QtQml/qqmlinfo.h>
#include <algorithm>
#include <functional>

using DotTicker::Show;

namespace {

constexpr int MaxDotSize = 64;

} // namespace

// Qt Quick's animation frames as the show's ticks: an animation without an
// end that runs while the show does and, at every frame, hands the
// milliseconds of animation time not yet taken to the item.
class DotTickerItem::FrameTicks : public QAbstractAnimation, public DotTicker::TickSource
{
public:
    FrameTicks(std::function<void(qint64& dueTime)> advance, QObject* parent)
        : QAbstractAnimation(parent), m_advance(std::move(advance))
    {
    }
    int duration() const override { return -1; }

    void setRunning(bool running) override
    {
        if (!running) {
            stop();
            return;
        }
        if (state() == QAbstractAnimation::Running)
            return;  // already moving
        m_dueTime = 0;
        start();
    }
    // Each frame reads the show's interval.
    void setInterval(std::chrono::milliseconds) override {}

    // Hands over the time due now, between frames.
    void advance() { m_advance(m_dueTime); }

protected:
    void updateCurrentTime(int milliseconds) override
    {
        const int passed = milliseconds - m_last;
        m_last = milliseconds;
        // An animation's time is an int of milliseconds, 24 days: it starts
        // again from 0 long before.
        if (milliseconds >= RestartAfter) {
            m_last = 0;
            setCurrentTime(0);  // a frame in which no time passes
        }
        m_dueTime += passed;
        m_advance(m_dueTime);
    }
    void updateState(State newState, State) override
    {
        if (newState == Stopped)
            m_last = 0;
    }

private:
    static constexpr int RestartAfter = 1 << 30;
    std::function<void(qint64&)> m_advance;
    int m_last = 0;
    // Milliseconds of animation time the show has not moved by yet.
    qint64 m_dueTime = 0;
};

DotTickerItem::DotTickerItem(QQuickItem* parent)
    : QQuickItem(parent)
    , m_show(m_font)
    , m_frames(new FrameTicks([this](qint64& dueTime) { advance(dueTime); }, this))
{
    setFlag(ItemHasContents);
    // The board's Japanese Gothic, as the widget's tools draw in: its dot
    // faces fit the rows, where an outline face's strokes run together. A
    // cell of exactly the rows fills them.
    m_face = QFont(QStringLiteral("ＭＳ Ｐゴシック"));
    m_font.SetName(m_face.family());
    m_font.SetColor(clBlack);
    m_font.SetHeight(m_show.rows());
    m_show.setTickSource(m_frames);
    setImplicitSize(300, 3 * m_show.rows());

    connect(&m_show, &Show::framePresented, this, [this](const DotTicker::DotFrame& frame) {
        present();
        emit framePresented(frame);
    });
    connect(&m_show, &Show::rowsChanged, this, [this](int rows) {
        // As a change of width: the board cleared at once, the picture taken.
        setImplicitHeight(3 * rows * m_dotSize);
        m_show.clear();
        emit rowsChanged();
    });
    connect(&m_show, &Show::lineStarted, this, &DotTickerItem::lineStarted);
    connect(&m_show, &Show::linesWrapped, this, &DotTickerItem::linesWrapped);
    connect(&m_show, &Show::runningReported, this, &DotTickerItem::runningReported);
    connect(&m_show, &Show::litColorChanged, this, &DotTickerItem::litColorChanged);
    connect(&m_show, &Show::unlitColorChanged, this, &DotTickerItem::unlitColorChanged);
    connect(&m_show, &Show::gapColorChanged, this, &DotTickerItem::gapColorChanged);
    connect(&m_show, &Show::linesChanged, this, &DotTickerItem::linesChanged);
    connect(&m_show, &Show::textChanged, this, &DotTickerItem::textChanged);
    connect(&m_show, &Show::currentLineChanged, this, &DotTickerItem::currentLineChanged);
    connect(&m_show, &Show::intervalChanged, this, &DotTickerItem::intervalChanged);
    connect(&m_show, &Show::speedChanged, this, &DotTickerItem::speedChanged);
    connect(&m_show, &Show::spacingChanged, this, &DotTickerItem::spacingChanged);
    connect(&m_show, &Show::loopingChanged, this, &DotTickerItem::loopingChanged);
    connect(&m_show, &Show::runningChanged, this, &DotTickerItem::runningChanged);
    connect(&m_show, &Show::columnsChanged, this, &DotTickerItem::columnsChanged);
    // A change of the installed fonts draws the board again.
    connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, &DotTickerItem::present);
}

DotTickerItem::~DotTickerItem() = default;

void DotTickerItem::start() { m_show.start(); }
void DotTickerItem::stop() { m_show.stop(); }
void DotTickerItem::end() { m_show.end(); }
void DotTickerItem::clear() { m_show.clear(); }

QColor DotTickerItem::litColor() const { return m_show.litColor(); }
QColor DotTickerItem::unlitColor() const { return m_show.unlitColor(); }
QColor DotTickerItem::gapColor() const { return m_show.gapColor(); }
QStringList DotTickerItem::lines() const { return m_show.lines(); }
QString DotTickerItem::text() const { return m_show.text(); }
int DotTickerItem::currentLine() const { return m_show.currentLine(); }
int DotTickerItem::interval() const { return m_show.interval(); }
qreal DotTickerItem::speed() const { return m_show.speed(); }
int DotTickerItem::rows() const { return m_show.rows(); }
int DotTickerItem::spacing() const { return m_show.spacing(); }
bool DotTickerItem::looping() const { return m_show.looping(); }
bool DotTickerItem::running() const { return m_show.running(); }
int DotTickerItem::columns() const { return m_show.columns(); }

Show& DotTickerItem::engine() { return m_show; }
const Show& DotTickerItem::engine() const { return m_show; }
DotTicker::DotFrame DotTickerItem::frame() const { return m_show.frame(); }

QImage DotTickerItem::picture() const
{
    m_picture.fit(m_show.frame());
    return m_picture.bitmap().Image();
}

void DotTickerItem::tick() { m_show.tick(); }
void DotTickerItem::seek(qint64 ticks) { m_show.seek(ticks); }
void DotTickerItem::setEpoch(const QDateTime& epoch) { m_show.setEpoch(epoch); }
QDateTime DotTickerItem::epoch() const { return m_show.epoch(); }
void DotTickerItem::setClock(Show::Clock clock) { m_show.setClock(std::move(clock)); }

void DotTickerItem::setLitColor(const QColor& color) { m_show.setLitColor(color); }
void DotTickerItem::setUnlitColor(const QColor& color) { m_show.setUnlitColor(color); }
void DotTickerItem::setGapColor(const QColor& color) { m_show.setGapColor(color); }
void DotTickerItem::setLines(const QStringList& lines) { m_show.setLines(lines); }

void DotTickerItem::setText(const QString& text) { m_show.setText(text); }

void DotTickerItem::setCurrentLine(int index)
{
    if (!isComponentComplete()) {
        m_declaredLine = index;  // a line of lines that may come later
        return;
    }
    m_show.setCurrentLine(index);
    if (currentLine() != index)
        qmlWarning(this) << "currentLine " << index << " is not a line of the " << lines().size()
                         << " lines; ignored";
}

void DotTickerItem::setInterval(int milliseconds)
{
    m_show.setInterval(milliseconds);
    if (interval() != milliseconds)
        qmlWarning(this) << "interval " << milliseconds << " is below 1 millisecond; ignored";
}

void DotTickerItem::setSpeed(qreal dotsPerSecond)
{
    m_show.setSpeed(dotsPerSecond);
    if (!(dotsPerSecond > 0 && dotsPerSecond <= Show::MaxSpeed))
        qmlWarning(this) << "speed " << dotsPerSecond << " is outside (0, 1000] dots per second; ignored";
}

void DotTickerItem::setRows(int rows)
{
    // As a change of width: reported, and the picture kept.
    try {
        m_show.setRows(rows);
    } catch (...) {
        ApplicationHandleException();
        return;
    }
    if (this->rows() != rows)
        qmlWarning(this) << "rows " << rows << " is outside 1 to 10922; ignored";
}

void DotTickerItem::setSpacing(int columns)
{
    m_show.setSpacing(columns);
    if (spacing() != columns)
        qmlWarning(this) << "spacing " << columns << " is outside 0 to 1000 columns; ignored";
}

void DotTickerItem::setLooping(bool looping) { m_show.setLooping(looping); }

void DotTickerItem::setRunning(bool running)
{
    if (!isComponentComplete()) {
        m_declaredRunning = running;  // the lines may come later
        return;
    }
    m_show.setRunning(running);
}

void DotTickerItem::componentComplete()
{
    QQuickItem::componentComplete();
    // QML sets a declaration's literals before its bindings (a list of lines
    // is one): applied in that order, running would find no lines yet.
    if (m_declaredLine)
        setCurrentLine(*m_declaredLine);
    if (m_declaredRunning)
        setRunning(true);
}

int DotTickerItem::dotSize() const { return m_dotSize; }

void DotTickerItem::setDotSize(int pixels)
{
    if (pixels == m_dotSize)
        return;
    if (pixels < 1 || pixels > MaxDotSize) {
        qmlWarning(this) << "dotSize " << pixels << " is outside 1 to " << MaxDotSize << " pixels; ignored";
        return;
    }
    m_dotSize = pixels;
    setImplicitSize(300 * pixels, 3 * rows() * pixels);
    fitWidth();
    emit dotSizeChanged();
}

QFont DotTickerItem::font() const { return m_face; }

void DotTickerItem::setFont(const QFont& font)
{
    if (font == m_face)
        return;
    m_face = font;
    // The face is the font's; the cell height stays the rows'.
    const int height = m_font.Height();
    m_font.Assign(font);
    m_font.SetHeight(height);
    emit fontChanged();
}

DotTickerItem::DotShape DotTickerItem::dotShape() const { return m_dotShape; }

void DotTickerItem::setDotShape(DotShape shape)
{
    if (shape == m_dotShape)
        return;
    m_dotShape = shape;
    update();
    emit dotShapeChanged();
}

QSGNode* DotTickerItem::updatePaintNode(QSGNode* node, UpdatePaintNodeData*)
{
    // The software renderer draws no shaders: it shows the board picture.
    if (!QSGRendererInterface::isApiRhiBased(window()->rendererInterface()->graphicsApi()))
        return updatePictureNode(node);
    auto* dots = static_cast<DotTicker::DotFrameNode*>(node);
    // A new node, the first or one after the scene graph let the last go,
    // needs the dots however old they are.
    const bool made = !dots;
    if (made)
        dots = new DotTicker::DotFrameNode(window());
    if (m_pictureChanged || made) {
        dots->setFrame(frame());
        m_pictureChanged = false;
    }
    dots->setShape(m_dotShape);
    dots->setRect(boardRect());
    return dots;
}

QRectF DotTickerItem::boardRect() const
{
    // Whole pixels per picture pixel, centred vertically in a taller item.
    const int shownHeight = 3 * m_show.rows() * m_dotSize;
    const int top = std::max(0, (int(height()) - shownHeight) / 2);
    return QRectF(0, top, 3 * m_show.columns() * m_dotSize, shownHeight);
}

QSGNode* DotTickerItem::updatePictureNode(QSGNode* node)
{
    auto* texture = static_cast<QSGSimpleTextureNode*>(node);
    if (!texture) {
        texture = new QSGSimpleTextureNode;
        texture->setOwnsTexture(true);
        texture->setFiltering(QSGTexture::Nearest);
    }
    if (m_pictureChanged || !texture->texture()) {
        texture->setTexture(window()->createTextureFromImage(picture()));
        m_pictureChanged = false;
    }
    texture->setRect(boardRect());
    return texture;
}

void DotTickerItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        fitWidth();
    else if (newGeometry.height() != oldGeometry.height())
        update();  // the picture stays centred
}

void DotTickerItem::fitWidth()
{
    // Called from QML, where an exception would end the program: a board
    // that cannot be made is reported, and the item keeps the one it has.
    try {
        // The board is a whole number of dot columns wide, at least one.
        const int columns = std::max(1, int(width()) / (3 * m_dotSize));
        if (columns != m_show.columns()) {
            m_show.setColumns(columns);
            m_show.clear();
        } else {
            present();
        }
        if (m_show.position() > 0)
            m_show.seek(m_show.position());
    } catch (...) {
        ApplicationHandleException();
    }
}

void DotTickerItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged && value.boolValue && running())
        m_frames->advance();
}

void DotTickerItem::advance(qint64& dueTime)
{
    if (!running() || !isVisible() || !window() || !window()->isExposed())
        return;
    if (epoch().isValid()) {
        dueTime = 0;
        m_show.tick();  // the show follows the clock itself
        return;
    }
    // Columns move on from wherever the show is, also after a seek.
    const qint64 columns = dueTime / interval();
    dueTime -= columns * interval();
    if (columns > m_show.columns()) {
        m_show.seek(m_show.position() + columns);  // further than the board is wide: draw it anew
    } else {
        for (qint64 step = 0; step < columns && running(); ++step)
            m_show.tick();
    }
}

void DotTickerItem::present()
{
    m_pictureChanged = true;
    update();
}
