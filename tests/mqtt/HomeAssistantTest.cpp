#include "BrokerTestSupport.h"
#include "Topics.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QNetworkDatagram>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QUdpSocket>

namespace {

const TTopics Topics;
const QString Sign = QStringLiteral("p1-north");

QSet<QString> Keys(std::initializer_list<const char*> Names)
{
    QSet<QString> keys;
    for (const char* name : Names)
        keys.insert(QLatin1String(name));
    return keys;
}

// The keys Home Assistant's MQTT documentation lists (home-assistant.io/integrations/text.mqtt/,
// switch.mqtt/, sensor.mqtt/, light.mqtt/ with the default schema), those every entity takes and
// those of each component. "object_id" is
// not among them: Home Assistant 2026.4 stopped taking it, for "default_entity_id".
const QSet<QString> EveryEntity = Keys({"availability", "availability_mode", "availability_template", "availability_topic",
    "default_entity_id", "device", "enabled_by_default", "encoding", "entity_category", "entity_picture", "icon",
    "json_attributes_template", "json_attributes_topic", "name", "origin", "payload_available", "payload_not_available",
    "qos", "unique_id"});
const QSet<QString> DeviceKeys = Keys({"configuration_url", "connections", "hw_version", "identifiers", "manufacturer",
    "model", "model_id", "name", "serial_number", "suggested_area", "sw_version", "via_device"});

struct TComponent
{
    QSet<QString> Required;
    QSet<QString> Allowed;   // besides EveryEntity
};

const QHash<QString, TComponent> Components = {
    {QStringLiteral("text"), {Keys({"command_topic"}), Keys({"command_template", "command_topic", "max", "min", "mode",
                                                              "pattern", "retain", "state_topic", "value_template"})}},
    {QStringLiteral("switch"), {Keys({"command_topic"}), Keys({"command_template", "command_topic", "device_class",
                                "optimistic", "payload_off", "payload_on", "retain", "state_off", "state_on", "state_topic",
                                "value_template"})}},
    {QStringLiteral("sensor"), {Keys({"state_topic"}), Keys({"device_class", "expire_after", "force_update",
                                "last_reset_value_template", "options", "state_class", "state_topic",
                                "suggested_display_precision", "unit_of_measurement", "value_template"})}},
    {QStringLiteral("light"), {Keys({"command_topic"}), Keys({"brightness_command_template", "brightness_command_topic",
                               "brightness_scale", "brightness_state_topic", "brightness_value_template",
                               "color_mode_state_topic", "color_mode_value_template", "color_temp_command_template",
                               "color_temp_command_topic", "color_temp_kelvin", "color_temp_state_topic",
                               "color_temp_value_template", "command_topic", "effect_command_template", "effect_command_topic",
                               "effect_list", "effect_state_topic", "effect_value_template", "hs_command_template",
                               "hs_command_topic", "hs_state_topic", "hs_value_template", "max_kelvin", "max_mireds",
                               "min_kelvin", "min_mireds", "on_command_type", "optimistic", "payload_off", "payload_on",
                               "retain", "rgb_command_template", "rgb_command_topic", "rgb_state_topic", "rgb_value_template",
                               "rgbw_command_template", "rgbw_command_topic", "rgbw_state_topic", "rgbw_value_template",
                               "rgbww_command_template", "rgbww_command_topic", "rgbww_state_topic", "rgbww_value_template",
                               "schema", "state_topic", "state_value_template", "white_command_topic", "white_scale",
                               "xy_command_template", "xy_command_topic", "xy_state_topic", "xy_value_template"})}},
};

// The sign's entities: two texts, a switch, a sensor and a light.
constexpr int EntityCount = 5;

// The ACL lines docs/home-assistant.md shows: its block that starts with the Home Assistant comment.
QByteArray DocumentedAcl()
{
    QFile guide(QStringLiteral(DOTTICKER_HOME_ASSISTANT_GUIDE));
    if (!guide.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = guide.readAll();
    const qsizetype start = text.indexOf("```\n# Home Assistant:");
    const qsizetype end = text.indexOf("```", start + 4);
    return start < 0 || end < 0 ? QByteArray() : text.mid(start + 4, end - start - 4);
}

// What a Home Assistant template makes of Value, rendered by Jinja as Home
// Assistant renders it; the error's text when Jinja cannot.
QString Render(const QString& Template, const QString& Value)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral(DOTTICKER_HA_TEMPLATE)});
    python.write(QJsonDocument(QJsonObject{{QStringLiteral("template"), Template}, {QStringLiteral("value"), Value}}).toJson());
    python.closeWriteChannel();
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return QStringLiteral("cannot render: ") + QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(python.readAllStandardOutput());
}

