// A scene's frame against the classic show's, and a seek far into a scene
// against a frame: a four-zone scene of 192 × 64 dots at 40 frames a second
// (a clock, a standing title, a destination that scrolls when too long, a
// marquee of service notices) beside a one-line show of the same board.
#include "MedianCollector.h"

#include <DotTicker/OffscreenShow.h>

#include <ClassicScene.h>
#include <SceneReader.h>
#include <ScenePlayer.h>

#include <QGuiApplication>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace DotTicker;

namespace {

constexpr int Columns = 192;
constexpr int Rows = 64;
constexpr int FrameInterval = 25;  // 40 frames a second
constexpr qint64 FarPosition = 1'000'000'000'000;
const QString Notice = QStringLiteral("Notice: the 10:58 to Osaka runs 5 minutes late. ご迷惑をおかけします。");

Scene FourZones()
{
    SceneReader reader;
    const std::optional<Scene> scene = reader.read(R"({"columns": 192, "rows": 64, "timeZone": "Asia/Tokyo",
        "litColor": "#FFA000", "unlitColor": "#302000", "zones": [
        {"x": 0, "y": 0, "columns": 128, "rows": 16, "items": [{"text": "Departures 発車案内", "effect": "print", "pause": 60000}]},
        {"x": 128, "y": 0, "columns": 64, "rows": 16,
         "items": [{"text": "{time:HH:mm:ss}", "align": "right", "effect": "print", "pause": 60000}]},
        {"x": 0, "y": 16, "columns": 192, "rows": 32,
         "items": [{"text": "Shin-Yokohama, Nagoya, Kyoto and Shin-Osaka 新大阪", "effect": "auto", "interval": 25, "pause": 2000}]},
        {"x": 0, "y": 48, "columns": 192, "rows": 16, "marqueeSpacing": 48,
         "items": [{"text": "Notice: the 10:58 to Osaka runs 5 minutes late. ご迷惑をおかけします。", "interval": 25}]}]})");
    if (!scene)
        std::fprintf(stderr, "%s\n", qPrintable(reader.errorString()));
    return *scene;
}

// A frame of the four-zone scene, the player going on by a frame's time.
void SceneFrame(benchmark::State& state)
{
    ScenePlayer player(FourZones());
    for (auto _ : state) {
        player.advance(FrameInterval);
        benchmark::DoNotOptimize(player.frame());
    }
}

// The place in the four-zone scene 10^12 ms on, without drawing it.
void SceneSeekFar(benchmark::State& state)
{
    ScenePlayer player(FourZones());
    qint64 position = FarPosition;
    for (auto _ : state)
        player.seek(position += 977);
}

// A tick of the classic show of one line on the same board, and its frame.
void ShowFrame(benchmark::State& state)
{
    OffscreenShow show(3 * Columns);
    show.setRows(Rows);
    show.setInterval(FrameInterval);
    show.setLines({Notice});
    show.start();
    for (auto _ : state) {
        show.tick();
        benchmark::DoNotOptimize(show.frame());
    }
}

// The same show as a one-zone scene.
void ClassicSceneFrame(benchmark::State& state)
{
    ScenePlayer player(classicScene({Notice}, QSize(Columns, Rows), FrameInterval, 0));
    for (auto _ : state) {
        player.advance(FrameInterval);
        benchmark::DoNotOptimize(player.frame());
    }
}

void Register(const char* name, void (*body)(benchmark::State&))
{
    benchmark::RegisterBenchmark(name, body)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->MinTime(0.1)
        ->Unit(benchmark::kMicrosecond);
}

void Row(const char* figure, double seconds, const char* against, double baseline, double goal)
{
    const bool ran = seconds > 0 && baseline > 0;
    const double ratio = ran ? seconds / baseline : 0;
    std::printf("| %s | %.2f µs | %s %.2f µs | %.2f | ≤ %.1f | %s |\n", figure, seconds * 1e6, against,
                baseline * 1e6, ratio, goal, ran ? (ratio <= goal ? "met" : "MISSED") : "");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Register("scene frame", SceneFrame);
    Register("scene seek far", SceneSeekFar);
    Register("show frame", ShowFrame);
    Register("classic scene frame", ClassicSceneFrame);
    MedianCollector results;
    benchmark::RunSpecifiedBenchmarks(&results);

    const double sceneFrame = results.Seconds("scene frame");
    std::printf("\nA board of %d × %d dots at %d frames a second; %d cores; CPU time per operation, median of 5 "
                "runs\n\n| Figure | Scene | Against | Ratio | Goal | |\n|---|---|---|---|---|---|\n",
                Columns, Rows, 1000 / FrameInterval, QThread::idealThreadCount());
    Row("frame of a four-zone scene", sceneFrame, "a one-line show's tick", results.Seconds("show frame"), 2.0);
    Row("seek to 10^12 ms, four zones", results.Seconds("scene seek far"), "a frame of it", sceneFrame, 1.0);
    Row("frame of the one-line show as a scene", results.Seconds("classic scene frame"), "the show's tick",
        results.Seconds("show frame"), 2.0);
    benchmark::Shutdown();
    return 0;
}
