#pragma once

#include <DotTicker/Color.h>

#include <QStringList>
#include <cstdint>

// What a board shows and how: the settings every show program takes.
struct TShowSettings
{
    QStringList Lines;               // the board's lines, at least one
    int Rows = 11;                   // dot rows (ShowFontH)
    int Width = 300;                 // board width in pixels; the board rounds it down to whole dots
    uint32_t Interval = 100;         // milliseconds per tick
    TColor LightColor = clLime;
    TColor DarkColor = clTeal;
    TColor BackColor = clBlack;
    int Loops = 1;                   // runs through the lines before the board drains; 0 for ever
    QString Font;                    // a family, a dot face's name or a font file; empty for the board's Gothic
    int ChainOffset = 0;             // ticks the show runs behind: the show as it stood that many ticks earlier
    int Spacing = 0;                 // blank dot columns after each line, 0 to 1000
};
