#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <vector>

// What a GIF file holds, read back with giflib.
struct TGifContents
{
    std::vector<QImage> Frames;
    std::vector<int> Delays;  // hundredths of a second
    bool RepeatsForever = false;
};

inline TGifContents ReadGif(const QString& Path)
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
