#pragma once

#include <QHash>
#include <QSslConfiguration>
#include <QTcpServer>
#include <optional>

// Takes the page's connections, at most Connections at once, and at most
// PerClient from one client (TPageAccess::Client), so that one client cannot
// take them all. One more is closed as soon as it is taken, not left waiting
// in the backlog. The process's limit of open files lowers the total, so that
// the listener never runs the program out of files: where accepting would
// fail for want of one, the connection could be neither taken nor refused.
//
// With a TLS configuration every connection is a QSslSocket whose handshake
// starts at once. Connections come as pending ones (nextPendingConnection()).
class TPageListener : public QTcpServer
{
    Q_OBJECT

public:
    TPageListener(int Connections, int PerClient, QObject* Parent = nullptr);

    void SetTls(const QSslConfiguration& Configuration);
    // The connections it keeps open at most.
    int Connections() const;

protected:
    void incomingConnection(qintptr Descriptor) override;

private:
    void Closed(const QByteArray& Client);

    int FConnections;
    int FPerClient;
    std::optional<QSslConfiguration> FTls;
    int FOpen = 0;
    QHash<QByteArray, int> FOpenByClient;
};
