#pragma once

#include <DotTicker/DotShow.h>

// Reads the show's line state, which its public surface does not show: for
// the tests, and for the benchmarks to tell a scrolling tick from a line feed.
class TDotTickerProbe
{
public:
    static const TBitmap& Glyph(const TDotShow& board) { return *board.FGlyph; }
    static int Column(const TDotShow& board) { return board.FColumn; }
    static int ColumnCount(const TDotShow& board) { return board.FColumnCount; }
    static bool Ending(const TDotShow& board) { return board.FEnding; }
    static bool BoardValid(const TDotShow& board) { return board.FBoardValid; }
    // Characters of lines laid out, and dot columns drawn, since the show was made.
    static qint64 LaidOutCharacters(const TDotShow& board) { return board.FLaidOutCharacters; }
    static qint64 DrawnColumns(const TDotShow& board) { return board.FDrawnColumns; }
    // The next tick finds the line's columns used up and feeds the next line.
    static bool LineFeedDue(const TDotShow& board) { return board.FColumn + 1 >= board.FColumnCount; }
};
