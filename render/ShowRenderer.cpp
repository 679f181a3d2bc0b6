#include "ShowRenderer.h"

#include "CommandError.h"
#include "ShowSetup.h"

#include <limits>

TShowRenderer::TShowRenderer(const TRenderOptions& Options)
    : FLoops(FBoard.engine(), Options.Loops)
    , FFrameLimit(Options.FrameLimit)
    , FScale(Options.Scale)
    , FChainOffset(Options.ChainOffset)
{
    SetUpShow(FBoard, Options);
}

QSize TShowRenderer::FrameSize() const
{
    return FBoard.picture().size() * FScale;
}

int TShowRenderer::Run(const std::function<void(const QImage& Frame)>& Sink)
{
    FBoard.start();
    int frames = 0;
    while (FFrameLimit == 0 || frames < FFrameLimit) {
        // A show running behind by the chain offset had not begun in its
        // first frames: they are the clear board.
        if (frames >= FChainOffset) {
            FBoard.tick();
            // The tick after the drain stops the show and draws nothing.
            if (!FBoard.running())
                break;
        }
        if (frames == std::numeric_limits<int>::max())
            throw TCommandError(QStringLiteral("the show runs past %1 frames; limit it with --frames").arg(frames));
        Sink(Frame());
        ++frames;
    }
    return frames;
}

QImage TShowRenderer::Frame() const
{
    const QImage picture = FBoard.picture();
    if (FScale == 1)
        return picture;
    return picture.scaled(picture.size() * FScale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}
