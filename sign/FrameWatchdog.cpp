#include "FrameWatchdog.h"

#include "ServiceManager.h"

#include <QDeadlineTimer>

TFrameWatchdog::TFrameWatchdog(std::chrono::milliseconds Period, std::function<bool()> Expecting,
                               std::function<int()> Gap, TClock Clock)
    : FPeriod(Period)
    , FExpecting(std::move(Expecting))
    , FGap(std::move(Gap))
    , FClock(Clock ? std::move(Clock) : TClock([] { return QDeadlineTimer::current().deadline(); }))
    , FLastFrame(FClock())
{
    connect(&FTimer, &QTimer::timeout, this, &TFrameWatchdog::Check);
    FTimer.start(FPeriod / 2);
}

void TFrameWatchdog::FrameWentOut()
{
    FLastFrame = FClock();
}

void TFrameWatchdog::Check()
{
    const qint64 allowed = FGap() + FPeriod.count() / 2;
    if (!FExpecting() || FClock() - FLastFrame <= allowed)
        NotifyServiceManager("WATCHDOG=1");
}
