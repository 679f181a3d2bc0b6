#include "BrokerConnection.h"

#include "FleetError.h"
#include "MqttString.h"

#include <QFile>
#include <QHostInfo>
#include <algorithm>
#include <cerrno>
#include <mosquitto.h>
#include <mqtt_protocol.h>

namespace {

using namespace std::chrono_literals;

constexpr int KeepAliveSeconds = 15;
constexpr int AttemptSeconds = 10;
// Packets read in one turn of the event loop before the show gets its turn.
constexpr int ReadsPerTurn = 64;

TBrokerConnection* Connection(void* Self)
{
    return static_cast<TBrokerConnection*>(Self);
}

// The library reads errno after each callback returns (it tells a drained
// socket that way), so a callback leaves errno as it found it.
class TErrnoKeeper
{
public:
    TErrnoKeeper() : FErrno(errno) {}
    ~TErrnoKeeper() { errno = FErrno; }
    int Value() const { return FErrno; }

private:
    int FErrno;
};

// An encrypted client key would make OpenSSL ask on the terminal; there is no passphrase.
int NoPassphrase(char*, int, int, void*)
{
    return 0;
}

void Check(int Code, const QString& What)
{
    if (Code != MOSQ_ERR_SUCCESS)
        throw TFleetError(QStringLiteral("%1: %2").arg(What, QString::fromUtf8(mosquitto_strerror(Code))));
}

QByteArray FileName(const QString& Path)
{
    return Path.isEmpty() ? QByteArray() : QFile::encodeName(Path);
}

const char* OrNull(const QByteArray& Text)
{
    return Text.isEmpty() ? nullptr : Text.constData();
}

} // namespace

TBrokerConnection::TBrokerConnection(const TBrokerSettings& Settings, const QString& ClientId, QObject* Parent)
    : QObject(Parent)
    , FSettings(Settings)
    , FBackoff(500ms, 30s)
{
    static const int libraryReady = mosquitto_lib_init();
    Check(libraryReady, QStringLiteral("cannot start the MQTT library"));
    try {
        MakeClient(ClientId);
    } catch (const TFleetError&) {
        mosquitto_destroy(FClient);
        throw;
    }
    // The library keeps its own copy.
    FSettings.Password.clear();

    FHousekeeping.setInterval(1s);
    connect(&FHousekeeping, &QTimer::timeout, this, &TBrokerConnection::Housekeeping);
    FRetry.setSingleShot(true);
    connect(&FRetry, &QTimer::timeout, this, &TBrokerConnection::Attempt);
    FAttemptLimit.setSingleShot(true);
    FAttemptLimit.setInterval(std::chrono::seconds(AttemptSeconds));
    connect(&FAttemptLimit, &QTimer::timeout, this, &TBrokerConnection::NoAnswer);
    FReadMore.setSingleShot(true);
    FReadMore.setInterval(0);
    connect(&FReadMore, &QTimer::timeout, this, &TBrokerConnection::ReadReady);
}

TBrokerConnection::~TBrokerConnection()
{
    if (FResolving >= 0)
        QHostInfo::abortHostLookup(FResolving);
    FReadNotifier.reset();
    FWriteNotifier.reset();
    mosquitto_destroy(FClient);
}

