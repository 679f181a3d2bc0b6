#version 440

// A round LED a dot: a disc in the dot's colour, centred where the board's
// square dot is (2/3 of the way across and down its cell) and as wide, on
// the gap colour of the cell under it, its edge smoothed over one fragment.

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

// In cells: the square dot is two picture pixels of three wide.
const float Radius = 1.0 / 3.0;

void main()
{
    vec2 dots = 1.0 / texel;
    // The dot whose disc is nearest: half way between two centres.
    vec2 nearest = clamp(floor(cellPosition - 1.0 / 6.0), vec2(0.0), dots - 1.0);
    float distanceOut = length(cellPosition - (nearest + 2.0 / 3.0));
    vec2 fragmentSize = fwidth(cellPosition);
    float coverage = clamp((Radius - distanceOut) / (0.5 * (fragmentSize.x + fragmentSize.y)) + 0.5, 0.0, 1.0);
    vec2 cell = clamp(floor(cellPosition), vec2(0.0), dots - 1.0);
    vec4 color = texture(colors, (nearest + 0.5) * texel);
    vec4 gap = texture(cellColors, vec2(2.0 * cell.x + 1.5, cell.y + 0.5) * vec2(0.5 * texel.x, texel.y));
    fragColor = mix(gap, color, coverage) * qt_Opacity;
}
