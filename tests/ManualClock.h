#pragma once

#include <DotTicker/Show.h>

// A clock the test moves by hand: milliseconds since 1970.
struct TManualClock
{
    qint64 Now = 1'765'000'000'000;
    DotTicker::Show::Clock Function() { return [this] { return Now; }; }
};
