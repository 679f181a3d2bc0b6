#pragma once

#include "DotNetworkExport.h"
#include "LedSink.h"

#include <QUuid>
#include <array>
#include <cstdint>

// Sends frames as E1.31 (Streaming ACN) data packets: 170 RGB LEDs, 510 DMX
// slots, per universe, in universes StartUniverse, StartUniverse + 1, … Every
// frame carries the next sequence number in all its universes.
class DOTNETWORK_EXPORT TE131Sink : public TLedSink
{
public:
    static constexpr quint16 DefaultPort = 5568;
    static constexpr int SlotsPerUniverse = 510;

    // With Multicast, Host is ignored and each universe goes to its own
    // group, 239.255.<universe high byte>.<universe low byte>.
    // StartUniverse 1 to 63999, Priority 0 to 200, SourceName up to 63 bytes of UTF-8.
    TE131Sink(const QHostAddress& Host, quint16 Port, int StartUniverse, int Priority,
              const QString& SourceName, bool Multicast);
    // Tells the receivers that the stream ends, so they drop this source at
    // once instead of holding its last frame until it times out.
    ~TE131Sink() override;

    bool Send(const QByteArray& Pixels) override;
    QString Name() const override;

    // The standard multicast group of a universe.
    static QHostAddress MulticastGroup(int Universe);

private:
    bool SendUniverses(const QByteArray& Pixels);
    void Put16(int Offset, uint16_t Value);

    QHostAddress FHost;
    quint16 FPort;
    int FStartUniverse;
    bool FMulticast;
    uint8_t FSequenceNumber = 0;
    QByteArray FLastPixels;
    // Root layer, framing layer, DMP layer, start code and 512 slots.
    std::array<char, 638> FPacket {};
};
