#include "Alert.h"
#include "Backoff.h"
#include "BrokerOptions.h"
#include "FleetError.h"
#include "HomeAssistant.h"
#include "SignState.h"
#include "Topics.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

QByteArray Json(const char* Text)
{
    return QByteArray(Text);
}

QString ErrorOf(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const TFleetError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

TEST(SignStateTest, ReadsEveryField)
{
    const TSignState state = TSignState::FromJson(Json(R"({"lines": ["東京行", "Tokyo"], "litColor": "#ff3000",
        "unlitColor": "#401000", "gapColor": "#181818", "interval": 40, "rows": 16, "looping": false, "running": true,
        "epoch": "2026-12-14T09:00:00Z", "chainOffset": 64, "font": "IPAGothic", "spacing": 6, "brightness": 40})"));
    EXPECT_EQ(state.Lines, (QStringList{QStringLiteral("東京行"), QStringLiteral("Tokyo")}));
    EXPECT_EQ(state.LitColor, 0xFF3000u);
    EXPECT_EQ(state.UnlitColor, 0x401000u);
    EXPECT_EQ(state.GapColor, 0x181818u);
    EXPECT_EQ(state.Interval, 40);
    EXPECT_EQ(state.Rows, 16);
    EXPECT_EQ(state.Looping, false);
    EXPECT_EQ(state.Running, true);
    EXPECT_EQ(state.Epoch, QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch());
    EXPECT_EQ(state.ChainOffset, 64);
    EXPECT_EQ(state.Font, QStringLiteral("IPAGothic"));
    EXPECT_EQ(state.Spacing, 6);
    EXPECT_EQ(state.Brightness, 40);
}

TEST(SignStateTest, AlternativeFormsOfTheSameFields)
{
    // Text parts lines at line breaks; speed is columns a second; the epoch
    // may be milliseconds, or a time in another zone.
    const TSignState state = TSignState::FromJson(Json(R"({"text": "一\n二", "speed": 25, "epoch": 1797238800000})"));
    EXPECT_EQ(state.Lines, (QStringList{QStringLiteral("一"), QStringLiteral("二")}));
    EXPECT_EQ(state.Interval, 40);
    EXPECT_EQ(state.Epoch, 1797238800000);
    EXPECT_EQ(TSignState::FromJson(Json(R"({"epoch": "2026-12-14T18:00:00+09:00"})")).Epoch,
              TSignState::FromJson(Json(R"({"epoch": "2026-12-14T09:00:00Z"})")).Epoch);
    EXPECT_EQ(TSignState::FromJson(Json(R"({"speed": 0.5})")).Interval, 2000);
}

TEST(SignStateTest, FieldsNotGivenStayEmpty)
{
    const TSignState state = TSignState::FromJson(Json(R"({"rows": 8})"));
    EXPECT_EQ(state.Rows, 8);
    EXPECT_FALSE(state.Lines || state.LitColor || state.Interval || state.Running || state.Epoch || state.Font);
}

TEST(SignStateTest, WritesWhatItReads)
{
    const QByteArray message = Json(R"({"lines": ["a", "b"], "litColor": "#0A0B0C", "speed": 20, "rows": 7,
        "looping": true, "running": false, "epoch": 1797238800123, "chainOffset": 3, "font": "Sans", "spacing": 1000, "brightness": 0})");
    const TSignState state = TSignState::FromJson(message);
    const QJsonObject written = state.ToJson();
    EXPECT_EQ(written.value(QStringLiteral("interval")).toInt(), 50);
    EXPECT_FALSE(written.contains(QStringLiteral("speed")));
    EXPECT_EQ(written.value(QStringLiteral("epoch")).toString(), QStringLiteral("2026-12-14T09:00:00.123Z"));
    EXPECT_EQ(TSignState::FromJson(QJsonDocument(written).toJson()), state);
}

