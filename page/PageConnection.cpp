#include "PageConnection.h"

#include <QTcpSocket>
#include <algorithm>

namespace {

// After a refusal the connection reads and discards for this long, or until the client closes.
constexpr std::chrono::milliseconds LingerTime{2000};

bool IsToken(const QByteArray& Text)
{
    static const QByteArray marks = "!#$%&'*+-.^_`|~";
    return !Text.isEmpty() && std::all_of(Text.begin(), Text.end(), [](char Character) {
        return (Character >= '0' && Character <= '9') || (Character >= 'a' && Character <= 'z')
               || (Character >= 'A' && Character <= 'Z') || marks.contains(Character);
    });
}

// A header's value: no control character but the tab.
bool IsFieldValue(const QByteArray& Text)
{
    return std::none_of(Text.begin(), Text.end(), [](char Character) {
        const auto byte = static_cast<unsigned char>(Character);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
}

// A target in origin form: a path, maybe with a query, of visible characters.
bool IsTarget(const QByteArray& Text)
{
    return Text.startsWith('/') && std::all_of(Text.begin(), Text.end(), [](char Character) {
        const auto byte = static_cast<unsigned char>(Character);
        return byte > 0x20 && byte < 0x7F;
    });
}

} // namespace

TPageConnection::TPageConnection(QTcpSocket* Socket, const TPageLimits& Limits)
    : QObject(Socket)
    , FSocket(Socket)
    , FLimits(Limits)
{
    // The socket takes no more from the network than a head and a body may hold.
    FSocket->setReadBufferSize(FLimits.HeaderBytes + FLimits.BodyBytes);
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TPageConnection::TimedOut);
    connect(FSocket, &QIODevice::readyRead, this, &TPageConnection::Read);
    // An answer gone out may let the next request be read.
    connect(FSocket, &QIODevice::bytesWritten, this, &TPageConnection::Read);
    connect(FSocket, &QAbstractSocket::disconnected, this, [this] { FSocket->deleteLater(); });
    // The first request, and a TLS handshake before it, must come within the request time.
    BeginRequest();
    Read();
}

void TPageConnection::Answer(const TPageResponse& Response)
{
    const bool close = FUpgrade || !FKeepAlive;
    FSocket->write(Response.Bytes(close));
    if (close) {
        Linger();
        return;
    }
    FStage = TStage::Waiting;
    FTimer.start(FLimits.IdleTime);
}

QTcpSocket* TPageConnection::HandOver()
{
    FStage = TStage::HandedOver;
    FTimer.stop();
    disconnect(FSocket, nullptr, this, nullptr);
    deleteLater();
    return FSocket;
}

void TPageConnection::Read()
{
    while (FSocket->bytesAvailable() > 0) {
        switch (FStage) {
        case TStage::Waiting:
            // A client that does not read its answers gets no more of them.
            if (FSocket->bytesToWrite() > FLimits.SendBacklogBytes)
                return;
            BeginRequest();
            break;
        case TStage::Head:
            if (!ReadHead())
                return;
            break;
        case TStage::Body:
            if (!ReadBody())
                return;
            break;
        case TStage::Closing:
            FSocket->skip(FSocket->bytesAvailable());
            break;
        case TStage::HandedOver:
            return;
        }
    }
}

void TPageConnection::BeginRequest()
{
    FStage = TStage::Head;
    FUpgrade = false;
    FRequest = TPageRequest();
    FRequest.Peer = FSocket->peerAddress();
    FTimer.start(FLimits.RequestTime);
}

bool TPageConnection::ReadHead()
{
    // The head is read in a transaction, so that a request to upgrade can be
    // left unread for the WebSocket server, and only up to its limit.
    if (!FSocket->isTransactionStarted())
        FSocket->startTransaction();
    const qsizetype searchFrom = std::max<qsizetype>(0, FHead.size() - 3);
    FHead += FSocket->read(FLimits.HeaderBytes + 1 - FHead.size());
    const qsizetype end = FHead.indexOf("\r\n\r\n", searchFrom);
    if (end < 0 ? FHead.size() > FLimits.HeaderBytes : end + 4 > FLimits.HeaderBytes) {
        Refuse(TPageResponse::RequestHeaderFieldsTooLarge,
               QStringLiteral("a request's line and headers may hold at most %1 bytes").arg(FLimits.HeaderBytes));
        return false;
    }
    if (end < 0)
        return false;
    FSocket->rollbackTransaction();
    const QByteArray head = FHead.left(end + 2);
    FHead.clear();
    if (!Parse(head))
        return false;
    FUpgrade = !FRequest.Header("upgrade").isEmpty();
    if (FUpgrade) {
        Deliver();
        return true;
    }
    FSocket->skip(head.size() + 2);

    if (!FRequest.Header("transfer-encoding").isEmpty()) {
        Refuse(TPageResponse::LengthRequired, QStringLiteral("a request's body must come with its Content-Length"));
        return false;
    }
    const QByteArray length = FRequest.Header("content-length");
    if (!std::all_of(length.begin(), length.end(), [](char Character) { return Character >= '0' && Character <= '9'; })) {
        Refuse(TPageResponse::BadRequest, QStringLiteral("Content-Length is not a number"));
        return false;
    }
    // More digits than a limit can have are too many, whatever they say.
    FBodySize = length.size() > 18 ? FLimits.BodyBytes + 1 : length.toLongLong();
    if (FBodySize > FLimits.BodyBytes) {
        Refuse(TPageResponse::PayloadTooLarge,
               QStringLiteral("a request's body may hold at most %1 bytes").arg(FLimits.BodyBytes));
        return false;
    }
    FStage = TStage::Body;
    return ReadBody();
}

bool TPageConnection::ReadBody()
{
    FRequest.Body += FSocket->read(FBodySize - FRequest.Body.size());
    if (FRequest.Body.size() < FBodySize)
        return false;
    Deliver();
    return true;
}

bool TPageConnection::Parse(const QByteArray& Head)
{
    QList<QByteArray> lines = Head.split('\n');
    lines.removeLast();
    const bool crLf = std::all_of(lines.begin(), lines.end(), [](const QByteArray& Line) { return Line.endsWith('\r'); });
    for (QByteArray& line : lines)
        line.chop(1);

    const QList<QByteArray> parts = lines.value(0).split(' ');
    if (!crLf || parts.size() != 3 || !IsToken(parts.at(0)) || !IsTarget(parts.at(1))) {
        Refuse(TPageResponse::BadRequest, QStringLiteral("not an HTTP request"));
        return false;
    }
    const QByteArray& version = parts.at(2);
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        Refuse(version.startsWith("HTTP/") ? TPageResponse::HttpVersionNotSupported : TPageResponse::BadRequest,
               QStringLiteral("this server speaks HTTP/1.1"));
        return false;
    }
    FRequest.Method = parts.at(0);
    FRequest.Path = parts.at(1).split('?').first();

    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QByteArray& line = lines.at(index);
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (colon < 0 || !IsToken(name) || !IsFieldValue(value)) {
            Refuse(TPageResponse::BadRequest, QStringLiteral("a malformed header line"));
            return false;
        }
        // Two of these would leave it open which one counts.
        const bool again = std::any_of(FRequest.Headers.cbegin(), FRequest.Headers.cend(),
                                       [&name](const auto& Header) { return Header.first == name; });
        if ((name == "host" || name == "content-length") && again) {
            Refuse(TPageResponse::BadRequest, QStringLiteral("more than one %1 header").arg(QString::fromLatin1(name)));
            return false;
        }
        FRequest.Headers.append({name, value});
    }
    const QList<QByteArray> options = FRequest.Header("connection").toLower().split(',');
    FKeepAlive = version == "HTTP/1.1"
                 && std::none_of(options.begin(), options.end(), [](const QByteArray& Option) { return Option.trimmed() == "close"; });
    return true;
}

void TPageConnection::Deliver()
{
    FTimer.stop();
    emit requestReady(FRequest);
}

void TPageConnection::Refuse(TPageResponse::TStatus Status, const QString& Message)
{
    if (FSocket->isTransactionStarted())
        FSocket->commitTransaction();
    FHead.clear();
    FSocket->write(TPageResponse::Error(Message, Status).Bytes(true));
    Linger();
}

void TPageConnection::Linger()
{
    FStage = TStage::Closing;
    FTimer.start(LingerTime);
}

void TPageConnection::TimedOut()
{
    if (FStage == TStage::Head || FStage == TStage::Body) {
        Refuse(TPageResponse::RequestTimeout,
               QStringLiteral("a request must come whole within %1 seconds").arg(FLimits.RequestTime.count() / 1000.0));
        return;
    }
    End();
}

void TPageConnection::End()
{
    FSocket->abort();
    FSocket->deleteLater();
}
