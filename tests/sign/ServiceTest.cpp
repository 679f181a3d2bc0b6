#include "FrameWatchdog.h"
#include "NotifySocket.h"
#include "Sign.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The framing layer's sequence number of an E1.31 data packet.
constexpr int E131Sequence = 111;

// The watchdog pings while frames go out and stops when they stop, on a
// clock of the test's own: a period of 10 s, a show interval of 100 ms,
// so a frame is due within 5.1 s of the last.
TEST(FrameWatchdog, PingsOnlyWhileFramesGoOut)
{
    QTemporaryDir directory;
    NotifySocket socket(directory.filePath(QStringLiteral("notify")));
    ASSERT_TRUE(socket.Bound());
    qputenv("NOTIFY_SOCKET", QFile::encodeName(socket.Path()));
    qint64 clock = 0;
    bool expecting = true;
    TFrameWatchdog watchdog(10s, [&] { return expecting; }, [] { return 100; }, [&] { return clock; });

    struct TStep
    {
        qint64 Advance;    // milliseconds on the clock before the check
        bool Frame;        // a frame goes out then
        bool Expecting;    // the show should present frames
        bool Ping;
        const char* What;
    };
    const TStep steps[] = {
        {0, true, true, true, "a frame went out"},
        {5000, false, true, true, "half a period later"},
        {100, false, true, true, "an interval more: the last moment"},
        {1, false, true, false, "the frames stopped"},
        {60000, false, true, false, "still stopped"},
        {0, false, false, true, "the fleet paused the show: no frame is due"},
        {60000, false, false, true, "paused a minute"},
        {0, false, true, false, "running again, and no frame"},
        {0, true, true, true, "frames again"},
    };
    for (const TStep& step : steps) {
        clock += step.Advance;
        expecting = step.Expecting;
        if (step.Frame)
            watchdog.FrameWentOut();
        watchdog.Check();
        EXPECT_EQ(socket.Read(), step.Ping ? QList<QByteArray>{"WATCHDOG=1"} : QList<QByteArray>()) << step.What;
    }
    qunsetenv("NOTIFY_SOCKET");
}

// Reloaded with other lines, the sign goes on from where it stands: the
// picture on show stays, no frame is drawn anew, and the new lines follow.
TEST(SignReload, ChangesTheLinesInPlace)
{
    TSignOptions options;
    options.Headless = true;
    options.Lines = {QStringLiteral("AAAA"), QStringLiteral("BBBB")};
    options.Width = 60;
    options.Interval = 655350;   // the test ticks
    TSign sign(options);
    sign.Start();
    for (int tick = 0; tick < 15; ++tick)
        sign.Board().tick();
    const QImage before = sign.Board().picture();
    const qint64 position = sign.Board().position();
    int frames = 0;
    QObject::connect(&sign.Board(), &DotTicker::OffscreenShow::framePresented, [&frames] { ++frames; });

    options.Lines = {QStringLiteral("AAAA"), QStringLiteral("CCCC")};
    sign.Reload(options);
    EXPECT_EQ(sign.Board().lines(), options.Lines);
    EXPECT_EQ(sign.Board().position(), position);
    EXPECT_EQ(sign.Board().picture(), before);
    EXPECT_EQ(frames, 0);
    EXPECT_TRUE(sign.Board().running());
}

