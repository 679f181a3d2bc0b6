#include "HomeAssistant.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Home Assistant renders these with Jinja: value is the payload, value_json
// the payload parsed, undefined when it is no JSON (an empty retained message
// after the operator's forget).
const char* const Availability = "{{ 'online' if value_json is defined and value_json.online else 'offline' }}";
const char* const LinesState = "{{ value_json.lines | join('\\n') }}";
const char* const LinesCommand = "{\"text\": {{ value | tojson }}}";
const char* const AlertState = "{{ value_json.alert }}";
// An empty text ends the alert on show: the sign reads an empty alert message so.
const char* const AlertCommand = "{% if value %}{\"text\": {{ value | tojson }}}{% endif %}";
const char* const RunningState = "{{ 'ON' if value_json.running else 'OFF' }}";
const char* const LineState = "{{ value_json.line }}";
// The light is on while the sign's brightness, 0 to 100, is above 0; a sign
// that never had one given is at full brightness. Home Assistant turns it on
// by sending a brightness alone (its last one, else full), and reads on and
// off as the payloads it sends.
const char* const LightOff = "{\"brightness\": 0}";
const char* const LightState = "{{ 'ON' if (value_json.brightness | default(100)) > 0 else '{\"brightness\": 0}' }}";
const char* const BrightnessState = "{{ value_json.brightness | default(100) }}";
const char* const BrightnessCommand = "{\"brightness\": {{ value }}}";

bool IsNodeCharacter(char Character)
{
    return (Character >= 'a' && Character <= 'z') || (Character >= 'A' && Character <= 'Z')
        || (Character >= '0' && Character <= '9') || Character == '-';
}

QString EntitySlug(const QString& Node)
{
    return Node.toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
}

} // namespace

THomeAssistant::THomeAssistant(const QString& DiscoveryPrefix, const TTopics& Topics, const QString& SignId,
                               const QString& Version)
    : FPrefix(DiscoveryPrefix)
    , FTopics(Topics)
    , FSignId(SignId)
    , FVersion(Version)
{
    TTopics::CheckPrefix(DiscoveryPrefix, QStringLiteral("discovery prefix"));
    TTopics::CheckName(SignId, QStringLiteral("sign"));
}

QString THomeAssistant::NodeId(const QString& SignId)
{
    // Home Assistant takes only [a-zA-Z0-9_-] in these levels; _ escapes the
    // rest, so two sign ids never share a node.
    QString node;
    for (const char byte : SignId.toUtf8()) {
        if (IsNodeCharacter(byte))
            node += QLatin1Char(byte);
        else
            node += QStringLiteral("_%1").arg(static_cast<quint8>(byte), 2, 16, QLatin1Char('0'));
    }
    return node;
}

