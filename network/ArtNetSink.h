#pragma once

#include "DotNetworkExport.h"
#include "LedSink.h"

#include <array>
#include <cstdint>

/// Sends frames as Art-Net ArtDmx packets: 170 RGB LEDs, 510 DMX channels, per
/// universe, in port addresses StartUniverse, StartUniverse + 1, … Every frame
/// carries the next sequence number (1 to 255) in all its universes.
///
/// With Sync, an ArtSync follows the ArtDmx packets of each frame: receivers
/// that honour it hold the universes and show them all at once.
class DOTNETWORK_EXPORT TArtNetSink : public TLedSink
{
public:
    /// The UDP port of Art-Net.
    static constexpr quint16 Port = 6454;
    /// The DMX channels a universe carries: 170 LEDs of three.
    static constexpr int ChannelsPerUniverse = 510;

    /// StartUniverse is a 15-bit port address: Net, Sub-Net and Universe.
    /// Host is an IPv4 address: Art-Net runs over IPv4 only.
    TArtNetSink(const QHostAddress& Host, int StartUniverse, bool Sync = false);

    QString name() const override;

    /// Where ArtSync goes: broadcast on the local network the host is on, as
    /// Art-Net asks, or the host itself when it is on none (loopback, routed).
    static QHostAddress SyncDestination(const QHostAddress& Host);

protected:
    void QueueFrame(const QByteArray& Pixels) override;

private:
    QHostAddress FHost;
    QHostAddress FSyncDestination;  // null without sync
    int FStartUniverse;
    uint8_t FSequence = 0;
    // Header and 512 channels.
    std::array<char, 530> FPacket {};
};
