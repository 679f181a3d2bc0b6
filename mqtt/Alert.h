#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>
#include <optional>

// A message that pre-empts a sign's show for a number of seconds, in its own
// text, colours and speed; what it does not give, the show's settings give.
//   {"text": "運転見合わせ", "litColor": "#FF0000", "speed": 40, "seconds": 30}
struct TAlert
{
    QStringList Lines;                   // "lines" or "text", required
    std::optional<quint32> LitColor;     // 0xRRGGBB
    std::optional<quint32> UnlitColor;
    std::optional<quint32> GapColor;
    std::optional<int> Interval;         // "interval" in milliseconds or "speed" in columns a second
    int Seconds = 10;                    // 1 to 86400

    // Throws TFleetError for a payload that is not such an object.
    static TAlert FromJson(const QByteArray& Payload);
    QJsonObject ToJson() const;

    bool operator==(const TAlert& Other) const = default;
};
