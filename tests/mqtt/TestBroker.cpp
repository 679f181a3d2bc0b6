/*
 * Builds a throwaway Mosquitto broker for the MQTT tests in a temporary directory. The constructor
 * generates an EC certificate authority, server and client certificates, a password file and an
 * ACL. It then writes a configuration from the fleet guide's example with three loopback
 * listeners. Any set-up failure is stored in FSetUpError, and every public method that changes or
 * starts the broker returns that error first. Start picks new ports only before the first
 * successful start, so a broker killed mid-test comes back on the same ports. Each user's password
 * is the user name followed by "-pw", matching what Settings hands to clients.
 */
#include "TestBroker.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <array>
#include <csignal>
#include <sys/prctl.h>

namespace {

// Each user gets the password name + "-pw", both in the password file and in Settings.
const QStringList Users = {QStringLiteral("operator"), QStringLiteral("p1-north"), QStringLiteral("p1-south"),
                           QStringLiteral("p2-north")};

// Three ports free now, all different: each held until all are found.
std::array<quint16, 3> FreePorts()
{
    // Each server keeps its port bound while the next listens, so the three ports differ. All are
    // released when the function returns, so the broker can bind them. A failed listen leaves a
    // port of 0.
    std::array<QTcpServer, 3> servers;
    std::array<quint16, 3> ports{};
    for (std::size_t index = 0; index < servers.size(); ++index) {
        servers[index].listen(QHostAddress::LocalHost);
        ports[index] = servers[index].serverPort();
    }
    return ports;
}

// Runs a tool to its end, at most 30 seconds; empty on success, else its output.
QString Run(const QString& Program, const QStringList& Arguments, const QString& Directory)
{
    QProcess process;
    process.setWorkingDirectory(Directory);
    // Stdout and stderr are merged, so a failure message carries everything the tool printed.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(Program, Arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("%1 %2 failed: %3").arg(Program, Arguments.join(QLatin1Char(' ')),
                                                     QString::fromLocal8Bit(process.readAll()));
    return {};
}

bool Write(const QString& Path, const QByteArray& Content)
{
    QFile file(Path);
    // Succeeds only if the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(Content) == Content.size();
}

} // namespace

TTestBroker::TTestBroker()
{
    // The broker ends with the test, also with one that crashes.
    FBroker.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // The constructor itself reports nothing; Start, AddUser, AddToAcl and SetMoreConfiguration
    // return this error instead.
    FSetUpError = MakeFiles();
}

TTestBroker::~TTestBroker()
{
    // Terminate first, then Kill if the broker has not exited after five seconds.
    if (FBroker.state() != QProcess::NotRunning) {
        FBroker.terminate();
        if (!FBroker.waitForFinished(5000))
            Kill();
    }
}

