#include "E131Sink.h"

#include "OutputKind.h"
#include "OutputOptions.h"

#include <QSysInfo>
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

// Offsets of the framing layer of a synchronization packet; its root layer
// is the data packet's.
constexpr int SyncSequenceNumber = 44;
constexpr int SyncSynchronizationAddress = 45;
constexpr int SyncReserved = 47;
constexpr int SyncPacketSize = 49;

constexpr uint32_t VECTOR_ROOT_E131_DATA = 0x00000004;
constexpr uint32_t VECTOR_ROOT_E131_EXTENDED = 0x00000008;
constexpr uint32_t VECTOR_E131_DATA_PACKET = 0x00000002;
constexpr uint32_t VECTOR_E131_EXTENDED_SYNCHRONIZATION = 0x00000001;
constexpr uint8_t VECTOR_DMP_SET_PROPERTY = 0x02;
constexpr uint8_t Stream_Terminated = 0x40;

// The namespace of this program's source identifiers.
const QUuid CidNamespace(QStringLiteral("{bcde653b-40c9-4a86-9be6-d443b09fdda1}"));

// A PDU's flags (0x7) and its length from the flags field to the packet's end.
constexpr uint16_t FlagsAndLength(int Length)
{
    return static_cast<uint16_t>(0x7000 | Length);
}

void Put16(char* Packet, int Offset, uint16_t Value)
{
    Packet[Offset] = static_cast<char>(Value >> 8);
    Packet[Offset + 1] = static_cast<char>(Value & 0xFF);
}

void Put32(char* Packet, int Offset, uint32_t Value)
{
    Put16(Packet, Offset, static_cast<uint16_t>(Value >> 16));
    Put16(Packet, Offset + 2, static_cast<uint16_t>(Value & 0xFFFF));
}

void PutRootLayer(char* Packet, uint32_t Vector, const QUuid& Identifier)
{
    Put16(Packet, PreambleSize, 0x0010);
    Put16(Packet, PostambleSize, 0x0000);
    std::memcpy(Packet + AcnPacketIdentifier, "ASC-E1.17\0\0\0", 12);
    Put32(Packet, RootVector, Vector);
    std::memcpy(Packet + Cid, Identifier.toRfc4122().constData(), 16);
}

} // namespace

TE131Sink::TE131Sink(const QHostAddress& Host, quint16 Port, int StartUniverse, int Priority,
                     const QString& SourceName, bool Multicast, int SyncUniverse)
    : TLedSink(Multicast ? QAbstractSocket::IPv4Protocol : Host.protocol())
    , FHost(Host)
    , FPort(Port)
    , FStartUniverse(StartUniverse)
    , FMulticast(Multicast)
    , FSyncUniverse(SyncUniverse)
{
    const QUuid cid = StableCid(SourceName);
    PutRootLayer(FPacket.data(), VECTOR_ROOT_E131_DATA, cid);
    Put32(FPacket.data(), FramingVector, VECTOR_E131_DATA_PACKET);
    // Null-terminated within its 64 bytes.
    const QByteArray name = TrimmedSourceName(SourceName);
    std::memcpy(&FPacket[::SourceName], name.constData(), name.size());
    FPacket[::Priority] = static_cast<char>(Priority);
    Put16(FPacket.data(), SynchronizationAddress, static_cast<uint16_t>(SyncUniverse));
    FPacket[::Options] = 0;
    FPacket[DmpVector] = VECTOR_DMP_SET_PROPERTY;
    FPacket[AddressTypeAndDataType] = static_cast<char>(0xA1);
    Put16(FPacket.data(), FirstPropertyAddress, 0);
    Put16(FPacket.data(), AddressIncrement, 1);
    FPacket[StartCode] = 0;  // dimmer data

    PutRootLayer(FSyncPacket.data(), VECTOR_ROOT_E131_EXTENDED, cid);
    Put16(FSyncPacket.data(), RootFlagsAndLength, FlagsAndLength(SyncPacketSize - RootFlagsAndLength));
    Put16(FSyncPacket.data(), FramingFlagsAndLength, FlagsAndLength(SyncPacketSize - FramingFlagsAndLength));
    Put32(FSyncPacket.data(), FramingVector, VECTOR_E131_EXTENDED_SYNCHRONIZATION);
    Put16(FSyncPacket.data(), SyncSynchronizationAddress, static_cast<uint16_t>(SyncUniverse));
    Put16(FSyncPacket.data(), SyncReserved, 0);
}

