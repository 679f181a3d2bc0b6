#pragma once

#include <QStringList>

// The renderer's command: parses Arguments (the program's name first), renders
// the show and writes it. Errors go to stderr as one line. Returns the exit
// status: 0 on success, 2 on any error, which leaves no output file behind.
int RunRenderCommand(const QStringList& Arguments);
