#pragma once

#include "DotNetworkExport.h"
#include "LedSink.h"

#include <array>
#include <cstdint>

/// Sends frames as DDP (Distributed Display Protocol) data packets of at most
/// 480 RGB LEDs each, to the receiver's default output device. The last packet
/// of a frame carries the push flag, which shows the frame.
class DOTNETWORK_EXPORT TDdpSink : public TLedSink
{
public:
    /// The UDP port of DDP.
    static constexpr quint16 DefaultPort = 4048;
    /// The most data bytes a packet carries: 480 LEDs of three.
    static constexpr int MaxDataLength = 1440;

    /// Sends to \a Host at \a Port, over IPv4 or IPv6 as \a Host is.
    TDdpSink(const QHostAddress& Host, quint16 Port);

    QString name() const override;

protected:
    void QueueFrame(const QByteArray& Pixels) override;

private:
    QHostAddress FHost;
    quint16 FPort;
    uint8_t FSequenceNumber = 0;
    // Ten header bytes and the data.
    std::array<char, 10 + MaxDataLength> FPacket {};
};
