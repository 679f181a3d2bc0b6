/*
 * Tests that SceneReader turns scene JSON into a Scene. The plain tests cover the defaults of a
 * minimal scene, zones taking the scene's font and colours, every item field, and a round trip of
 * the example files through writeScene. The parameterised SceneReaderRefuses suites give broken
 * scenes and expect the error text exactly, with the path of the offending field. Further tests
 * check that the scenes guide quotes the example files, the size and zone limits, and that a good
 * read clears an earlier error. Read builds a fresh SceneReader on each call, while the limits and
 * error tests reuse one reader across reads.
 */
#include "SceneReader.h"
#include "SceneWriter.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace DotTicker;

namespace {

QByteArray ExampleFile(const QString& name)
{
    // SCENE_EXAMPLES_DIR must be a string-literal macro, because it is joined to "/" at compile
    // time before the file name is appended.
    QFile file(QStringLiteral(SCENE_EXAMPLES_DIR "/") + name);
    // A file that cannot be opened records a non-fatal failure and the test goes on; readAll on
    // the unopened QFile then yields an empty array, which the reader refuses in turn.
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot open " << file.fileName().toStdString();
    return file.readAll();
}

Scene Read(const QByteArray& json)
{
    SceneReader reader;
    const std::optional<Scene> scene = reader.read(json);
    // On a failed read the error text becomes the test failure, and a default Scene lets the test
    // run on, so the later checks fail against their expected values instead of stopping.
    if (!scene) {
        ADD_FAILURE() << reader.errorString().toStdString();
        return Scene();
    }
    return *scene;
}

TEST(SceneReader, FillsWhatAMinimalSceneLeavesOut)
{
    // Only the board size and one item's text are given; every other field checked below comes
    // from the reader's defaults.
    const Scene scene = Read(R"({"columns": 40, "rows": 11, "zones": [{"items": [{"text": "Tokyo"}]}]})");
    EXPECT_EQ(scene.board, QSize(40, 11));
    EXPECT_EQ(scene.timeZone, QTimeZone::utc());
    EXPECT_EQ(scene.staleAfter, 300);
    EXPECT_EQ(scene.staleMark, QStringLiteral("?"));
    ASSERT_EQ(scene.zones.size(), 1);
    const SceneZone& zone = scene.zones[0];
    // With no x, y, columns or rows, the zone spans the board from the origin: 40 × 11 here.
    EXPECT_EQ(zone.area, QRect(0, 0, 40, 11));  // the whole board
    EXPECT_EQ(zone.litColor, qRgb(0x00, 0xFF, 0x00));
    EXPECT_EQ(zone.unlitColor, qRgb(0x00, 0x80, 0x80));
    EXPECT_EQ(zone.gapColor, qRgb(0, 0, 0));
    ASSERT_EQ(zone.items.size(), 1);
    const SceneItem& item = zone.items[0];
    EXPECT_EQ(item.runs, (QList<SceneRun>{SceneRun{SceneRun::Kind::Text, QStringLiteral("Tokyo"), {}, {}}}));
    EXPECT_EQ(item.alignment, SceneAlignment::Left);
    EXPECT_EQ(item.effectIn, SceneEffect::ScrollLeft);
    EXPECT_EQ(item.effectOut, SceneEffect::ScrollLeft);
    EXPECT_EQ(item.interval, 100);
    EXPECT_EQ(item.pause, 0);
    EXPECT_EQ(item.repeat, 1);
    EXPECT_FALSE(item.from);
    EXPECT_FALSE(item.until);
}

TEST(SceneReader, ZonesTakeTheScenesLookUnlessTheySetTheirOwn)
{
    const Scene scene = Read(R"({"columns": 100, "rows": 22, "font": "MisakiGothic", "litColor": "#FFA000",
        "unlitColor": "#302000", "gapColor": "#101010", "zones": [
        {"y": 11, "x": 60, "items": [{"text": "a"}]},
        {"columns": 60, "rows": 11, "litColor": "#40ff40", "font": "efont", "items": [{"text": "b"}]}]})");
    ASSERT_EQ(scene.zones.size(), 2);
    // A zone given only its corner takes the rest of the board: 100 − 60 = 40 columns and 22 − 11
    // = 11 rows.
    EXPECT_EQ(scene.zones[0].area, QRect(60, 11, 40, 11));  // the rest of the board from its corner
    EXPECT_EQ(scene.zones[0].font, QStringLiteral("MisakiGothic"));
    EXPECT_EQ(scene.zones[0].litColor, qRgb(0xFF, 0xA0, 0x00));
    // The second zone sets its size but no corner, so it starts at 0,0; its own litColor and font
    // replace the scene's, while the unlit and gap colours still come from the scene.
    EXPECT_EQ(scene.zones[1].area, QRect(0, 0, 60, 11));
    EXPECT_EQ(scene.zones[1].font, QStringLiteral("efont"));
    EXPECT_EQ(scene.zones[1].litColor, qRgb(0x40, 0xFF, 0x40));
    for (const SceneZone& zone : scene.zones) {
        EXPECT_EQ(zone.unlitColor, qRgb(0x30, 0x20, 0x00));
        EXPECT_EQ(zone.gapColor, qRgb(0x10, 0x10, 0x10));
    }
}

