// Measures the board's per-tick cost against the memory-bandwidth floor of the
// scroll and against a board that repaints every dot, its presentation against
// a bare drawImage, its line feed, and the heap allocations of a tick; then
// prints the figures as one table of ratios from this run.

#include "BarePaint.h"
#include "DotTickerProbe.h"
#include "FullRedrawBoard.h"
#include "HeapAllocations.h"
#include "MedianCollector.h"

#include <DotTicker/DotTicker.h>

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QPainter>
#include <QScreen>
#include <QTemporaryFile>
#include <QThread>
#include "MedianCollector.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The demonstration board: 369 × 72 pixels, 24 dot rows.
constexpr int DemoWidth = 369;
constexpr int DemoRows = 24;

const int ScaleWidths[] = {300, 1200, 3840};
const int ScaleRows[] = {10, 24, 64};
const int LineFeedCharacters[] = {10, 1000, 100000};

// A line of about 1,900 columns: the scrolling benchmarks rarely meet its line
// feed, and its glyph picture holds it whole.
constexpr int LineCharacters = 100;
// A line of about 19,000 columns, wider than the glyph picture holds at once.
constexpr int LongLineCharacters = 1000;

// The demonstration's own text, repeated to the length asked for.
QString DemoText(int characters)
{
    const QString text = QStringLiteral("ぴかぴか電光掲示板TEST");
    QString line;
    line.reserve(characters);
    while (line.size() < characters)
        line += text.left(characters - line.size());
    return line;
}

// Sets up `board` as the demonstration window stores its board, at the given
// size, holding one line; starts the show and loads the line.
void SetUpBoard(TDotTicker& board, int width, int rows, const QString& line)
{
    board.resize(width, 3 * rows);
    board.SetBorderStyle(bsSingle);
    TFont& font = board.Font();
    font.SetCharset(SHIFTJIS_CHARSET);
    font.SetColor(clWindowText);
    font.SetHeight(24);
    font.SetName(QStringLiteral("ＭＳ Ｐゴシック"));
    board.SetParentFont(false);
    board.SetLightColor(clRed);
    board.SetDarkColor(clMaroon);
    board.SetBackColor(clGray);
    board.ShowStrings().Clear();
    board.ShowStrings().Add(line);
    board.SetShowFontH(rows);
    board.ShowStart();
    board.tick();
    const QSize picture(board.BoardPicture().Width(), board.BoardPicture().Height());
    if (picture != QSize(width, 3 * rows) || !board.ShowActive())
        throw std::runtime_error("the board did not take the benchmark's size or did not start");
}

// Screens of 96, 192 and 288 pixels per inch side by side, for the offscreen
// platform's configuration file: Qt draws on them at device pixel ratios 1, 2
// and 3, and a shown board is measured on each in one run.
const char* const ScreenConfiguration = R"({"screens": [
    {"name": "ratio 1", "x": 0, "y": 0, "width": 4000, "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96},
    {"name": "ratio 2", "x": 4000, "y": 0, "width": 4000, "height": 1000, "logicalDpi": 192, "logicalBaseDpi": 96},
    {"name": "ratio 3", "x": 8000, "y": 0, "width": 4000, "height": 1000, "logicalDpi": 288, "logicalBaseDpi": 96}
]})";

const int DeviceRatios[] = {1, 2, 3};

// Shows the board as a window of its own on the screen of the given device
// pixel ratio (the first screen when there is only one).
void Show(TDotTicker& board, int deviceRatio = 1)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* screen = screens.value(deviceRatio - 1, screens.first());
    board.setScreen(screen);
    board.move(screen->geometry().topLeft() + QPoint(10, 10));
    board.show();
    QApplication::processEvents();
    if (!board.isVisible())
        throw std::runtime_error("the board cannot be shown");
    if (board.devicePixelRatio() != deviceRatio)
        throw std::runtime_error("no screen of device pixel ratio " + std::to_string(deviceRatio));
}

