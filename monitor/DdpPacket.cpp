#include "DdpPacket.h"

namespace {

// Places of the header fields, counted from the datagram's first byte.
constexpr qsizetype Flags = 0;
constexpr qsizetype SequenceNumber = 1;
constexpr qsizetype DataType = 2;
constexpr qsizetype Destination = 3;
constexpr qsizetype DataOffset = 4;
constexpr qsizetype DataLength = 8;
constexpr qsizetype HeaderSize = 10;
constexpr qsizetype TimecodeSize = 4;  // follows the header when the flag says so

// Flags: the version in the top two bits, then the flags below.
constexpr quint8 VersionMask = 0xC0;
constexpr quint8 Version1 = 0x40;
constexpr quint8 Timecode = 0x10;
constexpr quint8 Storage = 0x08;
constexpr quint8 Reply = 0x04;
constexpr quint8 Query = 0x02;
constexpr quint8 Push = 0x01;

// Data types: undefined (taken as RGB), RGB as senders wrote it before the
// types had bit sizes, and type RGB (001) of 8 bits (011).
constexpr quint8 UndefinedType = 0x00;
constexpr quint8 OldRgbType = 0x01;
constexpr quint8 Rgb8Type = 0x0B;

constexpr quint8 ReservedDestination = 0;
constexpr quint8 DefaultOutputDevice = 1;
constexpr quint8 AllDevices = 255;

quint8 byteAt(QByteArrayView datagram, qsizetype at)
{
    return static_cast<quint8>(datagram[at]);
}

} // namespace

LedPacket readDdpPacket(QByteArrayView datagram)
{
    if (datagram.size() < HeaderSize)
        return LedPacket::refused("shorter than the header");
    const quint8 flags = byteAt(datagram, Flags);
    if ((flags & VersionMask) != Version1)
        return LedPacket::refused("not DDP version 1");
    const qsizetype headerSize = HeaderSize + (flags & Timecode ? TimecodeSize : 0);
    if (datagram.size() < headerSize)
        return LedPacket::refused("shorter than the header");
    const quint8 destination = byteAt(datagram, Destination);
    if (destination == ReservedDestination)
        return LedPacket::refused("destination 0, reserved");
    const qint64 offset = qint64(byteAt(datagram, DataOffset)) << 24 | byteAt(datagram, DataOffset + 1) << 16
                          | byteAt(datagram, DataOffset + 2) << 8 | byteAt(datagram, DataOffset + 3);
    const qsizetype length = byteAt(datagram, DataLength) << 8 | byteAt(datagram, DataLength + 1);
    if (length > datagram.size() - headerSize)
        return LedPacket::refused("data length past the packet's end");
    // Well formed from here on.
    if (flags & (Query | Reply))
        return LedPacket::ignored("query or reply");
    if (flags & Storage)
        return LedPacket::ignored("storage");
    if (destination != DefaultOutputDevice && destination != AllDevices)
        return LedPacket::ignored("destination other than the display");
    const quint8 type = byteAt(datagram, DataType);
    if (type != UndefinedType && type != OldRgbType && type != Rgb8Type)
        return LedPacket::ignored("data type other than RGB, 8 bits");

    LedPacket packet;
    packet.kind = LedPacket::Data;
    packet.sequence = byteAt(datagram, SequenceNumber) & 0x0F;
    packet.offset = offset;
    packet.push = flags & Push;
    packet.data = datagram.sliced(headerSize, length);
    return packet;
}
