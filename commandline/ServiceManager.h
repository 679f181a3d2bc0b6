#pragma once

#include <chrono>

// Tells systemd how the service is doing, through sd_notify(3): "READY=1"
// once it runs, "RELOADING=1" while it reads its config again,
// "WATCHDOG=1" to show it is alive. Outside a unit of Type=notify (no
// NOTIFY_SOCKET) nothing is sent.
void NotifyServiceManager(const char* State);

// How long systemd waits for a watchdog ping before it ends the service
// (the unit's WatchdogSec=, passed as WATCHDOG_USEC); zero when it waits for none.
std::chrono::milliseconds ServiceWatchdogPeriod();
