#pragma once

#include <DotTicker/DotShow.h>

// Lets a board run through its lines a given number of times and then drain:
// it loops until the start of the last run. It takes the board's OnLineEof.
class TLoopCounter
{
public:
    // Loops 0 loops for ever.
    TLoopCounter(TDotShow& Board, int Loops);

private:
    void LineEof();

    TDotShow& FBoard;
    int FLoops;
    int FWraps = 0;
};
