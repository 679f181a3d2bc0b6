#pragma once

#include <QColor>
#include <QImage>
#include <vector>

// The way desktop LED-matrix widgets commonly scroll, kept as a baseline: the
// dot states live in a grid, and every tick shifts the grid one column and
// paints every dot of the picture anew with QPainter. Same cell as the board:
// 3 × 3 pixels, a 2 × 2 dot square at the bottom right whose bottom-right
// pixel stays dark.
class FullRedrawBoard
{
public:
    FullRedrawBoard(int columns, int rows, QColor light, QColor dark, QColor back);

    // Moves every dot one column to the left and lights the right-most column
    // where `column` (one flag per row) is true.
    void Tick(const std::vector<bool>& column);

    const QImage& Picture() const;

private:
    int FColumns;
    int FRows;
    QColor FLight;
    QColor FDark;
    QColor FBack;
    std::vector<bool> FLit;  // column by column, top to bottom
    QImage FPicture;
};
