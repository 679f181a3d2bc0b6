#include "BoardTestSupport.h"

#include <QGuiApplication>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// A small board (10 dot columns, 11 rows) that logs its events.
struct ShowBoard
{
    ShowBoard()
    {
        MakeSmallBoard(board);
        board.Font().SetName(QStringLiteral("ＭＳ Ｐゴシック"));
        SetLines({"A", "BC", "D"});
        board.OnLineNext = [this](TObject* sender, int index) {
            EXPECT_EQ(sender, &board);
            log.push_back("LineNext(" + std::to_string(index) + ")");
        };
        board.OnLineEof = [this](TObject*) {
            log.push_back("LineEof");
            indexAtEof = board.ShowIndex();
        };
        board.OnShowActive = [this](TObject*, bool active) {
            log.push_back(active ? "ShowActive(true)" : "ShowActive(false)");
        };
    }

    void SetLines(const QStringList& lines)
    {
        TStringList list(lines);
        board.SetShowStrings(list);
    }

    void Tick() { TimerOf(board).Fire(); }

    // The events raised by one action, and the timer following ShowActive.
    Events Take(const std::function<void()>& action)
    {
        log.clear();
        action();
        EXPECT_EQ(TimerOf(board).Enabled(), board.ShowActive());
        return log;
    }

    int GlyphWidth() const { return TDotTickerProbe::Glyph(board).Width(); }

    // The width of a line in the board's font, measured on a raster of our own.
    int LineWidth(const QString& line)
    {
        TBitmap raster;
        raster.Canvas().Font().Assign(board.Font());
        return std::max(1, raster.Canvas().TextWidth(line));
    }

    TDotTicker board;
    Events log;
    int indexAtEof = -2;
};

class Show : public testing::Test, public ShowBoard
{
};

} // namespace

TEST_F(Show, TimelineOfALoopingShow)
{
    EXPECT_EQ(Take([&] { board.ShowStart(); }), Events{"ShowActive(true)"});
    const QStringList lines{"A", "BC", "D"};
    for (int pass = 0; pass < 2; ++pass)
        for (int line = 0; line < 3; ++line) {
            const Events feed = Take([&] { Tick(); });
            if (line == 0 && pass > 0) {
                EXPECT_EQ(feed, (Events{"LineEof", "LineNext(0)"}));
                EXPECT_EQ(indexAtEof, 0) << "the index has wrapped inside OnLineEof";
            } else {
                EXPECT_EQ(feed, Events{"LineNext(" + std::to_string(line) + ")"});
            }
            const int width = LineWidth(lines[line]);
            ASSERT_EQ(GlyphWidth(), width);
            for (int column = 1; column < width; ++column)
                ASSERT_EQ(Take([&] { Tick(); }), Events{}) << "line " << line << " column " << column;
        }
}

TEST_F(Show, TimelineOfOnePass)
{
    board.SetShowLoop(false);
    board.ShowStart();
    int lineTicks = 0;
    for (const QString line : {"A", "BC", "D"})
        lineTicks += LineWidth(line);
    log.clear();
    for (int tick = 0; tick < lineTicks; ++tick)
        Tick();
    EXPECT_EQ(log, (Events{"LineNext(0)", "LineNext(1)", "LineNext(2)"}));

    const int blankColumns = 30 / 3 + 1;
    for (int tick = 0; tick < blankColumns; ++tick) {
        ASSERT_EQ(Take([&] { Tick(); }), Events{}) << "blank column " << tick;
        ASSERT_EQ(board.ShowIndex(), -1);
        ASSERT_TRUE(board.ShowActive());
    }
    ExpectAllUnlit(board);
    EXPECT_EQ(Take([&] { Tick(); }), Events{"ShowActive(false)"});
    EXPECT_FALSE(TimerOf(board).Enabled());
    EXPECT_EQ(board.ShowIndex(), -1);
    EXPECT_TRUE(TDotTickerProbe::Ending(board));

    // A start after the end loads line 0 inside the call; its first tick draws column 0.
    EXPECT_EQ(Take([&] { board.ShowStart(); }), (Events{"LineNext(0)", "ShowActive(true)"}));
    EXPECT_EQ(Take([&] { Tick(); }), Events{});
    EXPECT_EQ(TDotTickerProbe::Column(board), 0);
}

