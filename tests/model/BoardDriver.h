#pragma once

#include "BoardStep.h"
#include "ShowState.h"

#include <DotTicker/DotTicker.h>

#include <QWidget>
#include <array>
#include <deque>
#include <string>
#include <vector>

// A real board on a shown window, driven by actions. Its handlers log every
// event they see and do the action armed for it, if any.
class TBoardDriver
{
public:
    TBoardDriver();

    // Does Action to the board; what the board throws passes on.
    void Apply(const TAction& Action);
    void Arm(TBoardEvent Event, const TAction& Action);

    TShowState State();
    const TDotTicker& Board() const;

    // Forgets the events seen so far.
    void BeginStep();
    // The events seen since BeginStep, as EventRecord writes them.
    const std::vector<std::string>& Events() const;

private:
    void Bind(TBoardEvent Event);
    void Unbind(TBoardEvent Event);
    void Raised(TBoardEvent Event, TObject* Sender, int Argument);

    QWidget FWindow;
    TDotTicker* FBoard;
    std::array<std::deque<TAction>, BoardEventCount> FReactions;
    std::vector<std::string> FEvents;
};
