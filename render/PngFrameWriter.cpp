#include "PngFrameWriter.h"

#include "OutputFile.h"
#include "CommandError.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The output name without ".png".
QString Stem(const QString& Path)
{
    return QFileInfo(Path).fileName().chopped(4);
}

QString FolderTemplate(const QString& Path)
{
    const QFileInfo output(Path);
    return output.path() + QStringLiteral("/.") + Stem(Path) + QStringLiteral("-frames-XXXXXX");
}

} // namespace

TPngFrameWriter::TPngFrameWriter(const QString& Path)
    : FPath(Path)
    , FFolder(FolderTemplate(Path))
{
    if (!FFolder.isValid())
        throw TCommandError(QStringLiteral("cannot write '%1': %2").arg(Path, FFolder.errorString()));
}

void TPngFrameWriter::Write(const QImage& Frame)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!Frame.save(&buffer, "PNG"))
        throw TCommandError(QStringLiteral("cannot encode frame %1 as PNG").arg(FFrames + 1));
    QString error;
    if (!TOutputFile::WriteNew(FolderFrame(FFrames + 1), png, &error))
        throw TCommandError(QStringLiteral("cannot write frame %1 of '%2': %3").arg(FFrames + 1).arg(FPath, error));
    ++FFrames;
}

void TPngFrameWriter::Commit()
{
    const QDir directory = QFileInfo(FPath).dir();
    // Every frame of an earlier run under this name, whatever its number's width.
    const QRegularExpression frameName(QStringLiteral("^%1-[0-9]{4,}\\.png$")
                                           .arg(QRegularExpression::escape(Stem(FPath))));
    const QStringList earlier = directory.entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                    | QDir::NoDotAndDotDot).filter(frameName);
    for (const QString& name : earlier)
        TOutputFile::CheckReplaceable(directory.filePath(name));
    SyncToDisk();

    // The earlier frames go into the folder, which takes them away with it,
    // then the new frames come out of it; a failure moves everything back.
    std::vector<std::pair<QByteArray, QByteArray>> moved;
    const auto move = [&](const QString& From, const QString& To) {
        const QByteArray from = From.toLocal8Bit();
        const QByteArray to = To.toLocal8Bit();
        if (::rename(from.constData(), to.constData()) != 0)
            throw TCommandError(QStringLiteral("cannot move frames into place as '%1': %2")
                                   .arg(To, QString::fromLocal8Bit(std::strerror(errno))));
        moved.emplace_back(from, to);
    };
    try {
        for (const QString& name : earlier)
            move(directory.filePath(name), FFolder.filePath(QStringLiteral("earlier-") + name));
        for (int number = 1; number <= FFrames; ++number)
            move(FolderFrame(number), FramePath(FPath, number, FFrames));
    } catch (const TCommandError&) {
        std::for_each(moved.rbegin(), moved.rend(), [](const auto& Move) {
            ::rename(Move.second.constData(), Move.first.constData());
        });
        throw;
    }
}

QString TPngFrameWriter::FramePath(const QString& Path, int Number, int Count)
{
    const int digits = std::max(4, static_cast<int>(QString::number(Count).size()));
    return QStringLiteral("%1-%2.png").arg(Path.chopped(4)).arg(Number, digits, 10, QLatin1Char('0'));
}

void TPngFrameWriter::SyncToDisk() const
{
    // One sync of the file system for all frames; it reports a failed write-back.
    const int folder = ::open(FFolder.path().toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = folder >= 0 && ::syncfs(folder) == 0;
    const int error = errno;
    if (folder >= 0)
        ::close(folder);
    if (!synced)
        throw TCommandError(QStringLiteral("cannot write the frames of '%1': %2")
                               .arg(FPath, QString::fromLocal8Bit(std::strerror(error))));
}

QString TPngFrameWriter::FolderFrame(int Number) const
{
    return FFolder.filePath(QString::number(Number) + QStringLiteral(".png"));
}