QList<THomeAssistant::TMessage> THomeAssistant::Configurations() const
{
    const QString state = FTopics.SignState(FSignId);
    const QString change = FTopics.SignChange(FSignId);

    QJsonObject lines = Entity(QStringLiteral("text"), QStringLiteral("lines"), QStringLiteral("Lines"));
    lines.insert(QStringLiteral("icon"), QStringLiteral("mdi:dots-grid"));
    lines.insert(QStringLiteral("state_topic"), state);
    lines.insert(QStringLiteral("value_template"), QLatin1String(LinesState));
    lines.insert(QStringLiteral("command_topic"), change);
    lines.insert(QStringLiteral("command_template"), QLatin1String(LinesCommand));
    // Home Assistant keeps no longer state.
    lines.insert(QStringLiteral("max"), 255);

    QJsonObject alert = Entity(QStringLiteral("text"), QStringLiteral("alert"), QStringLiteral("Alert"));
    alert.insert(QStringLiteral("icon"), QStringLiteral("mdi:alert"));
    alert.insert(QStringLiteral("state_topic"), state);
    alert.insert(QStringLiteral("value_template"), QLatin1String(AlertState));
    alert.insert(QStringLiteral("command_topic"), FTopics.SignAlert(FSignId));
    alert.insert(QStringLiteral("command_template"), QLatin1String(AlertCommand));
    alert.insert(QStringLiteral("max"), 255);

    QJsonObject running = Entity(QStringLiteral("switch"), QStringLiteral("running"), QStringLiteral("Running"));
    running.insert(QStringLiteral("icon"), QStringLiteral("mdi:play-pause"));
    running.insert(QStringLiteral("state_topic"), state);
    running.insert(QStringLiteral("value_template"), QLatin1String(RunningState));
    running.insert(QStringLiteral("state_on"), QStringLiteral("ON"));
    running.insert(QStringLiteral("state_off"), QStringLiteral("OFF"));
    running.insert(QStringLiteral("command_topic"), change);
    running.insert(QStringLiteral("payload_on"), QStringLiteral(R"({"running": true})"));
    running.insert(QStringLiteral("payload_off"), QStringLiteral(R"({"running": false})"));

    QJsonObject line = Entity(QStringLiteral("sensor"), QStringLiteral("line"), QStringLiteral("Line on show"));
    line.insert(QStringLiteral("icon"), QStringLiteral("mdi:format-list-numbered"));
    line.insert(QStringLiteral("state_topic"), state);
    line.insert(QStringLiteral("value_template"), QLatin1String(LineState));

    QJsonObject light = Entity(QStringLiteral("light"), QStringLiteral("brightness"), QStringLiteral("Brightness"));
    light.insert(QStringLiteral("schema"), QStringLiteral("default"));
    light.insert(QStringLiteral("state_topic"), state);
    light.insert(QStringLiteral("state_value_template"), QLatin1String(LightState));
    light.insert(QStringLiteral("command_topic"), change);
    light.insert(QStringLiteral("payload_on"), QStringLiteral("ON"));
    light.insert(QStringLiteral("payload_off"), QLatin1String(LightOff));
    light.insert(QStringLiteral("on_command_type"), QStringLiteral("brightness"));
    light.insert(QStringLiteral("brightness_state_topic"), state);
    light.insert(QStringLiteral("brightness_value_template"), QLatin1String(BrightnessState));
    light.insert(QStringLiteral("brightness_command_topic"), change);
    light.insert(QStringLiteral("brightness_command_template"), QLatin1String(BrightnessCommand));
    light.insert(QStringLiteral("brightness_scale"), 100);

    const QString node = NodeId(FSignId);
    const auto message = [&](const QString& Component, const QString& Object, const QJsonObject& Configuration) {
        return TMessage{QStringLiteral("%1/%2/%3/%4/config").arg(FPrefix, Component, node, Object),
                        QJsonDocument(Configuration).toJson(QJsonDocument::Compact)};
    };
    return {message(QStringLiteral("text"), QStringLiteral("lines"), lines),
            message(QStringLiteral("text"), QStringLiteral("alert"), alert),
            message(QStringLiteral("switch"), QStringLiteral("running"), running),
            message(QStringLiteral("sensor"), QStringLiteral("line"), line),
            message(QStringLiteral("light"), QStringLiteral("brightness"), light)};
}

QJsonObject THomeAssistant::Entity(const QString& Component, const QString& Object, const QString& Name) const
{
    // Every entity belongs to the sign's device and is there while the sign
    // is online: its state says so, and its will says otherwise.
    const QString node = NodeId(FSignId);
    const QJsonObject device{
        {QStringLiteral("identifiers"), QJsonArray{QStringLiteral("dotticker_") + node}},
        {QStringLiteral("name"), FSignId},
        {QStringLiteral("manufacturer"), QStringLiteral("DotTicker")},
        {QStringLiteral("model"), QStringLiteral("dotticker-sign")},
        {QStringLiteral("sw_version"), FVersion},
    };
    return QJsonObject{
        {QStringLiteral("name"), Name},
        {QStringLiteral("unique_id"), QStringLiteral("dotticker_%1_%2").arg(node, Object)},
        // Home Assistant's entity ids are lower case letters, digits and _; it
        // adds a number to one already taken.
        {QStringLiteral("default_entity_id"), QStringLiteral("%1.dotticker_%2_%3").arg(Component, EntitySlug(node), Object)},
        {QStringLiteral("device"), device},
        {QStringLiteral("availability_topic"), FTopics.SignState(FSignId)},
        {QStringLiteral("availability_template"), QLatin1String(Availability)},
        {QStringLiteral("payload_available"), QStringLiteral("online")},
        {QStringLiteral("payload_not_available"), QStringLiteral("offline")},
    };
}
