#include "StopSignals.h"

namespace {

constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t caughtSignal = 0;

void Note(int Signal)
{
    if (caughtSignal == 0)
        caughtSignal = Signal;
}

} // namespace

TStopSignals::TStopSignals()
{
    caughtSignal = 0;
    struct sigaction action {};
    action.sa_handler = Note;
    action.sa_flags = SA_RESTART;  // a write in progress goes on
    sigemptyset(&action.sa_mask);
    for (int index = 0; index < 3; ++index)
        sigaction(StopSignals[index], &action, &FEarlier[index]);
}

TStopSignals::~TStopSignals()
{
    for (int index = 0; index < 3; ++index)
        sigaction(StopSignals[index], &FEarlier[index], nullptr);
}

int TStopSignals::Caught() const
{
    return caughtSignal;
}
