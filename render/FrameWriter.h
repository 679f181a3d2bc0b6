#pragma once

#include <QImage>

// Writes the frames of a render. Nothing appears under the output name until
// Commit: a writer destroyed without it leaves no file behind.
class TFrameWriter
{
public:
    virtual ~TFrameWriter() = default;

    // Adds the next frame. Throws TCommandError when it cannot be written.
    virtual void Write(const QImage& Frame) = 0;
    // Completes the output under its name. Throws TCommandError on failure.
    virtual void Commit() = 0;
};