// Each payload is refused, and the message names what is wrong with it.
TEST(SignStateTest, BadPayloadsAreRefusedWithTheirReason)
{
    const struct {
        const char* Payload;
        const char* Message;
    } cases[] = {
        {"", "not JSON"},
        {"{\"lines\": [\"a\"]", "not JSON"},
        {"[\"a\"]", "expected a JSON object"},
        {"\"text\"", "not JSON"},
        {"{\"colour\": \"#FFFFFF\"}", "unknown field \"colour\""},
        {"{\"lines\": []}", "lines: expected an array of at least one string, got an array"},
        {"{\"lines\": \"a\"}", "lines: expected an array of at least one string, got \"a\""},
        {"{\"lines\": [\"a\", 2]}", "lines[1]: expected a string, got 2"},
        {"{\"lines\": [\"a\"], \"text\": \"b\"}", "give \"lines\" or \"text\", not both"},
        {"{\"text\": \"\"}", "text: expected a string that is not empty"},
        {"{\"litColor\": \"red\"}", "litColor: expected a colour as \"#RRGGBB\", got \"red\""},
        {"{\"unlitColor\": \"#12345\"}", "unlitColor: expected a colour"},
        {"{\"gapColor\": 16777215}", "gapColor: expected a colour"},
        {"{\"litColor\": \"#GG0000\"}", "litColor: expected a colour"},
        {"{\"interval\": 9}", "interval: expected a whole number from 10 to 655350, got 9"},
        {"{\"interval\": 655351}", "interval: expected a whole number from 10 to 655350"},
        {"{\"interval\": 40.5}", "interval: expected a whole number from 10 to 655350, got 40.5"},
        {"{\"interval\": \"40\"}", "interval: expected a whole number from 10 to 655350, got \"40\""},
        {"{\"interval\": 40, \"speed\": 25}", "give \"interval\" or \"speed\", not both"},
        {"{\"speed\": 0}", "speed: expected dot columns a second, more than 0 and at most 100, got 0"},
        {"{\"speed\": -3}", "speed: expected dot columns a second"},
        {"{\"speed\": 101}", "speed: expected dot columns a second"},
        {"{\"rows\": 0}", "rows: expected a whole number from 1 to 100, got 0"},
        {"{\"rows\": 101}", "rows: expected a whole number from 1 to 100, got 101"},
        {"{\"rows\": 1e300}", "rows: expected a whole number from 1 to 100"},
        {"{\"rows\": null}", "rows: expected a whole number from 1 to 100, got null"},
        {"{\"looping\": \"yes\"}", "looping: expected true or false, got \"yes\""},
        {"{\"running\": 1}", "running: expected true or false, got 1"},
        {"{\"epoch\": \"2026-12-14T09:00:00\"}", "epoch: expected an ISO 8601 time with its zone"},
        {"{\"epoch\": \"yesterday\"}", "epoch: expected an ISO 8601 time with its zone"},
        {"{\"epoch\": -1}", "epoch: expected a whole number from 0 to"},
        {"{\"epoch\": true}", "epoch: expected an ISO 8601 time"},
        {"{\"chainOffset\": -1}", "chainOffset: expected a whole number from 0 to 1000000, got -1"},
        {"{\"font\": \"\"}", "font: expected a string of 1 to 100 characters"},
        {"{\"font\": [\"Sans\"]}", "font: expected a string of 1 to 100 characters, got an array"},
        {"{\"spacing\": 1001}", "spacing: expected a whole number from 0 to 1000, got 1001"},
        {"{\"brightness\": 101}", "brightness: expected a whole number from 0 to 100, got 101"},
        {"{\"brightness\": -1}", "brightness: expected a whole number from 0 to 100, got -1"},
        {"{\"brightness\": 0.5}", "brightness: expected a whole number from 0 to 100, got 0.5"},
    };
    for (const auto& bad : cases) {
        const QString message = ErrorOf([&] { TSignState::FromJson(QByteArray(bad.Payload)); });
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(bad.Message)))
            << "payload " << bad.Payload << " gave \"" << message.toStdString() << "\"";
    }
}

