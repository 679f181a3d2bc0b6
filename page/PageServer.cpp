#include "PageServer.h"

#include "Alert.h"
#include "FleetError.h"
#include "JsonFields.h"
#include "PageConnection.h"
#include "SignState.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>
#include <algorithm>

namespace {

QByteArray Resource(const QString& Name)
{
    QFile file(QStringLiteral(":/page/web/") + Name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

TPageResponse File(const QString& Name, const QByteArray& MimeType, TPageResponse::TStatus Status = TPageResponse::Ok)
{
    return TPageResponse{Status, MimeType, Resource(Name), {}};
}

TPageResponse Error(const QString& Message, TPageResponse::TStatus Status)
{
    return TPageResponse::Error(Message, Status);
}

QString Text(const QJsonObject& Message)
{
    return QString::fromUtf8(QJsonDocument(Message).toJson(QJsonDocument::Compact));
}

// The sign whose picture a message of the wall is; empty for any other message.
QString PictureOf(const QJsonObject& Message)
{
    return Message.value(QStringLiteral("type")).toString() == QLatin1String("frame")
               ? Message.value(QStringLiteral("id")).toString()
               : QString();
}

} // namespace

TPageServer::TPageServer(TPageAccess& Access, TSignWall& Wall, TBrokerConnection& Connection, const TTopics& Topics,
                         const TPageLimits& Limits, QObject* Parent)
    : QObject(Parent)
    , FAccess(Access)
    , FWall(Wall)
    , FConnection(Connection)
    , FTopics(Topics)
    , FLimits(Limits)
    , FListener(Limits.Connections, Limits.ConnectionsPerClient)
    , FWebSockets(QCoreApplication::applicationName(), QWebSocketServer::NonSecureMode)
{
    FWebSockets.setHandshakeTimeout(Limits.RequestTime);
    connect(&FListener, &QTcpServer::pendingConnectionAvailable, this, &TPageServer::AcceptConnections);
    connect(&FWebSockets, &QWebSocketServer::newConnection, this, &TPageServer::AcceptSockets);
    connect(&Wall, &TSignWall::signChanged, this, &TPageServer::Broadcast);
    connect(&Wall, &TSignWall::setChanged, this, &TPageServer::Broadcast);
    connect(&Wall, &TSignWall::frameReady, this, &TPageServer::Broadcast);
    connect(&Connection, &TBrokerConnection::published, this, [this](int, const QString& Refusal) {
        if (Refusal.isEmpty())
            return;
        const QString message = QStringLiteral("the broker refused the message: %1").arg(Refusal);
        emit problem(message);
        Broadcast(QJsonObject{{QStringLiteral("type"), QStringLiteral("error")}, {QStringLiteral("message"), message}});
    });
}

TPageServer::~TPageServer() = default;

void TPageServer::SetTls(const QSslConfiguration& Configuration)
{
    FListener.SetTls(Configuration);
}

quint16 TPageServer::Listen(const QHostAddress& Address, quint16 Port)
{
    return FListener.listen(Address, Port) ? FListener.serverPort() : 0;
}

int TPageServer::Connections() const
{
    return FListener.Connections();
}

void TPageServer::AcceptConnections()
{
    while (QTcpSocket* socket = FListener.nextPendingConnection()) {
        auto* connection = new TPageConnection(socket, FLimits);
        connect(connection, &TPageConnection::requestReady, this,
                [this, connection](const TPageRequest& Request) { Serve(*connection, Request); });
    }
}

void TPageServer::Serve(TPageConnection& Connection, const TPageRequest& Request)
{
    const bool isWebSocket = Request.Header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
    TPageResponse response = isWebSocket ? Upgrade(Request) : Respond(Request);
    // The request to upgrade that is taken is answered by the WebSocket
    // server, which reads it from the socket; any other gets its answer.
    if (isWebSocket && response.Status == TPageResponse::SwitchingProtocols) {
        FUpgrading.removeAll(nullptr);
        FUpgrading.append(Connection.HandOver());
        FWebSockets.handleConnection(FUpgrading.last());
        return;
    }
    // The page loads nothing from elsewhere, runs no inline script and may not be framed.
    response.Headers += {
        {"Content-Security-Policy", "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'; "
                                    "base-uri 'none'; form-action 'self'"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"Cache-Control", "no-store"},
    };
    Connection.Answer(response);
}

TPageResponse TPageServer::Respond(const TPageRequest& Request)
{
    const QByteArray host = Request.Header("host");
    if (!FAccess.CheckHost(host))
        return Error(QStringLiteral("this server does not answer to that host name"), TPageResponse::Forbidden);
    const bool isGet = Request.Method == "GET";
    const bool isPost = Request.Method == "POST";
    // Every request that changes something comes from the page itself.
    if (!isGet && !FAccess.CheckOrigin(Request.Header("origin"), host))
        return Error(QStringLiteral("refused: the request does not come from this page"), TPageResponse::Forbidden);

    const QByteArray& path = Request.Path;
    if (FAccess.NeedsPassword() && !FAccess.HasSession(Request.Header("cookie"))) {
        if (isPost && path == "/login")
            return LogIn(Request);
        if (isGet && path == "/")
            return File(QStringLiteral("login.html"), "text/html; charset=utf-8", TPageResponse::Unauthorized);
        return Error(QStringLiteral("log in first"), TPageResponse::Unauthorized);
    }

    if (isGet && path == "/")
        return File(QStringLiteral("index.html"), "text/html; charset=utf-8");
    if (isGet && path == "/app.js")
        return File(QStringLiteral("app.js"), "text/javascript; charset=utf-8");
    if (isGet && path == "/style.css")
        return File(QStringLiteral("style.css"), "text/css; charset=utf-8");
    if (isPost && path == "/api/set")
        return Change(Request, false);
    if (isPost && path == "/api/alert")
        return Change(Request, true);
    if (isPost && path == "/login")
        return TPageResponse::Redirect("/");
    return Error(QStringLiteral("not found"), TPageResponse::NotFound);
}

TPageResponse TPageServer::Upgrade(const TPageRequest& Request)
{
    const QByteArray host = Request.Header("host");
    if (!FAccess.CheckHost(host))
        return Error(QStringLiteral("this server does not answer to that host name"), TPageResponse::Forbidden);
    if (!FAccess.CheckOrigin(Request.Header("origin"), host))
        return Error(QStringLiteral("refused: the request does not come from this page"), TPageResponse::Forbidden);
    if (FAccess.NeedsPassword() && !FAccess.HasSession(Request.Header("cookie")))
        return Error(QStringLiteral("log in first"), TPageResponse::Unauthorized);
    if (Request.Method != "GET" || Request.Path != "/live")
        return Error(QStringLiteral("not found"), TPageResponse::NotFound);
    return TPageResponse{TPageResponse::SwitchingProtocols, QByteArray(), QByteArray(), {}};
}

TPageResponse TPageServer::LogIn(const TPageRequest& Request)
{
    // A form's body: spaces come as +.
    QByteArray body = Request.Body;
    body.replace('+', "%20");
    const QByteArray password = QUrlQuery(QString::fromLatin1(body)).queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded).toUtf8();
    switch (FAccess.LogIn(Request.Peer, password)) {
    case TPageAccess::TLogIn::Paused:
        return Error(QStringLiteral("a wrong password came from your address just now: try again in a second"),
                     TPageResponse::TooManyRequests);
    case TPageAccess::TLogIn::Refused:
        return File(QStringLiteral("login.html"), "text/html; charset=utf-8", TPageResponse::Unauthorized);
    case TPageAccess::TLogIn::Accepted:
        break;
    }
    TPageResponse response = TPageResponse::Redirect("/");
    response.Headers.append({"Set-Cookie", FAccess.SessionCookie(FAccess.OpenSession())});
    return response;
}

TPageResponse TPageServer::Change(const TPageRequest& Request, bool IsAlert)
{
    QString topic;
    QByteArray message;
    try {
        const QJsonObject request = JsonFields::Object(Request.Body);
        JsonFields::CheckNames(request, {"sign", "group", "state", "clear", "alert", "cancel"});
        const std::optional<QString> sign = JsonFields::Text(request, "sign", 100);
        const std::optional<QString> group = JsonFields::Text(request, "group", 100);
        if (sign.has_value() == group.has_value())
            throw TFleetError(QStringLiteral("give \"sign\" or \"group\""));
        const char* const field = IsAlert ? "alert" : "state";
        const char* const removal = IsAlert ? "cancel" : "clear";
        if (IsAlert)
            topic = sign ? FTopics.SignAlert(*sign) : FTopics.GroupAlert(*group);
        else
            topic = sign ? FTopics.SignSet(*sign) : FTopics.GroupSet(*group);
        if (JsonFields::Boolean(request, removal).value_or(false)) {
            if (request.contains(QLatin1String(field)))
                throw TFleetError(QStringLiteral("give \"%1\" or \"%2\", not both").arg(QLatin1String(field), QLatin1String(removal)));
        } else {
            const QJsonValue value = request.value(QLatin1String(field));
            if (!value.isObject())
                throw TFleetError(QStringLiteral("%1: expected an object").arg(QLatin1String(field)));
            // The same message, checked by the same reader, as the fleet command's set and alert.
            message = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
            if (IsAlert)
                TAlert::FromJson(message);
            else if (TSignState::FromJson(message) == TSignState())
                throw TFleetError(QStringLiteral("nothing to set"));
        }
    } catch (const TFleetError& error) {
        return Error(QString::fromUtf8(error.what()), TPageResponse::BadRequest);
    }
    // A set is retained, as the signs' state; an alert is not.
    // Nothing sent while connected is the message's fault (a topic MQTT does
    // not take, more than the broker takes), not the broker's.
    if (FConnection.Publish(topic, message, !IsAlert) == 0)
        return Error(FConnection.PublishError(),
                     FConnection.IsConnected() ? TPageResponse::BadRequest : TPageResponse::ServiceUnavailable);
    return TPageResponse::Json(QJsonObject{{QStringLiteral("topic"), topic}}, TPageResponse::Accepted);
}

void TPageServer::AcceptSockets()
{
    while (QWebSocket* socket = FWebSockets.nextPendingConnection()) {
        // Its connection is the one from the same address and port.
        const auto connection = std::find_if(FUpgrading.begin(), FUpgrading.end(), [socket](const QPointer<QTcpSocket>& Upgrading) {
            return Upgrading && Upgrading->peerPort() == socket->peerPort() && Upgrading->peerAddress() == socket->peerAddress();
        });
        if (connection == FUpgrading.end()) {
            delete socket;
            continue;
        }
        QStringList snapshot;
        for (const QJsonObject& message : FWall.Snapshot())
            snapshot.append(Text(message));
        auto* feed = new TLiveFeed(socket, *connection, FLimits, snapshot, this);
        FUpgrading.erase(connection);
        connect(feed, &TLiveFeed::closed, this, [this, feed] {
            FFeeds.removeOne(feed);
            feed->deleteLater();
        });
        FFeeds.append(feed);
    }
}

void TPageServer::Broadcast(const QJsonObject& Message)
{
    const QString text = Text(Message);
    const QString pictureOf = PictureOf(Message);
    // A feed that closes while it is sent to leaves the list at once.
    const QList<TLiveFeed*> feeds = FFeeds;
    for (TLiveFeed* feed : feeds)
        feed->Send(text, pictureOf);
}