// dotticker-sign with --ha-discovery, headless into DDP on loopback, and Home
// Assistant's side of the broker: its own user, what it reads (the
// discovery configurations and the sign's state) and what it sends.
class HomeAssistantTest : public BrokerTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(FBroker.AddUser(QStringLiteral("homeassistant")), QString());
        const QByteArray acl = DocumentedAcl();
        ASSERT_FALSE(acl.isEmpty()) << "no ACL block in " DOTTICKER_HOME_ASSISTANT_GUIDE;
        if (FWithAcl) {
            ASSERT_EQ(FBroker.AddToAcl(acl), QString());
        }
        BrokerTest::SetUp();

        FHomeAssistant = std::make_unique<TBrokerConnection>(FBroker.Settings(QStringLiteral("homeassistant")), QString());
        QObject::connect(FHomeAssistant.get(), &TBrokerConnection::messageReceived, [this](const QString& Topic, const QByteArray& Payload) {
            FSeen.insert(Topic, Payload);
        });
        FHomeAssistant->Subscribe({QStringLiteral("homeassistant/#"), Topics.SignState(Sign)});
        FHomeAssistant->Open();
        ASSERT_TRUE(QTest::qWaitFor([this] { return FHomeAssistant->IsConnected(); }, 10000));

        EndsWithTheTest(FSign);
        ASSERT_TRUE(FReceiver.bind(QHostAddress::LocalHost, 0));
    }

    void TearDown() override
    {
        FSign.kill();
        FSign.waitForFinished(5000);
    }

    void StartSign()
    {
        const QString passwordFile = FBroker.Directory() + QStringLiteral("/sign.password");
        QFile password(passwordFile);
        ASSERT_TRUE(password.open(QIODevice::WriteOnly));
        password.write("p1-north-pw\n");
        password.close();
        FSign.start(QStringLiteral(DOTTICKER_SIGN_PROGRAM),
                    {QStringLiteral("--headless"), QStringLiteral("--ddp"), QStringLiteral("127.0.0.1:%1").arg(FReceiver.localPort()),
                     QStringLiteral("--line"), QStringLiteral("first"), QStringLiteral("--line"), QStringLiteral("second"),
                     QStringLiteral("--interval"), QStringLiteral("20"), QStringLiteral("--width"), QStringLiteral("96"),
                     QStringLiteral("--mqtt"), QStringLiteral("mqtts://localhost:%1").arg(FBroker.TlsPort()),
                     QStringLiteral("--mqtt-ca"), FBroker.CaFile(), QStringLiteral("--mqtt-user"), Sign,
                     QStringLiteral("--mqtt-password-file"), passwordFile, QStringLiteral("--sign-id"), Sign,
                     QStringLiteral("--ha-discovery")});
        ASSERT_TRUE(FSign.waitForStarted(5000));
    }

    // The sign's configurations, once all have come; empty before.
    QHash<QString, QJsonObject> Configurations() const
    {
        QHash<QString, QJsonObject> configurations;
        for (auto seen = FSeen.constBegin(); seen != FSeen.constEnd(); ++seen)
            if (seen.key().startsWith(QStringLiteral("homeassistant/")))
                configurations.insert(seen.key(), QJsonDocument::fromJson(seen.value()).object());
        return configurations.size() == EntityCount ? configurations : QHash<QString, QJsonObject>();
    }

    QJsonObject Configuration(const QString& Component, const QString& Object)
    {
        if (!QTest::qWaitFor([this] { return !Configurations().isEmpty(); }, 15000))
            return {};
        return Configurations().value(QStringLiteral("homeassistant/%1/%2/%3/config").arg(Component, Sign, Object));
    }

    // The sign's state as Home Assistant last received it.
    QString State() const
    {
        return QString::fromUtf8(FSeen.value(Topics.SignState(Sign)));
    }

    // Waits until Template renders the sign's state to Expected; the last rendering.
    QString WaitForRendering(const QString& Template, const QString& Expected)
    {
        QString rendered;
        const bool reached = QTest::qWaitFor([&] {
            rendered = Render(Template, State());
            return rendered == Expected;
        }, 15000);
        return reached ? Expected : rendered;
    }

    // Sends as Home Assistant does: not retained.
    QString Send(const QString& Topic, const QString& Payload)
    {
        return Publish(*FHomeAssistant, Topic, Payload.toUtf8(), false);
    }

    bool FWithAcl = true;             // the guide's ACL lines added to the README's
    std::unique_ptr<TBrokerConnection> FHomeAssistant;
    QHash<QString, QByteArray> FSeen;   // the last payload of each topic
    QUdpSocket FReceiver;
    QProcess FSign;
};

