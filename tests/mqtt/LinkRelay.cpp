#include "LinkRelay.h"

TLinkRelay::TLinkRelay(quint16 TargetPort)
    : FTargetPort(TargetPort)
{
    QObject::connect(&FServer, &QTcpServer::newConnection, this, &TLinkRelay::Accept);
    FServer.listen(QHostAddress::LocalHost);
}

TLinkRelay::~TLinkRelay()
{
    Cut();
}

quint16 TLinkRelay::Port() const
{
    return FServer.isListening() ? FServer.serverPort() : 0;
}

void TLinkRelay::Cut()
{
    FCut = true;
    for (const std::unique_ptr<TRelayed>& connection : FConnections) {
        connection->Near->disconnect();
        connection->Far.disconnect();
        connection->Near->abort();
        connection->Far.abort();
    }
    FConnections.clear();
}

void TLinkRelay::Restore()
{
    FCut = false;
}

void TLinkRelay::Accept()
{
    while (QTcpSocket* near = FServer.nextPendingConnection()) {
        if (FCut) {
            near->abort();
            near->deleteLater();
            continue;
        }
        auto connection = std::make_unique<TRelayed>();
        connection->Near.reset(near);
        near->setParent(nullptr);
        Relay(*connection);
        connection->Far.connectToHost(QHostAddress::LocalHost, FTargetPort);
        FConnections.push_back(std::move(connection));
    }
}

void TLinkRelay::Relay(TRelayed& Connection)
{
    QTcpSocket* near = Connection.Near.get();
    QTcpSocket* far = &Connection.Far;
    // What the near side sends before the far side answers waits in its buffer.
    const auto forward = [near, far] {
        if (far->state() == QAbstractSocket::ConnectedState)
            far->write(near->readAll());
    };
    QObject::connect(near, &QTcpSocket::readyRead, far, forward);
    QObject::connect(far, &QTcpSocket::connected, near, forward);
    QObject::connect(far, &QTcpSocket::readyRead, near, [near, far] { near->write(far->readAll()); });
    // One side ends or cannot be reached: the other ends after what it still has to send.
    QObject::connect(near, &QTcpSocket::disconnected, far, [far] { far->disconnectFromHost(); });
    QObject::connect(far, &QTcpSocket::disconnected, near, [near] { near->disconnectFromHost(); });
    QObject::connect(far, &QTcpSocket::errorOccurred, near, [near] { near->disconnectFromHost(); });
}
