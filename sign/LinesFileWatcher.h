#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <sys/types.h>
#include <ctime>

// Watches a lines file and reads it again whenever what its path names
// changes: written in place, replaced by an editor, removed and made again,
// also through symbolic links and while another process holds the old file
// open. A change is read 50 ms after the last one of a burst, at most 500 ms
// after the first, so a writer that never pauses still shows; a change that
// no file-system event tells of is found by a check of the file once a
// second. So every change is taken within 1.5 s.
class TLinesFileWatcher : public QObject
{
    Q_OBJECT

public:
    // Lines are the lines read from Path at start.
    TLinesFileWatcher(const QString& Path, const QStringList& Lines);

    QString Path() const;

signals:
    // The file holds other lines than it did.
    void linesChanged(const QStringList& Lines);
    // The file is gone or cannot be read; said once until it can be read again.
    void readFailed(const QString& Message);

private:
    // What stat says of the file the path names; all zero when there is none.
    struct TFileState
    {
        dev_t Device = 0;
        ino_t Inode = 0;
        off_t Size = 0;
        timespec Modified = {};
        bool operator==(const TFileState& Other) const;
    };

    static TFileState StateOf(const QString& Path);
    void Changed();
    void Poll();
    void Watch();
    void Read();

    QString FPath;
    QStringList FLines;
    bool FFailing = false;
    // The file as it was when it was read last; unknown at first, so the
    // first check reads it again.
    TFileState FRead;
    // The file the watch on the path sits on.
    TFileState FWatched;
    QFileSystemWatcher FWatcher;
    // Editors write a file in several steps: read it once they are done…
    QTimer FSettle;
    // …but not later than this after the first step.
    QTimer FLongestWait;
    QTimer FPoll;
};
