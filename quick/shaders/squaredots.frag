#version 440

// The board picture, computed: one dot cell is 3 × 3 picture pixels, its top
// row and left column gap, then the dot's 2 × 2 square, whose bottom-right
// pixel keeps the unlit colour.

layout(location = 0) in vec2 cellPosition;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 texel;  // the colours' texel: 1 / columns, 1 / rows
};

// A texel a dot: the colour it shows.
layout(binding = 1) uniform sampler2D colors;
// Two texels a dot: its unlit colour, then its gap colour.
layout(binding = 2) uniform sampler2D cellColors;

void main()
{
    vec2 cell = floor(cellPosition);
    // The first third of a cell across and down is gap; where both are in
    // the last third, the unlit corner.
    float inCell = min(cellPosition.x - cell.x, cellPosition.y - cell.y);
    bool gap = inCell < 1.0 / 3.0;
    bool unlitCorner = inCell > 2.0 / 3.0;
    // Texel centres, whatever a sampler's precision.
    vec4 color = texture(colors, (cell + 0.5) * texel);
    vec2 cellTexel = vec2(2.0 * cell.x + (gap ? 1.5 : 0.5), cell.y + 0.5);
    vec4 cellColor = texture(cellColors, cellTexel * vec2(0.5 * texel.x, texel.y));
    fragColor = (gap || unlitCorner ? cellColor : color) * qt_Opacity;
}
