#include "BoardTestSupport.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <climits>

namespace {

// Runs the board's Paint at once, as a change of the installed fonts does.
void PaintNow(TDotTicker&)
{
    emit qGuiApp->fontDatabaseChanged();
}

QImage Picture(const TDotTicker& board)
{
    return board.BoardPicture().Image().copy();
}

} // namespace

TEST(Board, DefaultsAfterConstruction)
{
    TDotTicker board;
    EXPECT_EQ(board.size(), QSize(300, 34));
    EXPECT_EQ(board.ShowFontH(), 11);
    EXPECT_EQ(board.LightColor(), 0x00FF00u);
    EXPECT_EQ(board.DarkColor(), 0x808000u);
    EXPECT_EQ(board.BackColor(), 0x000000u);
    EXPECT_EQ(board.ShowStrings().Count(), 0);
    EXPECT_EQ(board.ShowIndex(), -1);
    EXPECT_EQ(board.ShowCount(), 0);
    EXPECT_FALSE(board.ShowActive());
    EXPECT_EQ(board.ShowInterval(), 100u);
    EXPECT_TRUE(board.ShowLoop());
    EXPECT_FALSE(board.OnLineNext);
    EXPECT_FALSE(board.OnLineEof);
    EXPECT_FALSE(board.OnShowActive);
    EXPECT_TRUE(board.ParentFont());
    EXPECT_FALSE(TDotTickerProbe::BoardValid(board));

    const TBitmap& picture = board.BoardPicture();
    ASSERT_EQ(picture.Image().size(), QSize(300, 33));
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(picture.Canvas().Pixel(x, y), clBlack);
    EXPECT_EQ(TDotTickerProbe::Glyph(board).Width(), 0);
    EXPECT_TRUE(TDotTickerProbe::Glyph(board).Image().isNull());
    EXPECT_EQ(TDotTickerProbe::Glyph(board).Canvas().BrushColor(), clWhite);

    TTimer& timer = TimerOf(board);
    EXPECT_EQ(timer.parent(), &board);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 100u);
}

TEST(Board, TheFirstPaintSetsTheHeightFromTheRows)
{
    TDotTicker board;
    PaintNow(board);
    EXPECT_EQ(board.size(), QSize(300, 33));
    ExpectAllUnlit(board);
}

TEST(Board, SettersIgnoreEqualAndOutOfRangeValues)
{
    TDotTicker board;
    TStringList three(QStringList{"a", "b", "c"});
    board.SetShowStrings(three);
    PaintNow(board);
    const QImage before = Picture(board);

    struct Case { const char* what; std::function<void()> write; std::function<bool()> unchanged; };
    const Case cases[] = {
        {"ShowIndex -1", [&] { board.SetShowIndex(-1); }, [&] { return board.ShowIndex() == -1; }},
        {"ShowIndex = count", [&] { board.SetShowIndex(3); }, [&] { return board.ShowIndex() == -1; }},
        {"ShowInterval 0", [&] { board.SetShowInterval(0); },
         [&] { return board.ShowInterval() == 100 && TimerOf(board).Interval() == 100; }},
        {"ShowFontH 0", [&] { board.SetShowFontH(0); }, [&] { return board.ShowFontH() == 11; }},
        {"ShowFontH -5", [&] { board.SetShowFontH(-5); }, [&] { return board.ShowFontH() == 11; }},
        {"ShowFontH equal", [&] { board.SetShowFontH(11); }, [&] { return board.height() == 33; }},
        {"ShowLoop equal", [&] { board.SetShowLoop(true); }, [&] { return board.ShowLoop(); }},
    };
    for (const Case& c : cases) {
        c.write();
        EXPECT_TRUE(c.unchanged()) << c.what;
    }
    EXPECT_EQ(Picture(board), before) << "nothing repainted";
    EXPECT_TRUE(board.ParentFont()) << "the font is untouched";
}

TEST(Board, ValidWritesAreStored)
{
    TDotTicker board;
    TStringList three(QStringList{"a", "b", "c"});
    board.SetShowStrings(three);
    board.SetShowIndex(1);
    EXPECT_EQ(board.ShowIndex(), 1);
    board.SetShowInterval(250);
    EXPECT_EQ(board.ShowInterval(), 250u);
    EXPECT_EQ(TimerOf(board).Interval(), 250u);
    board.SetLightColor(clRed);
    board.SetDarkColor(clMaroon);
    board.SetBackColor(clGray);
    EXPECT_EQ(board.LightColor(), clRed);
    EXPECT_EQ(board.DarkColor(), clMaroon);
    EXPECT_EQ(board.BackColor(), clGray);
    board.SetShowLoop(false);
    EXPECT_FALSE(board.ShowLoop());
    EXPECT_FALSE(TimerOf(board).Enabled()) << "no setter starts a show";
}

