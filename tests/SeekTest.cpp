#include "DotTickerProbe.h"
#include "ManualClock.h"

#include <DotTicker/DotTicker.h>
#include <DotTicker/OffscreenShow.h>

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <random>
#include <set>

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

TShowState StateOf(const TOffscreenShow& show)
{
    return {show.BoardPicture().Image(), show.ShowIndex(), TDotTickerProbe::Column(show),
            TDotTickerProbe::ColumnCount(show), TDotTickerProbe::Ending(show), show.ShowActive()};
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

void StartShow(TOffscreenShow& show, const TShowCase& Case)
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
    TOffscreenShow show;
    StartShow(show, Case);
    show.setLooping(true);
    std::vector<qint64> starts;
    QObject::connect(&show, &TOffscreenShow::lineStarted, [&](int) { starts.push_back(show.position()); });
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

        TOffscreenShow ticked;
        TOffscreenShow sought;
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
                if (!ticked.ShowActive())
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
    TOffscreenShow show;
    show.setLines({QStringLiteral("電光掲示板"), QStringLiteral("TEST")});
    show.setLooping(false);
    show.start();
    int lineNext = 0;
    int lineEof = 0;
    std::vector<bool> showActive;
    show.OnLineNext = [&](TObject*, int) { ++lineNext; };
    show.OnLineEof = [&](TObject*) { ++lineEof; };
    show.OnShowActive = [&](TObject*, bool active) { showActive.push_back(active); };
    QSignalSpy currentLine(&show, &TOffscreenShow::currentLineChanged);
    QSignalSpy presented(&show, &TOffscreenShow::presented);

    show.seek(12);
    EXPECT_EQ(lineNext, 0);
    EXPECT_EQ(lineEof, 0);
    EXPECT_TRUE(showActive.empty());
    ASSERT_EQ(currentLine.count(), 1);
    EXPECT_EQ(currentLine.last().at(0).toInt(), 0);
    EXPECT_EQ(presented.count(), 1);
    EXPECT_EQ(show.position(), 12);

    show.seek(1'000'000);
    EXPECT_FALSE(show.ShowActive());
    EXPECT_EQ(showActive, std::vector<bool>{false});
    EXPECT_EQ(show.ShowIndex(), -1);
    EXPECT_EQ(lineNext, 0);
}

// Far into a looping show of long lines, a seek lands where the same place of
// an early pass is.
TEST(Seek, FarPositionsOfALoopingShowRepeatTheFirstPasses)
{
    const QStringList lines = {QStringLiteral("電光掲示板").repeated(200), QStringLiteral("TEST ").repeated(200),
                               QStringLiteral("0123456789").repeated(100)};
    TOffscreenShow far;
    TOffscreenShow near;
    for (TOffscreenShow* show : {&far, &near}) {
        show->setLines(lines);
        show->start();
    }
    const std::vector<qint64> starts = LineStarts({lines, 300, 11, true});
    const qint64 pass = starts.back() - starts.front();
    const qint64 position = 1'000'000'000'000;
    far.seek(position);
    near.seek(pass + (position - 1) % pass + 1);
    EXPECT_EQ(far.BoardPicture().Image(), near.BoardPicture().Image());
    EXPECT_EQ(far.ShowIndex(), near.ShowIndex());
    EXPECT_EQ(TDotTickerProbe::Column(far), TDotTickerProbe::Column(near));
    EXPECT_EQ(far.position(), position);
}

// Following a clock, the position is the intervals since the epoch at every
// tick: a late tick catches up at once, and two shows of the same lines,
// geometry and epoch show the same picture whenever each was started.
TEST(Clock, ThePositionFollowsTheClock)
{
    TManualClock clock;
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(clock.Now - 2'500, Qt::UTC);
    TOffscreenShow first;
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

    TOffscreenShow reference;
    reference.setLines(first.lines());
    reference.start();
    reference.seek(33);
    EXPECT_EQ(first.BoardPicture().Image(), reference.BoardPicture().Image());

    clock.Now += 40'000;
    TOffscreenShow second;
    second.setClock(clock.Function());
    second.setInterval(100);
    second.setLines(first.lines());
    second.start();
    second.setEpoch(epoch);
    first.tick();
    EXPECT_EQ(second.position(), first.position());
    EXPECT_EQ(second.BoardPicture().Image(), first.BoardPicture().Image());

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
    EXPECT_EQ(first.ShowIndex(), -1);
    TOffscreenShow cleared;
    EXPECT_EQ(first.BoardPicture().Image(), cleared.BoardPicture().Image());

    first.setEpoch(QDateTime());
    EXPECT_FALSE(first.epoch().isValid());
    first.tick();
    EXPECT_EQ(first.position(), 1);  // counting ticks again, on from 0
}

// Every present of the headless view is handed out: a tick, a clear, a change
// of width and of rows, a seek.
TEST(OffscreenShow, HandsOutEveryPresentedPicture)
{
    TOffscreenShow show(30);
    QSignalSpy presented(&show, &TOffscreenShow::presented);
    show.setLines({QStringLiteral("TEST")});
    show.start();
    show.tick();
    ASSERT_EQ(presented.count(), 1);
    EXPECT_EQ(presented.last().at(0).value<QImage>(), show.BoardPicture().Image());
    show.clear();
    show.setWidth(61);
    EXPECT_EQ(show.BoardPicture().Width(), 60);  // whole dot columns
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
