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

// A board picture of the matrix's size, each dot a colour of its own.
QImage BoardPicture()
{
    QImage picture(3 * Columns, 3 * Rows, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x / 3 % 256, y / 3 * 4, (x / 3 + y / 3) % 256));
    }
    return picture;
}

void Mapping(benchmark::State& State, const TDotMapping& Mapping)
{
    const QImage picture = BoardPicture();
    for (auto _ : State)
        benchmark::DoNotOptimize(Mapping.Pixels(picture));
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
    const QImage picture = BoardPicture();
    const TDotMapping mapping;
    for (auto _ : State) {
        sink->Send(mapping.Pixels(picture));
        if (sink->Sending() || !error.isEmpty()) {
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
