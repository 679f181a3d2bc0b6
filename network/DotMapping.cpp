#include "DotMapping.h"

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

QByteArray TDotMapping::Pixels(const QImage& BoardPicture) const
{
    const QImage picture = BoardPicture.convertToFormat(QImage::Format_RGB32);
    const int columns = picture.width() / 3;
    const int rows = picture.height() / 3;

    uchar levels[256];
    for (int value = 0; value < 256; ++value)
        levels[value] = static_cast<uchar>(std::lround(value * Brightness));

    QByteArray pixels(columns * rows * 3, Qt::Uninitialized);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // The top-left pixel of the dot's 2 × 2 square.
            const QRgb rgb = picture.pixel(3 * column + 1, 3 * row + 1);
            const uchar red = levels[qRed(rgb)];
            const uchar green = levels[qGreen(rgb)];
            const uchar blue = levels[qBlue(rgb)];
            char* led = pixels.data() + 3 * StripIndex(column, row, columns, rows);
            switch (ColorOrder) {
            case RGB: led[0] = red; led[1] = green; led[2] = blue; break;
            case GRB: led[0] = green; led[1] = red; led[2] = blue; break;
            case BGR: led[0] = blue; led[1] = green; led[2] = red; break;
            }
        }
    }
    return pixels;
}
