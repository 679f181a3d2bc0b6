#pragma once

#include <QRandomGenerator>
#include <chrono>

// The waits between attempts to reach a broker: each step twice the last, up
// to a limit, and each wait a random time between half the step and the whole
// of it, so that signs that lost one broker together do not return together.
class TBackoff
{
public:
    TBackoff(std::chrono::milliseconds First, std::chrono::milliseconds Limit,
             quint32 Seed = QRandomGenerator::system()->generate());

    // The wait before the next attempt.
    std::chrono::milliseconds Next();
    // Back to the first step, after an attempt that succeeded.
    void Reset();

private:
    std::chrono::milliseconds FFirst;
    std::chrono::milliseconds FLimit;
    std::chrono::milliseconds FStep;
    QRandomGenerator FRandom;
};
