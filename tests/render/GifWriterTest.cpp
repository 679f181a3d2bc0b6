#include "GifContents.h"
#include "GifWriter.h"
#include "CommandError.h"
#include "RenderTestSupport.h"
#include "ShowRenderer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A frame with Count different colours: one per pixel from the top left on,
// the rest in the first of them.
QImage FrameWithColors(int Count)
{
    QImage frame(32, 16, QImage::Format_RGB32);
    frame.fill(qRgb(0, 0, 7));
    for (int index = 0; index < Count; ++index)
        frame.setPixel(index % 32, index / 32, qRgb(index % 256, index / 256, 7));
    return frame;
}

TEST(GifWriter, ReadsBackAsTheRenderedShow)
{
    TRenderOptions options;
    options.Lines = {QStringLiteral("電光"), QStringLiteral("A")};
    options.Rows = 8;
    options.Width = 30;
    options.Scale = 2;
    options.LightColor = clYellow;
    options.DarkColor = clNavy;
    options.BackColor = clGray;
    options.Interval = 15;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.gif"));

    TShowRenderer renderer(options);
    TGifWriter writer(path, renderer.FrameSize(), options.Interval);
    std::vector<QImage> frames;
    renderer.Run([&](const QImage& Frame) {
        writer.Write(Frame);
        frames.push_back(Frame);
    });
    writer.Commit();
    const TGifContents gif = ReadGif(path);

    ASSERT_EQ(gif.Frames.size(), frames.size());
    for (size_t frame = 0; frame < frames.size(); ++frame)
        EXPECT_TRUE(gif.Frames[frame] == frames[frame]) << "frame " << frame + 1;
    // 15 ms a frame: the show's clock, rounded to hundredths, advances 2, 1, 2, 1, …
    int elapsed = 0;
    for (size_t frame = 0; frame < gif.Delays.size(); ++frame) {
        elapsed += gif.Delays[frame];
        EXPECT_EQ(elapsed, (15 * static_cast<int>(frame + 1) + 5) / 10) << "frame " << frame + 1;
    }
    EXPECT_TRUE(gif.RepeatsForever);
}

TEST(GifWriter, KeepsAllOf256Colours)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("colours.gif"));
    const QImage frame = FrameWithColors(256);

    TGifWriter writer(path, frame.size(), 100);
    writer.Write(frame);
    writer.Commit();
    const TGifContents gif = ReadGif(path);

    ASSERT_EQ(gif.Frames.size(), 1u);
    EXPECT_TRUE(gif.Frames[0] == frame);
    EXPECT_EQ(gif.Delays[0], 10);
}

TEST(GifWriter, RefusesMoreThan256ColoursAndLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("colours.gif"));
    ASSERT_TRUE(WriteFile(path, "earlier show"));

    {
        TGifWriter writer(path, QSize(32, 16), 100);
        writer.Write(FrameWithColors(2));
        try {
            writer.Write(FrameWithColors(257));
            FAIL() << "257 colours were accepted";
        } catch (const TCommandError& error) {
            EXPECT_STREQ(error.what(), "frame 2 has more than 256 colours, more than a GIF frame can hold");
        }
    }

    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("colours.gif")});
    EXPECT_EQ(ReadFile(path), QByteArray("earlier show"));
}

// Frames that come at their own pace: each on show until its end, rounded
// to the hundredth from the first frame's start, so that rounding never
// adds up; an end before the last one's is the last one's, and a delay
// longer than a GIF carries is cut to 655.35 s.
TEST(GifWriter, KeepsEachFrameUntilItsEnd)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("paced.gif"));
    {
        TGifWriter writer(path, QSize(32, 16), 40);
        for (const int64_t end : {44, 95, 100, 1000000, 999})
            writer.WriteUntil(FrameWithColors(2), end);
        writer.Write(FrameWithColors(2));
        writer.Commit();
    }
    const TGifContents gif = ReadGif(path);
    EXPECT_EQ(gif.Delays, (std::vector<int>{4, 6, 0, 65535, 0, 0}));
}

} // namespace
