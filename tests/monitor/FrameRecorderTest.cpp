#include "CommandError.h"
#include "FrameRecorder.h"
#include "GifContents.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QImage dots(QRgb color)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(color);
    image.setPixel(2, 1, qRgb(0, 0, 0));
    return image;
}

} // namespace

TEST(FrameRecorder, WritesPngFramesOfDots)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const DotPainter painter(4, DotShape::Round);
    FrameRecorder recorder(dir.filePath(QStringLiteral("seen.png")), painter, 3, 2);
    recorder.record(dots(qRgb(255, 0, 0)), 10);
    recorder.record(dots(qRgb(0, 255, 0)), 20);
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.png")}).isEmpty()) << "nothing before commit";
    recorder.commit();
    EXPECT_EQ(recorder.frameCount(), 2);
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("seen-0001.png"))).convertToFormat(QImage::Format_RGB32),
              painter.paint(dots(qRgb(255, 0, 0))));
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("seen-0002.png"))).convertToFormat(QImage::Format_RGB32),
              painter.paint(dots(qRgb(0, 255, 0))));
}

// Each frame on show until the next came; the last as long as the others
// on average.
TEST(FrameRecorder, WritesAGifAtThePaceTheFramesCame)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("seen.gif"));
    const DotPainter painter(3, DotShape::Square);
    FrameRecorder recorder(path, painter, 3, 2);
    const QRgb colors[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(9, 9, 9)};
    const qint64 times[] = {5000, 5040, 5095, 5300};
    for (int frame = 0; frame < 4; ++frame)
        recorder.record(dots(colors[frame]), times[frame]);
    recorder.commit();
    const TGifContents gif = ReadGif(path);
    ASSERT_EQ(gif.Frames.size(), 4u);
    for (int frame = 0; frame < 4; ++frame)
        EXPECT_EQ(gif.Frames[frame], painter.paint(dots(colors[frame]))) << "frame " << frame;
    // Ends at 40, 95, 300 and 300 + 100 ms.
    EXPECT_EQ(gif.Delays, (std::vector<int>{4, 6, 20, 10}));
    EXPECT_TRUE(gif.RepeatsForever);
}

TEST(FrameRecorder, ShowsALoneFrameForASecond)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("one.gif"));
    FrameRecorder recorder(path, DotPainter(1, DotShape::Round), 3, 2);
    recorder.record(dots(qRgb(1, 2, 3)), 77);
    recorder.commit();
    EXPECT_EQ(ReadGif(path).Delays, std::vector<int>{100});
}

// No frame: an error, and the names are as they were.
TEST(FrameRecorder, RefusesToWriteNoFrames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"none.png", "none.gif"}) {
        FrameRecorder recorder(dir.filePath(QLatin1String(name)), DotPainter(1, DotShape::Round), 3, 2);
        EXPECT_THROW(recorder.commit(), TCommandError) << name;
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}
