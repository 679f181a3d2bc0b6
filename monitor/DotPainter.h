#pragma once

#include <QImage>
#include <utility>
#include <vector>

enum class DotShape { Round, Square };

// Draws frames of LED colours, one pixel a LED, as a matrix of dots. Each LED
// is a cell of dotSize × dotSize pixels: from 4 pixels on, the dot leaves the
// cell's last column and row black, as the gap between LEDs, and a round dot
// is the disc inside the rest (the pixels whose centres it holds). Smaller
// cells are filled whole. No pixel is blended: every pixel is black or an
// LED's colour.
class DotPainter
{
public:
    // DotSize at least 1.
    DotPainter(int dotSize, DotShape shape);

    int dotSize() const;
    DotShape shape() const;

    // The picture of Dots: (width × dotSize) × (height × dotSize) pixels.
    QImage paint(const QImage& dots) const;

private:
    int m_dotSize;
    DotShape m_shape;
    // For each pixel row of a cell, the pixels [first, second) the dot covers.
    std::vector<std::pair<int, int>> m_spans;
};
