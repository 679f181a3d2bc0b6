#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

// Turns SIGINT and SIGTERM into a Qt signal on the GUI thread, so the program
// ends through its event loop and closes its outputs. One instance at a time.
class TTerminationSignals : public QObject
{
    Q_OBJECT

public:
    TTerminationSignals();
    ~TTerminationSignals() override;

signals:
    void terminationRequested();

private:
    void Received();

    std::unique_ptr<QSocketNotifier> FNotifier;
};
