#pragma once

#include "DotNetworkExport.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QUdpSocket>

// Sends frames of LED colours to a receiver over UDP in one protocol. It only
// sends: nothing is read from its socket.
class DOTNETWORK_EXPORT TLedSink
{
public:
    virtual ~TLedSink() = default;

    // Sends one frame: three colour bytes per LED in strip order. False when
    // a packet could not be sent; ErrorString() then says why.
    virtual bool Send(const QByteArray& Pixels) = 0;
    // The receiver, for messages: "E1.31 to 10.0.0.2:5568".
    virtual QString Name() const = 0;
    QString ErrorString() const;

protected:
    bool SendDatagram(const char* Data, int Size, const QHostAddress& Host, quint16 Port);

private:
    QUdpSocket FSocket;
    QString FErrorString;
};
