#pragma once

#include "NightSchedule.h"

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>
#include <optional>

// What a sign should show, as far as one message says: every field is
// optional, and a field not given leaves the one beneath it in force. The
// JSON form is what the set topics carry:
//   {"lines": ["東京行", "Tokyo"], "litColor": "#FF3000", "speed": 25, "running": true}
struct TSignState
{
    std::optional<QStringList> Lines;    // at least one line; "lines" or "text" (line breaks part lines)
    std::optional<quint32> LitColor;     // 0xRRGGBB; "litColor": "#RRGGBB"
    std::optional<quint32> UnlitColor;   // "unlitColor"
    std::optional<quint32> GapColor;     // "gapColor"
    std::optional<int> Interval;         // milliseconds per dot column, 10 to 655350; "interval", or "speed" in columns a second
    std::optional<int> Rows;             // dot rows, 1 to 100
    std::optional<bool> Looping;
    std::optional<bool> Running;
    std::optional<qint64> Epoch;         // clock mode's start, milliseconds since 1970 UTC; ISO 8601 with a zone or a number
    std::optional<int> ChainOffset;      // dot columns, 0 to 1,000,000; "chainOffset"
    std::optional<QString> Font;         // a font family or dot face, or a font file's absolute path outside /proc, /sys and /dev
    std::optional<int> Spacing;          // blank dot columns after each line, 0 to 1000
    std::optional<int> Brightness;       // percent of full brightness, 0 to 100; "brightness"
    std::optional<TNightSchedule> Night; // when the sign dims, and how far; "night"

    // The state a message holds. Throws TFleetError, with a message naming the
    // field, for a payload that is not a JSON object of these fields with
    // values of the right type and range, or that is larger than 1 MiB.
    static TSignState FromJson(const QByteArray& Payload);
    // The fields given, in the form FromJson reads ("interval", never "speed").
    QJsonObject ToJson() const;
    // Every field Other gives replaces this one's.
    void Override(const TSignState& Other);

    bool operator==(const TSignState& Other) const = default;
};
