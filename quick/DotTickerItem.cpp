#include "DotTickerItem.h"

#include "ErrorReport.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <algorithm>
#include <limits>

DotTickerItem::DotTickerItem(QQuickItem* parent)
    : QQuickItem(parent)
    , TDotShow(this, 300)
{
    setFlag(ItemHasContents);
    m_font.Assign(QGuiApplication::font());
    m_font.SetColor(clBlack);
    setImplicitSize(300, 3 * FShowFontH);
    // A long interval waits for its tick's time instead of rendering frames.
    m_wake.setSingleShot(true);
    m_wake.setTimerType(Qt::PreciseTimer);
    connect(&m_wake, &QTimer::timeout, this, &DotTickerItem::update);
    connect(this, &DotTickerItem::intervalChanged, this, [this] { ScheduleTicks(running()); });
    // An item made inside a window is in it before itemChange() is ours.
    if (window())
        connect(window(), &QQuickWindow::afterAnimating, this, &DotTickerItem::Advance);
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
void DotTickerItem::setCurrentLine(int index) { TDotShow::setCurrentLine(index); }
void DotTickerItem::setInterval(int milliseconds) { TDotShow::setInterval(milliseconds); }

void DotTickerItem::setRows(int rows)
{
    // As a change of width: reported, and the picture kept.
    try {
        TDotShow::setRows(rows);
    } catch (...) {
        ApplicationHandleException();
    }
}

void DotTickerItem::setLooping(bool looping) { TDotShow::setLooping(looping); }

QSGNode* DotTickerItem::updatePaintNode(QSGNode* node, UpdatePaintNodeData*)
{
    auto* texture = static_cast<QSGSimpleTextureNode*>(node);
    if (!texture) {
        texture = new QSGSimpleTextureNode;
        texture->setOwnsTexture(true);
        texture->setFiltering(QSGTexture::Nearest);
    }
    if (m_pictureChanged || !texture->texture()) {
        texture->setTexture(window()->createTextureFromImage(FBoard->Image()));
        m_pictureChanged = false;
    }
    texture->setRect(0, 0, FBoard->Width(), FBoard->Height());
    return texture;
}

void DotTickerItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() == oldGeometry.width())
        return;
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
    if (change == ItemSceneChange && value.window)
        connect(value.window, &QQuickWindow::afterAnimating, this, &DotTickerItem::Advance, Qt::UniqueConnection);
    if (change == ItemVisibleHasChanged && value.boolValue && running())
        update();
}

void DotTickerItem::ScheduleTicks(bool Running)
{
    // Frames move the show; the timer stays off.
    m_wake.stop();
    if (!Running)
        return;
    m_anchorTime = ClockNow();
    m_anchorPosition = TDotShow::position();
    update();
}

void DotTickerItem::Advance()
{
    if (!running() || !isVisible() || !window() || !window()->isExposed())
        return;
    if (epoch().isValid()) {
        tick();  // the show follows the clock itself
    } else {
        const qint64 elapsed = ClockNow() - m_anchorTime;
        const qint64 target = m_anchorPosition + (elapsed >= 0 ? elapsed / interval() : 0);
        const qint64 behind = target - TDotShow::position();
        if (behind > BoardPicture().Width() / 3) {
            seek(target);  // further than the board is wide: draw it anew
        } else {
            for (qint64 step = 0; step < behind && running(); ++step)
                tick();
        }
    }
    RequestFrame();
}

void DotTickerItem::RequestFrame()
{
    if (!running())
        return;
    // The next column is due one interval after the position's start.
    const qint64 due = epoch().isValid()
        ? epoch().toMSecsSinceEpoch() + (TDotShow::position() + 1) * interval()
        : m_anchorTime + (TDotShow::position() - m_anchorPosition + 1) * interval();
    const qint64 wait = due - ClockNow();
    // A frame is about 16 ms away anyway.
    if (wait <= 16)
        update();
    else
        m_wake.start(int(std::min<qint64>(wait, std::numeric_limits<int>::max())));
}

// The picture is a whole number of dot columns wide, at least one.
int DotTickerItem::BoardWidth() const { return 3 * std::max(1, int(width()) / 3); }

TFont& DotTickerItem::LineFont() { return m_font; }

int DotTickerItem::FitRows(int Rows)
{
    setImplicitHeight(3 * Rows);
    return 3 * Rows;
}

void DotTickerItem::Present()
{
    m_pictureChanged = true;
    update();
}
