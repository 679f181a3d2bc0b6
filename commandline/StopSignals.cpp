#include "StopSignals.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int StopSignalNumbers[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t caughtSignal = 0;
volatile std::sig_atomic_t hangUpReloads = 0;

// A signal handler may only write to a descriptor; the event loop reads the
// other end.
int signalSockets[2] = {-1, -1};

void Note(int Signal)
{
    const bool reloads = Signal == SIGHUP && hangUpReloads;
    if (caughtSignal == 0 && !reloads)
        caughtSignal = Signal;
    // Non-blocking: a full socket already holds a byte that wakes the loop.
    const char byte = static_cast<char>(Signal);
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
}

} // namespace

TStopSignals::TStopSignals(bool HangUpReloads)
{
    caughtSignal = 0;
    hangUpReloads = HangUpReloads;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalSockets) != 0)
        throw std::runtime_error(std::string("cannot watch for stop signals: ") + std::strerror(errno));
    FNotifier = std::make_unique<QSocketNotifier>(signalSockets[1], QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, &TStopSignals::Received);
    struct sigaction action {};
    action.sa_handler = Note;
    action.sa_flags = SA_RESTART;  // a write in progress goes on
    sigemptyset(&action.sa_mask);
    for (int index = 0; index < 3; ++index)
        sigaction(StopSignalNumbers[index], &action, &FEarlier[index]);
}

TStopSignals::~TStopSignals()
{
    for (int index = 0; index < 3; ++index)
        sigaction(StopSignalNumbers[index], &FEarlier[index], nullptr);
    FNotifier.reset();
    for (int& socket : signalSockets) {
        if (socket >= 0)
            ::close(socket);
        socket = -1;
    }
}

int TStopSignals::Caught() const
{
    return caughtSignal;
}

void TStopSignals::Received()
{
    char bytes[16];
    bool reload = false;
    bool stop = false;
    ssize_t count = 0;
    while ((count = ::read(signalSockets[1], bytes, sizeof bytes)) > 0) {
        for (ssize_t index = 0; index < count; ++index)
            (bytes[index] == SIGHUP && hangUpReloads ? reload : stop) = true;
    }
    if (stop)
        emit stopRequested(caughtSignal);
    else if (reload)
        emit reloadRequested();
}
