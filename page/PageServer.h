#pragma once

#include "PageAccess.h"
#include "SignWall.h"
#include "Topics.h"

#include <QAbstractHttpServer>
#include <QDeadlineTimer>
#include <QWebSocket>

class QHttpServerResponse;

// The operator's page: the page itself from Qt resources, a JSON API that
// publishes what a sign or a group shows and alerts through the same
// validation as the fleet command, and one WebSocket at /live carrying every
// sign's state and live picture. Every request passes TPageAccess first.
//
//   GET  /              the page (without a session where one is needed: the login form, status 401)
//   POST /login         password=…: a session cookie and back to /; after a wrong one, none for a second
//   POST /api/set       {"sign": ID | "group": NAME, "state": {…}} or {…, "clear": true}
//   POST /api/alert     {"sign": ID | "group": NAME, "alert": {…}} or {…, "cancel": true}
//   GET  /live          WebSocket: JSON messages of TSignWall, and {"type": "error", "message": …}
class TPageServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    TPageServer(TPageAccess& Access, TSignWall& Wall, TBrokerConnection& Connection, const TTopics& Topics,
                QObject* Parent = nullptr);
    ~TPageServer() override;

signals:
    // One line for the operator's error output.
    void problem(const QString& Message);

protected:
    bool handleRequest(const QHttpServerRequest& Request, QTcpSocket* Socket) override;
    void missingHandler(const QHttpServerRequest& Request, QTcpSocket* Socket) override;

private:
    QHttpServerResponse Respond(const QHttpServerRequest& Request);
    // The answer to a request to open the WebSocket: 101 when it may.
    QHttpServerResponse Upgrade(const QHttpServerRequest& Request);
    QHttpServerResponse LogIn(const QHttpServerRequest& Request);
    QHttpServerResponse Change(const QHttpServerRequest& Request, bool IsAlert);
    void AcceptSockets();
    void Broadcast(const QJsonObject& Message);

    TPageAccess& FAccess;
    TSignWall& FWall;
    TBrokerConnection& FConnection;
    TTopics FTopics;
    QList<QWebSocket*> FSockets;    // the pages open, children of the server
    QDeadlineTimer FLoginPause;     // until then no password is tried
};
