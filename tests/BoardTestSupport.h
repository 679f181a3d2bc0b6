#pragma once

#include "DotTickerProbe.h"

#include <DotTicker/DotTicker.h>

#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

// What one dot cell of the board picture shows.
enum class Dot { Unlit, Lit };

// The nine pixels of a dot cell, row by row, as they must be: gaps along the
// top and left, the 2 × 2 dot square, whose bottom-right pixel stays dark.
inline std::array<TColor, 9> ExpectedCell(Dot dot, TColor light, TColor dark, TColor back)
{
    const TColor square = dot == Dot::Lit ? light : dark;
    return {back, back, back,
            back, square, square,
            back, square, dark};
}

inline std::array<TColor, 9> CellAt(const TBitmap& picture, int column, int row)
{
    std::array<TColor, 9> cell{};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            cell[3 * y + x] = picture.Canvas().Pixel(3 * column + x, 3 * row + y);
    return cell;
}

// Every whole cell of the picture shows an unlit dot.
inline void ExpectAllUnlit(const TDotTicker& board)
{
    const TBitmap& picture = board.BoardPicture();
    const auto unlit = ExpectedCell(Dot::Unlit, 0, board.DarkColor(), board.BackColor());
    for (int row = 0; row < picture.Height() / 3; ++row)
        for (int column = 0; column < picture.Width() / 3; ++column)
            ASSERT_EQ(CellAt(picture, column, row), unlit) << "cell " << column << "," << row;
}

// Makes board a small board, 10 dot columns and 11 rows, painted at that size,
// that inks its lines black.
inline void MakeSmallBoard(TDotTicker& board)
{
    board.resize(30, 33);
    emit qGuiApp->fontDatabaseChanged();  // paints: the picture takes the board's size
    board.Font().SetColor(clBlack);
}

inline TTimer& TimerOf(TDotTicker& board)
{
    return *board.findChild<TTimer*>();
}
