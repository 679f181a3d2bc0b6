#pragma once

#include "BrokerSettings.h"

#include <QCommandLineParser>
#include <QProcessEnvironment>
#include <QStringList>

// dotticker-fleet serve: the operator's page for a fleet, on --listen
// HOST:PORT (default 127.0.0.1:8080). Any address but a loopback one needs a
// password, from --password-file or the environment's
// DOTTICKER_PAGE_PASSWORD; --tls-cert and --tls-key serve HTTPS. --columns
// is the boards' width in dot columns, or --width in pixels (the signs do not
// publish theirs), --fps the wall's frames a second. The options may come
// from a --config file (see TConfigFile), read by the fleet command. Under
// systemd it says READY=1 once it listens, and feeds the watchdog while its
// event loop turns.
class TServeCommand
{
public:
    static void Add(QCommandLineParser& Parser);
    // The options only serve takes.
    static QStringList Options();
    // Serves until the program is ended. Returns the exit status: 1 when it
    // cannot listen, 2 for bad options (TFleetError's message printed by the caller).
    static int Run(const QCommandLineParser& Parser, const TBrokerSettings& Broker, const QString& TopicPrefix,
                   const QProcessEnvironment& Environment);
};
