// The show engine's own operations: a seek far into a show against what a
// line feed and a full redraw cost, a seek into a line of 300,000 characters
// against one into lines of 1,000, a seek a column on against a tick, and the
// headless view's tick, presented to a receiver, against the widget's tick
// while it is not shown.
#include "FullRedrawBoard.h"
#include "MedianCollector.h"

#include <DotTicker/DotTicker.h>
#include <DotTicker/OffscreenShow.h>

#include <QApplication>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

constexpr int Width = 369;  // the demonstration's board: 123 dot columns, 24 rows
constexpr int Rows = 24;
constexpr qint64 FarPosition = 1'000'000'000'000;

QStringList LongLines()
{
    return {QStringLiteral("電光掲示板 TEST ").repeated(100), QStringLiteral("東京駅 12:34 ").repeated(100).left(1000),
            QStringLiteral("0123456789").repeated(100)};
}

template <typename Show>
void SetUp(Show& show, const QStringList& lines)
{
    show.setRows(Rows);
    show.setLines(lines);
    show.start();
}

// A seek to 10^12 ticks in a looping show of three 1,000-character lines;
// the lines' widths are measured at the first seek and kept.
void SeekFar(benchmark::State& state)
{
    DotTicker::OffscreenShow show(Width);
    SetUp(show, LongLines());
    show.seek(FarPosition);
    qint64 position = FarPosition;
    for (auto _ : state)
        show.seek(position += 977);
}

// A line of 300,000 characters, some 3 million dot columns at 24 rows.
QString HugeLine()
{
    return QStringLiteral("電光掲示板 TEST 0123456789 ").repeated(300'000 / 22 + 1).left(300'000);
}

// Seeks to places 977 columns apart in a line of 300,000 characters: each
// draws the board anew. The line is laid out at the first seek and kept.
void SeekHugeLine(benchmark::State& state)
{
    DotTicker::OffscreenShow show(Width);
    SetUp(show, {HugeLine(), QStringLiteral("TEST")});
    qint64 position = 1'000'000;
    show.seek(position);
    for (auto _ : state)
        show.seek(position += 977);
}

// Seeks a column on at a time in the same line, as a page that follows a sign
// seeks at each of its frames: each is a tick's work.
void SeekNextColumn(benchmark::State& state)
{
    DotTicker::OffscreenShow show(Width);
    SetUp(show, {HugeLine(), QStringLiteral("TEST")});
    qint64 position = 1'000'000;
    show.seek(position);
    for (auto _ : state)
        show.seek(++position);
}

// One line feed of a 1,000-character line, the most a seek has to lay out
// for the line it lands on.
void LineFeed(benchmark::State& state)
{
    DotTicker::OffscreenShow show(Width);
    SetUp(show, {LongLines().front()});
    for (auto _ : state) {
        // An end swaps in the blank run-out; leaving it by a change of looping
        // feeds the line again at once.
        state.PauseTiming();
        show.end();
        state.ResumeTiming();
        show.setLooping(!show.looping());
    }
}

// Every dot of the board painted anew with QPainter.
void FullRedraw(benchmark::State& state)
{
    FullRedrawBoard board(Width / 3, Rows, Qt::green, Qt::darkCyan, Qt::black);
    std::vector<bool> column(Rows);
    for (auto _ : state) {
        column[0] = !column[0];
        board.Tick(column);
    }
}

// Ticks that scroll (a line feed's tick runs untimed) of a show set up alike.
template <typename Show>
void ScrollTicks(benchmark::State& state, Show& show)
{
    SetUp(show, {QStringLiteral("電光掲示板 TEST ").repeated(1000)});
    for (auto _ : state) {
        show.tick();
        if (show.currentLine() != 0 || !show.running())
            state.SkipWithError("the line ran out");
    }
}

void WidgetTick(benchmark::State& state)
{
    TDotTicker board;
    board.resize(Width, board.height());
    ScrollTicks(state, board);
}

void OffscreenTick(benchmark::State& state)
{
    DotTicker::OffscreenShow show(Width);
    qint64 received = 0;
    QObject::connect(&show, &DotTicker::OffscreenShow::presented, [&](const QImage& picture) { received += picture.width(); });
    ScrollTicks(state, show);
    benchmark::DoNotOptimize(received);
}

// The same, for whoever takes the dots alone (an LED output): no picture is drawn.
void OffscreenTickDots(benchmark::State& state)
{
    DotTicker::OffscreenShow show(Width);
    QRgb received = 0;
    QObject::connect(&show, &DotTicker::OffscreenShow::framePresented,
                     [&](const DotTicker::DotFrame& dots) { received ^= dots.colorLine(0)[0]; });
    ScrollTicks(state, show);
    benchmark::DoNotOptimize(received);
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
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Register("seek far", SeekFar);
    Register("seek 300000", SeekHugeLine);
    Register("seek next column", SeekNextColumn);
    Register("line feed 1000", LineFeed);
    Register("full redraw", FullRedraw);
    Register("widget tick", WidgetTick);
    Register("headless tick", OffscreenTick);
    Register("headless tick, dots", OffscreenTickDots);
    MedianCollector results;
    benchmark::RunSpecifiedBenchmarks(&results);

    const double seek = results.Seconds("seek far");
    const double lineFeed = results.Seconds("line feed 1000");
    const double redraw = results.Seconds("full redraw");
    std::printf("\nThe demonstration's board (%d × %d pixels, %d dot rows); %d cores; CPU time per operation, "
                "median of 5 runs\n\n| Figure | Show | Against | Ratio | Goal | |\n|---|---|---|---|---|---|\n",
                Width, 3 * Rows, Rows, QThread::idealThreadCount());
    Row("seek to 10^12, three 1,000-character lines, looping", seek, "a line feed + a full redraw",
        lineFeed > 0 && redraw > 0 ? lineFeed + redraw : -1, 1.0);
    Row("seek in a 300,000-character line", results.Seconds("seek 300000"), "in three 1,000-character lines",
        seek, 1.5);
    Row("seek a column on, 300,000-character line", results.Seconds("seek next column"), "a headless tick",
        results.Seconds("headless tick"), 1.2);
    Row("headless tick, presented / widget tick, not shown", results.Seconds("headless tick"), "widget",
        results.Seconds("widget tick"), 1.1);
    Row("headless tick, dots alone / presented as a picture", results.Seconds("headless tick, dots"), "picture",
        results.Seconds("headless tick"), 1.0);
    benchmark::Shutdown();
    return 0;
}
