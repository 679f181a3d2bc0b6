#pragma once

#include <optional>

// Follows the sequence numbers of one stream of packets. The numbers run from
// a first to a last and round again. A number that is the last one again, or
// at most window - 1 behind it, came out of order; any other is taken as
// ahead, and the numbers it skipped were lost.
class SequenceCheck
{
public:
    struct Result
    {
        bool inOrder = true;
        int lost = 0;
    };

    SequenceCheck(int first, int last, int window);

    // Checks the next packet's number and, when it is in order, takes it as the newest.
    Result check(int sequence);
    // Forgets the newest: the next number starts the stream afresh (a new sender).
    void reset();

private:
    int m_first;
    int m_count;
    int m_window;
    std::optional<int> m_newest;
};
