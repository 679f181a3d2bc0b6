#include "BrokerOptions.h"

#include "FleetError.h"
#include "MqttString.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr qint64 PasswordFileLimit = 4096;

QString Value(const QCommandLineParser& Parser, const char* Name)
{
    return Parser.value(QLatin1String(Name));
}

QString ReadableFile(const QCommandLineParser& Parser, const char* Name)
{
    const QString path = Value(Parser, Name);
    if (path.isEmpty())
        return path;
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        throw TFleetError(QStringLiteral("--%1: cannot read '%2'").arg(QLatin1String(Name), path));
    return path;
}

} // namespace

void TBrokerOptions::Add(QCommandLineParser& Parser)
{
    Parser.addOptions({
        {QStringLiteral("mqtt"), QStringLiteral("The broker: mqtt://host[:port] (port 1883) or mqtts://host[:port] (TLS, port 8883)."), QStringLiteral("url")},
        {QStringLiteral("mqtt-ca"), QStringLiteral("PEM file of the CA that signed the broker's certificate (default: the system's CAs)."), QStringLiteral("path")},
        {QStringLiteral("mqtt-cert"), QStringLiteral("PEM file of a client certificate, with --mqtt-key."), QStringLiteral("path")},
        {QStringLiteral("mqtt-key"), QStringLiteral("PEM file of the client certificate's key, not encrypted."), QStringLiteral("path")},
        {QStringLiteral("mqtt-user"), QStringLiteral("User name at the broker."), QStringLiteral("name")},
        {QStringLiteral("mqtt-password-file"), QStringLiteral("File whose first line is the password (else the environment's DOTTICKER_MQTT_PASSWORD)."), QStringLiteral("path")},
        {QStringLiteral("topic-prefix"), QStringLiteral("First levels of every topic (default dotticker)."), QStringLiteral("prefix")},
    });
}

TBrokerSettings TBrokerOptions::Read(const QCommandLineParser& Parser, const QProcessEnvironment& Environment)
{
    TBrokerSettings settings;
    if (!Parser.isSet(QStringLiteral("mqtt")))
        throw TFleetError(QStringLiteral("no broker: give --mqtt mqtt://host or mqtts://host"));
    ReadUrl(Value(Parser, "mqtt"), settings);

    settings.CaFile = ReadableFile(Parser, "mqtt-ca");
    settings.CertFile = ReadableFile(Parser, "mqtt-cert");
    settings.KeyFile = ReadableFile(Parser, "mqtt-key");
    if (settings.CertFile.isEmpty() != settings.KeyFile.isEmpty())
        throw TFleetError(QStringLiteral("a client certificate needs both --mqtt-cert and --mqtt-key"));
    if (!settings.Tls && !(settings.CaFile.isEmpty() && settings.CertFile.isEmpty()))
        throw TFleetError(QStringLiteral("--mqtt-ca, --mqtt-cert and --mqtt-key need an mqtts:// broker"));

    settings.User = Value(Parser, "mqtt-user");
    if (!MqttString::IsValid(settings.User))
        throw TFleetError(QStringLiteral("--mqtt-user: expected a user name without control characters or noncharacters, got \"%1\"")
                              .arg(MqttString::Shown(settings.User)));
    if (Parser.isSet(QStringLiteral("mqtt-password-file")))
        settings.Password = ReadPasswordFile(Value(Parser, "mqtt-password-file"));
    else
        settings.Password = Environment.value(QStringLiteral("DOTTICKER_MQTT_PASSWORD")).toUtf8();
    if (!settings.Password.isEmpty() && settings.User.isEmpty())
        throw TFleetError(QStringLiteral("a password needs --mqtt-user"));
    return settings;
}

QString TBrokerOptions::TopicPrefix(const QCommandLineParser& Parser)
{
    return Parser.isSet(QStringLiteral("topic-prefix")) ? Value(Parser, "topic-prefix") : QStringLiteral("dotticker");
}

void TBrokerOptions::ReadUrl(const QString& Url, TBrokerSettings& Settings)
{
    const QUrl url(Url, QUrl::StrictMode);
    const QString scheme = url.scheme();
    const QString expected = QStringLiteral("--mqtt: expected mqtt://host[:port] or mqtts://host[:port], got '%1'").arg(Url);
    if (!url.isValid() || (scheme != QLatin1String("mqtt") && scheme != QLatin1String("mqtts")) || url.host().isEmpty()
        || !url.userInfo().isEmpty() || !(url.path().isEmpty() || url.path() == QLatin1String("/")) || url.hasQuery()
        || url.hasFragment())
        throw TFleetError(expected);
    Settings.Tls = scheme == QLatin1String("mqtts");
    Settings.Host = url.host();
    const int port = url.port(Settings.Tls ? 8883 : 1883);
    if (port < 1)
        throw TFleetError(expected);
    Settings.Port = static_cast<quint16>(port);
}

QByteArray TBrokerOptions::ReadPasswordFile(const QString& Path)
{
    // Opened without waiting, as a FIFO's open waits for a writer, and read
    // only as a regular file: a FIFO or a device could make the read wait for
    // ever, before any timeout runs.
    const int descriptor = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        throw TFleetError(QStringLiteral("--mqtt-password-file: cannot read '%1': %2").arg(Path, qt_error_string(errno)));
    QFile file;
    file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        throw TFleetError(QStringLiteral("--mqtt-password-file: '%1' is not a regular file").arg(Path));
    const QByteArray data = file.read(PasswordFileLimit + 1);
    if (status.st_size > PasswordFileLimit || data.size() > PasswordFileLimit)
        throw TFleetError(QStringLiteral("--mqtt-password-file: '%1' is larger than 4 KiB").arg(Path));
    const qsizetype lineEnd = data.indexOf('\n');
    QByteArray password = lineEnd < 0 ? data : data.left(lineEnd);
    if (password.endsWith('\r'))
        password.chop(1);
    if (password.isEmpty())
        throw TFleetError(QStringLiteral("--mqtt-password-file: '%1' holds no password on its first line").arg(Path));
    return password;
}
