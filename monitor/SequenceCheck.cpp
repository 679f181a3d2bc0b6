#include "SequenceCheck.h"

SequenceCheck::SequenceCheck(int first, int last, int window)
    : m_first(first)
    , m_count(last - first + 1)
    , m_window(window)
{
}

SequenceCheck::Result SequenceCheck::check(int sequence)
{
    Result result;
    if (m_newest) {
        // How far ahead of the newest, round the cycle: 0 to m_count - 1.
        const int ahead = ((sequence - m_first) - (*m_newest - m_first) + m_count) % m_count;
        if (ahead == 0 || ahead > m_count - m_window) {
            result.inOrder = false;
            return result;
        }
        result.lost = ahead - 1;
    }
    m_newest = sequence;
    return result;
}

void SequenceCheck::reset()
{
    m_newest.reset();
}