TEST_F(HomeAssistantTest, EachConfigurationTakesOnlyTheKeysHomeAssistantDocuments)
{
    StartSign();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Configurations().isEmpty(); }, 15000)) << FBroker.Log().toStdString();

    const QRegularExpression topicForm(QStringLiteral("^homeassistant/([a-z]+)/[a-zA-Z0-9_-]+/[a-zA-Z0-9_-]+/config$"));
    const QHash<QString, QJsonObject> configurations = Configurations();
    QSet<QString> uniqueIds;
    QSet<QString> entityIds;
    for (auto entry = configurations.constBegin(); entry != configurations.constEnd(); ++entry) {
        SCOPED_TRACE(entry.key().toStdString());
        const QRegularExpressionMatch topic = topicForm.match(entry.key());
        ASSERT_TRUE(topic.hasMatch());
        const QString component = topic.captured(1);
        ASSERT_TRUE(Components.contains(component));
        const QJsonObject& configuration = entry.value();

        const QStringList names = configuration.keys();
        const QSet<QString> keys(names.cbegin(), names.cend());
        for (const QString& key : keys)
            EXPECT_TRUE(EveryEntity.contains(key) || Components[component].Allowed.contains(key)) << key.toStdString();
        for (const QString& key : Components[component].Required)
            EXPECT_TRUE(keys.contains(key)) << key.toStdString();

        // One device, the sign, for every entity; ids of their own.
        const QJsonObject device = configuration.value(QStringLiteral("device")).toObject();
        for (const QString& key : device.keys())
            EXPECT_TRUE(DeviceKeys.contains(key)) << key.toStdString();
        EXPECT_EQ(device.value(QStringLiteral("identifiers")), QJsonArray{QStringLiteral("dotticker_p1-north")});
        EXPECT_EQ(device.value(QStringLiteral("name")), Sign);
        EXPECT_EQ(device.value(QStringLiteral("manufacturer")), QStringLiteral("DotTicker"));
        EXPECT_FALSE(device.value(QStringLiteral("sw_version")).toString().isEmpty());
        uniqueIds.insert(configuration.value(QStringLiteral("unique_id")).toString());
        const QString entityId = configuration.value(QStringLiteral("default_entity_id")).toString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1\\.[a-z0-9_]+$").arg(component)).match(entityId).hasMatch()) << entityId.toStdString();
        entityIds.insert(entityId);

        // Everything read from the sign's state, every command to a topic of the sign's own.
        EXPECT_EQ(configuration.value(QStringLiteral("availability_topic")), Topics.SignState(Sign));
        EXPECT_EQ(configuration.value(QStringLiteral("state_topic")), Topics.SignState(Sign));
        if (keys.contains(QStringLiteral("command_topic"))) {
            EXPECT_TRUE(QSet<QString>({Topics.SignChange(Sign), Topics.SignAlert(Sign)})
                            .contains(configuration.value(QStringLiteral("command_topic")).toString()));
        }
    }
    EXPECT_EQ(uniqueIds.size(), EntityCount);
    EXPECT_EQ(entityIds.size(), EntityCount);
}

