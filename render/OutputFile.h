#pragma once

#include <QByteArray>
#include <QString>

// A file that appears under its name only when it is complete: it is written
// to a hidden temporary file beside that name, and Commit moves it into place.
// Every write, the sync to the disk and the close are checked, so a full disk
// is an error, never a short file. A file destroyed without Commit removes its
// temporary file and leaves the name as it was.
class TOutputFile
{
public:
    // Opens the temporary file beside Path. Throws TCommandError when Path is
    // not a file that may be replaced or the temporary file cannot be made.
    explicit TOutputFile(const QString& Path);
    ~TOutputFile();

    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    // Appends Size bytes; false on failure, with ErrorString() saying why.
    bool Write(const char* Data, qint64 Size);
    // Syncs, closes and moves the file into place. Throws TCommandError.
    void Commit();

    QString ErrorString() const;

    // Throws TCommandError unless Path is absent or a regular file, or a
    // symbolic link to one: a FIFO, a device, a socket or a directory is never
    // replaced.
    static void CheckReplaceable(const QString& Path);
    // Writes Data as the new file Path, which must not exist yet, and closes
    // it; false on failure, with Error saying why. Syncing to the disk is left
    // to the caller, once for many files.
    static bool WriteNew(const QString& Path, const QByteArray& Data, QString* Error);

private:
    QString FPath;       // the name as given, for messages
    QByteArray FTarget;  // the file that is replaced: Path, or where its link points
    QByteArray FTemporary;
    int FDescriptor = -1;
    QString FError;
};
