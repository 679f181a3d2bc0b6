#version 440

// The board's rectangle; each corner carries its picture-pixel coordinate,
// from (0, 0) to (3 × columns, 3 × rows).
layout(location = 0) in vec4 position;
layout(location = 1) in vec2 pictureCoordinate;

// The same place in dot cells: cell (c, r) spans [c, c + 1) × [r, r + 1).
layout(location = 0) out vec2 cellPosition;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 texel;  // the colours' texel: 1 / columns, 1 / rows
};

void main()
{
    cellPosition = pictureCoordinate / 3.0;
    gl_Position = qt_Matrix * position;
}
