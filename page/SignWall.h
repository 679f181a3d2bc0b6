#pragma once

#include "BrokerConnection.h"
#include "WallBoard.h"

#include <QImage>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QTimer>
#include <map>
#include <memory>

// Every sign of a fleet as the broker tells of it: its published state, a
// board drawn from that state by the sign's own show (TWallBoard), and the
// set objects of the signs and groups. At each frame every sign online has its
// board brought to the clock's time, and a picture that differs from the one
// sent last is handed out as a PNG.
//
// A sign's state is not trusted: only the fields a sign publishes, each of
// the type and range it should have, reach the page and the board; a state
// with a field of the wrong type or range is not drawn, and its "error" says
// why. A state without groups (a sign's will) leaves the sign in the groups
// its last state named.
class TSignWall : public QObject
{
    Q_OBJECT

public:
    // Subscribes Connection to every sign's state and every set topic under Prefix.
    // Width: the boards' width in pixels; FramesPerSecond: 1 to 30.
    TSignWall(TBrokerConnection& Connection, const QString& Prefix, int Width, int FramesPerSecond,
              QObject* Parent = nullptr);

    // What a page just opened needs: a message for every sign, every set
    // object and every sign's last picture, in the form the signals carry.
    QList<QJsonObject> Snapshot() const;

signals:
    // {"type": "sign", "id": …, and the fields of the sign's state}; "removed": true when its state was cleared.
    // Only the fields a sign publishes, each of its type; "error" names those left out.
    void signChanged(const QJsonObject& Message);
    // {"type": "set", "kind": "sign" or "group", "name": …, "object": {…}}: the object as the signs read it,
    // empty when cleared; for one they refuse, empty and with an "error".
    void setChanged(const QJsonObject& Message);
    // {"type": "frame", "id": …, "position": …, "png": base64}.
    void frameReady(const QJsonObject& Message);

private:
    struct TSign
    {
        QJsonObject State;
        std::unique_ptr<TWallBoard> Board;
        QImage Sent;
        QJsonObject Frame;
    };

    void Received(const QString& Topic, const QByteArray& Payload);
    void StateReceived(const QString& Id, const QByteArray& Payload);
    void SetReceived(const QString& Kind, const QString& Name, const QByteArray& Payload);
    void Frame();
    static QJsonObject SignMessage(const QString& Id, const QJsonObject& State);

    QString FPrefix;
    int FWidth;
    std::map<QString, TSign> FSigns;
    QMap<QString, QJsonObject> FSets;   // by "kind/name"
    QTimer FFrames;
};