TEST(SceneReader, ReadsAnItemsEveryField)
{
    const Scene scene = Read(R"({"columns": 40, "rows": 11, "timeZone": "Asia/Tokyo", "staleAfter": 60,
        "staleMark": " [old]", "zones": [{"items": [
        {"runs": [{"text": "in "}, {"minutes": "2026-12-14T10:42:00+09:00", "litColor": "#FF0000"},
                  {"topic": "station/delay", "font": "MisakiGothic"}, {"time": "HH:mm"}, {"date": "d.M."}],
         "align": "right", "effect": "wipe", "effectOut": "fade", "speed": 40, "pause": 2500, "repeat": 3,
         "from": "2026-12-14T06:00:00+09:00", "until": "2026-12-14T23:00:00Z"}]}]})");
    EXPECT_EQ(scene.timeZone, QTimeZone("Asia/Tokyo"));
    EXPECT_EQ(scene.staleAfter, 60);
    EXPECT_EQ(scene.staleMark, QStringLiteral(" [old]"));
    const SceneItem& item = scene.zones.value(0).items.value(0);
    using Kind = SceneRun::Kind;
    // Each run keeps its kind, its text or format, and its own colour or font when given; the
    // "from" and "until" times are turned into milliseconds from the epoch.
    EXPECT_EQ(item.runs, (QList<SceneRun>{
                             {Kind::Text, QStringLiteral("in "), {}, {}},
                             {Kind::Minutes, QStringLiteral("2026-12-14T10:42:00+09:00"), qRgb(0xFF, 0, 0), {}},
                             {Kind::Topic, QStringLiteral("station/delay"), {}, QStringLiteral("MisakiGothic")},
                             {Kind::Time, QStringLiteral("HH:mm"), {}, {}},
                             {Kind::Date, QStringLiteral("d.M."), {}, {}},
                         }));
    EXPECT_EQ(item.alignment, SceneAlignment::Right);
    EXPECT_EQ(item.effectIn, SceneEffect::Wipe);
    EXPECT_EQ(item.effectOut, SceneEffect::Fade);
    // A speed in dots a second becomes the step interval: 1000 ms / 40 = 25 ms.
    EXPECT_EQ(item.interval, 25);  // 40 dots a second
    EXPECT_EQ(item.pause, 2500);
    EXPECT_EQ(item.repeat, 3);
    EXPECT_EQ(item.from, 1797195600000);   // 2026-12-13T21:00:00Z
    EXPECT_EQ(item.until, 1797289200000);  // 2026-12-14T23:00:00Z
}

TEST(SceneReader, ReadsWhatTheWriterWrites)
{
    for (const QString& name : {QStringLiteral("station.json"), QStringLiteral("shop.json")}) {
        SCOPED_TRACE(name.toStdString());
        const Scene scene = Read(ExampleFile(name));
        // A failed read gives an empty scene, and two empty scenes would compare equal, so this
        // guards the round trip below from passing with nothing read.
        ASSERT_FALSE(scene.zones.isEmpty());
        EXPECT_EQ(Read(writeScene(scene)), scene);
    }
}