TEST(Board, ShowStringsCopiesTheLinesAndResetsTheIndex)
{
    TDotTicker board;
    TStringList three(QStringList{"a", "b", "c"});
    board.SetShowStrings(three);
    board.SetShowIndex(2);
    board.SetShowStrings(three);
    EXPECT_EQ(board.ShowCount(), 3);
    EXPECT_EQ(board.ShowIndex(), -1);
    board.ShowStrings().Add("d");
    EXPECT_EQ(three.Count(), 3) << "the given list stays its owner's";
    EXPECT_EQ(board.ShowCount(), 3) << "edits in place leave ShowCount";
    TStringList none;
    board.SetShowStrings(none);
    EXPECT_EQ(board.ShowCount(), 0);
    EXPECT_EQ(board.ShowIndex(), -1);
    EXPECT_EQ(board.ShowStrings().Count(), 0);
}

TEST(Board, ShowFontHSetsTheFontHeightAndRepaintsUnlitDots)
{
    QWidget window;
    TDotTicker board(&window);
    window.show();
    PaintNow(board);
    board.SetDarkColor(clMaroon);
    board.SetShowFontH(24);
    EXPECT_EQ(board.Font().Height(), 24);
    EXPECT_FALSE(board.ParentFont());
    EXPECT_EQ(board.height(), 72);
    EXPECT_EQ(board.BoardPicture().Image().size(), QSize(300, 72));
    EXPECT_TRUE(TDotTickerProbe::BoardValid(board));
    ExpectAllUnlit(board);  // rebuilt at once, in the new dark colour
}

// The board picture is 3 pixels a row and at most 32,767 pixels high: more rows
// than 10,922 are ignored like rows below 1, also where 3 × rows overflows an
// int; the tallest picture is made.
TEST(Board, ShowFontHIgnoresRowsTooTallForThePicture)
{
    TDotTicker board;
    PaintNow(board);
    const QImage before = Picture(board);
    for (const int rows : {10923, 715827882, 715827883, INT_MAX}) {
        board.SetShowFontH(rows);
        EXPECT_EQ(board.ShowFontH(), 11) << rows;
        EXPECT_EQ(board.height(), 33) << rows;
    }
    EXPECT_EQ(Picture(board), before) << "nothing repainted";

    board.SetShowFontH(10922);
    EXPECT_EQ(board.height(), 32766);
    EXPECT_EQ(board.BoardPicture().Image().size(), QSize(300, 32766));
}

TEST(Board, WidthRule)
{
    struct Case { int width, after; };
    for (const Case c : {Case{370, 369}, Case{2, 3}, Case{1, 3}, Case{0, 3}, Case{301, 300}}) {
        TDotTicker board;
        board.resize(c.width, board.height());
        PaintNow(board);
        EXPECT_EQ(board.width(), c.after) << c.width;
        EXPECT_EQ(board.BoardPicture().Width(), c.after) << c.width;
        ExpectAllUnlit(board);
    }
}

// The width rule compares the picture's width with the control's before it
// rounds the control's, and the picture takes the width the control has
// after: one held between dot columns (by its minimum width) keeps a partial
// cell at its right edge, of which the picture shows the gap and, two pixels
// wide, the first column of the dot square.
TEST(Board, WidthRuleComparesBeforeRoundingAndTakesTheWidthTheControlHas)
{
    struct Case { int width, minimumWidth, after; };
    const Case cases[] = {
        {302, 0, 300},  // rounds to the picture's width: cleared all the same
        {301, 0, 300},
        {302, 302, 302},
        {301, 301, 301},
        {371, 371, 371},
        {369, 0, 369},
    };
    for (const Case c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width) + ", at least " + std::to_string(c.minimumWidth));
        TDotTicker board;
        PaintNow(board);
        TStringList line(QStringList{"TEST"});
        board.SetShowStrings(line);
        board.ShowStart();
        const QImage cleared = Picture(board);
        for (int tick = 0; tick < 5; ++tick)
            TimerOf(board).Fire();
        ASSERT_NE(Picture(board), cleared) << "columns of the line are on the board";

        board.setMinimumWidth(c.minimumWidth);
        board.resize(c.width, board.height());
        PaintNow(board);
        EXPECT_EQ(board.width(), c.after);
        ASSERT_EQ(board.BoardPicture().Image().size(), QSize(c.after, 33));
        ExpectAllUnlit(board);
        const TCanvas& picture = board.BoardPicture().Canvas();
        for (int x = 3 * (c.after / 3); x < c.after; ++x) {
            const TColor square = x % 3 == 0 ? clBlack : clTeal;
            for (int row = 0; row < 11; ++row) {
                EXPECT_EQ(picture.Pixel(x, 3 * row), clBlack) << x << "," << 3 * row;
                EXPECT_EQ(picture.Pixel(x, 3 * row + 1), square) << x << "," << 3 * row + 1;
                EXPECT_EQ(picture.Pixel(x, 3 * row + 2), square) << x << "," << 3 * row + 2;
            }
        }
    }
}

