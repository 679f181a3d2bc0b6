#include "ServeCommand.h"

#include "BrokerConnection.h"
#include "BrokerOptions.h"
#include "FleetError.h"
#include "PageAccess.h"
#include "PageServer.h"
#include "QtMessages.h"
#include "ServiceManager.h"
#include "SignWall.h"
#include "Topics.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QTimer>
#include <cstdio>

namespace {

struct TListen
{
    QHostAddress Address;
    quint16 Port = 0;
};

// HOST:PORT, [IPv6]:PORT; the host an address or localhost; port 0 for any free one.
TListen ReadListen(const QString& Text)
{
    const qsizetype colon = Text.lastIndexOf(QLatin1Char(':'));
    QString host = Text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool isNumber = false;
    const uint port = Text.mid(colon + 1).toUInt(&isNumber);
    TListen listen{host == QLatin1String("localhost") ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(host),
                   quint16(port)};
    if (colon < 0 || !isNumber || port > 65535 || listen.Address.isNull())
        throw TFleetError(QStringLiteral("--listen: expected HOST:PORT with an address or localhost, got '%1'").arg(Text));
    return listen;
}

int Number(const QCommandLineParser& Parser, const QString& Option, int Minimum, int Maximum, int Default)
{
    if (!Parser.isSet(Option))
        return Default;
    bool isNumber = false;
    const int value = Parser.value(Option).toInt(&isNumber);
    if (!isNumber || value < Minimum || value > Maximum)
        throw TFleetError(QStringLiteral("--%1: expected a whole number from %2 to %3, got '%4'")
                              .arg(Option).arg(Minimum).arg(Maximum).arg(Parser.value(Option)));
    return value;
}

QByteArray ReadFile(const QString& Path, const QString& What)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        throw TFleetError(QStringLiteral("%1 %2: %3").arg(What, Path, file.errorString()));
    return file.readAll();
}

QSslKey ReadKey(const QString& Path)
{
    const QByteArray pem = ReadFile(Path, QStringLiteral("--tls-key"));
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        const QSslKey key(pem, algorithm);
        if (!key.isNull())
            return key;
    }
    throw TFleetError(QStringLiteral("--tls-key %1: not a PEM private key without a passphrase").arg(Path));
}

void PrintLine(FILE* Stream, const QString& Line)
{
    std::fprintf(Stream, "%s\n", Line.toUtf8().constData());
    std::fflush(Stream);
}

} // namespace

void TServeCommand::Add(QCommandLineParser& Parser)
{
    Parser.addOptions({
        {QStringLiteral("listen"), QStringLiteral("serve: address and port of the page (default 127.0.0.1:8080)."), QStringLiteral("host:port")},
        {QStringLiteral("password-file"), QStringLiteral("serve: the page's password, the file's first line; "
                                                         "else DOTTICKER_PAGE_PASSWORD. Needed on any address but loopback."),
         QStringLiteral("file")},
        {QStringLiteral("tls-cert"), QStringLiteral("serve: serve HTTPS with this PEM certificate (chain)."), QStringLiteral("file")},
        {QStringLiteral("tls-key"), QStringLiteral("serve: the certificate's PEM private key."), QStringLiteral("file")},
        {QStringLiteral("width"), QStringLiteral("serve: the boards' width in pixels, 3 to 30000 (default 300)."), QStringLiteral("pixels")},
        {QStringLiteral("columns"), QStringLiteral("serve: the boards' width in dot columns, 1 to 10000, in place of --width (default 100)."), QStringLiteral("n")},
        {QStringLiteral("fps"), QStringLiteral("serve: live pictures a second, 1 to 30 (default 10)."), QStringLiteral("n")},
    });
}

QStringList TServeCommand::Options()
{
    return {QStringLiteral("listen"), QStringLiteral("password-file"), QStringLiteral("tls-cert"),
            QStringLiteral("tls-key"), QStringLiteral("width"), QStringLiteral("columns"), QStringLiteral("fps"),
            QStringLiteral("config")};
}

