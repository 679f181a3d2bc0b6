/*
 * Turns one run into the text it shows at a moment: literal text unchanged, times and dates in the
 * scene's zone, countdowns as whole minutes, and topic values from the caller's source with the
 * stale mark appended once they are too old.
 */
#include "SceneFields.h"

#include <QDateTime>
#include <algorithm>

namespace DotTicker {

QString fieldText(const SceneRun& run, const Scene& scene, qint64 now, const TopicSource& topics)
{
    switch (run.kind) {
    case SceneRun::Kind::Text:
        return run.text;
    case SceneRun::Kind::Time:
    case SceneRun::Kind::Date:
        return QDateTime::fromMSecsSinceEpoch(now, scene.timeZone).toString(run.text);
    case SceneRun::Kind::Minutes: {
        const qint64 until = QDateTime::fromString(run.text, Qt::ISODateWithMs).toMSecsSinceEpoch();
        // Integer division truncates: 150,000 ms left shows 2, and a time already passed shows 0.
        return QString::number(std::max<qint64>(0, (until - now) / 60000));
    }
    case SceneRun::Kind::Topic: {
        const std::optional<TopicValue> value = topics ? topics(run.text) : std::nullopt;
        if (!value)
            return scene.staleMark;
        // staleAfter is in seconds and the test is strict: with 30, a value received 30,000 ms ago
        // is fresh and one received 30,001 ms ago is stale.
        const bool stale = now - value->receivedAt > qint64(scene.staleAfter) * 1000;
        return stale ? value->text + scene.staleMark : value->text;
    }
    }
    return QString();
}

} // namespace DotTicker