TEST_F(Show, StopAndStartResumeTheSameLine)
{
    SetLines({"TEST"});
    board.ShowStart();
    Tick();
    Tick();
    ASSERT_EQ(TDotTickerProbe::Column(board), 1);
    const QImage paused = board.BoardPicture().Image().copy();
    EXPECT_EQ(Take([&] { board.ShowStop(); }), Events{"ShowActive(false)"});
    EXPECT_EQ(board.BoardPicture().Image(), paused);
    EXPECT_EQ(Take([&] { board.ShowStart(); }), Events{"ShowActive(true)"});
    EXPECT_EQ(Take([&] { Tick(); }), Events{});
    EXPECT_EQ(TDotTickerProbe::Column(board), 2);
}

// Every state of a show, and what each operation does in it.
enum class State { Idle, Running, Draining, Ended };
enum class Operation { Start, Stop, End, ToggleLoop, Tick };

struct Transition
{
    State from;
    Operation operation;
    bool emptyList;
    Events events;
    State to;
};

class ShowStates : public Show, public testing::WithParamInterface<Transition>
{
protected:
    void Enter(State state)
    {
        switch (state) {
        case State::Idle:
            break;
        case State::Running:
            board.ShowStart();
            Tick();
            break;
        case State::Draining:
            board.ShowStart();
            Tick();
            board.ShowEnd();
            break;
        case State::Ended:
            board.ShowEnd();
            break;
        }
    }

    void Apply(Operation operation)
    {
        switch (operation) {
        case Operation::Start: board.ShowStart(); break;
        case Operation::Stop: board.ShowStop(); break;
        case Operation::End: board.ShowEnd(); break;
        case Operation::ToggleLoop: board.SetShowLoop(!board.ShowLoop()); break;
        case Operation::Tick: Tick(); break;
        }
    }

    State Now() const
    {
        const bool ending = TDotTickerProbe::Ending(board);
        if (board.ShowActive())
            return ending ? State::Draining : State::Running;
        return ending ? State::Ended : State::Idle;
    }
};

TEST_P(ShowStates, Transition)
{
    const Transition& t = GetParam();
    Enter(t.from);
    ASSERT_EQ(Now(), t.from);
    if (t.emptyList)
        SetLines({});
    EXPECT_EQ(Take([&] { Apply(t.operation); }), t.events);
    EXPECT_EQ(Now(), t.to);
}

using enum State;
using enum Operation;

INSTANTIATE_TEST_SUITE_P(Board, ShowStates, testing::Values(
    Transition{Idle, Start, false, {"ShowActive(true)"}, Running},
    Transition{Idle, Start, true, {}, Idle},
    Transition{Idle, Stop, false, {"ShowActive(false)"}, Idle},
    Transition{Idle, End, false, {}, Ended},
    Transition{Idle, ToggleLoop, false, {}, Idle},
    Transition{Running, Start, false, {}, Running},
    Transition{Running, Stop, false, {"ShowActive(false)"}, Idle},
    Transition{Running, End, false, {}, Draining},
    Transition{Running, ToggleLoop, false, {}, Running},
    Transition{Running, Tick, false, {}, Running},
    Transition{Draining, Start, false, {"LineNext(0)"}, Running},
    Transition{Draining, Start, true, {"ShowActive(false)"}, Idle},
    Transition{Draining, Stop, false, {"ShowActive(false)"}, Ended},
    Transition{Draining, End, false, {}, Draining},
    Transition{Draining, ToggleLoop, false, {"LineNext(0)"}, Running},
    Transition{Draining, Tick, false, {}, Draining},
    Transition{Ended, Start, false, {"LineNext(0)", "ShowActive(true)"}, Running},
    Transition{Ended, Start, true, {"ShowActive(false)"}, Idle},
    Transition{Ended, Stop, false, {"ShowActive(false)"}, Ended},
    Transition{Ended, End, false, {}, Ended},
    Transition{Ended, ToggleLoop, false, {"LineNext(0)"}, Idle},
    Transition{Ended, ToggleLoop, true, {"ShowActive(false)"}, Idle}));

