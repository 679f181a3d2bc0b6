#pragma once

#include <DotTicker/DotTicker.h>
#include <DotTicker/OffscreenShow.h>
#include <DotTicker/Show.h>

// Reads the show's line state, which its public surface does not show: for
// the tests, and for the benchmarks to tell a scrolling tick from a line feed.
// Each takes a show, or a view of one.
class TDotTickerProbe
{
public:
    template <class View> static const TBitmap& Glyph(const View& view) { return *ShowOf(view).m_glyph; }
    template <class View> static int Column(const View& view) { return ShowOf(view).m_column; }
    template <class View> static int ColumnCount(const View& view) { return ShowOf(view).m_columnCount; }
    template <class View> static bool Ending(const View& view) { return ShowOf(view).m_ending; }
    // The widget's picture is the show's board, drawn since its size last changed.
    static bool BoardValid(const TDotTicker& board) { return board.FBoardValid; }
    // Characters of lines laid out, and dot columns drawn, since the show was made.
    template <class View> static qint64 LaidOutCharacters(const View& view) { return ShowOf(view).m_laidOutCharacters; }
    template <class View> static qint64 DrawnColumns(const View& view) { return ShowOf(view).m_drawnColumns; }
    // The next tick finds the line's columns used up and feeds the next line.
    template <class View> static bool LineFeedDue(const View& view)
    {
        return ShowOf(view).m_column + 1 >= ShowOf(view).m_columnCount;
    }

private:
    static const DotTicker::Show& ShowOf(const DotTicker::Show& show) { return show; }
    static const DotTicker::Show& ShowOf(const TDotTicker& board) { return board.FShow; }
    static const DotTicker::Show& ShowOf(const DotTicker::OffscreenShow& view) { return view.engine(); }
};
