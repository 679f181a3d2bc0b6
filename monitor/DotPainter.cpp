#include "DotPainter.h"

#include <algorithm>
#include <cmath>

DotPainter::DotPainter(int dotSize, DotShape shape)
    : m_dotSize(std::max(1, dotSize))
    , m_shape(shape)
{
    const bool gap = m_dotSize >= 4;
    const int diameter = gap ? m_dotSize - 1 : m_dotSize;
    for (int y = 0; y < m_dotSize; ++y) {
        if (y >= diameter) {
            m_spans.emplace_back(0, 0);
        } else if (shape == DotShape::Square || !gap) {
            m_spans.emplace_back(0, diameter);
        } else {
            // The pixels of this row whose centres lie in the disc.
            const double radius = diameter / 2.0;
            const double dy = y + 0.5 - radius;
            const double half = std::sqrt(std::max(0.0, radius * radius - dy * dy));
            const int first = std::clamp(int(std::ceil(radius - half - 0.5)), 0, diameter);
            const int last = std::clamp(int(std::floor(radius + half - 0.5)), -1, diameter - 1);
            m_spans.emplace_back(first, std::max(first, last + 1));
        }
    }
}

int DotPainter::dotSize() const
{
    return m_dotSize;
}

DotShape DotPainter::shape() const
{
    return m_shape;
}

QImage DotPainter::paint(const QImage& dots) const
{
    const QImage colors = dots.convertToFormat(QImage::Format_RGB32);
    QImage picture(colors.width() * m_dotSize, colors.height() * m_dotSize, QImage::Format_RGB32);
    picture.fill(Qt::black);
    for (int row = 0; row < colors.height(); ++row) {
        const auto* leds = reinterpret_cast<const QRgb*>(colors.constScanLine(row));
        for (int y = 0; y < m_dotSize; ++y) {
            const auto [first, end] = m_spans[size_t(y)];
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(row * m_dotSize + y));
            for (int column = 0; column < colors.width(); ++column)
                std::fill(line + column * m_dotSize + first, line + column * m_dotSize + end, leds[column]);
        }
    }
    return picture;
}
