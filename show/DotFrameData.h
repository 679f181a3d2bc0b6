#pragma once

#include <QRgb>
#include <QSharedData>
#include <vector>

namespace DotTicker {

// The dots of a DotFrame. Three planes of the colour a dot shows and the
// unlit and gap colours its cell was drawn with, each row held twice over
// side by side (2 × columns values): column 0 lies at origin, and a scroll
// moves the origin instead of the dots, writing only the columns it lets in
// at both of their places, so that every row is contiguous however far the
// frame has scrolled.
class DotFrameData : public QSharedData
{
public:
    int columns = 0;
    int rows = 0;
    int origin = 0;  // 0 … columns − 1
    std::vector<QRgb> colors;
    std::vector<QRgb> unlits;
    std::vector<QRgb> gaps;

    // For a picture that follows the frame: the fill its dots count from, a
    // number no other fill of any frame has, the colours of that fill, and
    // the columns scrolled in since.
    quint64 fill = 0;
    QRgb filledUnlit = 0;
    QRgb filledGap = 0;
    qint64 scrolled = 0;

    // Where dot (column, row) lies in a plane, and its other place.
    size_t at(int column, int row) const { return 2 * size_t(columns) * size_t(row) + size_t(origin) + size_t(column); }
    size_t twin(int column, int row) const
    {
        const int place = origin + column;
        return 2 * size_t(columns) * size_t(row) + size_t(place < columns ? place + columns : place - columns);
    }
};

} // namespace DotTicker