TE131Sink::~TE131Sink()
{
    // Three times, as a datagram may be lost; after a frame still going out.
    FPacket[::Options] = static_cast<char>(Stream_Terminated);
    for (int packet = 0; packet < 3; ++packet)
        QueueUniverses(FLastPixels);
}

void TE131Sink::QueueFrame(const QByteArray& Pixels)
{
    FLastPixels = Pixels;
    QueueUniverses(Pixels);
    if (FSyncUniverse != 0)
        QueueSynchronization();
}

void TE131Sink::QueueUniverses(const QByteArray& Pixels)
{
    ++FSequenceNumber;
    FPacket[SequenceNumber] = static_cast<char>(FSequenceNumber);
    for (int first = 0, universe = FStartUniverse; first < Pixels.size(); first += SlotsPerUniverse, ++universe) {
        const int slotCount = std::min<int>(SlotsPerUniverse, Pixels.size() - first);
        const int size = PropertyValues + slotCount;
        Put16(FPacket.data(), RootFlagsAndLength, FlagsAndLength(size - RootFlagsAndLength));
        Put16(FPacket.data(), FramingFlagsAndLength, FlagsAndLength(size - FramingFlagsAndLength));
        Put16(FPacket.data(), ::Universe, static_cast<uint16_t>(universe));
        Put16(FPacket.data(), DmpFlagsAndLength, FlagsAndLength(size - DmpFlagsAndLength));
        Put16(FPacket.data(), PropertyValueCount, static_cast<uint16_t>(1 + slotCount));
        std::memcpy(&FPacket[PropertyValues], Pixels.constData() + first, slotCount);
        Queue(FPacket.data(), size, Destination(universe), FPort);
    }
}

void TE131Sink::QueueSynchronization()
{
    ++FSyncSequenceNumber;
    FSyncPacket[SyncSequenceNumber] = static_cast<char>(FSyncSequenceNumber);
    Queue(FSyncPacket.data(), SyncPacketSize, Destination(FSyncUniverse), FPort);
}

QHostAddress TE131Sink::Destination(int Universe) const
{
    return FMulticast ? MulticastGroup(Universe) : FHost;
}

QString TE131Sink::name() const
{
    if (FMulticast)
        return QStringLiteral("E1.31 multicast from universe %1").arg(FStartUniverse);
    if (FHost.protocol() == QAbstractSocket::IPv6Protocol)
        return QStringLiteral("E1.31 to [%1]:%2").arg(FHost.toString()).arg(FPort);
    return QStringLiteral("E1.31 to %1:%2").arg(FHost.toString()).arg(FPort);
}

QHostAddress TE131Sink::MulticastGroup(int Universe)
{
    return QHostAddress(0xEFFF0000u | static_cast<quint32>(Universe & 0xFFFF));
}

QUuid TE131Sink::StableCid(const QString& SourceName)
{
    QByteArray machine = QSysInfo::machineUniqueId();
    if (machine.isEmpty())
        machine = QSysInfo::machineHostName().toUtf8();
    return QUuid::createUuidV5(CidNamespace, machine + '\n' + SourceName.toUtf8());
}

QByteArray TE131Sink::TrimmedSourceName(const QString& SourceName)
{
    // Each UTF-16 unit is at least one byte of UTF-8: only the first 63
    // units can be kept. A surrogate pair is kept whole or not at all.
    qsizetype units = std::min<qsizetype>(SourceName.size(), MaxSourceNameSize);
    if (units > 0 && SourceName.at(units - 1).isHighSurrogate())
        --units;
    QByteArray utf8 = SourceName.left(units).toUtf8();
    if (utf8.size() > MaxSourceNameSize) {
        // Back to the first byte of the character that passes the limit.
        qsizetype size = MaxSourceNameSize;
        while ((static_cast<uchar>(utf8.at(size)) & 0xC0) == 0x80)
            --size;
        utf8.truncate(size);
    }
    return utf8;
}

