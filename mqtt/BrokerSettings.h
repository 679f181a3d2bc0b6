#pragma once

#include <QByteArray>
#include <QString>

// How to reach a broker and prove who we are.
struct TBrokerSettings
{
    QString Host;
    quint16 Port = 1883;
    bool Tls = false;         // mqtts://: the broker's certificate is verified
    QString CaFile;           // the CA that signed the broker's certificate; empty: the system's CAs
    QString CertFile;         // a client certificate and its key, both or neither
    QString KeyFile;
    QString User;             // empty: no user name
    QByteArray Password;      // a secret: never printed, logged or published

    // mqtt://host:port or mqtts://host:port, for messages.
    QString Url() const;
};
