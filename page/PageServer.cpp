#include "PageServer.h"

#include "Alert.h"
#include "FleetError.h"
#include "JsonFields.h"
#include "SignState.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QUrlQuery>

namespace {

using Status = QHttpServerResponse::StatusCode;

QByteArray Resource(const QString& Name)
{
    QFile file(QStringLiteral(":/page/web/") + Name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QHttpServerResponse File(const QString& Name, const QByteArray& MimeType, Status Code = Status::Ok)
{
    return QHttpServerResponse(MimeType, Resource(Name), Code);
}

QHttpServerResponse Error(const QString& Message, Status Code)
{
    return QHttpServerResponse(QJsonObject{{QStringLiteral("error"), Message}}, Code);
}

QByteArray Text(const QJsonObject& Message)
{
    return QJsonDocument(Message).toJson(QJsonDocument::Compact);
}

} // namespace

TPageServer::TPageServer(TPageAccess& Access, TSignWall& Wall, TBrokerConnection& Connection, const TTopics& Topics,
                         QObject* Parent)
    : QAbstractHttpServer(Parent)
    , FAccess(Access)
    , FWall(Wall)
    , FConnection(Connection)
    , FTopics(Topics)
{
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &TPageServer::AcceptSockets);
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

bool TPageServer::handleRequest(const QHttpServerRequest& Request, QTcpSocket* Socket)
{
    const bool isWebSocket = Request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
    QHttpServerResponse response = isWebSocket ? Upgrade(Request) : Respond(Request);
    // The request to upgrade that is taken is answered by the WebSocket
    // server once this returns; any other gets its refusal, and a refused
    // upgrade is not handed on.
    if (isWebSocket && response.statusCode() == Status::SwitchingProtocols)
        return true;
    // The page loads nothing from elsewhere, runs no inline script and may not be framed.
    response.setHeader("Content-Security-Policy",
                       "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'; base-uri 'none'; "
                       "form-action 'self'");
    response.setHeader("X-Content-Type-Options", "nosniff");
    response.setHeader("Referrer-Policy", "no-referrer");
    response.setHeader("Cache-Control", "no-store");
    response.write(makeResponder(Request, Socket));
    return !isWebSocket;
}

void TPageServer::missingHandler(const QHttpServerRequest& Request, QTcpSocket* Socket)
{
    Error(QStringLiteral("not found"), Status::NotFound).write(makeResponder(Request, Socket));
}

QHttpServerResponse TPageServer::Respond(const QHttpServerRequest& Request)
{
    const QByteArray host = Request.value("host");
    if (!FAccess.CheckHost(host))
        return Error(QStringLiteral("this server does not answer to that host name"), Status::Forbidden);
    const bool isGet = Request.method() == QHttpServerRequest::Method::Get;
    const bool isPost = Request.method() == QHttpServerRequest::Method::Post;
    // Every request that changes something comes from the page itself.
    if (!isGet && !FAccess.CheckOrigin(Request.value("origin"), host))
        return Error(QStringLiteral("refused: the request does not come from this page"), Status::Forbidden);

    const QString path = Request.url().path();
    if (FAccess.NeedsPassword() && !FAccess.HasSession(Request.value("cookie"))) {
        if (isPost && path == QLatin1String("/login"))
            return LogIn(Request);
        if (isGet && path == QLatin1String("/"))
            return File(QStringLiteral("login.html"), "text/html; charset=utf-8", Status::Unauthorized);
        return Error(QStringLiteral("log in first"), Status::Unauthorized);
    }

    if (isGet && path == QLatin1String("/"))
        return File(QStringLiteral("index.html"), "text/html; charset=utf-8");
    if (isGet && path == QLatin1String("/app.js"))
        return File(QStringLiteral("app.js"), "text/javascript; charset=utf-8");
    if (isGet && path == QLatin1String("/style.css"))
        return File(QStringLiteral("style.css"), "text/css; charset=utf-8");
    if (isPost && path == QLatin1String("/api/set"))
        return Change(Request, false);
    if (isPost && path == QLatin1String("/api/alert"))
        return Change(Request, true);
    if (isPost && path == QLatin1String("/login")) {
        QHttpServerResponse response(Status::SeeOther);
        response.setHeader("Location", "/");
        return response;
    }
    return Error(QStringLiteral("not found"), Status::NotFound);
}

QHttpServerResponse TPageServer::Upgrade(const QHttpServerRequest& Request)
{
    const QByteArray host = Request.value("host");
    if (!FAccess.CheckHost(host))
        return Error(QStringLiteral("this server does not answer to that host name"), Status::Forbidden);
    if (!FAccess.CheckOrigin(Request.value("origin"), host))
        return Error(QStringLiteral("refused: the request does not come from this page"), Status::Forbidden);
    if (FAccess.NeedsPassword() && !FAccess.HasSession(Request.value("cookie")))
        return Error(QStringLiteral("log in first"), Status::Unauthorized);
    if (Request.url().path() != QLatin1String("/live"))
        return Error(QStringLiteral("not found"), Status::NotFound);
    return QHttpServerResponse(Status::SwitchingProtocols);
}

QHttpServerResponse TPageServer::LogIn(const QHttpServerRequest& Request)
{
    // A form's body: spaces come as +.
    QByteArray body = Request.body();
    body.replace('+', "%20");
    const QByteArray password = QUrlQuery(QString::fromLatin1(body)).queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded).toUtf8();
    // After a wrong password no other is tried for a second: guessing stays slow.
    if (!FLoginPause.hasExpired())
        return Error(QStringLiteral("a wrong password was given just now: try again in a second"), Status::TooManyRequests);
    if (!FAccess.CheckPassword(password)) {
        FLoginPause.setRemainingTime(std::chrono::seconds(1));
        return File(QStringLiteral("login.html"), "text/html; charset=utf-8", Status::Unauthorized);
    }
    QHttpServerResponse response(Status::SeeOther);
    response.setHeader("Location", "/");
    response.setHeader("Set-Cookie", FAccess.SessionCookie(FAccess.OpenSession()));
    return response;
}

QHttpServerResponse TPageServer::Change(const QHttpServerRequest& Request, bool IsAlert)
{
    QString topic;
    QByteArray message;
    try {
        const QJsonObject request = JsonFields::Object(Request.body());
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
            message = Text(value.toObject());
            if (IsAlert)
                TAlert::FromJson(message);
            else if (TSignState::FromJson(message) == TSignState())
                throw TFleetError(QStringLiteral("nothing to set"));
        }
    } catch (const TFleetError& error) {
        return Error(QString::fromUtf8(error.what()), Status::BadRequest);
    }
    // A set is retained, as the signs' state; an alert is not.
    if (FConnection.Publish(topic, message, !IsAlert) == 0)
        return Error(QStringLiteral("not connected to the broker %1").arg(FConnection.Url()), Status::ServiceUnavailable);
    return QHttpServerResponse(QJsonObject{{QStringLiteral("topic"), topic}}, Status::Accepted);
}

void TPageServer::AcceptSockets()
{
    while (hasPendingWebSocketConnections()) {
        QWebSocket* live = nextPendingWebSocketConnection().release();
        live->setParent(this);
        connect(live, &QWebSocket::disconnected, this, [this, live] {
            FSockets.removeOne(live);
            live->deleteLater();
        });
        FSockets.append(live);
        for (const QJsonObject& message : FWall.Snapshot())
            live->sendTextMessage(QString::fromUtf8(Text(message)));
    }
}

void TPageServer::Broadcast(const QJsonObject& Message)
{
    const QString text = QString::fromUtf8(Text(Message));
    for (QWebSocket* socket : std::as_const(FSockets))
        socket->sendTextMessage(text);
}
