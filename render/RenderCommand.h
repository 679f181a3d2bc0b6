#pragma once

#include <QStringList>

// The renderer's command: parses Arguments (the program's name first), renders
// the show and writes it. Errors go to stderr as one line. Returns the exit
// status: 0 on success, 2 on any error, 128 + the signal's number when SIGINT,
// SIGTERM or SIGHUP stopped it; a run that fails leaves the output names as
// they were.
int RunRenderCommand(const QStringList& Arguments);
