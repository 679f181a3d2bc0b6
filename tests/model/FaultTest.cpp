#include "../DotTickerProbe.h"

#include <DotTicker/DotTicker.h>

#include <QStringList>
#include <array>
#include <gtest/gtest.h>
#include <stdexcept>

// Faults that the random sequences found, each in the fewest steps that show it.

namespace {

TTimer& TimerOf(TDotTicker& board)
{
    return *board.findChild<TTimer*>();
}

// The nine pixels of the dot cell at the board picture's right edge in a row.
std::array<TColor, 9> RightEdgeCell(const TDotTicker& board, int row)
{
    const TBitmap& picture = board.BoardPicture();
    const int x0 = picture.Width() - 3;
    std::array<TColor, 9> cell{};
    for (int pixel = 0; pixel < 9; ++pixel)
        cell[pixel] = picture.Canvas().Pixel(x0 + pixel % 3, 3 * row + pixel / 3);
    return cell;
}

std::array<TColor, 9> ExpectedCell(const TDotTicker& board, bool lit)
{
    const TColor back = board.BackColor();
    const TColor dark = board.DarkColor();
    const TColor square = lit ? board.LightColor() : dark;
    return {back, back, back, back, square, square, back, square, dark};
}

} // namespace

// A handler of OnShowActive(true) that throws (here, a list edit at an index
// that does not exist) must not leave the show reading as running while its
// timer is off: no tick would ever come, and ShowStart, finding the show
// running, could not start it again.
TEST(FoundFault, AStartHandlerThatThrowsLeavesTheTimerFollowingShowActive)
{
    TDotTicker board;
    board.ShowStrings().Add(QStringLiteral("A"));
    board.OnShowActive = [&board](TObject*, bool) { board.ShowStrings().Delete(-1); };
    EXPECT_THROW(board.ShowStart(), std::out_of_range);
    EXPECT_EQ(TimerOf(board).Enabled(), board.ShowActive());
}

// A tick whose line feed stopped the show goes on drawing when a handler of
// OnShowActive(false) started it again. It then reads a glyph column past the
// line's last one, outside the glyph picture, which lights every dot of it.
TEST(FoundFault, ATickThatGoesOnPastItsLineReadsOutsideTheGlyphPicture)
{
    TDotTicker board;
    board.ShowStrings().Add(QStringLiteral("A"));
    board.ShowStart();
    const int columns = [&] {
        TimerOf(board).Fire();  // the line feed
        return TDotTickerProbe::ColumnCount(board);
    }();
    for (int column = 1; column < columns; ++column)
        TimerOf(board).Fire();

    // The list is emptied, so the next line feed stops the show; the handler
    // gives it a line again and starts it.
    board.ShowStrings().Clear();
    board.OnShowActive = [&board](TObject*, bool active) {
        if (active)
            return;
        board.ShowStrings().Add(QStringLiteral("A"));
        board.ShowStart();
    };
    TimerOf(board).Fire();
    ASSERT_TRUE(board.ShowActive());
    ASSERT_EQ(TDotTickerProbe::Column(board), columns + 1);
    for (int row = 0; row < board.ShowFontH(); ++row)
        ASSERT_EQ(RightEdgeCell(board, row), ExpectedCell(board, true)) << "row " << row;
}

// A line wider than the glyph picture's window of 4096 columns, in a font whose
// glyphs fall between whole pixels: the columns shown at and after the start of
// the second window are those of the whole line drawn at once.
TEST(FoundFault, AGlyphAcrossTheStartOfAGlyphWindowShowsAsInTheWholeLine)
{
    TDotTicker board;
    board.Font().SetName(QStringLiteral("ＭＳ Ｐゴシック"));
    board.SetShowFontH(40);
    const QString line = QStringLiteral("ﾃﾞﾝｺｳ").repeated(90);
    board.ShowStrings().Add(line);

    TBitmap whole;
    whole.Canvas().Font().Assign(board.Font());
    whole.SetWidth(whole.Canvas().TextWidth(line));
    whole.SetHeight(40);
    whole.Canvas().TextOut(0, 0, line);
    ASSERT_GT(whole.Width(), 4096 + 8);

    board.ShowStart();
    for (int column = 0; column < 4096 + 8; ++column) {
        TimerOf(board).Fire();
        if (column < 4096 - 8)
            continue;
        for (int row = 0; row < 40; ++row)
            ASSERT_EQ(RightEdgeCell(board, row), ExpectedCell(board, whole.Canvas().Pixel(column, row) != clWhite))
                << "column " << column << " row " << row;
    }
}
