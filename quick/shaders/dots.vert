#version 440

// The board's rectangle; each corner carries its picture-pixel coordinate,
// from (0, 0) to (3 × columns, 3 × rows).
layout(location = 0) in vec4 position;
layout(location = 1) in vec2 pictureCoordinate;

layout(location = 0) out vec2 picturePosition;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 dots;  // columns, rows
};

void main()
{
    picturePosition = pictureCoordinate;
    gl_Position = qt_Matrix * position;
}
