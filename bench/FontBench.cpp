// The cost of the faces a line is drawn in: a line feed (the line measured
// and its first window drawn) of 10, 1,000 and 100,000 characters in the
// board's Gothic as an outline face alone, in one bitmap face, and through
// the chain of dot faces the board's Gothic takes; and the scrolling tick,
// which only reads the glyph picture, in the outline face and in the chain.

#include "MedianCollector.h"

#include <DotTicker/FaceChain.h>
#include <DotTicker/OffscreenShow.h>

#include <QApplication>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int Width = 369;  // the demonstration's board width: 123 dot columns
constexpr int Rows = 16;    // a height with a bitmap face of its own (efont, Unifont)
const int Characters[] = {10, 1000, 100000};

struct Face
{
    const char* Label;
    QString Name;
};
// "IPA Pゴシック" is IPAPGothic by its Japanese name: the same outline face, which
// the board does not take for its Gothic, so no dot face comes before it.
const Face Faces[] = {
    {"outline", QStringLiteral("IPA Pゴシック")},
    {"bitmap face", QStringLiteral("efont-biwidth")},
    {"chain", QStringLiteral("ＭＳ Ｐゴシック")},
};

// Latin, kana and kanji, repeated to the length asked for.
QString MixedText(int characters)
{
    const QString text = QStringLiteral("ぴかぴか電光掲示板TEST 東京 12:34 ");
    QString line;
    line.reserve(characters);
    while (line.size() < characters)
        line += text.left(characters - line.size());
    return line;
}

void SetUp(DotTicker::OffscreenShow& show, const QString& fontName, const QString& line)
{
    show.font().SetName(fontName);
    show.setRows(Rows);
    show.setLines({line});
    show.start();
}

void LineFeed(benchmark::State& state, const QString& fontName, int characters)
{
    DotTicker::OffscreenShow show(Width);
    SetUp(show, fontName, MixedText(characters));
    for (auto _ : state) {
        // An end swaps in the blank run-out; leaving it by a change of looping
        // feeds the line again at once.
        state.PauseTiming();
        show.end();
        state.ResumeTiming();
        show.setLooping(!show.looping());
    }
}

void Tick(benchmark::State& state, const QString& fontName)
{
    DotTicker::OffscreenShow show(Width);
    SetUp(show, fontName, MixedText(100000));
    for (auto _ : state) {
        show.tick();
        if (show.currentLine() != 0 || !show.running())
            state.SkipWithError("the line ran out");
    }
}

template <typename Body>
void Register(const std::string& name, Body body)
{
    benchmark::RegisterBenchmark(name.c_str(), body)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->MinTime(0.1)
        ->Unit(benchmark::kMicrosecond);
}

std::string LineFeedName(const Face& face, int characters)
{
    return "line feed " + std::to_string(characters) + " " + face.Label;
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
    for (const Face& face : Faces) {
        TFont font;
        font.SetName(face.Name);
        font.SetHeight(Rows);
        std::printf("%s: %lld dot faces, then %s\n", face.Label,
                    static_cast<long long>(TFaceChain::Of(font)->DotFaces().size()),
                    qPrintable(TFaceChain::Of(font)->Outline().ToRawFont().familyName()));
        for (int characters : Characters)
            Register(LineFeedName(face, characters),
                     [&face, characters](benchmark::State& state) { LineFeed(state, face.Name, characters); });
    }
    Register("tick outline", [](benchmark::State& state) { Tick(state, Faces[0].Name); });
    Register("tick chain", [](benchmark::State& state) { Tick(state, Faces[2].Name); });
    MedianCollector results;
    benchmark::RunSpecifiedBenchmarks(&results);

    std::printf("\nA board %d pixels wide, %d dot rows, a line of Latin, kana and kanji; %d cores; CPU time "
                "per operation, median of 5 runs\n\n| Line feed | Outline face | Bitmap face | Chain | Chain / outline |\n"
                "|---|---|---|---|---|\n",
                Width, Rows, QThread::idealThreadCount());
    for (int characters : Characters) {
        const double outline = results.Seconds(LineFeedName(Faces[0], characters));
        const double bitmap = results.Seconds(LineFeedName(Faces[1], characters));
        const double chain = results.Seconds(LineFeedName(Faces[2], characters));
        std::printf("| %d characters | %.1f µs | %.1f µs | %.1f µs | %.2f |\n", characters, outline * 1e6,
                    bitmap * 1e6, chain * 1e6, outline > 0 ? chain / outline : 0);
    }
    const double tickOutline = results.Seconds("tick outline");
    const double tickChain = results.Seconds("tick chain");
    std::printf("| scrolling tick | %.3f µs | | %.3f µs | %.2f |\n", tickOutline * 1e6, tickChain * 1e6,
                tickOutline > 0 ? tickChain / tickOutline : 0);
    benchmark::Shutdown();
    return 0;
}
