#pragma once

// Packets of the three LED protocols, built field by field from the published
// layouts, for the monitor's tests to send or to spoil.

#include <QByteArray>
#include <QUuid>

namespace packets {

inline void put16(QByteArray& packet, qsizetype at, int value)
{
    packet[at] = char(value >> 8 & 0xFF);
    packet[at + 1] = char(value & 0xFF);
}

inline void put32(QByteArray& packet, qsizetype at, quint32 value)
{
    put16(packet, at, int(value >> 16));
    put16(packet, at + 2, int(value & 0xFFFF));
}

const QUuid TestCid(QStringLiteral("{6f2a1c55-0d3e-4b8a-9c11-5e2f7a9b3d40}"));

// An E1.31 data packet: root layer (16 + 22 bytes), framing layer (77),
// DMP layer (10), the start code and the values.
inline QByteArray e131Data(int universe, int sequence, const QByteArray& values, int syncAddress = 0,
                           const QByteArray& sourceName = "test source", const QUuid& cid = TestCid)
{
    QByteArray packet(126 + values.size(), '\0');
    put16(packet, 0, 0x0010);                          // preamble size
    packet.replace(4, 12, QByteArray("ASC-E1.17\0\0\0", 12));
    put16(packet, 16, 0x7000 | int(packet.size() - 16));
    put32(packet, 18, 0x00000004);                     // VECTOR_ROOT_E131_DATA
    packet.replace(22, 16, cid.toRfc4122());
    put16(packet, 38, 0x7000 | int(packet.size() - 38));
    put32(packet, 40, 0x00000002);                     // VECTOR_E131_DATA_PACKET
    packet.replace(44, sourceName.size(), sourceName);
    packet[108] = char(100);                           // priority
    put16(packet, 109, syncAddress);
    packet[111] = char(sequence);
    put16(packet, 113, universe);
    put16(packet, 115, 0x7000 | int(packet.size() - 115));
    packet[117] = char(0x02);                          // VECTOR_DMP_SET_PROPERTY
    packet[118] = char(0xA1);
    put16(packet, 121, 1);                             // address increment
    put16(packet, 123, int(values.size() + 1));
    packet.replace(126, values.size(), values);
    return packet;
}

// An E1.31 synchronization packet: root layer and a framing layer of 11 bytes.
inline QByteArray e131Sync(int syncAddress, int sequence, const QUuid& cid = TestCid)
{
    QByteArray packet(49, '\0');
    put16(packet, 0, 0x0010);
    packet.replace(4, 12, QByteArray("ASC-E1.17\0\0\0", 12));
    put16(packet, 16, 0x7000 | 33);
    put32(packet, 18, 0x00000008);                     // VECTOR_ROOT_E131_EXTENDED
    packet.replace(22, 16, cid.toRfc4122());
    put16(packet, 38, 0x7000 | 11);
    put32(packet, 40, 0x00000001);                     // VECTOR_E131_EXTENDED_SYNCHRONIZATION
    packet[44] = char(sequence);
    put16(packet, 45, syncAddress);
    return packet;
}

// ArtDmx: ID, OpCode 0x5000 low byte first, protocol version 14, sequence,
// physical, SubUni, Net, a big-endian length and the channels.
inline QByteArray artDmx(int portAddress, int sequence, const QByteArray& channels)
{
    QByteArray packet("Art-Net\0", 8);
    packet += QByteArray("\x00\x50\x00\x0e", 4);
    packet += char(sequence);
    packet += char(0);
    packet += char(portAddress & 0xFF);
    packet += char(portAddress >> 8 & 0x7F);
    packet += char(channels.size() >> 8);
    packet += char(channels.size() & 0xFF);
    return packet + channels;
}

inline QByteArray artSync()
{
    return QByteArray("Art-Net\0\x00\x52\x00\x0e\x00\x00", 14);
}

// DDP: flags (version 1, push), sequence, data type RGB 8 bits, destination 1,
// a 32-bit offset and a 16-bit length, big-endian, then the data.
inline QByteArray ddp(quint32 offset, const QByteArray& data, bool push, int sequence = 0)
{
    QByteArray packet(10, '\0');
    packet[0] = char(0x40 | (push ? 0x01 : 0));
    packet[1] = char(sequence);
    packet[2] = char(0x0B);
    packet[3] = char(1);
    put32(packet, 4, offset);
    put16(packet, 8, int(data.size()));
    return packet + data;
}

} // namespace packets
