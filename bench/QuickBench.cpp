// Measures a shown tick of the Qt Quick item against a shown tick of the
// widget: the same show, the same board picture, each presented by its view
// on the offscreen platform (the item by Qt Quick's software renderer, one
// frame a tick). Prints the two figures and their ratio from this run.

#include "DotTicker.h"
#include "DotTickerItem.h"

#include <QApplication>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

Q_IMPORT_QML_PLUGIN(DotTickerPlugin)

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

TTimer& TimerOf(QObject& board)
{
    return *board.findChild<TTimer*>();
}

void WidgetTick(benchmark::State& state)
{
    TDotTicker widget;
    widget.resize(DemoWidth, 3 * DemoRows);
    widget.show();
    SetUp(widget);
    QCoreApplication::processEvents();
    for (auto _ : state)
        TimerOf(widget).Fire();  // the tick ends with a synchronous repaint
}

void ItemTick(benchmark::State& state)
{
    QQuickWindow window;
    window.resize(DemoWidth, 3 * DemoRows);
    DotTickerItem item(window.contentItem());
    item.setWidth(DemoWidth);
    window.show();
    SetUp(item);
    QCoreApplication::processEvents();
    int frames = 0;
    QObject::connect(&window, &QQuickWindow::afterRendering, [&] { ++frames; });
    for (auto _ : state) {
        TimerOf(item).Fire();
        // The frame the tick asked for, now: the picture handed to the scene graph and drawn.
        QEvent frame(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&window, &frame);
    }
    if (frames < state.iterations())
        state.SkipWithError("a tick went without its frame");
}

std::map<std::string, double> results;

class Collector : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.aggregate_name == "median")
                results[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QSG_RENDER_LOOP", "basic");  // frames on the GUI thread, where the CPU time is counted
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication application(argc, argv);
    benchmark::RegisterBenchmark("widget shown tick", WidgetTick)->Repetitions(5)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("item shown tick", ItemTick)->Repetitions(5)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    const double widget = results["widget shown tick"];
    const double item = results["item shown tick"];
    std::printf("\n| Figure | Item | Widget | Ratio | Goal | |\n|---|---|---|---|---|---|\n");
    std::printf("| shown tick | %.2f µs | %.2f µs | %.2f | ≤ 1.0 | %s |\n", item, widget, item / widget,
                item <= widget ? "met" : "missed");
    return 0;
}
