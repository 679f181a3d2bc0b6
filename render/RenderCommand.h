#pragma once

#include <QStringList>

// The renderer's command: parses Arguments (the program's name first), renders
// the show and writes it. Errors go to stderr as one line. Returns the exit
// status: 0 on success, 2 on any error, 128 + the signal's number when SIGINT,
// SIGTERM or SIGHUP stopped it; a run that fails leaves the output names as
// they were.
int RunRenderCommand(const QStringList& Arguments);

// Drops Qt's own messages (a warning about an unset runtime directory, say),
// so that stderr holds only the renderer's lines. Call it before the
// application object is made.
void SilenceQtMessages();
