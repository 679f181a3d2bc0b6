#pragma once

#include <csignal>

// While it lives, SIGINT, SIGTERM and SIGHUP no longer end the program at
// once: they are only noted, so that the render can stop at its next frame and
// take away what it has written. Make one at a time.
class TStopSignals
{
public:
    TStopSignals();
    // Puts back the earlier handlers.
    ~TStopSignals();

    TStopSignals(const TStopSignals&) = delete;
    TStopSignals& operator=(const TStopSignals&) = delete;

    // The first stop signal that came, 0 for none.
    int Caught() const;

private:
    struct sigaction FEarlier[3];
};
