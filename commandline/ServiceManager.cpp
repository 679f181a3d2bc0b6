#include "ServiceManager.h"

#include <systemd/sd-daemon.h>

void NotifyServiceManager(const char* State)
{
    // A failure to tell is nothing the service could mend: it goes on.
    sd_notify(0, State);
}

std::chrono::milliseconds ServiceWatchdogPeriod()
{
    uint64_t microseconds = 0;
    if (sd_watchdog_enabled(0, &microseconds) <= 0)
        return std::chrono::milliseconds(0);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::microseconds(microseconds));
}
