#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QTime>

// When a sign dims for the night, and how far. The night runs from From to
// Until in the local time of a zone, across midnight when Until comes first:
// {"from": "23:00", "until": "05:30", "brightness": 10, "timeZone": "Asia/Tokyo"}.
// It is a function of the clock alone, so signs that share a schedule dim
// together whenever each was started.
struct TNightSchedule
{
    QTime From;             // the night's first minute, local time
    QTime Until;            // the first minute after it, local time; not From
    int Brightness = 0;     // percent, 0 to 100, for the night
    QByteArray TimeZone;    // an IANA zone ("Asia/Tokyo"); empty for the system's

    // The schedule a "night" object gives. Throws TFleetError, naming the
    // field ("night.from: ..."), for one that is not an object of these
    // fields, all but timeZone given, or for a time that is not HH:MM, a
    // brightness outside 0 to 100 or a zone this system does not know.
    static TNightSchedule FromJson(const QJsonValue& Night);
    // The same as the command line gives it: Option names the options in
    // messages ("--night-from"). TimeZone may be empty.
    static TNightSchedule FromText(const QString& From, const QString& Until, const QString& Brightness,
                                   const QString& TimeZone, const QString& OptionPrefix);
    QJsonObject ToJson() const;

    // Whether the instant, in milliseconds since 1970 UTC, lies in the night:
    // its local time is From or later and before Until.
    bool IsNight(qint64 Milliseconds) const;
    // The first instant after Milliseconds at which the night may begin or
    // end: the next From or Until on the local clock, or a change of the
    // zone's offset (daylight saving time), which moves the local clock.
    qint64 NextChange(qint64 Milliseconds) const;

    bool operator==(const TNightSchedule& Other) const = default;
};
