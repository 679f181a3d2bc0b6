#include "BrokerTestSupport.h"
#include "SignLink.h"

#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <sys/stat.h>

namespace {

const TTopics Topics;

struct TFleetResult
{
    int ExitCode = -1;
    QString Output;
    QString Errors;
};

class FleetCommandTest : public BrokerTest
{
protected:
    void SetUp() override
    {
        BrokerTest::SetUp();
        FOperatorPassword = FBroker.Directory() + QStringLiteral("/operator.password");
        QFile file(FOperatorPassword);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("operator-pw\n");
    }

    // The broker options for User over TLS, the password in a file.
    QStringList As(const QString& User, const QString& PasswordFile) const
    {
        return {QStringLiteral("--mqtt"), QStringLiteral("mqtts://localhost:%1").arg(FBroker.TlsPort()),
                QStringLiteral("--mqtt-ca"), FBroker.CaFile(), QStringLiteral("--mqtt-user"), User,
                QStringLiteral("--mqtt-password-file"), PasswordFile};
    }

    QStringList AsOperator() const
    {
        return As(QStringLiteral("operator"), FOperatorPassword);
    }

    // The environment of a run: a runtime directory of its own (a program
    // that needs one does not complain), no password unless given.
    QProcessEnvironment Environment(const QString& Password = {}) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), FBroker.Directory());
        environment.remove(QStringLiteral("DOTTICKER_MQTT_PASSWORD"));
        if (!Password.isEmpty())
            environment.insert(QStringLiteral("DOTTICKER_MQTT_PASSWORD"), Password);
        return environment;
    }

    // Runs dotticker-fleet to its end (at most 30 s) while this test's event loop runs.
    TFleetResult Fleet(const QStringList& Arguments, const QString& Password = {}) const
    {
        QProcess fleet;
        EndsWithTheTest(fleet);
        fleet.setProcessEnvironment(Environment(Password));
        fleet.start(QStringLiteral(DOTTICKER_FLEET_PROGRAM), Arguments);
        TFleetResult result;
        if (!fleet.waitForStarted(5000) || !QTest::qWaitFor([&] { return fleet.state() == QProcess::NotRunning; }, 30000)) {
            fleet.kill();
            fleet.waitForFinished(5000);
            return result;
        }
        result.ExitCode = fleet.exitStatus() == QProcess::NormalExit ? fleet.exitCode() : -1;
        result.Output = QString::fromUtf8(fleet.readAllStandardOutput());
        result.Errors = QString::fromUtf8(fleet.readAllStandardError());
        return result;
    }

    std::unique_ptr<TSignLink> Sign(const QString& Name, const QStringList& Groups)
    {
        TSignState base;
        base.Lines = QStringList{QStringLiteral("command line")};
        auto link = std::make_unique<TSignLink>(FBroker.Settings(Name), Topics, Name, Groups, base);
        link->Open();
        return link;
    }

    bool Online(const QString& Sign)
    {
        return QTest::qWaitFor([&] { return Retained(Topics.SignState(Sign)).value(QStringLiteral("online")).toBool(); }, 10000);
    }

    // Whether Group has no retained set. Retained messages come in the order
    // of the filters of one subscription: a marker retained after the
    // group's topic comes first only if the group has none.
    testing::AssertionResult HasNoSet(const QString& Group)
    {
        const QString marker = Topics.SignState(QStringLiteral("marker"));
        if (const QString refusal = Publish(marker, "{}"); !refusal.isEmpty())
            return testing::AssertionFailure() << "the marker was refused: " << refusal.toStdString();
        TBrokerConnection reader(FBroker.Settings(QStringLiteral("operator")), QString());
        QSignalSpy messages(&reader, &TBrokerConnection::messageReceived);
        reader.Subscribe({Topics.GroupSet(Group), marker});
        reader.Open();
        if (!QTest::qWaitFor([&] { return !messages.isEmpty(); }, 10000))
            return testing::AssertionFailure() << "not even the marker came";
        if (messages.constFirst().at(0).toString() != marker)
            return testing::AssertionFailure() << "the group's set is retained: " << messages.constFirst().at(1).toByteArray().constData();
        return testing::AssertionSuccess();
    }

    QString FOperatorPassword;
};

