#include "RenderTestSupport.h"

#include <QDeadlineTimer>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// What an output name is before the render, in an otherwise empty directory.
enum class TTarget { Fifo, LinkToDevice, Directory };

struct TSpecialOutput
{
    const char* Name;
    const char* Output;   // the -o name
    const char* Special;  // the name made special: the output or one of its frames
    TTarget Kind;
};

void PrintTo(const TSpecialOutput& Case, std::ostream* Stream) { *Stream << Case.Name; }

class SpecialOutput : public testing::TestWithParam<TSpecialOutput>
{
};

// A FIFO, a device reached through a symbolic link or a directory under an
// output name is refused, and stays exactly what it was.
TEST_P(SpecialOutput, IsRefusedAndLeftAsItWas)
{
    const TSpecialOutput& output = GetParam();
    QTemporaryDir dir;
    const QByteArray special = dir.filePath(output.Special).toLocal8Bit();
    switch (output.Kind) {
    case TTarget::Fifo:
        ASSERT_EQ(mkfifo(special.constData(), 0644), 0);
        break;
    case TTarget::LinkToDevice: {
        // A device of our own, the same as /dev/null, so that a fault replaces nothing shared.
        const QByteArray device = dir.filePath(QStringLiteral("null")).toLocal8Bit();
        if (mknod(device.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            GTEST_SKIP() << "making a device node needs root";
        ASSERT_EQ(symlink("null", special.constData()), 0);
        break;
    }
    case TTarget::Directory:
        ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLocal8Bit(special)));
        break;
    }
    const auto before = DirectoryListing(dir.path());

    const TProgramRun run = RunRenderProgram({"--line", "AB", "--width", "30", "-o", dir.filePath(output.Output)});

    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Errors.count(QLatin1Char('\n')), 1) << run.Errors.toStdString();
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("not a regular file"))) << run.Errors.toStdString();
    EXPECT_EQ(DirectoryListing(dir.path()), before);
    struct stat status {};
    if (output.Kind == TTarget::LinkToDevice) {
        ASSERT_EQ(stat(special.constData(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode)) << "the device is still a device";
    }
    if (output.Kind == TTarget::Fifo) {
        ASSERT_EQ(lstat(special.constData(), &status), 0);
        EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the FIFO is still a FIFO";
    }
}

INSTANTIATE_TEST_SUITE_P(Renderer, SpecialOutput, testing::Values(
    TSpecialOutput{"GifIntoAFifo", "show.gif", "show.gif", TTarget::Fifo},
    TSpecialOutput{"GifThroughALinkToADevice", "show.gif", "show.gif", TTarget::LinkToDevice},
    TSpecialOutput{"GifOverADirectory", "show.gif", "show.gif", TTarget::Directory},
    TSpecialOutput{"FrameIntoAFifo", "show.png", "show-0001.png", TTarget::Fifo},
    TSpecialOutput{"FrameThroughALinkToADevice", "show.png", "show-0002.png", TTarget::LinkToDevice},
    TSpecialOutput{"VideoIntoAFifo", "show.y4m", "show.y4m", TTarget::Fifo}));

struct TStop
{
    const char* Name;
    int Signal;
    const char* Output;
};

void PrintTo(const TStop& Stop, std::ostream* Stream) { *Stream << Stop.Name; }

class StopSignal : public testing::TestWithParam<TStop>
{
};

// A render stopped by SIGINT or SIGTERM ends at once with one line and the
// shell's status for the signal, and leaves the directory as it found it: the
// earlier output whole, nothing of its own.
TEST_P(StopSignal, LeavesTheDirectoryAsItWas)
{
    const TStop& stop = GetParam();
    QTemporaryDir dir;
    for (const char* earlier : {"show.gif", "show.y4m", "show-0001.png", "show-0002.png"})
        ASSERT_TRUE(WriteFile(dir.filePath(earlier), QByteArray("earlier ") + earlier));
    const auto before = DirectoryListing(dir.path());

    // Large frames and a long line: minutes of work, stopped once it has begun writing.
    QProcess process;
    process.setProcessEnvironment(RenderEnvironment());
    process.start(QStringLiteral(RENDER_PROGRAM), {"--line", QString(400, QLatin1Char('W')), "--rows", "100",
                                                   "--width", "3000", "-o", dir.filePath(stop.Output)});
    ASSERT_TRUE(process.waitForStarted());
    QDeadlineTimer deadline(60000);
    const auto entries = [&] {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size();
    };
    while (entries() == 4 && process.state() == QProcess::Running
           && !deadline.hasExpired())
        QThread::msleep(5);
    ASSERT_EQ(process.state(), QProcess::Running) << "the render ended before it was stopped";
    ASSERT_EQ(kill(static_cast<pid_t>(process.processId()), stop.Signal), 0);
    ASSERT_TRUE(process.waitForFinished(60000));

    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 128 + stop.Signal);
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(errors.count(QLatin1Char('\n')), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("stopped by signal"))) << errors.toStdString();
    EXPECT_EQ(DirectoryListing(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Renderer, StopSignal, testing::Values(
    TStop{"InterruptedPng", SIGINT, "show.png"},
    TStop{"TerminatedPng", SIGTERM, "show.png"},
    TStop{"InterruptedGif", SIGINT, "show.gif"},
    TStop{"TerminatedVideo", SIGTERM, "show.y4m"}));

// Whatever Qt prints (here its warning about an unset runtime directory),
// stderr holds the renderer's one line, or nothing after a good run.
TEST(Renderer, StderrHoldsOnlyTheRenderersOwnLine)
{
    QTemporaryDir dir;
    QProcessEnvironment environment = RenderEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));

    const TProgramRun failed = RunRenderProgram({"--line", "A", "--rows", "0", "-o", dir.filePath("a.gif")}, environment);
    const TProgramRun succeeded = RunRenderProgram({"--line", "A", "--width", "9", "-o", dir.filePath("a.gif")}, environment);

    EXPECT_EQ(failed.ExitCode, 2);
    EXPECT_EQ(failed.Errors, QStringLiteral("dotticker-render: --rows: expected a whole number from 1 to 100, got '0'\n"));
    EXPECT_EQ(succeeded.ExitCode, 0);
    EXPECT_EQ(succeeded.Errors, QString());
}

// The help text on a full device is an error, not a silent success.
TEST(Renderer, HelpOntoAFullDeviceFails)
{
    QProcess process;
    process.setProcessEnvironment(RenderEnvironment());
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(RENDER_PROGRAM), {"--help"});
    ASSERT_TRUE(process.waitForFinished(60000));

    EXPECT_EQ(process.exitCode(), 2);
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(errors, QStringLiteral("dotticker-render: cannot write the help text: No space left on device\n"));
}

} // namespace
