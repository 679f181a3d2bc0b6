// Measures a tick of the Qt Quick item against a shown tick of the widget:
// the same show, the same board picture, on the offscreen platform.
//
// - widget: the tick with its synchronous repaint into the window's backing store;
// - item, tick plus upload: the tick, then the polish and sync of a frame, in
//   which the item hands the picture to the scene graph as its texture. This is
//   what a tick costs the GUI thread; a threaded render loop draws the frame on
//   its own thread while the next tick runs.
// - item, tick plus whole frame: the same, then the frame drawn by Qt Quick's
//   software renderer on the same thread.
//
// Each figure is the wall time of the measured steps alone, taken around them
// in every iteration. Prints the figures and their ratios from this run.

#include <DotTicker/DotTicker.h>
#include <DotTicker/DotTickerItem.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// The demonstration board: 369 × 72 pixels, 24 dot rows, a long lit line.
constexpr int DemoWidth = 369;
constexpr int DemoRows = 24;

template <class Board>
void SetUp(Board& board)
{
    board.setRows(DemoRows);
    board.setLitColor(Qt::red);
    board.setLines({QString(200, QChar(0x25A0))});  // ■: every row lit somewhere
    board.start();
}

// Runs step once an iteration and reports the time that timed() spent.
template <class Step>
void Measure(benchmark::State& state, Step step)
{
    QElapsedTimer clock;
    for (auto _ : state) {
        qint64 spent = 0;
        auto timed = [&](auto&& part) {
            clock.start();
            part();
            spent += clock.nsecsElapsed();
        };
        step(timed);
        state.SetIterationTime(spent * 1e-9);
    }
}

void WidgetTick(benchmark::State& state)
{
    TDotTicker widget;
    widget.resize(DemoWidth, 3 * DemoRows);
    widget.show();
    SetUp(widget);
    QCoreApplication::processEvents();
    // The tick ends with a synchronous repaint.
    Measure(state, [&](auto timed) { timed([&] { widget.tick(); }); });
}

// The item in a window drawn on demand into an image by the software renderer.
class ItemScene
{
public:
    ItemScene()
        : window(&control)
        , target(DemoWidth, 3 * DemoRows, QImage::Format_ARGB32_Premultiplied)
        , item(window.contentItem())
    {
        window.setRenderTarget(QQuickRenderTarget::fromPaintDevice(&target));
        window.resize(target.size());
        item.setWidth(DemoWidth);
        SetUp(item);
        window.create();
        Frame();
        Draw();
    }

    void Tick() { item.tick(); }
    // The GUI thread's part of a frame: the picture handed to the scene graph.
    void Frame()
    {
        control.polishItems();
        control.beginFrame();
        control.sync();
    }
    void Draw()
    {
        control.render();
        control.endFrame();
    }
    // The board picture reached the image.
    bool Shown() const
    {
        return target.convertToFormat(QImage::Format_RGB32) == item.picture();
    }

private:
    QQuickRenderControl control;
    QQuickWindow window;
    QImage target;
    DotTickerItem item;
};

// A tick and the sync of its frame, timed; the frame's drawing timed too
// when drawingTimed.
void ItemTick(benchmark::State& state, bool drawingTimed)
{
    ItemScene scene;
    Measure(state, [&](auto timed) {
        timed([&] {
            scene.Tick();
            scene.Frame();
            if (drawingTimed)
                scene.Draw();
        });
        if (!drawingTimed)
            scene.Draw();
    });
    if (!scene.Shown())
        state.SkipWithError("the frames did not show the board picture");
}

void ItemTickPlusUpload(benchmark::State& state) { ItemTick(state, false); }
void ItemTickPlusWholeFrame(benchmark::State& state) { ItemTick(state, true); }

std::map<std::string, double> results;

class Collector : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.aggregate_name == "median")
                results[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
};

} // namespace

void Row(const char* figure, double item, double widget, const char* goal)
{
    std::printf("| %s | %.2f µs | %.2f µs | %.2f | %s |\n", figure, item, widget, item / widget, goal);
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication application(argc, argv);
    for (benchmark::internal::Benchmark* row :
         {benchmark::RegisterBenchmark("widget shown tick", WidgetTick),
          benchmark::RegisterBenchmark("item tick plus upload", ItemTickPlusUpload),
          benchmark::RegisterBenchmark("item tick plus whole frame", ItemTickPlusWholeFrame)})
        row->UseManualTime()->Repetitions(5)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    const double widget = results["widget shown tick"];
    const double upload = results["item tick plus upload"];
    std::printf("\n| Figure | Item | Widget shown tick | Ratio | Goal |\n|---|---|---|---|---|\n");
    Row("tick plus upload", upload, widget, upload <= widget ? "≤ 1.0, met" : "≤ 1.0, missed");
    Row("tick plus whole frame, software renderer", results["item tick plus whole frame"], widget, "none");
    return 0;
}
