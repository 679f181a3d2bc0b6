#pragma once

#include "BoardStep.h"
#include "ShowState.h"

#include <DotTicker/Bitmap.h>
#include <DotTicker/Font.h>

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// The dot column that a tick painted at the right edge of the board picture.
struct TDrawnColumn
{
    int X = 0;              // the left pixel column of its cells
    std::vector<bool> Lit;  // one per dot row, top to bottom
    TColor LightColor = clLime;
    TColor DarkColor = clTeal;
    TColor BackColor = clBlack;
};

// A reference model of a board, written from the rules of the show: the state
// pair (ShowActive, Ending), ShowIndex, the position within the current line,
// the list, the sizes, and the events with their order. Handlers are modelled
// by actions armed for an event and done when it is raised. Like the board's
// list, the model throws std::out_of_range for a line read, inserted or
// deleted at an index that does not exist; an error inside a tick ends the
// tick, as the application's error report does.
class TShowModel
{
public:
    // A model of a new board whose font is BoardFont.
    explicit TShowModel(const TFont& BoardFont);

    void Apply(const TAction& Action);
    void Arm(TBoardEvent Event, const TAction& Action);

    TShowState State() const;

    // Forgets what the previous step did.
    void BeginStep();
    // The events raised since BeginStep, as EventRecord writes them.
    const std::vector<std::string>& Events() const;
    // The dot column that the last tick since BeginStep drew, if it drew one.
    const std::optional<TDrawnColumn>& Drawn() const;
    // Since BeginStep the picture may have been rebuilt or repainted.
    bool PictureRebuilt() const;
    // A Paint ran since BeginStep and the control was not resized after it.
    bool PaintedLast() const;
    // A line has been loaded since the last change of ShowFontH.
    bool GlyphCurrent() const;
    // Ticks that ended in an error, from the start.
    int TickErrors() const;

private:
    void ShowStart();
    void ShowStop();
    void ShowEnd();
    void NextLine();
    void Tick();
    void TimerTick();
    void Paint();
    void SetShowFontH(int Value);
    void SetShowLoop(bool Value);
    void Raise(TBoardEvent Event, int Argument);

    TShowState FState;
    TFont FFont;
    TBitmap FGlyph;
    std::array<bool, BoardEventCount> FAssigned{true, true, true};
    std::array<std::deque<TAction>, BoardEventCount> FReactions;
    std::vector<std::string> FEvents;
    std::optional<TDrawnColumn> FDrawn;
    bool FPictureRebuilt = false;
    bool FPaintedLast = false;
    bool FGlyphCurrent = false;
    int FTickErrors = 0;
};