// A font file is read by each sign and by the page: never one of the
// kernel's files, whose reading need not end, however the path is spelled.
TEST(SignStateTest, FontPathsIntoTheKernelsFilesAreRefused)
{
    const QString lies = QStringLiteral("font: \"%1\" lies in /proc, /sys or /dev, which hold no font files");
    const QString relative = QStringLiteral("font: expected a font family, a dot face or a font file's absolute path, got \"%1\"");
    QTemporaryDir directory;
    const QString link = directory.filePath(QStringLiteral("face.bdf"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/pagemap"), link));
    const struct {
        QString Font;
        QString Message;
    } cases[] = {
        {QStringLiteral("/proc/self/pagemap"), lies},
        {QStringLiteral("/proc"), lies},
        {QStringLiteral("/sys/kernel/notes"), lies},
        {QStringLiteral("/dev/zero"), lies},
        {QStringLiteral("//proc/self/pagemap"), lies},
        {QStringLiteral("/usr/share/fonts/../../../proc/self/pagemap"), lies},
        {QStringLiteral("/../dev/./stdin"), lies},
        {link, lies},
        {QStringLiteral("proc/self/pagemap"), relative},
        {QStringLiteral("../../../../dev/zero"), relative},
        {QStringLiteral("./face.bdf"), relative},
    };
    for (const auto& bad : cases) {
        const QByteArray payload = QJsonDocument(QJsonObject{{QStringLiteral("font"), bad.Font}}).toJson();
        EXPECT_EQ(ErrorOf([&] { TSignState::FromJson(payload); }).toStdString(), bad.Message.arg(bad.Font).toStdString());
    }
    for (const QString& good : {QStringLiteral("IPAPGothic"), QStringLiteral("misc-fixed"), QStringLiteral("/usr/share/fonts/face.bdf"),
                                QStringLiteral("/procfonts/face.bdf"), QStringLiteral("/home/dev/face.bdf")}) {
        const QByteArray payload = QJsonDocument(QJsonObject{{QStringLiteral("font"), good}}).toJson();
        EXPECT_EQ(ErrorOf([&] { TSignState::FromJson(payload); }), QString()) << good.toStdString();
    }
}

TEST(SignStateTest, BoundsOnSize)
{
    QByteArray large = "{\"text\": \"" + QByteArray(1024 * 1024, 'a') + "\"}";
    EXPECT_EQ(ErrorOf([&] { TSignState::FromJson(large); }), QStringLiteral("the message is larger than 1 MiB"));
    const QByteArray longLine = "{\"text\": \"" + QByteArray(1000001, 'a') + "\"}";
    EXPECT_EQ(ErrorOf([&] { TSignState::FromJson(longLine); }), QStringLiteral("line 1 is longer than 1,000,000 characters"));
    const QByteArray longestLine = "{\"text\": \"" + QByteArray(1000000, 'a') + "\"}";
    EXPECT_EQ(TSignState::FromJson(longestLine).Lines->constFirst().size(), 1000000);
}

TEST(SignStateTest, OverrideTakesEveryGivenFieldOnly)
{
    TSignState base;
    base.Lines = QStringList{QStringLiteral("command line")};
    base.LitColor = 0x00FF00;
    base.Interval = 100;
    base.Rows = 11;
    TSignState group = TSignState::FromJson(Json(R"({"lines": ["group"], "interval": 40})"));
    TSignState sign = TSignState::FromJson(Json(R"({"interval": 20, "running": false, "brightness": 30})"));

    TSignState state = base;
    state.Override(group);
    state.Override(sign);
    EXPECT_EQ(state.Lines, QStringList{QStringLiteral("group")});
    EXPECT_EQ(state.LitColor, 0x00FF00u);
    EXPECT_EQ(state.Interval, 20);
    EXPECT_EQ(state.Rows, 11);
    EXPECT_EQ(state.Running, false);
    EXPECT_EQ(state.Brightness, 30);
}

TEST(AlertTest, ReadsTextColoursSpeedAndSeconds)
{
    const TAlert alert = TAlert::FromJson(Json(R"({"text": "運転見合わせ", "litColor": "#FF0000", "speed": 40, "seconds": 30})"));
    EXPECT_EQ(alert.Lines, QStringList{QStringLiteral("運転見合わせ")});
    EXPECT_EQ(alert.LitColor, 0xFF0000u);
    EXPECT_EQ(alert.Interval, 25);
    EXPECT_EQ(alert.Seconds, 30);
    EXPECT_EQ(TAlert::FromJson(Json(R"({"lines": ["a"]})")).Seconds, 10);
    EXPECT_EQ(TAlert::FromJson(QJsonDocument(alert.ToJson()).toJson()), alert);
}

TEST(AlertTest, BadAlertsAreRefused)
{
    const struct {
        const char* Payload;
        const char* Message;
    } cases[] = {
        {"{}", "an alert needs \"text\" or \"lines\""},
        {"{\"seconds\": 5}", "an alert needs \"text\" or \"lines\""},
        {"{\"text\": \"a\", \"seconds\": 0}", "seconds: expected a whole number from 1 to 86400, got 0"},
        {"{\"text\": \"a\", \"seconds\": 86401}", "seconds: expected a whole number from 1 to 86400"},
        {"{\"text\": \"a\", \"rows\": 5}", "unknown field \"rows\""},
        {"{\"text\": \"a\", \"litColor\": \"#FFF\"}", "litColor: expected a colour"},
    };
    for (const auto& bad : cases) {
        const QString message = ErrorOf([&] { TAlert::FromJson(QByteArray(bad.Payload)); });
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(bad.Message)))
            << "payload " << bad.Payload << " gave \"" << message.toStdString() << "\"";
    }
}

TEST(TopicsTest, TreeUnderThePrefix)
{
    const TTopics topics(QStringLiteral("station/dotticker"));
    EXPECT_EQ(topics.GroupSet(QStringLiteral("platform-1")), QStringLiteral("station/dotticker/group/platform-1/set"));
    EXPECT_EQ(topics.GroupAlert(QStringLiteral("platform-1")), QStringLiteral("station/dotticker/group/platform-1/alert"));
    EXPECT_EQ(topics.SignSet(QStringLiteral("p1-north")), QStringLiteral("station/dotticker/sign/p1-north/set"));
    EXPECT_EQ(topics.SignAlert(QStringLiteral("p1-north")), QStringLiteral("station/dotticker/sign/p1-north/alert"));
    EXPECT_EQ(topics.SignChange(QStringLiteral("p1-north")), QStringLiteral("station/dotticker/sign/p1-north/change"));
    EXPECT_EQ(topics.SignState(QStringLiteral("p1-north")), QStringLiteral("station/dotticker/sign/p1-north/state"));
    EXPECT_EQ(topics.AllSignStates(), QStringLiteral("station/dotticker/sign/+/state"));
    EXPECT_EQ(topics.SignOfState(QStringLiteral("station/dotticker/sign/p1-north/state")), QStringLiteral("p1-north"));
    EXPECT_EQ(topics.SignOfState(QStringLiteral("station/dotticker/sign/a/b/state")), QString());
    EXPECT_EQ(topics.SignOfState(QStringLiteral("station/dotticker/group/p1/set")), QString());
}

// Home Assistant takes only letters, digits, _ and - in a discovery topic's
// levels: every other byte is escaped, so no two sign ids share a node.
TEST(HomeAssistantTest, NodeIdsKeepSignIdsApart)
{
    const struct
    {
        const char* SignId;
        const char* Node;
    } cases[] = {
        {"p1-north", "p1-north"},
        {"P1_north", "P1_5fnorth"},
        {"p1.north", "p1_2enorth"},
        {"p1 north", "p1_20north"},
        {"東京", "_e6_9d_b1_e4_ba_ac"},
    };
    for (const auto& sign : cases)
        EXPECT_EQ(THomeAssistant::NodeId(QString::fromUtf8(sign.SignId)), QLatin1String(sign.Node)) << sign.SignId;
}

TEST(TopicsTest, NamesThatWouldReachOtherTopicsAreRefused)
{
    const TTopics topics;
    for (const QString& name : {QString(), QStringLiteral("a/b"), QStringLiteral("+"), QStringLiteral("#"),
                                QStringLiteral("a+"), QString(101, QLatin1Char('a'))})
        EXPECT_FALSE(ErrorOf([&] { topics.SignSet(name); }).isEmpty()) << name.toStdString();
    for (const QString& prefix : {QString(), QStringLiteral("/dotticker"), QStringLiteral("dotticker/"),
                                  QStringLiteral("dot#"), QStringLiteral("+"), QStringLiteral("$SYS"),
                                  QStringLiteral("dot\tticker")})
        EXPECT_FALSE(ErrorOf([&] { TTopics{prefix}; }).isEmpty()) << prefix.toStdString();
}

// MQTT and Mosquitto's library take no control characters, noncharacters or
// halves of surrogate pairs in a topic: such a name is refused with the
// character shown, never sent to fail at the broker or turned into another topic.
TEST(TopicsTest, NamesMqttDoesNotTakeAreRefusedAndShown)
{
    const struct {
        QString Name;
        const char* Shown;
    } cases[] = {
        {QStringLiteral("platform\t1"), "platform\\u00091"},
        {QStringLiteral("a\nb"), "a\\u000Ab"},
        {QString(QChar(0)), "\\u0000"},
        {QStringLiteral("a\u007F"), "a\\u007F"},
        {QStringLiteral("a\u0085"), "a\\u0085"},
        {QStringLiteral("a\uFFFF"), "a\\uFFFF"},
        {QStringLiteral("a\uFFFE"), "a\\uFFFE"},
        {QStringLiteral("a\uFDD0"), "a\\uFDD0"},
        {QString::fromUcs4(U"a\U0001FFFF"), "a\\uD83F\\uDFFF"},
        {QStringLiteral("a") + QChar(0xD800), "a\\uD800"},
        {QChar(0xDC00) + QStringLiteral("b"), "\\uDC00b"},
    };
    const TTopics topics;
    for (const auto& bad : cases) {
        const QString message = ErrorOf([&] { topics.GroupSet(bad.Name); });
        EXPECT_EQ(message, QStringLiteral("group name \"%1\": expected 1 to 100 characters without /, +, #, control "
                                          "characters or noncharacters").arg(QString::fromUtf8(bad.Shown)))
            << bad.Shown;
    }
    // Any other character is taken, a pair of surrogates too.
    for (const QString& good : {QStringLiteral("東京"), QStringLiteral("p1-north"), QStringLiteral("🚉 $ ä"),
                                QStringLiteral("\u00A0")})
        EXPECT_EQ(ErrorOf([&] { topics.SignState(good); }), QString()) << good.toStdString();
}

TEST(BackoffTest, WaitsGrowToTheLimitWithJitter)
{
    TBackoff backoff(500ms, 30s, 7);
    std::chrono::milliseconds step = 500ms;
    for (int attempt = 0; attempt < 12; ++attempt) {
        const std::chrono::milliseconds wait = backoff.Next();
        EXPECT_GE(wait, step / 2) << "attempt " << attempt;
        EXPECT_LE(wait, step) << "attempt " << attempt;
        step = std::min<std::chrono::milliseconds>(step * 2, 30s);
    }
    backoff.Reset();
    EXPECT_LE(backoff.Next(), 500ms);
}

TEST(BackoffTest, SignsThatFailTogetherWaitDifferentTimes)
{
    TBackoff first(500ms, 30s, 1);
    TBackoff second(500ms, 30s, 2);
    std::chrono::milliseconds apart{0};
    for (int attempt = 0; attempt < 8; ++attempt)
        apart += std::chrono::abs(first.Next() - second.Next());
    EXPECT_GT(apart, 0ms);
}

class BrokerOptionsTest : public testing::Test
{
protected:
    TBrokerSettings Read(QStringList Arguments, const QProcessEnvironment& Environment = {})
    {
        QCommandLineParser parser;
        TBrokerOptions::Add(parser);
        Arguments.prepend(QStringLiteral("program"));
        EXPECT_TRUE(parser.parse(Arguments)) << parser.errorText().toStdString();
        return TBrokerOptions::Read(parser, Environment);
    }

    QString File(const QString& Name, const QByteArray& Content)
    {
        const QString path = FDirectory.filePath(Name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Content);
        return path;
    }

    QTemporaryDir FDirectory;
};

TEST_F(BrokerOptionsTest, UrlsGiveHostPortAndTls)
{
    const struct {
        const char* Url;
        const char* Host;
        quint16 Port;
        bool Tls;
    } cases[] = {
        {"mqtt://broker.local", "broker.local", 1883, false},
        {"mqtts://broker.local", "broker.local", 8883, true},
        {"mqtt://10.0.0.2:1884", "10.0.0.2", 1884, false},
        {"mqtts://[::1]:9000/", "::1", 9000, true},
    };
    for (const auto& url : cases) {
        const TBrokerSettings settings = Read({QStringLiteral("--mqtt"), QString::fromUtf8(url.Url)});
        EXPECT_EQ(settings.Host, QString::fromUtf8(url.Host)) << url.Url;
        EXPECT_EQ(settings.Port, url.Port) << url.Url;
        EXPECT_EQ(settings.Tls, url.Tls) << url.Url;
    }
    for (const char* bad : {"broker.local", "http://broker.local", "mqtt://", "mqtt://user:pw@broker", "mqtt://broker/topic",
                            "mqtt://broker:0", "mqtt://broker:70000"})
        EXPECT_FALSE(ErrorOf([&] { Read({QStringLiteral("--mqtt"), QString::fromUtf8(bad)}); }).isEmpty()) << bad;
    EXPECT_EQ(ErrorOf([&] { Read({}); }), QStringLiteral("no broker: give --mqtt mqtt://host or mqtts://host"));
}

TEST_F(BrokerOptionsTest, PasswordFromTheFileElseTheEnvironment)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("DOTTICKER_MQTT_PASSWORD"), QStringLiteral("from-environment"));
    const QString file = File(QStringLiteral("password"), "from-file\r\nsecond line\n");
    const QStringList user = {QStringLiteral("--mqtt"), QStringLiteral("mqtt://b"), QStringLiteral("--mqtt-user"), QStringLiteral("s1")};

    EXPECT_EQ(Read(user + QStringList{QStringLiteral("--mqtt-password-file"), file}, environment).Password, "from-file");
    EXPECT_EQ(Read(user, environment).Password, "from-environment");
    EXPECT_EQ(Read(user).Password, QByteArray());
    EXPECT_EQ(Read(user + QStringList{QStringLiteral("--mqtt-password-file"), File(QStringLiteral("bare"), "bare")}).Password, "bare");
}

