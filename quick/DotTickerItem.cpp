#include "DotTickerItem.h"

#include "DotFrameNode.h"

#include <DotTicker/ErrorReport.h>

#include <QAbstractAnimation>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QtQml/qqmlinfo.h>
#include <algorithm>
#include <functional>

namespace {

constexpr int MaxDotSize = 64;

// An animation without an end that calls back at every animation frame with
// the milliseconds since the frame before.
class FrameAnimation : public QAbstractAnimation
{
public:
    FrameAnimation(std::function<void(int)> frame, QObject* parent)
        : QAbstractAnimation(parent), m_frame(std::move(frame))
    {
    }
    int duration() const override { return -1; }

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
        m_frame(passed);
    }
    void updateState(State newState, State) override
    {
        if (newState == Stopped)
            m_last = 0;
    }

private:
    static constexpr int RestartAfter = 1 << 30;
    std::function<void(int)> m_frame;
    int m_last = 0;
};

} // namespace

DotTickerItem::DotTickerItem(QQuickItem* parent)
    : QQuickItem(parent)
    , TDotShow(this, 300)
    , m_frames(new FrameAnimation(
          [this](int passed) {
              m_dueTime += passed;
              Advance();
          },
          this))
{
    setFlag(ItemHasContents);
    // The board's Japanese Gothic, as the widget's tools draw in: its dot
    // faces fit the rows, where an outline face's strokes run together. A
    // cell of exactly the rows fills them.
    m_face = QFont(QStringLiteral("ＭＳ Ｐゴシック"));
    m_font.SetName(m_face.family());
    m_font.SetColor(clBlack);
    m_font.SetHeight(FShowFontH);
    setImplicitSize(300, 3 * FShowFontH);
    // The conveniences change with the values they stand for.
    connect(this, &DotTickerItem::linesChanged, this, &DotTickerItem::textChanged);
    connect(this, &DotTickerItem::intervalChanged, this, &DotTickerItem::speedChanged);
}

DotTickerItem::~DotTickerItem() = default;

void DotTickerItem::start() { ShowStart(); }
void DotTickerItem::stop() { ShowStop(); }
void DotTickerItem::end() { ShowEnd(); }
void DotTickerItem::clear() { ShowClear(); }

void DotTickerItem::setLitColor(const QColor& color) { TDotShow::setLitColor(color); }
void DotTickerItem::setUnlitColor(const QColor& color) { TDotShow::setUnlitColor(color); }
void DotTickerItem::setGapColor(const QColor& color) { TDotShow::setGapColor(color); }
void DotTickerItem::setLines(const QStringList& lines) { TDotShow::setLines(lines); }

void DotTickerItem::setText(const QString& text) { TDotShow::setText(text); }

void DotTickerItem::setCurrentLine(int index)
{
    if (!isComponentComplete()) {
        m_declaredLine = index;  // a line of lines that may come later
        return;
    }
    TDotShow::setCurrentLine(index);
    if (currentLine() != index)
        qmlWarning(this) << "currentLine " << index << " is not a line of the " << lines().size()
                         << " lines; ignored";
}

void DotTickerItem::setInterval(int milliseconds)
{
    TDotShow::setInterval(milliseconds);
    if (interval() != milliseconds)
        qmlWarning(this) << "interval " << milliseconds << " is below 1 millisecond; ignored";
}

void DotTickerItem::setSpeed(qreal dotsPerSecond)
{
    TDotShow::setSpeed(dotsPerSecond);
    if (!(dotsPerSecond > 0 && dotsPerSecond <= MaxSpeed))
        qmlWarning(this) << "speed " << dotsPerSecond << " is outside (0, 1000] dots per second; ignored";
}

void DotTickerItem::setRows(int rows)
{
    // As a change of width: reported, and the picture kept.
    try {
        TDotShow::setRows(rows);
    } catch (...) {
        ApplicationHandleException();
        return;
    }
    if (this->rows() != rows)
        qmlWarning(this) << "rows " << rows << " is outside 1 to 10922; ignored";
}

