#include "SceneFields.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace DotTicker;

namespace {

qint64 At(const char* instant)
{
    return QDateTime::fromString(QString::fromLatin1(instant), Qt::ISODate).toMSecsSinceEpoch();
}

struct FieldCase
{
    SceneRun::Kind kind;
    const char* argument;
    const char* now;
    const char* shown;

    friend void PrintTo(const FieldCase& field, std::ostream* out) { *out << field.argument << " at " << field.now; }
};

class FieldText : public testing::TestWithParam<FieldCase>
{
};

TEST_P(FieldText, IsFilledInAtTheTime)
{
    Scene scene;
    scene.timeZone = QTimeZone("Asia/Tokyo");
    scene.staleAfter = 60;
    scene.staleMark = QStringLiteral("?");
    const qint64 now = At(GetParam().now);
    // Delay "5" came 60 s ago, "7" a second later than the limit allows.
    const TopicSource topics = [now](const QString& topic) -> std::optional<TopicValue> {
        if (topic == QLatin1String("delay/fresh"))
            return TopicValue{QStringLiteral("5"), now - 60000};
        if (topic == QLatin1String("delay/stale"))
            return TopicValue{QStringLiteral("7"), now - 61000};
        return std::nullopt;
    };
    const SceneRun run{GetParam().kind, QString::fromUtf8(GetParam().argument), {}, {}};
    EXPECT_EQ(fieldText(run, scene, now, topics).toStdString(), GetParam().shown);
}

using Kind = SceneRun::Kind;
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldText,
    testing::Values(
        FieldCase{Kind::Text, "Tokyo", "2026-12-14T01:42:00Z", "Tokyo"},
        FieldCase{Kind::Time, "HH:mm", "2026-12-14T01:42:59Z", "10:42"},
        // The scene's zone is a day ahead of UTC here.
        FieldCase{Kind::Date, "yyyy-MM-dd", "2026-12-14T15:30:00Z", "2026-12-15"},
        FieldCase{Kind::Minutes, "2026-12-14T10:42:00+09:00", "2026-12-14T10:39:00+09:00", "3"},
        FieldCase{Kind::Minutes, "2026-12-14T10:42:00+09:00", "2026-12-14T10:39:30+09:00", "2"},
        FieldCase{Kind::Minutes, "2026-12-14T10:42:00+09:00", "2026-12-14T10:43:00+09:00", "0"},
        FieldCase{Kind::Topic, "delay/fresh", "2026-12-14T01:42:00Z", "5"},
        FieldCase{Kind::Topic, "delay/stale", "2026-12-14T01:42:00Z", "7?"},
        FieldCase{Kind::Topic, "delay/never", "2026-12-14T01:42:00Z", "?"}));

} // namespace
