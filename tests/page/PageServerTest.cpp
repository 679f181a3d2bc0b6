#include "PageServer.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QWebSocket>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TBrokerSettings Nowhere()
{
    TBrokerSettings settings;
    settings.Host = QStringLiteral("127.0.0.1");
    settings.Port = 1;
    return settings;
}

// The page's server on 127.0.0.1 with limits small enough to reach at once
// and times short enough to wait for; no broker (none is needed to answer).
class PageServerTest : public testing::Test
{
protected:
    PageServerTest()
        : FConnection(Nowhere(), QString())
        , FWall(FConnection, QStringLiteral("dotticker"), 300, 10)
        , FAccess(QHostAddress::LocalHost, false, QByteArray())
        , FTopics(QStringLiteral("dotticker"))
    {
    }

    quint16 Serve(const TPageLimits& Limits)
    {
        FServer = std::make_unique<TPageServer>(FAccess, FWall, FConnection, FTopics, Limits);
        return FServer->Listen(QHostAddress::LocalHost, 0);
    }

    TBrokerConnection FConnection;
    TSignWall FWall;
    TPageAccess FAccess;
    TTopics FTopics;
    std::unique_ptr<TPageServer> FServer;
};

// A client's connection to the server.
class TClient
{
public:
    explicit TClient(quint16 Port)
        : FClosed(&FSocket, &QTcpSocket::disconnected)
    {
        FSocket.connectToHost(QHostAddress::LocalHost, Port);
        FSocket.waitForConnected(10000);
    }

    // Sends at once: what a client sends right after connecting is there
    // before the server, on this thread, even takes the connection.
    void Send(const QByteArray& Bytes)
    {
        FSocket.write(Bytes);
        FSocket.flush();
    }

    // The next whole answer: its head and body; empty when the connection ends first.
    QByteArray Answer()
    {
        QSignalSpy arrived(&FSocket, &QIODevice::readyRead);
        for (;;) {
            FReceived += FSocket.readAll();
            const qsizetype end = FReceived.indexOf("\r\n\r\n");
            if (end >= 0) {
                const QByteArray head = FReceived.left(end + 4);
                const qsizetype field = head.indexOf("Content-Length: ");
                const qsizetype length = head.mid(field + 16, head.indexOf("\r\n", field) - field - 16).toLongLong();
                if (FReceived.size() >= end + 4 + length) {
                    const QByteArray answer = FReceived.left(end + 4 + length);
                    FReceived.remove(0, answer.size());
                    return answer;
                }
            }
            if (FSocket.state() != QAbstractSocket::ConnectedState || !arrived.wait(10000))
                return QByteArray();
        }
    }

    // Whether the server closes the connection (within a bound no limit here comes near).
    bool Closed()
    {
        return FSocket.state() != QAbstractSocket::ConnectedState || !FClosed.isEmpty() || FClosed.wait(10000);
    }

    // What came that no answer took.
    QByteArray Rest()
    {
        return FReceived + FSocket.readAll();
    }

private:
    QTcpSocket FSocket;
    QSignalSpy FClosed;
    QByteArray FReceived;
};

const QByteArray Get = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// Also nothing at all: a connection taken must bring its first request within the time.
TEST_F(PageServerTest, ARequestNotWholeInItsTimeIsRefused)
{
    TPageLimits limits;
    limits.RequestTime = 100ms;
    const quint16 port = Serve(limits);
    for (const QByteArray& part : {QByteArray(), QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n"),
                                   QByteArray("POST /api/set HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10\r\n\r\n{\"a\"")}) {
        TClient client(port);
        client.Send(part);
        EXPECT_TRUE(client.Answer().startsWith("HTTP/1.1 408 Request Timeout\r\n")) << part.constData();
        EXPECT_TRUE(client.Closed());
    }
}

TEST_F(PageServerTest, AConnectionIsKeptBetweenRequests)
{
    TClient client(Serve(TPageLimits()));
    // Two at once, then one more.
    client.Send(Get + Get);
    for (int index = 0; index < 3; ++index) {
        if (index == 2)
            client.Send(Get);
        const QByteArray answer = client.Answer();
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK\r\n")) << index;
        EXPECT_FALSE(answer.contains("Connection: close")) << index;
    }
}

TEST_F(PageServerTest, AConnectionIdleForItsTimeIsClosed)
{
    TPageLimits limits;
    limits.IdleTime = 100ms;
    TClient client(Serve(limits));
    client.Send(Get);
    const QByteArray answer = client.Answer();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_FALSE(answer.contains("Connection: close"));
    EXPECT_TRUE(client.Closed());
    EXPECT_EQ(client.Rest(), QByteArray());
}

