#pragma once

#include "FrameWriter.h"

#include <QFile>
#include <QSaveFile>
#include <QSize>
#include <cstdint>

// Writes frames as a YUV4MPEG2 stream, the raw video that ffmpeg and other
// encoders read: a header with the size and the show's frame rate (1000 ÷
// Interval frames a second), then each frame as full-resolution Y, Cb and Cr
// planes (4:4:4), converted with the BT.601 matrix to the limited range
// (Y 16 to 235) that players expect.
class TY4mWriter : public TFrameWriter
{
public:
    // Path "-" writes to standard output; any other path is written to a
    // temporary file beside it. Throws TRenderError when it cannot be opened.
    TY4mWriter(const QString& Path, QSize FrameSize, uint32_t Interval);

    void Write(const QImage& Frame) override;
    void Commit() override;

private:
    void Check(bool Written);

    QString FPath;
    QSaveFile FFile;
    QFile FStandardOutput;
    QIODevice* FOutput;  // one of the two above
    QSize FFrameSize;
    QByteArray FPlanes;
};
