#pragma once

#include "RenderOptions.h"

#include <ScenePlayer.h>

#include <QImage>
#include <QSize>
#include <functional>
#include <memory>

// Plays a scene file and hands out its board picture every interval from the
// start on: frame k is the scene k intervals after the start, enlarged by the
// scale. A scene plays for ever, so the frame limit ends it.
class TSceneRenderer
{
public:
    // Reads the scene file; throws TCommandError for one that cannot be read,
    // naming the place of the fault.
    explicit TSceneRenderer(const TRenderOptions& Options);

    // The size of every frame: the board picture's times the scale.
    QSize FrameSize() const;

    // Sink receives frames 1, 2, … up to the frame limit, in order. Returns
    // the number of frames.
    int Run(const std::function<void(const QImage& Frame)>& Sink);

private:
    std::unique_ptr<DotTicker::ScenePlayer> FPlayer;
    qint64 FStart;
    int FInterval;
    int FFrameLimit;
    int FScale;
};
