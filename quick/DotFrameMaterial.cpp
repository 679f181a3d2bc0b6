#include "DotFrameMaterial.h"

#include <QSGMaterialShader>
#include <cstring>

namespace DotTicker {

namespace {

// The shaders of one dot shape; both shapes share the uniform block
// { qt_Matrix, qt_Opacity, texel } and the textures at bindings 1 and 2.
class DotFrameShader : public QSGMaterialShader
{
public:
    explicit DotFrameShader(DotTickerItem::DotShape shape)
    {
        setShaderFileName(VertexStage, QStringLiteral(":/qt/qml/DotTicker/shaders/dots.vert.qsb"));
        setShaderFileName(FragmentStage, shape == DotTickerItem::Round
                                             ? QStringLiteral(":/qt/qml/DotTicker/shaders/rounddots.frag.qsb")
                                             : QStringLiteral(":/qt/qml/DotTicker/shaders/squaredots.frag.qsb"));
    }

    bool updateUniformData(RenderState& state, QSGMaterial* newMaterial, QSGMaterial*) override
    {
        char* buffer = state.uniformData()->data();
        if (state.isMatrixDirty()) {
            const QMatrix4x4 matrix = state.combinedMatrix();
            std::memcpy(buffer, matrix.constData(), 64);
        }
        if (state.isOpacityDirty()) {
            const float opacity = state.opacity();
            std::memcpy(buffer + 64, &opacity, sizeof opacity);
        }
        // The old material may be this one with new textures: the texel's
        // size is written every time.
        const QSize dots = static_cast<DotFrameMaterial*>(newMaterial)->colors()->textureSize();
        const float texel[2] = {1.0f / dots.width(), 1.0f / dots.height()};
        std::memcpy(buffer + 72, texel, sizeof texel);
        return true;
    }

    void updateSampledImage(RenderState& state, int binding, QSGTexture** texture, QSGMaterial* newMaterial,
                            QSGMaterial*) override
    {
        const auto* material = static_cast<DotFrameMaterial*>(newMaterial);
        *texture = binding == 1 ? material->colors() : material->cellColors();
        // A new texture's image goes up with this frame's resource updates.
        (*texture)->commitTextureOperations(state.rhi(), state.resourceUpdateBatch());
    }
};

qint64 Key(const QSGTexture* texture) { return texture ? texture->comparisonKey() : 0; }

} // namespace

DotFrameMaterial::DotFrameMaterial(DotTickerItem::DotShape shape)
    : m_shape(shape)
{
}

QSGMaterialType* DotFrameMaterial::type() const
{
    // A type a shape: each has its own shader.
    static QSGMaterialType square;
    static QSGMaterialType round;
    return m_shape == DotTickerItem::Round ? &round : &square;
}

QSGMaterialShader* DotFrameMaterial::createShader(QSGRendererInterface::RenderMode) const
{
    return new DotFrameShader(m_shape);
}

int DotFrameMaterial::compare(const QSGMaterial* other) const
{
    const auto* material = static_cast<const DotFrameMaterial*>(other);
    const qint64 keys[2] = {Key(m_colors), Key(m_cellColors)};
    const qint64 otherKeys[2] = {Key(material->m_colors), Key(material->m_cellColors)};
    for (int texture = 0; texture < 2; ++texture)
        if (keys[texture] != otherKeys[texture])
            return keys[texture] < otherKeys[texture] ? -1 : 1;
    return 0;
}

DotTickerItem::DotShape DotFrameMaterial::shape() const { return m_shape; }

QSGTexture* DotFrameMaterial::colors() const { return m_colors; }
QSGTexture* DotFrameMaterial::cellColors() const { return m_cellColors; }

void DotFrameMaterial::setTextures(QSGTexture* colors, QSGTexture* cellColors)
{
    m_colors = colors;
    m_cellColors = cellColors;
}

} // namespace DotTicker