namespace DotTicker {

OutputKind e131OutputKind()
{
    constexpr int lastUniverse = 63999;
    return {
        .name = QStringLiteral("sacn"),
        .title = QStringLiteral("E1.31 (sACN)"),
        .target = OutputKind::Target::HostAndPort,
        .defaultPort = TE131Sink::DefaultPort,
        .families = {QAbstractSocket::IPv4Protocol, QAbstractSocket::IPv6Protocol},
        .help = QStringLiteral("Sends E1.31 (sACN) to HOST."),
        .options = {
            {QStringLiteral("multicast"), QStringLiteral("Sends E1.31 to each universe's multicast group, 239.255.<high>.<low>, instead of to a host.")},
            {QStringLiteral("sacn-universe"), QStringLiteral("First E1.31 universe, 1 to 63999 (default 1); 170 LEDs a universe."), QStringLiteral("n")},
            {QStringLiteral("priority"), QStringLiteral("E1.31 priority, 0 to 200 (default 100)."), QStringLiteral("n")},
            {QStringLiteral("source-name"), QStringLiteral("E1.31 source name, cut to 63 bytes (default dotticker-sign). With the machine's id it makes the source's CID, the same run after run."), QStringLiteral("name")},
            {QStringLiteral("sacn-sync"), QStringLiteral("E1.31 synchronization universe, 1 to 63999, one the picture does not use: a synchronization packet follows each frame, so receivers that honour it show all its universes at once."), QStringLiteral("n")},
        },
        .read = [](const OutputOptions& options) -> SinkFactory {
            const bool toHost = options.isSet(QStringLiteral("sacn"));
            const bool multicast = options.isSet(QStringLiteral("multicast"));
            if (toHost && multicast)
                throw OutputError(QStringLiteral("give --sacn HOST or --multicast, not both"));
            const int universe = options.integer(QStringLiteral("sacn-universe"), 1, lastUniverse, 1);
            const int priority = options.integer(QStringLiteral("priority"), 0, 200, 100);
            // The sign's name: the CID of a sign that has always run without
            // a name of its own must stay the same.
            const QString sourceName = options.isSet(QStringLiteral("source-name")) ? options.value(QStringLiteral("source-name"))
                                                                                   : QStringLiteral("dotticker-sign");
            const int syncUniverse = options.integer(QStringLiteral("sacn-sync"), 1, lastUniverse, 0);
            if (syncUniverse != 0 && !toHost && !multicast)
                throw OutputError(QStringLiteral("--sacn-sync needs an E1.31 output: give --sacn HOST or --multicast"));
            // Every LED's universe must exist.
            const int ledsPerUniverse = TE131Sink::SlotsPerUniverse / 3;
            const int universes = (options.leds() + ledsPerUniverse - 1) / ledsPerUniverse;
            if (universe + universes - 1 > lastUniverse)
                throw OutputError(QStringLiteral("--sacn-universe: %1 universes from %2 pass the last, %3")
                                      .arg(universes).arg(universe).arg(lastUniverse));
            if (syncUniverse >= universe && syncUniverse < universe + universes)
                throw OutputError(QStringLiteral("--sacn-sync: universe %1 carries the picture (universes %2 to %3); give one it does not use")
                                      .arg(syncUniverse).arg(universe).arg(universe + universes - 1));
            if (!toHost && !multicast)
                return {};
            return [=](const OutputTarget& target) {
                return std::make_unique<TE131Sink>(target.host, multicast ? TE131Sink::DefaultPort : target.port, universe,
                                                   priority, sourceName, multicast, syncUniverse);
            };
        },
    };
}

} // namespace DotTicker
