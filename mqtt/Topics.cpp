#include "Topics.h"

#include "FleetError.h"
#include "MqttString.h"

namespace {

// Whether Text can be part of a topic a client publishes to: no wildcard, and
// nothing MQTT does not take.
bool IsTopicText(const QString& Text)
{
    return !Text.contains(QLatin1Char('+')) && !Text.contains(QLatin1Char('#')) && MqttString::IsValid(Text);
}

} // namespace

TTopics::TTopics(const QString& Prefix)
    : FPrefix(Prefix)
{
    CheckPrefix(Prefix, QStringLiteral("topic prefix"));
}

QString TTopics::GroupSet(const QString& Group) const
{
    return Topic(QStringLiteral("group"), Group, QStringLiteral("set"));
}

QString TTopics::GroupAlert(const QString& Group) const
{
    return Topic(QStringLiteral("group"), Group, QStringLiteral("alert"));
}

QString TTopics::SignSet(const QString& Sign) const
{
    return Topic(QStringLiteral("sign"), Sign, QStringLiteral("set"));
}

QString TTopics::SignAlert(const QString& Sign) const
{
    return Topic(QStringLiteral("sign"), Sign, QStringLiteral("alert"));
}

QString TTopics::SignChange(const QString& Sign) const
{
    return Topic(QStringLiteral("sign"), Sign, QStringLiteral("change"));
}

QString TTopics::SignState(const QString& Sign) const
{
    return Topic(QStringLiteral("sign"), Sign, QStringLiteral("state"));
}

QString TTopics::AllSignStates() const
{
    return FPrefix + QStringLiteral("/sign/+/state");
}

QString TTopics::SignOfState(const QString& Topic) const
{
    const QString head = FPrefix + QStringLiteral("/sign/");
    const QString tail = QStringLiteral("/state");
    if (!Topic.startsWith(head) || !Topic.endsWith(tail) || Topic.size() <= head.size() + tail.size())
        return {};
    const QString sign = Topic.mid(head.size(), Topic.size() - head.size() - tail.size());
    return sign.contains(QLatin1Char('/')) ? QString() : sign;
}

void TTopics::CheckName(const QString& Name, const QString& What)
{
    if (Name.isEmpty() || Name.size() > 100 || Name.contains(QLatin1Char('/')) || !IsTopicText(Name))
        throw TFleetError(QStringLiteral("%1 name \"%2\": expected 1 to 100 characters without /, +, #, control "
                                         "characters or noncharacters")
                              .arg(What, MqttString::Shown(Name.left(100))));
}

void TTopics::CheckPrefix(const QString& Prefix, const QString& What)
{
    // A topic that starts with $ is the broker's own ($SYS).
    if (Prefix.isEmpty() || !IsTopicText(Prefix) || Prefix.startsWith(QLatin1Char('/')) || Prefix.endsWith(QLatin1Char('/'))
        || Prefix.startsWith(QLatin1Char('$')))
        throw TFleetError(QStringLiteral("%1 \"%2\": expected one or more topic levels without +, #, control "
                                         "characters or noncharacters, not starting with $ or /, not ending with /")
                              .arg(What, MqttString::Shown(Prefix.left(100))));
}

QString TTopics::Topic(const QString& Kind, const QString& Name, const QString& Leaf) const
{
    CheckName(Name, Kind);
    return FPrefix + QLatin1Char('/') + Kind + QLatin1Char('/') + Name + QLatin1Char('/') + Leaf;
}
