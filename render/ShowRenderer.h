#pragma once

#include "LoopCounter.h"
#include "RenderOptions.h"

#include <DotTicker/OffscreenShow.h>

#include <QImage>
#include <QSize>
#include <functional>

// Runs one show of a board that is never shown on a screen and hands out the
// board picture after every tick that draws, enlarged by the scale. A chain
// offset of n puts n frames of the clear board first: frame k is the picture
// after k - n ticks.
class TShowRenderer
{
public:
    explicit TShowRenderer(const TRenderOptions& Options);

    // The size of every frame: the board picture's times the scale.
    QSize FrameSize() const;

    // Starts the show and ticks it until it stops by itself or the frame limit
    // is reached; Sink receives frames 1, 2, … in order. Returns the number of
    // frames. Run it once.
    int Run(const std::function<void(const QImage& Frame)>& Sink);

private:
    QImage Frame() const;

    DotTicker::OffscreenShow FBoard;
    TLoopCounter FLoops;
    int FFrameLimit;
    int FScale;
    int FChainOffset;
};
