#pragma once

#include "DotNetworkExport.h"
#include "FrameSink.h"

#include <QByteArray>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QString>
#include <chrono>
#include <vector>

/// Sends frames of LED colours to a receiver over UDP in one protocol. It only
/// sends: nothing is read from its socket.
///
/// A frame goes out whole: its packets go to the socket as fast as it takes
/// them, and those it has no room for yet follow as soon as it has, from the
/// event loop, so the program never waits for a slow link. Until then the
/// sink is busy.
class DOTNETWORK_EXPORT TLedSink : public DotTicker::FrameSink
{
    Q_OBJECT

public:
    /// Sends what is still queued, such as the end of a stream, waiting at
    /// most two seconds for room in the socket.
    ~TLedSink() override;

    /// Queues one frame, three colour bytes per LED in strip order, after
    /// anything still queued, and starts sending it.
    void send(const QByteArray& Pixels) override;
    /// True while packets wait for room in the socket: the link is still busy
    /// with the last frame.
    bool isBusy() const override;

protected:
    /// Protocol is the family of the addresses the sink sends to.
    explicit TLedSink(QAbstractSocket::NetworkLayerProtocol Protocol);

    /// Queues the packets of one frame with Queue.
    virtual void QueueFrame(const QByteArray& Pixels) = 0;
    /// Queues one packet, \a Size bytes at \a Data, for \a Host at \a Port.
    void Queue(const char* Data, int Size, const QHostAddress& Host, quint16 Port);

private:
    struct TPacket
    {
        qsizetype Offset;  // in FData
        int Size;
        QHostAddress Host;
        quint16 Port;
    };

    void SendQueued();
    bool SendPacket(const TPacket& Packet);
    void DropQueued();
    void WaitUntilSent(std::chrono::milliseconds Limit);

    int FSocket = -1;
    QString FSocketError;  // why there is no socket
    QSocketNotifier* FWritable = nullptr;
    QByteArray FData;  // the queued packets, back to back
    std::vector<TPacket> FPackets;
    size_t FNextPacket = 0;
};
