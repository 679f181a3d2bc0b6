#include "GifWriter.h"

#include "CommandError.h"

#include <algorithm>
#include <gif_lib.h>
#include <memory>

namespace {

int WriteToFile(GifFileType* Gif, const GifByteType* Data, int Length)
{
    auto* file = static_cast<TOutputFile*>(Gif->UserData);
    return file->Write(reinterpret_cast<const char*>(Data), Length) ? Length : 0;
}

// A time in milliseconds as hundredths of a second, halves up.
int64_t Centiseconds(int64_t Milliseconds)
{
    return (Milliseconds + 5) / 10;
}

// The longest delay a GIF frame can carry: 655.35 seconds.
constexpr int64_t MaxDelay = 65535;

struct TColorMapDeleter
{
    void operator()(ColorMapObject* Map) const { GifFreeMapObject(Map); }
};

} // namespace

TGifWriter::TGifWriter(const QString& Path, QSize FrameSize, uint32_t Interval)
    : FPath(Path)
    , FFile(Path)
    , FFrameSize(FrameSize)
    , FInterval(Interval)
{
    if (FFrameSize.width() > 65535 || FFrameSize.height() > 65535)
        throw TCommandError(QStringLiteral("a GIF holds at most 65535 × 65535 pixels; the frames are %1 × %2")
                               .arg(FFrameSize.width()).arg(FFrameSize.height()));
    int error = 0;
    FGif = EGifOpen(&FFile, WriteToFile, &error);
    if (!FGif)
        throw TCommandError(QStringLiteral("cannot write '%1': %2").arg(Path, QString::fromUtf8(GifErrorString(error))));
    try {
        EGifSetGifVersion(FGif, true);  // GIF89a, for the delays and the repeat
        Check(EGifPutScreenDesc(FGif, FFrameSize.width(), FFrameSize.height(), 8, 0, nullptr), "screen");
        WriteLoopExtension();
    } catch (...) {
        EGifCloseFile(FGif, &error);
        throw;
    }
    FIndices.resize(static_cast<size_t>(FFrameSize.width()) * FFrameSize.height());
}

TGifWriter::~TGifWriter()
{
    // Without Commit the temporary file goes with FFile.
    if (FGif) {
        int error = 0;
        EGifCloseFile(FGif, &error);
    }
}

void TGifWriter::Write(const QImage& Frame)
{
    WriteUntil(Frame, int64_t(FFrames + 1) * FInterval);
}

void TGifWriter::WriteUntil(const QImage& Frame, int64_t End)
{
    if (Frame.size() != FFrameSize)
        throw TCommandError(QStringLiteral("frame %1 is %2 × %3 pixels, not %4 × %5")
                               .arg(FFrames + 1).arg(Frame.width()).arg(Frame.height())
                               .arg(FFrameSize.width()).arg(FFrameSize.height()));
    ++FFrames;

    // An exact colour table in the order the colours first appear.
    const QImage image = Frame.convertToFormat(QImage::Format_RGB32);
    std::vector<QRgb> colors;
    QRgb lastColor = 0;
    unsigned char lastIndex = 0;
    size_t pixel = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb color = line[x] & 0xFFFFFF;
            if (colors.empty() || color != lastColor) {
                size_t index = 0;
                while (index < colors.size() && colors[index] != color)
                    ++index;
                if (index == colors.size()) {
                    if (colors.size() == 256)
                        throw TCommandError(QStringLiteral("frame %1 has more than 256 colours, more than a GIF frame can hold")
                                               .arg(FFrames));
                    colors.push_back(color);
                }
                lastColor = color;
                lastIndex = static_cast<unsigned char>(index);
            }
            FIndices[pixel++] = lastIndex;
        }
    }

    // A GIF colour table has a power-of-two size, at least 2.
    int tableSize = 2;
    while (tableSize < static_cast<int>(colors.size()))
        tableSize *= 2;
    std::vector<GifColorType> table(tableSize, GifColorType{0, 0, 0});
    for (size_t index = 0; index < colors.size(); ++index)
        table[index] = GifColorType{static_cast<GifByteType>(qRed(colors[index])),
                                    static_cast<GifByteType>(qGreen(colors[index])),
                                    static_cast<GifByteType>(qBlue(colors[index]))};
    const std::unique_ptr<ColorMapObject, TColorMapDeleter> colorMap(GifMakeMapObject(tableSize, table.data()));
    if (!colorMap)
        throw TCommandError(QStringLiteral("out of memory for the colour table of frame %1").arg(FFrames));

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    End = std::max(End, FEnd);
    control.DelayTime = static_cast<int>(std::min(Centiseconds(End) - Centiseconds(FEnd), MaxDelay));
    FEnd = End;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    Check(EGifPutExtension(FGif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension), "frame delay");
    Check(EGifPutImageDesc(FGif, 0, 0, FFrameSize.width(), FFrameSize.height(), false, colorMap.get()), "frame");
    Check(EGifPutLine(FGif, FIndices.data(), static_cast<int>(FIndices.size())), "frame pixels");
}

void TGifWriter::Commit()
{
    int error = 0;
    const int result = EGifCloseFile(FGif, &error);
    FGif = nullptr;
    if (result == GIF_ERROR)
        throw TCommandError(QStringLiteral("cannot write '%1': %2").arg(FPath, Reason(error)));
    FFile.Commit();
}

QString TGifWriter::Reason(int GifError) const
{
    // A failed write says more than the library's "failed to write".
    return FFile.ErrorString().isEmpty() ? QString::fromUtf8(GifErrorString(GifError)) : FFile.ErrorString();
}

void TGifWriter::Check(int Result, const char* Step) const
{
    if (Result == GIF_ERROR)
        throw TCommandError(QStringLiteral("cannot write '%1' (%2): %3")
                               .arg(FPath, QString::fromUtf8(Step), Reason(FGif->Error)));
}

void TGifWriter::WriteLoopExtension()
{
    // The Netscape application extension: repeat count 0, for ever.
    static const char application[] = "NETSCAPE2.0";
    static const unsigned char repeatForever[] = {1, 0, 0};
    Check(EGifPutExtensionLeader(FGif, APPLICATION_EXT_FUNC_CODE), "repeat");
    Check(EGifPutExtensionBlock(FGif, 11, application), "repeat");
    Check(EGifPutExtensionBlock(FGif, sizeof repeatForever, repeatForever), "repeat");
    Check(EGifPutExtensionTrailer(FGif), "repeat");
}
