#include "ScenePlayer.h"
#include "SceneTestSupport.h"
#include "SceneMarkup.h"
#include "SceneWriter.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace DotTicker;

namespace {

// A board of 12 × 8 dots in the Misaki face, whose letters are 8 dots high:
// "Hi" is 8 columns wide. Steps of 10 ms; each item stands for 50 ms.
QByteArray SmallBoard(const char* item)
{
    return R"({"columns": 12, "rows": 8, "font": "MisakiGothic", "zones": [{"items": [)" + QByteArray(item) + "]}]}";
}

struct GoldenCase
{
    const char* name;
    const char* item;
    std::vector<qint64> times;

    friend void PrintTo(const GoldenCase& golden, std::ostream* out) { *out << golden.name; }
};

// The golden frames, each a block headed "name t=milliseconds".
QMap<QString, QString> GoldenFrames()
{
    QFile file(QStringLiteral(SCENE_GOLDEN_FILE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        ADD_FAILURE() << "cannot open " << SCENE_GOLDEN_FILE;
    QMap<QString, QString> frames;
    const QStringList blocks = QString::fromUtf8(file.readAll()).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    for (const QString& block : blocks) {
        const qsizetype headEnd = block.indexOf(QLatin1Char('\n'));
        frames.insert(block.left(headEnd), block.mid(headEnd + 1).trimmed());
    }
    return frames;
}

class EffectFrames : public testing::TestWithParam<GoldenCase>
{
};

TEST_P(EffectFrames, MatchTheGoldenFrames)
{
    static const QMap<QString, QString> golden = GoldenFrames();
    const Scene scene = ReadScene(SmallBoard(GetParam().item));
    ScenePlayer player(scene);
    for (const qint64 time : GetParam().times) {
        const QString name = QStringLiteral("%1 t=%2").arg(QLatin1String(GetParam().name)).arg(time);
        player.seek(time);
        const QString dots = DotsText(player.frame(), scene.zones.value(0).litColor);
        // SCENE_GOLDEN_PRINT=1 prints the frames as the fixture holds them.
        if (qEnvironmentVariableIsSet("SCENE_GOLDEN_PRINT"))
            std::printf("%s\n%s\n\n", qPrintable(name), qPrintable(dots));
        EXPECT_TRUE(golden.contains(name)) << name.toStdString();
        EXPECT_EQ(dots.toStdString(), golden.value(name).toStdString()) << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Effects, EffectFrames,
    testing::Values(
        // In over 10 steps to its centred place, out over 10 more.
        GoldenCase{"scroll-left", R"({"text": "Hi", "align": "center", "interval": 10, "pause": 50})",
                   {0, 50, 100, 160, 240}},
        GoldenCase{"scroll-right",
                   R"({"text": "Hi", "align": "center", "effect": "scroll-right", "interval": 10, "pause": 50})",
                   {0, 50, 100, 160, 240}},
        GoldenCase{"scroll-up", R"({"text": "Hi", "effect": "scroll-up", "interval": 10, "pause": 50})",
                   {0, 40, 80, 130, 170}},
        GoldenCase{"scroll-down", R"({"text": "Hi", "effect": "scroll-down", "interval": 10, "pause": 50})",
                   {0, 40, 80, 130, 170}},
        GoldenCase{"print", R"({"text": "Hi", "align": "right", "effect": "print", "interval": 10, "pause": 50})",
                   {0, 49}},
        GoldenCase{"wipe", R"({"text": "Hi", "align": "center", "effect": "wipe", "interval": 10, "pause": 50})",
                   {0, 50, 120, 220}},
        GoldenCase{"blink", R"({"text": "Hi", "effect": "blink", "interval": 10, "pause": 50})",
                   {0, 10, 20, 60, 110, 120}},
        GoldenCase{"fade", R"({"text": "Hi", "effect": "fade", "interval": 10, "pause": 50})", {0, 40, 80, 130, 170}},
        // Fits: stands where it is aligned. Too wide: scrolls in from the
        // right until its first column is at the left edge, and on out.
        GoldenCase{"auto-fits", R"({"text": "Hi", "align": "right", "effect": "auto", "interval": 10, "pause": 50})",
                   {0, 40}},
        GoldenCase{"auto-too-wide", R"({"text": "HiHi", "align": "right", "effect": "auto", "interval": 10, "pause": 50})",
                   {0, 60, 120, 200}},
        // 20 columns in pages of 12, each standing 50 ms.
        GoldenCase{"pages", R"({"text": "HiHiH", "effect": "pages", "interval": 10, "pause": 50})", {0, 49, 50, 99}},
        // Runs of their own colour: 'o' is a dot of another colour than the zone's.
        GoldenCase{"runs", R"({"text": "{#FF0000}H{/}i", "effect": "print", "pause": 50})", {0}}));

} // namespace

namespace {

// Items that print their text and stand: zone 0 plays them in order.
Scene Programme(const QList<SceneItem>& items)
{
    Scene scene;
    scene.board = QSize(12, 8);
    SceneZone zone;
    zone.area = QRect(0, 0, 12, 8);
    zone.font = QStringLiteral("MisakiGothic");
    zone.items = items;
    scene.zones.append(zone);
    return scene;
}

SceneItem Printed(const QString& text, int pause, int repeat = 1)
{
    SceneItem item;
    item.runs.append(SceneRun{SceneRun::Kind::Text, text, {}, {}});
    item.effectIn = item.effectOut = SceneEffect::Print;
    item.pause = pause;
    item.repeat = repeat;
    return item;
}

TEST(ScenePlayer, PlaysTheItemsInOrderAndAgain)
{
    // A cycle of 1,000 + 2 × 500 ms from the epoch.
    const qint64 epoch = 1797238800000;  // 2026-12-14T09:00:00Z
    ScenePlayer player(Programme({Printed(QStringLiteral("H"), 1000), Printed(QStringLiteral("i"), 500, 2)}), epoch);
    const struct
    {
        qint64 after;
        int item;
    } expected[] = {{-1, -1}, {0, 0}, {999, 0}, {1000, 1}, {1999, 1}, {2000, 0}, {2000LL * 1000000000000 + 1500, 1}};
    for (const auto& [after, item] : expected) {
        player.seek(epoch + after);
        EXPECT_EQ(player.currentItem(0), item) << "at " << after << " ms";
    }
    // Before the epoch the board is unlit.
    player.seek(epoch - 1);
    const DotFrame before = player.frame();
    for (int row = 0; row < before.rows(); ++row) {
        for (int column = 0; column < before.columns(); ++column)
            EXPECT_FALSE(before.isLit(column, row));
    }
}

TEST(ScenePlayer, PassesByItemsOutsideTheirWindowAndStartsAfreshAtItsEdges)
{
    // "i" plays from 10 s on, until 20 s; each item stands 3 s.
    SceneItem late = Printed(QStringLiteral("i"), 3000);
    late.from = 10000;
    late.until = 20000;
    ScenePlayer player(Programme({Printed(QStringLiteral("H"), 3000), late}));
    const struct
    {
        qint64 now;
        int item;
    } expected[] = {{0, 0}, {3000, 0}, {9999, 0}, {10000, 0}, {13000, 1}, {16000, 0}, {19999, 1}, {20000, 0}, {23000, 0}};
    for (const auto& [now, item] : expected) {
        player.seek(now);
        EXPECT_EQ(player.currentItem(0), item) << "at " << now << " ms";
    }
    // With every window closed the zone shows nothing.
    SceneItem closed = Printed(QStringLiteral("i"), 3000);
    closed.until = 5000;
    ScenePlayer empty(Programme({closed}));
    empty.seek(6000);
    EXPECT_EQ(empty.currentItem(0), -1);
}

// Random scenes of a few zones and items, every effect among them, windows
// and fields: advancing in small steps shows, at every step, what a seek to
// the same moment shows.
TEST(ScenePlayer, AdvancingShowsWhatSeekingShows)
{
    // A clock and a topic change while their items stand and scroll.
    const QString texts[] = {QStringLiteral("Hi"), QStringLiteral("HiHiH"), QString(), QStringLiteral("{time:ss}i"),
                             QStringLiteral("i{#FF0000}H"), QStringLiteral("H{topic:t}i")};
    const SceneEffect effects[] = {SceneEffect::ScrollLeft, SceneEffect::ScrollRight, SceneEffect::ScrollUp,
                                   SceneEffect::ScrollDown, SceneEffect::Print,       SceneEffect::Wipe,
                                   SceneEffect::Blink,      SceneEffect::Fade,        SceneEffect::Auto,
                                   SceneEffect::Pages};
    for (quint32 seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        const qint64 epoch = random.bounded(100000);
        Scene scene;
        scene.board = QSize(16, 8);
        for (int zones = 1 + random.bounded(3); zones > 0; --zones) {
            SceneZone zone;
            const int x = random.bounded(12);
            const int y = random.bounded(4);
            zone.area = QRect(x, y, 1 + random.bounded(16 - x), 4 + random.bounded(4 - y + 1));
            if (random.bounded(4) == 0)
                zone.area = QRect(QPoint(0, 0), scene.board);  // a marquee here moves the whole frame
            zone.font = QStringLiteral("MisakiGothic");
            if (random.bounded(4) == 0)
                zone.marqueeSpacing = random.bounded(5);
            for (int items = 1 + random.bounded(4); items > 0; --items) {
                SceneItem item;
                item.runs = *SceneMarkup::parse(texts[random.bounded(6)]);
                item.alignment = SceneAlignment(random.bounded(3));
                item.effectIn = effects[random.bounded(10)];
                item.effectOut = effects[random.bounded(10)];
                item.interval = 1 + random.bounded(20);
                item.pause = random.bounded(4) == 0 ? 0 : random.bounded(200);
                item.repeat = 1 + random.bounded(3);
                if (random.bounded(3) == 0)
                    item.from = epoch + random.bounded(3000);
                if (random.bounded(3) == 0)
                    item.until = epoch + 1000 + random.bounded(3000);
                if (item.from && item.until && *item.until <= *item.from)
                    item.until.reset();
                zone.items.append(item);
            }
            scene.zones.append(zone);
        }

        // The topic's value changes every 300 ms, its length with it.
        qint64 topicNow = 0;
        const TopicSource topics = [&topicNow](const QString&) {
            return std::optional<TopicValue>({QString(int(topicNow / 300 % 3), QLatin1Char('H')), topicNow});
        };
        ScenePlayer ticking(scene, epoch);
        ScenePlayer seeking(scene, epoch);
        ticking.setTopicSource(topics);
        seeking.setTopicSource(topics);
        ticking.seek(epoch - random.bounded(50));
        while (ticking.now() < epoch + 4000) {
            // Now and then several steps of an effect at once.
            ticking.advance(random.bounded(8) == 0 ? random.bounded(30, 300) : random.bounded(1, 30));
            topicNow = ticking.now();
            seeking.seek(ticking.now());
            // A player new at this moment draws every zone whole: the frames
            // drawn zone by zone as they change must show the same.
            ScenePlayer fresh(scene, epoch);
            fresh.setTopicSource(topics);
            fresh.seek(ticking.now());
            for (int zone = 0; zone < scene.zones.size(); ++zone)
                ASSERT_EQ(ticking.currentItem(zone), seeking.currentItem(zone)) << "at " << ticking.now() - epoch;
            const DotFrame expected = fresh.frame();
            ASSERT_TRUE(ticking.frame() == expected) << "advancing, at " << ticking.now() - epoch << " ms\n"
                                                     << writeScene(scene).toStdString();
            ASSERT_TRUE(seeking.frame() == expected) << "seeking, at " << ticking.now() - epoch << " ms\n"
                                                     << writeScene(scene).toStdString();
        }
    }
}

TEST(ScenePlayer, DrawsTheFieldsAsTheyReadAtTheTime)
{
    Scene scene = Programme({});
    scene.board = QSize(40, 8);
    scene.zones[0].area = QRect(0, 0, 40, 8);
    scene.zones[0].items.append(SceneItem{*SceneMarkup::parse(QStringLiteral("{time:mm:ss}")),
                                          SceneAlignment::Left, SceneEffect::Print, SceneEffect::Print, 100, 600000, 1,
                                          std::nullopt, std::nullopt});
    Scene expected = scene;
    ScenePlayer player(scene);
    for (const qint64 now : {61000, 754000}) {
        player.seek(now);
        expected.zones[0].items[0].runs = *SceneMarkup::parse(
            QDateTime::fromMSecsSinceEpoch(now, QTimeZone::utc()).toString(QStringLiteral("mm:ss")));
        ScenePlayer plain(expected);
        plain.seek(now);
        EXPECT_TRUE(player.frame() == plain.frame()) << now;
    }
}

} // namespace
