/*
 * Links one sign to the broker. The sign subscribes to the set and alert topics of its groups and
 * its own id, to its own state topic, and, once Home Assistant is on, to its change topic. Sets
 * are kept by topic and merged over the base state in FSetTopics order, and stateChanged is
 * emitted only when the result differs. Alerts go out as signals. What the sign shows, its errors
 * and any twin go out as a retained state, published at most once per 100 ms timer. Home
 * Assistant's configurations go out on each connection, after EnableHomeAssistant.
 */
#include "SignLink.h"

#include "FleetError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace {

using namespace std::chrono_literals;

QByteArray Compact(const QJsonObject& Object)
{
    return QJsonDocument(Object).toJson(QJsonDocument::Compact);
}

QByteArray Offline()
{
    return Compact(QJsonObject{{QStringLiteral("online"), false}});
}

// A client id of this run's own: two signs given one sign id both stay
// connected and see each other's state, where with one client id the broker
// would close each in turn as the other comes back.
QString ClientId(const QString& SignId)
{
    // The random part is 32 bits written as eight hex digits, with leading zeros kept.
    return QStringLiteral("dotticker-sign-%1-%2").arg(SignId).arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
}

} // namespace

TSignLink::TSignLink(const TBrokerSettings& Broker, const TTopics& Topics, const QString& SignId, const QStringList& Groups,
                     const TSignState& Base, QObject* Parent)
    : QObject(Parent)
    , FConnection(Broker, ClientId(SignId))
    , FTopics(Topics)
    , FSignId(SignId)
    , FGroups(Groups)
    , FBase(Base)
    , FState(Base)
{
    // Group topics come first and the sign's own topics last. removeDuplicates keeps the first
    // occurrence of each topic, so Merge applies the sign's own set after its groups' sets.
    for (const QString& group : Groups) {
        FSetTopics.append(Topics.GroupSet(group));
        FAlertTopics.append(Topics.GroupAlert(group));
    }
    FSetTopics.append(Topics.SignSet(SignId));
    FAlertTopics.append(Topics.SignAlert(SignId));
    FSetTopics.removeDuplicates();
    FAlertTopics.removeDuplicates();
    // Running counts as true until the base state or ReportShow says otherwise.
    FRunning = Base.Running.value_or(true);

    // The will is what the broker publishes on the state topic when this connection ends without a
    // clean close.
    FConnection.SetWill(Topics.SignState(SignId), Offline());
    FConnection.Subscribe(FSetTopics + FAlertTopics);
    FConnection.SubscribeToOthers(Topics.SignState(SignId));
    connect(&FConnection, &TBrokerConnection::connected, this, &TSignLink::Connected);
    connect(&FConnection, &TBrokerConnection::connectionLost, this, &TSignLink::Tell);
    connect(&FConnection, &TBrokerConnection::connectionRestored, this, [this] {
        emit news(QStringLiteral("connected to the broker at %1").arg(FConnection.Url()));
    });
    connect(&FConnection, &TBrokerConnection::messageReceived, this, &TSignLink::Received);
    connect(&FConnection, &TBrokerConnection::subscriptionRefused, this, [this](const QString& Filter, const QString& Reason) {
        ReportError(QStringLiteral("cannot subscribe to %1: %2").arg(Filter, Reason));
    });
    // Every acknowledgement removes its id from FConfigurationsSent. An id that is not in the map
    // gives an empty string and is taken as the state's. An empty Refusal means the broker
    // accepted the message.
    connect(&FConnection, &TBrokerConnection::published, this, [this](int MessageId, const QString& Refusal) {
        const QString configuration = FConfigurationsSent.take(MessageId);
        if (Refusal.isEmpty())
            return;
        if (!configuration.isEmpty())
            ReportError(QStringLiteral("the broker refused Home Assistant's configuration on %1: %2").arg(configuration, Refusal));
        else
            Tell(QStringLiteral("the broker refused the sign's state on %1: %2").arg(FTopics.SignState(FSignId), Refusal));
    });
    // Single-shot, so each PublishSoon leads to one publication, and PublishState stops the timer
    // when it is called directly.
    FPublish.setSingleShot(true);
    connect(&FPublish, &QTimer::timeout, this, &TSignLink::PublishState);
}

