#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The framing layer's options byte of an E1.31 data packet, and its bit that
// says the source ends its stream.
constexpr int E131Options = 112;
constexpr char StreamTerminated = 0x40;

// The environment the sign runs in: no screen, and a runtime directory of its
// own unless a test takes it away.
QProcessEnvironment SignEnvironment()
{
    static const QTemporaryDir runtimeDir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    return environment;
}

// A running dotticker-sign that sends E1.31 to a socket of the test's own on
// the loopback: one universe, ten frames a second.
class RunningSign
{
public:
    // ChildSetup runs in the child before the sign starts.
    explicit RunningSign(const QStringList& ShowArguments, const std::function<void()>& ChildSetup = {})
    {
        FReceiver.bind(QHostAddress::LocalHost, 0);
        FProcess.setProcessEnvironment(SignEnvironment());
        if (ChildSetup)
            FProcess.setChildProcessModifier(ChildSetup);
        FProcess.start(QStringLiteral(SIGN_PROGRAM),
                       QStringList{"--headless", "--sacn", QStringLiteral("127.0.0.1:%1").arg(FReceiver.localPort()),
                                   "--width", "30", "--interval", "10", "--fps", "10"}
                           + ShowArguments);
    }

    ~RunningSign()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(10000);
        }
    }

    // Waits for the first frame: the sign is up and its signal handling too.
    bool WaitForFirstFrame()
    {
        const bool arrived = FReceiver.waitForReadyRead(20000);
        Drain();
        return arrived;
    }

    bool Signal(int Number) { return ::kill(static_cast<pid_t>(FProcess.processId()), Number) == 0; }

    // Waits up to Milliseconds for a line on stderr that holds Text.
    bool WaitForError(const QString& Text, int Milliseconds)
    {
        const QDeadlineTimer deadline(Milliseconds);
        while (!FErrors.contains(Text) && !deadline.hasExpired()) {
            FProcess.waitForReadyRead(50);
            FErrors += QString::fromUtf8(FProcess.readAllStandardError());
            Drain();
        }
        return FErrors.contains(Text);
    }

    // Waits up to Milliseconds for the sign to end by itself.
    bool WaitForEnd(int Milliseconds = 10000)
    {
        const bool ended = FProcess.waitForFinished(Milliseconds);
        FErrors += QString::fromUtf8(FProcess.readAllStandardError());
        Drain();
        return ended;
    }

    bool EndedNormally() const { return FProcess.exitStatus() == QProcess::NormalExit; }
    int ExitCode() const { return FProcess.exitCode(); }
    const QString& Errors() const { return FErrors; }

    // E1.31 packets that ended the stream.
    int Terminations() const
    {
        int count = 0;
        for (const QByteArray& packet : FPackets)
            count += packet.size() > E131Options && (packet[E131Options] & StreamTerminated) != 0;
        return count;
    }

private:
    void Drain()
    {
        while (FReceiver.hasPendingDatagrams())
            FPackets.push_back(FReceiver.receiveDatagram().data());
    }

    QUdpSocket FReceiver;
    QProcess FProcess;
    QString FErrors;
    std::vector<QByteArray> FPackets;
};

struct TStop
{
    const char* Name;
    int Signal;
};

void PrintTo(const TStop& Stop, std::ostream* Stream) { *Stream << Stop.Name; }

class StopSignal : public testing::TestWithParam<TStop>
{
};

// Each stop signal ends the sign through its normal shutdown: status 0,
// nothing printed, and the E1.31 stream ended with its three terminated
// packets. SIGHUP is what a dropped ssh session sends.
TEST_P(StopSignal, EndsTheSignCleanly)
{
    RunningSign sign({"--line", "AB"});
    ASSERT_TRUE(sign.WaitForFirstFrame());
    ASSERT_TRUE(sign.Signal(GetParam().Signal));
    ASSERT_TRUE(sign.WaitForEnd()) << "the sign did not end within 10 s";
    EXPECT_TRUE(sign.EndedNormally()) << "killed by the signal";
    EXPECT_EQ(sign.ExitCode(), 0);
    EXPECT_EQ(sign.Errors(), QString());
    EXPECT_EQ(sign.Terminations(), 3);
}