TEST_F(FleetCommandTest, SetPublishesTheJsonTheSignsRead)
{
    const TFleetResult result = Fleet(AsOperator() + QStringList{
        QStringLiteral("set"), QStringLiteral("--group"), QStringLiteral("platform-1"),
        QStringLiteral("--line"), QStringLiteral("東京行"), QStringLiteral("--line"), QStringLiteral("Tokyo"),
        QStringLiteral("--lit"), QStringLiteral("#FF3000"), QStringLiteral("--speed"), QStringLiteral("25"),
        QStringLiteral("--rows"), QStringLiteral("16"), QStringLiteral("--running"), QStringLiteral("off"),
        QStringLiteral("--epoch"), QStringLiteral("2026-12-14T09:00:00Z"), QStringLiteral("--chain-offset"), QStringLiteral("64"),
        QStringLiteral("--spacing"), QStringLiteral("8"), QStringLiteral("--brightness"), QStringLiteral("40")});
    ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
    EXPECT_EQ(result.Errors, QString());

    const QJsonObject published = Retained(Topics.GroupSet(QStringLiteral("platform-1")));
    EXPECT_EQ(published.value(QStringLiteral("lines")).toArray(), QJsonArray({QStringLiteral("東京行"), QStringLiteral("Tokyo")}));
    EXPECT_EQ(published.value(QStringLiteral("litColor")), QStringLiteral("#FF3000"));
    EXPECT_EQ(published.value(QStringLiteral("speed")).toDouble(), 25);
    EXPECT_EQ(published.value(QStringLiteral("rows")).toInt(), 16);
    EXPECT_EQ(published.value(QStringLiteral("running")), false);
    EXPECT_EQ(published.value(QStringLiteral("epoch")), QStringLiteral("2026-12-14T09:00:00Z"));
    EXPECT_EQ(published.value(QStringLiteral("chainOffset")).toInt(), 64);
    EXPECT_EQ(published.value(QStringLiteral("spacing")).toInt(), 8);
    EXPECT_EQ(published.value(QStringLiteral("brightness")).toInt(), 40);
    const TSignState state = TSignState::FromJson(QJsonDocument(published).toJson());
    EXPECT_EQ(state.Interval, 40);

    // --clear removes the group's object.
    ASSERT_EQ(Fleet(AsOperator() + QStringList{QStringLiteral("set"), QStringLiteral("--group"), QStringLiteral("platform-1"),
                                               QStringLiteral("--clear")}).ExitCode, 0);
    EXPECT_TRUE(HasNoSet(QStringLiteral("platform-1")));
}