void TSignLink::EnableHomeAssistant(const THomeAssistant& HomeAssistant)
{
    FChangeTopic = FTopics.SignChange(FSignId);
    // The configurations are built once here and sent by Connected on every connection. If Home
    // Assistant is enabled after connecting, they wait for the next connection.
    FConfigurations = HomeAssistant.Configurations();
    FConnection.Subscribe({FChangeTopic});
}

void TSignLink::Open()
{
    FConnection.Open();
}

const TSignState& TSignLink::State() const
{
    return FState;
}

const TSignState& TSignLink::Base() const
{
    return FBase;
}

void TSignLink::SetBase(const TSignState& Base)
{
    FBase = Base;
    Merge();
    PublishSoon();
}

void TSignLink::ReportShow(int Line, bool Running, const std::optional<TSignState>& Alert)
{
    // A report that changes nothing publishes nothing.
    if (Line == FLine && Running == FRunning && Alert == FAlert)
        return;
    FLine = Line;
    FRunning = Running;
    FAlert = Alert;
    PublishSoon();
}

void TSignLink::ReportError(const QString& Message)
{
    FError = Message;
    Tell(Message);
    PublishSoon();
}

const TBrokerConnection& TSignLink::Connection() const
{
    return FConnection;
}

void TSignLink::Connected()
{
    // Clearing the last problem lets a problem that recurs after a reconnect be told again.
    FLastProblem.clear();
    PublishConfigurations();
    PublishState();
}

void TSignLink::PublishConfigurations()
{
    FConfigurationsSent.clear();
    for (const THomeAssistant::TMessage& message : std::as_const(FConfigurations)) {
        // Publish returns 0 on failure. Only the ids it accepted are kept, so their
        // acknowledgements can be told apart from the state's.
        if (const int messageId = FConnection.Publish(message.Topic, message.Payload, true))
            FConfigurationsSent.insert(messageId, message.Topic);
        else
            ReportError(QStringLiteral("Home Assistant's configuration on %1: %2").arg(message.Topic, FConnection.PublishError()));
    }
}

void TSignLink::Received(const QString& Topic, const QByteArray& Payload)
{
    // The order matters: a topic that is in both the set and the alert lists is handled as a set.
    if (FSetTopics.contains(Topic))
        ApplySet(Topic, Payload);
    else if (FAlertTopics.contains(Topic))
        ApplyAlert(Topic, Payload);
    else if (!FChangeTopic.isEmpty() && Topic == FChangeTopic)
        ApplyChange(Topic, Payload);
    else if (Topic == FTopics.SignState(FSignId))
        OthersState(Payload);
}

void TSignLink::ApplySet(const QString& Topic, const QByteArray& Payload)
{
    // An empty payload clears that topic's object. A payload that fails to read keeps the previous
    // object and reports the error without merging.
    if (Payload.isEmpty()) {
        FObjects.remove(Topic);
    } else {
        try {
            FObjects.insert(Topic, TSignState::FromJson(Payload));
        } catch (const TFleetError& error) {
            ReportError(QStringLiteral("%1: %2").arg(Topic, QString::fromUtf8(error.what())));
            return;
        }
    }
    Applied();
}

void TSignLink::ApplyChange(const QString& Topic, const QByteArray& Payload)
{
    // Read as a set is, its fields go over those of the sign's own object,
    // until the next set for the sign replaces the object whole.
    try {
        const TSignState change = TSignState::FromJson(Payload);
        // If the sign has no set yet, operator[] first inserts a default-constructed state under
        // its set topic.
        FObjects[FTopics.SignSet(FSignId)].Override(change);
    } catch (const TFleetError& error) {
        ReportError(QStringLiteral("%1: %2").arg(Topic, QString::fromUtf8(error.what())));
        return;
    }
    Applied();
}

void TSignLink::Applied()
{
    // Only a message that was read clears the last error. A failed one sets it through
    // ReportError.
    FError.clear();
    Merge();
    PublishSoon();
}

