#include <DotTicker/ArtNetSink.h>
#include <DotTicker/DdpSink.h>
#include <DotTicker/E131Sink.h>
#include <DotTicker/LedOutput.h>

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUuid>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// A receiver on the loopback interface that hands out the datagrams sent to it.
class TLoopbackReceiver
{
public:
    explicit TLoopbackReceiver(const QHostAddress& Address = QHostAddress::LocalHost, quint16 Port = 0)
    {
        FBound = FSocket.bind(Address, Port);
    }

    bool Bound() const { return FBound; }

    quint16 Port() const { return FSocket.localPort(); }

    // The next datagram, or nothing after Wait milliseconds.
    QByteArray Next(int Wait = 2000)
    {
        if (!FSocket.hasPendingDatagrams() && !FSocket.waitForReadyRead(Wait))
            return {};
        return FSocket.receiveDatagram().data();
    }

private:
    QUdpSocket FSocket;
    bool FBound = false;
};

int Byte(const QByteArray& Packet, int Offset) { return static_cast<uchar>(Packet.at(Offset)); }
int Big16(const QByteArray& Packet, int Offset) { return Byte(Packet, Offset) << 8 | Byte(Packet, Offset + 1); }

// Fails the test on any error a sink reports.
void ExpectNoErrors(TLedSink& Sink)
{
    QObject::connect(&Sink, &TLedSink::sendFailed, [name = Sink.name()](const QString& Reason) {
        ADD_FAILURE() << name.toStdString() << ": " << Reason.toStdString();
    });
}

// What OLA's read-back does not show: the priority, the source name, one
// sequence number for all universes of a frame, the next for the next frame,
// and three packets a universe with Stream_Terminated when the sink closes.
TEST(E131Sink, PriorityNameSequenceAndTermination)
{
    TLoopbackReceiver receiver;
    ASSERT_TRUE(receiver.Bound());
    const QString name = QStringLiteral("電光掲示板") + QString(60, QLatin1Char('x'));  // 15 + 60 bytes
    auto sink = std::make_unique<TE131Sink>(QHostAddress::LocalHost, receiver.Port(), 7, 150, name, false);
    ExpectNoErrors(*sink);
    const QByteArray pixels(600, '\x55');  // 200 LEDs: universes 7 and 8

    for (int frame = 0; frame < 2; ++frame) {
        sink->send(pixels);
        for (int universe = 7; universe <= 8; ++universe) {
            const QByteArray packet = receiver.Next();
            ASSERT_EQ(packet.size(), 126 + (universe == 7 ? 510 : 90));
            EXPECT_EQ(Big16(packet, 113), universe);
            EXPECT_EQ(Byte(packet, 108), 150) << "priority";
            EXPECT_EQ(Big16(packet, 109), 0) << "no synchronization address";
            EXPECT_EQ(Byte(packet, 111), frame + 1) << "sequence number";
            EXPECT_EQ(Byte(packet, 112), 0) << "options";
            const QByteArray sourceName = packet.mid(44, 64);
            EXPECT_EQ(sourceName.left(sourceName.indexOf('\0')),
                      (QStringLiteral("電光掲示板") + QString(48, QLatin1Char('x'))).toUtf8());
        }
    }
    EXPECT_TRUE(receiver.Next(100).isEmpty()) << "no synchronization packet without a synchronization universe";

    sink.reset();
    for (int packet = 0; packet < 6; ++packet) {
        const QByteArray terminated = receiver.Next();
        ASSERT_FALSE(terminated.isEmpty()) << "packet " << packet << " of the stream's end";
        EXPECT_EQ(Byte(terminated, 112), 0x40) << "Stream_Terminated";
        EXPECT_EQ(Big16(terminated, 113), 7 + packet % 2);
    }
}

struct TSourceName
{
    const char* Name;
    QString Given;
    QString Sent;
};

void PrintTo(const TSourceName& Case, std::ostream* Stream) { *Stream << Case.Name; }