// Each is refused before anything is sent, with one line that says why.
TEST_F(FleetCommandTest, BadOptionsAreRefusedAndPublishNothing)
{
    ASSERT_EQ(Publish(Topics.GroupSet(QStringLiteral("platform-1")), R"({"lines": ["good"]})"), QString());
    const QString group = QStringLiteral("--group");
    const QString platform = QStringLiteral("platform-1");
    const struct {
        QStringList Arguments;
        const char* Message;
    } cases[] = {
        {{QStringLiteral("set"), group, platform, QStringLiteral("--rows"), QStringLiteral("0")}, "rows: expected a whole number from 1 to 100, got 0"},
        {{QStringLiteral("set"), group, platform, QStringLiteral("--lit"), QStringLiteral("red")}, "litColor: expected a colour as \"#RRGGBB\", got \"red\""},
        {{QStringLiteral("set"), group, platform, QStringLiteral("--speed"), QStringLiteral("fast")}, "--speed: expected a number, got 'fast'"},
        {{QStringLiteral("set"), group, platform, QStringLiteral("--speed"), QStringLiteral("5"), QStringLiteral("--interval"), QStringLiteral("100")}, "give \"interval\" or \"speed\", not both"},
        {{QStringLiteral("set"), group, platform, QStringLiteral("--running"), QStringLiteral("maybe")}, "--running: expected on or off, got 'maybe'"},
        {{QStringLiteral("set"), group, platform, QStringLiteral("--epoch"), QStringLiteral("2026-12-14 09:00")}, "epoch: expected an ISO 8601 time with its zone"},
        {{QStringLiteral("set"), group, platform}, "nothing to set"},
        {{QStringLiteral("set"), group, platform, QStringLiteral("--brightness"), QStringLiteral("101")}, "brightness: expected a whole number from 0 to 100, got 101"},
        {{QStringLiteral("set"), group, platform, QStringLiteral("--spacing"), QStringLiteral("-1")}, "spacing: expected a whole number from 0 to 1000, got -1"},
        {{QStringLiteral("set"), group, platform, QStringLiteral("--font"), QStringLiteral("/proc/self/pagemap")}, "font: \"/proc/self/pagemap\" lies in /proc, /sys or /dev"},
        {{QStringLiteral("set"), group, platform, QStringLiteral("--line"), QStringLiteral("a"), QStringLiteral("--seconds"), QStringLiteral("5")}, "--seconds is not an option of set"},
        {{QStringLiteral("set"), QStringLiteral("--line"), QStringLiteral("a")}, "give --sign ID or --group NAME"},
        {{QStringLiteral("set"), group, platform, QStringLiteral("--sign"), QStringLiteral("x"), QStringLiteral("--line"), QStringLiteral("a")}, "give --sign ID or --group NAME"},
        {{QStringLiteral("set"), group, QStringLiteral("platform/1"), QStringLiteral("--line"), QStringLiteral("a")}, "group name \"platform/1\": expected 1 to 100 characters without /, +, #, control characters or noncharacters"},
        {{QStringLiteral("set"), QStringLiteral("--sign"), QStringLiteral("p1\tnorth"), QStringLiteral("--line"), QStringLiteral("a")}, "sign name \"p1\\u0009north\""},
        {{QStringLiteral("alert"), group, QStringLiteral("platform\uFDD0"), QStringLiteral("--text"), QStringLiteral("a")}, "group name \"platform\\uFDD0\""},
        {{QStringLiteral("set"), group, QStringLiteral("#"), QStringLiteral("--line"), QStringLiteral("a")}, "group name \"#\""},
        {{QStringLiteral("alert"), group, platform}, "an alert needs \"text\" or \"lines\""},
        {{QStringLiteral("alert"), group, platform, QStringLiteral("--text"), QStringLiteral("a"), QStringLiteral("--seconds"), QStringLiteral("0")}, "seconds: expected a whole number from 1 to 86400, got 0"},
        {{QStringLiteral("reboot")}, "unknown command 'reboot'"},
        {{}, "give one command"},
    };
    for (const auto& bad : cases) {
        const TFleetResult result = Fleet(AsOperator() + bad.Arguments);
        EXPECT_EQ(result.ExitCode, 2) << bad.Arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(result.Errors.startsWith(QStringLiteral("dotticker-fleet: ") + QString::fromUtf8(bad.Message))) << result.Errors.toStdString();
    }
    EXPECT_EQ(Retained(Topics.GroupSet(QStringLiteral("platform-1"))).value(QStringLiteral("lines")).toArray().at(0), QStringLiteral("good"));

    // Connection options: no broker, a password without a user.
    EXPECT_EQ(Fleet({QStringLiteral("list")}).Errors, QStringLiteral("dotticker-fleet: no broker: give --mqtt mqtt://host or mqtts://host\n"));
    EXPECT_EQ(Fleet({QStringLiteral("--mqtt"), QStringLiteral("mqtt://127.0.0.1:1"), QStringLiteral("list")}, QStringLiteral("operator-pw")).Errors,
              QStringLiteral("dotticker-fleet: a password needs --mqtt-user\n"));
    const TFleetResult tab = Fleet({QStringLiteral("--mqtt"), QStringLiteral("mqtt://127.0.0.1:1"), QStringLiteral("--mqtt-user"),
                                    QStringLiteral("op\terator"), QStringLiteral("list")});
    EXPECT_EQ(tab.ExitCode, 2);
    EXPECT_TRUE(tab.Errors.startsWith(QStringLiteral("dotticker-fleet: --mqtt-user: expected a user name without control characters"))) << tab.Errors.toStdString();

    // A FIFO or a device as the password file is refused at once, never read.
    const QString fifo = FBroker.Directory() + QStringLiteral("/password.fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& file : {fifo, QStringLiteral("/dev/zero")}) {
        const TFleetResult result = Fleet(As(QStringLiteral("operator"), file) + QStringList{QStringLiteral("list")});
        EXPECT_EQ(result.ExitCode, 2) << file.toStdString();
        EXPECT_EQ(result.Errors.toStdString(), QStringLiteral("dotticker-fleet: --mqtt-password-file: '%1' is not a regular file\n").arg(file).toStdString());
    }
}