TEST_F(Show, AnEmptyListAtALineFeedStopsTheShowAndDrawsNothing)
{
    board.ShowStart();
    Tick();
    SetLines({});
    const int width = GlyphWidth();
    for (int column = 1; column < width; ++column)
        Tick();
    const QImage before = board.BoardPicture().Image().copy();
    EXPECT_EQ(Take([&] { Tick(); }), Events{"ShowActive(false)"});
    EXPECT_EQ(board.BoardPicture().Image(), before);
    EXPECT_EQ(Take([&] { board.ShowStart(); }), Events{});
}

TEST_F(Show, TheLastBlankColumnStopsTheDrainOneTickLater)
{
    board.ShowStart();
    Tick();
    board.ShowEnd();
    for (int tick = 0; tick < 30 / 3 + 1; ++tick)
        ASSERT_EQ(Take([&] { Tick(); }), Events{});
    EXPECT_EQ(Take([&] { Tick(); }), Events{"ShowActive(false)"});
    EXPECT_TRUE(TDotTickerProbe::Ending(board));
    ExpectAllUnlit(board);
}

TEST_F(Show, EndingBeforeTheFirstLineDrainsBlank)
{
    board.ShowStart();
    board.ShowEnd();
    for (int tick = 0; tick < 30 / 3 + 1; ++tick)
        Tick();
    ExpectAllUnlit(board);
}

// The picture after a tick: the former one moved one dot column left, and the
// new right-most column drawn from the glyph column.
TEST_F(Show, ATickScrollsOneColumnAndDrawsTheNextGlyphColumn)
{
    board.SetLightColor(clYellow);
    board.SetDarkColor(clMaroon);
    board.SetBackColor(clGray);
    SetLines({"電光TEST"});
    board.ShowStart();
    int lit = 0, unlit = 0;
    for (int tick = 0; tick < 20; ++tick) {
        const QImage before = board.BoardPicture().Image().copy();
        Tick();
        const TBitmap& picture = board.BoardPicture();
        for (int y = 0; y < 33; ++y)
            for (int x = 0; x < 27; ++x)
                ASSERT_EQ(picture.Image().pixel(x, y), before.pixel(x + 3, y)) << x << "," << y;
        const int column = TDotTickerProbe::Column(board);
        for (int row = 0; row < 11; ++row) {
            const bool ink = TDotTickerProbe::Glyph(board).Canvas().Pixel(column, row) != clWhite;
            ink ? ++lit : ++unlit;
            ASSERT_EQ(CellAt(picture, 9, row),
                      ExpectedCell(ink ? Dot::Lit : Dot::Unlit, clYellow, clMaroon, clGray))
                << "tick " << tick << " row " << row;
        }
    }
    EXPECT_GT(lit, 10);
    EXPECT_GT(unlit, 10);
}

TEST_F(Show, TextIsRasterisedWithoutGreyEdges)
{
    SetLines({"電光掲示板 TEST"});
    for (const int rows : {10, 16, 19, 24}) {
        board.SetShowFontH(rows);
        board.ShowEnd();  // the next start loads the line at the new height
        board.ShowStart();
        Tick();
        const TBitmap& glyph = TDotTickerProbe::Glyph(board);
        ASSERT_EQ(glyph.Height(), rows);
        int ink = 0;
        for (int y = 0; y < glyph.Height(); ++y)
            for (int x = 0; x < glyph.Width(); ++x) {
                const TColor pixel = glyph.Canvas().Pixel(x, y);
                ASSERT_TRUE(pixel == clWhite || pixel == clBlack) << rows << " rows at " << x << "," << y;
                ink += pixel == clBlack;
            }
        EXPECT_GT(ink, glyph.Width()) << rows << " rows";
        board.ShowStop();
    }
}

TEST_F(Show, AnEmptyLineTakesOneTickAndRepeatsThePreviousFirstColumn)
{
    SetLines({"TEST", ""});
    board.ShowStart();
    Tick();
    const int width = GlyphWidth();
    const QImage firstColumn = TDotTickerProbe::Glyph(board).Image().copy(0, 0, 1, 11);
    for (int tick = 1; tick < width; ++tick)
        Tick();
    EXPECT_EQ(Take([&] { Tick(); }), Events{"LineNext(1)"});
    EXPECT_EQ(GlyphWidth(), 1);
    EXPECT_EQ(TDotTickerProbe::Glyph(board).Image(), firstColumn);
    EXPECT_EQ(Take([&] { Tick(); }), (Events{"LineEof", "LineNext(0)"}));
}

