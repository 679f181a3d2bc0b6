#include "ShowSetup.h"
#include "SignShow.h"

#include <DotTicker/StringList.h>
#include <DotTicker/Timer.h>

#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr int Interval = 50;
constexpr qint64 Epoch = 1797238800000;   // 2026-12-14T09:00:00Z

// A sign's show of a line with many different columns, Columns dot columns
// wide, whose clock is the given variable.
std::unique_ptr<TSignShow> MakeShow(int Columns, const qint64& Clock)
{
    auto show = std::make_unique<TSignShow>();
    TShowSettings settings;
    settings.Lines = {QStringLiteral("電光掲示板 DotTicker 12:34"), QStringLiteral("東京")};
    settings.Rows = 11;
    settings.Width = 3 * Columns;
    settings.Interval = Interval;
    SetUpShow(*show, settings);
    show->setClock([&Clock] { return Clock; });
    return show;
}

qint64 FloorDivide(qint64 Numerator, qint64 Denominator)
{
    return Numerator / Denominator - (Numerator % Denominator < 0 ? 1 : 0);
}

// One dot column of a board picture: its 3-pixel-wide strip.
QImage DotColumn(const QImage& Picture, int Column)
{
    return Picture.copy(3 * Column, 0, 3, Picture.height());
}

QImage Picture(const TSignShow& Show)
{
    return Show.picture().copy();
}

// The timer that brings the next tick on the clock, or ends the hold.
QTimer& NextTickTimer(TSignShow& Show)
{
    QTimer* timer = Show.findChild<QTimer*>();
    if (timer == nullptr)
        throw std::runtime_error("the show has no timer of its own");
    return *timer;
}

// Fires a single-shot timer now, without waiting for its interval.
void FireNow(QTimer& Timer)
{
    Timer.start(0);
    QCoreApplication::processEvents();
}

// A row of two signs, the left one offset by the right one's width: at every
// millisecond of a run of columns, the left sign's right-most column is the
// right sign's left-most column one tick earlier. The widths differ, and the
// right sign started (was made) half a minute before the left.
TEST(SignsInStep, ARowOfTwoIsContinuousAtEveryInstant)
{
    constexpr int rightColumns = 23;
    constexpr int leftColumns = 14;
    qint64 clock = Epoch + 31 * Interval + 7;
    const auto right = MakeShow(rightColumns, clock);
    right->SetEpoch(Epoch);
    right->start();
    clock += 30000;
    right->tick();
    std::vector<QImage> rightPictures{Picture(*right)};   // one per column, from the left sign's start
    const auto left = MakeShow(leftColumns, clock);
    left->SetChainOffset(rightColumns);
    left->SetEpoch(Epoch);
    left->start();

    const QImage blank = DotColumn(Picture(*MakeShow(1, clock)), 0);
    int compared = 0;
    int lit = 0;
    for (int step = 0; step < 60 * Interval; ++step, ++clock) {
        right->tick();
        left->tick();
        const QImage rightNow = Picture(*right);
        if ((clock - Epoch) % Interval == 0)
            rightPictures.push_back(rightNow);
        if (rightPictures.size() < 2)
            continue;
        const QImage& rightBefore = rightPictures[rightPictures.size() - 2];
        const QImage leftEnd = DotColumn(Picture(*left), leftColumns - 1);
        ASSERT_EQ(leftEnd, DotColumn(rightBefore, 0)) << "at " << clock - Epoch << " ms after the epoch";
        ++compared;
        lit += leftEnd != blank;
    }
    EXPECT_GT(compared, 50 * Interval);
    EXPECT_GT(lit, 10 * Interval) << "the columns compared were nearly all blank";
}