TEST_F(FleetCommandTest, CredentialsFromTheEnvironmentAndWrongOnesNeverShown)
{
    QStringList withoutFile = AsOperator().mid(0, 6);
    const QStringList set = {QStringLiteral("set"), QStringLiteral("--sign"), QStringLiteral("p1-north"), QStringLiteral("--line"), QStringLiteral("x")};
    const TFleetResult right = Fleet(withoutFile + set, QStringLiteral("operator-pw"));
    EXPECT_EQ(right.ExitCode, 0) << right.Errors.toStdString();

    const TFleetResult wrong = Fleet(withoutFile + set, QStringLiteral("not-the-password"));
    EXPECT_EQ(wrong.ExitCode, 1);
    EXPECT_EQ(wrong.Errors, QStringLiteral("dotticker-fleet: the broker at mqtts://localhost:%1 refused the connection: Not authorized\n").arg(FBroker.TlsPort()));
    EXPECT_FALSE((wrong.Output + wrong.Errors).contains(QStringLiteral("not-the-password")));

    // A CA that did not sign the broker's certificate.
    QStringList otherCa = AsOperator();
    otherCa[3] = FBroker.ClientCertFile();
    const TFleetResult untrusted = Fleet(otherCa + set);
    EXPECT_EQ(untrusted.ExitCode, 1);
    EXPECT_TRUE(untrusted.Errors.contains(QStringLiteral("certificate verify failed"))) << untrusted.Errors.toStdString();
}

TEST_F(FleetCommandTest, ClientCertificates)
{
    QStringList options = AsOperator();
    options[1] = QStringLiteral("mqtts://localhost:%1").arg(FBroker.ClientCertPort());
    const QStringList set = {QStringLiteral("set"), QStringLiteral("--sign"), QStringLiteral("p1-north"), QStringLiteral("--line"), QStringLiteral("x")};
    const TFleetResult with = Fleet(options + QStringList{QStringLiteral("--mqtt-cert"), FBroker.ClientCertFile(),
                                                          QStringLiteral("--mqtt-key"), FBroker.ClientKeyFile()} + set);
    EXPECT_EQ(with.ExitCode, 0) << with.Errors.toStdString();
    const TFleetResult without = Fleet(options + set);
    EXPECT_EQ(without.ExitCode, 1);
    EXPECT_TRUE(without.Errors.startsWith(QStringLiteral("dotticker-fleet: ")));
}

TEST_F(FleetCommandTest, ASignsUserCannotSetAnotherSign)
{
    const QString password = FBroker.Directory() + QStringLiteral("/p1-south.password");
    QFile file(password);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("p1-south-pw");
    file.close();
    const TFleetResult result = Fleet(As(QStringLiteral("p1-south"), password) + QStringList{
        QStringLiteral("set"), QStringLiteral("--sign"), QStringLiteral("p1-north"), QStringLiteral("--line"), QStringLiteral("intruder")});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Errors, QStringLiteral("dotticker-fleet: the broker refused the message to dotticker/sign/p1-north/set: Not authorized\n"));
}