void TBrokerConnection::MakeClient(const QString& ClientId)
{
    // The library refuses such an id without a reason of its own.
    if (!MqttString::IsValid(ClientId))
        throw TFleetError(QStringLiteral("client id \"%1\": expected no control characters or noncharacters")
                              .arg(MqttString::Shown(ClientId)));
    const QByteArray clientId = ClientId.toUtf8();
    FClient = mosquitto_new(OrNull(clientId), true, this);
    if (!FClient)
        throw TFleetError(QStringLiteral("cannot make an MQTT client: %1").arg(qt_error_string(errno)));
    mosquitto_int_option(FClient, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_connect_v5_callback_set(FClient, OnConnect);
    mosquitto_disconnect_v5_callback_set(FClient, OnDisconnect);
    mosquitto_message_v5_callback_set(FClient, OnMessage);
    mosquitto_publish_v5_callback_set(FClient, OnPublish);
    mosquitto_subscribe_v5_callback_set(FClient, OnSubscribe);
    mosquitto_log_callback_set(FClient, OnLog);

    if (!FSettings.User.isEmpty())
        Check(mosquitto_username_pw_set(FClient, FSettings.User.toUtf8().constData(), OrNull(FSettings.Password)),
              QStringLiteral("cannot use the user name"));
    if (FSettings.Tls) {
        // Without a CA of the user's, the system's CAs.
        const QByteArray ca = FileName(FSettings.CaFile);
        const QByteArray caDirectory = FSettings.CaFile.isEmpty() ? QByteArray("/etc/ssl/certs") : QByteArray();
        const QByteArray cert = FileName(FSettings.CertFile);
        const QByteArray key = FileName(FSettings.KeyFile);
        Check(mosquitto_tls_set(FClient, OrNull(ca), OrNull(caDirectory), OrNull(cert), OrNull(key), NoPassphrase),
              QStringLiteral("cannot use the TLS files"));
        // Verify the broker's certificate and that it names the host.
        Check(mosquitto_tls_opts_set(FClient, 1, nullptr, nullptr), QStringLiteral("cannot set TLS up"));
    }
}

void TBrokerConnection::NoAnswer()
{
    if (FConnected)
        return;
    // The library does not end an attempt that hangs (a host that takes the
    // connection and never answers); the next attempt closes its socket.
    QString message = QStringLiteral("no answer from %1 within %2 s").arg(Url()).arg(AttemptSeconds);
    if (!FLastLibraryError.isEmpty())
        message += QStringLiteral(": ") + FLastLibraryError;
    Failed(message);
}

void TBrokerConnection::SetWill(const QString& Topic, const QByteArray& Payload)
{
    Check(mosquitto_will_set(FClient, Topic.toUtf8().constData(), static_cast<int>(Payload.size()), Payload.constData(), 1, true),
          QStringLiteral("cannot set the will"));
}

void TBrokerConnection::Subscribe(const QStringList& Filters)
{
    FSubscriptions.append({Filters, 0});
    if (FConnected)
        SendSubscription(FSubscriptions.constLast());
}

void TBrokerConnection::SubscribeToOthers(const QString& Filter)
{
    FSubscriptions.append({{Filter}, MQTT_SUB_OPT_NO_LOCAL | MQTT_SUB_OPT_SEND_RETAIN_NEVER});
    if (FConnected)
        SendSubscription(FSubscriptions.constLast());
}

int TBrokerConnection::Publish(const QString& Topic, const QByteArray& Payload, bool Retain)
{
    FPublishError.clear();
    if (!FConnected) {
        FPublishError = QStringLiteral("not connected to the broker %1").arg(Url());
        return 0;
    }
    // Half a surrogate pair would reach the library as U+FFFD, another topic.
    if (!MqttString::IsValid(Topic)) {
        FPublishError = QStringLiteral("cannot publish to \"%1\": the topic holds characters MQTT does not take")
                            .arg(MqttString::Shown(Topic));
        return 0;
    }
    int messageId = 0;
    const int code = mosquitto_publish(FClient, &messageId, Topic.toUtf8().constData(), static_cast<int>(Payload.size()),
                                       Payload.constData(), 1, Retain);
    const int error = errno;
    WatchSocket();
    if (code == MOSQ_ERR_SUCCESS)
        return messageId;
    QString reason;
    if (code == MOSQ_ERR_OVERSIZE_PACKET)
        reason = QStringLiteral("the message, %1 bytes, is larger than the broker takes (packets of at most %2 bytes)")
                     .arg(Payload.size()).arg(FPacketLimit);
    else if (code == MOSQ_ERR_PAYLOAD_SIZE)
        reason = QStringLiteral("the message, %1 bytes, is larger than MQTT takes").arg(Payload.size());
    else
        reason = ErrorText(code, error);
    FPublishError = QStringLiteral("cannot publish to \"%1\": %2").arg(Topic, reason);
    return 0;
}

QString TBrokerConnection::PublishError() const
{
    return FPublishError;
}

void TBrokerConnection::Open()
{
    if (FOpen)
        return;
    FOpen = true;
    FHousekeeping.start();
    Attempt();
}

void TBrokerConnection::Close()
{
    FOpen = false;
    FRetry.stop();
    FHousekeeping.stop();
    if (FConnected) {
        mosquitto_disconnect(FClient);
        mosquitto_loop_write(FClient, 1);
    }
    FConnected = false;
    DropNotifiers();
}

bool TBrokerConnection::IsConnected() const
{
    return FConnected;
}

QString TBrokerConnection::Url() const
{
    return FSettings.Url();
}

void TBrokerConnection::OnConnect(mosquitto*, void* Self, int Reason, int, const mqtt5__property* Properties)
{
    const TErrnoKeeper keeper;
    TBrokerConnection& connection = *Connection(Self);
    if (Reason != 0) {
        // The library closes the socket next; the refusal is the reason to report then.
        connection.FRefusal = QStringLiteral("the broker at %1 refused the connection: %2")
                                  .arg(connection.Url(), QString::fromUtf8(mosquitto_reason_string(Reason)));
        return;
    }
    connection.FConnected = true;
    connection.FBackoff.Reset();
    // The library refuses a larger packet itself; the limit is kept to say so.
    connection.FPacketLimit = 0;
    mosquitto_property_read_int32(Properties, MQTT_PROP_MAXIMUM_PACKET_SIZE, &connection.FPacketLimit, false);
    connection.FSubscribing.clear();
    for (const TSubscription& subscription : std::as_const(connection.FSubscriptions))
        connection.SendSubscription(subscription);
    connection.Post([&connection] {
        if (connection.FOutage) {
            connection.FOutage = false;
            emit connection.connectionRestored();
        }
        emit connection.connected();
    });
}

void TBrokerConnection::OnDisconnect(mosquitto*, void* Self, int Reason, const mqtt5__property*)
{
    const TErrnoKeeper keeper;
    TBrokerConnection& connection = *Connection(Self);
    connection.FConnected = false;
    connection.FDisconnectReported = true;
    if (!connection.FOpen)
        return;
    QString message = std::exchange(connection.FRefusal, {});
    if (message.isEmpty())
        message = QStringLiteral("lost the connection to %1: %2").arg(connection.Url(), connection.ErrorText(Reason, keeper.Value()));
    connection.Post([&connection, message] { connection.Failed(message); });
}

void TBrokerConnection::OnMessage(mosquitto*, void* Self, const mosquitto_message* Message, const mqtt5__property*)
{
    const TErrnoKeeper keeper;
    TBrokerConnection& connection = *Connection(Self);
    const QString topic = QString::fromUtf8(Message->topic);
    if (connection.FPendingPayloads.contains(topic))
        connection.FPendingTopics.removeOne(topic);
    connection.FPendingTopics.append(topic);
    connection.FPendingPayloads.insert(topic, QByteArray(static_cast<const char*>(Message->payload), Message->payloadlen));
    if (connection.FPendingTopics.size() == 1)
        connection.Post([&connection] { connection.Deliver(); });
}

void TBrokerConnection::OnPublish(mosquitto*, void* Self, int MessageId, int Reason, const mqtt5__property*)
{
    const TErrnoKeeper keeper;
    // Below 128 the broker took the message (16: no one subscribes to it yet).
    const QString refusal = Reason < 128 ? QString() : QString::fromUtf8(mosquitto_reason_string(Reason));
    TBrokerConnection& connection = *Connection(Self);
    connection.Post([&connection, MessageId, refusal] { emit connection.published(MessageId, refusal); });
}

void TBrokerConnection::OnSubscribe(mosquitto*, void* Self, int MessageId, int Count, const int* Granted, const mqtt5__property*)
{
    const TErrnoKeeper keeper;
    TBrokerConnection& connection = *Connection(Self);
    const QStringList filters = connection.FSubscribing.take(MessageId);
    for (int index = 0; index < Count && index < filters.size(); ++index) {
        if (Granted[index] < 128)
            continue;
        const QString filter = filters.at(index);
        const QString reason = QString::fromUtf8(mosquitto_reason_string(Granted[index]));
        connection.Post([&connection, filter, reason] { emit connection.subscriptionRefused(filter, reason); });
    }
}

void TBrokerConnection::OnLog(mosquitto*, void* Self, int Level, const char* Text)
{
    const TErrnoKeeper keeper;
    if (Level == MOSQ_LOG_ERR)
        Connection(Self)->FLastLibraryError = QString::fromUtf8(Text);
}

void TBrokerConnection::Attempt()
{
    if (!FOpen)
        return;
    // Looked up without blocking; the library would block the event loop on a slow name server.
    FResolving = QHostInfo::lookupHost(FSettings.Host, this, &TBrokerConnection::Resolved);
}

void TBrokerConnection::Resolved(const QHostInfo& Host)
{
    FResolving = -1;
    if (Host.error() != QHostInfo::NoError || Host.addresses().isEmpty()) {
        Failed(QStringLiteral("cannot find the broker %1: %2").arg(FSettings.Host, Host.errorString()));
        return;
    }
    // TLS checks the name in the broker's certificate, so it connects by name
    // (just looked up, so at once); plain MQTT connects to the address found.
    const QByteArray host = FSettings.Tls ? FSettings.Host.toUtf8() : Host.addresses().constFirst().toString().toUtf8();
    FLastLibraryError.clear();
    FRefusal.clear();
    FDisconnectReported = false;
    errno = 0;
    const int code = mosquitto_connect_async(FClient, host.constData(), FSettings.Port, KeepAliveSeconds);
    if (code != MOSQ_ERR_SUCCESS) {
        Failed(QStringLiteral("cannot connect to %1: %2").arg(Url(), ErrorText(code, errno)));
        return;
    }
    FAttemptLimit.start();
    WatchSocket();
}

void TBrokerConnection::SendSubscription(const TSubscription& Subscription)
{
    if (Subscription.Filters.isEmpty())
        return;
    std::vector<QByteArray> filters;
    std::vector<char*> pointers;
    for (const QString& filter : Subscription.Filters)
        filters.push_back(filter.toUtf8());
    for (QByteArray& filter : filters)
        pointers.push_back(filter.data());
    // One request, so that the broker's answer lists the filters in this
    // order. Half a surrogate pair would reach the library as U+FFFD.
    int messageId = 0;
    const bool valid = std::all_of(Subscription.Filters.cbegin(), Subscription.Filters.cend(), MqttString::IsValid);
    const int code = valid ? mosquitto_subscribe_multiple(FClient, &messageId, static_cast<int>(pointers.size()), pointers.data(),
                                                          1, Subscription.Options, nullptr)
                           : MOSQ_ERR_MALFORMED_UTF8;
    const int error = errno;
    WatchSocket();
    if (code == MOSQ_ERR_SUCCESS) {
        FSubscribing.insert(messageId, Subscription.Filters);
        return;
    }
    // This may run inside the library's connect callback: reported after it.
    const QString reason = ErrorText(code, error);
    for (const QString& filter : Subscription.Filters)
        Post([this, filter, reason] { emit subscriptionRefused(filter, reason); });
}

void TBrokerConnection::Failed(const QString& Message)
{
    FAttemptLimit.stop();
    DropNotifiers();
    // One report and one next attempt for each attempt that failed.
    if (!FOpen || FRetry.isActive())
        return;
    FRetry.start(FBackoff.Next());
    emit connectionFailed(Message);
    if (!FOutage) {
        FOutage = true;
        emit connectionLost(Message);
    }
}

void TBrokerConnection::ReadReady()
{
    for (int read = 0; read < ReadsPerTurn; ++read) {
        errno = 0;
        if (const int code = mosquitto_loop_read(FClient, 1); code != MOSQ_ERR_SUCCESS) {
            CheckClosed(code, errno);
            return WatchSocket();
        }
        // The socket is drained; anything more wakes the notifier again.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return WatchSocket();
    }
    // More may be waiting, some of it already inside TLS where the socket
    // does not show it: read on after the other events of this turn.
    FReadMore.start();
    WatchSocket();
}

void TBrokerConnection::WriteReady()
{
    // The whole loop step without waiting, not only its writing: it alone
    // carries on a TLS handshake that had to wait for the connection. Its
    // select() cannot take a socket numbered past FD_SETSIZE: that one only writes.
    int code = mosquitto_loop(FClient, 0, 1);
    if (code == MOSQ_ERR_INVAL)
        code = mosquitto_loop_write(FClient, 1);
    CheckClosed(code, errno);
    WatchSocket();
}

void TBrokerConnection::CheckClosed(int Code, int Errno)
{
    // A TLS handshake that fails closes the socket without the disconnect callback.
    if (Code != MOSQ_ERR_SUCCESS && mosquitto_socket(FClient) < 0 && !FDisconnectReported)
        Failed(QStringLiteral("cannot connect to %1: %2").arg(Url(), ErrorText(Code, Errno)));
}

void TBrokerConnection::Housekeeping()
{
    mosquitto_loop_misc(FClient);
    WatchSocket();
}

void TBrokerConnection::WatchSocket()
{
    const int socket = mosquitto_socket(FClient);
    if (socket < 0)
        return DropNotifiers();
    if (!FReadNotifier || FReadNotifier->socket() != socket) {
        DropNotifiers();
        FReadNotifier = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read, this);
        connect(FReadNotifier.get(), &QSocketNotifier::activated, this, &TBrokerConnection::ReadReady);
        FWriteNotifier = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write, this);
        connect(FWriteNotifier.get(), &QSocketNotifier::activated, this, &TBrokerConnection::WriteReady);
    }
    FWriteNotifier->setEnabled(mosquitto_want_write(FClient));
}

void TBrokerConnection::DropNotifiers()
{
    // Deleted later: this may run inside one of their own signals.
    for (std::unique_ptr<QSocketNotifier>* notifier : {&FReadNotifier, &FWriteNotifier}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            notifier->release()->deleteLater();
        }
    }
}

void TBrokerConnection::Post(std::function<void()> Event)
{
    QMetaObject::invokeMethod(this, std::move(Event), Qt::QueuedConnection);
}

void TBrokerConnection::Deliver()
{
    const QStringList topics = std::exchange(FPendingTopics, {});
    QHash<QString, QByteArray> payloads = std::exchange(FPendingPayloads, {});
    for (const QString& topic : topics)
        emit messageReceived(topic, payloads.value(topic));
}

QString TBrokerConnection::ErrorText(int Code, int Errno) const
{
    // A failed TLS handshake says why only in the library's log.
    if ((Code == MOSQ_ERR_TLS || (Code == MOSQ_ERR_ERRNO && Errno == EPROTO)) && !FLastLibraryError.isEmpty())
        return FLastLibraryError;
    if (Code == MOSQ_ERR_ERRNO && Errno != 0)
        return qt_error_string(Errno);
    return QString::fromUtf8(mosquitto_strerror(Code));
}
