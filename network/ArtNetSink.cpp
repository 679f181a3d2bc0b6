#include "ArtNetSink.h"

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
constexpr int ProtocolVersion = 14;

} // namespace

TArtNetSink::TArtNetSink(const QHostAddress& Host, int StartUniverse)
    : FHost(Host)
    , FStartUniverse(StartUniverse)
{
    std::memcpy(&FPacket[ID], "Art-Net", 8);
    // The op code is the one field sent low byte first.
    FPacket[OpCode] = static_cast<char>(OpDmx & 0xFF);
    FPacket[OpCode + 1] = static_cast<char>(OpDmx >> 8);
    FPacket[ProtVerHi] = 0;
    FPacket[ProtVerLo] = ProtocolVersion;
    FPacket[Physical] = 0;
}

bool TArtNetSink::Send(const QByteArray& Pixels)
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
        if (!SendDatagram(FPacket.data(), Data + length, FHost, Port))
            return false;
    }
    return true;
}

QString TArtNetSink::Name() const
{
    return QStringLiteral("Art-Net to %1").arg(FHost.toString());
}
