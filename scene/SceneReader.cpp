/*
 * Turns a scene's JSON into a Scene. Each check throws a ReadError at the first wrong value, and
 * only SceneReader::read catches it and keeps the message. ReadScene checks the size, parses, then
 * reads the board, time zone, stale settings and the scene's look, and hands the board and look to
 * ReadZone for each zone. ReadZone reads each item with ReadItem, and each item takes its runs
 * from markup or from ReadRun. Fields wraps every object with its path, so each message starts
 * with the place, and refuses unknown keys before any field is read.
 */
#include "SceneReader.h"

#include "SceneMarkup.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>
#include <initializer_list>

namespace DotTicker {

namespace {

// Upper bounds for the accepted ranges: interval and pause are in milliseconds, staleAfter in
// seconds, and text and names are counted in QString characters.
constexpr int LongestInterval = 3600000;  // an hour a step
constexpr int LongestPause = 86400000;    // a day
constexpr int MostRepeats = 10000;
constexpr int LongestStaleAfter = 604800;  // a week
constexpr qsizetype LongestText = SceneMarkup::LengthLimit;
constexpr qsizetype LongestName = 100;
constexpr int LongestSpacing = 1000;

// Carries the whole one-line message, place included, from wherever a check fails up to read().
struct ReadError
{
    QString message;
};

// What a wrong value was, for an error message: short, and on one line.
QString Describe(const QJsonValue& value)
{
    // Doubles get 17 significant digits so a near-whole number is shown as it is. With the default
    // 6 digits, 2.0000000001 would print as 2, and the message "expected a whole number, got 2"
    // would make no sense.
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::String: {
        QString text = value.toString();
        if (text.size() > 40)
            text = text.left(40) + QStringLiteral("…");
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return QStringLiteral("\"%1\"").arg(text);
    }
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    // A missing key's value() is Undefined, so an absent field is described as "nothing".
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// The line and column of a byte of the JSON text, both counted from 1.
QString PlaceOf(const QByteArray& json, qsizetype offset)
{
    const QByteArray before = json.left(offset);
    const qsizetype line = before.count('\n') + 1;
    const qsizetype column = offset - (before.lastIndexOf('\n') + 1) + 1;
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// One JSON object being read, with its place in the scene ("zones[1].items[0]").
class Fields
{
public:
    // Unknown keys are refused here, before any field is read, so a misspelt field fails instead
    // of quietly taking its default. The object is held by reference, so it must outlive the
    // Fields; each caller keeps it in a named local.
    Fields(const QJsonObject& object, const QString& path, std::initializer_list<const char*> known)
        : m_object(object), m_path(path)
    {
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool isKnown = false;
            for (const char* name : known)
                isKnown = isKnown || it.key() == QLatin1String(name);
            if (!isKnown)
                throw ReadError{QStringLiteral("%1: unknown field").arg(place(it.key()))};
        }
    }

    // At scene level the path is empty, so names stand alone ("columns"); below that they are
    // joined with a dot ("zones[0].x").
    QString place(const QString& name) const { return m_path.isEmpty() ? name : m_path + QLatin1Char('.') + name; }
    QString place(const char* name) const { return place(QLatin1String(name)); }
    bool has(const char* name) const { return m_object.contains(QLatin1String(name)); }
    QJsonValue value(const char* name) const { return m_object.value(QLatin1String(name)); }

    // Never returns, so callers can use it where a value would otherwise be due, as at the end of
    // choice().
    [[noreturn]] void fail(const char* name, const QString& message) const
    {
        throw ReadError{QStringLiteral("%1: %2").arg(place(name), message)};
    }
    [[noreturn]] void wrong(const char* name, const QString& expected) const
    {
        fail(name, QStringLiteral("expected %1, got %2").arg(expected, Describe(value(name))));
    }

    // An absent field gives nullopt, so callers choose their default with value_or. The range is
    // checked on the double before the cast, so 2.5, 1e12 or the string "3" are refused rather
    // than truncated or overflowed.
    std::optional<int> integer(const char* name, int minimum, int maximum) const
    {
        if (!has(name))
            return std::nullopt;
        const QJsonValue field = value(name);
        const double number = field.toDouble();
        if (!field.isDouble() || number != std::floor(number) || number < minimum || number > maximum)
            wrong(name, QStringLiteral("a whole number from %1 to %2").arg(minimum).arg(maximum));
        return int(number);
    }

    // Lengths are counted in QString (UTF-16) units, and the same message is used for a wrong type
    // and a wrong length.
    std::optional<QString> text(const char* name, qsizetype shortest, qsizetype longest) const
    {
        if (!has(name))
            return std::nullopt;
        const QJsonValue field = value(name);
        if (!field.isString() || field.toString().size() < shortest || field.toString().size() > longest) {
            wrong(name, shortest > 0 ? QStringLiteral("a text of %1 to %2 characters").arg(shortest).arg(longest)
                                     : QStringLiteral("a text of at most %1 characters").arg(longest));
        }
        return field.toString();
    }

    // Accepts only '#' and six hex digits, in either case. The check below 0x80 keeps
    // std::isxdigit to ASCII. For example, "#1a2B3c" becomes 0xFF1A2B3C, opaque because of the
    // alpha bits set here.
    std::optional<QRgb> color(const char* name) const
    {
        const std::optional<QString> field = text(name, 0, LongestName);
        if (!field)
            return std::nullopt;
        bool isHex = field->size() == 7 && field->startsWith(QLatin1Char('#'));
        for (qsizetype i = 1; isHex && i < field->size(); ++i)
            isHex = field->at(i).unicode() < 0x80 && std::isxdigit(field->at(i).unicode());
        if (!isHex)
            wrong(name, QStringLiteral("a colour as #RRGGBB"));
        return 0xFF000000 | field->mid(1).toUInt(nullptr, 16);
    }

    // A font family or dot face, or a font file's path.
    std::optional<QString> font(const char* name) const
    {
        // At least one character long; any control character such as a newline or tab is refused.
        const std::optional<QString> field = text(name, 1, LongestName);
        if (field) {
            for (const QChar c : *field) {
                if (c.category() == QChar::Other_Control)
                    wrong(name, QStringLiteral("a font's name"));
            }
        }
        return field;
    }

    // An instant with its zone: "2026-12-14T10:42:00+09:00".
    std::optional<qint64> instant(const char* name) const
    {
        // A string without an offset parses as Qt::LocalTime and is refused, so the instant never
        // depends on the machine's zone. "Z" or "+09:00" are both accepted, and the result is
        // milliseconds since 1970.
        const std::optional<QString> field = text(name, 1, LongestName);
        if (!field)
            return std::nullopt;
        const QDateTime time = QDateTime::fromString(*field, Qt::ISODateWithMs);
        if (!time.isValid() || time.timeSpec() == Qt::LocalTime)
            wrong(name, QStringLiteral("a time with its zone, as 2026-12-14T10:42:00+09:00"));
        return time.toMSecsSinceEpoch();
    }

    // The match is exact and case-sensitive. An empty text is let through by text() and then fails
    // here as unknown; fail() being noreturn ends the function.
    template<typename Value>
    std::optional<Value> choice(const char* name, const char* what,
                                std::initializer_list<std::pair<const char*, Value>> names) const
    {
        const std::optional<QString> field = text(name, 0, LongestName);
        if (!field)
            return std::nullopt;
        for (const auto& [known, choice] : names) {
            if (*field == QLatin1String(known))
                return choice;
        }
        fail(name, QStringLiteral("unknown %1 %2").arg(QLatin1String(what), Describe(value(name))));
    }

    // Unlike the other getters, an absent array is an error. The size is checked before any
    // element is read, so the limits hold before anything is built.
    QJsonArray array(const char* name, int shortest, int longest, const char* what) const
    {
        if (!has(name))
            fail(name, QStringLiteral("missing"));
        const QJsonValue field = value(name);
        if (!field.isArray() || field.toArray().size() < shortest || field.toArray().size() > longest)
            wrong(name, QStringLiteral("an array of %1 to %2 %3").arg(shortest).arg(longest).arg(QLatin1String(what)));
        return field.toArray();
    }

private:
    const QJsonObject& m_object;
    QString m_path;
};

// Used for array elements, which have no field name, so the message starts with the element's path
// alone.
QJsonObject ObjectAt(const QJsonValue& value, const QString& path)
{
    if (!value.isObject())
        throw ReadError{QStringLiteral("%1: expected an object, got %2").arg(path, Describe(value))};
    return value.toObject();
}

// These are the same strings SceneWriter's EffectName gives, so a written scene reads back with
// the same effects.
const std::initializer_list<std::pair<const char*, SceneEffect>> EffectNames = {
    {"scroll-left", SceneEffect::ScrollLeft}, {"scroll-right", SceneEffect::ScrollRight},
    {"scroll-up", SceneEffect::ScrollUp},     {"scroll-down", SceneEffect::ScrollDown},
    {"print", SceneEffect::Print},            {"wipe", SceneEffect::Wipe},
    {"blink", SceneEffect::Blink},            {"fade", SceneEffect::Fade},
    {"auto", SceneEffect::Auto},              {"pages", SceneEffect::Pages},
};

const std::initializer_list<std::pair<const char*, SceneAlignment>> AlignmentNames = {
    {"left", SceneAlignment::Left}, {"center", SceneAlignment::Center}, {"right", SceneAlignment::Right}};

// The colours and font a zone takes from the scene unless it sets its own.
struct ZoneLook
{
    QString font;
    QRgb litColor;
    QRgb unlitColor;
    QRgb gapColor;
};

// Each absent field keeps the value passed in. The scene's look therefore reaches a zone unless
// the zone sets its own.
void ReadLook(const Fields& fields, ZoneLook& look)
{
    look.font = fields.font("font").value_or(look.font);
    look.litColor = fields.color("litColor").value_or(look.litColor);
    look.unlitColor = fields.color("unlitColor").value_or(look.unlitColor);
    look.gapColor = fields.color("gapColor").value_or(look.gapColor);
}

// A run gives exactly one of its kind keys; that key's text is the run's text.
SceneRun ReadRun(const QJsonValue& value, const QString& path)
{
    const QJsonObject object = ObjectAt(value, path);
    const Fields fields(object, path, {"text", "time", "date", "minutes", "topic", "litColor", "font"});
    SceneRun run;
    int kinds = 0;
    const std::pair<const char*, SceneRun::Kind> kindNames[] = {
        {"text", SceneRun::Kind::Text},       {"time", SceneRun::Kind::Time},   {"date", SceneRun::Kind::Date},
        {"minutes", SceneRun::Kind::Minutes}, {"topic", SceneRun::Kind::Topic},
    };
    for (const auto& [name, kind] : kindNames) {
        if (!fields.has(name))
            continue;
        ++kinds;
        run.kind = kind;
        // Only a text run may be empty; time, date, minutes and topic need at least one character.
        run.text = *fields.text(name, kind == SceneRun::Kind::Text ? 0 : 1, LongestText);
        // The minutes text must also read as an instant; the parsed value is discarded and the run
        // keeps the text as written.
        if (kind == SceneRun::Kind::Minutes)
            fields.instant(name);
        if (kind == SceneRun::Kind::Topic && (run.text.contains(QLatin1Char('+')) || run.text.contains(QLatin1Char('#'))))
            fields.fail(name, QStringLiteral("a topic's name has no wildcards"));
    }
    // Catches both a run with no kind and one with two or more; the loop counts every kind key
    // present.
    if (kinds != 1)
        throw ReadError{QStringLiteral("%1: give one of text, time, date, minutes and topic").arg(path)};
    // Stays optional when absent, and an empty font means none was given; the writer keeps both
    // rules when it writes runs back.
    run.litColor = fields.color("litColor");
    run.font = fields.font("font").value_or(QString());
    return run;
}

SceneItem ReadItem(const QJsonValue& value, const QString& path)
{
    const QJsonObject object = ObjectAt(value, path);
    const Fields fields(object, path,
                        {"text", "runs", "align", "effect", "effectOut", "interval", "speed", "pause", "repeat",
                         "from", "until"});
    SceneItem item;
    // True when both keys are present or neither is.
    if (fields.has("text") == fields.has("runs"))
        throw ReadError{QStringLiteral("%1: give text or runs, one of the two").arg(path)};
    // The markup becomes runs through SceneMarkup, and its error follows "text:" in the message.
    if (const std::optional<QString> markup = fields.text("text", 0, LongestText)) {
        QString error;
        const std::optional<QList<SceneRun>> runs = SceneMarkup::parse(*markup, &error);
        if (!runs)
            fields.fail("text", error);
        item.runs = *runs;
    } else {
        const QJsonArray runs = fields.array("runs", 0, SceneReader::RunLimit, "runs");
        for (qsizetype i = 0; i < runs.size(); ++i)
            item.runs.append(ReadRun(runs[i], QStringLiteral("%1[%2]").arg(fields.place("runs")).arg(i)));
    }
    // Absent fields keep SceneItem's own initial values.
    item.alignment = fields.choice("align", "alignment", AlignmentNames).value_or(item.alignment);
    item.effectIn = fields.choice("effect", "effect", EffectNames).value_or(item.effectIn);
    // When effectOut is absent it copies effectIn as just read, not SceneItem's default. So
    // "effect": "wipe" alone makes both effects wipe.
    item.effectOut = fields.choice("effectOut", "effect", EffectNames).value_or(item.effectIn);
    if (fields.has("interval") && fields.has("speed"))
        throw ReadError{QStringLiteral("%1: give interval or speed, not both").arg(path)};
    item.interval = fields.integer("interval", 1, LongestInterval).value_or(item.interval);
    // Speed is in dots a second and becomes milliseconds a dot. Speed 3 gives 1000 / 3 = 333.3,
    // rounded to 333; speed 1000 gives 1. The max keeps the interval at 1 or more.
    if (fields.has("speed")) {
        const QJsonValue speed = fields.value("speed");
        if (!speed.isDouble() || !(speed.toDouble() > 0) || speed.toDouble() > 1000)
            fields.wrong("speed", QStringLiteral("dots a second, more than 0 and at most 1000"));
        item.interval = std::max(1, int(std::lround(1000 / speed.toDouble())));
    }
    item.pause = fields.integer("pause", 0, LongestPause).value_or(item.pause);
    item.repeat = fields.integer("repeat", 1, MostRepeats).value_or(item.repeat);
    item.from = fields.instant("from");
    item.until = fields.instant("until");
    // Until must be strictly later than from; equal instants are refused.
    if (item.from && item.until && *item.until <= *item.from)
        fields.fail("until", QStringLiteral("not after from"));
    return item;
}

// The look is taken by value, so one zone's own font or colours never reach the next zone.
SceneZone ReadZone(const QJsonValue& value, const QString& path, QSize board, ZoneLook look)
{
    const QJsonObject object = ObjectAt(value, path);
    const Fields fields(object, path,
                        {"x", "y", "columns", "rows", "font", "litColor", "unlitColor", "gapColor", "marqueeSpacing",
                         "items"});
    SceneZone zone;
    // x and y must lie on the board, and columns and rows must fit from there, so they are read
    // after x and y. On a board 120 wide with x 100, columns runs from 1 to 20 and defaults to 20.
    const int x = fields.integer("x", 0, board.width() - 1).value_or(0);
    const int y = fields.integer("y", 0, board.height() - 1).value_or(0);
    const int columns = fields.integer("columns", 1, board.width() - x).value_or(board.width() - x);
    const int rows = fields.integer("rows", 1, board.height() - y).value_or(board.height() - y);
    zone.area = QRect(x, y, columns, rows);
    ReadLook(fields, look);
    zone.font = look.font;
    zone.litColor = look.litColor;
    zone.unlitColor = look.unlitColor;
    zone.gapColor = look.gapColor;
    // Stays optional, so the writer can leave it out when it was not given.
    zone.marqueeSpacing = fields.integer("marqueeSpacing", 0, LongestSpacing);
    const QJsonArray items = fields.array("items", 1, SceneReader::ItemLimit, "items");
    for (qsizetype i = 0; i < items.size(); ++i)
        zone.items.append(ReadItem(items[i], QStringLiteral("%1[%2]").arg(fields.place("items")).arg(i)));
    return zone;
}

Scene ReadScene(const QByteArray& json)
{
    // The size is checked before parsing, so an oversized text is never parsed.
    if (json.size() > SceneReader::SizeLimit)
        throw ReadError{QStringLiteral("the scene is larger than 1 MiB")};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw ReadError{QStringLiteral("%1: %2").arg(PlaceOf(json, parseError.offset), parseError.errorString())};
    if (!document.isObject())
        throw ReadError{QStringLiteral("expected a JSON object, got %1").arg(document.isArray() ? "an array" : "nothing")};
    const QJsonObject object = document.object();
    // "$schema" is allowed so an editor's schema link passes, but it is not read.
    const Fields fields(object, QString(),
                        {"$schema", "columns", "rows", "timeZone", "staleAfter", "staleMark", "font", "litColor",
                         "unlitColor", "gapColor", "zones"});
    Scene scene;
    // integer() gives nullopt for an absent field, so these checks make the dereferences below
    // safe to reach only with a value.
    if (!fields.has("columns"))
        fields.fail("columns", QStringLiteral("missing"));
    if (!fields.has("rows"))
        fields.fail("rows", QStringLiteral("missing"));
    scene.board = QSize(*fields.integer("columns", 1, SceneReader::ColumnLimit),
                        *fields.integer("rows", 1, SceneReader::RowLimit));
    // Without a timeZone, the Scene keeps its own default zone.
    if (const std::optional<QString> zoneName = fields.text("timeZone", 1, LongestName)) {
        scene.timeZone = QTimeZone(zoneName->toUtf8());
        if (!scene.timeZone.isValid())
            fields.fail("timeZone", QStringLiteral("unknown time zone %1").arg(Describe(*zoneName)));
    }
    scene.staleAfter = fields.integer("staleAfter", 1, LongestStaleAfter).value_or(scene.staleAfter);
    scene.staleMark = fields.text("staleMark", 0, 16).value_or(scene.staleMark);
    // The scene-level defaults are a default SceneZone's colours and an empty font.
    const SceneZone defaults;
    ZoneLook look{QString(), defaults.litColor, defaults.unlitColor, defaults.gapColor};
    ReadLook(fields, look);
    const QJsonArray zones = fields.array("zones", 1, SceneReader::ZoneLimit, "zones");
    for (qsizetype i = 0; i < zones.size(); ++i)
        scene.zones.append(ReadZone(zones[i], QStringLiteral("zones[%1]").arg(i), scene.board, look));
    return scene;
}

} // namespace

// On success the old error is cleared and the scene returned; on failure only the message is kept.
std::optional<Scene> SceneReader::read(const QByteArray& json)
{
    try {
        Scene scene = ReadScene(json);
        m_errorString.clear();
        return scene;
    } catch (const ReadError& error) {
        m_errorString = error.message;
        return std::nullopt;
    }
}

QString SceneReader::errorString() const { return m_errorString; }

} // namespace DotTicker
