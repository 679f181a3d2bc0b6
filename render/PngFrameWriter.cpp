#include "PngFrameWriter.h"

#include "RenderError.h"

#include <QFile>
#include <QSaveFile>

TPngFrameWriter::TPngFrameWriter(const QString& Path)
    : FPath(Path)
{
}

TPngFrameWriter::~TPngFrameWriter()
{
    if (FCommitted)
        return;
    for (const QString& path : FWritten)
        QFile::remove(path);
}

void TPngFrameWriter::Write(const QImage& Frame)
{
    const QString path = FramePath(FPath, FWritten.size() + 1);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw TRenderError(QStringLiteral("cannot write '%1': %2").arg(path, file.errorString()));
    if (!Frame.save(&file, "PNG") || !file.commit())
        throw TRenderError(QStringLiteral("cannot write '%1': %2").arg(path, file.errorString()));
    FWritten.append(path);
}

void TPngFrameWriter::Commit()
{
    FCommitted = true;
}

QString TPngFrameWriter::FramePath(const QString& Path, int Number)
{
    const QString stem = Path.left(Path.size() - 4);  // without ".png"
    return QStringLiteral("%1-%2.png").arg(stem).arg(Number, 4, 10, QLatin1Char('0'));
}
