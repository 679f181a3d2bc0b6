/*
 * Keeps the dot flags in one flat grid, column by column, and on each tick shifts the grid and
 * repaints the whole picture, dot by dot.
 */
#include "FullRedrawBoard.h"

#include <QPainter>
#include <algorithm>

FullRedrawBoard::FullRedrawBoard(int columns, int rows, QColor light, QColor dark, QColor back)
    : FColumns(columns)
    , FRows(rows)
    , FLight(light)
    , FDark(dark)
    , FBack(back)
    , FLit(columns * rows, false)
    , FPicture(3 * columns, 3 * rows, QImage::Format_RGB32)
{
}

void FullRedrawBoard::Tick(const std::vector<bool>& column)
{
    // Moving the flags back by FRows drops the left-most column; with 16 rows, flag 16 lands at 0.
    // The last FRows flags take `column`, which needs at least FRows entries.
    std::copy(FLit.begin() + FRows, FLit.end(), FLit.begin());
    std::copy(column.begin(), column.begin() + FRows, FLit.end() - FRows);

    QPainter painter(&FPicture);
    // The whole picture is cleared, so every dot is painted again.
    painter.fillRect(FPicture.rect(), FBack);
    for (int x = 0; x < FColumns; ++x) {
        for (int y = 0; y < FRows; ++y) {
            const bool lit = FLit[x * FRows + y];
            painter.fillRect(3 * x + 1, 3 * y + 1, 2, 2, lit ? FLight : FDark);
            if (lit)
                painter.fillRect(3 * x + 2, 3 * y + 2, 1, 1, FDark);
        }
    }
}

const QImage& FullRedrawBoard::Picture() const { return FPicture; }