void DotTickerItem::setSpacing(int columns)
{
    TDotShow::setSpacing(columns);
    if (spacing() != columns)
        qmlWarning(this) << "spacing " << columns << " is outside 0 to 1000 columns; ignored";
}

void DotTickerItem::setLooping(bool looping) { TDotShow::setLooping(looping); }

void DotTickerItem::setRunning(bool running)
{
    if (!isComponentComplete()) {
        m_declaredRunning = running;  // the lines may come later
        return;
    }
    TDotShow::setRunning(running);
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
    FitWidth();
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
        dots->setFrame(dotFrame());
        m_pictureChanged = false;
    }
    dots->setShape(m_dotShape);
    dots->setRect(boardRect());
    return dots;
}

QRectF DotTickerItem::boardRect() const
{
    // Whole pixels per picture pixel, centred vertically in a taller item.
    const int shownHeight = FPicture.bitmap().Height() * m_dotSize;
    const int top = std::max(0, (int(height()) - shownHeight) / 2);
    return QRectF(0, top, FPicture.bitmap().Width() * m_dotSize, shownHeight);
}

DotTicker::DotFrame DotTickerItem::dotFrame() const { return FFrame; }

QSGNode* DotTickerItem::updatePictureNode(QSGNode* node)
{
    auto* texture = static_cast<QSGSimpleTextureNode*>(node);
    if (!texture) {
        texture = new QSGSimpleTextureNode;
        texture->setOwnsTexture(true);
        texture->setFiltering(QSGTexture::Nearest);
    }
    if (m_pictureChanged || !texture->texture()) {
        texture->setTexture(window()->createTextureFromImage(FPicture.bitmap().Image()));
        m_pictureChanged = false;
    }
    texture->setRect(boardRect());
    return texture;
}

void DotTickerItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        FitWidth();
    else if (newGeometry.height() != oldGeometry.height())
        update();  // the picture stays centred
}

void DotTickerItem::FitWidth()
{
    // Called from QML, where an exception would end the program: a picture
    // that cannot be made is reported, and the item keeps the one it has.
    try {
        Paint();
        if (TDotShow::position() > 0)
            seek(TDotShow::position());
    } catch (...) {
        ApplicationHandleException();
    }
}

void DotTickerItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged && value.boolValue && running())
        Advance();
}

void DotTickerItem::ScheduleTicks(bool Running)
{
    // Animation frames move the show; the timer stays off.
    if (!Running) {
        m_frames->stop();
        return;
    }
    if (m_frames->state() == QAbstractAnimation::Running)
        return;  // already moving
    m_dueTime = 0;
    m_frames->start();
}

void DotTickerItem::Advance()
{
    if (!running() || !isVisible() || !window() || !window()->isExposed())
        return;
    if (epoch().isValid()) {
        m_dueTime = 0;
        tick();  // the show follows the clock itself
        return;
    }
    // Columns move on from wherever the show is, also after a seek.
    const qint64 columns = m_dueTime / interval();
    m_dueTime -= columns * interval();
    if (columns > BoardPicture().Width() / 3) {
        seek(TDotShow::position() + columns);  // further than the board is wide: draw it anew
    } else {
        for (qint64 step = 0; step < columns && running(); ++step)
            tick();
    }
}

// The picture is a whole number of dot columns wide, at least one.
int DotTickerItem::BoardWidth() const { return 3 * std::max(1, int(width()) / (3 * m_dotSize)); }

TFont& DotTickerItem::LineFont() { return m_font; }

int DotTickerItem::FitRows(int Rows)
{
    setImplicitHeight(3 * Rows * m_dotSize);
    return 3 * Rows;
}

void DotTickerItem::Present()
{
    m_pictureChanged = true;
    update();
}
