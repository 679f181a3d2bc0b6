#include "E131Sink.h"

#include <algorithm>
#include <cstring>

namespace {

// Offsets of the fields of an E1.31 data packet (ANSI E1.31).
constexpr int PreambleSize = 0;
constexpr int PostambleSize = 2;
constexpr int AcnPacketIdentifier = 4;
constexpr int RootFlagsAndLength = 16;
constexpr int RootVector = 18;
constexpr int Cid = 22;
constexpr int FramingFlagsAndLength = 38;
constexpr int FramingVector = 40;
constexpr int SourceName = 44;
constexpr int Priority = 108;
constexpr int SynchronizationAddress = 109;
constexpr int SequenceNumber = 111;
constexpr int Options = 112;
constexpr int Universe = 113;
constexpr int DmpFlagsAndLength = 115;
constexpr int DmpVector = 117;
constexpr int AddressTypeAndDataType = 118;
constexpr int FirstPropertyAddress = 119;
constexpr int AddressIncrement = 121;
constexpr int PropertyValueCount = 123;
constexpr int StartCode = 125;
constexpr int PropertyValues = 126;

constexpr uint32_t VECTOR_ROOT_E131_DATA = 0x00000004;
constexpr uint32_t VECTOR_E131_DATA_PACKET = 0x00000002;
constexpr uint8_t VECTOR_DMP_SET_PROPERTY = 0x02;
constexpr uint8_t Stream_Terminated = 0x40;

// A PDU's flags (0x7) and its length from the flags field to the packet's end.
constexpr uint16_t FlagsAndLength(int Length)
{
    return static_cast<uint16_t>(0x7000 | Length);
}

} // namespace

TE131Sink::TE131Sink(const QHostAddress& Host, quint16 Port, int StartUniverse, int Priority,
                     const QString& SourceName, bool Multicast)
    : FHost(Host)
    , FPort(Port)
    , FStartUniverse(StartUniverse)
    , FMulticast(Multicast)
{
    Put16(PreambleSize, 0x0010);
    Put16(PostambleSize, 0x0000);
    std::memcpy(&FPacket[AcnPacketIdentifier], "ASC-E1.17\0\0\0", 12);
    Put16(RootVector, VECTOR_ROOT_E131_DATA >> 16);
    Put16(RootVector + 2, VECTOR_ROOT_E131_DATA & 0xFFFF);
    // A component identifier of its own for every run.
    const QByteArray cid = QUuid::createUuid().toRfc4122();
    std::memcpy(&FPacket[::Cid], cid.constData(), 16);

    Put16(FramingVector, VECTOR_E131_DATA_PACKET >> 16);
    Put16(FramingVector + 2, VECTOR_E131_DATA_PACKET & 0xFFFF);
    // Null-terminated within its 64 bytes; a cut never splits a character.
    QString name = SourceName;
    while (name.toUtf8().size() > 63)
        name.chop(name.back().isLowSurrogate() ? 2 : 1);
    const QByteArray utf8 = name.toUtf8();
    std::memcpy(&FPacket[::SourceName], utf8.constData(), utf8.size());
    FPacket[::Priority] = static_cast<char>(Priority);
    Put16(SynchronizationAddress, 0);
    FPacket[::Options] = 0;

    FPacket[DmpVector] = VECTOR_DMP_SET_PROPERTY;
    FPacket[AddressTypeAndDataType] = static_cast<char>(0xA1);
    Put16(FirstPropertyAddress, 0);
    Put16(AddressIncrement, 1);
    FPacket[StartCode] = 0;  // dimmer data
}

TE131Sink::~TE131Sink()
{
    // Three times, as a datagram may be lost.
    FPacket[::Options] = static_cast<char>(Stream_Terminated);
    for (int packet = 0; packet < 3; ++packet)
        SendUniverses(FLastPixels);
}

bool TE131Sink::Send(const QByteArray& Pixels)
{
    FLastPixels = Pixels;
    return SendUniverses(Pixels);
}

bool TE131Sink::SendUniverses(const QByteArray& Pixels)
{
    ++FSequenceNumber;
    FPacket[SequenceNumber] = static_cast<char>(FSequenceNumber);
    for (int first = 0, universe = FStartUniverse; first < Pixels.size(); first += SlotsPerUniverse, ++universe) {
        const int slotCount = std::min<int>(SlotsPerUniverse, Pixels.size() - first);
        const int size = PropertyValues + slotCount;
        Put16(RootFlagsAndLength, FlagsAndLength(size - RootFlagsAndLength));
        Put16(FramingFlagsAndLength, FlagsAndLength(size - FramingFlagsAndLength));
        Put16(::Universe, static_cast<uint16_t>(universe));
        Put16(DmpFlagsAndLength, FlagsAndLength(size - DmpFlagsAndLength));
        Put16(PropertyValueCount, static_cast<uint16_t>(1 + slotCount));
        std::memcpy(&FPacket[PropertyValues], Pixels.constData() + first, slotCount);
        if (!SendDatagram(FPacket.data(), size, FMulticast ? MulticastGroup(universe) : FHost, FPort))
            return false;
    }
    return true;
}

QString TE131Sink::Name() const
{
    if (FMulticast)
        return QStringLiteral("E1.31 multicast from universe %1").arg(FStartUniverse);
    return QStringLiteral("E1.31 to %1:%2").arg(FHost.toString()).arg(FPort);
}

QHostAddress TE131Sink::MulticastGroup(int Universe)
{
    return QHostAddress(0xEFFF0000u | static_cast<quint32>(Universe & 0xFFFF));
}

void TE131Sink::Put16(int Offset, uint16_t Value)
{
    FPacket[Offset] = static_cast<char>(Value >> 8);
    FPacket[Offset + 1] = static_cast<char>(Value & 0xFF);
}