void TSignLink::ApplyAlert(const QString& Topic, const QByteArray& Payload)
{
    // An empty payload cancels the alert. An alert never touches the merged state, only the error
    // shown in the published state.
    if (Payload.isEmpty()) {
        emit alertCancelled();
        return;
    }
    try {
        const TAlert alert = TAlert::FromJson(Payload);
        FError.clear();
        PublishSoon();
        emit alertReceived(alert);
    } catch (const TFleetError& error) {
        ReportError(QStringLiteral("%1: %2").arg(Topic, QString::fromUtf8(error.what())));
    }
}

void TSignLink::OthersState(const QByteArray& Payload)
{
    // Online: another sign runs with this id, which is said once. Anything
    // else (its will once it goes, the operator's forget, an old connection's
    // late will) stands where this sign's state should: it goes out again.
    if (QJsonDocument::fromJson(Payload).object().value(QStringLiteral("online")).toBool()) {
        if (!FTwin.isEmpty())
            return;
        FTwin = QStringLiteral("another sign is online as %1: two signs have this sign id").arg(FSignId);
        Tell(FTwin);
    } else {
        FTwin.clear();
    }
    // The state goes out again even for a twin, so the retained state keeps naming the twin in its
    // error.
    PublishSoon();
}

void TSignLink::Merge()
{
    TSignState state = FBase;
    for (const QString& topic : FSetTopics)
        if (const auto object = FObjects.constFind(topic); object != FObjects.constEnd())
            state.Override(*object);
    // Equal states emit nothing, so subscribers see only real changes.
    if (state == FState)
        return;
    FState = state;
    emit stateChanged(FState);
}

void TSignLink::Tell(const QString& Message)
{
    // Only the same message twice in a row is suppressed. A different message in between lets it
    // through again.
    if (Message == FLastProblem)
        return;
    FLastProblem = Message;
    emit problem(Message);
}

void TSignLink::PublishSoon()
{
    // A flood of changes becomes at most ten publications a second.
    if (!FPublish.isActive())
        FPublish.start(100ms);
}

QJsonObject TSignLink::StateMessage() const
{
    QJsonObject state = FState.ToJson();
    state.insert(QStringLiteral("online"), true);
    state.insert(QStringLiteral("groups"), QJsonArray::fromStringList(FGroups));
    state.insert(QStringLiteral("line"), FLine);
    state.insert(QStringLiteral("running"), FRunning);
    // "alert" is the alert's lines joined by spaces, or an empty string when there is no alert.
    // alertState carries the whole alert.
    state.insert(QStringLiteral("alert"), FAlert ? FAlert->Lines.value_or(QStringList()).join(QLatin1Char(' ')) : QString());
    if (FAlert)
        state.insert(QStringLiteral("alertState"), FAlert->ToJson());
    state.insert(QStringLiteral("error"), Errors({}));
    return state;
}

void TSignLink::PublishState()
{
    FPublish.stop();
    QJsonObject state = StateMessage();
    const QString topic = FTopics.SignState(FSignId);
    // It returns when the state was sent, or when there is no connection; Connected publishes the
    // state again on connecting. The smaller state is tried only when the broker is connected and
    // refused the message.
    if (FConnection.Publish(topic, Compact(state), true) != 0 || !FConnection.IsConnected())
        return;
    // Refused for its size (its lines or an alert's, as the rest is small):
    // the rest goes out, so that the fleet does not go on seeing an old
    // state, with why.
    const QString tooLarge = QStringLiteral("the sign's state goes out without its lines: %1").arg(FConnection.PublishError());
    Tell(tooLarge);
    state.remove(QStringLiteral("lines"));
    state.remove(QStringLiteral("alertState"));
    state.insert(QStringLiteral("error"), Errors(tooLarge));
    if (FConnection.Publish(topic, Compact(state), true) == 0)
        Tell(FConnection.PublishError());
}

QString TSignLink::Errors(const QString& First) const
{
    // The order is First, then the twin, then the last error, with empty ones dropped: "", a twin
    // note and "x" give "twin note; x".
    QStringList errors = {First, FTwin, FError};
    errors.removeAll(QString());
    return errors.join(QStringLiteral("; "));
}
