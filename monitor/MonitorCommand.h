#pragma once

#include <QStringList>

// Runs dotticker-monitor with Arguments, the program's name first, in the
// application's event loop; returns the exit status: 0, 1 when the frames
// asked for did not come or could not be written, 2 for a bad command line.
// The counts go to stdout at the end, messages to stderr.
int runMonitorCommand(const QStringList& arguments);
