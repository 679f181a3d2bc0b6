#include "SetMessage.h"

#include "Alert.h"
#include "FleetError.h"
#include "SignState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Option name and the JSON field it fills.
struct TField
{
    const char* Option;
    const char* Json;
};

constexpr TField Colors[] = {{"lit", "litColor"}, {"unlit", "unlitColor"}, {"gap", "gapColor"}};
constexpr TField Numbers[] = {{"interval", "interval"}, {"speed", "speed"}, {"rows", "rows"},
                              {"chain-offset", "chainOffset"}, {"spacing", "spacing"}, {"brightness", "brightness"},
                              {"seconds", "seconds"}};
constexpr TField Booleans[] = {{"looping", "looping"}, {"running", "running"}};

QString Value(const QCommandLineParser& Parser, const char* Option)
{
    return Parser.value(QLatin1String(Option));
}

bool IsSet(const QCommandLineParser& Parser, const char* Option)
{
    return Parser.isSet(QLatin1String(Option));
}

// The options' values as JSON of the types the reader expects; the reader
// checks the ranges and names the field in its message.
QJsonObject Fields(const QCommandLineParser& Parser)
{
    QJsonObject object;
    if (IsSet(Parser, "line"))
        object.insert(QStringLiteral("lines"), QJsonArray::fromStringList(Parser.values(QStringLiteral("line"))));
    if (IsSet(Parser, "text"))
        object.insert(QStringLiteral("text"), Value(Parser, "text"));
    for (const TField& field : Colors)
        if (IsSet(Parser, field.Option))
            object.insert(QLatin1String(field.Json), Value(Parser, field.Option));
    for (const TField& field : Numbers) {
        if (!IsSet(Parser, field.Option))
            continue;
        bool isNumber = false;
        const double number = Value(Parser, field.Option).toDouble(&isNumber);
        if (!isNumber)
            throw TFleetError(QStringLiteral("--%1: expected a number, got '%2'")
                                  .arg(QLatin1String(field.Option), Value(Parser, field.Option)));
        object.insert(QLatin1String(field.Json), number);
    }
    for (const TField& field : Booleans) {
        if (!IsSet(Parser, field.Option))
            continue;
        const QString text = Value(Parser, field.Option).toLower();
        if (text != QLatin1String("on") && text != QLatin1String("off"))
            throw TFleetError(QStringLiteral("--%1: expected on or off, got '%2'")
                                  .arg(QLatin1String(field.Option), Value(Parser, field.Option)));
        object.insert(QLatin1String(field.Json), text == QLatin1String("on"));
    }
    if (IsSet(Parser, "epoch")) {
        // Milliseconds since 1970 or an ISO 8601 time: a number or a string.
        bool isNumber = false;
        const qint64 milliseconds = Value(Parser, "epoch").toLongLong(&isNumber);
        object.insert(QStringLiteral("epoch"), isNumber ? QJsonValue(double(milliseconds)) : QJsonValue(Value(Parser, "epoch")));
    }
    if (IsSet(Parser, "font"))
        object.insert(QStringLiteral("font"), Value(Parser, "font"));
    return object;
}

} // namespace

void TSetMessage::Add(QCommandLineParser& Parser)
{
    Parser.addOptions({
        {QStringLiteral("line"), QStringLiteral("set, alert: a line to show; repeat for more lines."), QStringLiteral("text")},
        {QStringLiteral("text"), QStringLiteral("set, alert: the text to show; line breaks part lines."), QStringLiteral("text")},
        {QStringLiteral("lit"), QStringLiteral("set, alert: colour of lit dots."), QStringLiteral("#RRGGBB")},
        {QStringLiteral("unlit"), QStringLiteral("set, alert: colour of unlit dots."), QStringLiteral("#RRGGBB")},
        {QStringLiteral("gap"), QStringLiteral("set, alert: colour of the gaps between dots."), QStringLiteral("#RRGGBB")},
        {QStringLiteral("interval"), QStringLiteral("set, alert: milliseconds per dot column, 10 to 655350."), QStringLiteral("ms")},
        {QStringLiteral("speed"), QStringLiteral("set, alert: dot columns a second, up to 100."), QStringLiteral("columns")},
        {QStringLiteral("rows"), QStringLiteral("set: dot rows, 1 to 100."), QStringLiteral("n")},
        {QStringLiteral("looping"), QStringLiteral("set: start again after the last line."), QStringLiteral("on|off")},
        {QStringLiteral("running"), QStringLiteral("set: run or pause the show."), QStringLiteral("on|off")},
        {QStringLiteral("epoch"), QStringLiteral("set: clock mode's start, ISO 8601 with its zone or milliseconds since 1970."), QStringLiteral("time")},
        {QStringLiteral("chain-offset"), QStringLiteral("set: dot columns this sign runs behind, 0 to 1000000."), QStringLiteral("columns")},
        {QStringLiteral("font"), QStringLiteral("set: font family."), QStringLiteral("family")},
        {QStringLiteral("spacing"), QStringLiteral("set: blank dot columns after each line, 0 to 1000."), QStringLiteral("columns")},
        {QStringLiteral("brightness"), QStringLiteral("set: the sign's brightness in percent, 0 to 100."), QStringLiteral("percent")},
        {QStringLiteral("seconds"), QStringLiteral("alert: how long the alert shows, 1 to 86400 (default 10)."), QStringLiteral("n")},
    });
}

QByteArray TSetMessage::State(const QCommandLineParser& Parser)
{
    const QByteArray message = QJsonDocument(Fields(Parser)).toJson(QJsonDocument::Compact);
    TSignState::FromJson(message);
    return message;
}

QByteArray TSetMessage::Alert(const QCommandLineParser& Parser)
{
    const QByteArray message = QJsonDocument(Fields(Parser)).toJson(QJsonDocument::Compact);
    TAlert::FromJson(message);
    return message;
}

QStringList TSetMessage::StateOptions()
{
    return {QStringLiteral("line"), QStringLiteral("text"), QStringLiteral("lit"), QStringLiteral("unlit"),
            QStringLiteral("gap"), QStringLiteral("interval"), QStringLiteral("speed"), QStringLiteral("rows"),
            QStringLiteral("looping"), QStringLiteral("running"), QStringLiteral("epoch"),
            QStringLiteral("chain-offset"), QStringLiteral("font"), QStringLiteral("spacing"), QStringLiteral("brightness")};
}

QStringList TSetMessage::AlertOptions()
{
    return {QStringLiteral("line"), QStringLiteral("text"), QStringLiteral("lit"), QStringLiteral("unlit"),
            QStringLiteral("gap"), QStringLiteral("interval"), QStringLiteral("speed"), QStringLiteral("seconds")};
}
