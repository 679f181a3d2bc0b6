#pragma once

#include "DotTicker.h"

// Reads the board's line state, which its public surface does not show.
class TDotTickerProbe
{
public:
    explicit TDotTickerProbe(const TDotTicker& Board)
        : FBoard(Board)
    {
    }

    int Column() const { return FBoard.FColumn; }
    int ColumnCount() const { return FBoard.FColumnCount; }
    bool Ending() const { return FBoard.FEnding; }
    const TBitmap& Glyph() const { return *FBoard.FGlyph; }

private:
    const TDotTicker& FBoard;
};
