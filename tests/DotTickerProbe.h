#pragma once

#include "DotTicker.h"

// Reads the board's line state, which its public surface does not show.
class TDotTickerProbe
{
public:
    static const TBitmap& Glyph(const TDotTicker& board) { return *board.FGlyph; }
    static int Column(const TDotTicker& board) { return board.FColumn; }
    static int ColumnCount(const TDotTicker& board) { return board.FColumnCount; }
    static bool Ending(const TDotTicker& board) { return board.FEnding; }
    static bool BoardValid(const TDotTicker& board) { return board.FBoardValid; }
};
