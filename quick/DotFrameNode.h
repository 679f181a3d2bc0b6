#pragma once

#include "DotTickerQuickExport.h"
#include "DotTickerItem.h"

#include <DotTicker/DotFrame.h>

#include <QSGGeometryNode>
#include <QSGTexture>
#include <memory>

class QQuickWindow;

namespace DotTicker {

class DotFrameMaterial;

/// \brief A scene-graph node that draws a DotFrame on the GPU, for Qt Quick
/// items built on an RHI renderer (not the software one).
///
/// Its shaders compute every screen pixel's dot cell, so a frame uploads the
/// colours of its dots, columns × rows texels, whatever the size on screen
/// or the device pixel ratio; the dots' unlit and gap colours are uploaded
/// again only when they change. Square dots draw the board picture
/// (DotFrame::picture()) exactly, each picture pixel a whole number of
/// screen pixels when the rectangle is; round dots draw a smoothed disc on
/// the gap colour in place of each dot square.
class DOTTICKERQUICK_EXPORT DotFrameNode : public QSGGeometryNode
{
public:
    /// A node that makes its textures in \a window's scene graph, drawing
    /// nothing until it has a frame that is not empty.
    explicit DotFrameNode(QQuickWindow* window);
    ~DotFrameNode() override;

    /// Draws \a frame from the next rendering on.
    void setFrame(const DotFrame& frame);
    /// The rectangle the board picture fills, in the item's coordinates.
    void setRect(const QRectF& rect);
    /// How a dot is drawn; default square.
    void setShape(DotTickerItem::DotShape shape);

    /// Nothing is drawn of an empty frame.
    bool isSubtreeBlocked() const override;

private:
    std::unique_ptr<QSGTexture> texture(const QImage& image) const;
    void updateGeometry();

    QQuickWindow* m_window;
    DotFrame m_frame;
    QRectF m_rect;
    QSGGeometry m_geometry;
    // Owned by the node, as QSGNode::OwnsMaterial; a new one a shape.
    DotFrameMaterial* m_material;
    std::unique_ptr<QSGTexture> m_colors;
    std::unique_ptr<QSGTexture> m_cellColors;
};

} // namespace DotTicker