INSTANTIATE_TEST_SUITE_P(Sign, StopSignal, testing::Values(
    TStop{"Interrupt", SIGINT},
    TStop{"Terminate", SIGTERM},
    TStop{"HangUp", SIGHUP}));

bool WriteFile(const QString& Path, const QByteArray& Contents)
{
    QFile file(Path);
    return file.open(QIODevice::WriteOnly) && file.write(Contents) == Contents.size();
}

// A lines file replaced by a FIFO while the sign runs is refused with one
// line, the show goes on, and a stop signal still ends the sign cleanly.
TEST(Sign, AFifoInPlaceOfTheLinesFileIsRefusedAndNeverBlocks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    ASSERT_TRUE(WriteFile(path, "A\n"));
    RunningSign sign({"--lines-file", path});
    ASSERT_TRUE(sign.WaitForFirstFrame());

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_TRUE(sign.WaitForError(QStringLiteral("not a regular file"), 30000)) << sign.Errors().toStdString();

    ASSERT_TRUE(sign.Signal(SIGTERM));
    ASSERT_TRUE(sign.WaitForEnd()) << "the sign did not end within 10 s of SIGTERM";
    EXPECT_EQ(sign.ExitCode(), 0);
    EXPECT_EQ(sign.Errors().count(QLatin1Char('\n')), 1) << sign.Errors().toStdString();
    EXPECT_TRUE(sign.Errors().contains(path)) << sign.Errors().toStdString();
    EXPECT_EQ(sign.Terminations(), 3);
}

// A FIFO named as the lines file at start is refused at once, before anything
// is sent.
TEST(Sign, AFifoAsTheLinesFileAtStartIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    RunningSign sign({"--lines-file", path});
    ASSERT_TRUE(sign.WaitForEnd()) << "the sign did not end within 10 s";
    EXPECT_EQ(sign.ExitCode(), 2);
    EXPECT_EQ(sign.Errors().count(QLatin1Char('\n')), 1) << sign.Errors().toStdString();
    EXPECT_TRUE(sign.Errors().contains(QStringLiteral("not a regular file"))) << sign.Errors().toStdString();
    EXPECT_EQ(sign.Terminations(), 0);
}

// A dropped ssh session takes away the reader of the sign's stderr: a line
// the sign prints afterwards (here: the lines file is gone) must not end it,
// and a stop signal still ends it cleanly.
TEST(Sign, ALineToAStderrWithoutReaderDoesNotEndTheSign)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    ASSERT_TRUE(WriteFile(path, "A\n"));
    int errors[2];
    ASSERT_EQ(::pipe2(errors, O_CLOEXEC), 0);
    RunningSign sign({"--lines-file", path}, [errors] { ::dup2(errors[1], STDERR_FILENO); });
    ::close(errors[1]);
    ASSERT_TRUE(sign.WaitForFirstFrame());

    ::close(errors[0]);
    ASSERT_TRUE(QFile::remove(path));
    // The sign notices within 1.5 s and prints its line into the closed pipe.
    EXPECT_FALSE(sign.WaitForEnd(2500)) << "the sign ended when it printed";

    ASSERT_TRUE(sign.Signal(SIGHUP));
    ASSERT_TRUE(sign.WaitForEnd()) << "the sign did not end within 10 s of SIGHUP";
    EXPECT_TRUE(sign.EndedNormally()) << "killed by a signal";
    EXPECT_EQ(sign.ExitCode(), 0);
    EXPECT_EQ(sign.Terminations(), 3);
}

// Qt's own messages (here its warning about an unset runtime directory) stay
// off stderr: a show that ends by itself prints nothing.
TEST(Sign, StderrHoldsNoneOfQtsMessages)
{
    QProcessEnvironment environment = SignEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(SIGN_PROGRAM), {"--line", "A", "--width", "30", "--interval", "10", "--loops", "1"});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()), QString());
}

} // namespace
