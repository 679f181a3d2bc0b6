#pragma once

#include "ShowSettings.h"

#include <QString>

// What to render and where to write it.
struct TRenderOptions : TShowSettings
{
    int FrameLimit = 0;              // most frames to write, 0 for no limit
    int Scale = 1;                   // output pixels per picture pixel, each way
    QString OutputPath;              // ends in .gif, .png or .y4m, or - for standard output
    QString ScenePath;               // a scene file to render instead of lines; empty for lines
    qint64 SceneStart = 0;           // when the scene starts, in milliseconds since 1970
};
