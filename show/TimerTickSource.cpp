#include "TimerTickSource.h"

#include "Show.h"

#include <DotTicker/Timer.h>

namespace DotTicker {

TimerTickSource::TimerTickSource(TTimer& timer, Show& show)
    : m_timer(timer)
{
    // Stopped until the show runs.
    m_timer.SetEnabled(false);
    m_timer.SetOnTimer([&show](QObject*) { show.tick(); });
}

void TimerTickSource::setRunning(bool running)
{
    m_timer.SetEnabled(running);
}

void TimerTickSource::setInterval(std::chrono::milliseconds interval)
{
    m_timer.SetInterval(uint32_t(interval.count()));
}

} // namespace DotTicker
