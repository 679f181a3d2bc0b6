#pragma once

#include "DotNetworkExport.h"
#include "LedSink.h"

#include <array>
#include <cstdint>

// Sends frames as Art-Net ArtDmx packets: 170 RGB LEDs, 510 DMX channels, per
// universe, in port addresses StartUniverse, StartUniverse + 1, … Every frame
// carries the next sequence number (1 to 255) in all its universes.
class DOTNETWORK_EXPORT TArtNetSink : public TLedSink
{
public:
    static constexpr quint16 Port = 6454;
    static constexpr int ChannelsPerUniverse = 510;

    // StartUniverse is a 15-bit port address: Net, Sub-Net and Universe.
    TArtNetSink(const QHostAddress& Host, int StartUniverse);

    bool Send(const QByteArray& Pixels) override;
    QString Name() const override;

private:
    QHostAddress FHost;
    int FStartUniverse;
    uint8_t FSequence = 0;
    // Header and 512 channels.
    std::array<char, 530> FPacket {};
};
