#include "LinesFileWatcher.h"

#include "ShowOptions.h"

#include <QFileInfo>
#include <exception>

TLinesFileWatcher::TLinesFileWatcher(const QString& Path, const QStringList& Lines)
    : FPath(Path)
    , FLines(Lines)
{
    FSettle.setSingleShot(true);
    FSettle.setInterval(50);
    connect(&FSettle, &QTimer::timeout, this, &TLinesFileWatcher::Read);
    // The directory tells when the file is replaced, removed or created.
    FWatcher.addPath(FPath);
    FWatcher.addPath(QFileInfo(FPath).absolutePath());
    connect(&FWatcher, &QFileSystemWatcher::fileChanged, this, &TLinesFileWatcher::Changed);
    connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this, &TLinesFileWatcher::Changed);
}

void TLinesFileWatcher::Changed()
{
    FSettle.start();
}

void TLinesFileWatcher::Read()
{
    // A replaced file is a new one: watch it again.
    if (!FWatcher.files().contains(FPath) && QFileInfo::exists(FPath))
        FWatcher.addPath(FPath);
    try {
        const QStringList lines = TShowOptions::ReadLinesFile(FPath);
        FFailing = false;
        if (lines == FLines)
            return;
        FLines = lines;
        emit linesChanged(FLines);
    } catch (const std::exception& error) {
        if (FFailing)
            return;
        FFailing = true;
        emit readFailed(QString::fromUtf8(error.what()) + QStringLiteral("; the current lines stay"));
    }
}