class SourceName : public testing::TestWithParam<TSourceName>
{
};

// At most 63 bytes of UTF-8, cut before the character that would pass them.
// A megabyte-long name is cut as quickly as a short one.
TEST_P(SourceName, IsCutTo63BytesWithoutSplittingACharacter)
{
    const QByteArray sent = TE131Sink::TrimmedSourceName(GetParam().Given);
    EXPECT_EQ(sent, GetParam().Sent.toUtf8());
    EXPECT_LE(sent.size(), 63);
}

const QString Bulb = QString::fromUcs4(U"\U0001F4A1");  // 4 bytes of UTF-8, 2 UTF-16 units

INSTANTIATE_TEST_SUITE_P(E131Sink, SourceName, testing::Values(
    TSourceName{"Short", QStringLiteral("dotticker-sign"), QStringLiteral("dotticker-sign")},
    TSourceName{"Empty", QString(), QString()},
    TSourceName{"Exactly63", QString(63, QLatin1Char('x')), QString(63, QLatin1Char('x'))},
    TSourceName{"Ascii64", QString(64, QLatin1Char('x')), QString(63, QLatin1Char('x'))},
    TSourceName{"ThreeByteCharacterAcrossTheLimit", QString(62, QLatin1Char('x')) + QStringLiteral("電"),
                QString(62, QLatin1Char('x'))},
    TSourceName{"KanjiThenAscii", QStringLiteral("電光掲示板") + QString(60, QLatin1Char('x')),
                QStringLiteral("電光掲示板") + QString(48, QLatin1Char('x'))},
    TSourceName{"SixteenEmoji", Bulb.repeated(16), Bulb.repeated(15)},
    TSourceName{"SurrogatePairAt63rdUnit", QString(62, QLatin1Char('x')) + Bulb, QString(62, QLatin1Char('x'))},
    TSourceName{"SurrogatePairAcrossTheByteLimit", QString(60, QLatin1Char('x')) + Bulb, QString(60, QLatin1Char('x'))},
    TSourceName{"MegabyteAscii", QString(1 << 20, QLatin1Char('x')), QString(63, QLatin1Char('x'))},
    TSourceName{"MegabyteKana", QStringLiteral("あ").repeated(1 << 20), QStringLiteral("あ").repeated(21)}));

QByteArray CidOf(const QByteArray& Packet) { return Packet.mid(22, 16); }

// A source keeps its CID run after run: the same name on the same machine
// gives the same one, a name-based (version 5) UUID; another name another.
TEST(E131Sink, StableCid)
{
    TLoopbackReceiver receiver;
    const auto cidSent = [&](const QString& Name) {
        TE131Sink(QHostAddress::LocalHost, receiver.Port(), 1, 100, Name, false).send(QByteArray(3, '\0'));
        const QByteArray cid = CidOf(receiver.Next());
        for (int packet = 0; packet < 3; ++packet)  // the stream's end
            EXPECT_EQ(CidOf(receiver.Next()), cid);
        return cid;
    };
    const QByteArray first = cidSent(QStringLiteral("platform 1"));
    ASSERT_EQ(first.size(), 16);
    EXPECT_EQ(cidSent(QStringLiteral("platform 1")), first);
    EXPECT_NE(cidSent(QStringLiteral("platform 2")), first);
    const QUuid uuid = QUuid::fromRfc4122(first);
    EXPECT_EQ(uuid.version(), QUuid::Sha1);
    EXPECT_EQ(uuid.variant(), QUuid::DCE);
}

// An E1.31 packet read field by field as ANSI E1.31-2016 lays it out: a
// data packet, or a synchronization packet (root vector
// VECTOR_ROOT_E131_EXTENDED, framing vector
// VECTOR_E131_EXTENDED_SYNCHRONIZATION). A field that breaks the layout is a
// test failure.
struct TE131Packet
{
    bool IsSynchronization = false;
    int SequenceNumber = 0;
    int SynchronizationAddress = 0;
    int Options = 0;       // data packets only
    int Universe = 0;      // data packets only
    QByteArray Slots;      // data packets only

