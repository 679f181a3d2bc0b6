#include "Timer.h"

#include "ErrorReport.h"

#include <QTimerEvent>
#include <algorithm>
#include <climits>

TTimer::TTimer(QObject* AOwner)
    : QObject(AOwner)
{
}

bool TTimer::Enabled() const { return FEnabled; }

void TTimer::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    UpdateTimer();
}

uint32_t TTimer::Interval() const { return FInterval; }

void TTimer::SetInterval(uint32_t Value)
{
    if (Value == FInterval)
        return;
    FInterval = Value;
    UpdateTimer();
}

const TNotifyEvent& TTimer::OnTimer() const { return FOnTimer; }

void TTimer::SetOnTimer(TNotifyEvent Value)
{
    FOnTimer = std::move(Value);
    UpdateTimer();
}

void TTimer::Fire()
{
    if (Ticking())
        Tick();
}

void TTimer::timerEvent(QTimerEvent* Event)
{
    if (Event->timerId() != FTimer.timerId()) {
        QObject::timerEvent(Event);
        return;
    }
    // Qt starts the next period from now when an event comes more than a
    // period late, which loses ticks at short intervals on a busy machine;
    // the clock tells how many are due. Each tick is an event of its own, so
    // that paints and input still come between them: one that is due already
    // follows at once. A handler may stop the timer or change its interval,
    // which starts the count anew.
    const qint64 period = qint64(FInterval) * 1000000;
    const auto due = [&] { return FStarted.nsecsElapsed() / period; };
    FTicksSinceStart = std::max(FTicksSinceStart, due() - MaxTicksBehind) + 1;
    Tick();
    if (!Ticking() || !FTimer.isActive())
        return;
    const bool behind = FTicksSinceStart < due();
    if (behind != FCatchingUp) {
        FCatchingUp = behind;
        FTimer.start(behind ? 0 : QtInterval(), Qt::PreciseTimer, this);
    }
}

bool TTimer::Ticking() const
{
    return FEnabled && FInterval != 0 && FOnTimer;
}

void TTimer::UpdateTimer()
{
    FTimer.stop();
    if (Ticking()) {
        FTimer.start(QtInterval(), Qt::PreciseTimer, this);
        FStarted.start();
        FTicksSinceStart = 0;
        FCatchingUp = false;
    }
}

int TTimer::QtInterval() const
{
    // Qt counts milliseconds in an int; longer periods wait the longest it can.
    return static_cast<int>(std::min<uint32_t>(FInterval, INT_MAX));
}

void TTimer::Tick()
{
    try {
        FOnTimer(this);
    } catch (...) {
        ApplicationHandleException();
    }
}
