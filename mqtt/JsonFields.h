#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>
#include <initializer_list>
#include <optional>

// Reads the fields of a JSON object one by one, each checked for its type and
// range. Every reader returns nothing for a field that is not there and
// throws TFleetError, naming the field, for one that is wrong.
namespace JsonFields {

// The largest payload taken: a sign's lines and settings fit in far less.
constexpr qsizetype PayloadLimit = 1024 * 1024;
// The longest line, as in a lines file.
constexpr qsizetype LineLimit = 1000000;

// Payload parsed as one JSON object.
QJsonObject Object(const QByteArray& Payload);
// Throws for a field whose name is not in Known.
void CheckNames(const QJsonObject& Object, std::initializer_list<const char*> Known);

std::optional<bool> Boolean(const QJsonObject& Object, const char* Name);
std::optional<qint64> Integer(const QJsonObject& Object, const char* Name, qint64 Minimum, qint64 Maximum);
std::optional<QString> Text(const QJsonObject& Object, const char* Name, qsizetype MaximumLength);
// "#RRGGBB" as 0xRRGGBB.
std::optional<quint32> Color(const QJsonObject& Object, const char* Name);
// "lines", an array of strings, or "text", one string whose line breaks part lines.
std::optional<QStringList> Lines(const QJsonObject& Object);
// "interval" in milliseconds per dot column, or "speed" in dot columns a second.
std::optional<int> Interval(const QJsonObject& Object);
// "epoch": an ISO 8601 time with its zone, or milliseconds since 1970 UTC.
std::optional<qint64> Epoch(const QJsonObject& Object);
// "font": a font family or dot face, or a font file's absolute path (a path
// has a /) outside /proc, /sys and /dev, also where its links lead on this
// machine; 1 to 100 characters.
std::optional<QString> Font(const QJsonObject& Object);

// 0xRRGGBB as "#RRGGBB".
QString ColorName(quint32 Rgb);
// Milliseconds since 1970 as an ISO 8601 UTC time.
QString EpochName(qint64 Milliseconds);

} // namespace JsonFields
