#include "FrameAssembler.h"
#include "PacketBuilders.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <vector>

using namespace packets;

namespace {

// An assembler and the frames it showed.
struct Monitored
{
    Monitored(FrameAssembler::Protocol protocol, int columns, int rows, int firstUniverse = 1,
              const TDotMapping& mapping = TDotMapping())
        : assembler(protocol, columns, rows, mapping, firstUniverse)
    {
        QObject::connect(&assembler, &FrameAssembler::frameReady, [this](const QImage& frame) { frames.push_back(frame); });
    }

    void send(const QByteArray& datagram, qint64 milliseconds = 0, const QHostAddress& host = QHostAddress::LocalHost,
              quint16 port = 40000)
    {
        assembler.receive(datagram, host, port, milliseconds);
    }

    const ReceiveCounts::Stream& row(const QString& name) const
    {
        for (const ReceiveCounts::Stream& stream : assembler.counts().streams()) {
            if (stream.name == name)
                return stream;
        }
        throw std::runtime_error("no row " + name.toStdString());
    }

    FrameAssembler assembler;
    std::vector<QImage> frames;
};

// Random LED colours, one pixel a LED.
QImage randomDots(int columns, int rows, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage dots(columns, rows, QImage::Format_RGB32);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            dots.setPixel(column, row, 0xFF000000 | random.bounded(0x1000000));
    }
    return dots;
}

// The frame a sign's show would hand its outputs for these dots.
DotTicker::DotFrame dotFrame(const QImage& dots)
{
    DotTicker::DotFrame frame(dots.width(), dots.height(), 0, 0);
    for (int row = 0; row < dots.height(); ++row)
        for (int column = 0; column < dots.width(); ++column)
            frame.setDot(column, row, dots.pixel(column, row), 0, 0);
    return frame;
}

// A frame's strip as the protocol's packets: universes of 510 bytes from the
// first, or DDP packets of 1440 bytes with the push flag on the last, each
// with the next sequence number.
std::vector<QByteArray> packetsOf(FrameAssembler::Protocol protocol, const QByteArray& strip, int firstUniverse,
                                  int sequence)
{
    std::vector<QByteArray> datagrams;
    const int size = protocol == FrameAssembler::Ddp ? 1440 : 510;
    for (qsizetype at = 0, index = 0; at < strip.size(); at += size, ++index) {
        const QByteArray part = strip.mid(at, size);
        if (protocol == FrameAssembler::E131)
            datagrams.push_back(e131Data(firstUniverse + int(index), sequence, part));
        else if (protocol == FrameAssembler::ArtNet)
            datagrams.push_back(artDmx(firstUniverse + int(index), sequence, part));
        else
            datagrams.push_back(ddp(quint32(at), part, at + size >= strip.size(), (sequence + int(index) - 1) % 15 + 1));
    }
    return datagrams;
}

QByteArray leds(int count, char value)
{
    return QByteArray(3 * count, value);
}

QRgb gray(int value)
{
    return qRgb(value, value, value);
}

} // namespace

class FrameAssemblerMapping : public testing::TestWithParam<FrameAssembler::Protocol>
{
};

