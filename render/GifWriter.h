#pragma once

#include "FrameWriter.h"
#include "OutputFile.h"

#include <QSize>
#include <cstdint>
#include <vector>

struct GifFileType;

// Writes frames as an animated GIF that repeats for ever. Each frame carries
// its own exact colour table, built from its pixels (at most 256 colours).
// Delays count hundredths of a second: frame k ends at k × Interval
// milliseconds rounded to the nearest hundredth, halves up, so the animation
// keeps the show's pace even when Interval is not a multiple of 10.
class TGifWriter : public TFrameWriter
{
public:
    // Opens a temporary file beside Path. Throws TCommandError when it cannot,
    // or when Path is not a file that may be replaced.
    TGifWriter(const QString& Path, QSize FrameSize, uint32_t Interval);
    ~TGifWriter() override;

    void Write(const QImage& Frame) override;
    // Adds the next frame, on show until End milliseconds after the first
    // frame began (rounded to the hundredth as above), for frames that come
    // at their own pace. End is at least the end of the frame before.
    void WriteUntil(const QImage& Frame, int64_t End);
    void Commit() override;

private:
    void Check(int Result, const char* Step) const;
    QString Reason(int GifError) const;
    void WriteLoopExtension();

    QString FPath;
    TOutputFile FFile;
    GifFileType* FGif = nullptr;
    QSize FFrameSize;
    uint32_t FInterval;
    int FFrames = 0;
    int64_t FEnd = 0;  // of the last frame written, in milliseconds
    std::vector<unsigned char> FIndices;
};