TEST_F(PageServerTest, RequestsAreReadWithinTheLimitsAndRefusedBeyond)
{
    TPageLimits limits;
    limits.HeaderBytes = 200;
    limits.BodyBytes = 10;
    const quint16 port = Serve(limits);
    // A head of exactly the limit, and one byte more.
    const QByteArray start = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Filler: ";
    const QByteArray fits = start + QByteArray(200 - start.size() - 4, 'a') + "\r\n\r\n";
    const QByteArray post = "POST /api/set HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://127.0.0.1\r\n";
    // A refusal ends the connection; an answer, also one of the API's, keeps it.
    const struct
    {
        QByteArray Request;
        QByteArray Status;
        bool Closes;
    } cases[] = {
        {fits, "200 OK", false},
        {start + QByteArray(200 - start.size() - 3, 'a') + "\r\n\r\n", "431 Request Header Fields Too Large", true},
        {start + QByteArray(100000, 'a'), "431 Request Header Fields Too Large", true},
        // A body of the limit reaches the API, which finds it is not JSON.
        {post + "Content-Length: 10\r\n\r\n0123456789", "400 Bad Request", false},
        {post + "Content-Length: 11\r\n\r\n0123456789a", "413 Payload Too Large", true},
        {post + "Content-Length: 99999999999999999999999\r\n\r\n", "413 Payload Too Large", true},
        {post + "Transfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\n\r\n", "411 Length Required", true},
        {post + "Content-Length: -1\r\n\r\n", "400 Bad Request", true},
        {post + "Content-Length: 1\r\nContent-Length: 1\r\n\r\na", "400 Bad Request", true},
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: elsewhere.example\r\n\r\n", "400 Bad Request", true},
        {"GET / HTTP/1.1\r\nHost : 127.0.0.1\r\n\r\n", "400 Bad Request", true},
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n folded\r\n\r\n", "400 Bad Request", true},
        {"GET / HTTP/1.1\nHost: 127.0.0.1\r\n\r\n", "400 Bad Request", true},
        {"GET /  HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "400 Bad Request", true},
        {"GET / HTTP/2.0\r\nHost: 127.0.0.1\r\n\r\n", "505 HTTP Version Not Supported", true},
        {"GET /?theme=dark HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "200 OK", false},
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive, Close\r\n\r\n", "200 OK", true},
        {"GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n", "200 OK", true},
    };
    for (const auto& test : cases) {
        TClient client(port);
        client.Send(test.Request);
        const QByteArray answer = client.Answer();
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 " + test.Status + "\r\n"))
            << test.Request.left(120).constData() << "\n-> " << answer.left(120).constData();
        EXPECT_EQ(answer.contains("\r\nConnection: close\r\n"), test.Closes) << test.Request.left(120).constData();
    }
}

// A page's WebSocket gets the wall's messages, and the place it takes is
// free again once it closes (two places, four pages one after the other);
// one open when the server ends goes with it.
TEST_F(PageServerTest, AWebSocketIsFedAndItsPlaceFreedWhenItCloses)
{
    TPageLimits limits;
    limits.ConnectionsPerClient = 2;
    const quint16 port = Serve(limits);
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1/live").arg(port));
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port);
    for (int index = 0; index < 4; ++index) {
        QWebSocket page(origin);
        QSignalSpy opened(&page, &QWebSocket::connected);
        QSignalSpy received(&page, &QWebSocket::textMessageReceived);
        page.open(url);
        ASSERT_TRUE(opened.wait(10000)) << index;
        emit FConnection.messageReceived(QStringLiteral("dotticker/group/g%1/set").arg(index), R"({"rows": 8})");
        // The sets before it come first, in the snapshot.
        while (received.size() < index + 1)
            ASSERT_TRUE(received.wait(10000)) << index;
        const QJsonObject message = QJsonDocument::fromJson(received.last().first().toString().toUtf8()).object();
        EXPECT_EQ(message.value(QStringLiteral("name")).toString(), QStringLiteral("g%1").arg(index));
        QSignalSpy closed(&page, &QWebSocket::disconnected);
        page.close();
        ASSERT_TRUE(!closed.isEmpty() || closed.wait(10000)) << index;
    }
    QWebSocket left(origin);
    QSignalSpy opened(&left, &QWebSocket::connected);
    left.open(url);
    ASSERT_TRUE(opened.wait(10000));
    FServer.reset();
}

} // namespace
