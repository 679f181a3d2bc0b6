#pragma once

#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

// The board's three events.
enum class TBoardEvent { LineNext, LineEof, ShowActive };
constexpr int BoardEventCount = 3;

// Everything a host or a user can do to a board.
enum class TActionKind {
    ShowStart,
    ShowStop,
    ShowEnd,
    ShowClear,
    Tick,           // Value ticks of the board's timer
    Paint,          // a paint request for the whole control
    FontChange,     // the system's fonts changed
    Resize,         // the control's size becomes Value × Height
    SetLightColor,
    SetDarkColor,
    SetBackColor,
    SetShowIndex,
    SetShowInterval,
    SetShowFontH,
    SetShowLoop,
    SetShowStrings, // a list of Lines
    SetOwnStrings,  // the board's own list given back to SetShowStrings
    AddLine,        // Lines[0] added to the board's own list
    InsertLine,     // Lines[0] inserted at Value into the board's own list
    DeleteLine,     // the line at Value deleted from the board's own list
    ClearLines,     // the board's own list cleared
    AssignLines,    // Lines copied into the board's own list
    AssignOwnLines, // the board's own list copied into itself
    AssignHandler,  // a logging handler bound to Event
    UnassignHandler,
};

struct TAction
{
    TActionKind Kind = TActionKind::Tick;
    int64_t Value = 0;
    int64_t Height = 0;
    QStringList Lines;
    TBoardEvent Event = TBoardEvent::LineNext;
};

// One step of a random sequence: an action done at once, or, when Armed, an
// action that the handler of ArmedOn does the next time that event is raised.
struct TStep
{
    TAction Action;
    bool Armed = false;
    TBoardEvent ArmedOn = TBoardEvent::LineNext;
};

std::string Describe(TBoardEvent Event);
std::string Describe(const TAction& Action);
std::string Describe(const TStep& Step);

// One raised event as both the board and the model log it: its argument and
// what ShowIndex and ShowActive read inside the handler.
std::string EventRecord(TBoardEvent Event, int Argument, int ShowIndex, bool ShowActive);

// A random sequence of steps; the same seed always gives the same sequence.
std::vector<TStep> RandomSteps(uint32_t Seed);