// Every JSON block of the scenes guide is an example file whole, which the
// reader reads, or lines of one as they stand in it.
TEST(SceneGuide, ShowsTheExamplesAsTheyAre)
{
    QFile guide(QStringLiteral(SCENE_GUIDE_FILE));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(guide.readAll());
    QStringList examples;
    // Every *.json file in the examples directory is loaded as text, so a guide block can be
    // matched against any of them.
    for (const QString& name : QDir(QStringLiteral(SCENE_EXAMPLES_DIR)).entryList({QStringLiteral("*.json")}))
        examples.append(QString::fromUtf8(ExampleFile(name)));
    const QString open = QStringLiteral("```json\n");
    int blocks = 0;
    // The search restarts one character after each opener, so each "```json" fence is found once;
    // a block runs to the next fence.
    for (qsizetype at = text.indexOf(open); at >= 0; at = text.indexOf(open, at + 1)) {
        const qsizetype start = at + open.size();
        const QString block = text.mid(start, text.indexOf(QStringLiteral("```"), start) - start);
        ++blocks;
        SCOPED_TRACE(block.toStdString());
        // A block passes when it is a substring of some example file, so a fragment quoted from
        // the middle of a file counts as well as a whole one.
        EXPECT_TRUE(std::any_of(examples.begin(), examples.end(),
                                [&](const QString& example) { return example.contains(block); }));
        // Only a block that starts with '{' is taken as a whole scene and read; fragments are
        // checked as text alone.
        if (block.startsWith(QLatin1Char('{')))
            Read(block.toUtf8());
    }
    // Without this, a guide with no JSON blocks would pass vacuously.
    EXPECT_GT(blocks, 0) << "the guide shows no example";
}

struct ErrorCase
{
    // The scene to read and the errorString the reader must give for it.
    QByteArray json;
    const char* error;

    // Names the case in the test's listing by the error it expects.
    friend void PrintTo(const ErrorCase& errorCase, std::ostream* out) { *out << errorCase.error; }
};

// An empty fixture, needed only so that TEST_P can take the ErrorCase parameter.
class SceneReaderRefuses : public testing::TestWithParam<ErrorCase>
{
};

TEST_P(SceneReaderRefuses, NamingThePlace)
{
    SceneReader reader;
    // Read must fail and errorString must match the case's text exactly, path and wording
    // included.
    EXPECT_FALSE(reader.read(GetParam().json));
    EXPECT_EQ(reader.errorString().toStdString(), GetParam().error);
}

// A scene of two zones whose second zone's item is given by the case.
QByteArray TwoZones(const char* item)
{
    // The first zone takes the top 11 rows and the second starts at y 11, filling the other 11, so
    // only the second zone's item varies and its errors carry "zones[1]".
    return R"({"columns": 64, "rows": 22, "zones": [{"rows": 11, "items": [{"text": "a"}]}, {"y": 11, "items": [)"
           + QByteArray(item) + "]}]}";
}

// Parse errors name the line and column of the JSON, and a document that parses but is not an
// object is refused by its type.
INSTANTIATE_TEST_SUITE_P(
    Syntax, SceneReaderRefuses,
    testing::Values(
        ErrorCase{"", "line 1, column 1: illegal value"},
        ErrorCase{"{\n  \"columns\": 64,\n  \"rows\" 11\n}", "line 3, column 11: missing name separator"},
        ErrorCase{"[1]", "expected a JSON object, got an array"}));