TEST(Board, AnEqualRoundedWidthStillClearsTheBoard)
{
    TDotTicker board;
    board.resize(369, 72);
    board.SetShowFontH(24);
    PaintNow(board);
    TStringList line(QStringList{"TEST"});
    board.SetShowStrings(line);
    board.ShowStart();
    const QImage cleared = Picture(board);
    TimerOf(board).Fire();
    TimerOf(board).Fire();
    ASSERT_NE(Picture(board), cleared) << "columns of the line are on the board";

    board.resize(300, 72);  // a multiple of 3 that differs from the picture
    PaintNow(board);
    EXPECT_EQ(board.width(), 300);
    EXPECT_EQ(board.BoardPicture().Width(), 300);
    ExpectAllUnlit(board);
}

TEST(Board, HeightRuleRestoresTheHeightWithoutClearing)
{
    TDotTicker board;
    PaintNow(board);
    TStringList line(QStringList{"TEST"});
    board.SetShowStrings(line);
    board.ShowStart();
    for (int tick = 0; tick < 5; ++tick)
        TimerOf(board).Fire();
    const QImage before = Picture(board);
    board.resize(board.width(), 50);
    PaintNow(board);
    EXPECT_EQ(board.height(), 33);
    EXPECT_EQ(Picture(board), before);
}

TEST(Board, ShowClearDrawsEveryCellUnlit)
{
    TDotTicker board;
    board.SetDarkColor(clMaroon);
    board.SetBackColor(clGray);
    board.resize(369, 33);
    PaintNow(board);
    ExpectAllUnlit(board);
    EXPECT_EQ(CellAt(board.BoardPicture(), 122, 10), ExpectedCell(Dot::Unlit, 0, clMaroon, clGray));
    EXPECT_TRUE(TDotTickerProbe::BoardValid(board));
}

TEST(Board, APaintRequestOfThePlatformRunsPaint)
{
    TDotTicker board;
    board.resize(370, 50);
    board.grab();
    EXPECT_EQ(board.size(), QSize(369, 33));
    ExpectAllUnlit(board);
}

TEST(Board, ASingleDotBoard)
{
    TDotTicker board;
    board.resize(3, 3);
    board.SetShowFontH(1);
    EXPECT_EQ(board.size(), QSize(3, 3));
    ASSERT_EQ(board.BoardPicture().Image().size(), QSize(3, 3));
    EXPECT_EQ(CellAt(board.BoardPicture(), 0, 0), ExpectedCell(Dot::Unlit, 0, clTeal, clBlack));
}

TEST(Board, ColoursWrittenLaterApplyAtTheNextClear)
{
    TDotTicker board;
    PaintNow(board);
    const QImage before = Picture(board);
    board.SetDarkColor(clOlive);
    board.SetBackColor(clNavy);
    PaintNow(board);
    EXPECT_EQ(Picture(board), before);
    board.ShowClear();
    ExpectAllUnlit(board);
    EXPECT_EQ(CellAt(board.BoardPicture(), 0, 0), ExpectedCell(Dot::Unlit, 0, clOlive, clNavy));
}

TEST(Board, ASingleBorderShowsTheTopLeftOfThePicture)
{
    QWidget window;
    window.resize(400, 100);
    TDotTicker board(&window);
    board.resize(369, 72);
    board.SetBorderStyle(bsSingle);
    board.SetShowFontH(24);
    window.show();
    const QImage shown = board.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(369, 72));
    EXPECT_EQ(board.contentsRect(), QRect(2, 2, 365, 68));
    EXPECT_EQ(shown.copy(2, 2, 365, 68), Picture(board).copy(0, 0, 365, 68));
}

TEST(Board, APlainRepaintPresentsThePictureUnchanged)
{
    TDotTicker board;
    PaintNow(board);
    const QImage before = Picture(board);
    board.grab();
    EXPECT_EQ(Picture(board), before);
    EXPECT_EQ(board.size(), QSize(300, 33));
}

TEST(Board, PropertiesAreReachableThroughQt)
{
    TDotTicker board;
    EXPECT_TRUE(board.setProperty("ShowFontH", 15));
    EXPECT_EQ(board.ShowFontH(), 15);
    EXPECT_EQ(board.property("ShowInterval").toUInt(), 100u);
    EXPECT_EQ(board.property("ShowActive").toBool(), false);
}

TEST(Board, DestroyedDuringAShowTicksNoMore)
{
    auto board = std::make_unique<TDotTicker>();
    TStringList line(QStringList{"x"});
    board->SetShowStrings(line);
    int events = 0;
    board->OnShowActive = [&](TObject*, bool) { ++events; };
    board->ShowStart();
    ASSERT_EQ(events, 1);
    QPointer<TTimer> timer = &TimerOf(*board);
    board.reset();
    EXPECT_TRUE(timer.isNull());
    EXPECT_EQ(events, 1) << "destruction raises no event";
}
