#pragma once

#include "DotNetworkExport.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace DotTicker {

/// \brief Takes frames of LED colours and delivers them: to a receiver on the
/// network in one protocol, or into a file.
///
/// A frame is three colour bytes an LED, in the order the sink's receiver
/// expects. A sink never makes the program wait: what it cannot deliver at
/// once follows from the event loop, and until it has, the sink is busy.
class DOTNETWORK_EXPORT FrameSink : public QObject
{
    Q_OBJECT

public:
    /// Queues one frame after anything still queued, and starts delivering it.
    virtual void send(const QByteArray& leds) = 0;
    /// Still delivering a frame: the next should be skipped whole, so that
    /// a receiver never gets half of one frame and half of another.
    virtual bool isBusy() const = 0;
    /// The receiver, for messages: "E1.31 to 10.0.0.2:5568".
    virtual QString name() const = 0;

signals:
    /// A frame could not be delivered, for the system's reason ("Network is
    /// unreachable"). What was queued after it is dropped.
    void sendFailed(const QString& reason);

protected:
    /// A sink owned by \a parent.
    explicit FrameSink(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
};

} // namespace DotTicker
