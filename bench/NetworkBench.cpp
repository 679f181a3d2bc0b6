// Measures one LED frame of a 512 × 64-dot matrix (32,768 LEDs, 193 E1.31
// universes): the mapping of a board picture to strip order, and each
// protocol's packets built and handed to the socket, sent to a receiver on
// the loopback interface that never reads them.

#include <DotTicker/DdpSink.h>
#include <DotTicker/DotMapping.h>
#include <DotTicker/E131Sink.h>

#include <QCoreApplication>
#include <QImage>
#include <QUdpSocket>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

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

void Mapping(benchmark::State& State, const TDotMapping& Mapping)
{
    const DotTicker::DotFrame frame = ColourfulFrame();
    for (auto _ : State)
        benchmark::DoNotOptimize(Mapping.Pixels(frame));
    State.counters["LEDs"] = Columns * Rows;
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    benchmark::RegisterBenchmark("mapping 512x64", Mapping, TDotMapping())->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("mapping 512x64, every option", Mapping, EveryOption())->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("frame 512x64, E1.31 (193 universes)", Frame, [](quint16 Port) {
        return std::make_unique<TE131Sink>(QHostAddress::LocalHost, Port, 1, 100, QStringLiteral("bench"), false);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("frame 512x64, E1.31 synchronized", Frame, [](quint16 Port) {
        return std::make_unique<TE131Sink>(QHostAddress::LocalHost, Port, 1, 100, QStringLiteral("bench"), false, 1000);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("frame 512x64, DDP (69 packets)", Frame, [](quint16 Port) {
        return std::make_unique<TDdpSink>(QHostAddress::LocalHost, Port);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
