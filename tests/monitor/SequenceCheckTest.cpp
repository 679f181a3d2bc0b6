#include "SequenceCheck.h"

#include <gtest/gtest.h>
#include <vector>

struct SequenceCase
{
    const char* name;
    int first, last, window;
    std::vector<int> numbers;
    std::vector<bool> inOrder;
    int lost;
};

void PrintTo(const SequenceCase& sequenceCase, std::ostream* stream) { *stream << sequenceCase.name; }

class SequenceCheckCase : public testing::TestWithParam<SequenceCase>
{
};

TEST_P(SequenceCheckCase, TellsOrderAndLosses)
{
    const SequenceCase& sequenceCase = GetParam();
    SequenceCheck check(sequenceCase.first, sequenceCase.last, sequenceCase.window);
    int lost = 0;
    for (size_t index = 0; index < sequenceCase.numbers.size(); ++index) {
        const SequenceCheck::Result result = check.check(sequenceCase.numbers[index]);
        EXPECT_EQ(result.inOrder, sequenceCase.inOrder[index]) << "number " << index << ": " << sequenceCase.numbers[index];
        lost += result.lost;
    }
    EXPECT_EQ(lost, sequenceCase.lost);
}

INSTANTIATE_TEST_SUITE_P(SequenceCheck, SequenceCheckCase, testing::Values(
    // E1.31: 0 to 255, a number 0 to 19 behind the newest is out of order.
    SequenceCase{"E131InOrderRoundTheEnd", 0, 255, 20, {254, 255, 0, 1}, {true, true, true, true}, 0},
    SequenceCase{"E131Skipped", 0, 255, 20, {10, 13, 14}, {true, true, true}, 2},
    SequenceCase{"E131AgainAndBehind", 0, 255, 20, {10, 10, 9, 11}, {true, false, false, true}, 0},
    SequenceCase{"E131NineteenBehind", 0, 255, 20, {30, 11}, {true, false}, 0},
    // Twenty behind is far enough to be a sender that started again.
    SequenceCase{"E131TwentyBehindStartsAgain", 0, 255, 20, {30, 10, 11}, {true, true, true}, 235},
    SequenceCase{"E131BehindRoundTheEnd", 0, 255, 20, {2, 250}, {true, false}, 0},
    // Art-Net: 1 to 255, so 255 is followed by 1.
    SequenceCase{"ArtNetRoundTheEnd", 1, 255, 20, {254, 255, 1, 2}, {true, true, true, true}, 0},
    SequenceCase{"ArtNetSkippedRoundTheEnd", 1, 255, 20, {255, 3}, {true, true}, 2},
    // DDP: 1 to 15, up to 6 behind out of order.
    SequenceCase{"DdpRoundTheEnd", 1, 15, 7, {14, 15, 1}, {true, true, true}, 0},
    SequenceCase{"DdpSkipped", 1, 15, 7, {15, 3}, {true, true}, 2},
    SequenceCase{"DdpSixBehind", 1, 15, 7, {8, 2}, {true, false}, 0},
    SequenceCase{"DdpSevenBehindIsAhead", 1, 15, 7, {8, 1}, {true, true}, 7}
));

// A new sender starts its own numbers: nothing it sends first is out of order.
TEST(SequenceCheck, ResetStartsAfresh)
{
    SequenceCheck check(0, 255, 20);
    EXPECT_TRUE(check.check(100).inOrder);
    check.reset();
    const SequenceCheck::Result result = check.check(99);
    EXPECT_TRUE(result.inOrder);
    EXPECT_EQ(result.lost, 0);
}
