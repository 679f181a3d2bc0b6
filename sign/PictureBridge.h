#pragma once

#include <DotTicker/DotFrame.h>

#include <QImage>

// A bridge to be removed once the sign's show hands out its dot frames: the
// dot frame a board picture was drawn from. Each 3 × 3-pixel cell gives its
// dot's colour (the cell's pixel (1, 1)), its unlit colour (the bottom-right
// pixel) and its gap colour (the top-left pixel).
inline DotTicker::DotFrame DotFrameOfPicture(const QImage& Picture)
{
    DotTicker::DotFrame frame(Picture.width() / 3, Picture.height() / 3, 0, 0);
    for (int row = 0; row < frame.rows(); ++row) {
        for (int column = 0; column < frame.columns(); ++column)
            frame.setDot(column, row, Picture.pixel(3 * column + 1, 3 * row + 1),
                         Picture.pixel(3 * column + 2, 3 * row + 2), Picture.pixel(3 * column, 3 * row));
    }
    return frame;
}
