#include "E131Packet.h"

namespace {

// Places of the fields, counted from the datagram's first byte.
// Root layer, the same for every E1.31 packet:
constexpr qsizetype PreambleSize = 0;
constexpr qsizetype PostambleSize = 2;
constexpr qsizetype PacketIdentifier = 4;
constexpr qsizetype RootFlagsAndLength = 16;
constexpr qsizetype RootVector = 18;
constexpr qsizetype Cid = 22;
constexpr qsizetype FramingFlagsAndLength = 38;
constexpr qsizetype FramingVector = 40;
// Framing layer of a data packet:
constexpr qsizetype SourceName = 44;
constexpr qsizetype SourceNameSize = 64;
constexpr qsizetype Priority = 108;
constexpr qsizetype SyncAddress = 109;
constexpr qsizetype DataSequence = 111;
constexpr qsizetype Options = 112;
constexpr qsizetype Universe = 113;
// Device management protocol layer of a data packet:
constexpr qsizetype DmpFlagsAndLength = 115;
constexpr qsizetype DmpVector = 117;
constexpr qsizetype AddressAndDataType = 118;
constexpr qsizetype FirstPropertyAddress = 119;
constexpr qsizetype AddressIncrement = 121;
constexpr qsizetype PropertyValueCount = 123;
constexpr qsizetype StartCode = 125;
constexpr qsizetype Slots = 126;
constexpr qsizetype MaxSlots = 512;
// Framing layer of a synchronization packet:
constexpr qsizetype SyncSequence = 44;
constexpr qsizetype SyncSyncAddress = 45;
constexpr qsizetype SyncPacketSize = 49;

constexpr quint32 RootVectorData = 0x00000004;
constexpr quint32 RootVectorExtended = 0x00000008;
constexpr quint32 FramingVectorData = 0x00000002;
constexpr quint32 FramingVectorSynchronization = 0x00000001;
constexpr quint32 FramingVectorDiscovery = 0x00000002;
constexpr quint8 DmpVectorSetProperty = 0x02;
constexpr quint8 AddressAndDataTypeValue = 0xA1;
constexpr quint8 StreamTerminated = 0x40;
constexpr int LastUniverse = 63999;
constexpr int HighestPriority = 200;

constexpr char Identifier[12] = {'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0};

quint8 byteAt(QByteArrayView datagram, qsizetype at)
{
    return static_cast<quint8>(datagram[at]);
}

quint16 big16(QByteArrayView datagram, qsizetype at)
{
    return static_cast<quint16>(byteAt(datagram, at) << 8 | byteAt(datagram, at + 1));
}

quint32 big32(QByteArrayView datagram, qsizetype at)
{
    return quint32(big16(datagram, at)) << 16 | big16(datagram, at + 2);
}

// A PDU's flags must be 0x7 and its length reach from its own first byte to the datagram's end.
bool pduFits(QByteArrayView datagram, qsizetype at)
{
    const quint16 flagsAndLength = big16(datagram, at);
    return (flagsAndLength & 0xF000) == 0x7000 && (flagsAndLength & 0x0FFF) == datagram.size() - at;
}

LedPacket readSynchronization(QByteArrayView datagram)
{
    if (datagram.size() != SyncPacketSize)
        return LedPacket::refused("synchronization packet not 49 bytes");
    if (!pduFits(datagram, FramingFlagsAndLength))
        return LedPacket::refused("PDU length not the packet's");
    const int address = big16(datagram, SyncSyncAddress);
    if (address < 1 || address > LastUniverse)
        return LedPacket::refused("synchronization address outside 1 to 63999");
    LedPacket packet;
    packet.kind = LedPacket::Sync;
    packet.universe = address;
    packet.sequence = byteAt(datagram, SyncSequence);
    packet.cid = QUuid::fromRfc4122(datagram.sliced(Cid, 16));
    return packet;
}

LedPacket readData(QByteArrayView datagram)
{
    if (datagram.size() < Slots)
        return LedPacket::refused("data packet shorter than its header");
    if (datagram.size() > Slots + MaxSlots)
        return LedPacket::refused("more than 512 slots");
    if (big32(datagram, FramingVector) != FramingVectorData)
        return LedPacket::refused("unknown framing vector");
    if (!pduFits(datagram, FramingFlagsAndLength) || !pduFits(datagram, DmpFlagsAndLength))
        return LedPacket::refused("PDU length not the packet's");
    if (byteAt(datagram, DmpVector) != DmpVectorSetProperty || byteAt(datagram, AddressAndDataType) != AddressAndDataTypeValue
        || big16(datagram, FirstPropertyAddress) != 0 || big16(datagram, AddressIncrement) != 1)
        return LedPacket::refused("DMP layer not a set of slots from 0");
    if (big16(datagram, PropertyValueCount) != datagram.size() - StartCode)
        return LedPacket::refused("property value count not the packet's");
    if (byteAt(datagram, Priority) > HighestPriority)
        return LedPacket::refused("priority above 200");
    const int universe = big16(datagram, Universe);
    if (universe < 1 || universe > LastUniverse)
        return LedPacket::refused("universe outside 1 to 63999");
    const int syncAddress = big16(datagram, SyncAddress);
    if (syncAddress > LastUniverse)
        return LedPacket::refused("synchronization address above 63999");
    // Well formed from here on.
    if (byteAt(datagram, Options) & StreamTerminated)
        return LedPacket::ignored("stream terminated");
    if (byteAt(datagram, StartCode) != 0)
        return LedPacket::ignored("start code other than 0");

    LedPacket packet;
    packet.kind = LedPacket::Data;
    packet.universe = universe;
    packet.sequence = byteAt(datagram, DataSequence);
    packet.syncAddress = syncAddress;
    packet.cid = QUuid::fromRfc4122(datagram.sliced(Cid, 16));
    const QByteArrayView name = datagram.sliced(SourceName, SourceNameSize);
    const qsizetype end = name.indexOf('\0');
    packet.sourceName = end < 0 ? name : name.first(end);
    packet.data = datagram.sliced(Slots);
    return packet;
}

} // namespace

LedPacket readE131Packet(QByteArrayView datagram)
{
    // The root layer, and the framing layer's flags, length and vector.
    if (datagram.size() < FramingVector + 4)
        return LedPacket::refused("shorter than the root layer");
    if (big16(datagram, PreambleSize) != 0x0010 || big16(datagram, PostambleSize) != 0
        || datagram.sliced(PacketIdentifier, sizeof Identifier) != QByteArrayView(Identifier, sizeof Identifier))
        return LedPacket::refused("not ACN (no ASC-E1.17 identifier)");
    if (!pduFits(datagram, RootFlagsAndLength))
        return LedPacket::refused("PDU length not the packet's");
    const quint32 rootVector = big32(datagram, RootVector);
    if (rootVector == RootVectorData)
        return readData(datagram);
    if (rootVector != RootVectorExtended)
        return LedPacket::refused("unknown root vector");
    const quint32 framingVector = big32(datagram, FramingVector);
    if (framingVector == FramingVectorSynchronization)
        return readSynchronization(datagram);
    if (framingVector == FramingVectorDiscovery)
        return LedPacket::ignored("universe discovery");
    return LedPacket::refused("unknown framing vector");
}
