#include "FontFile.h"

#include <QCache>
#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path with every symbolic link, "." and ".." resolved; empty, with
// Error set, when it names nothing.
QByteArray CanonicalPath(const QString& Path, QString& Error)
{
    char* resolved = ::realpath(QFile::encodeName(Path).constData(), nullptr);
    if (!resolved) {
        Error = QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    const QByteArray canonical(resolved);
    std::free(resolved);
    return canonical;
}

// The kernel's own files: their sizes say nothing of what a read returns.
bool IsKernelFile(const QByteArray& CanonicalPath)
{
    for (const char* folder : {"/proc", "/sys", "/dev"})
        if (CanonicalPath == folder || CanonicalPath.startsWith(QByteArray(folder) + '/'))
            return true;
    return false;
}

} // namespace

QByteArray TFontFile::Read(const QString& Path, QString& Error)
{
    const QByteArray canonical = CanonicalPath(Path, Error);
    if (canonical.isEmpty())
        return {};
    if (IsKernelFile(canonical)) {
        Error = QStringLiteral("font files are never read from /proc, /sys or /dev");
        return {};
    }
    // Opened without waiting (a FIFO would wait for a writer, past every stop
    // signal) and checked through the same descriptor.
    const int descriptor = ::open(canonical.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        Error = QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    QFile file;
    file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        Error = QStringLiteral("not a regular file");
        return {};
    }
    // Read no further than the limit, a piece at a time: the file may grow
    // while it is read.
    const QString tooLarge = QStringLiteral("larger than %1 MiB").arg(SizeLimit / (1024 * 1024));
    if (status.st_size > SizeLimit) {
        Error = tooLarge;
        return {};
    }
    QByteArray data;
    data.reserve(status.st_size);
    char piece[64 * 1024];
    qint64 count = 0;
    while ((count = file.read(piece, sizeof piece)) > 0) {
        data.append(piece, count);
        if (data.size() > SizeLimit) {
            Error = tooLarge;
            return {};
        }
    }
    if (count < 0) {
        Error = file.errorString();
        return {};
    }
    return data;
}

QString TFontFile::Identity(const QString& Path)
{
    QString error;
    const QByteArray canonical = CanonicalPath(Path, error);
    struct stat status {};
    if (canonical.isEmpty() || ::stat(canonical.constData(), &status) != 0)
        return QString();
    return QStringLiteral("%1 %2:%3 %4 %5.%6")
        .arg(QFile::decodeName(canonical))
        .arg(status.st_dev)
        .arg(status.st_ino)
        .arg(status.st_size)
        .arg(status.st_mtim.tv_sec)
        .arg(status.st_mtim.tv_nsec, 9, 10, QLatin1Char('0'));
}

QRawFont TFontFile::Load(const QString& Path, qreal PixelSize, QString& Error)
{
    // Faces hold font engines, which must go before the application does.
    static QCache<QString, QRawFont> faces(CachedFaces);
    const QString identity = Identity(Path);
    const QString key = identity + QLatin1Char('\n') + QString::number(PixelSize);
    if (const QRawFont* face = identity.isEmpty() ? nullptr : faces.object(key))
        return *face;
    QString readError;
    const QRawFont face(Read(Path, readError), PixelSize);
    if (!face.isValid()) {
        Error = readError.isEmpty() ? QStringLiteral("not a font") : readError;
        return face;
    }
    if (identity.isEmpty())
        return face;
    if (faces.isEmpty())
        qAddPostRoutine([] { faces.clear(); });
    faces.insert(key, new QRawFont(face));
    return face;
}
