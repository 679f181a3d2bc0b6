#pragma once

#include "DotShowExport.h"

#include <chrono>

namespace DotTicker {

/// \brief Where a show's ticks come from: a timer, animation frames, a clock.
///
/// A show has no timer of its own. It tells its tick source when ticks are to
/// come and how far apart, and the source calls the show's tick() (or seek())
/// at those times, however it keeps them.
class DOTSHOW_EXPORT TickSource
{
public:
    virtual ~TickSource() = default;

    /// Ticks are to come while \a running is true, and to stop when it is false.
    virtual void setRunning(bool running) = 0;
    /// Ticks are to come \a interval apart.
    virtual void setInterval(std::chrono::milliseconds interval) = 0;
};

} // namespace DotTicker
