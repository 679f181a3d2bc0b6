#pragma once

#include "Scene.h"

#include <QString>
#include <functional>
#include <optional>

namespace DotTicker {

/// The latest value of a topic and when it came, in milliseconds since 1970.
struct TopicValue
{
    QString text;
    qint64 receivedAt = 0;
};

/// Where the topic fields' values come from: the latest value of a topic,
/// nothing for a topic that has sent none.
using TopicSource = std::function<std::optional<TopicValue>(const QString& topic)>;

/// The text \a run shows at \a now (milliseconds since 1970): its own text,
/// or its field filled in. Times and dates are of the scene's time zone; a
/// countdown is the whole minutes left, never below 0; a topic's value gets
/// the scene's stale mark after it when it is older than the scene's limit,
/// and is the mark alone before any value came.
QString fieldText(const SceneRun& run, const Scene& scene, qint64 now, const TopicSource& topics);

} // namespace DotTicker
