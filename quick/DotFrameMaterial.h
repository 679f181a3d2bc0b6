#pragma once

#include "DotTickerItem.h"

#include <QSGMaterial>
#include <QSGTexture>

namespace DotTicker {

/// \brief The material of DotFrameNode: a frame's dots drawn from two
/// textures by shaders of its own, as the board's square cells or as round
/// LEDs.
///
/// The colours a frame's dots show are one texture of a texel a dot; their
/// unlit and gap colours, which rarely change, another of two texels a dot,
/// so that a frame of moved dots uploads the first alone. The textures are
/// the node's; a material keeps its shape for life.
class DotFrameMaterial : public QSGMaterial
{
public:
    explicit DotFrameMaterial(DotTickerItem::DotShape shape);

    QSGMaterialType* type() const override;
    QSGMaterialShader* createShader(QSGRendererInterface::RenderMode renderMode) const override;
    int compare(const QSGMaterial* other) const override;

    /// How a dot is drawn.
    DotTickerItem::DotShape shape() const;

    /// The colour each dot shows, columns × rows texels.
    QSGTexture* colors() const;
    /// Each dot's unlit colour, then its gap colour: 2 × columns × rows texels.
    QSGTexture* cellColors() const;
    /// Draws from \a colors and \a cellColors, which stay the caller's.
    void setTextures(QSGTexture* colors, QSGTexture* cellColors);

private:
    DotTickerItem::DotShape m_shape;
    QSGTexture* m_colors = nullptr;
    QSGTexture* m_cellColors = nullptr;
};

} // namespace DotTicker
