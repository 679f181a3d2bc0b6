#include "DotTickerProbe.h"
#include "ManualClock.h"

#include <DotTicker/DotTicker.h>
#include <DotTicker/OffscreenShow.h>

#include <QGuiApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <random>
#include <set>

using DotTicker::OffscreenShow;

namespace {

// Everything of a show that a tick leaves behind and the next tick reads.
struct TShowState
{
    QImage Picture;
    int Index;
    int Column;
    int ColumnCount;
    bool Ending;
    bool Active;

    bool operator==(const TShowState&) const = default;
};

TShowState StateOf(const OffscreenShow& show)
{
    return {show.picture(), show.currentLine(), TDotTickerProbe::Column(show),
            TDotTickerProbe::ColumnCount(show), TDotTickerProbe::Ending(show), show.running()};
}

std::string Describe(const TShowState& state)
{
    return "line " + std::to_string(state.Index) + " column " + std::to_string(state.Column) + "/"
        + std::to_string(state.ColumnCount) + (state.Ending ? " ending" : "") + (state.Active ? " running" : " stopped");
}

struct TShowCase
{
    QStringList Lines;
    int Width;
    int Rows;
    bool Loop;
    int Spacing = 0;
};

void StartShow(OffscreenShow& show, const TShowCase& Case)
{
    show.setWidth(Case.Width);
    show.setRows(Case.Rows);
    show.setLooping(Case.Loop);
    show.setSpacing(Case.Spacing);
    show.setLines(Case.Lines);
    show.start();
}

// The columns each line takes, measured by ticking through one pass.
std::vector<qint64> LineStarts(const TShowCase& Case)
{
    OffscreenShow show;
    StartShow(show, Case);
    show.setLooping(true);
    std::vector<qint64> starts;
    QObject::connect(&show, &OffscreenShow::lineStarted, [&](int) { starts.push_back(show.position()); });
    while (starts.size() <= size_t(Case.Lines.size()))
        show.tick();
    return starts;  // the tick that loads each line, and the first of the second pass
}

QStringList RandomLines(std::mt19937& random)
{
    static const QStringList pool = {
        QString(), QStringLiteral("A"), QStringLiteral("TEST"), QStringLiteral("電光掲示板"), QStringLiteral(" "),
        QStringLiteral("Mind the gap"), QStringLiteral("東京駅 12:34"),
        // Wider than the glyph picture: drawn a window at a time.
        QStringLiteral("0123456789").repeated(150),
    };
    QStringList lines;
    const int count = std::uniform_int_distribution(1, 4)(random);
    for (int i = 0; i < count; ++i)
        lines << pool[std::uniform_int_distribution<int>(0, pool.size() - 1)(random)];
    return lines;
}

} // namespace

