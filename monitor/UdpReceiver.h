#pragma once

#include "FrameAssembler.h"
#include "MonitorOptions.h"

#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QObject>
#include <QSet>
#include <QUdpSocket>
#include <functional>

// Listens for one LED protocol on a UDP port and hands each datagram to a
// frame assembler, at most a thousand at a time so that a flood never stalls
// the event loop. The socket's receive buffer is asked for 4 MiB, so that a
// busy machine loses fewer packets. With multicast, it joins each universe's
// group, and the synchronization universe's once the data names one.
class UdpReceiver : public QObject
{
    Q_OBJECT

public:
    // A steady clock: milliseconds since some fixed instant.
    using Clock = std::function<qint64()>;

    explicit UdpReceiver(const MonitorOptions& options, QObject* parent = nullptr);

    // Binds and joins the groups. Throws TCommandError when it cannot.
    void start();
    // "E1.31 on 127.0.0.1:5568, universes 1 to 4"
    QString description() const;
    quint16 port() const;
    FrameAssembler& assembler();
    // The clock datagrams are timed on; the system's monotonic clock unless set.
    void setClock(Clock clock);
    // The time on that clock.
    qint64 now() const;

    // Reads what has come: the datagrams waiting in the socket now, at most 65,536 of them.
    void drain();

signals:
    void frameReady(const QImage& frame);
    // A multicast group could not be joined once running; Message says which and why.
    void warning(const QString& message);

private:
    void readPending();
    // Reads at most Limit datagrams; true when more are waiting.
    bool read(int limit);
    // Joins the universe's group; false when the system refuses.
    bool join(int universe);

    MonitorOptions m_options;
    FrameAssembler m_assembler;
    QUdpSocket m_socket;
    QNetworkInterface m_interface;
    QSet<int> m_joined;
    QElapsedTimer m_started;
    Clock m_clock;
    bool m_readScheduled = false;
};
