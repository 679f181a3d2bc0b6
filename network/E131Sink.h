#pragma once

#include "DotNetworkExport.h"
#include "LedSink.h"

#include <QUuid>
#include <array>
#include <cstdint>

/// Sends frames as E1.31 (Streaming ACN) data packets: 170 RGB LEDs, 510 DMX
/// slots, per universe, in universes StartUniverse, StartUniverse + 1, … Every
/// frame carries the next sequence number in all its universes.
///
/// With a synchronization universe, every data packet names it and a
/// synchronization packet follows the last universe of each frame: receivers
/// that honour it hold the universes and show them all at once.
class DOTNETWORK_EXPORT TE131Sink : public TLedSink
{
public:
    /// The UDP port of E1.31.
    static constexpr quint16 DefaultPort = 5568;
    /// The DMX slots a universe carries: 170 LEDs of three.
    static constexpr int SlotsPerUniverse = 510;
    static constexpr int MaxSourceNameSize = 63;  ///< bytes of UTF-8

    /// With Multicast, Host is ignored and each universe goes to its own
    /// group, 239.255.H.L for a universe of high byte H and low byte L.
    /// StartUniverse 1 to 63999, Priority 0 to 200, SyncUniverse 1 to 63999 or
    /// 0 for none. A longer SourceName is cut to 63 bytes of UTF-8.
    TE131Sink(const QHostAddress& Host, quint16 Port, int StartUniverse, int Priority,
              const QString& SourceName, bool Multicast, int SyncUniverse = 0);
    /// Tells the receivers that the stream ends, so they drop this source at
    /// once instead of holding its last frame until it times out.
    ~TE131Sink() override;

    QString name() const override;

    /// The standard multicast group of a universe.
    static QHostAddress MulticastGroup(int Universe);
    /// The component identifier of a source: the same for the same machine
    /// and source name, run after run, as receivers expect of a source. A
    /// name-based UUID of the machine's id (/etc/machine-id; the host name
    /// where there is none) and the source name.
    static QUuid StableCid(const QString& SourceName);
    /// SourceName cut to at most 63 bytes of UTF-8 without splitting a character.
    static QByteArray TrimmedSourceName(const QString& SourceName);

protected:
    void QueueFrame(const QByteArray& Pixels) override;

private:
    void QueueUniverses(const QByteArray& Pixels);
    void QueueSynchronization();
    QHostAddress Destination(int Universe) const;

    QHostAddress FHost;
    quint16 FPort;
    int FStartUniverse;
    bool FMulticast;
    int FSyncUniverse;
    uint8_t FSequenceNumber = 0;
    uint8_t FSyncSequenceNumber = 0;
    QByteArray FLastPixels;
    // Root layer, framing layer, DMP layer, start code and 512 slots.
    std::array<char, 638> FPacket {};
    // Root layer and synchronization framing layer.
    std::array<char, 49> FSyncPacket {};
};
