#pragma once

#include "FrameWriter.h"

#include <QString>
#include <QStringList>

// Writes each frame as its own PNG file: for the output name "show.png" the
// frames are show-0001.png, show-0002.png, … in the same directory.
class TPngFrameWriter : public TFrameWriter
{
public:
    explicit TPngFrameWriter(const QString& Path);
    // Removes the frames written so far unless they were committed.
    ~TPngFrameWriter() override;

    void Write(const QImage& Frame) override;
    void Commit() override;

    // The name of frame Number (counted from 1) for the output name Path.
    static QString FramePath(const QString& Path, int Number);

private:
    QString FPath;
    QStringList FWritten;
    bool FCommitted = false;
};
