#include "RenderTestSupport.h"

#include <SceneReader.h>
#include <ScenePlayer.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString StationScene = QStringLiteral(SCENE_EXAMPLES_DIR "/station.json");

// The scenes guide's command line, run from the source tree into Directory:
// its arguments after the program's name.
QStringList GuideCommand(const QString& Directory)
{
    const QString guide = QString::fromUtf8(ReadFile(QStringLiteral(SCENE_GUIDE_FILE)));
    const qsizetype at = guide.indexOf(QStringLiteral("\ndotticker-render --scene "));
    if (at < 0)
        return {};
    QStringList arguments =
        guide.mid(at + 1, guide.indexOf(QLatin1Char('\n'), at + 1) - at - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    arguments.removeFirst();
    for (QString& argument : arguments) {
        if (argument.startsWith(QStringLiteral("examples/")))
            argument.prepend(QStringLiteral(SCENE_EXAMPLES_DIR "/../../"));
        else if (argument.endsWith(QStringLiteral(".png")))
            argument = Directory + QLatin1Char('/') + argument;
    }
    return arguments;
}

// Each frame of a rendered scene is the scene's board picture an interval
// further on from the start: the clock, the countdown, the scrolling rows.
// The command is the guide's.
TEST(SceneRender, WritesTheScenesPictureEveryInterval)
{
    QTemporaryDir output;
    const QString start = QStringLiteral("2026-12-14T10:39:20+09:00");
    const QStringList arguments = GuideCommand(output.path());
    ASSERT_EQ(arguments.mid(0, 8),
              (QStringList{QStringLiteral("--scene"), QStringLiteral(SCENE_EXAMPLES_DIR "/../../examples/scenes/station.json"),
                           QStringLiteral("--frames"), QStringLiteral("3"), QStringLiteral("--interval"),
                           QStringLiteral("500"), QStringLiteral("--start"), start}));
    const TProgramRun run = RunRenderProgram(arguments);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    const std::vector<QImage> frames = LoadPngFrames(output.path(), QStringLiteral("station"));
    ASSERT_EQ(frames.size(), 3u);

    DotTicker::SceneReader reader;
    const std::optional<DotTicker::Scene> scene = reader.read(ReadFile(StationScene));
    ASSERT_TRUE(scene) << reader.errorString().toStdString();
    const qint64 startTime = QDateTime::fromString(start, Qt::ISODate).toMSecsSinceEpoch();
    DotTicker::ScenePlayer player(*scene, startTime);
    for (int frame = 1; frame <= 3; ++frame) {
        player.seek(startTime + frame * 500);
        EXPECT_EQ(frames[size_t(frame - 1)].convertToFormat(QImage::Format_RGB32), player.frame().picture())
            << "frame " << frame;
    }
    EXPECT_NE(frames[0], frames[2]);
}

struct BadSceneCommand
{
    const char* name;
    QStringList arguments;  // "SCENE" stands for the station board, "OUT" for an empty directory
    const char* error;

    friend void PrintTo(const BadSceneCommand& command, std::ostream* out) { *out << command.name; }
};

class BadSceneCommands : public testing::TestWithParam<BadSceneCommand>
{
};

TEST_P(BadSceneCommands, FailWithOneLineAndNoFile)
{
    QTemporaryDir output;
    QTemporaryDir input;
    ASSERT_TRUE(WriteFile(input.filePath(QStringLiteral("bad.json")),
                          R"({"columns": 8, "rows": 8, "zones": [{"items": [{"text": "a", "effect": "scrol"}]}]})"));
    QStringList arguments;
    for (QString argument : GetParam().arguments) {
        argument.replace(QStringLiteral("SCENE"), StationScene);
        argument.replace(QStringLiteral("IN"), input.path());
        argument.replace(QStringLiteral("OUT"), output.path());
        arguments << argument;
    }
    const TProgramRun run = RunRenderProgram(arguments);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Errors.count(QLatin1Char('\n')), 1) << run.Errors.toStdString();
    EXPECT_TRUE(run.Errors.contains(QString::fromUtf8(GetParam().error))) << run.Errors.toStdString();
    EXPECT_TRUE(QDir(output.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Renderer, BadSceneCommands,
    testing::Values(
        BadSceneCommand{"no-frame-limit", {"--scene", "SCENE", "-o", "OUT/a.gif"}, "--scene needs --frames n"},
        BadSceneCommand{"lines-too", {"--scene", "SCENE", "--line", "A", "--frames", "2", "-o", "OUT/a.gif"},
                        "--line does not go with --scene"},
        BadSceneCommand{"board-option", {"--scene", "SCENE", "--rows", "5", "--frames", "2", "-o", "OUT/a.gif"},
                        "--rows does not go with --scene"},
        BadSceneCommand{"start-without-scene", {"--line", "A", "--start", "2026-12-14T10:39:00Z", "-o", "OUT/a.gif"},
                        "--start goes with --scene"},
        BadSceneCommand{"start-without-zone",
                        {"--scene", "SCENE", "--frames", "2", "--start", "2026-12-14T10:39:00", "-o", "OUT/a.gif"},
                        "--start: expected a time with its zone"},
        BadSceneCommand{"missing-file", {"--scene", "IN/none.json", "--frames", "2", "-o", "OUT/a.gif"},
                        "cannot read scene file"},
        BadSceneCommand{"bad-scene", {"--scene", "IN/bad.json", "--frames", "2", "-o", "OUT/a.gif"},
                        "bad.json': zones[0].items[0].effect: unknown effect \"scrol\""}));

} // namespace
