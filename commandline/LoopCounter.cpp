#include "LoopCounter.h"

TLoopCounter::TLoopCounter(TDotShow& Board, int Loops)
    : FBoard(Board)
    , FLoops(Loops)
{
    FBoard.SetShowLoop(FLoops != 1);
    FBoard.OnLineEof = [this](TObject*) { LineEof(); };
}

void TLoopCounter::LineEof()
{
    // A show that loops for ever counts nothing: any count would run out.
    if (FLoops == 0)
        return;
    if (++FWraps == FLoops - 1)
        FBoard.SetShowLoop(false);
}
