#include "SignWall.h"

#include "FleetError.h"
#include "JsonFields.h"
#include "Topics.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <climits>
#include <functional>

namespace {

// The fields of a sign's state that its set objects have too, read by the signs' own reader.
const char* const ShowFields[] = {"lines", "litColor", "unlitColor", "gapColor", "interval", "rows",
                                  "looping", "running", "epoch", "chainOffset", "font", "spacing", "brightness", "night"};

// A string field; an empty one too (a sign without an alert or an error sends "").
QString String(const QJsonObject& Object, const char* Name)
{
    const QJsonValue value = Object.value(QLatin1String(Name));
    if (!value.isString())
        throw TFleetError(QStringLiteral("%1: expected a string").arg(QLatin1String(Name)));
    return value.toString();
}

// "groups": each a name that can be a topic's level, as the sign's --group must be.
QJsonArray Groups(const QJsonObject& Object)
{
    const QJsonValue value = Object.value(QLatin1String("groups"));
    if (!value.isArray())
        throw TFleetError(QStringLiteral("groups: expected an array of group names"));
    for (const QJsonValue& group : value.toArray()) {
        if (!group.isString())
            throw TFleetError(QStringLiteral("groups: expected an array of group names"));
        TTopics::CheckName(group.toString(), QStringLiteral("group"));
    }
    return value.toArray();
}

// "alertState": what the board shows during the alert, a state read by the signs' own reader.
QJsonObject AlertState(const QJsonObject& Object)
{
    const QJsonValue value = Object.value(QLatin1String("alertState"));
    if (!value.isObject())
        throw TFleetError(QStringLiteral("alertState: expected a JSON object"));
    try {
        return TSignState::FromJson(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)).ToJson();
    } catch (const TFleetError& error) {
        throw TFleetError(QStringLiteral("alertState: %1").arg(QString::fromUtf8(error.what())));
    }
}

// The fields of a state that have the type and range a sign publishes; Problems names the others.
QJsonObject CheckedState(const QByteArray& Payload, QStringList& Problems)
{
    QJsonObject state;
    try {
        state = JsonFields::Object(Payload);
    } catch (const TFleetError& error) {
        // A state that is not an object says nothing of the sign: it reads offline.
        Problems.append(QString::fromUtf8(error.what()));
        return {};
    }
    QJsonObject checked;
    const auto take = [&](const char* Name, const std::function<QJsonValue()>& Read) {
        if (!state.contains(QLatin1String(Name)))
            return;
        try {
            checked.insert(QLatin1String(Name), Read());
        } catch (const TFleetError& error) {
            Problems.append(QString::fromUtf8(error.what()));
        }
    };
    take("online", [&] { return *JsonFields::Boolean(state, "online"); });
    take("groups", [&] { return Groups(state); });
    take("line", [&] { return double(*JsonFields::Integer(state, "line", -1, INT_MAX)); });
    take("alert", [&] { return String(state, "alert"); });
    take("alertState", [&] { return AlertState(state); });
    take("error", [&] { return String(state, "error"); });
    for (const char* name : ShowFields) {
        take(name, [&] {
            const QJsonObject field{{QLatin1String(name), state.value(QLatin1String(name))}};
            return TSignState::FromJson(QJsonDocument(field).toJson(QJsonDocument::Compact)).ToJson().value(QLatin1String(name));
        });
    }
    return checked;
}

} // namespace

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
    QStringList problems;
    QJsonObject state = CheckedState(Payload, problems);
    TSign& sign = FSigns[Id];
    // A state without groups (the will) leaves the sign in the groups it was in.
    if (!state.contains(QStringLiteral("groups")) && sign.State.contains(QStringLiteral("groups")))
        state.insert(QStringLiteral("groups"), sign.State.value(QStringLiteral("groups")));
    QStringList errors;
    if (const QString error = state.value(QStringLiteral("error")).toString(); !error.isEmpty())
        errors.append(error);
    if (!problems.isEmpty()) {
        // Nothing of a state the wall cannot read is drawn: the board keeps the last picture it could draw.
        errors.append(QStringLiteral("the wall cannot read this state: %1").arg(problems.join(QStringLiteral("; "))));
    } else if (state.value(QStringLiteral("online")).toBool()) {
        if (!sign.Board)
            sign.Board = std::make_unique<TWallBoard>(FWidth);
        try {
            sign.Board->ApplyState(state);
        } catch (const TFleetError& error) {
            errors.append(QStringLiteral("the wall cannot draw this state: %1").arg(QString::fromUtf8(error.what())));
        }
    }
    if (!errors.isEmpty())
        state.insert(QStringLiteral("error"), errors.join(QStringLiteral("; ")));
    sign.State = state;
    emit signChanged(SignMessage(Id, state));
}

void TSignWall::SetReceived(const QString& Kind, const QString& Name, const QByteArray& Payload)
{
    QJsonObject message{{QStringLiteral("type"), QStringLiteral("set")}, {QStringLiteral("kind"), Kind},
                        {QStringLiteral("name"), Name}};
    // The object as the signs read it; one they refuse is none, and the page says why.
    QJsonObject object;
    if (!Payload.isEmpty()) {
        try {
            object = TSignState::FromJson(Payload).ToJson();
        } catch (const TFleetError& error) {
            message.insert(QStringLiteral("error"), QStringLiteral("the signs refuse this object: %1").arg(QString::fromUtf8(error.what())));
        }
    }
    message.insert(QStringLiteral("object"), object);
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
        const QImage picture = sign.Board->Picture();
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
