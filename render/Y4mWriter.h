#pragma once

#include "FrameWriter.h"
#include "OutputFile.h"

#include <QString>
#include <QSize>
#include <cstdint>
#include <functional>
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
    // "-" instead). Throws TCommandError when it cannot be opened. While a
    // stream's reader takes nothing, CheckStop runs every 100 ms; it throws to
    // end the render.
    TY4mWriter(const QString& Path, QSize FrameSize, uint32_t Interval, std::function<void()> CheckStop);

    void Write(const QImage& Frame) override;
    void Commit() override;

private:
    void Put(const char* Data, qint64 Size);
    void PutToStandardOutput(const char* Data, qint64 Size);
    qint64 RoomInStandardOutput() const;

    QString FPath;
    std::unique_ptr<TOutputFile> FFile;  // none for standard output
    std::function<void()> FCheckStop;
    bool FStandardOutputWaits = false;  // a pipe or socket, whose reader may stop taking
    int FPipeCapacity = 0;              // of a pipe, in bytes
    QSize FFrameSize;
    QByteArray FPlanes;
};
