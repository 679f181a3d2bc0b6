// The network output's own senders into the monitor's receiver, on loopback.
#include "CommandError.h"
#include "PacketBuilders.h"
#include "UdpReceiver.h"

#include <DotTicker/ArtNetSink.h>
#include <DotTicker/DdpSink.h>
#include <DotTicker/DotFrame.h>
#include <DotTicker/E131Sink.h>

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QThread>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// However busy the machine, a datagram on loopback comes long before this.
constexpr int WaitMilliseconds = 30000;

QImage randomDots(int columns, int rows, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage dots(columns, rows, QImage::Format_RGB32);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            dots.setPixel(column, row, 0xFF000000 | random.bounded(0x1000000));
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

// A receiver and the frames it showed, waited for by count.
struct Receiving
{
    explicit Receiving(const MonitorOptions& options)
        : receiver(options)
    {
        QObject::connect(&receiver, &UdpReceiver::frameReady, [this](const QImage& frame) { frames.push_back(frame); });
        receiver.start();
    }

    bool waitForFrames(size_t count)
    {
        QDeadlineTimer deadline(WaitMilliseconds);
        QSignalSpy spy(&receiver, &UdpReceiver::frameReady);
        while (frames.size() < count && !deadline.hasExpired())
            spy.wait(int(std::max<qint64>(1, deadline.remainingTime())));
        return frames.size() >= count;
    }

    const ReceiveCounts::Stream& row(const QString& name)
    {
        for (const ReceiveCounts::Stream& stream : receiver.assembler().counts().streams())
            if (stream.name == name)
                return stream;
        throw std::runtime_error("no row " + name.toStdString());
    }

    UdpReceiver receiver;
    std::vector<QImage> frames;
};

MonitorOptions options(FrameAssembler::Protocol protocol, int columns, int rows, const TDotMapping& mapping)
{
    MonitorOptions options;
    options.protocol = protocol;
    options.columns = columns;
    options.rows = rows;
    options.mapping = mapping;
    options.universe = protocol == FrameAssembler::ArtNet ? 0 : 1;
    return options;
}

TDotMapping wiring(TDotMapping::TOrder order, bool serpentine, TDotMapping::TCorner origin, TDotMapping::TColorOrder colors)
{
    TDotMapping mapping;
    mapping.Order = order;
    mapping.Serpentine = serpentine;
    mapping.Origin = origin;
    mapping.ColorOrder = colors;
    return mapping;
}

} // namespace

// 37 × 14 LEDs: two DDP packets a frame, pushed.
TEST(UdpReceiver, ShowsWhatTheDdpSinkSends)
{
    const TDotMapping mapping = wiring(TDotMapping::ColumnMajor, true, TDotMapping::TopRight, TDotMapping::GRB);
    Receiving receiving(options(FrameAssembler::Ddp, 37, 14, mapping));
    TDdpSink sink(QHostAddress::LocalHost, receiving.receiver.port());
    const std::vector<QImage> sent = {randomDots(37, 14, 1), randomDots(37, 14, 2)};
    for (const QImage& dots : sent)
        sink.send(mapping.Pixels(dotFrame(dots)));
    ASSERT_TRUE(receiving.waitForFrames(2));
    EXPECT_EQ(receiving.frames, sent);
    const ReceiveCounts::Stream& row = receiving.receiver.assembler().counts().streams().at(0);
    EXPECT_EQ(row.packets, 4);
    EXPECT_EQ(row.frames, 2);
    EXPECT_EQ(row.outOfOrder + row.lost, 0);
}

// Four universes a frame and a synchronization packet after them: the first
// frame shows as its universes come, the second at its synchronization.
TEST(UdpReceiver, ShowsWhatTheE131SinkSendsSynchronized)
{
    const TDotMapping mapping = wiring(TDotMapping::RowMajor, true, TDotMapping::BottomLeft, TDotMapping::BGR);
    Receiving receiving(options(FrameAssembler::E131, 37, 14, mapping));
    const std::vector<QImage> sent = {randomDots(37, 14, 3), randomDots(37, 14, 4)};
    {
        TE131Sink sink(QHostAddress::LocalHost, receiving.receiver.port(), 1, 100, QStringLiteral("監視"), false, 9);
        for (const QImage& dots : sent)
            sink.send(mapping.Pixels(dotFrame(dots)));
        ASSERT_TRUE(receiving.waitForFrames(2));
    }
    EXPECT_EQ(receiving.frames, sent);
    EXPECT_EQ(receiving.row(QStringLiteral("sync universe 9")).syncPackets, 2);
    EXPECT_TRUE(receiving.row(QStringLiteral("universe 4")).lastSource.startsWith(QStringLiteral("\"監視\" 127.0.0.1:")));
    EXPECT_EQ(receiving.receiver.assembler().counts().incompleteFrames(), 0);
}

