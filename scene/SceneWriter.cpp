/*
 * Writes a Scene back as JSON, using the names SceneReader accepts. Runs are always written as a
 * "runs" array, never as markup text. align, effect, effectOut, interval, pause, repeat and each
 * zone's three colours are written every time, even when they equal the defaults. A run's colour
 * and font, a zone's font and marqueeSpacing, and an item's from and until are written only when
 * set. There is no scene-level font or colour, since each zone carries its own.
 */
#include "SceneWriter.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace DotTicker {

namespace {

// Drops the alpha and pads to six upper-case digits: 0xFF00A0B0 becomes "#00A0B0", which the
// reader turns back into the same opaque colour.
QString ColorName(QRgb color)
{
    return QStringLiteral("#%1").arg(color & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

// Written in UTC, so the string ends in "Z". The reader takes that as a zone given, not local
// time, and gets the same milliseconds back.
QString InstantName(qint64 milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds, QTimeZone::utc()).toString(Qt::ISODateWithMs);
}

QString EffectName(SceneEffect effect)
{
    switch (effect) {
    case SceneEffect::ScrollLeft:
        return QStringLiteral("scroll-left");
    case SceneEffect::ScrollRight:
        return QStringLiteral("scroll-right");
    case SceneEffect::ScrollUp:
        return QStringLiteral("scroll-up");
    case SceneEffect::ScrollDown:
        return QStringLiteral("scroll-down");
    case SceneEffect::Print:
        return QStringLiteral("print");
    case SceneEffect::Wipe:
        return QStringLiteral("wipe");
    case SceneEffect::Blink:
        return QStringLiteral("blink");
    case SceneEffect::Fade:
        return QStringLiteral("fade");
    case SceneEffect::Auto:
        return QStringLiteral("auto");
    case SceneEffect::Pages:
        return QStringLiteral("pages");
    }
    // An empty name here would be read back as an unknown effect.
    return QString();
}

QString AlignmentName(SceneAlignment alignment)
{
    switch (alignment) {
    case SceneAlignment::Left:
        return QStringLiteral("left");
    case SceneAlignment::Center:
        return QStringLiteral("center");
    case SceneAlignment::Right:
        return QStringLiteral("right");
    }
    return QString();
}

QString RunKindName(SceneRun::Kind kind)
{
    switch (kind) {
    case SceneRun::Kind::Text:
        return QStringLiteral("text");
    case SceneRun::Kind::Time:
        return QStringLiteral("time");
    case SceneRun::Kind::Date:
        return QStringLiteral("date");
    case SceneRun::Kind::Minutes:
        return QStringLiteral("minutes");
    case SceneRun::Kind::Topic:
        return QStringLiteral("topic");
    }
    return QString();
}

QJsonObject RunObject(const SceneRun& run)
{
    // The run's only kind key is its kind's name, with its text as the value, which is the single
    // key ReadRun asks for.
    QJsonObject object{{RunKindName(run.kind), run.text}};
    if (run.litColor)
        object.insert(QStringLiteral("litColor"), ColorName(*run.litColor));
    if (!run.font.isEmpty())
        object.insert(QStringLiteral("font"), run.font);
    return object;
}

QJsonObject ItemObject(const SceneItem& item)
{
    QJsonArray runs;
    for (const SceneRun& run : item.runs)
        runs.append(RunObject(run));
    QJsonObject object{
        {QStringLiteral("runs"), runs},
        {QStringLiteral("align"), AlignmentName(item.alignment)},
        {QStringLiteral("effect"), EffectName(item.effectIn)},
        {QStringLiteral("effectOut"), EffectName(item.effectOut)},
        {QStringLiteral("interval"), item.interval},
        {QStringLiteral("pause"), item.pause},
        {QStringLiteral("repeat"), item.repeat},
    };
    if (item.from)
        object.insert(QStringLiteral("from"), InstantName(*item.from));
    if (item.until)
        object.insert(QStringLiteral("until"), InstantName(*item.until));
    return object;
}

QJsonObject ZoneObject(const SceneZone& zone)
{
    QJsonArray items;
    for (const SceneItem& item : zone.items)
        items.append(ItemObject(item));
    QJsonObject object{
        {QStringLiteral("x"), zone.area.x()},
        {QStringLiteral("y"), zone.area.y()},
        {QStringLiteral("columns"), zone.area.width()},
        {QStringLiteral("rows"), zone.area.height()},
        {QStringLiteral("litColor"), ColorName(zone.litColor)},
        {QStringLiteral("unlitColor"), ColorName(zone.unlitColor)},
        {QStringLiteral("gapColor"), ColorName(zone.gapColor)},
        {QStringLiteral("items"), items},
    };
    if (!zone.font.isEmpty())
        object.insert(QStringLiteral("font"), zone.font);
    if (zone.marqueeSpacing)
        object.insert(QStringLiteral("marqueeSpacing"), *zone.marqueeSpacing);
    return object;
}

} // namespace

QByteArray writeScene(const Scene& scene)
{
    QJsonArray zones;
    for (const SceneZone& zone : scene.zones)
        zones.append(ZoneObject(zone));
    // The time zone is written as its id, which the reader turns back into a QTimeZone.
    const QJsonObject object{
        {QStringLiteral("columns"), scene.board.width()},
        {QStringLiteral("rows"), scene.board.height()},
        {QStringLiteral("timeZone"), QString::fromUtf8(scene.timeZone.id())},
        {QStringLiteral("staleAfter"), scene.staleAfter},
        {QStringLiteral("staleMark"), scene.staleMark},
        {QStringLiteral("zones"), zones},
    };
    // QJsonDocument::toJson writes indented JSON by default.
    return QJsonDocument(object).toJson();
}

} // namespace DotTicker
