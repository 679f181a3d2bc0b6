#pragma once

#include "DotTicker.h"

// Reads the show's line state, which its public surface does not show.
class TDotTickerProbe
{
public:
    static const TBitmap& Glyph(const TDotShow& board) { return *board.FGlyph; }
    static int Column(const TDotShow& board) { return board.FColumn; }
    static int ColumnCount(const TDotShow& board) { return board.FColumnCount; }
    static bool Ending(const TDotShow& board) { return board.FEnding; }
    static bool BoardValid(const TDotShow& board) { return board.FBoardValid; }
};