TEST_F(Show, AWhiteFontLightsNothing)
{
    board.Font().SetColor(clWhite);
    SetLines({"電光TEST"});
    board.ShowStart();
    for (int tick = 0; tick < 10; ++tick)
        Tick();
    ExpectAllUnlit(board);
}

TEST_F(Show, RowsBelowTheGlyphLightUntilTheNextLine)
{
    SetLines({"  "});
    board.ShowStart();
    Tick();
    board.SetShowFontH(14);
    Tick();
    const TBitmap& picture = board.BoardPicture();
    for (int row = 0; row < 14; ++row)
        EXPECT_EQ(CellAt(picture, 9, row),
                  ExpectedCell(row < 11 ? Dot::Unlit : Dot::Lit, clLime, clTeal, clBlack))
            << "row " << row;
}

TEST_F(Show, ALightColourSetInOnLineNextColoursThatLine)
{
    SetLines({"電"});
    board.OnLineNext = [this](TObject*, int) { board.SetLightColor(clYellow); };
    board.ShowStart();
    bool seen = false;
    for (int tick = 0; tick < 5; ++tick) {
        Tick();
        for (int row = 0; row < 11; ++row)
            seen |= board.BoardPicture().Canvas().Pixel(28, 3 * row + 1) == clYellow;
    }
    EXPECT_TRUE(seen);
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_NE(board.BoardPicture().Canvas().Pixel(x, y), clLime);
}