// Board-level checks: required fields, ranges of whole numbers, refusing a fraction, unknown
// top-level fields, time zones and the #RRGGBB colour form.
INSTANTIATE_TEST_SUITE_P(
    Board, SceneReaderRefuses,
    testing::Values(
        ErrorCase{R"({"rows": 11, "zones": []})", "columns: missing"},
        ErrorCase{R"({"columns": 0, "rows": 11, "zones": []})",
                  "columns: expected a whole number from 1 to 16384, got 0"},
        ErrorCase{R"({"columns": 64, "rows": 10.5, "zones": []})",
                  "rows: expected a whole number from 1 to 1024, got 10.5"},
        ErrorCase{R"({"columns": 64, "rows": 11})", "zones: missing"},
        ErrorCase{R"({"columns": 64, "rows": 11, "zones": []})", "zones: expected an array of 1 to 64 zones, got an array"},
        ErrorCase{R"({"columns": 64, "rows": 11, "zone": []})", "zone: unknown field"},
        ErrorCase{R"({"columns": 64, "rows": 11, "timeZone": "Asia/Tokio", "zones": []})",
                  "timeZone: unknown time zone \"Asia/Tokio\""},
        ErrorCase{R"({"columns": 64, "rows": 11, "litColor": "orange", "zones": []})",
                  "litColor: expected a colour as #RRGGBB, got \"orange\""},
        ErrorCase{R"({"columns": 64, "rows": 11, "zones": [3]})", "zones[0]: expected an object, got 3"}));

// A zone's limits depend on its corner: with x 40 on 64 columns at most 24 columns remain, and
// with y 2 on 11 rows at most 9 remain.
INSTANTIATE_TEST_SUITE_P(
    Zones, SceneReaderRefuses,
    testing::Values(
        ErrorCase{R"({"columns": 64, "rows": 11, "zones": [{"x": 64, "items": [{"text": "a"}]}]})",
                  "zones[0].x: expected a whole number from 0 to 63, got 64"},
        ErrorCase{R"({"columns": 64, "rows": 11, "zones": [{"x": 40, "columns": 30, "items": [{"text": "a"}]}]})",
                  "zones[0].columns: expected a whole number from 1 to 24, got 30"},
        ErrorCase{R"({"columns": 64, "rows": 11, "zones": [{"y": 2, "rows": 10, "items": [{"text": "a"}]}]})",
                  "zones[0].rows: expected a whole number from 1 to 9, got 10"},
        ErrorCase{R"({"columns": 64, "rows": 11, "zones": [{"colour": "#FF0000", "items": [{"text": "a"}]}]})",
                  "zones[0].colour: unknown field"},
        ErrorCase{R"({"columns": 64, "rows": 11, "zones": [{"marqueeSpacing": -1, "items": [{"text": "a"}]}]})",
                  "zones[0].marqueeSpacing: expected a whole number from 0 to 1000, got -1"},
        ErrorCase{R"({"columns": 64, "rows": 11, "zones": [{"items": []}]})",
                  "zones[0].items: expected an array of 1 to 1000 items, got an array"},
        ErrorCase{R"({"columns": 64, "rows": 11, "zones": [{"font": "", "items": [{"text": "a"}]}]})",
                  "zones[0].font: expected a text of 1 to 100 characters, got \"\""}));

