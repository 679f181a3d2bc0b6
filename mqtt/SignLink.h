#pragma once

#include "Alert.h"
#include "BrokerConnection.h"
#include "HomeAssistant.h"
#include "SignState.h"
#include "Topics.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <optional>

// A sign's link to its fleet. It subscribes to the set and alert topics of
// the sign and of its groups, and works out what the sign should show: the
// command line's state, over it each group's object in the order the groups
// are given, then the sign's own; an empty retained message removes a topic's
// object. With Home Assistant a message on the sign's change topic puts its
// fields over the sign's own object. A message that is not valid changes
// nothing: its error goes into the published state and to problem().
//
// It publishes the sign's state, retained, on PREFIX/sign/ID/state: the state
// in force, "online": true, its groups, the line on show, running, the alert
// on show ("alert", its lines in one text, and "alertState", what the board
// shows during it) and the last error; at most ten times a second, and again
// at every connection. A state larger than the broker takes goes out without
// its lines and the alert's state, its error and problem() saying why.
// Its last will is {"online": false} on the same topic.
//
// It reads what others publish on that topic: another client's online state
// means a second sign runs with this id, which it says once, in its state's
// error and on problem(), until that sign goes; anything else there (a will,
// the operator's forget) it answers with its own state. Each run connects
// with a client id of its own, so two such signs do not push each other off
// the broker.
class TSignLink : public QObject
{
    Q_OBJECT

public:
    // Base is the command line's state. Throws TFleetError for a bad sign or
    // group name or a client the library refuses.
    TSignLink(const TBrokerSettings& Broker, const TTopics& Topics, const QString& SignId, const QStringList& Groups,
              const TSignState& Base, QObject* Parent = nullptr);

    // Before Open(): the sign also takes changes on its change topic, and
    // announces itself to Home Assistant with HomeAssistant's configurations,
    // retained, at every connection.
    void EnableHomeAssistant(const THomeAssistant& HomeAssistant);
    // Starts connecting; what arrives is applied from then on.
    void Open();
    // The state in force.
    const TSignState& State() const;
    // The state beneath the fleet's: the command line's, or what replaced it.
    const TSignState& Base() const;
    // Replaces the state beneath the fleet's (a lines file changed): the
    // state in force follows it in each field no group and not the sign sets.
    void SetBase(const TSignState& Base);
    // What the sign shows now, for its published state: Alert is what the
    // board shows during the alert on show, none when there is none.
    void ReportShow(int Line, bool Running, const std::optional<TSignState>& Alert);
    // An error of the sign's own, for its published state and problem().
    void ReportError(const QString& Message);
    // The state as it goes out next: the state in force, "online", the
    // groups, what the sign shows and the errors.
    QJsonObject StateMessage() const;
    // The connection, for its signals.
    const TBrokerConnection& Connection() const;

signals:
    // The state in force changed.
    void stateChanged(const TSignState& State);
    // An alert to show now, in place of any before it.
    void alertReceived(const TAlert& Alert);
    // An empty alert message: the alert on show ends.
    void alertCancelled();
    // One line for the sign's error output; the same line is not repeated.
    void problem(const QString& Message);
    // One line of news for the sign's log: the broker is reached again after
    // a loss that problem() said.
    void news(const QString& Message);

private:
    void Connected();
    void Received(const QString& Topic, const QByteArray& Payload);
    void ApplySet(const QString& Topic, const QByteArray& Payload);
    void ApplyAlert(const QString& Topic, const QByteArray& Payload);
    void ApplyChange(const QString& Topic, const QByteArray& Payload);
    // A message took effect: the error it might have left goes, and the state follows.
    void Applied();
    void PublishConfigurations();
    // A state of this sign's id that another client published.
    void OthersState(const QByteArray& Payload);
    void Merge();
    void Tell(const QString& Message);
    void PublishSoon();
    void PublishState();
    // First, another sign with this id and the last error, those not empty, for the published state.
    QString Errors(const QString& First) const;

    TBrokerConnection FConnection;
    TTopics FTopics;
    QString FSignId;
    QStringList FGroups;             // in the order given, for the published state
    QStringList FSetTopics;          // the groups' set topics in their order, then the sign's
    QStringList FAlertTopics;
    QString FChangeTopic;            // empty without Home Assistant
    QList<THomeAssistant::TMessage> FConfigurations;
    QHash<int, QString> FConfigurationsSent;   // topic by message id, until the broker answers
    TSignState FBase;
    QHash<QString, TSignState> FObjects;   // by set topic
    TSignState FState;
    int FLine = 0;
    bool FRunning = false;
    std::optional<TSignState> FAlert;
    QString FError;
    QString FTwin;                   // another sign online with this id, said once; empty when none is known
    QString FLastProblem;
    QTimer FPublish;
};