// Seeking to a position gives what ticking to it gives, and ticking on from
// there goes on as it would have: random shows, checked at every line boundary
// of two passes, at the wrap, through the run-out and its end, and at random
// positions.
TEST(Seek, LandsWhereTheTicksWouldHaveBrought)
{
    const unsigned seed = qEnvironmentVariableIsSet("DOTTICKER_SEEK_SEED")
        ? qEnvironmentVariable("DOTTICKER_SEEK_SEED").toUInt() : 20261214u;
    std::mt19937 random(seed);
    for (int round = 0; round < 24; ++round) {
        TShowCase showCase{RandomLines(random), std::uniform_int_distribution(1, 130)(random),
                           std::uniform_int_distribution(1, 16)(random), bool(random() % 2)};
        // Half the shows put blank columns between their lines, up to the most allowed.
        static constexpr int spacings[] = {0, 0, 0, 1, 7, 1000};
        showCase.Spacing = spacings[random() % std::size(spacings)];
        SCOPED_TRACE(("seed " + std::to_string(seed) + " round " + std::to_string(round) + " width "
                      + std::to_string(showCase.Width) + " rows " + std::to_string(showCase.Rows)
                      + " spacing " + std::to_string(showCase.Spacing)
                      + (showCase.Loop ? " looping " : " one pass ") + showCase.Lines.join('|').left(80).toStdString()));

        const std::vector<qint64> starts = LineStarts(showCase);
        const qint64 pass = starts.back() - 1;
        const qint64 runOut = showCase.Width / 3 + 1;
        std::set<qint64> checkpoints;
        // The glyph picture holds 4,096 columns of a line at a time.
        for (const qint64 start : starts)
            for (const qint64 near : {start - 1, start, start + 1, start + pass - 1, start + pass, start + pass + 1,
                                      start + 4095, start + 4096, start + 4097, start + 8193})
                if (near < starts.back() + pass)
                    checkpoints.insert(near);
        checkpoints.insert(pass + runOut);
        checkpoints.insert(pass + runOut + 1);
        for (int i = 0; i < 8; ++i)
            checkpoints.insert(std::uniform_int_distribution<qint64>(1, 2 * pass + runOut + 2)(random));

        OffscreenShow ticked;
        OffscreenShow sought;
        StartShow(ticked, showCase);
        StartShow(sought, showCase);
        const qint64 last = *checkpoints.rbegin() + 3;
        for (qint64 tick = 0; tick <= last; ++tick) {
            if (checkpoints.contains(tick)) {
                sought.seek(tick);
                const TShowState expected = StateOf(ticked);
                ASSERT_EQ(StateOf(sought), expected) << "seek to " << tick << ": expected " << Describe(expected)
                                                     << ", got " << Describe(StateOf(sought));
                // The line state left behind carries on as the ticks' would.
                sought.tick();
                ticked.tick();
                ++tick;
                ASSERT_EQ(StateOf(sought), StateOf(ticked)) << "the tick after a seek to " << tick - 1;
                if (!ticked.running())
                    break;
            }
            ticked.tick();
        }
    }
}

// A seek raises no line events: it says which line is on show through
// currentLineChanged, and a one-pass show sought past its end stops.
TEST(Seek, RaisesOnlyTheChangesItMakes)
{
    OffscreenShow show;
    show.setLines({QStringLiteral("電光掲示板"), QStringLiteral("TEST")});
    show.setLooping(false);
    show.start();
    int lineNext = 0;
    int lineEof = 0;
    std::vector<bool> showActive;
    QObject::connect(&show, &OffscreenShow::lineStarted, [&](int) { ++lineNext; });
    QObject::connect(&show, &OffscreenShow::linesWrapped, [&] { ++lineEof; });
    QObject::connect(&show, &OffscreenShow::runningReported, [&](bool active) { showActive.push_back(active); });
    QSignalSpy currentLine(&show, &OffscreenShow::currentLineChanged);
    QSignalSpy presented(&show, &OffscreenShow::presented);

    show.seek(12);
    EXPECT_EQ(lineNext, 0);
    EXPECT_EQ(lineEof, 0);
    EXPECT_TRUE(showActive.empty());
    ASSERT_EQ(currentLine.count(), 1);
    EXPECT_EQ(currentLine.last().at(0).toInt(), 0);
    EXPECT_EQ(presented.count(), 1);
    EXPECT_EQ(show.position(), 12);

    show.seek(1'000'000);
    EXPECT_FALSE(show.running());
    EXPECT_EQ(showActive, std::vector<bool>{false});
    EXPECT_EQ(show.currentLine(), -1);
    EXPECT_EQ(lineNext, 0);
}

// Far into a looping show of long lines, a seek lands where the same place of
// an early pass is.
TEST(Seek, FarPositionsOfALoopingShowRepeatTheFirstPasses)
{
    const QStringList lines = {QStringLiteral("電光掲示板").repeated(200), QStringLiteral("TEST ").repeated(200),
                               QStringLiteral("0123456789").repeated(100)};
    OffscreenShow far;
    OffscreenShow near;
    for (OffscreenShow* show : {&far, &near}) {
        show->setLines(lines);
        show->start();
    }
    const std::vector<qint64> starts = LineStarts({lines, 300, 11, true});
    const qint64 pass = starts.back() - starts.front();
    const qint64 position = 1'000'000'000'000;
    far.seek(position);
    near.seek(pass + (position - 1) % pass + 1);
    EXPECT_EQ(far.picture(), near.picture());
    EXPECT_EQ(far.currentLine(), near.currentLine());
    EXPECT_EQ(TDotTickerProbe::Column(far), TDotTickerProbe::Column(near));
    EXPECT_EQ(far.position(), position);
}