// Available while the sign's state says online: not after its will, nor
// after the operator's forget empties the topic.
TEST_F(HomeAssistantTest, AvailableWhileTheSignIsOnline)
{
    StartSign();
    const QJsonObject configuration = Configuration(QStringLiteral("switch"), QStringLiteral("running"));
    ASSERT_FALSE(configuration.isEmpty());
    const QString availability = configuration.value(QStringLiteral("availability_template")).toString();
    const QString available = configuration.value(QStringLiteral("payload_available")).toString();
    const QString unavailable = configuration.value(QStringLiteral("payload_not_available")).toString();
    ASSERT_NE(available, unavailable);
    EXPECT_EQ(WaitForRendering(availability, available), available);

    FSign.kill();
    ASSERT_TRUE(FSign.waitForFinished(5000));
    EXPECT_EQ(WaitForRendering(availability, unavailable), unavailable) << State().toStdString();

    ASSERT_EQ(Publish(Topics.SignState(Sign), QByteArray()), QString());
    ASSERT_TRUE(QTest::qWaitFor([this] { return State().isEmpty(); }, 10000));
    EXPECT_EQ(Render(availability, State()), unavailable);
}

// Each command goes out as Home Assistant makes it from the configuration,
// and the entity's state, read back from what the sign publishes, is what was sent.
TEST_F(HomeAssistantTest, EachCommandChangesTheSignAndReadsBack)
{
    struct TCase
    {
        const char* Component;
        const char* Object;
        QString Value;       // the text sent, or the switch's "ON" or "OFF"
    };
    const TCase cases[] = {
        {"text", "lines", QStringLiteral("東京行\nTokyo")},
        {"switch", "running", QStringLiteral("OFF")},
        {"switch", "running", QStringLiteral("ON")},
        {"text", "alert", QStringLiteral("運転見合わせ \"急\"")},
        {"text", "alert", QString()},
        {"text", "lines", QStringLiteral("one line again")},
    };
    StartSign();
    for (const TCase& command : cases) {
        const QJsonObject configuration = Configuration(QLatin1String(command.Component), QLatin1String(command.Object));
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(command.Object), command.Value).toStdString());
        ASSERT_FALSE(configuration.isEmpty());
        QString payload;
        QString expected = command.Value;
        if (QLatin1String(command.Component) == QLatin1String("switch")) {
            const bool on = command.Value == QLatin1String("ON");
            payload = configuration.value(QLatin1String(on ? "payload_on" : "payload_off")).toString();
            expected = configuration.value(QLatin1String(on ? "state_on" : "state_off")).toString();
        } else {
            payload = Render(configuration.value(QStringLiteral("command_template")).toString(), command.Value);
        }
        ASSERT_EQ(Send(configuration.value(QStringLiteral("command_topic")).toString(), payload), QString());
        EXPECT_EQ(WaitForRendering(configuration.value(QStringLiteral("value_template")).toString(), expected), expected)
            << State().toStdString();
    }
    // The sign did it all without a complaint.
    EXPECT_EQ(QJsonDocument::fromJson(State().toUtf8()).object().value(QStringLiteral("error")), QString());
}

// Dimmed, turned off and on again as Home Assistant does it with
// on_command_type "brightness": a brightness alone turns the light on.
TEST_F(HomeAssistantTest, TheLightDimsAndTurnsOff)
{
    StartSign();
    const QJsonObject light = Configuration(QStringLiteral("light"), QStringLiteral("brightness"));
    ASSERT_FALSE(light.isEmpty());
    ASSERT_EQ(light.value(QStringLiteral("on_command_type")), QStringLiteral("brightness"));
    ASSERT_EQ(light.value(QStringLiteral("brightness_scale")), 100);
    const QString onOff = light.value(QStringLiteral("state_value_template")).toString();
    const QString brightness = light.value(QStringLiteral("brightness_value_template")).toString();
    const QString on = light.value(QStringLiteral("payload_on")).toString();
    const QString off = light.value(QStringLiteral("payload_off")).toString();

    // A sign given no brightness is at full.
    EXPECT_EQ(WaitForRendering(onOff, on), on);
    EXPECT_EQ(WaitForRendering(brightness, QStringLiteral("100")), QStringLiteral("100"));

    const QString dim = Render(light.value(QStringLiteral("brightness_command_template")).toString(), QStringLiteral("40"));
    ASSERT_EQ(Send(light.value(QStringLiteral("brightness_command_topic")).toString(), dim), QString());
    EXPECT_EQ(WaitForRendering(brightness, QStringLiteral("40")), QStringLiteral("40")) << State().toStdString();
    EXPECT_EQ(Render(onOff, State()), on);

    ASSERT_EQ(Send(light.value(QStringLiteral("command_topic")).toString(), off), QString());
    EXPECT_EQ(WaitForRendering(onOff, off), off) << State().toStdString();

    ASSERT_EQ(Send(light.value(QStringLiteral("brightness_command_topic")).toString(), dim), QString());
    EXPECT_EQ(WaitForRendering(onOff, on), on) << State().toStdString();
    EXPECT_EQ(Render(brightness, State()), QStringLiteral("40"));
}