// What the sign's mapping puts on the strip, the monitor puts back where it
// was: every wiring, every colour order, sizes of one LED, one universe and
// several, the last universe or packet part full.
TEST_P(FrameAssemblerMapping, PutsEveryLedBackWhereTheSignTookItFrom)
{
    const FrameAssembler::Protocol protocol = GetParam();
    const int firstUniverse = protocol == FrameAssembler::ArtNet ? 0x7F0 : 3;
    quint32 seed = 1;
    for (const QSize size : {QSize(1, 1), QSize(7, 5), QSize(37, 14)}) {
        for (const auto order : {TDotMapping::RowMajor, TDotMapping::ColumnMajor}) {
            for (const bool serpentine : {false, true}) {
                for (const auto origin : {TDotMapping::TopLeft, TDotMapping::TopRight, TDotMapping::BottomLeft,
                                          TDotMapping::BottomRight}) {
                    for (const auto colorOrder : {TDotMapping::RGB, TDotMapping::GRB, TDotMapping::BGR}) {
                        TDotMapping mapping;
                        mapping.Order = order;
                        mapping.Serpentine = serpentine;
                        mapping.Origin = origin;
                        mapping.ColorOrder = colorOrder;
                        const QImage dots = randomDots(size.width(), size.height(), seed++);
                        Monitored monitored(protocol, size.width(), size.height(), firstUniverse, mapping);
                        for (const QByteArray& datagram : packetsOf(protocol, mapping.Pixels(dotFrame(dots)), firstUniverse, 1))
                            monitored.send(datagram);
                        SCOPED_TRACE(testing::Message() << size.width() << " × " << size.height() << ", order " << order
                                     << ", serpentine " << serpentine << ", origin " << origin << ", colours " << colorOrder);
                        ASSERT_EQ(monitored.frames.size(), 1u);
                        EXPECT_EQ(monitored.frames[0], dots);
                        EXPECT_EQ(monitored.assembler.frame(), dots);
                        EXPECT_EQ(monitored.assembler.counts().incompleteFrames(), 0);
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FrameAssembler, FrameAssemblerMapping,
                         testing::Values(FrameAssembler::E131, FrameAssembler::ArtNet, FrameAssembler::Ddp),
                         [](const testing::TestParamInfo<FrameAssembler::Protocol>& info) {
                             return std::string(info.param == FrameAssembler::E131     ? "E131"
                                                : info.param == FrameAssembler::ArtNet ? "ArtNet"
                                                                                       : "Ddp");
                         });

TEST(FrameAssembler, IsBlackBeforeTheFirstFrame)
{
    Monitored monitored(FrameAssembler::E131, 4, 3);
    QImage black(4, 3, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_EQ(monitored.assembler.frame(), black);
}

// 200 LEDs: universes 1 (170 LEDs) and 2 (30).
TEST(FrameAssembler, ShowsAFrameOnceEveryUniverseCame)
{
    Monitored monitored(FrameAssembler::E131, 20, 10);
    monitored.send(e131Data(1, 1, leds(170, 0x40)));
    EXPECT_TRUE(monitored.frames.empty());
    monitored.send(e131Data(2, 1, leds(30, 0x50)));
    ASSERT_EQ(monitored.frames.size(), 1u);
    EXPECT_EQ(monitored.frames[0].pixel(9, 8), gray(0x40)) << "LED 169";
    EXPECT_EQ(monitored.frames[0].pixel(10, 8), gray(0x50)) << "LED 170";
    EXPECT_EQ(monitored.assembler.counts().frames(), 1);
    EXPECT_EQ(monitored.assembler.counts().incompleteFrames(), 0);
    EXPECT_EQ(monitored.row(QStringLiteral("universe 1")).frames, 1);
    EXPECT_EQ(monitored.row(QStringLiteral("universe 2")).frames, 1);
}

// Universe 1 again before universe 2 came: what came is shown, and counted
// as incomplete; the frame after it is whole again.
TEST(FrameAssembler, ShowsWhatCameWhenAUniverseComesAgain)
{
    Monitored monitored(FrameAssembler::E131, 20, 10);
    monitored.send(e131Data(1, 1, leds(170, 0x40)));
    monitored.send(e131Data(1, 2, leds(170, 0x41)));
    ASSERT_EQ(monitored.frames.size(), 1u);
    EXPECT_EQ(monitored.frames[0].pixel(0, 0), gray(0x40));
    EXPECT_EQ(monitored.frames[0].pixel(10, 8), gray(0)) << "universe 2 never came";
    monitored.send(e131Data(2, 2, leds(30, 0x51)));
    ASSERT_EQ(monitored.frames.size(), 2u);
    EXPECT_EQ(monitored.frames[1].pixel(0, 0), gray(0x41));
    EXPECT_EQ(monitored.frames[1].pixel(10, 8), gray(0x51));
    EXPECT_EQ(monitored.assembler.counts().frames(), 2);
    EXPECT_EQ(monitored.assembler.counts().incompleteFrames(), 1);
    EXPECT_EQ(monitored.row(QStringLiteral("universe 1")).frames, 2);
    EXPECT_EQ(monitored.row(QStringLiteral("universe 2")).frames, 1);
}

// Data naming synchronization universe 9 waits for its synchronization packet
// once one has come, as long as they keep coming; four seconds without one
// and universes show as they come again.
TEST(FrameAssembler, HoldsUniversesForTheirSynchronization)
{
    Monitored monitored(FrameAssembler::E131, 20, 10);
    monitored.send(e131Data(1, 1, leds(170, 1), 9), 0);
    monitored.send(e131Data(2, 1, leds(30, 1), 9), 0);
    ASSERT_EQ(monitored.frames.size(), 1u) << "no synchronization packet yet";
    monitored.send(e131Sync(9, 1), 0);
    EXPECT_EQ(monitored.frames.size(), 1u) << "nothing new to show";

    monitored.send(e131Data(1, 2, leds(170, 2), 9), 1000);
    monitored.send(e131Data(2, 2, leds(30, 2), 9), 1000);
    monitored.send(e131Data(1, 3, leds(170, 3), 9), 1000);
    EXPECT_EQ(monitored.frames.size(), 1u) << "held";
    monitored.send(e131Sync(9, 2), 1000);
    ASSERT_EQ(monitored.frames.size(), 2u);
    EXPECT_EQ(monitored.frames[1].pixel(0, 0), gray(3));
    EXPECT_EQ(monitored.frames[1].pixel(10, 8), gray(2));

    monitored.send(e131Data(1, 4, leds(170, 4), 9), 5000);
    EXPECT_EQ(monitored.frames.size(), 2u) << "4 s since the last synchronization: still held";
    monitored.send(e131Data(2, 4, leds(30, 4), 9), 5001);
    ASSERT_EQ(monitored.frames.size(), 3u) << "4.001 s: shown as it came";
    EXPECT_EQ(monitored.frames[2].pixel(10, 8), gray(4));
    EXPECT_EQ(monitored.row(QStringLiteral("sync universe 9")).syncPackets, 2);
    EXPECT_EQ(monitored.assembler.counts().incompleteFrames(), 0);
}

// A synchronization packet shows only what came since the last frame; one
// for a universe the data does not name shows nothing.
TEST(FrameAssembler, ShowsAtSynchronizationForTheNamedUniverseOnly)
{
    Monitored monitored(FrameAssembler::E131, 20, 10);
    monitored.send(e131Sync(9, 1));
    EXPECT_EQ(monitored.assembler.counts().ignored(), 1) << "before any data";
    monitored.send(e131Data(1, 1, leds(170, 1), 9));
    monitored.send(e131Data(2, 1, leds(30, 1), 9));
    monitored.send(e131Sync(9, 1));
    monitored.send(e131Data(1, 2, leds(170, 2), 9));
    monitored.send(e131Sync(8, 1));
    EXPECT_EQ(monitored.frames.size(), 1u);
    EXPECT_EQ(monitored.assembler.counts().ignored(), 2);
    monitored.send(e131Sync(9, 2));
    ASSERT_EQ(monitored.frames.size(), 2u);
    EXPECT_EQ(monitored.assembler.counts().incompleteFrames(), 1) << "universe 2 did not come";
}

// Out of order: dropped, its data never shown; numbers skipped: lost.
TEST(FrameAssembler, DropsPacketsOutOfOrderAndCountsLosses)
{
    Monitored monitored(FrameAssembler::E131, 3, 1);
    monitored.send(e131Data(1, 10, leds(3, 10)));
    monitored.send(e131Data(1, 13, leds(3, 13)));
    monitored.send(e131Data(1, 12, leds(3, 12)));
    monitored.send(e131Data(1, 13, leds(3, 99)));
    ASSERT_EQ(monitored.frames.size(), 2u);
    EXPECT_EQ(monitored.assembler.frame().pixel(0, 0), gray(13));
    const ReceiveCounts::Stream& row = monitored.row(QStringLiteral("universe 1"));
    EXPECT_EQ(row.packets, 2);
    EXPECT_EQ(row.outOfOrder, 2);
    EXPECT_EQ(row.lost, 2);

    // Another source starts its own numbers.
    const QUuid other(QStringLiteral("{00000000-0000-4000-8000-000000000001}"));
    monitored.send(e131Data(1, 1, leds(3, 1), 0, "other", other));
    EXPECT_EQ(monitored.frames.size(), 3u);
    EXPECT_EQ(row.outOfOrder, 2);
    EXPECT_EQ(row.lastSource, QStringLiteral("\"other\" 127.0.0.1:40000"));
}

TEST(FrameAssembler, IgnoresUniversesOutsideTheMatrixAndSlotsPastTheUniverse)
{
    Monitored monitored(FrameAssembler::E131, 200, 1, 5);   // universes 5 and 6
    monitored.send(e131Data(4, 1, leds(170, 1)));
    monitored.send(e131Data(7, 1, leds(170, 1)));
    EXPECT_EQ(monitored.assembler.counts().ignored(), 2);
    EXPECT_TRUE(monitored.frames.empty());
    // 512 slots: the last two are no LED's.
    monitored.send(e131Data(5, 1, leds(170, 5) + QByteArray(2, '\x77')));
    monitored.send(e131Data(6, 1, leds(30, 6)));
    ASSERT_EQ(monitored.frames.size(), 1u);
    EXPECT_EQ(monitored.frames[0].pixel(170, 0), gray(6));
}

// A source name can hold anything: what would steer a terminal is not printed.
TEST(FrameAssembler, PrintsSourceNamesSafely)
{
    Monitored monitored(FrameAssembler::E131, 1, 1);
    monitored.send(e131Data(1, 1, leds(1, 1), 0, "sign\x1b[2J\r\nname"));
    const QString source = monitored.row(QStringLiteral("universe 1")).lastSource;
    EXPECT_EQ(source, QStringLiteral("\"sign\uFFFD[2J\uFFFD\uFFFDname\" 127.0.0.1:40000"));
}

// Once ArtSyncs come, universes wait for them; an ArtSync from another
// machine than the ArtDmx shows nothing.
TEST(FrameAssembler, HoldsArtNetUniversesForArtSync)
{
    Monitored monitored(FrameAssembler::ArtNet, 20, 10, 0);
    const QHostAddress sender(QStringLiteral("10.0.0.2"));
    monitored.send(artDmx(0, 1, leds(170, 1)), 0, sender);
    monitored.send(artDmx(1, 1, leds(30, 1)), 0, sender);
    ASSERT_EQ(monitored.frames.size(), 1u);
    monitored.send(artSync(), 0, sender);
    monitored.send(artDmx(0, 2, leds(170, 2)), 10, sender);
    monitored.send(artDmx(1, 2, leds(30, 2)), 10, sender);
    EXPECT_EQ(monitored.frames.size(), 1u);
    monitored.send(artSync(), 20, QHostAddress(QStringLiteral("10.0.0.3")));
    EXPECT_EQ(monitored.frames.size(), 1u);
    monitored.send(artSync(), 20, sender);
    ASSERT_EQ(monitored.frames.size(), 2u);
    EXPECT_EQ(monitored.frames[1].pixel(10, 8), gray(2));
    EXPECT_EQ(monitored.row(QStringLiteral("ArtSync")).syncPackets, 2);
    EXPECT_EQ(monitored.assembler.counts().ignored(), 1);
}

// Sequence 0: the sender does not number its packets, so none is out of order.
TEST(FrameAssembler, TakesArtNetSequenceZeroAsUnnumbered)
{
    Monitored monitored(FrameAssembler::ArtNet, 1, 1, 0);
    for (int packet = 0; packet < 3; ++packet)
        monitored.send(artDmx(0, 0, leds(1, char(packet))));
    EXPECT_EQ(monitored.frames.size(), 3u);
    EXPECT_EQ(monitored.row(QStringLiteral("universe 0")).outOfOrder, 0);
}

// 10 LEDs, 30 bytes: a push shows the strip; one that did not bring every LED
// is incomplete; data past the strip is left out.
TEST(FrameAssembler, ShowsDdpAtThePush)
{
    Monitored monitored(FrameAssembler::Ddp, 10, 1);
    monitored.send(ddp(0, leds(6, 1), false, 1));
    EXPECT_TRUE(monitored.frames.empty());
    monitored.send(ddp(18, leds(6, 2), true, 2));    // LEDs 6 to 11: 10 and 11 are past the strip
    ASSERT_EQ(monitored.frames.size(), 1u);
    EXPECT_EQ(monitored.frames[0].pixel(5, 0), gray(1));
    EXPECT_EQ(monitored.frames[0].pixel(9, 0), gray(2));
    EXPECT_EQ(monitored.assembler.counts().incompleteFrames(), 0);

    monitored.send(ddp(3, leds(2, 3), true, 3));     // LEDs 1 and 2 only
    monitored.send(ddp(0xFFFFFFFF, leds(1, 4), true, 4));
    ASSERT_EQ(monitored.frames.size(), 3u);
    EXPECT_EQ(monitored.frames[1].pixel(0, 0), gray(1));
    EXPECT_EQ(monitored.frames[1].pixel(1, 0), gray(3));
    EXPECT_EQ(monitored.frames[2], monitored.frames[1]);
    EXPECT_EQ(monitored.assembler.counts().incompleteFrames(), 2);
    EXPECT_EQ(monitored.row(QStringLiteral("127.0.0.1:40000")).frames, 3);
}

// Each sender has its own row and its own numbers; a 17th is not followed.
TEST(FrameAssembler, FollowsSixteenDdpSenders)
{
    Monitored monitored(FrameAssembler::Ddp, 1, 1);
    for (quint16 port = 1; port <= 17; ++port)
        monitored.send(ddp(0, leds(1, char(port)), true, 5), 0, QHostAddress::LocalHost, port);
    EXPECT_EQ(monitored.frames.size(), 16u);
    EXPECT_EQ(monitored.assembler.counts().streams().size(), 16u);
    EXPECT_EQ(monitored.assembler.counts().ignored(), 1);
    monitored.send(ddp(0, leds(1, 9), true, 4), 0, QHostAddress::LocalHost, 1);
    EXPECT_EQ(monitored.row(QStringLiteral("127.0.0.1:1")).outOfOrder, 1);
    EXPECT_EQ(monitored.row(QStringLiteral("127.0.0.1:2")).outOfOrder, 0);
}

TEST(FrameAssembler, CountsRefusedPacketsByReason)
{
    Monitored monitored(FrameAssembler::Ddp, 1, 1);
    monitored.send(QByteArray("short"));
    monitored.send(QByteArray("short!"));
    monitored.send(QByteArray(12, '\0'));
    EXPECT_TRUE(monitored.frames.empty());
    EXPECT_EQ(monitored.assembler.counts().refused(), 3);
    EXPECT_TRUE(monitored.assembler.counts().table().contains(
        QStringLiteral("3 refused: 1 not DDP version 1, 2 shorter than the header\n")))
        << monitored.assembler.counts().table().toStdString();
}
