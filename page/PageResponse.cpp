#include "PageResponse.h"

#include <QJsonDocument>

namespace {

QByteArray Reason(TPageResponse::TStatus Status)
{
    switch (Status) {
    case TPageResponse::SwitchingProtocols: return "Switching Protocols";
    case TPageResponse::Ok: return "OK";
    case TPageResponse::Accepted: return "Accepted";
    case TPageResponse::SeeOther: return "See Other";
    case TPageResponse::BadRequest: return "Bad Request";
    case TPageResponse::Unauthorized: return "Unauthorized";
    case TPageResponse::Forbidden: return "Forbidden";
    case TPageResponse::NotFound: return "Not Found";
    case TPageResponse::RequestTimeout: return "Request Timeout";
    case TPageResponse::LengthRequired: return "Length Required";
    case TPageResponse::PayloadTooLarge: return "Payload Too Large";
    case TPageResponse::TooManyRequests: return "Too Many Requests";
    case TPageResponse::RequestHeaderFieldsTooLarge: return "Request Header Fields Too Large";
    case TPageResponse::ServiceUnavailable: return "Service Unavailable";
    case TPageResponse::HttpVersionNotSupported: return "HTTP Version Not Supported";
    }
    return QByteArray();
}

} // namespace

TPageResponse TPageResponse::Error(const QString& Message, TStatus Status)
{
    return Json(QJsonObject{{QStringLiteral("error"), Message}}, Status);
}

TPageResponse TPageResponse::Json(const QJsonObject& Object, TStatus Status)
{
    return TPageResponse{Status, "application/json", QJsonDocument(Object).toJson(QJsonDocument::Compact), {}};
}

TPageResponse TPageResponse::Redirect(const QByteArray& Location)
{
    return TPageResponse{SeeOther, QByteArray(), QByteArray(), {{"Location", Location}}};
}

QByteArray TPageResponse::Bytes(bool Close) const
{
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(int(Status)) + ' ' + Reason(Status) + "\r\n";
    if (!ContentType.isEmpty())
        bytes += "Content-Type: " + ContentType + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(Body.size()) + "\r\n";
    if (Close)
        bytes += "Connection: close\r\n";
    for (const auto& [name, value] : Headers)
        bytes += name + ": " + value + "\r\n";
    return bytes + "\r\n" + Body;
}