TEST_F(HomeAssistantTest, TheLineSensorFollowsTheShow)
{
    StartSign();
    const QString line = Configuration(QStringLiteral("sensor"), QStringLiteral("line")).value(QStringLiteral("value_template")).toString();
    ASSERT_FALSE(line.isEmpty());
    // Two short lines at 20 ms a column: the second comes within seconds.
    EXPECT_EQ(WaitForRendering(line, QStringLiteral("1")), QStringLiteral("1"));
}

// A change goes over the sign's own set until the next set replaces it whole;
// one the sign cannot read changes nothing and says why.
TEST_F(HomeAssistantTest, AChangeGoesOverTheSignsSetUntilTheNextSet)
{
    ASSERT_EQ(Publish(Topics.SignSet(Sign), R"({"lines": ["from the set"], "interval": 30})"), QString());
    StartSign();
    const QJsonObject lines = Configuration(QStringLiteral("text"), QStringLiteral("lines"));
    ASSERT_FALSE(lines.isEmpty());
    const QString linesState = lines.value(QStringLiteral("value_template")).toString();
    ASSERT_EQ(WaitForRendering(linesState, QStringLiteral("from the set")), QStringLiteral("from the set"));

    ASSERT_EQ(Send(Topics.SignChange(Sign), Render(lines.value(QStringLiteral("command_template")).toString(), QStringLiteral("changed"))), QString());
    ASSERT_EQ(WaitForRendering(linesState, QStringLiteral("changed")), QStringLiteral("changed"));
    EXPECT_EQ(QJsonDocument::fromJson(State().toUtf8()).object().value(QStringLiteral("interval")).toInt(), 30);

    // An empty text is no line at all: refused, the lines stay.
    ASSERT_EQ(Send(Topics.SignChange(Sign), Render(lines.value(QStringLiteral("command_template")).toString(), QString())), QString());
    ASSERT_TRUE(QTest::qWaitFor([this] {
        return QJsonDocument::fromJson(State().toUtf8()).object().value(QStringLiteral("error")).toString()
            .startsWith(Topics.SignChange(Sign) + QStringLiteral(": "));
    }, 15000)) << State().toStdString();
    EXPECT_EQ(Render(linesState, State()), QStringLiteral("changed"));

    // The operator's next set replaces the sign's object, the change with it.
    ASSERT_EQ(Publish(Topics.SignSet(Sign), R"({"lines": ["set again"]})"), QString());
    ASSERT_EQ(WaitForRendering(linesState, QStringLiteral("set again")), QStringLiteral("set again"));
    EXPECT_EQ(QJsonDocument::fromJson(State().toUtf8()).object().value(QStringLiteral("interval")).toInt(), 20);
}

// A broker whose ACL lacks the guide's lines: the sign says what the broker
// refused (its last error: the subscription or a configuration), and shows on.
class HomeAssistantWithoutAclTest : public HomeAssistantTest
{
protected:
    HomeAssistantWithoutAclTest() { FWithAcl = false; }
};

TEST_F(HomeAssistantWithoutAclTest, TheSignSaysWhatTheBrokerRefused)
{
    ASSERT_EQ(Publish(Topics.SignSet(Sign), R"({"lines": ["from the set"]})"), QString());
    StartSign();
    QJsonObject state;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        state = Retained(Topics.SignState(Sign));
        const QString error = state.value(QStringLiteral("error")).toString();
        return error.contains(QStringLiteral("cannot subscribe to ") + Topics.SignChange(Sign))
            || error.contains(QStringLiteral("the broker refused Home Assistant's configuration on homeassistant/"));
    }, 15000)) << QJsonDocument(state).toJson().constData();
    EXPECT_TRUE(state.value(QStringLiteral("online")).toBool());
    EXPECT_EQ(state.value(QStringLiteral("lines")), QJsonArray{QStringLiteral("from the set")});
}

} // namespace