// Errors in items and runs are named down to the field, such as items[0].runs[1]; a markup error
// in text also gives the character position within the text.
INSTANTIATE_TEST_SUITE_P(
    Items, SceneReaderRefuses,
    testing::Values(
        ErrorCase{TwoZones(R"({"text": "a", "effect": "scrol"})"), "zones[1].items[0].effect: unknown effect \"scrol\""},
        ErrorCase{TwoZones(R"({"text": "a", "effectOut": 3})"),
                  "zones[1].items[0].effectOut: expected a text of at most 100 characters, got 3"},
        ErrorCase{TwoZones(R"({"text": "a", "align": "centre"})"),
                  "zones[1].items[0].align: unknown alignment \"centre\""},
        ErrorCase{TwoZones(R"({"effect": "print"})"), "zones[1].items[0]: give text or runs, one of the two"},
        ErrorCase{TwoZones(R"({"text": "a", "runs": []})"), "zones[1].items[0]: give text or runs, one of the two"},
        ErrorCase{TwoZones(R"({"text": "at {tim}"})"),
                  "zones[1].items[0].text: at character 4: unknown field \"tim\""},
        ErrorCase{TwoZones(R"({"text": "a", "interval": 0})"),
                  "zones[1].items[0].interval: expected a whole number from 1 to 3600000, got 0"},
        ErrorCase{TwoZones(R"({"text": "a", "speed": 0})"),
                  "zones[1].items[0].speed: expected dots a second, more than 0 and at most 1000, got 0"},
        ErrorCase{TwoZones(R"({"text": "a", "speed": 10, "interval": 100})"),
                  "zones[1].items[0]: give interval or speed, not both"},
        ErrorCase{TwoZones(R"({"text": "a", "pause": -1})"),
                  "zones[1].items[0].pause: expected a whole number from 0 to 86400000, got -1"},
        ErrorCase{TwoZones(R"({"text": "a", "repeat": 0})"),
                  "zones[1].items[0].repeat: expected a whole number from 1 to 10000, got 0"},
        ErrorCase{TwoZones(R"({"text": "a", "from": "2026-12-14T10:00:00"})"),
                  "zones[1].items[0].from: expected a time with its zone, as 2026-12-14T10:42:00+09:00, got "
                  "\"2026-12-14T10:00:00\""},
        ErrorCase{TwoZones(R"({"text": "a", "from": "2026-12-14T10:00:00Z", "until": "2026-12-14T19:00:00+09:00"})"),
                  "zones[1].items[0].until: not after from"},
        ErrorCase{TwoZones(R"({"runs": [{"text": "a"}, {"text": "b", "time": "HH:mm"}]})"),
                  "zones[1].items[0].runs[1]: give one of text, time, date, minutes and topic"},
        ErrorCase{TwoZones(R"({"runs": [{"litColor": "#FF0000"}]})"),
                  "zones[1].items[0].runs[0]: give one of text, time, date, minutes and topic"},
        ErrorCase{TwoZones(R"({"runs": [{"minutes": "soon"}]})"),
                  "zones[1].items[0].runs[0].minutes: expected a time with its zone, as 2026-12-14T10:42:00+09:00, "
                  "got \"soon\""},
        ErrorCase{TwoZones(R"({"runs": [{"topic": "station/+/delay"}]})"),
                  "zones[1].items[0].runs[0].topic: a topic's name has no wildcards"},
        ErrorCase{TwoZones(R"({"runs": [{"text": "a", "color": "#FF0000"}]})"),
                  "zones[1].items[0].runs[0].color: unknown field"}));

TEST(SceneReaderLimits, RefusesMoreThanItTakes)
{
    SceneReader reader;
    // The padding is spaces, which JSON allows after the object, so only the overall size,
    // SizeLimit bytes of padding plus the scene, can make this read fail.
    const QByteArray padded = R"({"columns": 8, "rows": 8, "zones": [{"items": [{"text": "a"}]}]})"
                              + QByteArray(SceneReader::SizeLimit, ' ');
    EXPECT_FALSE(reader.read(padded));
    EXPECT_EQ(reader.errorString(), QStringLiteral("the scene is larger than 1 MiB"));

    QByteArray zones;
    // Builds ZoneLimit + 1 comma-separated zones; the first gets no leading comma.
    for (int zone = 0; zone <= SceneReader::ZoneLimit; ++zone)
        zones += QByteArray(zone ? "," : "") + R"({"items": [{"text": "a"}]})";
    // Cutting up to the first comma drops one zone, leaving exactly ZoneLimit, which must be
    // accepted; the full list, one over the limit, must be refused.
    EXPECT_TRUE(reader.read(R"({"columns": 8, "rows": 8, "zones": [)" + zones.mid(zones.indexOf(',') + 1) + "]}"));
    EXPECT_FALSE(reader.read(R"({"columns": 8, "rows": 8, "zones": [)" + zones + "]}"));
    EXPECT_EQ(reader.errorString(), QStringLiteral("zones: expected an array of 1 to 64 zones, got an array"));
}

TEST(SceneReader, ClearsTheErrorOfAnEarlierRead)
{
    SceneReader reader;
    // An unfinished object fails to parse and leaves an error; the successful read that follows on
    // the same reader must empty it again.
    EXPECT_FALSE(reader.read("{"));
    EXPECT_FALSE(reader.errorString().isEmpty());
    EXPECT_TRUE(reader.read(R"({"columns": 8, "rows": 8, "zones": [{"items": [{"text": "a"}]}]})"));
    EXPECT_TRUE(reader.errorString().isEmpty());
}

} // namespace
