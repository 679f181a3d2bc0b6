#pragma once

#include "Backoff.h"
#include "BrokerSettings.h"

#include <QHash>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

struct mosquitto;
struct mosquitto_message;
struct mqtt5__property;
class QHostInfo;

// A connection to an MQTT broker through Mosquitto's client library, run by
// Qt's event loop on the thread that owns it: the library's socket is watched
// with socket notifiers and its housekeeping runs on a one-second timer, so
// every signal comes on that thread and nothing needs a lock. MQTT 5, so the
// broker says when it refuses a publish or a subscription.
//
// A lost connection, or an attempt that fails or has no answer within ten
// seconds, is tried again after a
// jittered backoff (half a second doubling to 30 seconds); the subscriptions
// are renewed at every connection, and the retained messages come again.
// Incoming messages are coalesced: of a topic's messages that arrive before
// the event loop turns, only the newest is delivered, so a flood costs a
// bounded amount of memory and one delivery per topic and turn. Every signal
// comes from the event loop, never from inside the library, so its receivers
// may call any member.
class TBrokerConnection : public QObject
{
    Q_OBJECT

public:
    // ClientId empty: the broker names the client. Throws TFleetError when
    // the library refuses a setting (a TLS file it cannot use).
    TBrokerConnection(const TBrokerSettings& Settings, const QString& ClientId, QObject* Parent = nullptr);
    // Closes the socket without a farewell, so the broker publishes the will.
    ~TBrokerConnection() override;

    // The message the broker publishes, retained, when the connection ends
    // without a farewell. Set it before Open().
    void SetWill(const QString& Topic, const QByteArray& Payload);
    // Topic filters to subscribe to now, if connected, and at every
    // connection, in one request: the library refuses a request as a whole.
    void Subscribe(const QStringList& Filters);
    // Like Subscribe(), for the messages others publish to Filter from now
    // on: neither this client's own nor the retained one.
    void SubscribeToOthers(const QString& Filter);
    // Publishes at QoS 1. Returns the message's id for published(), or 0
    // when nothing is sent: PublishError() says why.
    int Publish(const QString& Topic, const QByteArray& Payload, bool Retain);
    // Why the last Publish() sent nothing, one line: not connected, a topic
    // MQTT does not take, a message larger than the broker takes (its packet
    // limit); empty after a Publish() that sent its message.
    QString PublishError() const;
    // Starts connecting.
    void Open();
    // Sends a farewell: the broker drops the will. No more attempts follow.
    void Close();
    bool IsConnected() const;
    // The broker's address for messages, mqtt://host:port.
    QString Url() const;

signals:
    void connected();
    // An attempt failed or the connection was lost; the next attempt follows after the backoff.
    void connectionFailed(const QString& Message);
    // Once an outage: the first failure since the last connection (or since
    // Open()), with connectionFailed()'s message. connectionRestored() ends it.
    void connectionLost(const QString& Message);
    // Connected after connectionLost(), just before connected().
    void connectionRestored();
    // The newest message of a subscribed topic.
    void messageReceived(const QString& Topic, const QByteArray& Payload);
    // The broker's answer to Publish(): Refusal is empty when it took the message.
    void published(int MessageId, const QString& Refusal);
    // A subscription to Filter was not made: the broker refused it (the user
    // may not read it), or the library refused the request. Reason says which.
    void subscriptionRefused(const QString& Filter, const QString& Reason);

private:
    static void OnConnect(mosquitto*, void* Self, int Reason, int Flags, const mqtt5__property*);
    static void OnDisconnect(mosquitto*, void* Self, int Reason, const mqtt5__property*);
    static void OnMessage(mosquitto*, void* Self, const mosquitto_message* Message, const mqtt5__property*);
    static void OnPublish(mosquitto*, void* Self, int MessageId, int Reason, const mqtt5__property*);
    static void OnSubscribe(mosquitto*, void* Self, int MessageId, int Count, const int* Granted, const mqtt5__property*);
    static void OnLog(mosquitto*, void* Self, int Level, const char* Text);

    void MakeClient(const QString& ClientId);
    void NoAnswer();
    void Attempt();
    void Resolved(const QHostInfo& Host);
    void Failed(const QString& Message);
    void ReadReady();
    void WriteReady();
    void CheckClosed(int Code, int Errno);
    void Housekeeping();
    // One subscription request, made again at every connection.
    struct TSubscription
    {
        QStringList Filters;
        int Options = 0;
    };

    void SendSubscription(const TSubscription& Subscription);
    void WatchSocket();
    void DropNotifiers();
    // The library's callbacks run inside its calls, which must not be entered
    // again: what they report is handed on after the call has returned.
    void Post(std::function<void()> Event);
    void Deliver();
    QString ErrorText(int Code, int Errno) const;

    TBrokerSettings FSettings;   // without the password, which the library keeps
    mosquitto* FClient = nullptr;
    std::unique_ptr<QSocketNotifier> FReadNotifier;
    std::unique_ptr<QSocketNotifier> FWriteNotifier;
    QTimer FHousekeeping;
    QTimer FRetry;
    QTimer FAttemptLimit;
    QTimer FReadMore;
    TBackoff FBackoff;
    bool FOpen = false;
    bool FConnected = false;
    bool FOutage = false;               // connectionLost() said, no connection since
    bool FDisconnectReported = false;   // the library called back for this attempt's end
    int FResolving = -1;          // the host lookup under way
    QList<TSubscription> FSubscriptions;
    QHash<int, QStringList> FSubscribing;   // the filters of each request not yet answered, by message id
    quint32 FPacketLimit = 0;     // the largest packet the broker takes; 0: no limit given
    QString FPublishError;
    QString FRefusal;             // why the broker refused the connection, until it is closed
    QString FLastLibraryError;    // the library's last error line (TLS errors say more there)
    QStringList FPendingTopics;   // in order of their newest message
    QHash<QString, QByteArray> FPendingPayloads;
};
