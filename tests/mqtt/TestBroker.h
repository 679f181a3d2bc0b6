#pragma once

#include "BrokerSettings.h"

#include <QProcess>
#include <QTemporaryDir>

// A Mosquitto broker of a test's own on 127.0.0.1, in a directory of its own,
// with the fleet guide's configuration (its settings before the first listener,
// persistence and the packet limit among them), a CA and certificates made
// with openssl, a password file made with mosquitto_passwd and the ACL of the
// fleet guide. Three listeners on free ports: TLS, TLS that requires a client
// certificate, and plain MQTT. Users: "operator" (everything under dotticker/), the signs
// "p1-north" and "p1-south" (group platform-1) and "p2-north" (group
// platform-2); each user's password is its name with "-pw".
class TTestBroker
{
public:
    TTestBroker();
    ~TTestBroker();

    // Starts the broker and waits, at most ten seconds, until it listens. Empty on success, else why not.
    QString Start();
    // Ends it with SIGKILL, as a crash would.
    void Kill();
    // Ends it with SIGTERM: it saves its database and ends.
    void Stop();

    // Before Start: another user, its password its name with "-pw"; lines
    // added to the ACL; lines after the listeners of the configuration (a
    // bridge). Each returns empty on success, else why not.
    QString AddUser(const QString& User);
    QString AddToAcl(const QByteArray& Lines);
    QString SetMoreConfiguration(const QString& Lines);

    // Settings for User over TLS (with the test's CA) or plain MQTT.
    TBrokerSettings Settings(const QString& User, bool Tls = true) const;
    QString Directory() const;
    QString CaFile() const;
    QString ClientCertFile() const;
    QString ClientKeyFile() const;
    quint16 TlsPort() const;
    quint16 ClientCertPort() const;
    quint16 PlainPort() const;
    // The broker's own log, for a failure's message.
    QString Log() const;

private:
    QString MakeFiles();
    // Picks free ports and writes the configuration for them.
    QString WriteConfiguration();
    // The fleet guide's broker settings, up to its first listener; empty when it shows none.
    static QString GuideSettings();
    QString StartOnce();

    QTemporaryDir FDirectory;
    QProcess FBroker;
    quint16 FTlsPort = 0;
    quint16 FClientCertPort = 0;
    quint16 FPlainPort = 0;
    QString FSetUpError;
    QString FMoreConfiguration;
    bool FStarted = false;   // it has listened once: a restart keeps the ports
};
