#include "DotTicker.h"
#include <gtest/gtest.h>
TEST(Board, Builds) { TDotTicker board; EXPECT_EQ(board.width(), 300); }