TEST_F(BrokerOptionsTest, BadSecurityOptionsAreRefusedWithoutTheSecret)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("DOTTICKER_MQTT_PASSWORD"), QStringLiteral("hunter2"));
    const QString ca = File(QStringLiteral("ca.crt"), "not checked here");
    const struct {
        QStringList Arguments;
        const char* Message;
    } cases[] = {
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtt://b")}, "a password needs --mqtt-user"},
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtt://b"), QStringLiteral("--mqtt-ca"), ca}, "--mqtt-ca, --mqtt-cert and --mqtt-key need an mqtts:// broker"},
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtts://b"), QStringLiteral("--mqtt-ca"), FDirectory.filePath(QStringLiteral("none"))}, "--mqtt-ca: cannot read"},
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtts://b"), QStringLiteral("--mqtt-cert"), ca}, "a client certificate needs both --mqtt-cert and --mqtt-key"},
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtts://b"), QStringLiteral("--mqtt-user"), QStringLiteral("u"), QStringLiteral("--mqtt-password-file"), File(QStringLiteral("empty"), "\n")}, "--mqtt-password-file: '"},
        {{QStringLiteral("--mqtt"), QStringLiteral("mqtts://b"), QStringLiteral("--mqtt-user"), QStringLiteral("u"), QStringLiteral("--mqtt-password-file"), File(QStringLiteral("huge"), QByteArray(5000, 'x'))}, "--mqtt-password-file: '"},
    };
    for (const auto& bad : cases) {
        const QString message = ErrorOf([&] { Read(bad.Arguments, environment); });
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(bad.Message))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("hunter2")));
    }
}

// Mosquitto's library refuses such a user name only when the client is made;
// the options refuse it first, as a usage error with its reason.
TEST_F(BrokerOptionsTest, UserNamesMqttDoesNotTakeAreRefused)
{
    const QStringList broker = {QStringLiteral("--mqtt"), QStringLiteral("mqtt://b"), QStringLiteral("--mqtt-user")};
    for (const QString& user : {QStringLiteral("p1\tnorth"), QStringLiteral("p1\uFFFF"), QString(QChar(0xD800))})
        EXPECT_TRUE(ErrorOf([&] { Read(broker + QStringList{user}); })
                        .startsWith(QStringLiteral("--mqtt-user: expected a user name without control characters or noncharacters")))
            << ErrorOf([&] { Read(broker + QStringList{user}); }).toStdString();
    EXPECT_EQ(Read(broker + QStringList{QStringLiteral("駅 north")}).User, QStringLiteral("駅 north"));
}

} // namespace