TEST_F(FleetCommandTest, AlertListAndWatch)
{
    const auto north = Sign(QStringLiteral("p1-north"), {QStringLiteral("platform-1")});
    auto south = Sign(QStringLiteral("p1-south"), {QStringLiteral("platform-1")});
    ASSERT_TRUE(Online(QStringLiteral("p1-north")));
    ASSERT_TRUE(Online(QStringLiteral("p1-south")));

    QSignalSpy alerts(north.get(), &TSignLink::alertReceived);
    QSignalSpy cancels(north.get(), &TSignLink::alertCancelled);
    const TFleetResult alert = Fleet(AsOperator() + QStringList{QStringLiteral("alert"), QStringLiteral("--group"), QStringLiteral("platform-1"),
                                                                QStringLiteral("--text"), QStringLiteral("運転見合わせ"), QStringLiteral("--seconds"), QStringLiteral("30")});
    ASSERT_EQ(alert.ExitCode, 0) << alert.Errors.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.size() == 1; }, 10000));
    EXPECT_EQ(alerts.constFirst().at(0).value<TAlert>().Seconds, 30);
    ASSERT_EQ(Fleet(AsOperator() + QStringList{QStringLiteral("alert"), QStringLiteral("--group"), QStringLiteral("platform-1"), QStringLiteral("--cancel")}).ExitCode, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancels.size() == 1; }, 10000));

    // A sign that vanished lists as offline; the others with their line on show.
    ASSERT_EQ(Fleet(AsOperator() + QStringList{QStringLiteral("set"), QStringLiteral("--sign"), QStringLiteral("p1-north"),
                                               QStringLiteral("--line"), QStringLiteral("東京行"), QStringLiteral("--line"), QStringLiteral("Tokyo")}).ExitCode, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return north->State().Lines == QStringList({QStringLiteral("東京行"), QStringLiteral("Tokyo")}); }, 10000));
    north->ReportShow(1, true, std::nullopt);
    north->ReportError(QStringLiteral("LED receiver unreachable"));
    south.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return Retained(Topics.SignState(QStringLiteral("p1-north"))).value(QStringLiteral("line")).toInt() == 1
            && !Retained(Topics.SignState(QStringLiteral("p1-south"))).value(QStringLiteral("online")).toBool();
    }, 10000));
    const TFleetResult list = Fleet(AsOperator() + QStringList{QStringLiteral("list")});
    ASSERT_EQ(list.ExitCode, 0) << list.Errors.toStdString();
    EXPECT_EQ(list.Output, QStringLiteral("p1-north  online  running  line 2/2  Tokyo  error: LED receiver unreachable\n"
                                          "p1-south  offline\n"));

    // A state that went out without its lines (too large for the broker) lists the line's number alone.
    ASSERT_EQ(Publish(Topics.SignState(QStringLiteral("p2-north")),
                      R"({"online": true, "running": true, "line": 4, "error": "the sign's state goes out without its lines"})"),
              QString());
    EXPECT_TRUE(Fleet(AsOperator() + QStringList{QStringLiteral("list")})
                    .Output.endsWith(QStringLiteral("p2-north  online  running  line 5  error: the sign's state goes out without its lines\n")));

    // watch prints each change as it comes.
    QProcess watch;
    EndsWithTheTest(watch);
    watch.setProcessEnvironment(Environment());
    watch.start(QStringLiteral(DOTTICKER_FLEET_PROGRAM), AsOperator() + QStringList{QStringLiteral("watch")});
    ASSERT_TRUE(watch.waitForStarted(5000));
    QByteArray seen;
    ASSERT_TRUE(QTest::qWaitFor([&] { seen += watch.readAllStandardOutput(); return seen.contains("p1-south  offline"); }, 10000)) << seen.constData();
    TSignState onShow;
    onShow.Lines = QStringList{QStringLiteral("運転見合わせ")};
    north->ReportShow(0, false, onShow);
    EXPECT_TRUE(QTest::qWaitFor([&] { seen += watch.readAllStandardOutput(); return seen.contains("p1-north  online  stopped  line 1/2  東京行  alert: 運転見合わせ"); }, 10000))
        << seen.constData();
    watch.kill();
    watch.waitForFinished(5000);
}

