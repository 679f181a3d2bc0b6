#include "CommandError.h"
#include "RenderTestSupport.h"
#include "ShowOptions.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A FIFO as the lines file, with nobody writing to it, is refused at once:
// opening it must not wait for a writer, past every stop signal.
TEST(Renderer, AFifoAsTheLinesFileIsRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("lines.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    QProcess process;
    process.setProcessEnvironment(RenderEnvironment());
    process.start(QStringLiteral(RENDER_PROGRAM), {"--lines-file", fifo, "-o", dir.filePath(QStringLiteral("a.gif"))});
    const bool ended = process.waitForFinished(10000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    ASSERT_TRUE(ended) << "the renderer waited on the FIFO for 10 s";
    EXPECT_EQ(process.exitCode(), 2);
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(errors.count(QLatin1Char('\n')), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("is not a regular file"))) << errors.toStdString();
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the FIFO is still a FIFO";
}

struct TLinesFileKind
{
    const char* Name;
    const char* Path;       // "DIR" stands for a directory of the test's own
    const char* Expected;   // in the error; empty when the file is read
};

void PrintTo(const TLinesFileKind& Kind, std::ostream* Stream) { *Stream << Kind.Name; }

class LinesFileKind : public testing::TestWithParam<TLinesFileKind>
{
};

// Only a regular file, also one reached through a symbolic link, is read as a
// lines file; anything else is refused with the path and the reason.
TEST_P(LinesFileKind, OnlyARegularFileIsRead)
{
    const TLinesFileKind& kind = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("lines.txt")), "A\nB\n"));
    ASSERT_EQ(::symlink("lines.txt", QFile::encodeName(dir.filePath(QStringLiteral("link.txt"))).constData()), 0);
    ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(dir.filePath(QStringLiteral("null.txt"))).constData()), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // Larger than the limit, though it takes no room on the disk.
    QFile sparse(dir.filePath(QStringLiteral("sparse.txt")));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(17 * 1024 * 1024));
    sparse.close();

    const QString path = QString::fromUtf8(kind.Path).replace(QStringLiteral("DIR"), dir.path());
    if (*kind.Expected == '\0') {
        EXPECT_EQ(TShowOptions::ReadLinesFile(path), QStringList({"A", "B"}));
        return;
    }
    try {
        TShowOptions::ReadLinesFile(path);
        ADD_FAILURE() << "read without an error";
    } catch (const TCommandError& error) {
        const QString message = QString::fromUtf8(error.what());
        EXPECT_TRUE(message.contains(path)) << error.what();
        EXPECT_TRUE(message.contains(QString::fromUtf8(kind.Expected))) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(ShowOptions, LinesFileKind, testing::Values(
    TLinesFileKind{"RegularFile", "DIR/lines.txt", ""},
    TLinesFileKind{"LinkToARegularFile", "DIR/link.txt", ""},
    TLinesFileKind{"Directory", "DIR/folder", "is not a regular file"},
    TLinesFileKind{"Device", "/dev/zero", "is not a regular file"},
    TLinesFileKind{"LinkToADevice", "DIR/null.txt", "is not a regular file"},
    TLinesFileKind{"Missing", "DIR/none.txt", "No such file or directory"},
    TLinesFileKind{"LargerThanTheLimit", "DIR/sparse.txt", "is larger than 16 MiB"}));

} // namespace