// How far the signs' clocks may disagree: with the left sign's clock Skew
// milliseconds ahead, the row is broken (the left sign one column ahead) for
// Skew of every Interval milliseconds, and whole for the rest; one interval
// of difference is one column all the time.
TEST(SignsInStep, AClockAheadBreaksTheRowForItsLeadInEveryColumn)
{
    constexpr int rightColumns = 9;
    constexpr int leftColumns = 12;
    for (const int skew : {0, 1, 10, 25, 49, 50}) {
        qint64 rightClock = Epoch + 200 * Interval;
        qint64 leftClock = rightClock + skew;
        const auto right = MakeShow(rightColumns, rightClock);
        const auto left = MakeShow(leftColumns, leftClock);
        // The left sign as it should be: the right sign's clock, behind it by one column.
        qint64 trueClock = rightClock;
        const auto leftInStep = MakeShow(leftColumns, trueClock);
        right->SetEpoch(Epoch);
        left->SetChainOffset(rightColumns);
        left->SetEpoch(Epoch);
        leftInStep->SetChainOffset(rightColumns);
        leftInStep->SetEpoch(Epoch);
        for (TSignShow* show : {right.get(), left.get(), leftInStep.get()})
            show->start();

        int broken = 0;
        int columnsAhead = 0;
        constexpr int milliseconds = 40 * Interval;
        for (int step = 0; step < milliseconds; ++step) {
            ++rightClock;
            ++leftClock;
            ++trueClock;
            for (TSignShow* show : {right.get(), left.get(), leftInStep.get()})
                show->tick();
            if (left->position() != leftInStep->position()) {
                ++broken;
                columnsAhead = std::max<int>(columnsAhead, left->position() - leftInStep->position());
            } else {
                ASSERT_EQ(Picture(*left), Picture(*leftInStep)) << "skew " << skew << " ms, step " << step;
            }
        }
        EXPECT_EQ(broken, milliseconds / Interval * skew) << "skew " << skew << " ms";
        EXPECT_EQ(columnsAhead, skew == 0 ? 0 : 1) << "skew " << skew << " ms";
    }
}

// Two signs with the same epoch show the same picture, however the one got
// there: one has ticked since long before, the other is made (restarted) at
// the instant compared and shows the clock's column at once, before any tick.
TEST(SignsInStep, ASignMadeLaterShowsTheSamePictureAtOnce)
{
    qint64 clock = Epoch - 5 * Interval;    // before the epoch: the clear board
    const auto running = MakeShow(20, clock);
    running->SetEpoch(Epoch);
    running->start();
    for (const qint64 later : {qint64(0), qint64(3 * Interval + 1), qint64(987654), qint64(3600000 + 17)}) {
        clock = Epoch + later;
        running->tick();
        const auto restarted = MakeShow(20, clock);
        restarted->SetEpoch(Epoch);
        EXPECT_EQ(Picture(*restarted), Picture(*running)) << later << " ms after the epoch";
        EXPECT_EQ(restarted->position(), later / Interval);
        restarted->start();
        EXPECT_EQ(Picture(*restarted), Picture(*running)) << later << " ms after the epoch, started";
    }
}

// A show that starts columns after it was sought (a sign slow to start)
// goes to the clock's column at once.
TEST(SignsInStep, AStartGoesToTheClocksColumnAtOnce)
{
    qint64 clock = Epoch + 500 * Interval + 10;
    const auto show = MakeShow(15, clock);
    show->SetEpoch(Epoch);
    for (const qint64 later : {qint64(Interval - 10), qint64(3 * Interval)}) {
        clock += later;
        show->start();
        const auto reference = MakeShow(15, clock);
        reference->SetEpoch(Epoch);
        EXPECT_EQ(show->position(), FloorDivide(clock - Epoch, Interval));
        EXPECT_EQ(Picture(*show), Picture(*reference)) << later << " ms after it was sought";
        show->stop();
    }
}

// Before the epoch (or, further along a row, before the show has reached a
// sign) the board stays clear at every tick, and the show begins on time:
// at every column the picture is the one the clock gives.
TEST(SignsInStep, BeforeTheEpochTheBoardStaysClear)
{
    for (const int offset : {0, 20}) {
        qint64 clock = Epoch - 5 * Interval - 30;
        const auto show = MakeShow(12, clock);
        show->SetChainOffset(offset);
        show->SetEpoch(Epoch);
        show->start();
        QTimer& timer = NextTickTimer(*show);
        for (int column = 0; column < 40; ++column) {
            clock += timer.interval();
            FireNow(timer);
            const auto reference = MakeShow(12, clock);
            reference->SetChainOffset(offset);
            reference->SetEpoch(Epoch);
            ASSERT_EQ(show->position(), reference->position()) << "offset " << offset << ", " << clock - Epoch << " ms";
            ASSERT_EQ(Picture(*show), Picture(*reference)) << "offset " << offset << ", " << clock - Epoch << " ms";
        }
    }
}

