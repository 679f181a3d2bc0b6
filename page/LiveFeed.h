#pragma once

#include "LiveQueue.h"
#include "PageLimits.h"

#include <QObject>
#include <QStringList>

class QTcpSocket;
class QWebSocket;

// One page's WebSocket at /live, fed so that a page that reads slowly costs
// a bounded amount. It starts with the wall's snapshot, all of it, as a page
// needs it. Later messages go to the socket while less than SendBacklogBytes
// wait in it to be sent, and the rest wait in a TLiveQueue of
// LiveQueueBytes, where a sign's newer picture replaces its older one. When
// that is not enough the socket is closed: the page opens a new one and
// starts again from the snapshot. A page sends nothing: a frame or message
// of more than LiveMessageBytes from it closes the socket.
class TLiveFeed : public QObject
{
    Q_OBJECT

public:
    // Takes Socket and Connection, the socket under it (which a WebSocket
    // does not own), as its children, to be deleted in that order, and sends Snapshot.
    TLiveFeed(QWebSocket* Socket, QTcpSocket* Connection, const TPageLimits& Limits, const QStringList& Snapshot,
              QObject* Parent = nullptr);

    // Sends Text, a message of the wall; PictureOf: the sign whose picture it is, empty for any other message.
    void Send(const QString& Text, const QString& PictureOf);

signals:
    // The socket is closed; the feed may be deleted.
    void closed();

private:
    void Flush();

    QWebSocket* FSocket;
    qsizetype FSendBacklogBytes;
    TLiveQueue FWaiting;
};
