#include "SignShow.h"

#include <DotTicker/ErrorReport.h>

#include <QTimeZone>
#include <algorithm>
#include <climits>

namespace {

// A tick comes this long after its boundary, so that the clock is sure to
// have passed it.
constexpr qint64 TickMargin = 1;

int TimerMilliseconds(qint64 Milliseconds)
{
    return static_cast<int>(std::min<qint64>(Milliseconds, INT_MAX));
}

} // namespace

TSignShow::TSignShow(QObject* Parent)
    : DotTicker::OffscreenShow(300, Parent)
    , FNextTick(this)
    , FClockTicks(*this)
{
    setTickSource(&FClockTicks);
    FNextTick.setSingleShot(true);
    FNextTick.setTimerType(Qt::PreciseTimer);
    connect(&FNextTick, &QTimer::timeout, this, &TSignShow::NextTick);
    // The chain offset is a number of intervals: the clock's zero moves with them.
    connect(this, &DotTicker::OffscreenShow::intervalChanged, this, &TSignShow::FollowClock);
    // In step with a clock, the picture is the clock's column of the show as
    // it is now: new lines or rows go there at once instead of scrolling on
    // from the old picture. Queued, so that the setter has finished.
    connect(this, &DotTicker::OffscreenShow::linesChanged, this, &TSignShow::SeekToClock, Qt::QueuedConnection);
    connect(this, &DotTicker::OffscreenShow::rowsChanged, this, &TSignShow::SeekToClock, Qt::QueuedConnection);
}

std::optional<qint64> TSignShow::Epoch() const
{
    return FEpoch;
}

void TSignShow::SetEpoch(std::optional<qint64> Milliseconds)
{
    if (Milliseconds == FEpoch)
        return;
    FEpoch = Milliseconds;
    FollowClock();
}

int TSignShow::ChainOffset() const
{
    return FChainOffset;
}

void TSignShow::SetChainOffset(int Columns)
{
    if (Columns == FChainOffset || Columns < 0)
        return;
    FChainOffset = Columns;
    FollowClock();
}

qint64 TSignShow::FillingEpoch(int Interval) const
{
    const qint64 column = engine().clockNow() / Interval;
    return (column - columns()) * Interval;
}

void TSignShow::FollowClock()
{
    if (FEpoch)
        setEpoch(QDateTime::fromMSecsSinceEpoch(*FEpoch + qint64(FChainOffset) * interval(), QTimeZone::utc()));
    else
        setEpoch(QDateTime());
    // The ticks move to the new clock, or back to the show's timer.
    if (FClockTicks.running())
        ScheduleTicks(true);
}

void TSignShow::ScheduleTicks(bool Running)
{
    FNextTick.stop();
    timerTicks().setRunning(false);
    if (!Running)
        return;
    if (!epoch().isValid() && FHolding && FChainOffset > 0) {
        FNextTick.start(TimerMilliseconds(qint64(FChainOffset) * interval()));
        return;
    }
    FHolding = false;
    if (epoch().isValid())
        ClockTick();   // at once: the show may have started a column or more after it was sought
    else
        timerTicks().setRunning(true);
}

void TSignShow::SeekToClock()
{
    if (epoch().isValid())
        seek(engine().clockPosition());
}

void TSignShow::ScheduleClockTick()
{
    const qint64 sinceEpoch = engine().clockNow() - epoch().toMSecsSinceEpoch();
    const qint64 intoColumn = sinceEpoch - engine().clockPosition() * interval();
    FNextTick.start(TimerMilliseconds(interval() - intoColumn + TickMargin));
}

void TSignShow::NextTick()
{
    if (epoch().isValid()) {
        ClockTick();
    } else {
        // The hold is over: the show's own timer takes over.
        FHolding = false;
        timerTicks().setRunning(true);
    }
}

void TSignShow::ClockTick()
{
    try {
        tick();  // in clock mode the show goes to the clock's column
    } catch (...) {
        ApplicationHandleException();
    }
    // A tick that stopped the show (a one-pass show run out) stopped the timer too.
    if (running() && !FNextTick.isActive())
        ScheduleClockTick();
}
