#include "Sign.h"
#include "SignOptionsParser.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int Columns = 32;
constexpr int Rows = 16;
constexpr int Leds = Columns * Rows;
// DDP's header before the data, and where in it the data's offset stands.
constexpr int DdpHeader = 10;
constexpr int DdpOffset = 4;

// The LEDs' bytes of the last frame a headless sign of 32 × 16 dots sends
// over DDP to a socket of the test's own, with its board Position ticks into
// its line, and the dots that frame shows lit.
struct TSentFrame
{
    QByteArray Bytes;           // three a dot, row by row from the top-left dot
    DotTicker::DotFrame Dots;
};

TSentFrame LastFrame(const QStringList& Options, qint64 Position)
{
    QUdpSocket receiver;
    EXPECT_TRUE(receiver.bind(QHostAddress::LocalHost, 0));
    TSignOptionsParser parser;
    const TSignOptions options = parser.Parse(QStringList{"dotticker-sign", "--headless", "--line", "東京 10:04",
        "--ddp", QStringLiteral("127.0.0.1:%1").arg(receiver.localPort()), "--columns", QString::number(Columns),
        "--rows", QString::number(Rows), "--interval", "655350"} + Options);
    TSentFrame sent;
    {
        TSign sign(options);
        sign.Start();
        sign.Board().seek(Position);
        sent.Dots = sign.Board().frame();
        // The output sends the newest frame as it closes.
    }
    sent.Bytes = QByteArray(3 * Leds, '\0');
    while (receiver.hasPendingDatagrams() || receiver.waitForReadyRead(200)) {
        const QByteArray packet = receiver.receiveDatagram().data();
        const uint offset = uint(uchar(packet[DdpOffset])) << 24 | uint(uchar(packet[DdpOffset + 1])) << 16
                            | uint(uchar(packet[DdpOffset + 2])) << 8 | uchar(packet[DdpOffset + 3]);
        sent.Bytes.replace(offset, packet.size() - DdpHeader, packet.mid(DdpHeader));
    }
    return sent;
}

// On 512 LEDs only the lit dots light: unlit dots are black unless their
// colour is given, and every lit dot has the lit colour at the sign's
// brightness times the wiring's.
TEST(SignLeds, OnlyLitDotsLightAtTheSignsBrightness)
{
    const struct {
        QStringList Options;
        QByteArray Lit;
        QByteArray Unlit;
    } cases[] = {
        {{}, QByteArray("\x00\xff\x00", 3), QByteArray(3, '\0')},
        {{"--sign-brightness", "50"}, QByteArray("\x00\x80\x00", 3), QByteArray(3, '\0')},   // 127.5 rounds up
        {{"--sign-brightness", "50", "--brightness", "0.5"}, QByteArray("\x00\x40\x00", 3), QByteArray(3, '\0')},
        {{"--sign-brightness", "0"}, QByteArray(3, '\0'), QByteArray(3, '\0')},
        {{"--dark", "#200000"}, QByteArray("\x00\xff\x00", 3), QByteArray("\x20\x00\x00", 3)},
    };
    for (const auto& test : cases) {
        const std::string name = test.Options.join(' ').toStdString();
        const TSentFrame sent = LastFrame(test.Options, 2 * Columns);
        int lit = 0;
        for (int row = 0; row < Rows; ++row) {
            for (int column = 0; column < Columns; ++column) {
                const bool isLit = sent.Dots.isLit(column, row);
                lit += isLit;
                const QByteArray led = sent.Bytes.mid(3 * (row * Columns + column), 3);
                ASSERT_EQ(led, isLit ? test.Lit : test.Unlit) << name << ": dot " << column << ", " << row;
            }
        }
        EXPECT_GT(lit, Leds / 20) << name << ": too few lit dots to show anything";
    }
}

} // namespace