// forget removes a sign's retained state: a sign gone for good, or a state
// nobody should read (a font in the kernel's files); a sign that is online
// publishes its own again.
TEST_F(FleetCommandTest, ForgetRemovesASignsState)
{
    const auto north = Sign(QStringLiteral("p1-north"), {QStringLiteral("platform-1")});
    ASSERT_TRUE(Online(QStringLiteral("p1-north")));
    ASSERT_EQ(Publish(Topics.SignState(QStringLiteral("p1-south")), R"({"online": true, "font": "/proc/self/pagemap"})"), QString());
    ASSERT_EQ(Publish(Topics.SignState(QStringLiteral("p2-north")), R"({"online": false})"), QString());
    const TFleetResult before = Fleet(AsOperator() + QStringList{QStringLiteral("list")});
    ASSERT_TRUE(before.Output.contains(QStringLiteral("p1-south  online")) && before.Output.contains(QStringLiteral("p2-north  offline")))
        << before.Output.toStdString();

    for (const QString& sign : {QStringLiteral("p1-south"), QStringLiteral("p2-north"), QStringLiteral("p1-north")}) {
        const TFleetResult forget = Fleet(AsOperator() + QStringList{QStringLiteral("forget"), QStringLiteral("--sign"), sign});
        EXPECT_EQ(forget.ExitCode, 0) << forget.Errors.toStdString();
        EXPECT_EQ(forget.Output.toStdString(),
                  QStringLiteral("removed the state of %1 from the broker (dotticker/sign/%1/state)\n").arg(sign).toStdString());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return Retained(Topics.SignState(QStringLiteral("p1-north"))).value(QStringLiteral("online")).toBool(); }, 10000));
    const TFleetResult after = Fleet(AsOperator() + QStringList{QStringLiteral("list")});
    EXPECT_EQ(after.Output.toStdString(), "p1-north  online  running  line 1/1  command line\n");

    for (const auto& [arguments, message] : {std::pair{QStringList{QStringLiteral("forget")}, "give --sign ID"},
                                             std::pair{QStringList{QStringLiteral("forget"), QStringLiteral("--group"), QStringLiteral("platform-1")}, "--group is not an option of forget"},
                                             std::pair{QStringList{QStringLiteral("forget"), QStringLiteral("--sign"), QStringLiteral("+")}, "sign name \"+\""}}) {
        const TFleetResult bad = Fleet(AsOperator() + arguments);
        EXPECT_EQ(bad.ExitCode, 2);
        EXPECT_TRUE(bad.Errors.startsWith(QStringLiteral("dotticker-fleet: ") + QString::fromUtf8(message))) << bad.Errors.toStdString();
    }
}