// Art-Net has its one port: a loopback address of this test's own keeps it
// apart from any other listener on the machine.
TEST(UdpReceiver, ShowsWhatTheArtNetSinkSendsAtArtSync)
{
    const QHostAddress address(QStringLiteral("127.64.31.1"));
    const TDotMapping mapping = wiring(TDotMapping::ColumnMajor, false, TDotMapping::BottomRight, TDotMapping::RGB);
    MonitorOptions artNet = options(FrameAssembler::ArtNet, 20, 9, mapping);
    artNet.address = address;
    artNet.port = TArtNetSink::Port;
    artNet.universe = 300;
    Receiving receiving(artNet);
    TArtNetSink sink(address, 300, true);
    const std::vector<QImage> sent = {randomDots(20, 9, 5), randomDots(20, 9, 6), randomDots(20, 9, 7)};
    for (const QImage& dots : sent)
        sink.send(mapping.Pixels(dotFrame(dots)));
    ASSERT_TRUE(receiving.waitForFrames(3));
    EXPECT_EQ(receiving.frames, sent);
    EXPECT_EQ(receiving.row(QStringLiteral("ArtSync")).syncPackets, 3);
    EXPECT_EQ(receiving.row(QStringLiteral("universe 301")).packets, 3);
}

// What is waiting in the socket is read without the event loop, so that a
// monitor told to stop keeps the frames that had come.
TEST(UdpReceiver, DrainsWhatHasCome)
{
    Receiving receiving(options(FrameAssembler::Ddp, 1, 1, TDotMapping()));
    QUdpSocket sender;
    for (int frame = 1; frame <= 3; ++frame)
        sender.writeDatagram(packets::ddp(0, QByteArray(3, char(frame)), true, frame), QHostAddress::LocalHost,
                             receiving.receiver.port());
    QDeadlineTimer deadline(WaitMilliseconds);
    while (receiving.frames.size() < 3 && !deadline.hasExpired()) {
        receiving.receiver.drain();
        QThread::yieldCurrentThread();
    }
    ASSERT_EQ(receiving.frames.size(), 3u);
    EXPECT_EQ(receiving.frames[2].pixel(0, 0), qRgb(3, 3, 3));
}

TEST(UdpReceiver, SaysWhereItListens)
{
    MonitorOptions e131 = options(FrameAssembler::E131, 100, 11, TDotMapping());
    e131.address = QHostAddress(QHostAddress::LocalHostIPv6);
    Receiving receiving(e131);
    EXPECT_EQ(receiving.receiver.description(),
              QStringLiteral("E1.31 on [::1]:%1, universes 1 to 7").arg(receiving.receiver.port()));
    MonitorOptions ddp = options(FrameAssembler::Ddp, 1, 1, TDotMapping());
    Receiving one(ddp);
    EXPECT_EQ(one.receiver.description(), QStringLiteral("DDP on 127.0.0.1:%1").arg(one.receiver.port()));
}

// A port another program listens on is refused, never shared: the other
// program would take some of the datagrams.
TEST(UdpReceiver, RefusesAPortInUse)
{
    QUdpSocket other;
    ASSERT_TRUE(other.bind(QHostAddress::LocalHost, 0));
    MonitorOptions ddp = options(FrameAssembler::Ddp, 1, 1, TDotMapping());
    ddp.port = other.localPort();
    UdpReceiver receiver(ddp);
    try {
        receiver.start();
        FAIL() << "listened on a port in use";
    } catch (const TCommandError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(QStringLiteral("cannot listen on DDP on 127.0.0.1:%1: ")
                                                                   .arg(other.localPort())))
            << error.what();
    }
}
