#pragma once

#include <QStringList>

// dotticker-fleet: the operator's command for a fleet of signs.
//   set     publish what a sign or a group shows (retained)
//   alert   show an alert on a sign or a group for some seconds, or cancel it
//   list    the signs seen, online or not, with what each shows
//   watch   each sign's state as it changes, until ended
//   forget  remove a sign's retained state from the broker
//   serve   the operator's page: the wall of live boards, and forms to change them
// Returns the exit status: 0 done, 1 the broker failed or refused, 2 bad options.
int RunFleetCommand(const QStringList& Arguments);
