#include "CommandError.h"
#include "Sign.h"
#include "SignOptionsParser.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QNetworkDatagram>
#include <QTimer>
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

qint64 At(const char* Iso8601)
{
    return QDateTime::fromString(QString::fromLatin1(Iso8601), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

// At night the sign sends at the night's brightness, by the board's clock:
// the sign waits for the night's next boundary (a millisecond past it), not
// polling, and at each it changes. The brightness in force when it starts is
// the clock's too.
TEST(SignLeds, DimsForTheNightByTheClock)
{
    qint64 clock = At("2026-12-14T22:59:59.000+09:00");
    TSignOptionsParser parser;
    const TSignOptions options = parser.Parse({"dotticker-sign", "--headless", "--line", "x", "--rgb-out", "/dev/null",
                                               "--sign-brightness", "80", "--night-from", "23:00", "--night-until", "05:30",
                                               "--night-brightness", "10", "--night-time-zone", "Asia/Tokyo"});
    ASSERT_TRUE(options.Night);
    const struct {
        const char* Time;       // the board's clock when the sign checks
        int Brightness;
        qint64 Wait;            // until the next check
    } steps[] = {
        {"2026-12-14T22:59:59.000+09:00", 80, 1000 + 1},
        {"2026-12-14T23:00:00.001+09:00", 10, (6 * 60 + 30) * 60000},
        {"2026-12-15T05:30:00.001+09:00", 80, (17 * 60 + 30) * 60000},
        {"2026-12-15T22:59:59.999+09:00", 80, 2},      // fired early: waits the rest
        {"2026-12-15T23:00:00.000+09:00", 10, (6 * 60 + 30) * 60000 + 1},
    };
    TSign sign(options);
    sign.Board().setClock([&clock] { return clock; });
    sign.Start();
    auto* nightChange = sign.findChild<QTimer*>(QStringLiteral("nightChange"));
    ASSERT_NE(nightChange, nullptr);
    for (const auto& step : steps) {
        if (clock != At(step.Time)) {
            clock = At(step.Time);
            ASSERT_TRUE(nightChange->isActive()) << step.Time;
            nightChange->start(0);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(sign.Brightness(), step.Brightness) << step.Time;
        EXPECT_TRUE(nightChange->isActive()) << step.Time;
        EXPECT_EQ(nightChange->interval(), step.Wait) << step.Time;
    }
}

// A night needs its three options, and each is checked, named in its message.
TEST(SignLeds, BadNightOptionsAreRefused)
{
    const struct {
        QStringList Options;
        const char* Message;
    } cases[] = {
        {{"--night-from", "23:00", "--night-until", "05:30"}, "--night-brightness missing: a night needs --night-from, --night-until and --night-brightness"},
        {{"--night-time-zone", "Asia/Tokyo"}, "--night-from missing"},
        {{"--night-from", "25:00", "--night-until", "05:30", "--night-brightness", "10"}, "--night-from: \"25:00\" is not a time"},
        {{"--night-from", "23:00", "--night-until", "05:30", "--night-brightness", "10", "--night-time-zone", "Tokyo"},
         "--night-time-zone: \"Tokyo\" is not a time zone"},
    };
    for (const auto& test : cases) {
        QString message;
        try {
            TSignOptionsParser parser;
            parser.Parse(QStringList{"dotticker-sign", "--line", "x"} + test.Options);
        } catch (const TCommandError& error) {
            message = QString::fromUtf8(error.what());
        }
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(test.Message))) << message.toStdString();
    }
}

// The night guide's command line and state, as the sign reads them.
TEST(SignLeds, NightGuideExamplesAreRead)
{
    QFile guide(QStringLiteral(NIGHT_GUIDE));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(guide.readAll());
    const QRegularExpression blocks(QStringLiteral("```(sh|json)\n(.*?)```"), QRegularExpression::DotMatchesEverythingOption);
    int commands = 0;
    int states = 0;
    for (auto match = blocks.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch block = match.next();
        const QString code = block.captured(2);
        if (block.captured(1) == QLatin1String("json")) {
            const TSignState state = TSignState::FromJson(code.toUtf8());
            EXPECT_EQ(state.Night->Brightness, 10);
            EXPECT_EQ(state.Brightness, 80);
            ++states;
            continue;
        }
        QStringList arguments = QProcess::splitCommand(QString(code).replace(QStringLiteral("\\\n"), QStringLiteral(" ")));
        ASSERT_EQ(arguments.value(0), QStringLiteral("dotticker-sign"));
        TSignOptionsParser parser;
        const TSignOptions options = parser.Parse(arguments);
        EXPECT_EQ(options.Width, 3 * 64);
        EXPECT_EQ(options.DarkColor, clBlack);
        EXPECT_EQ(options.Brightness, 80);
        ASSERT_TRUE(options.Night);
        EXPECT_EQ(options.Night->TimeZone, QByteArray("Asia/Tokyo"));
        ++commands;
    }
    EXPECT_EQ(commands, 1);
    EXPECT_EQ(states, 1);
}

} // namespace
