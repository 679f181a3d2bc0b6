#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <utility>

// An answer of the page's server.
struct TPageResponse
{
    // The statuses the server gives.
    enum TStatus {
        SwitchingProtocols = 101,
        Ok = 200,
        Accepted = 202,
        SeeOther = 303,
        BadRequest = 400,
        Unauthorized = 401,
        Forbidden = 403,
        NotFound = 404,
        RequestTimeout = 408,
        LengthRequired = 411,
        PayloadTooLarge = 413,
        TooManyRequests = 429,
        RequestHeaderFieldsTooLarge = 431,
        ServiceUnavailable = 503,
        HttpVersionNotSupported = 505,
    };

    TStatus Status = Ok;
    QByteArray ContentType;     // empty: no body
    QByteArray Body;
    QList<std::pair<QByteArray, QByteArray>> Headers;   // besides Content-Type, Content-Length and Connection

    // {"error": Message}.
    static TPageResponse Error(const QString& Message, TStatus Status);
    static TPageResponse Json(const QJsonObject& Object, TStatus Status);
    // Status 303 to Location, without a body.
    static TPageResponse Redirect(const QByteArray& Location);

    // The answer as sent over HTTP/1.1; Close: it says the connection ends after it.
    QByteArray Bytes(bool Close) const;
};