namespace {

// A line of 300,000 characters, kanji, Latin and digits: some 1.8 million
// dot columns at 11 rows.
QString HugeLine()
{
    return QStringLiteral("電光掲示板 TEST 0123456789 ").repeated(300'000 / 22 + 1).left(300'000);
}

// The columns Line takes in Show's font.
qint64 ColumnsOf(OffscreenShow& show, const QString& line)
{
    TBitmap bitmap;
    bitmap.Canvas().Font().Assign(show.font());
    TLineLayout layout;
    layout.SetText(bitmap.Canvas(), line);
    return layout.Width();
}

} // namespace

// A seek into a line of 300,000 characters, wherever it lands, costs the
// columns on the board and the glyph window it lands in: the lines are laid
// out once, at the first seek, and never again. So does a clock's late tick.
// Each seek lands where ticking from a little before it brings the show.
TEST(Seek, CostsTheColumnsOnTheBoardHoweverLongTheLine)
{
    const QString line = HugeLine();
    const QStringList lines = {line, QStringLiteral("TEST")};
    OffscreenShow show;
    OffscreenShow ticked;
    for (OffscreenShow* each : {&show, &ticked}) {
        each->setLines(lines);
        each->start();
        each->seek(1);
    }
    const qint64 laidOut = TDotTickerProbe::LaidOutCharacters(show);
    EXPECT_EQ(laidOut, line.size() + 4) << "each line laid out once";
    const qint64 columns = ColumnsOf(show, line);
    ASSERT_GT(columns, 1'000'000);
    const int boardColumns = show.picture().width() / 3;

    for (const qint64 position : {qint64(5'000), qint64(1'234'567), columns - 50, columns + 3, qint64(1'000'000'000'000)}) {
        SCOPED_TRACE("seek to " + std::to_string(position));
        const qint64 drawn = TDotTickerProbe::DrawnColumns(show);
        show.seek(position);
        EXPECT_EQ(TDotTickerProbe::LaidOutCharacters(show), laidOut);
        EXPECT_LE(TDotTickerProbe::DrawnColumns(show) - drawn, boardColumns);
        EXPECT_LE(TDotTickerProbe::Glyph(show).Width(), 4096);

        ticked.seek(position - 2 * boardColumns);
        for (int tick = 0; tick < 2 * boardColumns; ++tick)
            ticked.tick();
        ASSERT_EQ(StateOf(show), StateOf(ticked)) << Describe(StateOf(ticked));
    }

    // Following a clock that jumps a million columns at each tick.
    TManualClock clock;
    show.setClock(clock.Function());
    show.setEpoch(QDateTime::fromMSecsSinceEpoch(clock.Now, Qt::UTC));
    for (int late = 1; late <= 3; ++late) {
        const qint64 drawn = TDotTickerProbe::DrawnColumns(show);
        clock.Now += 100'000'000;
        show.tick();
        EXPECT_EQ(show.position(), late * 1'000'000);
        EXPECT_EQ(TDotTickerProbe::LaidOutCharacters(show), laidOut);
        EXPECT_LE(TDotTickerProbe::DrawnColumns(show) - drawn, boardColumns);
    }
}

// A seek to where the board is draws nothing, and one a column on, within
// the line, draws that column as a tick does; across a line feed it draws
// the board anew and raises no line event. Each lands where the ticks do.
TEST(Seek, ToWhereTheBoardIsOrAColumnOnIsATick)
{
    const TShowCase showCase{{QStringLiteral("電光掲示板 TEST"), QStringLiteral("0123456789")}, 300, 11, true};
    const std::vector<qint64> starts = LineStarts(showCase);
    OffscreenShow show;
    OffscreenShow ticked;
    StartShow(show, showCase);
    StartShow(ticked, showCase);
    int lineEvents = 0;
    QObject::connect(&show, &OffscreenShow::lineStarted, [&](int) { ++lineEvents; });
    QObject::connect(&show, &OffscreenShow::linesWrapped, [&] { ++lineEvents; });
    show.seek(40);
    for (int tick = 0; tick < 40; ++tick)
        ticked.tick();

    // A seek that draws the board anew draws every column a tick has reached.
    constexpr qint64 Anew = -1;
    struct Step { qint64 position; qint64 drawn; };
    const qint64 lastOfFirstLine = starts[1] - 1;
    const Step steps[] = {
        {40, 0}, {41, 1}, {42, 1}, {42, 0},
        {lastOfFirstLine, Anew}, {lastOfFirstLine + 1, Anew}, {lastOfFirstLine + 2, 1},
        {starts.back() - 1, Anew}, {starts.back(), Anew}, {starts.back() + 1, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("seek to " + std::to_string(step.position));
        while (ticked.position() < step.position)
            ticked.tick();
        const qint64 drawn = TDotTickerProbe::DrawnColumns(show);
        show.seek(step.position);
        EXPECT_EQ(TDotTickerProbe::DrawnColumns(show) - drawn,
                  step.drawn == Anew ? std::min<qint64>(step.position, 100) : step.drawn);
        ASSERT_EQ(StateOf(show), StateOf(ticked)) << Describe(StateOf(ticked));
    }
    EXPECT_EQ(lineEvents, 0);
}

// After a change that a tick would not make, a seek draws the board anew,
// even to where the board is or a column on: it lands as a show changed so
// from the start does.
TEST(Seek, AfterAChangeDrawsTheBoardAnew)
{
    const TShowCase showCase{{QStringLiteral("電光掲示板 TEST"), QStringLiteral("0123456789")}, 300, 11, true};
    struct Change { const char* name; std::function<void(OffscreenShow&)> apply; };
    const Change changes[] = {
        {"lit colour", [](OffscreenShow& show) { show.setLitColor(Qt::red); }},
        {"unlit colour", [](OffscreenShow& show) { show.setUnlitColor(Qt::darkRed); }},
        {"gap colour", [](OffscreenShow& show) { show.setGapColor(Qt::gray); }},
        {"clear", [](OffscreenShow& show) { show.clear(); }},
        {"rows", [](OffscreenShow& show) { show.setRows(12); }},
        {"width", [](OffscreenShow& show) { show.setWidth(150); }},
        {"lines", [](OffscreenShow& show) { show.setLines({QStringLiteral("東京駅"), QStringLiteral("TEST")}); }},
        {"the same lines", [](OffscreenShow& show) { show.setLines(show.lines()); }},
        {"a line in place", [](OffscreenShow& show) { show.replaceLines(QStringList{QStringLiteral("東京駅")} + show.lines()); }},
        {"spacing", [](OffscreenShow& show) { show.setSpacing(5); }},
        {"font", [](OffscreenShow& show) { show.font().SetName(QStringLiteral("DejaVu Sans")); }},
        {"current line", [](OffscreenShow& show) { show.setCurrentLine(1); }},
        {"end", [](OffscreenShow& show) { show.end(); }},
    };
    for (const Change& change : changes) {
        for (const qint64 to : {40, 41}) {
            SCOPED_TRACE(std::string(change.name) + ", seek to " + std::to_string(to));
            OffscreenShow show;
            StartShow(show, showCase);
            show.seek(40);
            change.apply(show);
            show.seek(to);
            OffscreenShow fresh;
            StartShow(fresh, showCase);
            change.apply(fresh);
            fresh.seek(to);
            EXPECT_EQ(StateOf(show), StateOf(fresh)) << Describe(StateOf(fresh));
        }
    }
}

// A widget held between dot columns ticks its columns in from the right
// edge of its picture, partial cell and all: a seek lands there too.
TEST(Seek, AWidgetBetweenDotColumnsLandsWhereItsTicksDo)
{
    TDotTicker ticked;
    TDotTicker sought;
    for (TDotTicker* board : {&ticked, &sought}) {
        board->setMinimumWidth(302);
        board->resize(302, 33);
        board->Font().SetColor(clBlack);
        emit qGuiApp->fontDatabaseChanged();  // paints: the picture takes the board's size
        board->setLines({QStringLiteral("電光掲示板 TEST")});
        board->start();
    }
    ASSERT_EQ(sought.BoardPicture().Width(), 302);
    for (const qint64 position : {5, 60, 101, 150}) {
        while (ticked.position() < position)
            ticked.tick();
        sought.seek(position);
        EXPECT_EQ(sought.BoardPicture().Image(), ticked.BoardPicture().Image()) << "seek to " << position;
    }
}

// Following a clock, the position is the intervals since the epoch at every
// tick: a late tick catches up at once, and two shows of the same lines,
// geometry and epoch show the same picture whenever each was started.
TEST(Clock, ThePositionFollowsTheClock)
{
    TManualClock clock;
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(clock.Now - 2'500, Qt::UTC);
    OffscreenShow first;
    first.setClock(clock.Function());
    first.setInterval(100);
    first.setLines({QStringLiteral("電光掲示板"), QStringLiteral("TEST")});
    first.start();
    first.setEpoch(epoch);
    EXPECT_EQ(first.position(), 25);  // 2,500 ms at 100 ms a column, at once

    clock.Now += 100;
    first.tick();
    EXPECT_EQ(first.position(), 26);
    clock.Now += 730;  // a late tick: seven intervals and a part
    first.tick();
    EXPECT_EQ(first.position(), 33);
    first.tick();  // early: the clock has not moved on
    EXPECT_EQ(first.position(), 33);

    OffscreenShow reference;
    reference.setLines(first.lines());
    reference.start();
    reference.seek(33);
    EXPECT_EQ(first.picture(), reference.picture());

    clock.Now += 40'000;
    OffscreenShow second;
    second.setClock(clock.Function());
    second.setInterval(100);
    second.setLines(first.lines());
    second.start();
    second.setEpoch(epoch);
    first.tick();
    EXPECT_EQ(second.position(), first.position());
    EXPECT_EQ(second.picture(), first.picture());

    // Before the epoch the board is cleared and no line is loaded, also when
    // the clock reaches the epoch a tick at a time.
    clock.Now = epoch.toMSecsSinceEpoch() - 101;
    first.tick();
    EXPECT_EQ(first.position(), -2);
    clock.Now += 100;
    first.tick();
    clock.Now += 100;
    first.tick();
    EXPECT_EQ(first.position(), 0);
    EXPECT_EQ(first.currentLine(), -1);
    OffscreenShow cleared;
    EXPECT_EQ(first.picture(), cleared.picture());

    first.setEpoch(QDateTime());
    EXPECT_FALSE(first.epoch().isValid());
    first.tick();
    EXPECT_EQ(first.position(), 1);  // counting ticks again, on from 0
}

// Every present of the headless view is handed out: a tick, a clear, a change
// of width and of rows, a seek.
TEST(OffscreenShow, HandsOutEveryPresentedPicture)
{
    OffscreenShow show(30);
    QSignalSpy presented(&show, &OffscreenShow::presented);
    show.setLines({QStringLiteral("TEST")});
    show.start();
    show.tick();
    ASSERT_EQ(presented.count(), 1);
    EXPECT_EQ(presented.last().at(0).value<QImage>(), show.picture());
    show.clear();
    show.setWidth(61);
    EXPECT_EQ(show.picture().width(), 60);  // whole dot columns
    show.setRows(8);
    EXPECT_EQ(presented.last().at(0).value<QImage>().size(), QSize(60, 24));
    show.seek(5);
    EXPECT_EQ(presented.count(), 5);
}

// A view that cannot take the height of the rows keeps the picture at the
// height it took.
TEST(Rows, ThePictureTakesTheHeightTheBoardTook)
{
    TDotTicker board;
    board.setMaximumHeight(20);
    board.SetShowFontH(12);
    EXPECT_EQ(board.height(), 20);
    EXPECT_EQ(board.BoardPicture().Height(), 20);
}
