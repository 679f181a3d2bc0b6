#include "Alert.h"

#include "FleetError.h"
#include "JsonFields.h"

#include <QJsonArray>

TAlert TAlert::FromJson(const QByteArray& Payload)
{
    const QJsonObject object = JsonFields::Object(Payload);
    JsonFields::CheckNames(object, {"lines", "text", "litColor", "unlitColor", "gapColor", "interval", "speed", "seconds"});
    TAlert alert;
    const std::optional<QStringList> lines = JsonFields::Lines(object);
    if (!lines)
        throw TFleetError(QStringLiteral("an alert needs \"text\" or \"lines\""));
    alert.Lines = *lines;
    alert.LitColor = JsonFields::Color(object, "litColor");
    alert.UnlitColor = JsonFields::Color(object, "unlitColor");
    alert.GapColor = JsonFields::Color(object, "gapColor");
    alert.Interval = JsonFields::Interval(object);
    alert.Seconds = static_cast<int>(JsonFields::Integer(object, "seconds", 1, 86400).value_or(alert.Seconds));
    return alert;
}

QJsonObject TAlert::ToJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("lines"), QJsonArray::fromStringList(Lines));
    if (LitColor)
        object.insert(QStringLiteral("litColor"), JsonFields::ColorName(*LitColor));
    if (UnlitColor)
        object.insert(QStringLiteral("unlitColor"), JsonFields::ColorName(*UnlitColor));
    if (GapColor)
        object.insert(QStringLiteral("gapColor"), JsonFields::ColorName(*GapColor));
    if (Interval)
        object.insert(QStringLiteral("interval"), *Interval);
    object.insert(QStringLiteral("seconds"), Seconds);
    return object;
}
