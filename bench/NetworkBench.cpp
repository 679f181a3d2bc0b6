// Measures one LED frame of a 512 × 64-dot matrix (32,768 LEDs, 193 E1.31
// universes): the mapping of the show's dot frame to strip order, beside the
// sampling of the board picture that the mapping did before it took dot
// frames, and each protocol's packets built and handed to the socket, sent to
// a receiver on the loopback interface that never reads them. Prints a table
// of the mapping's ratios from this run.

#include "MedianCollector.h"

#include <DotTicker/DdpSink.h>
#include <DotTicker/DotMapping.h>
#include <DotTicker/E131Sink.h>

#include <QCoreApplication>
#include <QImage>
#include <QThread>
#include <QUdpSocket>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int Columns = 512;
constexpr int Rows = 64;

// A frame of the matrix's size, each dot a colour of its own.
DotTicker::DotFrame ColourfulFrame()
{
    DotTicker::DotFrame frame(Columns, Rows, qRgb(0, 0, 0), qRgb(0, 0, 0));
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns; ++column)
            frame.setDot(column, row, qRgb(column % 256, row * 4, (column + row) % 256), qRgb(0, 0, 0), qRgb(0, 0, 0));
    }
    return frame;
}

// The baseline: how the mapping found the dots before it took dot frames,
// sampling pixel (3c + 1, 3r + 1) of each dot's cell in the board picture.
QByteArray SampledPixels(const TDotMapping& Mapping, const QImage& BoardPicture)
{
    const QImage picture = BoardPicture.convertToFormat(QImage::Format_RGB32);
    const int columns = picture.width() / 3;
    const int rows = picture.height() / 3;

    uchar levels[256];
    for (int value = 0; value < 256; ++value)
        levels[value] = static_cast<uchar>(std::lround(value * Mapping.Brightness));

    QByteArray pixels(columns * rows * 3, Qt::Uninitialized);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QRgb rgb = picture.pixel(3 * column + 1, 3 * row + 1);
            const uchar red = levels[qRed(rgb)];
            const uchar green = levels[qGreen(rgb)];
            const uchar blue = levels[qBlue(rgb)];
            char* led = pixels.data() + 3 * Mapping.StripIndex(column, row, columns, rows);
            switch (Mapping.ColorOrder) {
            case TDotMapping::RGB: led[0] = red; led[1] = green; led[2] = blue; break;
            case TDotMapping::GRB: led[0] = green; led[1] = red; led[2] = blue; break;
            case TDotMapping::BGR: led[0] = blue; led[1] = green; led[2] = red; break;
            }
        }
    }
    return pixels;
}

TDotMapping EveryOption()
{
    TDotMapping mapping;
    mapping.Order = TDotMapping::ColumnMajor;
    mapping.Serpentine = true;
    mapping.Origin = TDotMapping::BottomRight;
    mapping.ColorOrder = TDotMapping::GRB;
    mapping.Brightness = 0.4;
    return mapping;
}

void FromDots(benchmark::State& State, const TDotMapping& Mapping)
{
    const DotTicker::DotFrame frame = ColourfulFrame();
    for (auto _ : State)
        benchmark::DoNotOptimize(Mapping.Pixels(frame));
}

void Sampling(benchmark::State& State, const TDotMapping& Mapping)
{
    const QImage picture = ColourfulFrame().picture();
    // Both ways must give the same LEDs, or the comparison says nothing.
    if (SampledPixels(Mapping, picture) != Mapping.Pixels(ColourfulFrame())) {
        State.SkipWithError("the sampled picture and the dot frame give different LEDs");
        return;
    }
    for (auto _ : State)
        benchmark::DoNotOptimize(SampledPixels(Mapping, picture));
}

// One frame mapped and sent, as the sign does for every frame.
void Frame(benchmark::State& State, const std::function<std::unique_ptr<TLedSink>(quint16 Port)>& MakeSink)
{
    QUdpSocket receiver;
    if (!receiver.bind(QHostAddress::LocalHost, 0)) {
        State.SkipWithError("cannot bind a receiver on the loopback interface");
        return;
    }
    const std::unique_ptr<TLedSink> sink = MakeSink(receiver.localPort());
    QString error;
    QObject::connect(sink.get(), &TLedSink::sendFailed, [&](const QString& Reason) { error = Reason; });
    const DotTicker::DotFrame frame = ColourfulFrame();
    const TDotMapping mapping;
    for (auto _ : State) {
        sink->send(mapping.Pixels(frame));
        if (sink->isBusy() || !error.isEmpty()) {
            State.SkipWithError(error.isEmpty() ? "the loopback socket was full" : qPrintable(error));
            break;
        }
    }
}

void Register(const std::string& Name, std::function<void(benchmark::State&)> Body)
{
    benchmark::RegisterBenchmark(Name.c_str(), Body)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->MinTime(0.1)
        ->Unit(benchmark::kMicrosecond);
}

std::string Microseconds(double Seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, Seconds < 0 ? "not run" : "%.1f µs", Seconds * 1e6);
    return text;
}

void RatioRow(const char* Figure, double FromDots, double Sampling, double Goal)
{
    const bool ran = FromDots >= 0 && Sampling > 0;
    const double ratio = ran ? FromDots / Sampling : 0;
    char ratioText[32];
    std::snprintf(ratioText, sizeof ratioText, ran ? "%.2f" : "–", ratio);
    std::printf("| %s | %s | %s | %s | ≤ %.2f | %s |\n", Figure, Microseconds(FromDots).c_str(),
                Microseconds(Sampling).c_str(), ratioText, Goal, !ran ? "" : ratio <= Goal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    Register("mapping 512x64 from dots", [](benchmark::State& State) { FromDots(State, TDotMapping()); });
    Register("mapping 512x64 by sampling the picture", [](benchmark::State& State) { Sampling(State, TDotMapping()); });
    Register("mapping 512x64 from dots, every option", [](benchmark::State& State) { FromDots(State, EveryOption()); });
    Register("mapping 512x64 by sampling the picture, every option",
             [](benchmark::State& State) { Sampling(State, EveryOption()); });
    Register("frame 512x64, E1.31 (193 universes)", [](benchmark::State& State) {
        Frame(State, [](quint16 Port) {
            return std::make_unique<TE131Sink>(QHostAddress::LocalHost, Port, 1, 100, QStringLiteral("bench"), false);
        });
    });
    Register("frame 512x64, E1.31 synchronized", [](benchmark::State& State) {
        Frame(State, [](quint16 Port) {
            return std::make_unique<TE131Sink>(QHostAddress::LocalHost, Port, 1, 100, QStringLiteral("bench"), false, 1000);
        });
    });
    Register("frame 512x64, DDP (69 packets)", [](benchmark::State& State) {
        Frame(State, [](quint16 Port) { return std::make_unique<TDdpSink>(QHostAddress::LocalHost, Port); });
    });

    MedianCollector results;
    benchmark::RunSpecifiedBenchmarks(&results);

    std::printf("\nLED mapping of a 512 × 64-dot frame (32,768 LEDs); %d cores; CPU time, median of 5 runs\n\n",
                QThread::idealThreadCount());
    std::printf("| Figure | From dots | Sampling the picture | Ratio | Goal | |\n|---|---|---|---|---|---|\n");
    RatioRow("mapping", results.Seconds("mapping 512x64 from dots"),
             results.Seconds("mapping 512x64 by sampling the picture"), 0.25);
    RatioRow("mapping, every option", results.Seconds("mapping 512x64 from dots, every option"),
             results.Seconds("mapping 512x64 by sampling the picture, every option"), 0.25);
    benchmark::Shutdown();
    return 0;
}
