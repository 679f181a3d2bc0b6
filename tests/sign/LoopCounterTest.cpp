#include "LoopCounter.h"

#include <DotTicker/Show.h>

#include <gtest/gtest.h>

namespace {

// The board loops until the start of the last run through its lines: with
// Loops runs, until the (Loops - 1)-th wrap; with one run, not at all.
TEST(LoopCounter, StopsLoopingAtTheStartOfTheLastRun)
{
    for (const int loops : {1, 2, 3, 1000}) {
        TFont font;
        DotTicker::Show board(font);
        TLoopCounter counter(board, loops);
        for (int wrap = 1; wrap < loops; ++wrap) {
            ASSERT_TRUE(board.looping()) << loops << " runs, before wrap " << wrap;
            emit board.linesWrapped();
        }
        EXPECT_FALSE(board.looping()) << loops << " runs";
    }
}

} // namespace
