/*
 * Reads a night schedule from a JSON "night" object or from command-line text. Both paths go
 * through ReadTime and ReadZone, so they accept the same times and zones, and ToJson writes the
 * schedule back. IsNight and NextChange work on the local clock of the schedule's zone, where an
 * empty zone means the system's.
 */
#include "NightSchedule.h"

#include "FleetError.h"
#include "JsonFields.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <optional>

namespace {

QTimeZone Zone(const QByteArray& Name)
{
    return Name.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(Name);
}

// "HH:MM" from 00:00 to 23:59; Name names it in the message.
QTime ReadTime(const QString& Text, const QString& Name)
{
    // Only times from 00:00 to 23:59 are valid, so "24:00" and "12:60" are refused. The seconds
    // are always zero, so schedules compare at minute resolution.
    const QTime time = QTime::fromString(Text, QStringLiteral("HH:mm"));
    if (!time.isValid())
        throw TFleetError(QStringLiteral("%1: \"%2\" is not a time: expected HH:MM, 00:00 to 23:59").arg(Name, Text));
    return time;
}

QByteArray ReadZone(const QString& Text, const QString& Name)
{
    const QByteArray zone = Text.toUtf8();
    // The zone id is checked against the zones this system's time zone database knows.
    if (!QTimeZone::isTimeZoneIdAvailable(zone))
        throw TFleetError(QStringLiteral("%1: \"%2\" is not a time zone this system knows, such as \"Asia/Tokyo\"").arg(Name, Text));
    return zone;
}

} // namespace

TNightSchedule TNightSchedule::FromJson(const QJsonValue& Night)
{
    if (!Night.isObject())
        throw TFleetError(QStringLiteral("night: expected an object of from, until, brightness and timeZone"));
    const QJsonObject object = Night.toObject();
    // The error from CheckNames is thrown again with the "night: " prefix added.
    try {
        JsonFields::CheckNames(object, {"from", "until", "brightness", "timeZone"});
    } catch (const TFleetError& error) {
        throw TFleetError(QStringLiteral("night: %1").arg(QString::fromUtf8(error.what())));
    }
    // The checks run in order: shape, unknown names, missing fields, string types, then values.
    // Each message therefore names the first fault in that order.
    for (const char* name : {"from", "until", "brightness"})
        if (!object.contains(QLatin1String(name)))
            throw TFleetError(QStringLiteral("night.%1: missing; a night gives from, until and brightness").arg(QLatin1String(name)));
    for (const char* name : {"from", "until", "timeZone"})
        if (object.contains(QLatin1String(name)) && !object.value(QLatin1String(name)).isString())
            throw TFleetError(QStringLiteral("night.%1: expected a string").arg(QLatin1String(name)));
    TNightSchedule night;
    night.From = ReadTime(object.value(QLatin1String("from")).toString(), QStringLiteral("night.from"));
    night.Until = ReadTime(object.value(QLatin1String("until")).toString(), QStringLiteral("night.until"));
    if (night.Until == night.From)
        throw TFleetError(QStringLiteral("night.until: the same as night.from; a night lasts a minute at least"));
    try {
        // The dereference is sound because brightness was checked to be present above. Integer's
        // message begins with "brightness: ", so the prefix makes it "night.brightness: ...".
        night.Brightness = static_cast<int>(*JsonFields::Integer(object, "brightness", 0, 100));
    } catch (const TFleetError& error) {
        throw TFleetError(QStringLiteral("night.%1").arg(QString::fromUtf8(error.what())));
    }
    if (object.contains(QLatin1String("timeZone")))
        night.TimeZone = ReadZone(object.value(QLatin1String("timeZone")).toString(), QStringLiteral("night.timeZone"));
    return night;
}

TNightSchedule TNightSchedule::FromText(const QString& From, const QString& Until, const QString& Brightness,
                                        const QString& TimeZone, const QString& OptionPrefix)
{
    TNightSchedule night;
    night.From = ReadTime(From, OptionPrefix + QStringLiteral("from"));
    night.Until = ReadTime(Until, OptionPrefix + QStringLiteral("until"));
    if (night.Until == night.From)
        throw TFleetError(QStringLiteral("%1until: the same as %1from; a night lasts a minute at least").arg(OptionPrefix));
    bool isNumber = false;
    // toInt sets isNumber to false for text that is not a whole number, such as "ten" or "10.5".
    night.Brightness = Brightness.toInt(&isNumber);
    if (!isNumber || night.Brightness < 0 || night.Brightness > 100)
        throw TFleetError(QStringLiteral("%1brightness: expected a whole number from 0 to 100, got '%2'").arg(OptionPrefix, Brightness));
    if (!TimeZone.isEmpty())
        night.TimeZone = ReadZone(TimeZone, OptionPrefix + QStringLiteral("time-zone"));
    return night;
}

QJsonObject TNightSchedule::ToJson() const
{
    QJsonObject object{{QStringLiteral("from"), From.toString(QStringLiteral("HH:mm"))},
                       {QStringLiteral("until"), Until.toString(QStringLiteral("HH:mm"))},
                       {QStringLiteral("brightness"), Brightness}};
    // An empty zone is left out, so FromJson reads the written object back as an equal schedule.
    if (!TimeZone.isEmpty())
        object.insert(QStringLiteral("timeZone"), QString::fromUtf8(TimeZone));
    return object;
}

bool TNightSchedule::IsNight(qint64 Milliseconds) const
{
    const QTime local = QDateTime::fromMSecsSinceEpoch(Milliseconds, Zone(TimeZone)).time();
    // For 08:00 to 18:00, 08:00 is night and 18:00 is not.
    if (From < Until)
        return local >= From && local < Until;
    // Across midnight.
    return local >= From || local < Until;
}

qint64 TNightSchedule::NextChange(qint64 Milliseconds) const
{
    const QTimeZone zone = Zone(TimeZone);
    // Yesterday, today and tomorrow are taken by the zone's date at Milliseconds. At least one
    // From and one Until among these lie after the instant.
    const QDate today = QDateTime::fromMSecsSinceEpoch(Milliseconds, zone).date();
    std::optional<qint64> next;
    const auto consider = [&](qint64 Instant) {
        if (Instant > Milliseconds && (!next || Instant < *next))
            next = Instant;
    };
    // A local time on a day a zone's offset changes may come twice, or not
    // at all: each instant within an hour of the one Qt gives whose local
    // time is the one asked for, and the change of offset itself, when the
    // local clock jumps past it.
    for (int day = -1; day <= 1; ++day) {
        for (const QTime& time : {From, Until}) {
            const qint64 instant = QDateTime(today.addDays(day), time, zone).toMSecsSinceEpoch();
            // Only the instants whose local time equals the time asked for are kept. For example,
            // with From at 23:00 and the clock at 22:00 local, today's 23:00 is the candidate.
            for (const qint64 shift : {-3600000LL, -1800000LL, 0LL, 1800000LL, 3600000LL}) {
                const QDateTime local = QDateTime::fromMSecsSinceEpoch(instant + shift, zone);
                if (local.time() == time)
                    consider(instant + shift);
            }
        }
    }
    // The zone's next change of offset counts as a change too, because it moves the local clock
    // against the schedule.
    const QTimeZone::OffsetData change = zone.nextTransition(QDateTime::fromMSecsSinceEpoch(Milliseconds, QTimeZone::utc()));
    if (change.atUtc.isValid())
        consider(change.atUtc.toMSecsSinceEpoch());
    // Every day has a From: there is always a next one.
    return next.value_or(Milliseconds + 24 * 3600000LL);
}
