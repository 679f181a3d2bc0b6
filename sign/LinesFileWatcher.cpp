#include "LinesFileWatcher.h"

#include "ShowOptions.h"

#include <QFile>
#include <QFileInfo>
#include <exception>
#include <sys/stat.h>

namespace {

constexpr int SettleDelay = 50;     // milliseconds
constexpr int LongestWait = 500;
constexpr int PollPeriod = 1000;
// As many links as the system follows on its way to a file.
constexpr int LinkLimit = 40;

} // namespace

bool TLinesFileWatcher::TFileState::operator==(const TFileState& Other) const
{
    return Device == Other.Device && Inode == Other.Inode && Size == Other.Size
        && Modified.tv_sec == Other.Modified.tv_sec && Modified.tv_nsec == Other.Modified.tv_nsec;
}

TLinesFileWatcher::TLinesFileWatcher(const QString& Path, const QStringList& Lines)
    : FPath(Path)
    , FLines(Lines)
{
    FSettle.setSingleShot(true);
    FSettle.setInterval(SettleDelay);
    FLongestWait.setSingleShot(true);
    FLongestWait.setInterval(LongestWait);
    FPoll.setInterval(PollPeriod);
    connect(&FSettle, &QTimer::timeout, this, &TLinesFileWatcher::Read);
    connect(&FLongestWait, &QTimer::timeout, this, &TLinesFileWatcher::Read);
    connect(&FPoll, &QTimer::timeout, this, &TLinesFileWatcher::Poll);
    connect(&FWatcher, &QFileSystemWatcher::fileChanged, this, &TLinesFileWatcher::Changed);
    connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this, &TLinesFileWatcher::Changed);
    Watch();
    FPoll.start();
}

TLinesFileWatcher::TFileState TLinesFileWatcher::StateOf(const QString& Path)
{
    TFileState state;
    struct stat status {};
    if (::stat(QFile::encodeName(Path).constData(), &status) == 0) {
        state.Device = status.st_dev;
        state.Inode = status.st_ino;
        state.Size = status.st_size;
        state.Modified = status.st_mtim;
    }
    return state;
}

void TLinesFileWatcher::Changed()
{
    Watch();
    FSettle.start();
    if (!FLongestWait.isActive())
        FLongestWait.start();
}

void TLinesFileWatcher::Poll()
{
    if (!(StateOf(FPath) == FRead))
        Changed();
}

void TLinesFileWatcher::Watch()
{
    // The directories that hold a name on the way to the file: the path's
    // own, and each link target's, where a target removed and made again
    // shows.
    QStringList directories{QFileInfo(FPath).absolutePath()};
    QFileInfo link(FPath);
    for (int level = 0; level < LinkLimit && link.isSymLink(); ++level) {
        link = QFileInfo(link.symLinkTarget());
        directories << link.absolutePath();
    }
    for (const QString& directory : directories) {
        if (!FWatcher.directories().contains(directory))
            FWatcher.addPath(directory);
    }

    // A watch stays on the file it was put on, also after a rename replaced
    // that file while another process holds it open: move it to the file the
    // path names now.
    const TFileState named = StateOf(FPath);
    if (named.Device == FWatched.Device && named.Inode == FWatched.Inode && FWatcher.files().contains(FPath))
        return;
    if (FWatcher.files().contains(FPath))
        FWatcher.removePath(FPath);
    if (named.Inode != 0 && FWatcher.addPath(FPath))
        FWatched = named;
    else
        FWatched = TFileState();
}

void TLinesFileWatcher::Read()
{
    FSettle.stop();
    FLongestWait.stop();
    Watch();
    // Before the read: a change during the read shows at the next check.
    FRead = StateOf(FPath);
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

QString TLinesFileWatcher::Path() const
{
    return FPath;
}
