#pragma once

#include <QStringList>

// The live sign's command: parses Arguments (the program's name first) and
// runs the show until it ends. Errors go to stderr as one line. Returns the
// exit status: 0 when the show ended (also by Esc, closing the window, SIGINT,
// SIGTERM or SIGHUP), 2 for bad options or a host that does not resolve.
// With --config, SIGHUP reads the options again instead, and the show goes
// on with them; systemd hears of it (sd_notify), and of the start.
int RunSignCommand(const QStringList& Arguments);
