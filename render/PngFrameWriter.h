#pragma once

#include "FrameWriter.h"

#include <QString>
#include <QTemporaryDir>

// Writes each frame as its own PNG file: for the output name "show.png" the
// frames are show-0001.png, show-0002.png, … in the same directory, numbered
// with as many digits as the last frame's number needs, at least four. The
// frames are written to a hidden folder beside them; Commit moves them into
// place and takes away every frame of an earlier run under the same name, so
// the names hold either the earlier run or this one, never a mix.
class TPngFrameWriter : public TFrameWriter
{
public:
    // Makes the hidden folder. Throws TCommandError when it cannot.
    explicit TPngFrameWriter(const QString& Path);
    // Removes the hidden folder with whatever it holds; without Commit the
    // names beside it are as they were.
    ~TPngFrameWriter() override = default;

    void Write(const QImage& Frame) override;
    void Commit() override;

    // The name of frame Number (counted from 1) of Count frames for the output name Path.
    static QString FramePath(const QString& Path, int Number, int Count);

private:
    void SyncToDisk() const;
    QString FolderFrame(int Number) const;

    QString FPath;
    QTemporaryDir FFolder;
    int FFrames = 0;
};