// dotticker-sign as systemd runs it: from a config file, with a
// notification socket and a watchdog of a second, sending E1.31 to a socket
// of the test's own.
class SignService : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FNotify.Bound());
        ASSERT_TRUE(FReceiver.bind(QHostAddress::LocalHost, 0));
        QObject::connect(&FReceiver, &QUdpSocket::readyRead, [this] {
            while (FReceiver.hasPendingDatagrams())
                FPackets.append(FReceiver.receiveDatagram().data());
        });
        ASSERT_TRUE(WriteConfig("line = before\n"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), FDirectory.path());
        environment.insert(QStringLiteral("NOTIFY_SOCKET"), FNotify.Path());
        environment.insert(QStringLiteral("WATCHDOG_USEC"), QStringLiteral("1000000"));
        FSign.setProcessEnvironment(environment);
        FSign.start(QStringLiteral(SIGN_PROGRAM), {QStringLiteral("--headless"), QStringLiteral("--config"), ConfigPath()});
        ASSERT_TRUE(FSign.waitForStarted(10000));
    }

    void TearDown() override
    {
        FSign.terminate();
        if (!FSign.waitForFinished(10000))
            FSign.kill();
        FSign.waitForFinished(5000);
    }

    QString ConfigPath() const { return FDirectory.filePath(QStringLiteral("sign.conf")); }

    // The sign's options and Rest, with the output to the test's socket.
    bool WriteConfig(const QByteArray& Rest)
    {
        QFile file(ConfigPath());
        const QByteArray contents = "# a sign of the test's\nsacn = 127.0.0.1:" + QByteArray::number(FReceiver.localPort())
                                    + "\nwidth = 30\ninterval = 10\nfps = 10\n" + Rest;
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
    }

    // Waits until Count more E1.31 packets came.
    bool MorePackets(qsizetype Count)
    {
        const qsizetype before = FPackets.size();
        return QTest::qWaitFor([&] { return FPackets.size() >= before + Count; }, 30000);
    }

    bool WaitForError(const QString& Text)
    {
        return QTest::qWaitFor([&] {
            FErrors += QString::fromUtf8(FSign.readAllStandardError());
            return FErrors.contains(Text);
        }, 30000);
    }

    bool Signal(int Number) { return ::kill(pid_t(FSign.processId()), Number) == 0; }

    QTemporaryDir FDirectory;
    NotifySocket FNotify{FDirectory.filePath(QStringLiteral("notify"))};
    QUdpSocket FReceiver;
    QList<QByteArray> FPackets;
    QProcess FSign;
    QString FErrors;
};

TEST_F(SignService, IsReadyAndPingsWhileItsFramesGoOut)
{
    ASSERT_TRUE(FNotify.WaitFor("READY=1"));
    EXPECT_EQ(FNotify.Seen().first(), QByteArray("READY=1"));
    EXPECT_TRUE(FNotify.WaitFor("WATCHDOG=1", 3));
    EXPECT_TRUE(MorePackets(5));
}

// systemctl reload: the file read again between RELOADING=1 and READY=1,
// what can change applied, what cannot said, and not one frame missed: the
// E1.31 sequence numbers run on without a break.
TEST_F(SignService, ReloadsWithoutAGap)
{
    ASSERT_TRUE(FNotify.WaitFor("READY=1"));
    ASSERT_TRUE(MorePackets(3));
    ASSERT_TRUE(WriteConfig("line = after\nfps = 20\n"));
    const qsizetype before = FPackets.size();
    ASSERT_TRUE(Signal(SIGHUP));
    ASSERT_TRUE(FNotify.WaitFor("READY=1", 2));
    const QList<QByteArray>& seen = FNotify.Seen();
    ASSERT_TRUE(seen.contains("RELOADING=1"));
    EXPECT_LT(seen.indexOf("RELOADING=1"), seen.lastIndexOf("READY=1"));
    EXPECT_TRUE(WaitForError(QStringLiteral("--fps changed: it takes effect when the sign restarts"))) << FErrors.toStdString();
    EXPECT_TRUE(WaitForError(QStringLiteral("read %1 again").arg(ConfigPath()))) << FErrors.toStdString();
    ASSERT_TRUE(MorePackets(5));
    for (qsizetype index = std::max<qsizetype>(1, before - 2); index < FPackets.size(); ++index) {
        ASSERT_GT(FPackets[index].size(), E131Sequence);
        EXPECT_EQ(quint8(FPackets[index][E131Sequence]), quint8(FPackets[index - 1][E131Sequence] + 1)) << "packet " << index;
    }

    // A file that does not parse changes nothing: said, and the show goes on.
    ASSERT_TRUE(WriteConfig("colour = red\n"));
    ASSERT_TRUE(Signal(SIGHUP));
    ASSERT_TRUE(FNotify.WaitFor("READY=1", 3));
    EXPECT_TRUE(WaitForError(QStringLiteral("sign.conf:6: unknown key 'colour'; the show goes on as it was"))) << FErrors.toStdString();
    EXPECT_TRUE(MorePackets(5));
    EXPECT_EQ(FSign.state(), QProcess::Running);
}

} // namespace
