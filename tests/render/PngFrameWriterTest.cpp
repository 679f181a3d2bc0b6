#include "PngFrameWriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

} // namespace
