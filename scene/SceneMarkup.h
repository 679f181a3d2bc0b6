#pragma once

#include "Scene.h"

#include <QList>
#include <QString>
#include <optional>

namespace DotTicker {

/// The inline markup of an item's text: the runs of an item in one line, as
/// command lines and lines files carry it.
///
///   {#FF0000}  the lit colour from here on (#RRGGBB)
///   {font:Name}  the font from here on
///   {/}  back to the zone's colour and font
///   {time:HH:mm}  {date:yyyy-MM-dd}  the scene's time and date, in Qt's
///       formats ({time} and {date} alone use these two)
///   {minutes:2026-12-14T10:42:00+09:00}  whole minutes left until then
///   {topic:Name}  the latest value of a topic
///   {{  }}  a literal brace
namespace SceneMarkup {

/// The runs \a markup stands for, adjacent text of the same colour and font
/// joined; nothing for markup that cannot be read, and \a errorString (when
/// given) says where and why: "at character 7: unknown field "tim"".
std::optional<QList<SceneRun>> parse(const QString& markup, QString* errorString = nullptr);

/// The markup of \a runs: parse() reads it back as the same runs, for any runs
/// that parse() made.
QString write(const QList<SceneRun>& runs);

/// The longest markup read, in UTF-16 units.
constexpr qsizetype LengthLimit = 10000;

} // namespace SceneMarkup

} // namespace DotTicker
