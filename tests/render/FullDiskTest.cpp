#include "RenderTestSupport.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

namespace {

struct TFullDisk
{
    const char* Name;
    const char* Output;  // the -o name
    int FreeBytes;       // room left on the disk when the render starts
};

void PrintTo(const TFullDisk& Case, std::ostream* Stream) { *Stream << Case.Name; }

// A small disk of its own: a tmpfs mounted in a mount namespace private to
// this test's process (and the renderer it starts), which needs root.
class FullDisk : public testing::TestWithParam<TFullDisk>
{
protected:
    void SetUp() override
    {
        if (unshare(CLONE_NEWNS) != 0)
            GTEST_SKIP() << "a small disk of its own needs a private mount namespace, which needs root: "
                         << std::strerror(errno);
        ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
        if (mount("tmpfs", FDisk.path().toLocal8Bit().constData(), "tmpfs", 0, "size=256k") != 0) {
            if (errno == EPERM || errno == EACCES)
                GTEST_SKIP() << "this system does not let the test mount a tmpfs: " << std::strerror(errno);
            FAIL() << "cannot mount a tmpfs: " << std::strerror(errno);
        }
        FMounted = true;
    }

    void TearDown() override
    {
        if (FMounted)
            umount2(FDisk.path().toLocal8Bit().constData(), MNT_DETACH);
    }

    // Fills the disk with one file, then frees FreeBytes of it again.
    void Fill(int FreeBytes)
    {
        QFile filler(FDisk.filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        ASSERT_TRUE(filler.resize(filler.size() - FreeBytes));
    }

    QTemporaryDir FDisk;
    bool FMounted = false;
};

// A render onto a full disk fails with one line naming the cause, whether the
// first write fails or a later one, and leaves the earlier output untouched.
TEST_P(FullDisk, FailsAndLeavesTheEarlierOutput)
{
    const TFullDisk& disk = GetParam();
    for (const char* earlier : {"show.gif", "show.y4m", "show-0001.png", "show-0002.png", "show-0003.png"})
        ASSERT_TRUE(WriteFile(FDisk.filePath(earlier), QByteArray("earlier ") + earlier));
    Fill(disk.FreeBytes);
    const auto before = DirectoryListing(FDisk.path());

    const TProgramRun run = RunRenderProgram({"--line", "電光掲示板 TEST", "--rows", "11", "--width", "300",
                                              "-o", FDisk.filePath(disk.Output)});

    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Errors.count(QLatin1Char('\n')), 1) << run.Errors.toStdString();
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("No space left on device"))) << run.Errors.toStdString();
    EXPECT_EQ(DirectoryListing(FDisk.path()), before);
}

// Each PNG frame takes a page of the disk: 8 KiB hold two of them, so the
// third fails. Every GIF of this show is larger than 8 KiB, and so is one
// frame of the video stream.
INSTANTIATE_TEST_SUITE_P(Renderer, FullDisk, testing::Values(
    TFullDisk{"GifOnAFullDisk", "show.gif", 0},
    TFullDisk{"GifOutgrowsTheRoomLeft", "show.gif", 8192},
    TFullDisk{"PngOnAFullDisk", "show.png", 0},
    TFullDisk{"PngOutgrowsTheRoomLeft", "show.png", 8192},
    TFullDisk{"Y4mOnAFullDisk", "show.y4m", 0},
    TFullDisk{"Y4mOutgrowsTheRoomLeft", "show.y4m", 8192}));

} // namespace
