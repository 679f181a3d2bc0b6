/*
 * Reads and checks the fields of the sign's JSON messages one at a time. Object parses a payload
 * after a size cap, and CheckNames refuses any field it does not know. Each reader looks up its
 * field and returns nothing when the field is absent. When the value is wrong, the reader calls
 * Wrong, which throws TFleetError with the field's name, what was expected and a short, one-line
 * Describe of the value. ColorName and EpochName write values back in the forms that Color and
 * Epoch read.
 */
#include "JsonFields.h"

#include "FleetError.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <cmath>

namespace JsonFields {

namespace {

// The range of an interval in milliseconds per dot column. Interval also takes its speed bound
// from ShortestInterval: 1000 / 10 gives at most 100 columns a second.
constexpr int ShortestInterval = 10;
constexpr int LongestInterval = 655350;
// The last millisecond of the year 9999, the end of ISO 8601's four-digit years.
constexpr qint64 LatestEpoch = 253402300799999;

// What a wrong value was, for an error message: short, and on one line.
QString Describe(const QJsonValue& Value)
{
    // Each JSON type gets a short form. Undefined breaks out of the switch and becomes "nothing".
    // A 50-character string is cut to 40 characters plus an ellipsis, and only then are its line
    // breaks turned into spaces.
    switch (Value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return Value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // Seventeen significant digits show the exact double: 0.1 shows as 0.10000000000000001.
        return QString::number(Value.toDouble(), 'g', 17);
    case QJsonValue::String: {
        QString text = Value.toString();
        if (text.size() > 40)
            text = text.left(40) + QStringLiteral("…");
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return QStringLiteral("\"%1\"").arg(text);
    }
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// It never returns, so callers need no value after it. It gives messages such as: interval:
// expected a whole number from 10 to 655350, got 5.
[[noreturn]] void Wrong(const char* Name, const QString& Expected, const QJsonValue& Value)
{
    throw TFleetError(QStringLiteral("%1: expected %2, got %3").arg(QLatin1String(Name), Expected, Describe(Value)));
}

// Shared by Integer and Interval. Expected is used only in the message, when the field is there
// but is not a number.
std::optional<double> Number(const QJsonObject& Object, const char* Name, const QString& Expected)
{
    const QJsonValue value = Object.value(QLatin1String(Name));
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isDouble())
        Wrong(Name, Expected, value);
    return value.toDouble();
}

QString WholeNumbers(qint64 Minimum, qint64 Maximum)
{
    return QStringLiteral("a whole number from %1 to %2").arg(Minimum).arg(Maximum);
}

} // namespace

QJsonObject Object(const QByteArray& Payload)
{
    // The size is checked before parsing, so a payload over PayloadLimit is never parsed.
    if (Payload.size() > PayloadLimit)
        throw TFleetError(QStringLiteral("the message is larger than 1 MiB"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(Payload, &error);
    if (error.error != QJsonParseError::NoError)
        throw TFleetError(QStringLiteral("not JSON: %1 at byte %2").arg(error.errorString()).arg(error.offset));
    // An array or a bare value parses without error but is still refused here.
    if (!document.isObject())
        throw TFleetError(QStringLiteral("expected a JSON object"));
    return document.object();
}

// The names are compared exactly and with case. The unknown name is cut to 40 characters in the
// message.
void CheckNames(const QJsonObject& Object, std::initializer_list<const char*> Known)
{
    for (auto field = Object.begin(); field != Object.end(); ++field) {
        const QString name = field.key();
        if (std::none_of(Known.begin(), Known.end(), [&name](const char* known) { return name == QLatin1String(known); }))
            throw TFleetError(QStringLiteral("unknown field \"%1\"").arg(name.left(40)));
    }
}

std::optional<bool> Boolean(const QJsonObject& Object, const char* Name)
{
    const QJsonValue value = Object.value(QLatin1String(Name));
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isBool())
        Wrong(Name, QStringLiteral("true or false"), value);
    return value.toBool();
}

std::optional<qint64> Integer(const QJsonObject& Object, const char* Name, qint64 Minimum, qint64 Maximum)
{
    // The message is built before the lookup because both the type check in Number and the range
    // check below use it.
    const QString expected = WholeNumbers(Minimum, Maximum);
    const std::optional<double> number = Number(Object, Name, expected);
    if (!number)
        return std::nullopt;
    // Compared as doubles first: a huge number does not fit the integer type.
    if (*number != std::floor(*number) || *number < double(Minimum) || *number > double(Maximum))
        Wrong(Name, expected, *number);
    // The cast cannot overflow here: by now the value is whole and within Minimum to Maximum. For
    // example, 12.5 fails the floor test and 1e300 fails the maximum, both before the cast.
    return static_cast<qint64>(*number);
}

// The length is QString::size, which counts UTF-16 units, so a character outside the Basic
// Multilingual Plane counts as two. An empty string is refused like a wrong type.
std::optional<QString> Text(const QJsonObject& Object, const char* Name, qsizetype MaximumLength)
{
    const QJsonValue value = Object.value(QLatin1String(Name));
    if (value.isUndefined())
        return std::nullopt;
    const QString expected = QStringLiteral("a string of 1 to %1 characters").arg(MaximumLength);
    if (!value.isString() || value.toString().isEmpty() || value.toString().size() > MaximumLength)
        Wrong(Name, expected, value);
    return value.toString();
}

std::optional<quint32> Color(const QJsonObject& Object, const char* Name)
{
    const QJsonValue value = Object.value(QLatin1String(Name));
    if (value.isUndefined())
        return std::nullopt;
    // The pattern is anchored and demands exactly six hex digits, so the toUInt below cannot fail.
    // For example, "#00ff80" gives 0x00FF80. The pattern is built once, on the first call.
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!value.isString() || !pattern.match(value.toString()).hasMatch())
        Wrong(Name, QStringLiteral("a colour as \"#RRGGBB\""), value);
    return value.toString().mid(1).toUInt(nullptr, 16);
}

std::optional<QStringList> Lines(const QJsonObject& Object)
{
    const QJsonValue lines = Object.value(QLatin1String("lines"));
    const QJsonValue text = Object.value(QLatin1String("text"));
    if (!lines.isUndefined() && !text.isUndefined())
        throw TFleetError(QStringLiteral("give \"lines\" or \"text\", not both"));

    QStringList result;
    if (!text.isUndefined()) {
        if (!text.isString() || text.toString().isEmpty())
            Wrong("text", QStringLiteral("a string that is not empty"), text);
        // Splitting keeps empty lines: "a\n\nb" gives ["a", "", "b"], and "a\n" gives ["a", ""].
        result = text.toString().split(QLatin1Char('\n'));
    } else if (!lines.isUndefined()) {
        if (!lines.isArray() || lines.toArray().isEmpty())
            Wrong("lines", QStringLiteral("an array of at least one string"), lines);
        const QJsonArray array = lines.toArray();
        for (qsizetype index = 0; index < array.size(); ++index) {
            if (!array.at(index).isString()) {
                // The element's name, such as lines[2], lives in this QByteArray. It lasts until
                // Wrong throws, so the pointer stays valid for the message.
                const QByteArray name = QStringLiteral("lines[%1]").arg(index).toUtf8();
                Wrong(name.constData(), QStringLiteral("a string"), array.at(index));
            }
            result.append(array.at(index).toString());
        }
    } else {
        return std::nullopt;
    }
    // Every line is checked for length, whichever of the two fields gave it. The message counts
    // lines from 1.
    for (qsizetype index = 0; index < result.size(); ++index)
        if (result.at(index).size() > LineLimit)
            throw TFleetError(QStringLiteral("line %1 is longer than 1,000,000 characters").arg(index + 1));
    return result;
}

std::optional<int> Interval(const QJsonObject& Object)
{
    const bool hasInterval = Object.contains(QLatin1String("interval"));
    const bool hasSpeed = Object.contains(QLatin1String("speed"));
    if (hasInterval && hasSpeed)
        throw TFleetError(QStringLiteral("give \"interval\" or \"speed\", not both"));
    if (hasInterval)
        return static_cast<int>(*Integer(Object, "interval", ShortestInterval, LongestInterval));
    // A speed is the interval's inverse; it must give an interval in the same range.
    const QString expected = QStringLiteral("dot columns a second, more than 0 and at most 100");
    const std::optional<double> speed = Number(Object, "speed", expected);
    if (!speed)
        return std::nullopt;
    // The test !(speed > 0) refuses 0 and negative speeds. A speed above 100 would give an
    // interval under 10 ms.
    if (!(*speed > 0) || *speed > 1000.0 / ShortestInterval)
        Wrong("speed", expected, *speed);
    // The speed is rounded to whole milliseconds, then capped. Speed 30 gives 1000 / 30 = 33.3, so
    // 33; speed 100 gives 10; speed 0.001 gives 1,000,000, which is capped to 655350.
    return static_cast<int>(std::min<double>(std::round(1000.0 / *speed), LongestInterval));
}

std::optional<qint64> Epoch(const QJsonObject& Object)
{
    const QJsonValue value = Object.value(QLatin1String("epoch"));
    if (value.isUndefined())
        return std::nullopt;
    if (value.isDouble())
        return Integer(Object, "epoch", 0, LatestEpoch);
    const QString expected = QStringLiteral("an ISO 8601 time with its zone (\"2026-12-14T09:00:00Z\") "
                                            "or milliseconds since 1970");
    if (!value.isString())
        Wrong("epoch", expected, value);
    const QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    // A time without a zone would mean something else on each sign.
    if (!time.isValid() || time.timeSpec() == Qt::LocalTime)
        Wrong("epoch", expected, value);
    // The instant is checked again after parsing: a time before 1970, or an offset that moves it
    // past year 9999, is refused.
    const qint64 milliseconds = time.toMSecsSinceEpoch();
    if (milliseconds < 0 || milliseconds > LatestEpoch)
        Wrong("epoch", expected, value);
    return milliseconds;
}

std::optional<QString> Font(const QJsonObject& Object)
{
    const std::optional<QString> font = Text(Object, "font", 100);
    // A value without a slash is a family or a dot face and passes as it is.
    if (!font || !font->contains(QLatin1Char('/')))
        return font;
    // A relative path means another file on each machine that reads it, and
    // from a service's working directory, /, "proc/…" is the kernel's.
    if (!QDir::isAbsolutePath(*font))
        Wrong("font", QStringLiteral("a font family, a dot face or a font file's absolute path"), *font);
    // The kernel's files are not fonts, and reading some never ends.
    const QString path = QDir::cleanPath(*font);
    // Both the cleaned path and its canonical path are checked. cleanPath turns "/tmp/../proc/x"
    // into "/proc/x", and the canonical path follows links. For a file that does not exist,
    // canonicalFilePath is empty and matches no prefix. Because the prefix test adds a slash,
    // "/devices/a.ttf" does not count as /dev.
    for (const QString& place : {path, QFileInfo(path).canonicalFilePath()})
        for (const QLatin1String system : {QLatin1String("/proc"), QLatin1String("/sys"), QLatin1String("/dev")})
            if (place == system || place.startsWith(system + QLatin1Char('/')))
                throw TFleetError(QStringLiteral("font: \"%1\" lies in /proc, /sys or /dev, which hold no font files").arg(*font));
    return font;
}

QString ColorName(quint32 Rgb)
{
    // Only the low 24 bits are kept, padded to six hex digits and written in upper case: 0x00ff80
    // gives "#00FF80".
    return QStringLiteral("#%1").arg(Rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

QString EpochName(qint64 Milliseconds)
{
    // The time is shown in UTC, so it ends in Z: 0 gives "1970-01-01T00:00:00.000Z".
    return QDateTime::fromMSecsSinceEpoch(Milliseconds, Qt::UTC).toString(Qt::ISODateWithMs);
}

} // namespace JsonFields
