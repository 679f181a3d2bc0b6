#include "BrokerTestSupport.h"
#include "LinkRelay.h"
#include "Topics.h"

#include <QFile>
#include <QJsonArray>
#include <QMap>
#include <QNetworkDatagram>
#include <QProcess>
#include <QRegularExpression>
#include <QUdpSocket>

namespace {

// The station's tree at the centre and its bridge's state there, as
// examples/mosquitto-bridge/station.conf puts them.
const QString StationTree = QStringLiteral("dotticker/station/ueno");
const QString LinkState = QStringLiteral("dotticker/station/ueno/bridge");
const TTopics AtStation;
const TTopics AtCentre(StationTree);

QByteArray Example(const QString& Name)
{
    QFile file(QStringLiteral(DOTTICKER_BRIDGE_EXAMPLES "/") + Name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString WriteFile(const QString& Path, const QByteArray& Content)
{
    QFile file(Path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Content) != Content.size())
        ADD_FAILURE() << "cannot write " << Path.toStdString();
    return Path;
}

// What an operator connected to a broker receives of some topics: the newest
// message of each, and the messages as they came (each topic's newest of an
// event loop turn).
class TTopicWatch
{
public:
    TTopicWatch(const TBrokerSettings& Broker, const QStringList& Filters)
        : FConnection(Broker, QString())
    {
        QObject::connect(&FConnection, &TBrokerConnection::messageReceived, [this](const QString& Topic, const QByteArray& Payload) {
            FLatest.insert(Topic, Payload);
            FSeen.append({Topic, Payload});
        });
        FConnection.Subscribe(Filters);
        FConnection.Open();
    }

    QByteArray Latest(const QString& Topic) const
    {
        return FLatest.value(Topic);
    }

    QJsonObject LatestObject(const QString& Topic) const
    {
        return QJsonDocument::fromJson(Latest(Topic)).object();
    }

    QList<QByteArray> Seen(const QString& Topic) const
    {
        QList<QByteArray> payloads;
        for (const auto& [topic, payload] : FSeen)
            if (topic == Topic)
                payloads.append(payload);
        return payloads;
    }

private:
    TBrokerConnection FConnection;
    QHash<QString, QByteArray> FLatest;
    QList<QPair<QString, QByteArray>> FSeen;
};

// A dotticker-sign of the station, headless, its DDP frames counted by a
// receiver of the test's own on loopback.
class TStationSign
{
public:
    TStationSign()
    {
        EndsWithTheTest(FProcess);
        FReceiver.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&FReceiver, &QUdpSocket::readyRead, [this] {
            while (FReceiver.hasPendingDatagrams()) {
                FReceiver.receiveDatagram();
                ++FDatagrams;
            }
        });
    }

    ~TStationSign()
    {
        Stop();
    }

    void Start(const QString& Id, const TTestBroker& Broker)
    {
        const QString password = WriteFile(Broker.Directory() + QStringLiteral("/%1.password").arg(Id), (Id + QStringLiteral("-pw\n")).toUtf8());
        FProcess.start(QStringLiteral(DOTTICKER_SIGN_PROGRAM),
                       {QStringLiteral("--headless"), QStringLiteral("--ddp"), QStringLiteral("127.0.0.1:%1").arg(FReceiver.localPort()),
                        QStringLiteral("--line"), QStringLiteral("command line"), QStringLiteral("--interval"), QStringLiteral("40"),
                        QStringLiteral("--width"), QStringLiteral("96"),
                        QStringLiteral("--mqtt"), QStringLiteral("mqtts://127.0.0.1:%1").arg(Broker.TlsPort()),
                        QStringLiteral("--mqtt-ca"), Broker.CaFile(), QStringLiteral("--mqtt-user"), Id,
                        QStringLiteral("--mqtt-password-file"), password,
                        QStringLiteral("--sign-id"), Id, QStringLiteral("--group"), QStringLiteral("platform-1")});
        ASSERT_TRUE(FProcess.waitForStarted(5000));
    }

    // Ends it as a service manager does: it leaves the broker without a farewell, so its will is published.
    void Stop()
    {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        FProcess.terminate();
        if (!QTest::qWaitFor([this] { return FProcess.state() == QProcess::NotRunning; }, 10000))
            FProcess.kill();
        FProcess.waitForFinished(5000);
    }

    // Whether frames keep coming: some more arrive, however busy the machine.
    bool Showing()
    {
        const int before = FDatagrams;
        return QTest::qWaitFor([&] { return FDatagrams > before + 5; }, 30000);
    }

    QString Errors()
    {
        return QString::fromUtf8(FProcess.readAllStandardError());
    }

private:
    QProcess FProcess;
    QUdpSocket FReceiver;
    int FDatagrams = 0;
};

struct TFleetResult
{
    int ExitCode = -1;
    QString Output;
    QString Errors;
};

// A station's broker (the fixture's own, with the fleet guide's configuration)
// bridged to a central one by the example's bridge configuration, over a line
// the test can cut; operators watching the signs' states at both ends.
class BridgeTest : public BrokerTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(FCentre.AddUser(QStringLiteral("station-ueno")).toStdString(), "");
        ASSERT_EQ(FCentre.AddToAcl(Example(QStringLiteral("central.acl"))).toStdString(), "");
        ASSERT_EQ(FCentre.Start().toStdString(), "");
        FLine = std::make_unique<TLinkRelay>(FCentre.TlsPort());
        ASSERT_NE(FLine->Port(), 0);
        const QString bridge = StationBridge();
        ASSERT_FALSE(bridge.isEmpty());
        ASSERT_EQ(FBroker.SetMoreConfiguration(bridge).toStdString(), "");
        BrokerTest::SetUp();
        if (HasFatalFailure())
            return;

