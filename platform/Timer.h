#pragma once

#include "DotPlatformExport.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>
#include <cstdint>
#include <functional>

/// \file
/// The board's periodic timer.

/// A handler of an event, called with the object it happened to.
using TNotifyEvent = std::function<void(QObject* Sender)>;

/// A periodic timer owned by its owner. It ticks on the GUI thread while it is
/// enabled, its interval is not 0 and it has a handler. Every effective write of
/// Enabled or Interval, and every write of OnTimer, starts the period anew.
/// Ticks keep to the clock: periods the event loop was too busy to deliver
/// follow at once, one event each, up to MaxTicksBehind of them; a longer
/// backlog is dropped. An exception that escapes the handler goes to the
/// application's error report and the timer keeps running.
class DOTPLATFORM_EXPORT TTimer : public QObject
{
    Q_OBJECT

public:
    /// An enabled timer of 1000 ms without a handler, owned by \a AOwner.
    explicit TTimer(QObject* AOwner);

    bool Enabled() const;            ///< default true
    /// Enables or disables the timer.
    void SetEnabled(bool Value);
    uint32_t Interval() const;       ///< milliseconds, default 1000
    /// Sets the period in milliseconds; 0 stops the ticks.
    void SetInterval(uint32_t Value);
    /// The handler a tick runs, with the timer as sender.
    const TNotifyEvent& OnTimer() const;
    /// Sets the handler; none stops the ticks.
    void SetOnTimer(TNotifyEvent Value);

    /// Delivers one tick now, exactly as the running timer would: only while
    /// enabled with a non-zero interval and a handler.
    void Fire();

    /// The most ticks delivered late when the loop has fallen behind.
    static constexpr int MaxTicksBehind = 10;

protected:
    /// Delivers the ticks of the running timer.
    void timerEvent(QTimerEvent* Event) override;

private:
    bool Ticking() const;
    void UpdateTimer();
    void Tick();
    int QtInterval() const;

    QBasicTimer FTimer;
    QElapsedTimer FStarted;  // when the period last started
    qint64 FTicksSinceStart = 0;
    bool FCatchingUp = false;  // the Qt timer runs at 0 ms to deliver late ticks
    bool FEnabled = true;
    uint32_t FInterval = 1000;
    TNotifyEvent FOnTimer;
};