    static TE131Packet Decode(const QByteArray& Packet)
    {
        TE131Packet decoded;
        const int size = static_cast<int>(Packet.size());
        if (size < 49) {
            ADD_FAILURE() << "a packet of " << size << " bytes";
            return decoded;
        }
        EXPECT_EQ(Big16(Packet, 0), 0x0010) << "preamble size";
        EXPECT_EQ(Big16(Packet, 2), 0x0000) << "post-amble size";
        EXPECT_EQ(Packet.mid(4, 12), QByteArray("ASC-E1.17\0\0\0", 12)) << "ACN packet identifier";
        EXPECT_EQ(Big16(Packet, 16), 0x7000 | (size - 16)) << "root layer flags and length";
        EXPECT_EQ(Big16(Packet, 38), 0x7000 | (size - 38)) << "framing layer flags and length";
        const int rootVector = Big16(Packet, 18) << 16 | Big16(Packet, 20);
        const int framingVector = Big16(Packet, 40) << 16 | Big16(Packet, 42);
        if (rootVector == 0x00000008) {
            decoded.IsSynchronization = true;
            EXPECT_EQ(framingVector, 0x00000001) << "VECTOR_E131_EXTENDED_SYNCHRONIZATION";
            EXPECT_EQ(size, 49);
            decoded.SequenceNumber = Byte(Packet, 44);
            decoded.SynchronizationAddress = Big16(Packet, 45);
            EXPECT_EQ(Big16(Packet, 47), 0) << "reserved";
            return decoded;
        }
        EXPECT_EQ(rootVector, 0x00000004) << "VECTOR_ROOT_E131_DATA";
        EXPECT_EQ(framingVector, 0x00000002) << "VECTOR_E131_DATA_PACKET";
        EXPECT_GE(size, 126);
        decoded.SynchronizationAddress = Big16(Packet, 109);
        decoded.SequenceNumber = Byte(Packet, 111);
        decoded.Options = Byte(Packet, 112);
        decoded.Universe = Big16(Packet, 113);
        EXPECT_EQ(Big16(Packet, 115), 0x7000 | (size - 115)) << "DMP layer flags and length";
        EXPECT_EQ(Byte(Packet, 117), 0x02) << "VECTOR_DMP_SET_PROPERTY";
        EXPECT_EQ(Byte(Packet, 118), 0xA1) << "address type and data type";
        EXPECT_EQ(Big16(Packet, 119), 0) << "first property address";
        EXPECT_EQ(Big16(Packet, 121), 1) << "address increment";
        EXPECT_EQ(Big16(Packet, 123), size - 125) << "property value count";
        EXPECT_EQ(Byte(Packet, 125), 0) << "start code";
        decoded.Slots = Packet.mid(126);
        return decoded;
    }
};

// A receiver that honours synchronization: data that names a
// synchronization universe is held, and shown only when that universe's
// synchronization packet comes; other data is shown as it comes. The
// picture shown is every universe's shown data in universe order.
class TSynchronizedReceiver
{
public:
    explicit TSynchronizedReceiver(int SyncUniverse) : FSyncUniverse(SyncUniverse) {}

    void Take(int Universe, int SyncAddress, const QByteArray& Data)
    {
        if (SyncAddress == 0)
            FShown[Universe] = Data;
        else
            FHeld[Universe] = Data;
    }

    void Synchronize(int SyncAddress)
    {
        if (SyncAddress != FSyncUniverse)
            return;
        for (const auto& [universe, data] : FHeld)
            FShown[universe] = data;
        FHeld.clear();
    }

    QByteArray Shown() const
    {
        QByteArray picture;
        for (const auto& [universe, data] : FShown)
            picture += data;
        return picture;
    }

private:
    int FSyncUniverse;
    std::map<int, QByteArray> FHeld;
    std::map<int, QByteArray> FShown;
};