// Ticks, timing only those that scroll: a tick that feeds a line runs untimed.
void ScrollTicks(benchmark::State& state, TDotTicker& board)
{
    for (auto _ : state) {
        if (TDotTickerProbe::LineFeedDue(board)) {
            state.PauseTiming();
            board.tick();
            state.ResumeTiming();
        } else {
            board.tick();
        }
    }
}

void Tick(benchmark::State& state, int width, int rows)
{
    TDotTicker board;
    SetUpBoard(board, width, rows, DemoText(LineCharacters));
    ScrollTicks(state, board);
}

void TickLongLine(benchmark::State& state)
{
    TDotTicker board;
    SetUpBoard(board, DemoWidth, DemoRows, DemoText(LongLineCharacters));
    ScrollTicks(state, board);
}

void TickShown(benchmark::State& state, int deviceRatio)
{
    TDotTicker board;
    SetUpBoard(board, DemoWidth, DemoRows, DemoText(LineCharacters));
    Show(board, deviceRatio);
    ScrollTicks(state, board);
}

std::string ShownName(int deviceRatio)
{
    return deviceRatio == 1 ? "tick shown" : "tick shown ratio " + std::to_string(deviceRatio);
}

// The floor of the scroll: every row of the picture moved 3 pixels left by
// one memmove.
void MoveRows(benchmark::State& state, int width, int rows)
{
    QImage picture(width, 3 * rows, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    uchar* const bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    const size_t rowBytes = (width - 3) * sizeof(QRgb);
    for (auto _ : state) {
        for (int y = 0; y < picture.height(); ++y) {
            uchar* row = bits + y * stride;
            std::memmove(row, row + 3 * sizeof(QRgb), rowBytes);
        }
        benchmark::ClobberMemory();
    }
}

void FullRedraw(benchmark::State& state)
{
    // The dot columns of the same line the board scrolls.
    TDotTicker board;
    SetUpBoard(board, DemoWidth, DemoRows, DemoText(LineCharacters));
    const TBitmap& glyph = TDotTickerProbe::Glyph(board);
    std::vector<std::vector<bool>> columns(glyph.Width(), std::vector<bool>(DemoRows));
    for (int x = 0; x < glyph.Width(); ++x)
        for (int y = 0; y < DemoRows; ++y)
            columns[x][y] = glyph.Canvas().Pixel(x, y) != clWhite;

    FullRedrawBoard redraw(DemoWidth / 3, DemoRows, QColor::fromRgb(ColorToQRgb(clRed)),
                           QColor::fromRgb(ColorToQRgb(clMaroon)), QColor::fromRgb(ColorToQRgb(clGray)));
    size_t next = 0;
    for (auto _ : state) {
        redraw.Tick(columns[next]);
        next = (next + 1) % columns.size();
    }
}

// The least a widget can do to show the picture: repaint it with a paint event
// that only draws the image, the same request the board makes.
void BareRepaint(benchmark::State& state)
{
    TDotTicker board;
    SetUpBoard(board, DemoWidth, DemoRows, DemoText(LineCharacters));
    Show(board);
    BarePaint bare(board.BoardPicture().Image());
    board.installEventFilter(&bare);
    for (auto _ : state)
        board.repaint(board.contentsRect());
}

// The copy alone, without Qt's paint machinery: drawImage of the picture at
// the screen's device pixels, 1:1, straight into the window's backing store.
void BackingStoreDraw(benchmark::State& state, int deviceRatio)
{
    TDotTicker board;
    SetUpBoard(board, DemoWidth, DemoRows, DemoText(LineCharacters));
    Show(board, deviceRatio);
    board.repaint();
    QPaintDevice* store = board.backingStore()->paintDevice();
    const QImage picture = board.BoardPicture().Image().scaled(board.BoardPicture().Image().size() * deviceRatio);
    for (auto _ : state) {
        QPainter painter(store);
        painter.scale(1.0 / deviceRatio, 1.0 / deviceRatio);
        painter.drawImage(board.contentsRect().topLeft() * deviceRatio, picture);
    }
}

std::string CopyName(int deviceRatio)
{
    return deviceRatio == 1 ? "backing store draw" : "backing store draw ratio " + std::to_string(deviceRatio);
}

void LineFeed(benchmark::State& state, int characters)
{
    TDotTicker board;
    SetUpBoard(board, DemoWidth, DemoRows, DemoText(characters));
    for (auto _ : state) {
        // ShowEnd swaps in the blank glyph picture; leaving the end by a change
        // of ShowLoop feeds the line again at once.
        state.PauseTiming();
        board.ShowEnd();
        state.ResumeTiming();
        board.SetShowLoop(!board.ShowLoop());
    }
}

// ---- Heap allocations -------------------------------------------------------

struct AllocationFigures
{
    int Ticks = 1000;
    HeapAllocations Scroll;       // Ticks scrolling ticks, board hidden
    HeapAllocations Shown;        // Ticks scrolling ticks, board shown
    HeapAllocations BareRepaint;  // Ticks bare repaints of the shown board
    int LongLineTicks = 0;
    HeapAllocations LongLine;     // every scrolling tick of the long line, hidden
    int LongLineAllocatingTicks = 0;
    double LongLineSlowestTick = 0;  // seconds of CPU time
    HeapAllocations LineFeed;     // one line feed of the long line
};

// Allocations over `ticks` scrolling ticks of the line, after a few to warm up.
HeapAllocations CountScrollAllocations(bool shown, int ticks)
{
    TDotTicker board;
    SetUpBoard(board, DemoWidth, DemoRows, DemoText(LineCharacters));
    if (shown)
        Show(board);
    for (int warmUp = 0; warmUp < 10; ++warmUp)
        board.tick();
    if (TDotTickerProbe::ColumnCount(board) < ticks + 20)
        throw std::runtime_error("the line is too short to count scrolling ticks alone");
    const HeapAllocations before = HeapAllocations::SoFar();
    for (int tick = 0; tick < ticks; ++tick)
        board.tick();
    return HeapAllocations::SoFar() - before;
}

HeapAllocations CountBareRepaintAllocations(int repaints)
{
    TDotTicker board;
    SetUpBoard(board, DemoWidth, DemoRows, DemoText(LineCharacters));
    Show(board);
    BarePaint bare(board.BoardPicture().Image());
    board.installEventFilter(&bare);
    for (int warmUp = 0; warmUp < 10; ++warmUp)
        board.repaint(board.contentsRect());
    const HeapAllocations before = HeapAllocations::SoFar();
    for (int repaint = 0; repaint < repaints; ++repaint)
        board.repaint(board.contentsRect());
    return HeapAllocations::SoFar() - before;
}

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

AllocationFigures CountAllocations()
{
    AllocationFigures figures;
    figures.Scroll = CountScrollAllocations(false, figures.Ticks);
    figures.Shown = CountScrollAllocations(true, figures.Ticks);
    figures.BareRepaint = CountBareRepaintAllocations(figures.Ticks);

    TDotTicker board;
    SetUpBoard(board, DemoWidth, DemoRows, DemoText(LongLineCharacters));
    for (; !TDotTickerProbe::LineFeedDue(board); ++figures.LongLineTicks) {
        const HeapAllocations before = HeapAllocations::SoFar();
        const double start = ThreadSeconds();
        board.tick();
        figures.LongLineSlowestTick = std::max(figures.LongLineSlowestTick, ThreadSeconds() - start);
        const HeapAllocations made = HeapAllocations::SoFar() - before;
        figures.LongLine = figures.LongLine + made;
        if (made.OperatorNew != 0 || made.Malloc != 0)
            ++figures.LongLineAllocatingTicks;
    }

    board.ShowEnd();
    const HeapAllocations beforeLineFeed = HeapAllocations::SoFar();
    board.SetShowLoop(!board.ShowLoop());
    figures.LineFeed = HeapAllocations::SoFar() - beforeLineFeed;
    return figures;
}

// ---- The timer ------------------------------------------------------------------

struct TickRate
{
    int Interval = 0;   // milliseconds
    double PerSecond = 0;
};

// Ticks a second of a running TTimer with an empty handler, counted by the
// event loop over `seconds`.
TickRate MeasureTickRate(int interval, int seconds)
{
    TTimer timer(nullptr);
    long long ticks = 0;
    timer.SetInterval(interval);
    timer.SetOnTimer([&](QObject*) { ++ticks; });
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    return {interval, ticks / (clock.nsecsElapsed() * 1e-9)};
}

// What a line feed leaves: the line's width and the glyph picture.
struct GlyphFigures
{
    int LineColumns = 0;
    QSize Picture;
    qsizetype PictureBytes = 0;
};

GlyphFigures MeasureGlyph(int characters)
{
    TDotTicker board;
    SetUpBoard(board, DemoWidth, DemoRows, DemoText(characters));
    const TBitmap& glyph = TDotTickerProbe::Glyph(board);
    return {TDotTickerProbe::ColumnCount(board), QSize(glyph.Width(), glyph.Height()), glyph.Image().sizeInBytes()};
}

// ---- The table ----------------------------------------------------------------

std::string Duration(double seconds)
{
    char text[32];
    if (seconds < 0)
        return "not run";
    if (seconds < 1e-6)
        std::snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
    else if (seconds < 1e-3)
        std::snprintf(text, sizeof text, "%.2f µs", seconds * 1e6);
    else if (seconds < 1)
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

std::string Number(double value, const char* format)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

std::string Allocations(const HeapAllocations& allocations)
{
    return std::to_string(allocations.OperatorNew) + " new, " + std::to_string(allocations.Malloc) + " malloc";
}

// One row of ratios: figure, the board's time, the baseline's time, ratio, goal.
void RatioRow(const char* figure, const char* measured, double seconds, const char* against, double baseline,
              double goal)
{
    const bool ran = seconds >= 0 && baseline > 0;
    const double ratio = ran ? seconds / baseline : 0;
    std::printf("| %s | %s %s | %s %s | %s | ≤ %s | %s |\n", figure, measured, Duration(seconds).c_str(), against,
                Duration(baseline).c_str(), ran ? Number(ratio, ratio < 0.1 ? "%.4f" : "%.2f").c_str() : "–",
                Number(goal, goal < 0.1 ? "%.2f" : "%.1f").c_str(), ran ? Verdict(ratio <= goal).c_str() : "");
}

std::string ScaleName(int width, int rows)
{
    return "tick " + std::to_string(width) + "x" + std::to_string(rows);
}

std::string FloorName(int width)
{
    return "memmove " + std::to_string(width) + "x" + std::to_string(DemoRows);
}

// "6.10 µs (220.5 ns / kpx)": a time and its share per 1,000 pixels of a
// board picture `width` wide with `rows` dot rows.
std::string TimeAndPerKilopixel(double seconds, int width, int rows)
{
    if (seconds < 0)
        return Duration(seconds);
    return Duration(seconds) + " (" + Duration(seconds * 1000 / (double(width) * 3 * rows)) + " / kpx)";
}

std::string PerTick(const HeapAllocations& allocations, int ticks)
{
    return Number(double(allocations.OperatorNew) / ticks, "%.2f") + " new, " +
           Number(double(allocations.Malloc) / ticks, "%.2f") + " malloc";
}

void PrintTable(const MedianCollector& results, const AllocationFigures& allocations,
                const std::vector<GlyphFigures>& glyphs, const std::vector<TickRate>& rates)
{
    const double tick = results.Seconds("tick");
    const double shown = results.Seconds("tick shown");
    const double present = tick >= 0 && shown >= 0 ? shown - tick : -1;
    const bool noAllocations = allocations.Scroll.OperatorNew == 0 && allocations.Scroll.Malloc == 0;

    // Cost per pixel of a tick at the demonstration's 24 rows, narrowest to
    // widest; 0 unless every width ran.
    double lowest = 0;
    double highest = 0;
    for (int width : ScaleWidths) {
        const double seconds = results.Seconds(ScaleName(width, DemoRows));
        if (seconds < 0) {
            lowest = 0;
            break;
        }
        const double perPixel = seconds / (double(width) * 3 * DemoRows);
        lowest = lowest == 0 ? perPixel : std::min(lowest, perPixel);
        highest = std::max(highest, perPixel);
    }

    std::printf("\nThe demonstration board (369 × 72 pixels, 24 dot rows, a lit line); %d cores; "
                "CPU time per operation, median of 5 runs\n\n",
                QThread::idealThreadCount());
    std::printf("| Figure | Board | Against | Ratio | Goal | |\n|---|---|---|---|---|---|\n");
    RatioRow("tick / limit", "tick, not shown", tick, "memmove of the picture's rows", results.Seconds("memmove"),
             2.0);
    RatioRow("tick / full redraw", "tick, not shown", tick, "QPainter repaint of every dot",
             results.Seconds("full redraw"), 0.02);
    RatioRow("present / blit", "shown tick − tick", present, "repaint by a bare drawImage",
             results.Seconds("bare repaint"), 1.2);
    std::printf("| scale | tick per pixel, %d to %d px wide | | %s | ≤ 1.5 | %s |\n", ScaleWidths[0],
                ScaleWidths[std::size(ScaleWidths) - 1], lowest > 0 ? Number(highest / lowest, "%.2f").c_str() : "–",
                lowest > 0 ? Verdict(highest / lowest <= 1.5).c_str() : "");
    RatioRow("shown tick, device pixel ratio 2 / 1", "at 2", results.Seconds(ShownName(2)), "at 1", shown, 1.5);
    std::printf("| allocations per tick | %s (%d ticks, not shown) | | %lld | 0 | %s |\n",
                PerTick(allocations.Scroll, allocations.Ticks).c_str(), allocations.Ticks,
                allocations.Scroll.Malloc + allocations.Scroll.OperatorNew, Verdict(noAllocations).c_str());
    std::printf("| allocations per shown tick | %s | bare repaint: %s | | | |\n",
                PerTick(allocations.Shown, allocations.Ticks).c_str(),
                PerTick(allocations.BareRepaint, allocations.Ticks).c_str());
    for (const TickRate& rate : rates) {
        const double expected = 1000.0 / rate.Interval;
        // At 1 ms at least 99 % of the ticks; longer intervals within 1 %.
        const bool met = rate.Interval == 1 ? rate.PerSecond >= 990 : std::abs(rate.PerSecond - expected) <= expected / 100;
        std::printf("| timer at %d ms | %.1f ticks a second | %.0f due | %.3f | %s | %s |\n", rate.Interval,
                    rate.PerSecond, expected, rate.PerSecond / expected, rate.Interval == 1 ? "≥ 0.99" : "0.99 … 1.01",
                    Verdict(met).c_str());
    }
    std::printf("\nThe copy alone, drawImage 1:1 straight into the window's backing store, takes %s.\n",
                Duration(results.Seconds(CopyName(1))).c_str());
    std::printf("\nDevice pixel ratios: a shown tick, and the copy alone of the picture at the screen's pixels\n\n"
                "| Ratio | Shown tick | Against ratio 1 | Copy alone | Shown tick at 1 + the copy's growth, against 1 |\n"
                "|---|---|---|---|---|\n");
    for (int ratio : DeviceRatios) {
        const double tickAt = results.Seconds(ShownName(ratio));
        const double copy = results.Seconds(CopyName(ratio));
        const double floor = shown + copy - results.Seconds(CopyName(1));
        std::printf("| %d | %s | %s | %s | %s |\n", ratio, Duration(tickAt).c_str(),
                    shown > 0 && tickAt >= 0 ? Number(tickAt / shown, "%.2f").c_str() : "–", Duration(copy).c_str(),
                    shown > 0 && copy >= 0 ? Number(floor / shown, "%.2f").c_str() : "–");
    }

    const double longLine = results.Seconds("tick long line");
    std::printf("\nA line of %d characters, %d ticks: %s per tick (%s × the tick above); %d of its ticks "
                "allocate, %s in all; its slowest tick takes %s.\n",
                LongLineCharacters, allocations.LongLineTicks, Duration(longLine).c_str(),
                longLine >= 0 && tick > 0 ? Number(longLine / tick, "%.2f").c_str() : "–",
                allocations.LongLineAllocatingTicks, Allocations(allocations.LongLine).c_str(),
                Duration(allocations.LongLineSlowestTick).c_str());

    std::printf("\nScale: a tick, not shown, and its cost per 1,000 pixels of board picture\n\n| Width |");
    for (int rows : ScaleRows)
        std::printf(" %d rows |", rows);
    std::printf(" memmove, %d rows |\n|---|", DemoRows);
    for (size_t column = 0; column <= std::size(ScaleRows); ++column)
        std::printf("---|");
    std::printf("\n");
    for (int width : ScaleWidths) {
        std::printf("| %d px |", width);
        for (int rows : ScaleRows)
            std::printf(" %s |", TimeAndPerKilopixel(results.Seconds(ScaleName(width, rows)), width, rows).c_str());
        std::printf(" %s |\n", TimeAndPerKilopixel(results.Seconds(FloorName(width)), width, DemoRows).c_str());
    }

    std::printf("\nLine feed, 24 rows\n\n| Characters | Line columns | Glyph picture | Its memory | Time | "
                "Per character |\n|---|---|---|---|---|---|\n");
    for (size_t index = 0; index < std::size(LineFeedCharacters); ++index) {
        const int characters = LineFeedCharacters[index];
        const GlyphFigures& glyph = glyphs[index];
        const double seconds = results.Seconds("line feed " + std::to_string(characters));
        std::printf("| %d | %d | %d × %d | %s KiB | %s | %s |\n", characters, glyph.LineColumns,
                    glyph.Picture.width(), glyph.Picture.height(), Number(glyph.PictureBytes / 1024.0, "%.1f").c_str(),
                    Duration(seconds).c_str(), Duration(seconds < 0 ? -1 : seconds / characters).c_str());
    }
    std::printf("\nOne line feed of %d characters allocates %s.\n", LongLineCharacters,
                Allocations(allocations.LineFeed).c_str());
}

void Register(const std::string& name, std::function<void(benchmark::State&)> body)
{
    benchmark::RegisterBenchmark(name.c_str(), body)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->MinTime(0.1)
        ->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryFile screens;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && screens.open()) {
        screens.write(ScreenConfiguration);
        screens.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    try {
        Register("tick", [](benchmark::State& state) { Tick(state, DemoWidth, DemoRows); });
        Register("memmove", [](benchmark::State& state) { MoveRows(state, DemoWidth, DemoRows); });
        Register("full redraw", FullRedraw);
        Register("tick long line", TickLongLine);
        for (int ratio : DeviceRatios)
            Register(ShownName(ratio), [ratio](benchmark::State& state) { TickShown(state, ratio); });
        Register("bare repaint", BareRepaint);
        for (int ratio : DeviceRatios)
            Register(CopyName(ratio), [ratio](benchmark::State& state) { BackingStoreDraw(state, ratio); });
        for (int width : ScaleWidths) {
            for (int rows : ScaleRows)
                Register(ScaleName(width, rows),
                         [width, rows](benchmark::State& state) { Tick(state, width, rows); });
            Register(FloorName(width),
                     [width](benchmark::State& state) { MoveRows(state, width, DemoRows); });
        }
        for (int characters : LineFeedCharacters)
            Register("line feed " + std::to_string(characters),
                     [characters](benchmark::State& state) { LineFeed(state, characters); });

        MedianCollector results;
        benchmark::RunSpecifiedBenchmarks(&results);

        const AllocationFigures allocations = CountAllocations();
        std::vector<GlyphFigures> glyphs;
        for (int characters : LineFeedCharacters)
            glyphs.push_back(MeasureGlyph(characters));
        std::vector<TickRate> rates;
        for (int interval : {1, 10})
            rates.push_back(MeasureTickRate(interval, 5));
        PrintTable(results, allocations, glyphs, rates);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dotticker-bench: %s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
