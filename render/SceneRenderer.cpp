#include "SceneRenderer.h"

#include "CommandError.h"

#include <SceneReader.h>

#include <QFile>
#include <QFileInfo>

namespace {

DotTicker::Scene ReadSceneFile(const QString& Path)
{
    // Only a regular file: a FIFO would wait for a writer.
    QFile file(Path);
    if (!QFileInfo(Path).isFile() || !file.open(QIODevice::ReadOnly))
        throw TCommandError(QStringLiteral("cannot read scene file '%1': %2")
                               .arg(Path, QFileInfo(Path).exists() ? file.errorString()
                                                                   : QStringLiteral("no such file")));
    const QByteArray json = file.read(DotTicker::SceneReader::SizeLimit + 1);
    DotTicker::SceneReader reader;
    const std::optional<DotTicker::Scene> scene = reader.read(json);
    if (!scene)
        throw TCommandError(QStringLiteral("scene file '%1': %2").arg(Path, reader.errorString()));
    return *scene;
}

} // namespace

TSceneRenderer::TSceneRenderer(const TRenderOptions& Options)
    : FPlayer(std::make_unique<DotTicker::ScenePlayer>(ReadSceneFile(Options.ScenePath), Options.SceneStart))
    , FStart(Options.SceneStart)
    , FInterval(int(Options.Interval))
    , FFrameLimit(Options.FrameLimit)
    , FScale(Options.Scale)
{
}

QSize TSceneRenderer::FrameSize() const
{
    return FPlayer->frame().picture().size() * FScale;
}

int TSceneRenderer::Run(const std::function<void(const QImage& Frame)>& Sink)
{
    for (int frame = 1; frame <= FFrameLimit; ++frame) {
        FPlayer->seek(FStart + qint64(frame) * FInterval);
        const QImage picture = FPlayer->frame().picture();
        Sink(FScale == 1 ? picture
                         : picture.scaled(picture.size() * FScale, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    return FFrameLimit;
}
