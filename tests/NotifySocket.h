#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A service manager's notification socket of the test's own: a Unix
// datagram socket that sd_notify() sends to, as NOTIFY_SOCKET names it.
class NotifySocket
{
public:
    explicit NotifySocket(const QString& Path)
        : FPath(Path)
    {
        FSocket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(Path);
        std::memcpy(address.sun_path, path.constData(), std::min(sizeof address.sun_path - 1, size_t(path.size())));
        FBound = FSocket >= 0 && ::bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }

    ~NotifySocket()
    {
        if (FSocket >= 0)
            ::close(FSocket);
    }

    bool Bound() const { return FBound; }
    QString Path() const { return FPath; }

    // The messages that came since the last call, in order.
    QList<QByteArray> Read()
    {
        QList<QByteArray> messages;
        char buffer[4096];
        ssize_t size = 0;
        while ((size = ::recv(FSocket, buffer, sizeof buffer, 0)) >= 0)
            messages.append(QByteArray(buffer, size));
        FSeen += messages;
        return messages;
    }

    // Waits, running the event loop, until Message has come Count times in
    // all. Everything seen stays in Seen().
    bool WaitFor(const QByteArray& Message, int Count = 1, int Milliseconds = 30000)
    {
        return QTest::qWaitFor([&] {
            Read();
            return FSeen.count(Message) >= Count;
        }, Milliseconds);
    }

    const QList<QByteArray>& Seen() const { return FSeen; }

private:
    QString FPath;
    int FSocket = -1;
    bool FBound = false;
    QList<QByteArray> FSeen;
};
