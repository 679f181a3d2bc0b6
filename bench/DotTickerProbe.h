#pragma once

#include "DotTicker.h"

// Reads the board's line state, so that a benchmark can tell a scrolling tick
// from one that feeds a line.
class TDotTickerProbe
{
public:
    static const TBitmap& Glyph(const TDotTicker& board) { return *board.FGlyph; }
    static int ColumnCount(const TDotTicker& board) { return board.FColumnCount; }
    // The next tick finds the line's columns used up and feeds the next line.
    static bool LineFeedDue(const TDotTicker& board) { return board.FColumn + 1 >= board.FColumnCount; }
};
