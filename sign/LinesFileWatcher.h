#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Watches a lines file and reads it again whenever it changes, also when an
// editor replaces it or it comes back after it was gone.
class TLinesFileWatcher : public QObject
{
    Q_OBJECT

public:
    // Lines are the lines read from Path at start.
    TLinesFileWatcher(const QString& Path, const QStringList& Lines);

signals:
    // The file holds other lines than it did.
    void linesChanged(const QStringList& Lines);
    // The file is gone or cannot be read; said once until it can be read again.
    void readFailed(const QString& Message);

private:
    void Changed();
    void Read();

    QString FPath;
    QStringList FLines;
    bool FFailing = false;
    QFileSystemWatcher FWatcher;
    // Editors write a file in several steps: read it once they are done.
    QTimer FSettle;
};
