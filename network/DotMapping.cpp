#include "DotMapping.h"

#include <array>
#include <cmath>

int TDotMapping::StripIndex(int Column, int Row, int Columns, int Rows) const
{
    // Count from the origin corner.
    if (Origin == TopRight || Origin == BottomRight)
        Column = Columns - 1 - Column;
    if (Origin == BottomLeft || Origin == BottomRight)
        Row = Rows - 1 - Row;

    if (Order == RowMajor) {
        if (Serpentine && Row % 2 == 1)
            Column = Columns - 1 - Column;
        return Row * Columns + Column;
    }
    if (Serpentine && Column % 2 == 1)
        Row = Rows - 1 - Row;
    return Column * Rows + Row;
}

QByteArray TDotMapping::Pixels(const DotTicker::DotFrame& Frame) const
{
    const int columns = Frame.columns();
    const int rows = Frame.rows();

    std::array<uchar, 256> levels;
    for (int value = 0; value < 256; ++value)
        levels[value] = static_cast<uchar>(std::lround(value * Brightness));
    // Where red, green and blue go among an LED's three bytes.
    const int red = ColorOrder == RGB ? 0 : ColorOrder == GRB ? 1 : 2;
    const int green = ColorOrder == BGR ? 1 : ColorOrder == GRB ? 0 : 1;
    const int blue = ColorOrder == BGR ? 0 : 2;

    QByteArray pixels(qsizetype(columns) * rows * 3, Qt::Uninitialized);
    uchar* const strip = reinterpret_cast<uchar*>(pixels.data());
    for (int row = 0; row < rows; ++row) {
        const QRgb* colors = Frame.colorLine(row);
        // Along a row, every second dot lies a fixed step further along the
        // strip (serpentine columns turn between neighbours): StripIndex is
        // needed for the first two pairs of dots only.
        for (int parity = 0; parity < 2 && parity < columns; ++parity) {
            const int first = StripIndex(parity, row, columns, rows);
            const int step = parity + 2 < columns ? StripIndex(parity + 2, row, columns, rows) - first : 0;
            qsizetype led = 3 * qsizetype(first);
            for (int column = parity; column < columns; column += 2, led += 3 * qsizetype(step)) {
                const QRgb rgb = colors[column];
                strip[led + red] = levels[qRed(rgb)];
                strip[led + green] = levels[qGreen(rgb)];
                strip[led + blue] = levels[qBlue(rgb)];
            }
        }
    }
    return pixels;
}
