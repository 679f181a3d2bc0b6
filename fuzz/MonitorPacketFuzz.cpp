// The LED monitor's packet readers and frame assembler under libFuzzer. The
// input is a matrix and a stream of datagrams:
//   byte 0: the protocol (E1.31, Art-Net, DDP), byte 1: columns - 1 (to 40),
//   byte 2: rows - 1 (to 12), byte 3: the wiring (order, serpentine, origin,
//   colour order); then datagrams, each a big-endian 16-bit length, a byte
//   whose low 7 bits move the clock on by 64 ms steps and whose top bit
//   picks one of two senders, and the datagram.
// Every reader's data must lie inside its datagram, every frame must be the
// matrix's size, and the frames counted must be the frames shown.
#include "ArtNetPacket.h"
#include "DdpPacket.h"
#include "E131Packet.h"
#include "FrameAssembler.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void checkInside(const LedPacket& packet, QByteArrayView datagram)
{
    if (packet.kind != LedPacket::Data)
        return;
    if (packet.data.data() < datagram.data() || packet.data.data() + packet.data.size() > datagram.data() + datagram.size())
        std::abort();
    if (!packet.sourceName.isEmpty()
        && (packet.sourceName.data() < datagram.data()
            || packet.sourceName.data() + packet.sourceName.size() > datagram.data() + datagram.size()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 4)
        return 0;
    const auto protocol = static_cast<FrameAssembler::Protocol>(Data[0] % 3);
    const int columns = 1 + Data[1] % 40;
    const int rows = 1 + Data[2] % 12;
    TDotMapping mapping;
    mapping.Order = Data[3] & 1 ? TDotMapping::ColumnMajor : TDotMapping::RowMajor;
    mapping.Serpentine = Data[3] & 2;
    mapping.Origin = static_cast<TDotMapping::TCorner>(Data[3] >> 2 & 3);
    mapping.ColorOrder = static_cast<TDotMapping::TColorOrder>((Data[3] >> 4) % 3);

    FrameAssembler assembler(protocol, columns, rows, mapping, protocol == FrameAssembler::E131 ? 1 : 0);
    qint64 shown = 0;
    QObject::connect(&assembler, &FrameAssembler::frameReady, [&](const QImage& frame) {
        if (frame.width() != columns || frame.height() != rows)
            std::abort();
        ++shown;
    });
    const QHostAddress senders[] = {QHostAddress(QStringLiteral("192.0.2.1")), QHostAddress(QStringLiteral("::1"))};
    qint64 milliseconds = 0;
    size_t at = 4;
    while (at + 3 <= Size) {
        const size_t length = std::min<size_t>(size_t(Data[at]) << 8 | Data[at + 1], Size - at - 3);
        const uint8_t step = Data[at + 2];
        const QByteArrayView datagram(reinterpret_cast<const char*>(Data + at + 3), qsizetype(length));
        at += 3 + length;
        milliseconds += 64 * (step & 0x7F);

        checkInside(readE131Packet(datagram), datagram);
        checkInside(readArtNetPacket(datagram), datagram);
        checkInside(readDdpPacket(datagram), datagram);
        assembler.receive(datagram, senders[step >> 7], 5568, milliseconds);
    }
    if (assembler.counts().frames() != shown || assembler.frame().size() != QSize(columns, rows))
        std::abort();
    return 0;
}