// New lines or rows in step with a clock go straight to the clock's column
// of the new show: the picture a sign started with them shows, also at the
// next tick.
TEST(SignsInStep, NewLinesOrRowsGoToTheClocksColumn)
{
    qint64 clock = Epoch + 345 * Interval + 20;
    const auto show = MakeShow(18, clock);
    show->SetEpoch(Epoch);
    show->start();
    const QStringList lines{QStringLiteral("次は 新宿"), QStringLiteral("Shinjuku 09:41")};
    const auto change = [&](const char* what, const std::function<void(TSignShow&)>& Apply) {
        clock += Interval;
        show->tick();
        Apply(*show);
        QCoreApplication::processEvents();
        const auto started = MakeShow(18, clock);
        started->setLines(show->lines());
        started->setRows(show->rows());
        started->SetEpoch(Epoch);
        EXPECT_EQ(Picture(*show), Picture(*started)) << what;
        clock += Interval;
        show->tick();
        started->start();
        started->tick();
        EXPECT_EQ(Picture(*show), Picture(*started)) << what << ", a tick later";
    };
    change("lines changed in place", [&](TSignShow& Show) { Show.replaceLines(lines); });
    change("lines set", [&](TSignShow& Show) { Show.setLines({QStringLiteral("東京")}); });
    change("rows", [&](TSignShow& Show) { Show.setRows(16); });
}

// A chain offset with an epoch is the same as an epoch later by that many
// intervals.
TEST(SignsInStep, AChainOffsetIsALaterEpoch)
{
    qint64 clock = Epoch + 123456;
    const auto offset = MakeShow(17, clock);
    offset->SetChainOffset(40);
    offset->SetEpoch(Epoch);
    const auto later = MakeShow(17, clock);
    later->SetEpoch(Epoch + 40 * Interval);
    EXPECT_EQ(offset->position(), later->position());
    EXPECT_EQ(Picture(*offset), Picture(*later));
    // A new interval moves the later epoch with it.
    offset->setInterval(2 * Interval);
    EXPECT_EQ(offset->position(), (123456 - 40 * 2 * Interval) / (2 * Interval));
}

// Ticks on the clock come just after each column boundary, whatever the
// instant the show starts or the tick comes; a tick then shows the
// clock's column.
TEST(SignsInStep, TicksComeJustAfterEachColumnBoundary)
{
    struct Case
    {
        qint64 sinceEpoch;   // at the start
        int firstWait;       // milliseconds to the first tick
    };
    for (const Case& test : {Case{0, Interval + 1}, Case{1, Interval}, Case{17, Interval - 16},
                             Case{Interval - 1, 2}, Case{-1, 2}, Case{-3 * Interval - 20, 21}}) {
        qint64 clock = Epoch + test.sinceEpoch;
        const auto show = MakeShow(10, clock);
        show->SetEpoch(Epoch);
        show->start();
        QTimer& timer = NextTickTimer(*show);
        ASSERT_TRUE(timer.isActive()) << test.sinceEpoch;
        EXPECT_EQ(timer.interval(), test.firstWait) << test.sinceEpoch << " ms after the epoch";
        EXPECT_FALSE(show->findChild<TTimer*>()->Enabled()) << "the show's own timer ticks too";

        clock += test.firstWait;
        FireNow(timer);
        EXPECT_EQ(show->position(), FloorDivide(clock - Epoch, Interval));
        ASSERT_TRUE(timer.isActive());
        EXPECT_EQ(timer.interval(), Interval) << "the tick after one at " << test.sinceEpoch;
    }
}

// Without an epoch a chain offset holds the first start back by as many
// intervals, the board clear, then the show's own timer ticks; a stop ends
// the hold's timer, and a show that has begun is not held again.
TEST(SignsInStep, WithoutAnEpochTheChainOffsetHoldsTheStartBack)
{
    const qint64 clock = Epoch;
    const auto show = MakeShow(10, clock);
    const QImage clear = Picture(*show);
    show->SetChainOffset(7);
    show->start();
    QTimer& hold = NextTickTimer(*show);
    TTimer& ticks = *show->findChild<TTimer*>();
    ASSERT_TRUE(hold.isActive());
    EXPECT_EQ(hold.interval(), 7 * Interval);
    EXPECT_FALSE(ticks.Enabled());
    EXPECT_EQ(Picture(*show), clear);

    show->stop();
    EXPECT_FALSE(hold.isActive());
    show->start();
    FireNow(hold);
    EXPECT_TRUE(ticks.Enabled());
    EXPECT_EQ(Picture(*show), clear) << "the hold's end is no tick";
    for (int tick = 0; tick < 10; ++tick)
        ticks.Fire();
    EXPECT_EQ(show->position(), 10);
    EXPECT_NE(Picture(*show), clear);

    show->stop();
    show->start();
    EXPECT_FALSE(hold.isActive());
    EXPECT_TRUE(ticks.Enabled());
}

} // namespace