// Two pictures that differ in every universe.
QByteArray Picture(int Size, char Seed)
{
    QByteArray picture(Size, Qt::Uninitialized);
    for (int byte = 0; byte < Size; ++byte)
        picture[byte] = static_cast<char>(Seed + byte % 7);
    return picture;
}

// Every data packet names the synchronization universe, and after the last
// universe of a frame comes a synchronization packet with its own sequence.
// A receiver that shows universes only at that packet never shows a picture
// made of two: two pictures alternate, and after every packet it shows one
// or the other whole.
TEST(E131Sink, SynchronizationPacketAfterEachFrame)
{
    TLoopbackReceiver receiver;
    ASSERT_TRUE(receiver.Bound());
    const QByteArray pictures[] = {Picture(1200, 'a'), Picture(1200, 'A')};  // universes 5, 6, 7
    auto sink = std::make_unique<TE131Sink>(QHostAddress::LocalHost, receiver.Port(), 5, 100,
                                            QStringLiteral("sync"), false, 64);
    ExpectNoErrors(*sink);
    TSynchronizedReceiver led(64);

    for (int frame = 0; frame < 300; ++frame) {  // the sequence numbers wrap
        sink->send(pictures[frame % 2]);
        for (int universe = 5; universe <= 8; ++universe) {
            const QByteArray packet = receiver.Next();
            ASSERT_FALSE(packet.isEmpty()) << "frame " << frame << ", packet " << universe - 5;
            const TE131Packet decoded = TE131Packet::Decode(packet);
            ASSERT_EQ(decoded.IsSynchronization, universe == 8) << "frame " << frame << ", packet " << universe - 5;
            EXPECT_EQ(decoded.SynchronizationAddress, 64);
            EXPECT_EQ(decoded.SequenceNumber, (frame + 1) % 256) << "universe " << universe << " of frame " << frame;
            EXPECT_EQ(decoded.Options, 0);
            if (decoded.IsSynchronization) {
                led.Synchronize(decoded.SynchronizationAddress);
            } else {
                EXPECT_EQ(decoded.Universe, universe);
                led.Take(decoded.Universe, decoded.SynchronizationAddress, decoded.Slots);
            }
            if (frame > 0 || universe == 8) {
                ASSERT_TRUE(led.Shown() == pictures[0] || led.Shown() == pictures[1]) << "frame " << frame;
            }
        }
        ASSERT_EQ(led.Shown(), pictures[frame % 2]);
    }
    sink.reset();
    for (int packet = 0; packet < 9; ++packet) {
        const TE131Packet terminated = TE131Packet::Decode(receiver.Next());
        EXPECT_FALSE(terminated.IsSynchronization) << "the stream's end needs none";
        EXPECT_EQ(terminated.Options, 0x40) << "Stream_Terminated";
    }
    EXPECT_TRUE(receiver.Next(100).isEmpty());
}

// ArtSync: ID, OpCode 0x5200 low byte first, protocol version 14, Aux1 and
// Aux2 0; after the ArtDmx packets of every frame. A node that holds ArtDmx
// until ArtSync never shows half of one picture and half of the other.
TEST(ArtNetSink, ArtSyncAfterEachFrame)
{
    QUdpSocket receiver;
    if (!receiver.bind(QHostAddress::LocalHost, TArtNetSink::Port))
        GTEST_SKIP() << "Art-Net's port 6454 is taken on this machine";
    const QByteArray pictures[] = {Picture(1020, 'a'), Picture(1020, 'A')};  // two universes
    TArtNetSink sink(QHostAddress::LocalHost, 3, true);
    ExpectNoErrors(sink);
    TSynchronizedReceiver node(1);

    for (int frame = 0; frame < 4; ++frame) {
        sink.send(pictures[frame % 2]);
        for (int packet = 0; packet < 3; ++packet) {
            ASSERT_TRUE(receiver.hasPendingDatagrams() || receiver.waitForReadyRead(2000));
            const QByteArray data = receiver.receiveDatagram().data();
            ASSERT_EQ(Big16(data, 8), packet < 2 ? 0x0050 : 0x0052) << "OpCode, low byte first";
            if (packet < 2) {
                node.Take(Byte(data, 14), 1, data.mid(18));
            } else {
                EXPECT_EQ(data, QByteArray("Art-Net\0\x00\x52\x00\x0e\x00\x00", 14));
                node.Synchronize(1);
            }
            if (frame > 0 || packet == 2) {
                ASSERT_TRUE(node.Shown() == pictures[0] || node.Shown() == pictures[1]) << "frame " << frame;
            }
        }
    }
}

