#include "ArtNetPacket.h"

namespace {

// Places of the fields, counted from the datagram's first byte.
constexpr qsizetype Id = 0;
constexpr qsizetype OpCode = 8;     // low byte first, unlike every other field
constexpr qsizetype ProtVer = 10;
constexpr qsizetype Sequence = 12;
constexpr qsizetype SubUni = 14;
constexpr qsizetype Net = 15;
constexpr qsizetype Length = 16;
constexpr qsizetype Data = 18;
constexpr qsizetype SyncSize = 14;  // ID, OpCode, ProtVer, Aux1, Aux2

constexpr quint16 OpDmx = 0x5000;
constexpr quint16 OpSync = 0x5200;
constexpr int OldestProtocolVersion = 14;
constexpr int MaxChannels = 512;

quint8 byteAt(QByteArrayView datagram, qsizetype at)
{
    return static_cast<quint8>(datagram[at]);
}

quint16 big16(QByteArrayView datagram, qsizetype at)
{
    return static_cast<quint16>(byteAt(datagram, at) << 8 | byteAt(datagram, at + 1));
}

} // namespace

LedPacket readArtNetPacket(QByteArrayView datagram)
{
    if (datagram.size() < ProtVer)
        return LedPacket::refused("shorter than the header");
    if (datagram.sliced(Id, 8) != QByteArrayView("Art-Net\0", 8))
        return LedPacket::refused("not Art-Net (no Art-Net identifier)");
    const quint16 opCode = static_cast<quint16>(byteAt(datagram, OpCode + 1) << 8 | byteAt(datagram, OpCode));
    if (opCode != OpDmx && opCode != OpSync)
        return LedPacket::ignored("Art-Net packet other than ArtDmx and ArtSync");
    if (datagram.size() < (opCode == OpDmx ? Data : SyncSize))
        return LedPacket::refused("shorter than the header");
    if (big16(datagram, ProtVer) < OldestProtocolVersion)
        return LedPacket::refused("protocol version below 14");

    LedPacket packet;
    if (opCode == OpSync) {
        packet.kind = LedPacket::Sync;
        return packet;
    }
    if (byteAt(datagram, Net) & 0x80)
        return LedPacket::refused("Net above 127");
    const int length = big16(datagram, Length);
    if (length < 1 || length > MaxChannels)
        return LedPacket::refused("Length outside 1 to 512");
    if (length > datagram.size() - Data)
        return LedPacket::refused("Length past the packet's end");
    packet.kind = LedPacket::Data;
    packet.universe = byteAt(datagram, Net) << 8 | byteAt(datagram, SubUni);
    packet.sequence = byteAt(datagram, Sequence);
    packet.data = datagram.sliced(Data, length);
    return packet;
}
