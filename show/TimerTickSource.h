#pragma once

#include "DotShowExport.h"
#include "TickSource.h"

class TTimer;

namespace DotTicker {

class Show;

/// \brief Ticks from a timer: each of the timer's ticks is a tick of the show,
/// and the timer runs while the show does, at the show's interval.
///
/// TTimer keeps to the clock: ticks the event loop was too busy to deliver
/// follow at once, and an exception from the show goes to the application's
/// error report.
class DOTSHOW_EXPORT TimerTickSource : public TickSource
{
public:
    /// Ticks of \a timer, which the caller keeps, for \a show.
    TimerTickSource(TTimer& timer, Show& show);

    void setRunning(bool running) override;
    void setInterval(std::chrono::milliseconds interval) override;

private:
    TTimer& m_timer;
};

} // namespace DotTicker
