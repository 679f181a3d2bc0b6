#pragma once

#include "Color.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// What to render and where to write it.
struct TRenderOptions
{
    QStringList Lines;               // the board's lines, at least one
    int Rows = 11;                   // dot rows (ShowFontH)
    int Width = 300;                 // board width in pixels; the board rounds it down to whole dots
    uint32_t Interval = 100;         // milliseconds per tick, the frame delay
    TColor LightColor = clLime;
    TColor DarkColor = clTeal;
    TColor BackColor = clBlack;
    int Loops = 1;                   // runs through the lines before the board drains
    int FrameLimit = 0;              // most frames to write, 0 for no limit
    int Scale = 1;                   // output pixels per picture pixel, each way
    QString OutputPath;              // ends in .gif or .png
};