int TServeCommand::Run(const QCommandLineParser& Parser, const TBrokerSettings& Broker, const QString& TopicPrefix,
                       const QProcessEnvironment& Environment)
{
    const TListen listen = ReadListen(Parser.isSet(QStringLiteral("listen")) ? Parser.value(QStringLiteral("listen"))
                                                                              : QStringLiteral("127.0.0.1:8080"));
    if (Parser.isSet(QStringLiteral("width")) && Parser.isSet(QStringLiteral("columns")))
        throw TFleetError(QStringLiteral("--columns and --width both give the boards' width: give one of them"));
    // One dot cell is 3 × 3 pixels.
    const int width = Parser.isSet(QStringLiteral("columns")) ? 3 * Number(Parser, QStringLiteral("columns"), 1, 10000, 0)
                                                              : Number(Parser, QStringLiteral("width"), 3, 30000, 300);
    const int framesPerSecond = Number(Parser, QStringLiteral("fps"), 1, 30, 10);
    const bool tls = Parser.isSet(QStringLiteral("tls-cert"));
    if (tls != Parser.isSet(QStringLiteral("tls-key")))
        throw TFleetError(QStringLiteral("give --tls-cert and --tls-key together"));

    QByteArray password = Parser.isSet(QStringLiteral("password-file"))
                              ? TBrokerOptions::ReadPasswordFile(Parser.value(QStringLiteral("password-file")))
                              : Environment.value(QStringLiteral("DOTTICKER_PAGE_PASSWORD")).toUtf8();
    if (password.isEmpty() && !listen.Address.isLoopback())
        throw TFleetError(QStringLiteral("--listen %1 is not a loopback address: give the page a password with "
                                         "--password-file or DOTTICKER_PAGE_PASSWORD")
                              .arg(listen.Address.toString()));
    TPageAccess access(listen.Address, tls, password);
    password.fill('\0');

    const TTopics topics(TopicPrefix);
    TBrokerConnection connection(Broker, QString());
    TSignWall wall(connection, TopicPrefix, width, framesPerSecond);
    TPageServer server(access, wall, connection, topics);
    if (tls) {
        const QList<QSslCertificate> chain =
            QSslCertificate::fromData(ReadFile(Parser.value(QStringLiteral("tls-cert")), QStringLiteral("--tls-cert")));
        if (chain.isEmpty())
            throw TFleetError(QStringLiteral("--tls-cert %1: no PEM certificate in it").arg(Parser.value(QStringLiteral("tls-cert"))));
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificateChain(chain);
        configuration.setPrivateKey(ReadKey(Parser.value(QStringLiteral("tls-key"))));
        server.SetTls(configuration);
    }
    const quint16 port = server.Listen(listen.Address, listen.Port);
    if (port == 0) {
        LogMessage(QtCriticalMsg, QStringLiteral("cannot listen on %1 port %2").arg(listen.Address.toString()).arg(listen.Port));
        return 1;
    }
    // Once an outage, not at every attempt.
    QObject::connect(&connection, &TBrokerConnection::connectionLost, [](const QString& Message) {
        LogMessage(QtWarningMsg, Message);
    });
    QObject::connect(&connection, &TBrokerConnection::connectionRestored, [&connection] {
        LogMessage(QtInfoMsg, QStringLiteral("connected to the broker at %1").arg(connection.Url()));
    });
    QObject::connect(&server, &TPageServer::problem, [](const QString& Message) { LogMessage(QtWarningMsg, Message); });
    const QString host = listen.Address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + listen.Address.toString() + QLatin1Char(']')
                             : listen.Address.toString();
    if (server.Connections() < TPageLimits().Connections) {
        LogMessage(QtWarningMsg, QStringLiteral("the page takes at most %1 connections at once, as the "
                                                "process may open so few files (ulimit -n)").arg(server.Connections()));
    }
    PrintLine(stdout, QStringLiteral("serving %1://%2:%3/").arg(tls ? QStringLiteral("https") : QStringLiteral("http"), host).arg(port));
    connection.Open();
    // Under systemd: serving now, and alive as long as the event loop turns.
    NotifyServiceManager("READY=1");
    QTimer watchdog;
    if (const std::chrono::milliseconds period = ServiceWatchdogPeriod(); period.count() > 0) {
        QObject::connect(&watchdog, &QTimer::timeout, [] { NotifyServiceManager("WATCHDOG=1"); });
        watchdog.start(period / 2);
    }
    return QCoreApplication::exec();
}
