#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

// Feeds systemd's watchdog only while the sign's frames go out, so that a
// sign whose show stalls is ended and restarted. Twice a watchdog period it
// pings when a frame went out lately enough: within the show's longest gap
// between two frames (its interval) and half a period. A show that stands
// still on purpose (the fleet paused it) expects no frames and is pinged for.
class TFrameWatchdog : public QObject
{
    Q_OBJECT

public:
    // A steady clock in milliseconds.
    using TClock = std::function<qint64()>;

    // Period: the service manager's watchdog period. Expecting: whether the
    // show should present frames now. Gap: the show's interval in milliseconds.
    // Clock: the system's monotonic clock unless given (tests give their own).
    TFrameWatchdog(std::chrono::milliseconds Period, std::function<bool()> Expecting, std::function<int()> Gap,
                   TClock Clock = {});

    // A frame went out now.
    void FrameWentOut();
    // Pings the service manager if the show is alive; the timer calls it.
    void Check();

private:
    std::chrono::milliseconds FPeriod;
    std::function<bool()> FExpecting;
    std::function<int()> FGap;
    TClock FClock;
    qint64 FLastFrame;
    QTimer FTimer;
};
