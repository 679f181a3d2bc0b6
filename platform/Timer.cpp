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
    if (Event->timerId() == FTimer.timerId())
        Tick();
    else
        QObject::timerEvent(Event);
}

bool TTimer::Ticking() const
{
    return FEnabled && FInterval != 0 && FOnTimer;
}

void TTimer::UpdateTimer()
{
    FTimer.stop();
    if (Ticking()) {
        // Qt counts milliseconds in an int; longer periods wait the longest it can.
        const int interval = static_cast<int>(std::min<uint32_t>(FInterval, INT_MAX));
        FTimer.start(interval, Qt::PreciseTimer, this);
    }
}

void TTimer::Tick()
{
    try {
        FOnTimer(this);
    } catch (...) {
        ApplicationHandleException();
    }
}