QString TTestBroker::MakeFiles()
{
    // Nothing can be written without the temporary directory.
    if (!FDirectory.isValid())
        return QStringLiteral("no temporary directory");
    const QString directory = FDirectory.path();
    const QString openssl = QStringLiteral("openssl");
    // The order matters: the CA comes first, because the server and client certificates are signed
    // with its key. Certificates last two days, long enough for one run. The client certificate's
    // common name is a sign's user name, for the listener that requires client certificates.
    const QStringList steps[] = {
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
         QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"), QStringLiteral("ca.crt"),
         QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Fleet test CA")},
        {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
         QStringLiteral("server.key"), QStringLiteral("-out"), QStringLiteral("server.csr"), QStringLiteral("-subj"),
         QStringLiteral("/CN=localhost")},
        {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
         QStringLiteral("-CA"), QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
         QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.crt"), QStringLiteral("-days"),
         QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")},
        {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
         QStringLiteral("client.key"), QStringLiteral("-out"), QStringLiteral("client.csr"), QStringLiteral("-subj"),
         QStringLiteral("/CN=p1-north")},
        {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("client.csr"),
         QStringLiteral("-CA"), QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
         QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("client.crt"), QStringLiteral("-days"),
         QStringLiteral("2")},
    };
    // Written before the openssl steps, because the server signing step reads it with -extfile. It
    // lets clients verify the server under localhost or 127.0.0.1.
    if (!Write(directory + QStringLiteral("/server.ext"), "subjectAltName=DNS:localhost,IP:127.0.0.1\n"))
        return QStringLiteral("cannot write server.ext");
    for (const QStringList& step : steps)
        if (const QString error = Run(openssl, step, directory); !error.isEmpty())
            return error;

    // Created empty first, so each mosquitto_passwd -b call adds a user to an existing file.
    if (!Write(directory + QStringLiteral("/passwords"), QByteArray()))
        return QStringLiteral("cannot write the password file");
    for (const QString& user : Users)
        if (const QString error = Run(QStringLiteral("mosquitto_passwd"),
                                      {QStringLiteral("-b"), QStringLiteral("passwords"), user, user + QStringLiteral("-pw")},
                                      directory);
            !error.isEmpty())
            return error;
    // The ACL is copied rather than referenced, so AddToAcl can append to it without touching the
    // source.
    if (!QFile::copy(QStringLiteral(DOTTICKER_TEST_ACL), directory + QStringLiteral("/acl")))
        return QStringLiteral("cannot copy the ACL " DOTTICKER_TEST_ACL);

    return WriteConfiguration();
}

QString TTestBroker::WriteConfiguration()
{
    const QString directory = FDirectory.path();
    // New ports on every call, which is how Start escapes a port someone else took.
    const std::array<quint16, 3> ports = FreePorts();
    FTlsPort = ports[0];
    FClientCertPort = ports[1];
    FPlainPort = ports[2];
    // The guide's block ends just before its first listener line, so the test's own listeners
    // replace the guide's.
    QString configuration = GuideSettings();
    if (configuration.isEmpty())
        return QStringLiteral("docs/fleet.md shows no Mosquitto configuration (dotticker.conf) with a listener");
    // The guide's file paths are redirected to the files in the temporary directory; the rest of
    // its settings stay as written.
    configuration.replace(QRegularExpression(QStringLiteral("^password_file .*$"), QRegularExpression::MultilineOption),
                          QStringLiteral("password_file %1/passwords").arg(directory));
    configuration.replace(QRegularExpression(QStringLiteral("^acl_file .*$"), QRegularExpression::MultilineOption),
                          QStringLiteral("acl_file %1/acl").arg(directory));
    // Used twice via %5: for the TLS listener and for the client-certificate listener.
    const QString tls = QStringLiteral("cafile %1/ca.crt\ncertfile %1/server.crt\nkeyfile %1/server.key\n").arg(directory);
    // Three loopback listeners: TLS, TLS requiring a client certificate, and plain.
    // FMoreConfiguration is appended after the last one.
    configuration += QStringLiteral("persistence_location %1/\n"
                                    // The test may run as root; the broker need not change user to read its files.
                                    "user root\n"
                                    "log_dest stderr\n"
                                    "listener %2 127.0.0.1\n%5"
                                    "listener %3 127.0.0.1\n%5require_certificate true\n"
                                    "listener %4 127.0.0.1\n")
                         .arg(directory).arg(FTlsPort).arg(FClientCertPort).arg(FPlainPort).arg(tls)
        + FMoreConfiguration;
    // The file is rewritten whole on each call, so only the latest extra lines are kept.
    if (!Write(directory + QStringLiteral("/mosquitto.conf"), configuration.toUtf8()))
        return QStringLiteral("cannot write the configuration");
    return {};
}

QString TTestBroker::AddUser(const QString& User)
{
    if (!FSetUpError.isEmpty())
        return FSetUpError;
    // Same password rule as MakeFiles, so Settings works for an added user too.
    return Run(QStringLiteral("mosquitto_passwd"), {QStringLiteral("-b"), QStringLiteral("passwords"), User, User + QStringLiteral("-pw")},
               FDirectory.path());
}

QString TTestBroker::AddToAcl(const QByteArray& Lines)
{
    if (!FSetUpError.isEmpty())
        return FSetUpError;
    QFile acl(FDirectory.filePath(QStringLiteral("acl")));
    // Prepending a newline keeps the first new line from joining the file's last line; the size
    // check counts that extra byte.
    if (!acl.open(QIODevice::Append) || acl.write("\n" + Lines) != Lines.size() + 1)
        return QStringLiteral("cannot add to the ACL");
    return {};
}

QString TTestBroker::SetMoreConfiguration(const QString& Lines)
{
    if (!FSetUpError.isEmpty())
        return FSetUpError;
    // Takes effect only at the broker's next start, since this only rewrites the configuration.
    FMoreConfiguration = Lines;
    return WriteConfiguration();
}

QString TTestBroker::GuideSettings()
{
    QFile guide(QStringLiteral(DOTTICKER_FLEET_GUIDE));
    if (!guide.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(guide.readAll());
    // The block after the file's name, up to its first listener.
    const qsizetype name = text.indexOf(QLatin1String("`/etc/mosquitto/conf.d/dotticker.conf`"));
    // Searching starts at the file name, so the first code fence after it is taken.
    const qsizetype start = text.indexOf(QLatin1String("```\n"), name);
    const qsizetype listener = text.indexOf(QLatin1String("\nlistener "), start);
    // The checks follow all the searches, so any missing marker returns empty. So does a first
    // listener that lies past the block's closing fence; a missing closing fence gives -1, which
    // rejects any listener.
    if (name < 0 || start < 0 || listener < 0 || listener > text.indexOf(QLatin1String("\n```"), start))
        return {};
    // Skips the four characters of the opening fence and keeps the newline before "listener". For
    // a fence at 100 and a listener at 200, this returns characters 104 through 200.
    return text.mid(start + 4, listener + 1 - start - 4);
}

QString TTestBroker::Start()
{
    if (!FSetUpError.isEmpty())
        return FSetUpError;
    // A port found free may be taken by another test before the broker binds
    // it: the first start tries other ports; a restart needs the same ones.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString error = StartOnce();
        // Returns at once on success, on any other error, and on any failure after a first
        // successful start, since a restart must keep its ports.
        if (error.isEmpty() || FStarted || !error.contains(QLatin1String("Address already in use")))
            return error;
        // Picks three new ports and rewrites the configuration before the next attempt.
        if (const QString written = WriteConfiguration(); !written.isEmpty())
            return written;
    }
    // Reached only when all three attempts hit ports already in use.
    return QStringLiteral("mosquitto found no free ports");
}

QString TTestBroker::StartOnce()
{
    FBroker.setProcessChannelMode(QProcess::MergedChannels);
    // Appends, so the log of a killed broker is kept across its restart.
    FBroker.setStandardOutputFile(FDirectory.filePath(QStringLiteral("broker.log")), QIODevice::Append);
    FBroker.start(QStringLiteral("/usr/sbin/mosquitto"), {QStringLiteral("-c"), FDirectory.filePath(QStringLiteral("mosquitto.conf"))});
    if (!FBroker.waitForStarted(5000))
        return QStringLiteral("mosquitto does not start: %1").arg(FBroker.errorString());
    // Listening once the last listener takes connections.
    const QDeadlineTimer deadline(10000);
    // Each round takes up to 250 ms, a 200 ms probe and a 50 ms pause, so about 40 rounds fit in
    // the ten seconds.
    while (!deadline.hasExpired()) {
        // A broker that exits, for example on a bad configuration, is reported with its log
        // instead of a wait for the deadline.
        if (FBroker.state() == QProcess::NotRunning)
            return QStringLiteral("mosquitto ended: %1").arg(Log());
        QTcpSocket probe;
        // The plain listener is configured last, so once it accepts, all listeners are up.
        probe.connectToHost(QHostAddress::LocalHost, FPlainPort);
        if (probe.waitForConnected(200)) {
            // Marks that ports are settled; later Start calls will not move them.
            FStarted = true;
            return {};
        }
        QThread::msleep(50);
    }
    return QStringLiteral("mosquitto does not listen within 10 s: %1").arg(Log());
}

void TTestBroker::Kill()
{
    FBroker.kill();
    // Waits so the process is reaped before a restart reuses its ports.
    FBroker.waitForFinished(5000);
}

void TTestBroker::Stop()
{
    FBroker.terminate();
    if (!FBroker.waitForFinished(10000))
        Kill();
}

TBrokerSettings TTestBroker::Settings(const QString& User, bool Tls) const
{
    TBrokerSettings settings;
    // The TLS host is localhost, a name the server certificate carries; the plain listener is
    // reached by its address.
    settings.Host = Tls ? QStringLiteral("localhost") : QStringLiteral("127.0.0.1");
    settings.Port = Tls ? FTlsPort : FPlainPort;
    settings.Tls = Tls;
    if (Tls)
        settings.CaFile = CaFile();
    settings.User = User;
    // The password follows the rule used when users are added.
    settings.Password = (User + QStringLiteral("-pw")).toUtf8();
    return settings;
}

QString TTestBroker::Directory() const
{
    return FDirectory.path();
}

QString TTestBroker::CaFile() const
{
    return FDirectory.filePath(QStringLiteral("ca.crt"));
}

QString TTestBroker::ClientCertFile() const
{
    return FDirectory.filePath(QStringLiteral("client.crt"));
}

QString TTestBroker::ClientKeyFile() const
{
    return FDirectory.filePath(QStringLiteral("client.key"));
}

quint16 TTestBroker::TlsPort() const
{
    return FTlsPort;
}

quint16 TTestBroker::ClientCertPort() const
{
    return FClientCertPort;
}

quint16 TTestBroker::PlainPort() const
{
    return FPlainPort;
}

QString TTestBroker::Log() const
{
    QFile file(FDirectory.filePath(QStringLiteral("broker.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Without the saves after every change, which would hide the rest.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The broker's save messages are dropped, so the lines that explain a failure are not pushed
    // out of the window.
    lines.removeIf([](const QString& Line) { return Line.contains(QLatin1String("Saving in-memory database")); });
    return lines.mid(std::max<qsizetype>(0, lines.size() - 40)).join(QLatin1Char('\n'));
}
