#include "ArtNetSink.h"
#include "DdpSink.h"
#include "E131Sink.h"
#include "LedOutput.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A receiver on the loopback interface that hands out the datagrams sent to it.
class TLoopbackReceiver
{
public:
    TLoopbackReceiver() { EXPECT_TRUE(FSocket.bind(QHostAddress::LocalHost, 0)); }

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
};

int Byte(const QByteArray& Packet, int Offset) { return static_cast<uchar>(Packet.at(Offset)); }
int Big16(const QByteArray& Packet, int Offset) { return Byte(Packet, Offset) << 8 | Byte(Packet, Offset + 1); }

// What OLA's read-back does not show: the priority, the source name (cut to
// 63 bytes of UTF-8 without splitting a character), one sequence number for
// all universes of a frame, the next for the next frame, and three packets a
// universe with Stream_Terminated when the sink closes.
TEST(E131Sink, PriorityNameSequenceAndTermination)
{
    TLoopbackReceiver receiver;
    const QString name = QStringLiteral("電光掲示板") + QString(60, QLatin1Char('x'));  // 15 + 60 bytes
    auto sink = std::make_unique<TE131Sink>(QHostAddress::LocalHost, receiver.Port(), 7, 150, name, false);
    const QByteArray pixels(600, '\x55');  // 200 LEDs: universes 7 and 8

    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(sink->Send(pixels)) << sink->ErrorString().toStdString();
        for (int universe = 7; universe <= 8; ++universe) {
            const QByteArray packet = receiver.Next();
            ASSERT_EQ(packet.size(), 126 + (universe == 7 ? 510 : 90));
            EXPECT_EQ(Big16(packet, 113), universe);
            EXPECT_EQ(Byte(packet, 108), 150) << "priority";
            EXPECT_EQ(Byte(packet, 111), frame + 1) << "sequence number";
            EXPECT_EQ(Byte(packet, 112), 0) << "options";
            const QByteArray sourceName = packet.mid(44, 64);
            EXPECT_EQ(sourceName.left(sourceName.indexOf('\0')),
                      (QStringLiteral("電光掲示板") + QString(48, QLatin1Char('x'))).toUtf8());
        }
    }
    // 16 emoji are 64 bytes (and 32 UTF-16 units): 15 of them, 60 bytes, fit.
    const QString emoji = QString::fromUcs4(U"\U0001F4A1");
    TE131Sink emojiName(QHostAddress::LocalHost, receiver.Port(), 1, 100, emoji.repeated(16), false);
    ASSERT_TRUE(emojiName.Send(QByteArray(3, '\0')));
    EXPECT_EQ(receiver.Next().mid(44, 64), emoji.repeated(15).toUtf8() + QByteArray(4, '\0'));

    sink.reset();
    for (int packet = 0; packet < 6; ++packet) {
        const QByteArray terminated = receiver.Next();
        ASSERT_FALSE(terminated.isEmpty()) << "packet " << packet << " of the stream's end";
        EXPECT_EQ(Byte(terminated, 112), 0x40) << "Stream_Terminated";
        EXPECT_EQ(Big16(terminated, 113), 7 + packet % 2);
    }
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

    for (int frame = 1; frame <= 256; ++frame) {
        ASSERT_TRUE(sink.Send(pixels));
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
TEST(LedOutput, SendsTheNewestPictureOncePerPeriod)
{
    TLoopbackReceiver receiver;
    const auto picture = [](QRgb Color) {
        QImage image(3, 3, QImage::Format_RGB32);  // one dot
        image.fill(Color);
        return image;
    };
    auto output = std::make_unique<TLedOutput>(TDotMapping(), 1);  // a frame a second
    output->AddSink(std::make_unique<TDdpSink>(QHostAddress::LocalHost, receiver.Port()));

    output->Present(picture(qRgb(1, 2, 3)));
    output->Present(picture(qRgb(4, 5, 6)));
    output->Present(picture(qRgb(7, 8, 9)));
    EXPECT_EQ(receiver.Next().mid(10), QByteArray("\x01\x02\x03"));
    output.reset();
    EXPECT_EQ(receiver.Next().mid(10), QByteArray("\x07\x08\x09"));
    EXPECT_TRUE(receiver.Next(200).isEmpty()) << "the picture in between is skipped";
}

} // namespace
