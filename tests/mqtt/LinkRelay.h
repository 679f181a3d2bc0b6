#pragma once

#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <vector>

// The line between two sites, on 127.0.0.1: each TCP connection made to its
// port is relayed byte for byte to a target port. Cut, it drops every
// connection it relays, as a failed line does, and drops new ones at once;
// restored, it relays again. Its port stays the same throughout.
class TLinkRelay : public QObject
{
public:
    explicit TLinkRelay(quint16 TargetPort);
    ~TLinkRelay() override;

    // The port it listens on; 0 when it cannot listen.
    quint16 Port() const;
    void Cut();
    void Restore();

private:
    struct TRelayed
    {
        std::unique_ptr<QTcpSocket> Near;
        QTcpSocket Far;
    };

    void Accept();
    static void Relay(TRelayed& Connection);

    QTcpServer FServer;
    quint16 FTargetPort;
    bool FCut = false;
    std::vector<std::unique_ptr<TRelayed>> FConnections;
};
