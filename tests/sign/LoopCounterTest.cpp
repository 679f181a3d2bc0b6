#include "LoopCounter.h"

#include <DotTicker/DotTicker.h>

#include <gtest/gtest.h>

namespace {

// The board loops until the start of the last run through its lines: with
// Loops runs, until the (Loops - 1)-th wrap; with one run, not at all.
TEST(LoopCounter, StopsLoopingAtTheStartOfTheLastRun)
{
    for (const int loops : {1, 2, 3, 1000}) {
        TDotTicker board;
        TLoopCounter counter(board, loops);
        for (int wrap = 1; wrap < loops; ++wrap) {
            ASSERT_TRUE(board.ShowLoop()) << loops << " runs, before wrap " << wrap;
            board.OnLineEof(&board);
        }
        EXPECT_FALSE(board.ShowLoop()) << loops << " runs";
    }
}

} // namespace
