#pragma once

#include "BrokerSettings.h"

#include <QCommandLineParser>
#include <QProcessEnvironment>

// The command-line options that reach a broker, the same for a sign and for
// the fleet command: --mqtt URL, --mqtt-ca, --mqtt-cert, --mqtt-key,
// --mqtt-user, --mqtt-password-file and --topic-prefix. The password comes
// from the file or else from the environment's DOTTICKER_MQTT_PASSWORD,
// never from the command line.
class TBrokerOptions
{
public:
    static void Add(QCommandLineParser& Parser);
    // Reads the options from a parser that has parsed the command line.
    // Throws TFleetError for a missing or bad URL, an unreadable file, a
    // certificate without its key, TLS files for a plain connection, a user
    // name MQTT does not take, or a password without a user.
    static TBrokerSettings Read(const QCommandLineParser& Parser, const QProcessEnvironment& Environment);
    // --topic-prefix, "dotticker" when not given.
    static QString TopicPrefix(const QCommandLineParser& Parser);

    // Host and port (and whether it is TLS) of mqtt://host[:port] or mqtts://host[:port].
    static void ReadUrl(const QString& Url, TBrokerSettings& Settings);
    // The first line of a password file: a regular file of at most 4 KiB.
    // Never waits: a FIFO or a device is refused, not read.
    static QByteArray ReadPasswordFile(const QString& Path);
};