// The usual IPv6 loopback: E1.31 and DDP send to it as to IPv4, and name it
// in brackets.
TEST(LedSink, SendsOverIPv6)
{
    TLoopbackReceiver receiver(QHostAddress::LocalHostIPv6);
    if (!receiver.Bound())
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    TDdpSink ddp(QHostAddress::LocalHostIPv6, receiver.Port());
    TE131Sink e131(QHostAddress::LocalHostIPv6, receiver.Port(), 1, 100, QStringLiteral("v6"), false);
    ExpectNoErrors(ddp);
    ExpectNoErrors(e131);
    EXPECT_EQ(ddp.name(), QStringLiteral("DDP to [::1]:%1").arg(receiver.Port()));
    EXPECT_EQ(e131.name(), QStringLiteral("E1.31 to [::1]:%1").arg(receiver.Port()));
    ddp.send("\x01\x02\x03");
    EXPECT_EQ(receiver.Next().mid(10), QByteArray("\x01\x02\x03"));
    e131.send("\x04\x05\x06");
    EXPECT_EQ(receiver.Next().mid(126), QByteArray("\x04\x05\x06"));
}

// ArtDmx lengths are even: an odd number of channels gets a 0 after it.
// Sequence numbers run 1 to 255 and start again at 1, never 0.
TEST(ArtNetSink, EvenLengthAndSequenceWithoutZero)
{
    QUdpSocket receiver;
    if (!receiver.bind(QHostAddress::LocalHost, TArtNetSink::Port))
        GTEST_SKIP() << "Art-Net's port 6454 is taken on this machine";
    TArtNetSink sink(QHostAddress::LocalHost, 0x1234);
    const QByteArray pixels = QByteArray(513, '\x7f');  // 171 LEDs: 510 channels and 3

    ExpectNoErrors(sink);
    for (int frame = 1; frame <= 256; ++frame) {
        sink.send(pixels);
        for (int universe = 0; universe < 2; ++universe) {
            ASSERT_TRUE(receiver.hasPendingDatagrams() || receiver.waitForReadyRead(2000));
            const QByteArray packet = receiver.receiveDatagram().data();
            ASSERT_EQ(Byte(packet, 12), frame <= 255 ? frame : 1) << "sequence of frame " << frame;
            if (frame > 1)
                continue;
            const int length = universe == 0 ? 510 : 4;
            ASSERT_EQ(packet.size(), 18 + length);
            EXPECT_EQ(packet.left(12), QByteArray("Art-Net\0\0\x50\0\x0e", 12));
            EXPECT_EQ(Byte(packet, 14), 0x34 + universe) << "SubUni";
            EXPECT_EQ(Byte(packet, 15), 0x12) << "Net";
            EXPECT_EQ(Big16(packet, 16), length);
            EXPECT_EQ(packet.mid(18), QByteArray(length == 4 ? 3 : 510, '\x7f') + QByteArray(length == 4 ? 1 : 0, '\0'));
        }
    }
}