        FCentreWatch = std::make_unique<TTopicWatch>(FCentre.Settings(QStringLiteral("operator"), false),
                                                     QStringList{LinkState, AtCentre.AllSignStates()});
        FStationWatch = std::make_unique<TTopicWatch>(FBroker.Settings(QStringLiteral("operator"), false),
                                                      QStringList{AtStation.AllSignStates()});
        ASSERT_TRUE(LinkReads("1")) << FBroker.Log().toStdString();
    }

    // The example's bridge, its address the line's end, the centre's CA and the station's password.
    QString StationBridge() const
    {
        QString configuration = QString::fromUtf8(Example(QStringLiteral("station.conf")));
        const std::pair<QString, QString> settings[] = {
            {QStringLiteral("address"), QStringLiteral("127.0.0.1:%1").arg(FLine->Port())},
            {QStringLiteral("bridge_cafile"), FCentre.CaFile()},
            {QStringLiteral("remote_password"), QStringLiteral("station-ueno-pw")},
        };
        for (const auto& [key, value] : settings) {
            const QRegularExpression line(QStringLiteral("^%1 .*$").arg(key), QRegularExpression::MultilineOption);
            if (!configuration.contains(line)) {
                ADD_FAILURE() << "station.conf has no " << key.toStdString();
                return {};
            }
            configuration.replace(line, key + QLatin1Char(' ') + value);
        }
        return configuration;
    }

    // Waits, at most a minute, until the centre's retained bridge state is State.
    bool LinkReads(const QByteArray& State)
    {
        return QTest::qWaitFor([&] { return FCentreWatch->Latest(LinkState) == State; }, 60000);
    }

    // dotticker-fleet as the operator at the centre, on the station's tree, run to its end (at most 30 s).
    TFleetResult Fleet(const QStringList& Arguments)
    {
        const QString password = WriteFile(FCentre.Directory() + QStringLiteral("/operator.password"), "operator-pw\n");
        QProcess fleet;
        EndsWithTheTest(fleet);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), FCentre.Directory());
        environment.remove(QStringLiteral("DOTTICKER_MQTT_PASSWORD"));
        fleet.setProcessEnvironment(environment);
        fleet.start(QStringLiteral(DOTTICKER_FLEET_PROGRAM),
                    QStringList{QStringLiteral("--mqtt"), QStringLiteral("mqtts://127.0.0.1:%1").arg(FCentre.TlsPort()),
                                QStringLiteral("--mqtt-ca"), FCentre.CaFile(), QStringLiteral("--mqtt-user"), QStringLiteral("operator"),
                                QStringLiteral("--mqtt-password-file"), password, QStringLiteral("--topic-prefix"), StationTree}
                        + Arguments);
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

    // `dotticker-fleet list` at the centre, each sign's row after its name.
    QMap<QString, QString> List()
    {
        const TFleetResult result = Fleet({QStringLiteral("list")});
        EXPECT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
        QMap<QString, QString> rows;
        for (const QString& row : result.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const qsizetype gap = row.indexOf(QLatin1String("  "));
            rows.insert(row.left(gap), row.mid(gap + 2));
        }
        return rows;
    }

    // Waits until the centre's list shows each sign's row as its pattern says.
    testing::AssertionResult CentreLists(const QMap<QString, QString>& Patterns)
    {
        QMap<QString, QString> rows;
        const bool listed = QTest::qWaitFor([&] {
            rows = List();
            for (auto pattern = Patterns.cbegin(); pattern != Patterns.cend(); ++pattern)
                if (!QRegularExpression(QLatin1Char('^') + pattern.value() + QLatin1Char('$')).match(rows.value(pattern.key())).hasMatch())
                    return false;
            return true;
        }, 30000);
        if (listed)
            return testing::AssertionSuccess();
        testing::AssertionResult failure = testing::AssertionFailure() << "the centre lists:";
        for (auto row = rows.cbegin(); row != rows.cend(); ++row)
            failure << "\n  " << row.key().toStdString() << "  " << row.value().toStdString();
        return failure;
    }

    // Waits until the station's newest state of Sign satisfies Condition.
    bool AtTheStation(const QString& Sign, const std::function<bool(const QJsonObject&)>& Condition)
    {
        return QTest::qWaitFor([&] { return Condition(FStationWatch->LatestObject(AtStation.SignState(Sign))); }, 30000);
    }

    static QStringList Lines(const QJsonObject& State)
    {
        return State.value(QStringLiteral("lines")).toVariant().toStringList();
    }

    TTestBroker FCentre;
    std::unique_ptr<TLinkRelay> FLine;
    std::unique_ptr<TTopicWatch> FCentreWatch;
    std::unique_ptr<TTopicWatch> FStationWatch;
};

