#pragma once

#include <DotTicker/Color.h>

#include <QStringList>
#include <cstdint>
#include <string>

// What can be read of a board between two operations: its properties, the
// position within the current line, its timer, its sizes and its pictures'.
struct TShowState
{
    bool ShowActive = false;
    bool Ending = false;
    bool TimerEnabled = false;
    uint32_t TimerInterval = 100;
    int ShowIndex = -1;
    int Column = 0;
    int ColumnCount = 0;
    int ShowCount = 0;
    bool ShowLoop = true;
    int ShowFontH = 11;
    uint32_t ShowInterval = 100;
    TColor LightColor = clLime;
    TColor DarkColor = clTeal;
    TColor BackColor = clBlack;
    QStringList Lines;
    int ControlWidth = 300;
    int ControlHeight = 34;
    int PictureWidth = 300;
    int PictureHeight = 33;
    int GlyphWidth = 0;
    int GlyphHeight = 0;
};

// One line per field that differs: "ShowIndex: board 2, model 1". The glyph
// picture's width is not compared: the board may hold a long line in it a
// window at a time.
std::string Differences(const TShowState& Board, const TShowState& Model);

// The rules that hold after every operation, whatever was done before; empty
// when they all hold.
std::string BrokenInvariants(const TShowState& Board);
