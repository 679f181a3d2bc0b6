#include "LoopCounter.h"

TLoopCounter::TLoopCounter(DotTicker::Show& Board, int Loops)
    : FBoard(Board)
    , FLoops(Loops)
{
    FBoard.setLooping(FLoops != 1);
    FWrapped = QObject::connect(&FBoard, &DotTicker::Show::linesWrapped, [this] { LineEof(); });
}

TLoopCounter::~TLoopCounter()
{
    QObject::disconnect(FWrapped);
}

void TLoopCounter::LineEof()
{
    // A show that loops for ever counts nothing: any count would run out.
    if (FLoops == 0)
        return;
    if (++FWraps == FLoops - 1)
        FBoard.setLooping(false);
}
