#include "GifWriter.h"
#include "CommandError.h"
#include "RenderTestSupport.h"
#include "ShowRenderer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

// What a GIF file holds, read back with giflib.
struct TGifContents
{
    std::vector<QImage> Frames;
    std::vector<int> Delays;  // hundredths of a second
    bool RepeatsForever = false;
};

TGifContents ReadGif(const QString& Path)
{
    TGifContents contents;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(QFile::encodeName(Path).constData(), &error);
    if (!gif) {
        ADD_FAILURE() << "cannot open " << Path.toStdString() << ": " << GifErrorString(error);
        return contents;
    }
    EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    for (int index = 0; index < gif->ImageCount; ++index) {
        const SavedImage& image = gif->SavedImages[index];
        const GifImageDesc& description = image.ImageDesc;
        const ColorMapObject* colorMap = description.ColorMap ? description.ColorMap : gif->SColorMap;
        QImage frame(description.Width, description.Height, QImage::Format_RGB32);
        for (int y = 0; y < description.Height; ++y)
            for (int x = 0; x < description.Width; ++x) {
                const GifColorType color = colorMap->Colors[image.RasterBits[y * description.Width + x]];
                frame.setPixel(x, y, qRgb(color.Red, color.Green, color.Blue));
            }
        contents.Frames.push_back(frame);
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, index, &control);
        contents.Delays.push_back(control.DelayTime);
    }
    // The repeat count travels in the application extension before the first frame.
    if (gif->ImageCount > 0) {
        const SavedImage& first = gif->SavedImages[0];
        for (int block = 0; block + 1 < first.ExtensionBlockCount; ++block) {
            const ExtensionBlock& name = first.ExtensionBlocks[block];
            const ExtensionBlock& data = first.ExtensionBlocks[block + 1];
            if (name.Function == APPLICATION_EXT_FUNC_CODE && name.ByteCount == 11
                && QByteArray(reinterpret_cast<const char*>(name.Bytes), 11) == "NETSCAPE2.0"
                && data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0)
                contents.RepeatsForever = true;
        }
    }
    DGifCloseFile(gif, &error);
    return contents;
}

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

} // namespace
