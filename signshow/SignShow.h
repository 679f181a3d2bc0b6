#pragma once

#include <DotTicker/OffscreenShow.h>
#include <DotTicker/TickSource.h>

#include <QTimer>
#include <optional>

// The show of a live sign. Signs that count from the same epoch with the same
// lines, width, rows and font show the same column at the same instant: each
// computes its position from the clock, and its ticks come just after the
// clock's column boundaries, so all of them change columns together, however
// late each was started; new lines or rows go straight to the clock's column
// of the new show. A sign further along a chain runs behind by its chain
// offset.
class TSignShow : public DotTicker::OffscreenShow
{
public:
    explicit TSignShow(QObject* Parent = nullptr);

    // The instant the show counts from, in milliseconds since 1970 UTC; none
    // (the default) counts ticks from the start instead. Seeks to the clock's
    // position at once.
    std::optional<qint64> Epoch() const;
    void SetEpoch(std::optional<qint64> Milliseconds);
    // Ticks the show runs behind, 0 or more; default 0. With an epoch it is
    // the same as an epoch that many intervals later. Without one the first
    // start waits that many intervals, the board clear, as the show had not
    // begun then.
    int ChainOffset() const;
    void SetChainOffset(int Columns);
    // The epoch of a clock of Interval milliseconds a column on which, with
    // no chain offset, the lines' first column stands at the board's left
    // edge now and the board is full of them. The clock starts at the column
    // it is in now, a column being a whole number of intervals since 1970:
    // boards as wide as this one that start it in the same column show the
    // same picture from then on.
    qint64 FillingEpoch(int Interval) const;

private:
    // The show's ticks: the clock's, or the view's timer's without an epoch.
    class TClockTicks : public DotTicker::TickSource
    {
    public:
        explicit TClockTicks(TSignShow& Show) : FShow(Show) {}
        void setRunning(bool Running) override
        {
            FRunning = Running;
            FShow.ScheduleTicks(Running);
        }
        void setInterval(std::chrono::milliseconds Interval) override { FShow.timerTicks().setInterval(Interval); }
        bool running() const { return FRunning; }

    private:
        TSignShow& FShow;
        bool FRunning = false;
    };

    void ScheduleTicks(bool Running);
    void FollowClock();
    void SeekToClock();
    void ScheduleClockTick();
    void NextTick();
    // Goes to the clock's column and waits for the next.
    void ClockTick();

    std::optional<qint64> FEpoch;
    int FChainOffset = 0;
    bool FHolding = true;    // the first start has yet to wait out the chain offset
    QTimer FNextTick;        // a child: the next tick on the clock, or the end of the hold
    TClockTicks FClockTicks;
};
