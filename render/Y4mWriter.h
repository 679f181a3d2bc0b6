#pragma once

#include "FrameWriter.h"
#include "OutputFile.h"

#include <QFile>
#include <QSize>
#include <cstdint>
#include <memory>

// Writes frames as a YUV4MPEG2 stream, the raw video that ffmpeg and other
// encoders read: a header with the size and the show's frame rate (1000 ÷
// Interval frames a second), then each frame as full-resolution Y, Cb and Cr
// planes (4:4:4), converted with the BT.601 matrix to the limited range
// (Y 16 to 235) that players expect.
class TY4mWriter : public TFrameWriter
{
public:
    // Path "-" writes to standard output; any other path is written to a
    // temporary file beside it (a FIFO or a device is refused: stream through
    // "-" instead). Throws TRenderError when it cannot be opened.
    TY4mWriter(const QString& Path, QSize FrameSize, uint32_t Interval);

    void Write(const QImage& Frame) override;
    void Commit() override;

private:
    void Put(const char* Data, qint64 Size);

    QString FPath;
    std::unique_ptr<TOutputFile> FFile;  // none for standard output
    QFile FStandardOutput;
    QSize FFrameSize;
    QByteArray FPlanes;
};