TEST_F(BridgeTest, TheCentreSetsAGroupItsSignsFollowThroughACutAndCatchUp)
{
    TStationSign north;
    TStationSign south;
    north.Start(QStringLiteral("p1-north"), FBroker);
    south.Start(QStringLiteral("p1-south"), FBroker);

    // The operator at the centre sets the group; the station's signs show it, and the centre sees so.
    const TFleetResult set = Fleet({QStringLiteral("set"), QStringLiteral("--group"), QStringLiteral("platform-1"),
                                    QStringLiteral("--line"), QStringLiteral("東京行"), QStringLiteral("--line"), QStringLiteral("Tokyo")});
    ASSERT_EQ(set.ExitCode, 0) << set.Errors.toStdString();
    const QStringList tokyo{QStringLiteral("東京行"), QStringLiteral("Tokyo")};
    for (const QString& sign : {QStringLiteral("p1-north"), QStringLiteral("p1-south")})
        ASSERT_TRUE(AtTheStation(sign, [&](const QJsonObject& State) {
            return State.value(QStringLiteral("online")).toBool() && Lines(State) == tokyo;
        })) << sign.toStdString();
    const QString showingTokyo = QStringLiteral("online  running  line [12]/2  (東京行|Tokyo)");
    ASSERT_TRUE(CentreLists({{QStringLiteral("p1-north"), showingTokyo}, {QStringLiteral("p1-south"), showingTokyo}}));
    // And one sign's own colour, over the group's.
    const QJsonValue groupColour = FStationWatch->LatestObject(AtStation.SignState(QStringLiteral("p1-north"))).value(QStringLiteral("litColor"));
    const TFleetResult own = Fleet({QStringLiteral("set"), QStringLiteral("--sign"), QStringLiteral("p1-north"), QStringLiteral("--lit"), QStringLiteral("#FFB000")});
    ASSERT_EQ(own.ExitCode, 0) << own.Errors.toStdString();
    ASSERT_TRUE(AtTheStation(QStringLiteral("p1-north"), [](const QJsonObject& State) {
        return State.value(QStringLiteral("litColor")) == QStringLiteral("#FFB000");
    }));

    // The line cut: the centre reads the bridge's will at once; the signs go on showing.
    FLine->Cut();
    ASSERT_TRUE(LinkReads("0"));
    EXPECT_TRUE(north.Showing());
    EXPECT_TRUE(south.Showing());
    // What the operator sends meanwhile the centre takes: an alert, a set and a clear.
    const QStringList duringTheCut[] = {
        {QStringLiteral("alert"), QStringLiteral("--group"), QStringLiteral("platform-1"), QStringLiteral("--text"),
         QStringLiteral("lost with the line"), QStringLiteral("--seconds"), QStringLiteral("5")},
        {QStringLiteral("set"), QStringLiteral("--group"), QStringLiteral("platform-1"), QStringLiteral("--line"), QStringLiteral("set during the cut")},
        {QStringLiteral("set"), QStringLiteral("--sign"), QStringLiteral("p1-north"), QStringLiteral("--clear")},
    };
    for (const QStringList& arguments : duringTheCut) {
        const TFleetResult sent = Fleet(arguments);
        EXPECT_EQ(sent.ExitCode, 0) << arguments.join(QLatin1Char(' ')).toStdString() << ": " << sent.Errors.toStdString();
    }
    // A sign ends at the station; the centre still lists what each sign last sent: while the
    // bridge reads 0, that is all it knows.
    south.Stop();
    ASSERT_TRUE(AtTheStation(QStringLiteral("p1-south"), [](const QJsonObject& State) {
        return State.contains(QStringLiteral("online")) && !State.value(QStringLiteral("online")).toBool();
    }));
    EXPECT_TRUE(CentreLists({{QStringLiteral("p1-north"), showingTokyo}, {QStringLiteral("p1-south"), showingTokyo}}));
    EXPECT_TRUE(north.Showing());
    EXPECT_EQ(Lines(FStationWatch->LatestObject(AtStation.SignState(QStringLiteral("p1-north")))).join(QLatin1Char('|')).toStdString(),
              "東京行|Tokyo");

    // The line back: the set and the clear made during the cut reach the sign, and the centre sees the states as they are.
    FLine->Restore();
    ASSERT_TRUE(LinkReads("1")) << FBroker.Log().toStdString();
    EXPECT_TRUE(AtTheStation(QStringLiteral("p1-north"), [&](const QJsonObject& State) {
        return Lines(State) == QStringList{QStringLiteral("set during the cut")} && State.value(QStringLiteral("litColor")) == groupColour;
    })) << FStationWatch->Latest(AtStation.SignState(QStringLiteral("p1-north"))).constData();
    EXPECT_TRUE(CentreLists({{QStringLiteral("p1-north"), QStringLiteral("online  running  line 1/1  set during the cut")},
                             {QStringLiteral("p1-south"), QStringLiteral("offline")}}));
    EXPECT_TRUE(north.Showing());

    // The alert, made for then, never showed; no state came back down to the station as another sign's.
    for (const QByteArray& payload : FStationWatch->Seen(AtStation.SignState(QStringLiteral("p1-north")))) {
        const QJsonObject state = QJsonDocument::fromJson(payload).object();
        EXPECT_EQ(state.value(QStringLiteral("alert")).toString().toStdString(), "") << payload.constData();
        EXPECT_EQ(state.value(QStringLiteral("error")).toString().toStdString(), "") << payload.constData();
    }
    EXPECT_EQ(north.Errors().toStdString(), "");

    // A sign retired at the station's broker leaves the centre's list too.
    ASSERT_EQ(Publish(AtStation.SignState(QStringLiteral("p1-south")), QByteArray()).toStdString(), "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !List().contains(QStringLiteral("p1-south")); }, 30000));
}

// A state that fits the station's packet limit (the fleet guide's, 1 MiB) grows by
// the station's tree at the centre and no longer fits there: it stays at the
// station, and the bridge carries on with the next.
TEST_F(BridgeTest, AStateTooLargeForTheCentreStaysAtTheStation)
{
    const QString big = AtStation.SignState(QStringLiteral("p9-big"));
    // A packet of the whole limit but 4 bytes: fixed header, topic, packet id, no properties, the payload.
    const qsizetype payloadSize = 1048576 - 4 - (1 + 3 + 2 + big.toUtf8().size() + 2 + 1);
    const QByteArray head = R"({"online": true, "lines": [")";
    const QByteArray tail = R"("]})";
    ASSERT_EQ(Publish(big, head + QByteArray(payloadSize - head.size() - tail.size(), 'x') + tail).toStdString(), "");
    ASSERT_EQ(Publish(AtStation.SignState(QStringLiteral("p9-small")), R"({"online": true})").toStdString(), "");

    EXPECT_TRUE(QTest::qWaitFor([&] { return !FCentreWatch->Latest(AtCentre.SignState(QStringLiteral("p9-small"))).isEmpty(); }, 30000));
    EXPECT_EQ(FCentreWatch->Latest(AtCentre.SignState(QStringLiteral("p9-big"))), QByteArray());
    EXPECT_EQ(FCentreWatch->Seen(LinkState), QList<QByteArray>{"1"}) << FCentre.Log().toStdString();
}

// The fleet guide shows the example files as they are, so the recipe is what this test runs.
TEST(BridgeExampleTest, TheGuideShowsTheBridgeFiles)
{
    QFile guide(QStringLiteral(DOTTICKER_FLEET_GUIDE));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QByteArray text = guide.readAll();
    for (const QString& name : {QStringLiteral("station.conf"), QStringLiteral("central.acl")}) {
        const QByteArray example = Example(name);
        ASSERT_FALSE(example.isEmpty()) << name.toStdString();
        EXPECT_TRUE(text.contains("```\n" + example + "```\n")) << "docs/fleet.md does not show examples/mosquitto-bridge/" << name.toStdString();
    }
}

} // namespace
