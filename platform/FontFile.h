#pragma once

#include "DotPlatformExport.h"

#include <QByteArray>
#include <QRawFont>
#include <QString>

/// A font file named by a path, which may come from a message anyone could
/// send: read without ever waiting, never more than SizeLimit bytes, and never
/// from /proc, /sys or /dev, where a file that calls itself regular can be
/// endless (/proc/self/pagemap) or change what it holds as it is read.
class DOTPLATFORM_EXPORT TFontFile
{
public:
    /// The largest font file read: 32 MiB, more than any face installed here.
    static constexpr qint64 SizeLimit = 32 * 1024 * 1024;

    /// What the file at Path holds. Empty, with Error set to the reason, when
    /// it cannot be read or is refused: a FIFO, a device or a directory, a
    /// file larger than SizeLimit, anything under /proc, /sys or /dev (after
    /// following symbolic links).
    static QByteArray Read(const QString& Path, QString& Error);
    /// The file Path names, the same however Path is spelled: its canonical
    /// path and its identity on disk (device, inode, size and time of the last
    /// change), so that a file replaced or rewritten is another file. Empty
    /// when Path names nothing.
    static QString Identity(const QString& Path);
    /// The face in the file at Path at PixelSize, loaded once however Path is
    /// spelled while it is among the CachedFaces used last. Invalid, with
    /// Error set, when the file is refused or holds no font.
    static QRawFont Load(const QString& Path, qreal PixelSize, QString& Error);
    /// How many faces are kept: more than the dot faces installed here (92,
    /// some 40 MB loaded), so that the chains of any rows load none twice.
    static constexpr int CachedFaces = 128;
};
