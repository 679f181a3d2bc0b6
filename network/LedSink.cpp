#include "LedSink.h"

#include <QDeadlineTimer>
#include <QNetworkInterface>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

TLedSink::TLedSink(QAbstractSocket::NetworkLayerProtocol Protocol)
{
    const int family = Protocol == QAbstractSocket::IPv6Protocol ? AF_INET6 : AF_INET;
    FSocket = ::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (FSocket < 0) {
        FSocketError = qt_error_string(errno);
        return;
    }
    // Art-Net's ArtSync goes to the local network's broadcast address.
    const int on = 1;
    if (family == AF_INET)
        ::setsockopt(FSocket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    FWritable = new QSocketNotifier(FSocket, QSocketNotifier::Write, this);
    FWritable->setEnabled(false);
    connect(FWritable, &QSocketNotifier::activated, this, &TLedSink::SendQueued);
}

TLedSink::~TLedSink()
{
    if (FSocket < 0)
        return;
    // Bounded: receivers drop a silent source after a few seconds anyway
    // (E1.31 after 2.5 s).
    WaitUntilSent(2s);
    delete FWritable;
    ::close(FSocket);
}

void TLedSink::send(const QByteArray& Pixels)
{
    if (FSocket < 0) {
        emit sendFailed(FSocketError);
        return;
    }
    QueueFrame(Pixels);
    SendQueued();
}

bool TLedSink::isBusy() const
{
    return FNextPacket < FPackets.size();
}

void TLedSink::Queue(const char* Data, int Size, const QHostAddress& Host, quint16 Port)
{
    FPackets.push_back({FData.size(), Size, Host, Port});
    FData.append(Data, Size);
}

void TLedSink::SendQueued()
{
    while (isBusy()) {
        if (SendPacket(FPackets[FNextPacket])) {
            ++FNextPacket;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            FWritable->setEnabled(true);
            return;
        }
        const QString reason = qt_error_string(errno);
        DropQueued();
        emit sendFailed(reason);
        return;
    }
    DropQueued();
}

bool TLedSink::SendPacket(const TPacket& Packet)
{
    sockaddr_storage address {};
    socklen_t addressSize = 0;
    if (Packet.Host.protocol() == QAbstractSocket::IPv6Protocol) {
        auto& ipv6 = reinterpret_cast<sockaddr_in6&>(address);
        ipv6.sin6_family = AF_INET6;
        ipv6.sin6_port = htons(Packet.Port);
        const Q_IPV6ADDR bytes = Packet.Host.toIPv6Address();
        std::memcpy(&ipv6.sin6_addr, bytes.c, sizeof bytes.c);
        // A link-local address names its interface: fe80::1%eth0.
        const QString scope = Packet.Host.scopeId();
        bool isNumber = false;
        ipv6.sin6_scope_id = scope.toUInt(&isNumber);
        if (!isNumber && !scope.isEmpty())
            ipv6.sin6_scope_id = QNetworkInterface::interfaceIndexFromName(scope);
        addressSize = sizeof ipv6;
    } else {
        auto& ipv4 = reinterpret_cast<sockaddr_in&>(address);
        ipv4.sin_family = AF_INET;
        ipv4.sin_port = htons(Packet.Port);
        ipv4.sin_addr.s_addr = htonl(Packet.Host.toIPv4Address());
        addressSize = sizeof ipv4;
    }
    return ::sendto(FSocket, FData.constData() + Packet.Offset, Packet.Size, 0,
                    reinterpret_cast<const sockaddr*>(&address), addressSize) >= 0;
}

void TLedSink::DropQueued()
{
    FPackets.clear();
    FData.resize(0);  // keeps its capacity for the next frame
    FNextPacket = 0;
    if (FWritable)
        FWritable->setEnabled(false);
}

void TLedSink::WaitUntilSent(std::chrono::milliseconds Limit)
{
    const QDeadlineTimer deadline(Limit);
    SendQueued();
    while (isBusy() && !deadline.hasExpired()) {
        pollfd writable {FSocket, POLLOUT, 0};
        ::poll(&writable, 1, static_cast<int>(deadline.remainingTime()));
        SendQueued();
    }
}