// A picture presented within a frame period of the last one sent waits; a
// newer one replaces it, and the waiting one goes out when the output closes.
// The period is whole milliseconds rounded up, so that no second holds more
// frames than the rate: at 3 frames a second, 334 ms. The output keeps the
// period on the test's clock, so a stall of the machine changes nothing.
TEST(LedOutput, SendsTheNewestPictureOncePerPeriod)
{
    TLoopbackReceiver receiver;
    ASSERT_TRUE(receiver.Bound());
    const auto dot = [](QRgb Color) { return DotTicker::DotFrame(1, 1, Color, qRgb(0, 0, 0)); };
    qint64 now = 5000;
    auto output = std::make_unique<TLedOutput>(TDotMapping(), 3);
    output->SetClock([&now] { return now; });
    output->AddSink(std::make_unique<TDdpSink>(QHostAddress::LocalHost, receiver.Port()));

    output->Present(dot(qRgb(1, 2, 3)));
    EXPECT_EQ(receiver.Next().mid(10), QByteArray("\x01\x02\x03")) << "the first picture at once";
    now += 334;
    output->Present(dot(qRgb(4, 5, 6)));
    EXPECT_EQ(receiver.Next().mid(10), QByteArray("\x04\x05\x06")) << "a period later, at once";
    now += 333;
    output->Present(dot(qRgb(7, 8, 9)));
    output->Present(dot(qRgb(10, 11, 12)));
    EXPECT_TRUE(receiver.Next(100).isEmpty()) << "sent within the period";
    output.reset();
    EXPECT_EQ(receiver.Next().mid(10), QByteArray("\x0a\x0b\x0c")) << "the newest picture as the output closes";
    EXPECT_TRUE(receiver.Next(100).isEmpty()) << "the picture in between is skipped";
}

// A sink added with a mapping of its own gets every frame wired its way, the
// others the output's way, and so does the frame that goes out as the output
// closes.
TEST(LedOutput, EachSinkGetsTheFrameWiredItsWay)
{
    TLoopbackReceiver wired;
    TLoopbackReceiver plain;
    ASSERT_TRUE(wired.Bound() && plain.Bound());
    TDotMapping grb;
    grb.ColorOrder = TDotMapping::GRB;
    qint64 now = 0;
    auto output = std::make_unique<TLedOutput>(grb, 10);
    output->SetClock([&now] { return now; });
    output->AddSink(std::make_unique<TDdpSink>(QHostAddress::LocalHost, wired.Port()));
    output->AddSink(std::make_unique<TDdpSink>(QHostAddress::LocalHost, plain.Port()), TDotMapping());

    output->Present(DotTicker::DotFrame(1, 1, qRgb(1, 2, 3), qRgb(0, 0, 0)));
    EXPECT_EQ(wired.Next().mid(10), QByteArray("\x02\x01\x03"));
    EXPECT_EQ(plain.Next().mid(10), QByteArray("\x01\x02\x03"));
    output->Present(DotTicker::DotFrame(1, 1, qRgb(4, 5, 6), qRgb(0, 0, 0)));  // within the period: waits
    output.reset();
    EXPECT_EQ(wired.Next().mid(10), QByteArray("\x05\x04\x06"));
    EXPECT_EQ(plain.Next().mid(10), QByteArray("\x04\x05\x06"));
}

