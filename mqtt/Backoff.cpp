#include "Backoff.h"

#include <algorithm>

TBackoff::TBackoff(std::chrono::milliseconds First, std::chrono::milliseconds Limit, quint32 Seed)
    : FFirst(First)
    , FLimit(Limit)
    , FStep(First)
    , FRandom(Seed)
{
}

std::chrono::milliseconds TBackoff::Next()
{
    const qint64 step = FStep.count();
    const std::chrono::milliseconds wait(step / 2 + static_cast<qint64>(FRandom.bounded(static_cast<double>(step / 2 + 1))));
    FStep = std::min(FStep * 2, FLimit);
    return wait;
}

void TBackoff::Reset()
{
    FStep = FFirst;
}
