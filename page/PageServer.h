#pragma once

#include "LiveFeed.h"
#include "PageAccess.h"
#include "PageLimits.h"
#include "PageListener.h"
#include "PageRequest.h"
#include "PageResponse.h"
#include "SignWall.h"
#include "Topics.h"

#include <QObject>
#include <QPointer>
#include <QWebSocketServer>

class TPageConnection;

// The operator's page: the page itself from Qt resources, a JSON API that
// publishes what a sign or a group shows and alerts through the same
// validation as the fleet command, and one WebSocket at /live carrying every
// sign's state and live picture. Every request passes TPageAccess first, and
// every connection keeps TPageLimits (TPageListener, TPageConnection, TLiveFeed).
//
//   GET  /              the page (without a session where one is needed: the login form, status 401)
//   POST /login         password=…: a session cookie and back to /; after a wrong one, a pause for that client
//   POST /api/set       {"sign": ID | "group": NAME, "state": {…}} or {…, "clear": true}
//   POST /api/alert     {"sign": ID | "group": NAME, "alert": {…}} or {…, "cancel": true}
//   GET  /live          WebSocket: JSON messages of TSignWall, and {"type": "error", "message": …}
class TPageServer : public QObject
{
    Q_OBJECT

public:
    TPageServer(TPageAccess& Access, TSignWall& Wall, TBrokerConnection& Connection, const TTopics& Topics,
                const TPageLimits& Limits = TPageLimits(), QObject* Parent = nullptr);
    ~TPageServer() override;

    // Serves HTTPS with the configuration's certificate and key; before Listen().
    void SetTls(const QSslConfiguration& Configuration);
    // Starts listening on Address and Port (0: any free one). Returns the port, 0 when it cannot.
    quint16 Listen(const QHostAddress& Address, quint16 Port);
    // The connections it keeps open at most: the limits' or fewer, as the process's open files allow.
    int Connections() const;

signals:
    // One line for the operator's error output.
    void problem(const QString& Message);

private:
    void AcceptConnections();
    void Serve(TPageConnection& Connection, const TPageRequest& Request);
    TPageResponse Respond(const TPageRequest& Request);
    // The refusal of a request to open the WebSocket; status 101 when it may.
    TPageResponse Upgrade(const TPageRequest& Request);
    TPageResponse LogIn(const TPageRequest& Request);
    TPageResponse Change(const TPageRequest& Request, bool IsAlert);
    void AcceptSockets();
    void Broadcast(const QJsonObject& Message);

    TPageAccess& FAccess;
    TSignWall& FWall;
    TBrokerConnection& FConnection;
    TTopics FTopics;
    TPageLimits FLimits;
    TPageListener FListener;
    QWebSocketServer FWebSockets;
    // The sockets handed to the WebSocket server: it deletes one whose
    // handshake fails, and the feed of one that opens a WebSocket takes it.
    QList<QPointer<QTcpSocket>> FUpgrading;
    QList<TLiveFeed*> FFeeds;       // the pages open, children of the server
};
