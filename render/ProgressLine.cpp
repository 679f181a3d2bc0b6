#include "ProgressLine.h"

#include <cstdio>
#include <unistd.h>

TProgressLine::TProgressLine()
    : FToTerminal(isatty(STDERR_FILENO) == 1)
{
    FClock.start();
}

TProgressLine::~TProgressLine()
{
    if (FShown)
        std::fputc('\n', stderr);
}

void TProgressLine::Frame(int Number)
{
    if (!FToTerminal || FClock.elapsed() < FNextReport)
        return;
    FNextReport = FClock.elapsed() + 250;
    std::fprintf(stderr, "\rdotticker-render: frame %d", Number);
    std::fflush(stderr);
    FShown = true;
}