// The sign's brightness multiplies each sink's own, the wiring's brightness
// included. A change sends the newest frame again at once, so that a paused
// board dims too; before the first picture there is nothing to send.
TEST(LedOutput, BrightnessMultipliesEachSinksOwn)
{
    TLoopbackReceiver wired;
    TLoopbackReceiver plain;
    ASSERT_TRUE(wired.Bound() && plain.Bound());
    TDotMapping half;
    half.Brightness = 0.5;
    qint64 now = 0;
    TLedOutput output(half, 10);
    output.SetClock([&now] { return now; });
    output.AddSink(std::make_unique<TDdpSink>(QHostAddress::LocalHost, wired.Port()));
    output.AddSink(std::make_unique<TDdpSink>(QHostAddress::LocalHost, plain.Port()), TDotMapping());

    output.SetBrightness(40);
    EXPECT_TRUE(wired.Next(100).isEmpty()) << "a frame before any picture";
    output.Present(DotTicker::DotFrame(1, 1, qRgb(200, 100, 10), qRgb(0, 0, 0)));
    EXPECT_EQ(wired.Next().mid(10), QByteArray("\x28\x14\x02"));  // 40, 20, 2
    EXPECT_EQ(plain.Next().mid(10), QByteArray("\x50\x28\x04"));  // 80, 40, 4
    const struct {
        int Percent;
        QByteArray Wired;
        QByteArray Plain;
    } levels[] = {
        {100, QByteArray("\x64\x32\x05"), QByteArray("\xc8\x64\x0a")},
        {0, QByteArray(3, '\0'), QByteArray(3, '\0')},
        {2, QByteArray("\x02\x01\x00", 3), QByteArray("\x04\x02\x00", 3)},
    };
    for (const auto& level : levels) {
        now += 100;
        output.SetBrightness(level.Percent);
        EXPECT_EQ(output.Brightness(), level.Percent);
        EXPECT_EQ(wired.Next().mid(10), level.Wired) << level.Percent << " %";
        EXPECT_EQ(plain.Next().mid(10), level.Plain) << level.Percent << " %";
    }
    now += 100;
    output.SetBrightness(2);
    EXPECT_TRUE(wired.Next(100).isEmpty()) << "sent again for the same brightness";
}

// A paused or idle board presents nothing, but E1.31 receivers drop a source
// after 2.5 s of silence and WLED-style controllers go back to their own
// effects: when no frame has gone out for a second, the newest goes out
// again, each time with the next sequence number and its synchronization
// packet, as a new frame would. Nothing is repeated before the first picture.
TEST(LedOutput, RepeatsTheNewestFrameAfterASecondWithoutOne)
{
    TLoopbackReceiver receiver;
    ASSERT_TRUE(receiver.Bound());
    TLedOutput output(TDotMapping(), 40);
    auto sink = std::make_unique<TE131Sink>(QHostAddress::LocalHost, receiver.Port(), 1, 100, QStringLiteral("paused"), false, 9);
    ExpectNoErrors(*sink);
    output.AddSink(std::move(sink));
    QTimer* repeat = output.findChild<QTimer*>();
    ASSERT_NE(repeat, nullptr) << "the output has no timer that repeats the newest frame";
    EXPECT_FALSE(repeat->isActive()) << "a frame to repeat before any picture";

    DotTicker::DotFrame frame(2, 1, qRgb(200, 0, 0), qRgb(0, 0, 0));
    frame.setDot(1, 0, qRgb(0, 0, 90), qRgb(200, 0, 0), qRgb(0, 0, 0));
    output.Present(frame);
    for (int frame = 1; frame <= 4; ++frame) {
        if (frame > 1) {
            // The second without a frame is over: fire the timer now.
            repeat->start(0);
            QCoreApplication::processEvents();
        }
        const TE131Packet data = TE131Packet::Decode(receiver.Next());
        ASSERT_FALSE(data.IsSynchronization) << "frame " << frame;
        EXPECT_EQ(data.SequenceNumber, frame);
        EXPECT_EQ(data.Slots, QByteArray("\xc8\x00\x00\x00\x00\x5a", 6)) << "frame " << frame;
        const TE131Packet synchronization = TE131Packet::Decode(receiver.Next());
        ASSERT_TRUE(synchronization.IsSynchronization) << "frame " << frame;
        EXPECT_EQ(synchronization.SequenceNumber, frame);
        EXPECT_TRUE(repeat->isActive()) << "frame " << frame;
        EXPECT_EQ(repeat->interval(), 1000) << "frame " << frame;
    }
    EXPECT_TRUE(receiver.Next(100).isEmpty());
}

} // namespace
