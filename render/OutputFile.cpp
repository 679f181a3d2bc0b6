#include "OutputFile.h"

#include "CommandError.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemError(int Error)
{
    return QString::fromLocal8Bit(std::strerror(Error));
}

// Writes all of Data to Descriptor; false with errno set on failure.
bool WriteAll(int Descriptor, const char* Data, qint64 Size)
{
    while (Size > 0) {
        const ssize_t written = ::write(Descriptor, Data, static_cast<size_t>(Size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        Data += written;
        Size -= written;
    }
    return true;
}

// Creates a new hidden file beside Target, named after it; -1 with errno set on failure.
int CreateBeside(const QByteArray& Target, QByteArray& Name)
{
    const QFileInfo target(QString::fromLocal8Bit(Target));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString suffix = QString::number(QRandomGenerator::global()->generate(), 36);
        Name = (target.path() + QStringLiteral("/.") + target.fileName() + QLatin1Char('-') + suffix).toLocal8Bit();
        const int descriptor = ::open(Name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

} // namespace

TOutputFile::TOutputFile(const QString& Path)
    : FPath(Path)
{
    CheckReplaceable(Path);
    // A symbolic link stays a link: the file it points to is replaced.
    const QString canonical = QFileInfo(Path).canonicalFilePath();
    FTarget = (canonical.isEmpty() ? Path : canonical).toLocal8Bit();
    FDescriptor = CreateBeside(FTarget, FTemporary);
    if (FDescriptor < 0) {
        const int error = errno;
        FTemporary.clear();
        throw TCommandError(QStringLiteral("cannot write '%1': %2").arg(Path, SystemError(error)));
    }
    // A replaced file keeps its permissions.
    struct stat existing {};
    if (::stat(FTarget.constData(), &existing) == 0)
        ::fchmod(FDescriptor, existing.st_mode & 07777);
}

TOutputFile::~TOutputFile()
{
    if (FDescriptor >= 0)
        ::close(FDescriptor);
    if (!FTemporary.isEmpty())
        ::unlink(FTemporary.constData());
}

bool TOutputFile::Write(const char* Data, qint64 Size)
{
    if (!FError.isEmpty())
        return false;
    if (WriteAll(FDescriptor, Data, Size))
        return true;
    FError = SystemError(errno);
    return false;
}

void TOutputFile::Commit()
{
    const auto fail = [this](int Error) {
        throw TCommandError(QStringLiteral("cannot write '%1': %2").arg(FPath, SystemError(Error)));
    };
    if (!FError.isEmpty())
        throw TCommandError(QStringLiteral("cannot write '%1': %2").arg(FPath, FError));
    if (::fsync(FDescriptor) != 0)
        fail(errno);
    const int closed = ::close(FDescriptor);
    FDescriptor = -1;
    if (closed != 0)
        fail(errno);
    if (::rename(FTemporary.constData(), FTarget.constData()) != 0)
        fail(errno);
    FTemporary.clear();
}

QString TOutputFile::ErrorString() const
{
    return FError;
}

void TOutputFile::CheckReplaceable(const QString& Path)
{
    struct stat status {};
    if (::stat(Path.toLocal8Bit().constData(), &status) != 0 || S_ISREG(status.st_mode))
        return;  // absent, or a file; any other failure shows when it is written
    const char* kind = S_ISDIR(status.st_mode)    ? "a directory"
                       : S_ISFIFO(status.st_mode) ? "a FIFO"
                       : S_ISSOCK(status.st_mode) ? "a socket"
                                                  : "a device";
    throw TCommandError(QStringLiteral("cannot write '%1': not a regular file but %2, which is left alone")
                           .arg(Path, QLatin1String(kind)));
}

bool TOutputFile::WriteNew(const QString& Path, const QByteArray& Data, QString* Error)
{
    const int descriptor = ::open(Path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        *Error = SystemError(errno);
        return false;
    }
    const bool written = WriteAll(descriptor, Data.constData(), Data.size());
    const int writeError = errno;
    const bool closed = ::close(descriptor) == 0;
    if (!written || !closed) {
        *Error = SystemError(written ? errno : writeError);
        return false;
    }
    return true;
}
