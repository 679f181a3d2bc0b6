#include "DotFrameNode.h"

#include "DotFrameMaterial.h"

#include <QQuickWindow>
#include <cstring>

namespace DotTicker {

namespace {

// A texel a dot: the colour it shows.
QImage ColorImage(const DotFrame& frame)
{
    QImage image(frame.columns(), frame.rows(), QImage::Format_RGB32);
    for (int row = 0; row < frame.rows(); ++row)
        std::memcpy(image.scanLine(row), frame.colorLine(row), frame.columns() * sizeof(QRgb));
    return image;
}

// Two texels a dot: its unlit colour, then its gap colour.
QImage CellColorImage(const DotFrame& frame)
{
    QImage image(2 * frame.columns(), frame.rows(), QImage::Format_RGB32);
    for (int row = 0; row < frame.rows(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        const QRgb* unlits = frame.unlitLine(row);
        const QRgb* gaps = frame.gapLine(row);
        for (int column = 0; column < frame.columns(); ++column) {
            line[2 * column] = unlits[column];
            line[2 * column + 1] = gaps[column];
        }
    }
    return image;
}

// Frames of the same size whose dots have the same unlit and gap colours.
bool SameCellColors(const DotFrame& a, const DotFrame& b)
{
    if (a.columns() != b.columns() || a.rows() != b.rows())
        return false;
    const size_t bytes = a.columns() * sizeof(QRgb);
    for (int row = 0; row < a.rows(); ++row)
        if (std::memcmp(a.unlitLine(row), b.unlitLine(row), bytes) != 0
            || std::memcmp(a.gapLine(row), b.gapLine(row), bytes) != 0)
            return false;
    return true;
}

} // namespace

DotFrameNode::DotFrameNode(QQuickWindow* window)
    : m_window(window)
    , m_geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 4)
    , m_material(new DotFrameMaterial(DotTickerItem::Square))
{
    setGeometry(&m_geometry);
    setMaterial(m_material);
    setFlag(OwnsMaterial);
}

DotFrameNode::~DotFrameNode() = default;

void DotFrameNode::setFrame(const DotFrame& frame)
{
    const bool wasEmpty = m_frame.isEmpty();
    const bool resized = frame.columns() != m_frame.columns() || frame.rows() != m_frame.rows();
    if (!frame.isEmpty()) {
        m_colors = texture(ColorImage(frame));
        if (!m_cellColors || !SameCellColors(frame, m_frame))
            m_cellColors = texture(CellColorImage(frame));
        m_material->setTextures(m_colors.get(), m_cellColors.get());
        markDirty(DirtyMaterial);
    }
    m_frame = frame;
    if (resized)
        updateGeometry();
    if (frame.isEmpty() != wasEmpty)
        markDirty(DirtySubtreeBlocked);
}

void DotFrameNode::setRect(const QRectF& rect)
{
    if (rect == m_rect)
        return;
    m_rect = rect;
    updateGeometry();
}

void DotFrameNode::setShape(DotTickerItem::DotShape shape)
{
    if (shape == m_material->shape())
        return;
    // A material's type, and so its shader, is fixed for its life.
    m_material = new DotFrameMaterial(shape);
    m_material->setTextures(m_colors.get(), m_cellColors.get());
    setMaterial(m_material);  // deletes the one before
    markDirty(DirtyMaterial);
}

bool DotFrameNode::isSubtreeBlocked() const { return m_frame.isEmpty(); }

std::unique_ptr<QSGTexture> DotFrameNode::texture(const QImage& image) const
{
    std::unique_ptr<QSGTexture> texture(m_window->createTextureFromImage(image));
    texture->setFiltering(QSGTexture::Nearest);
    return texture;
}

void DotFrameNode::updateGeometry()
{
    // Each corner carries its picture-pixel coordinate; the shaders find the
    // cell from it.
    QSGGeometry::updateTexturedRectGeometry(&m_geometry, m_rect,
                                            QRectF(0, 0, 3 * m_frame.columns(), 3 * m_frame.rows()));
    markDirty(DirtyGeometry);
}

} // namespace DotTicker