TEST(ShowReentry, HandlersThatReenterTheBoard)
{
    struct Case {
        const char* what;
        std::function<void(ShowBoard&)> arm;  // sets the handlers up
        std::function<void(ShowBoard&)> run;
        std::function<void(ShowBoard&)> check;
    };
    const Case cases[] = {
        {"ShowStop inside OnShowActive(true) leaves the timer off",
         [](ShowBoard& s) { s.board.OnShowActive = [&s](TObject*, bool active) { if (active) s.board.ShowStop(); }; },
         [](ShowBoard& s) { s.board.ShowStart(); },
         [](ShowBoard& s) { EXPECT_FALSE(s.board.ShowActive()); }},
        {"ShowStop inside OnLineNext: the tick draws nothing, a restart goes on after column 0",
         [](ShowBoard& s) { s.board.OnLineNext = [&s](TObject*, int) { s.board.ShowStop(); }; },
         [](ShowBoard& s) { s.board.ShowStart(); s.Tick(); },
         [](ShowBoard& s) {
             EXPECT_FALSE(s.board.ShowActive());
             ExpectAllUnlit(s.board);
             s.board.OnLineNext = nullptr;
             s.board.ShowStart();
             s.Tick();
             // The stopped tick counted column 0 as shown; the line goes on with column 1.
             EXPECT_EQ(TDotTickerProbe::Column(s.board), 1);
         }},
        {"ShowEnd inside OnLineNext drains without an error",
         [](ShowBoard& s) { s.board.OnLineNext = [&s](TObject*, int) { s.board.ShowEnd(); }; },
         [](ShowBoard& s) { s.board.ShowStart(); s.Tick(); },
         [](ShowBoard& s) {
             EXPECT_TRUE(s.board.ShowActive());
             EXPECT_EQ(s.board.ShowIndex(), -1);
             for (int tick = 0; tick < 11; ++tick)
                 s.Tick();
             ExpectAllUnlit(s.board);
             s.Tick();
             EXPECT_FALSE(s.board.ShowActive());
         }},
        {"ShowStart inside OnLineEof changes nothing of a running show",
         [](ShowBoard& s) { s.board.OnLineEof = [&s](TObject*) { s.board.ShowStart(); }; },
         [](ShowBoard& s) { s.board.ShowStart(); for (int tick = 0; tick < 40; ++tick) s.Tick(); },
         [](ShowBoard& s) { EXPECT_TRUE(s.board.ShowActive()); }},
        {"ShowEnd inside OnLineEof: no line is loaded, no OnLineNext follows, the board drains",
         [](ShowBoard& s) { s.board.OnLineEof = [&s](TObject*) { s.log.push_back("LineEof"); s.board.ShowEnd(); }; },
         [](ShowBoard& s) {
             s.board.ShowStart();
             // Ticks one at a time until the tick that wraps; the log keeps that tick's events.
             for (int tick = 0; tick < 100 && std::find(s.log.begin(), s.log.end(), "LineEof") == s.log.end(); ++tick) {
                 s.log.clear();
                 s.Tick();
             }
         },
         [](ShowBoard& s) {
             EXPECT_EQ(s.log, Events({"LineEof"}));
             EXPECT_EQ(s.board.ShowIndex(), -1);
             EXPECT_TRUE(s.board.ShowActive());
             // The wrap's tick drew the first of 11 blank columns.
             s.log.clear();
             for (int tick = 0; tick < 10; ++tick)
                 s.Tick();
             ExpectAllUnlit(s.board);
             EXPECT_TRUE(s.log.empty());
             s.Tick();
             EXPECT_EQ(s.log, Events({"ShowActive(false)"}));
         }},
        {"ShowLoop cleared inside OnLineEof: the pass still shows line 0, the next wrap ends",
         [](ShowBoard& s) { s.board.OnLineEof = [&s](TObject*) { s.board.SetShowLoop(false); }; },
         [](ShowBoard& s) { s.board.ShowStart(); for (int tick = 0; tick < 120; ++tick) s.Tick(); },
         [](ShowBoard& s) { EXPECT_FALSE(s.board.ShowActive()); EXPECT_TRUE(TDotTickerProbe::Ending(s.board)); }},
        {"ShowIndex set inside OnLineNext: that line is drawn, the next follows it",
         [](ShowBoard& s) {
             s.SetLines({"A", "BC", "D"});
             s.board.OnLineNext = [&s](TObject*, int index) { if (index == 0) s.board.SetShowIndex(2); };
         },
         [](ShowBoard& s) { s.board.ShowStart(); s.Tick(); },
         [](ShowBoard& s) { EXPECT_EQ(s.board.ShowIndex(), 2); EXPECT_EQ(s.GlyphWidth(), s.LineWidth("D")); }},
        {"lines replaced inside OnLineNext are drawn from the new list",
         [](ShowBoard& s) {
             s.board.OnLineNext = [&s](TObject*, int) { s.board.ShowStrings().Clear(); s.board.ShowStrings().Add("WIDE LINE"); };
         },
         [](ShowBoard& s) { s.board.ShowStart(); s.Tick(); },
         [](ShowBoard& s) { EXPECT_EQ(s.GlyphWidth(), s.LineWidth("WIDE LINE")); }},
        {"ShowStart inside OnShowActive(false) of a drain's stop restarts with line 0",
         [](ShowBoard& s) {
             s.board.SetShowLoop(false);
             s.board.OnShowActive = [&s](TObject*, bool active) { if (!active) s.board.ShowStart(); };
         },
         [](ShowBoard& s) { s.board.ShowStart(); for (int tick = 0; tick < 60; ++tick) s.Tick(); },
         [](ShowBoard& s) { EXPECT_TRUE(s.board.ShowActive()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowBoard s;
        c.arm(s);
        c.run(s);
        EXPECT_EQ(TimerOf(s.board).Enabled(), s.board.ShowActive());
        c.check(s);
        EXPECT_EQ(TimerOf(s.board).Enabled(), s.board.ShowActive());
    }
}

TEST_F(Show, AHostExceptionDuringATickIsReportedAndTheShowGoesOn)
{
    board.OnLineNext = [this](TObject*, int index) {
        log.push_back("LineNext(" + std::to_string(index) + ")");
        if (index == 1)
            throw std::runtime_error("host handler failed");
    };
    board.ShowStart();
    testing::internal::CaptureStderr();
    for (int tick = 0; tick < 12; ++tick)
        Tick();
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(report, "Error: host handler failed\n");
    EXPECT_TRUE(board.ShowActive());
    EXPECT_TRUE(TimerOf(board).Enabled());
    EXPECT_GE(std::count(log.begin(), log.end(), "LineNext(2)"), 1) << "later ticks still feed lines";
}

TEST_F(Show, ALineRemovedByAHandlerIsReportedNotFatal)
{
    board.OnLineNext = [this](TObject*, int) { board.ShowStrings().Clear(); };
    board.ShowStart();
    testing::internal::CaptureStderr();
    Tick();
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(report, "Error: List index out of bounds (0)\n");
    Tick();  // the empty list stops the show at the next line feed
    EXPECT_FALSE(board.ShowActive());
}
