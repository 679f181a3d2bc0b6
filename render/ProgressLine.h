#pragma once

#include <QElapsedTimer>

// Shows how far a long render has come on one line of stderr, rewritten in
// place a few times a second. It stays silent during the first second and
// when stderr is not a terminal, so short renders and logs stay clean.
class TProgressLine
{
public:
    TProgressLine();
    // Ends the line, if one was shown.
    ~TProgressLine();

    void Frame(int Number);

private:
    QElapsedTimer FClock;
    qint64 FNextReport = 1000;
    bool FToTerminal;
    bool FShown = false;
};
