#include "LoopCounter.h"

TLoopCounter::TLoopCounter(TDotTicker& Board, int Loops)
    : FBoard(Board)
    , FLoops(Loops)
{
    FBoard.SetShowLoop(FLoops != 1);
    FBoard.OnLineEof = [this](TObject*) { LineEof(); };
}

void TLoopCounter::LineEof()
{
    if (++FWraps == FLoops - 1)
        FBoard.SetShowLoop(false);
}
