#pragma once

#include <DotTicker/DotShow.h>

// A clock the test moves by hand: milliseconds since 1970.
struct TManualClock
{
    qint64 Now = 1'765'000'000'000;
    TShowClock Function() { return [this] { return Now; }; }
};
