#include "DotTickerItem.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <algorithm>

DotTickerItem::DotTickerItem(QQuickItem* parent)
    : QQuickItem(parent)
    , TDotShow(this, 300)
{
    setFlag(ItemHasContents);
    m_font.Assign(QGuiApplication::font());
    m_font.SetColor(clBlack);
    setImplicitSize(300, 3 * FShowFontH);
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
void DotTickerItem::setRows(int rows) { TDotShow::setRows(rows); }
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
    if (newGeometry.width() != oldGeometry.width())
        Paint();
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