// The fleet guide's broker saves a change at once: a set cleared just before the
// broker crashes stays cleared, where a database saved every half hour
// brought the set back.
TEST_F(FleetCommandTest, AClearedSetStaysClearedThroughABrokerCrash)
{
    const auto databaseHolds = [&](const QByteArray& Text) {
        QFile database(FBroker.Directory() + QStringLiteral("/mosquitto.db"));
        return database.open(QIODevice::ReadOnly) && database.readAll().contains(Text);
    };
    ASSERT_EQ(Fleet(AsOperator() + QStringList{QStringLiteral("set"), QStringLiteral("--group"), QStringLiteral("platform-1"),
                                               QStringLiteral("--line"), QStringLiteral("cleared before the crash")}).ExitCode, 0);
    // Saved on the way down, as at any restart.
    FOperator.reset();
    FBroker.Stop();
    ASSERT_TRUE(databaseHolds("cleared before the crash"));
    ASSERT_EQ(FBroker.Start(), QString());

    ASSERT_EQ(Fleet(AsOperator() + QStringList{QStringLiteral("set"), QStringLiteral("--group"), QStringLiteral("platform-1"),
                                               QStringLiteral("--clear")}).ExitCode, 0);
    // The broker answers before it saves: the crash comes once the save is
    // seen, or after five seconds without one.
    const bool saved = QTest::qWaitFor([&] { return !databaseHolds("cleared before the crash"); }, 5000);
    FBroker.Kill();
    ASSERT_EQ(FBroker.Start(), QString());

    FOperator = std::make_unique<TBrokerConnection>(FBroker.Settings(QStringLiteral("operator")), QString());
    FOperator->Open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return FOperator->IsConnected(); }, 10000));
    EXPECT_TRUE(HasNoSet(QStringLiteral("platform-1"))) << (saved ? "" : "(the clear was not saved within 5 s)");
}

// The page's API answers a name MQTT does not take as a bad request, and
// publishes nothing for it; a good name is published.
TEST_F(FleetCommandTest, ThePageRefusesNamesMqttDoesNotTake)
{
    QProcess serve;
    EndsWithTheTest(serve);
    serve.setProcessEnvironment(Environment(QStringLiteral("operator-pw")));
    serve.start(QStringLiteral(DOTTICKER_FLEET_PROGRAM),
                {QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--mqtt"),
                 QStringLiteral("mqtt://127.0.0.1:%1").arg(FBroker.PlainPort()), QStringLiteral("--mqtt-user"), QStringLiteral("operator")});
    QByteArray output;
    ASSERT_TRUE(QTest::qWaitFor([&] { output += serve.readAllStandardOutput(); return output.contains('\n'); }, 10000));
    const QByteArray page = output.mid(output.indexOf("http://")).trimmed();
    ASSERT_TRUE(page.startsWith("http://127.0.0.1:")) << output.constData();

    TBrokerConnection reader(FBroker.Settings(QStringLiteral("operator")), QString());
    QSignalSpy sets(&reader, &TBrokerConnection::messageReceived);
    reader.Subscribe({QStringLiteral("dotticker/group/+/set")});
    reader.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.IsConnected(); }, 10000));

    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    const auto post = [&](const QByteArray& Group, QByteArray* Answer = nullptr) {
        QNetworkRequest request(QUrl(QString::fromLatin1(page + "api/set")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Origin", page.chopped(1));
        const std::unique_ptr<QNetworkReply> reply(network.post(request, R"({"group": ")" + Group + R"(", "state": {"rows": 9}})"));
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000))
            return -1;
        if (Answer)
            *Answer = reply->readAll();
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    };
    // Accepted once the page is connected to the broker.
    ASSERT_TRUE(QTest::qWaitFor([&] { return post("platform-1") == 202; }, 10000));
    for (const QByteArray& bad : {QByteArray("platform\\t1"), QByteArray("platform\\uffff"), QByteArray("platform\\ufdd0"),
                                  QByteArray("platform\\ud800"), QByteArray("platform\\udc001")}) {
        QByteArray answer;
        EXPECT_EQ(post(bad, &answer), 400) << bad.constData() << ": " << answer.constData();
        EXPECT_TRUE(answer.contains("group name")) << answer.constData();
    }
    ASSERT_EQ(post("platform-2"), 202);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sets.isEmpty() && sets.constLast().at(0) == Topics.GroupSet(QStringLiteral("platform-2")); }, 10000));
    QStringList topics;
    for (const QList<QVariant>& set : std::as_const(sets))
        topics.append(set.at(0).toString());
    topics.removeDuplicates();
    EXPECT_EQ(topics.join(QLatin1Char(' ')).toStdString(), "dotticker/group/platform-1/set dotticker/group/platform-2/set");
    serve.kill();
    serve.waitForFinished(5000);
}

} // namespace
