#include "RenderCommand.h"

#include "GifWriter.h"
#include "RenderOptionsParser.h"
#include "PngFrameWriter.h"
#include "ProgressLine.h"
#include "CommandError.h"
#include "ShowOptions.h"
#include "SceneRenderer.h"
#include "ShowRenderer.h"
#include "StopSignals.h"
#include "Y4mWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace {

std::unique_ptr<TFrameWriter> MakeWriter(const TRenderOptions& Options, QSize FrameSize, std::function<void()> CheckStop)
{
    if (Options.OutputPath.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive))
        return std::make_unique<TGifWriter>(Options.OutputPath, FrameSize, Options.Interval);
    if (Options.OutputPath == QStringLiteral("-") || Options.OutputPath.endsWith(QStringLiteral(".y4m"), Qt::CaseInsensitive))
        return std::make_unique<TY4mWriter>(Options.OutputPath, FrameSize, Options.Interval, std::move(CheckStop));
    return std::make_unique<TPngFrameWriter>(Options.OutputPath);
}

void ThrowIfStopped(const TStopSignals& Signals)
{
    if (const int signal = Signals.Caught())
        throw TCommandError(QStringLiteral("stopped by signal %1 (%2); the output names are as they were")
                               .arg(signal).arg(QString::fromLocal8Bit(strsignal(signal))));
}

} // namespace

int RunRenderCommand(const QStringList& Arguments)
{
    std::optional<TStopSignals> stopSignals;
    try {
        stopSignals.emplace();
        TRenderOptionsParser parser;
        const TRenderOptions options = parser.Parse(Arguments);
        if (parser.HelpRequested() || parser.VersionRequested() || parser.FontListRequested()) {
            std::fputs(parser.WordsRequested().toLocal8Bit().constData(), stdout);
            if (std::fflush(stdout) != 0)
                throw TCommandError(QStringLiteral("cannot write the help text: %1")
                                       .arg(QString::fromLocal8Bit(std::strerror(errno))));
            return 0;
        }
        const auto render = [&](auto& renderer) {
            const std::unique_ptr<TFrameWriter> writer =
                MakeWriter(options, renderer.FrameSize(), [&] { ThrowIfStopped(*stopSignals); });
            TProgressLine progress;
            int frames = 0;
            renderer.Run([&](const QImage& Frame) {
                writer->Write(Frame);
                progress.Frame(++frames);
                ThrowIfStopped(*stopSignals);
            });
            ThrowIfStopped(*stopSignals);
            writer->Commit();
        };
        if (options.ScenePath.isEmpty()) {
            TShowRenderer renderer(options);
            render(renderer);
        } else {
            TSceneRenderer renderer(options);
            render(renderer);
        }
        return 0;
    } catch (const std::exception& error) {
        QByteArray line(error.what());
        line.replace('\n', ' ');
        std::fprintf(stderr, "dotticker-render: %s\n", line.constData());
        const int signal = stopSignals ? stopSignals->Caught() : 0;
        return signal ? 128 + signal : 2;
    }
}
