#include "LiveFeed.h"

#include <QTcpSocket>
#include <QWebSocket>

TLiveFeed::TLiveFeed(QWebSocket* Socket, QTcpSocket* Connection, const TPageLimits& Limits, const QStringList& Snapshot,
                     QObject* Parent)
    : QObject(Parent)
    , FSocket(Socket)
    , FSendBacklogBytes(Limits.SendBacklogBytes)
    , FWaiting(Limits.LiveQueueBytes)
{
    FSocket->setParent(this);
    Connection->setParent(this);
    FSocket->setMaxAllowedIncomingFrameSize(quint64(Limits.LiveMessageBytes));
    FSocket->setMaxAllowedIncomingMessageSize(quint64(Limits.LiveMessageBytes));
    connect(FSocket, &QWebSocket::bytesWritten, this, &TLiveFeed::Flush);
    connect(FSocket, &QWebSocket::disconnected, this, &TLiveFeed::closed);
    for (const QString& message : Snapshot)
        FSocket->sendTextMessage(message);
}

void TLiveFeed::Send(const QString& Text, const QString& PictureOf)
{
    if (!FWaiting.Push(Text, PictureOf)) {
        // The page stopped reading; a close handshake would wait on it too.
        FSocket->abort();
        return;
    }
    Flush();
}

void TLiveFeed::Flush()
{
    while (!FWaiting.IsEmpty() && FSocket->bytesToWrite() < FSendBacklogBytes)
        FSocket->sendTextMessage(FWaiting.Take());
}
