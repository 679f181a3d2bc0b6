#include "PageListener.h"

#include "PageAccess.h"

#include <QSslSocket>
#include <algorithm>
#include <limits>
#include <sys/resource.h>

namespace {

// Files the rest of the program may need besides the page's connections: its
// standard streams, the broker's socket, the event loop's, a font being read.
constexpr int FilesForTheRest = 32;

int OpenFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<int>::max();
    return int(std::min<rlim_t>(limit.rlim_cur, std::numeric_limits<int>::max()));
}

} // namespace

TPageListener::TPageListener(int Connections, int PerClient, QObject* Parent)
    : QTcpServer(Parent)
    , FConnections(std::max(1, std::min(Connections, OpenFileLimit() - FilesForTheRest)))
    , FPerClient(PerClient)
{
}

void TPageListener::SetTls(const QSslConfiguration& Configuration)
{
    FTls = Configuration;
}

int TPageListener::Connections() const
{
    return FConnections;
}

void TPageListener::incomingConnection(qintptr Descriptor)
{
    QTcpSocket* socket = FTls ? new QSslSocket(this) : new QTcpSocket(this);
    if (!socket->setSocketDescriptor(Descriptor)) {
        delete socket;
        return;
    }
    const QByteArray client = TPageAccess::Client(socket->peerAddress());
    if (FOpen >= FConnections || FOpenByClient.value(client) >= FPerClient) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++FOpen;
    ++FOpenByClient[client];
    // The socket's object lives as long as its connection, and so does a
    // child of it: its end frees the place. (The socket's own connections
    // cannot tell: the WebSocket server drops them all.)
    auto* place = new QObject(socket);
    connect(place, &QObject::destroyed, this, [this, client] { Closed(client); });
    if (FTls) {
        auto* secure = static_cast<QSslSocket*>(socket);
        secure->setSslConfiguration(*FTls);
        secure->startServerEncryption();
    }
    addPendingConnection(socket);
}

void TPageListener::Closed(const QByteArray& Client)
{
    --FOpen;
    if (--FOpenByClient[Client] == 0)
        FOpenByClient.remove(Client);
}
