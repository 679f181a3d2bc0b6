#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <csignal>
#include <memory>

// While it lives, SIGINT, SIGTERM and SIGHUP (a closed terminal or a dropped
// ssh session) no longer end the program at once: each is noted, for a loop
// that polls Caught(), and turned into stopRequested() on the thread that made
// this object, for a program that ends through its event loop. Either way the
// program closes its outputs before it ends. Make one at a time.
//
// A program that can read its options again (from a config file) takes
// SIGHUP, as systemctl reload sends it, for reloadRequested() instead.
class TStopSignals : public QObject
{
    Q_OBJECT

public:
    // Throws std::runtime_error when the signals cannot be watched.
    explicit TStopSignals(bool HangUpReloads = false);
    // Puts back the earlier handlers.
    ~TStopSignals() override;

    // The first stop signal that came, 0 for none.
    int Caught() const;

signals:
    // A stop signal came; Signal is its number.
    void stopRequested(int Signal);
    // SIGHUP came, and it reloads.
    void reloadRequested();

private:
    void Received();

    struct sigaction FEarlier[3];
    std::unique_ptr<QSocketNotifier> FNotifier;
};
