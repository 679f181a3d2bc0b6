#include "DdpSink.h"

#include "OutputKind.h"
#include "OutputOptions.h"

#include <algorithm>
#include <cstring>

namespace {

// Offsets of the header fields of a DDP packet.
constexpr int Flags = 0;
constexpr int SequenceNumber = 1;
constexpr int DataType = 2;
constexpr int DestinationId = 3;
constexpr int DataOffset = 4;
constexpr int DataLength = 8;
constexpr int Data = 10;

constexpr uint8_t Version1 = 0x40;
constexpr uint8_t Push = 0x01;
// Type RGB (001), 8 bits per colour (011).
constexpr uint8_t Rgb8 = 0x0B;
constexpr uint8_t DefaultOutputDevice = 1;

} // namespace

TDdpSink::TDdpSink(const QHostAddress& Host, quint16 Port)
    : TLedSink(Host.protocol())
    , FHost(Host)
    , FPort(Port)
{
    FPacket[DataType] = Rgb8;
    FPacket[DestinationId] = DefaultOutputDevice;
}

void TDdpSink::QueueFrame(const QByteArray& Pixels)
{
    int offset = 0;
    do {
        const int length = std::min<int>(MaxDataLength, Pixels.size() - offset);
        const bool last = offset + length == Pixels.size();
        // 1 to 15; 0 would mean the receiver should not check the order.
        FSequenceNumber = FSequenceNumber % 15 + 1;
        FPacket[Flags] = static_cast<char>(Version1 | (last ? Push : 0));
        FPacket[SequenceNumber] = static_cast<char>(FSequenceNumber);
        for (int byte = 0; byte < 4; ++byte)
            FPacket[DataOffset + byte] = static_cast<char>(offset >> (24 - 8 * byte) & 0xFF);
        FPacket[DataLength] = static_cast<char>(length >> 8);
        FPacket[DataLength + 1] = static_cast<char>(length & 0xFF);
        std::memcpy(&FPacket[Data], Pixels.constData() + offset, length);
        Queue(FPacket.data(), Data + length, FHost, FPort);
        offset += length;
    } while (offset < Pixels.size());
}

QString TDdpSink::name() const
{
    if (FHost.protocol() == QAbstractSocket::IPv6Protocol)
        return QStringLiteral("DDP to [%1]:%2").arg(FHost.toString()).arg(FPort);
    return QStringLiteral("DDP to %1:%2").arg(FHost.toString()).arg(FPort);
}

namespace DotTicker {

OutputKind ddpOutputKind()
{
    return {
        .name = QStringLiteral("ddp"),
        .title = QStringLiteral("DDP"),
        .target = OutputKind::Target::HostAndPort,
        .defaultPort = TDdpSink::DefaultPort,
        .families = {QAbstractSocket::IPv4Protocol, QAbstractSocket::IPv6Protocol},
        .help = QStringLiteral("Sends DDP to HOST."),
        .options = {},
        .read = [](const OutputOptions& options) -> SinkFactory {
            if (!options.isSet(QStringLiteral("ddp")))
                return {};
            return [](const OutputTarget& target) { return std::make_unique<TDdpSink>(target.host, target.port); };
        },
    };
}

} // namespace DotTicker
