#include "ArtNetSink.h"

#include "OutputKind.h"
#include "OutputOptions.h"

#include <QNetworkInterface>
#include <algorithm>
#include <cstring>

namespace {

// Offsets of the fields of an ArtDmx packet (Art-Net 4).
constexpr int ID = 0;
constexpr int OpCode = 8;
constexpr int ProtVerHi = 10;
constexpr int ProtVerLo = 11;
constexpr int Sequence = 12;
constexpr int Physical = 13;
constexpr int SubUni = 14;
constexpr int Net = 15;
constexpr int LengthHi = 16;
constexpr int Length = 17;
constexpr int Data = 18;

constexpr uint16_t OpDmx = 0x5000;
constexpr uint16_t OpSync = 0x5200;
constexpr int ProtocolVersion = 14;

// ID, OpCode (low byte first), ProtVerHi, ProtVerLo, Aux1 and Aux2.
constexpr char ArtSync[14] = {'A', 'r', 't', '-', 'N', 'e', 't', '\0',
                              OpSync & 0xFF, OpSync >> 8, 0, ProtocolVersion, 0, 0};

} // namespace

TArtNetSink::TArtNetSink(const QHostAddress& Host, int StartUniverse, bool Sync)
    : TLedSink(QAbstractSocket::IPv4Protocol)
    , FHost(Host)
    , FStartUniverse(StartUniverse)
{
    if (Sync)
        FSyncDestination = SyncDestination(Host);
    std::memcpy(&FPacket[ID], "Art-Net", 8);
    // The op code is the one field sent low byte first.
    FPacket[OpCode] = static_cast<char>(OpDmx & 0xFF);
    FPacket[OpCode + 1] = static_cast<char>(OpDmx >> 8);
    FPacket[ProtVerHi] = 0;
    FPacket[ProtVerLo] = ProtocolVersion;
    FPacket[Physical] = 0;
}

void TArtNetSink::QueueFrame(const QByteArray& Pixels)
{
    // 0 would tell the receiver to ignore the order of packets.
    FSequence = FSequence == 255 ? 1 : FSequence + 1;
    FPacket[Sequence] = static_cast<char>(FSequence);
    for (int first = 0, universe = FStartUniverse; first < Pixels.size(); first += ChannelsPerUniverse, ++universe) {
        const int channels = std::min<int>(ChannelsPerUniverse, Pixels.size() - first);
        // The length is even, at least 2; an odd last channel is followed by a 0.
        const int length = std::max(2, channels + channels % 2);
        FPacket[SubUni] = static_cast<char>(universe & 0xFF);
        FPacket[Net] = static_cast<char>(universe >> 8 & 0x7F);
        FPacket[LengthHi] = static_cast<char>(length >> 8);
        FPacket[Length] = static_cast<char>(length & 0xFF);
        std::memcpy(&FPacket[Data], Pixels.constData() + first, channels);
        std::fill(FPacket.begin() + Data + channels, FPacket.begin() + Data + length, 0);
        Queue(FPacket.data(), Data + length, FHost, Port);
    }
    if (!FSyncDestination.isNull())
        Queue(ArtSync, sizeof ArtSync, FSyncDestination, Port);
}

QString TArtNetSink::name() const
{
    return QStringLiteral("Art-Net to %1").arg(FHost.toString());
}

QHostAddress TArtNetSink::SyncDestination(const QHostAddress& Host)
{
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        // Qt gives the loopback interface a broadcast address too.
        if (!interface.flags().testFlag(QNetworkInterface::CanBroadcast))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            if (!entry.broadcast().isNull() && Host.isInSubnet(entry.ip(), entry.prefixLength()))
                return entry.broadcast();
        }
    }
    return Host;
}

namespace DotTicker {

OutputKind artNetOutputKind()
{
    constexpr int lastPortAddress = 32767;
    return {
        .name = QStringLiteral("artnet"),
        .title = QStringLiteral("Art-Net"),
        .target = OutputKind::Target::Host,
        .defaultPort = TArtNetSink::Port,
        .families = {QAbstractSocket::IPv4Protocol},
        .help = QStringLiteral("Sends Art-Net ArtDmx to HOST."),
        .options = {
            {QStringLiteral("artnet-universe"), QStringLiteral("First Art-Net port address, 0 to 32767 (default 0); 170 LEDs a universe."), QStringLiteral("n")},
            {QStringLiteral("artnet-sync"), QStringLiteral("An ArtSync follows each frame's ArtDmx packets, broadcast on the host's network, so receivers that honour it show all its universes at once.")},
        },
        .read = [](const OutputOptions& options) -> SinkFactory {
            const bool asked = options.isSet(QStringLiteral("artnet"));
            const int universe = options.integer(QStringLiteral("artnet-universe"), 0, lastPortAddress, 0);
            const bool sync = options.isSet(QStringLiteral("artnet-sync"));
            if (sync && !asked)
                throw OutputError(QStringLiteral("--artnet-sync needs an Art-Net output: give --artnet HOST"));
            // Every LED's universe must exist.
            const int ledsPerUniverse = TArtNetSink::ChannelsPerUniverse / 3;
            const int universes = (options.leds() + ledsPerUniverse - 1) / ledsPerUniverse;
            if (universe + universes - 1 > lastPortAddress)
                throw OutputError(QStringLiteral("--artnet-universe: %1 universes from %2 pass the last, %3")
                                      .arg(universes).arg(universe).arg(lastPortAddress));
            if (!asked)
                return {};
            return [=](const OutputTarget& target) { return std::make_unique<TArtNetSink>(target.host, universe, sync); };
        },
    };
}

} // namespace DotTicker
