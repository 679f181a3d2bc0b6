#include "PngFrameWriter.h"
#include "CommandError.h"
#include "RenderTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QImage Frame(QRgb Color)
{
    QImage frame(6, 3, QImage::Format_RGB32);
    frame.fill(Color);
    return frame;
}

TEST(PngFrameWriter, NumbersTheFramesBesideTheOutputName)
{
    QTemporaryDir dir;
    {
        TPngFrameWriter writer(dir.filePath(QStringLiteral("show.png")));
        writer.Write(Frame(qRgb(255, 0, 0)));
        writer.Write(Frame(qRgb(0, 0, 255)));
        writer.Commit();
    }

    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"show-0001.png", "show-0002.png"}));
    EXPECT_TRUE(QImage(dir.filePath("show-0002.png")).convertToFormat(QImage::Format_RGB32) == Frame(qRgb(0, 0, 255)));
}

// A render that fails part way leaves none of its frames behind.
TEST(PngFrameWriter, RemovesItsFramesWithoutCommit)
{
    QTemporaryDir dir;
    {
        TPngFrameWriter writer(dir.filePath(QStringLiteral("show.png")));
        writer.Write(Frame(qRgb(255, 0, 0)));
        writer.Write(Frame(qRgb(0, 0, 255)));
    }

    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

struct TFrameName
{
    int Number;
    int Count;
    const char* Expected;
};

// Frame numbers have at least four digits, and as many as the last frame's,
// so the names of one run sort in order.
TEST(PngFrameWriter, FrameNumbersKeepOneWidthForTheRun)
{
    for (const TFrameName name : {TFrameName{1, 1, "show-0001.png"}, TFrameName{9999, 9999, "show-9999.png"},
                                  TFrameName{1, 10000, "show-00001.png"}, TFrameName{10000, 10000, "show-10000.png"},
                                  TFrameName{7, 1234567, "show-0000007.png"}})
        EXPECT_EQ(TPngFrameWriter::FramePath(QStringLiteral("d/show.png"), name.Number, name.Count),
                  QStringLiteral("d/") + QLatin1String(name.Expected))
            << name.Number << " of " << name.Count;
}

TEST(PngFrameWriter, TenThousandFramesAreNamedWithFiveDigits)
{
    // Ten thousand files come and go in a moment in memory, in many seconds on a busy disk.
    const bool inMemory = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    QTemporaryDir dir(inMemory ? QStringLiteral("/dev/shm/dotticker-XXXXXX") : QDir::tempPath() + QStringLiteral("/dotticker-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    {
        TPngFrameWriter writer(dir.filePath(QStringLiteral("m.png")));
        const QImage frame = Frame(qRgb(255, 0, 0)).copy(0, 0, 1, 1);
        for (int number = 1; number <= 10000; ++number)
            writer.Write(frame);
        writer.Commit();
    }

    const QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    ASSERT_EQ(names.size(), 10000);
    EXPECT_EQ(names.first(), QStringLiteral("m-00001.png"));
    EXPECT_EQ(names.last(), QStringLiteral("m-10000.png"));
    for (const QString& name : names)
        ASSERT_EQ(name.size(), 11) << name.toStdString();
}

// The frames of a run replace every frame of an earlier run under the same
// name, of any number and width, and nothing else.
TEST(PngFrameWriter, ReplacesTheEarlierRunWhole)
{
    QTemporaryDir dir;
    for (const char* earlier : {"show-0001.png", "show-0002.png", "show-0003.png", "show-00001.png", "show-12345.png"})
        ASSERT_TRUE(WriteFile(dir.filePath(earlier), "earlier frame"));
    const QStringList others = {"show.png", "show-cover.png", "show-0001.png.bak", "showing-0001.png", "other-0001.png"};
    for (const QString& other : others)
        ASSERT_TRUE(WriteFile(dir.filePath(other), "not a frame"));
    {
        TPngFrameWriter writer(dir.filePath(QStringLiteral("show.png")));
        writer.Write(Frame(qRgb(255, 0, 0)));
        writer.Write(Frame(qRgb(0, 0, 255)));
        writer.Commit();
    }

    QStringList expected = others + QStringList{"show-0001.png", "show-0002.png"};
    expected.sort();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), expected);
    EXPECT_TRUE(QImage(dir.filePath("show-0002.png")).convertToFormat(QImage::Format_RGB32) == Frame(qRgb(0, 0, 255)));
    for (const QString& other : others)
        EXPECT_EQ(ReadFile(dir.filePath(other)), QByteArray("not a frame")) << other.toStdString();
}

// A run that cannot put its frames in place (a FIFO holds the second name)
// fails and leaves every name as it was: the earlier frames, the FIFO, and
// nothing of its own.
TEST(PngFrameWriter, AFailedRunLeavesTheEarlierFrames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(WriteFile(dir.filePath("show-0001.png"), "earlier frame 1"));
    ASSERT_TRUE(WriteFile(dir.filePath("show-0003.png"), "earlier frame 3"));
    ASSERT_EQ(mkfifo(dir.filePath("show-0002.png").toLocal8Bit().constData(), 0644), 0);
    const auto before = DirectoryListing(dir.path());
    {
        TPngFrameWriter writer(dir.filePath(QStringLiteral("show.png")));
        for (int frame = 0; frame < 3; ++frame)
            writer.Write(Frame(qRgb(255, 0, 0)));
        EXPECT_THROW(writer.Commit(), TCommandError);
    }

    EXPECT_EQ(DirectoryListing(dir.path()), before);
}

} // namespace
