#pragma once

#include <DotTicker/Show.h>

// Lets a board run through its lines a given number of times and then drain:
// it loops until the start of the last run, counting the show's wraps.
class TLoopCounter
{
public:
    // Loops 0 loops for ever.
    TLoopCounter(DotTicker::Show& Board, int Loops);
    ~TLoopCounter();

private:
    void LineEof();

    DotTicker::Show& FBoard;
    int FLoops;
    int FWraps = 0;
    QMetaObject::Connection FWrapped;
};
