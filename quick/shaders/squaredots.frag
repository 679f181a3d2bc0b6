#version 440

// The board picture, computed: one dot cell is 3 × 3 picture pixels, its top
// row and left column gap, then the dot's 2 × 2 square, whose bottom-right
// pixel keeps the unlit colour.

layout(location = 0) in vec2 picturePosition;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 dots;  // columns, rows
};

// A texel a dot: the colour it shows.
layout(binding = 1) uniform sampler2D colors;
// Two texels a dot: its unlit colour, then its gap colour.
layout(binding = 2) uniform sampler2D cellColors;

void main()
{
    vec2 pixel = floor(picturePosition);
    // Half a pixel in, so that a division that rounds low lands in the same cell.
    vec2 cell = floor((pixel + 0.5) / 3.0);
    vec2 inCell = pixel - 3.0 * cell;
    bool gap = min(inCell.x, inCell.y) < 0.5;
    bool unlitCorner = min(inCell.x, inCell.y) > 1.5;
    // A fragment on the board's very edge can round just past it.
    vec2 texel = clamp(cell, vec2(0.0), dots - 1.0);
    vec4 color = texture(colors, (texel + 0.5) / dots);
    vec2 cellTexel = vec2(2.0 * texel.x + (gap ? 1.0 : 0.0), texel.y);
    vec4 cellColor = texture(cellColors, (cellTexel + 0.5) / vec2(2.0 * dots.x, dots.y));
    fragColor = (gap || unlitCorner ? cellColor : color) * qt_Opacity;
}
