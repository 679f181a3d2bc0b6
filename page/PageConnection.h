#pragma once

#include "PageLimits.h"
#include "PageRequest.h"
#include "PageResponse.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;

// One client's connection to the page's server, read one request at a time
// within TPageLimits, as nginx reads: a request's line and headers must end
// within HeaderBytes, its body must declare a Content-Length of at most
// BodyBytes (a chunked one is refused), and the whole request must come
// within RequestTime (the first one from when the connection is taken),
// else it is refused with 431, 413, 411 or 408 before more of it is kept.
// Between requests the connection is kept for IdleTime.
//
// After a refusal the connection reads on and discards what still comes,
// for a short while, before it closes: closing with unread data resets the
// connection, and the client could lose the answer that says why.
//
// A request to upgrade (one with an Upgrade header) is handed out with its
// head still unread in the socket, for a WebSocket server to read; whatever
// the answer, if it is not handed over, the connection closes after it.
class TPageConnection : public QObject
{
    Q_OBJECT

public:
    // Becomes Socket's child and starts reading; Socket is deleted when the connection ends.
    TPageConnection(QTcpSocket* Socket, const TPageLimits& Limits);

    // Answers the request of requestReady(), at once.
    void Answer(const TPageResponse& Response);
    // Gives up the socket, the request to upgrade still unread in it; this object is deleted.
    QTcpSocket* HandOver();

signals:
    // A request read whole: Answer() it, or HandOver() the socket, before returning.
    void requestReady(const TPageRequest& Request);

private:
    enum class TStage { Waiting, Head, Body, Closing, HandedOver };

    void Read();
    void BeginRequest();
    // Each reads what it can; false when it must wait for more.
    bool ReadHead();
    bool ReadBody();
    // Fills FRequest from a head of lines each ending in CR LF; false (and refused) when it is malformed.
    bool Parse(const QByteArray& Head);
    void Deliver();
    void Refuse(TPageResponse::TStatus Status, const QString& Message);
    void Linger();
    void TimedOut();
    void End();

    QTcpSocket* FSocket;
    TPageLimits FLimits;
    QTimer FTimer;
    TStage FStage = TStage::Head;
    QByteArray FHead;           // what has come of a head so far, read in the socket's transaction
    TPageRequest FRequest;
    qsizetype FBodySize = 0;
    bool FKeepAlive = true;
    bool FUpgrade = false;
};
