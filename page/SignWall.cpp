#include "SignWall.h"

#include "FleetError.h"

#include <QBuffer>
#include <QJsonDocument>

TSignWall::TSignWall(TBrokerConnection& Connection, const QString& Prefix, int Width, int FramesPerSecond, QObject* Parent)
    : QObject(Parent)
    , FPrefix(Prefix)
    , FWidth(Width)
{
    Connection.Subscribe({Prefix + QStringLiteral("/sign/+/state"), Prefix + QStringLiteral("/sign/+/set"),
                          Prefix + QStringLiteral("/group/+/set")});
    connect(&Connection, &TBrokerConnection::messageReceived, this, &TSignWall::Received);
    FFrames.setInterval(1000 / FramesPerSecond);
    connect(&FFrames, &QTimer::timeout, this, &TSignWall::Frame);
    FFrames.start();
}

QList<QJsonObject> TSignWall::Snapshot() const
{
    QList<QJsonObject> messages;
    for (const auto& [id, sign] : FSigns) {
        messages.append(SignMessage(id, sign.State));
        if (!sign.Frame.isEmpty())
            messages.append(sign.Frame);
    }
    for (const QJsonObject& set : FSets)
        messages.append(set);
    return messages;
}

void TSignWall::Received(const QString& Topic, const QByteArray& Payload)
{
    // PREFIX/KIND/NAME/LEAF, names being one level each.
    if (!Topic.startsWith(FPrefix + QLatin1Char('/')))
        return;
    const QStringList levels = Topic.mid(FPrefix.size() + 1).split(QLatin1Char('/'));
    if (levels.size() != 3)
        return;
    const QString& kind = levels.at(0);
    const QString& leaf = levels.at(2);
    if (kind == QLatin1String("sign") && leaf == QLatin1String("state"))
        StateReceived(levels.at(1), Payload);
    else if ((kind == QLatin1String("sign") || kind == QLatin1String("group")) && leaf == QLatin1String("set"))
        SetReceived(kind, levels.at(1), Payload);
}

void TSignWall::StateReceived(const QString& Id, const QByteArray& Payload)
{
    if (Payload.isEmpty()) {
        FSigns.erase(Id);
        emit signChanged(QJsonObject{{QStringLiteral("type"), QStringLiteral("sign")}, {QStringLiteral("id"), Id},
                                     {QStringLiteral("removed"), true}});
        return;
    }
    // A state that is not an object says nothing of the sign: it reads offline.
    QJsonObject state = QJsonDocument::fromJson(Payload).object();
    TSign& sign = FSigns[Id];
    if (state.value(QStringLiteral("online")).toBool()) {
        if (!sign.Board)
            sign.Board = std::make_unique<TWallBoard>(FWidth);
        try {
            sign.Board->ApplyState(state);
        } catch (const TFleetError& error) {
            // The board keeps the last picture it could draw; the tile tells why.
            state.insert(QStringLiteral("error"), QStringLiteral("the wall cannot draw this state: %1").arg(QString::fromUtf8(error.what())));
        }
    }
    sign.State = state;
    emit signChanged(SignMessage(Id, state));
}

void TSignWall::SetReceived(const QString& Kind, const QString& Name, const QByteArray& Payload)
{
    const QJsonObject message{{QStringLiteral("type"), QStringLiteral("set")}, {QStringLiteral("kind"), Kind},
                              {QStringLiteral("name"), Name},
                              {QStringLiteral("object"), QJsonDocument::fromJson(Payload).object()}};
    const QString key = Kind + QLatin1Char('/') + Name;
    if (Payload.isEmpty())
        FSets.remove(key);
    else
        FSets.insert(key, message);
    emit setChanged(message);
}

void TSignWall::Frame()
{
    for (auto& [id, sign] : FSigns) {
        if (!sign.Board || !sign.State.value(QStringLiteral("online")).toBool())
            continue;
        sign.Board->Advance();
        const QImage picture = sign.Board->BoardPicture().Image();
        if (picture == sign.Sent)
            continue;
        sign.Sent = picture;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        sign.Frame = QJsonObject{{QStringLiteral("type"), QStringLiteral("frame")}, {QStringLiteral("id"), id},
                                 {QStringLiteral("position"), double(sign.Board->position())},
                                 {QStringLiteral("png"), QString::fromLatin1(png.toBase64())}};
        emit frameReady(sign.Frame);
    }
}

QJsonObject TSignWall::SignMessage(const QString& Id, const QJsonObject& State)
{
    QJsonObject message = State;
    message.insert(QStringLiteral("type"), QStringLiteral("sign"));
    message.insert(QStringLiteral("id"), Id);
    return message;
}
