#include "RenderOptionsParser.h"

#include "CommandError.h"
#include "ShowOptions.h"

TRenderOptionsParser::TRenderOptionsParser()
    : TOptionsParser(QStringLiteral(
        "Renders a show of the LED board without a screen, as an animated GIF, as\n"
        "numbered PNG frames or as a YUV4MPEG2 video stream. Frame k is the board\n"
        "picture after the k-th tick (after k - n ticks with --chain-offset n: the\n"
        "clear board first). The board runs through its lines --loops times,\n"
        "then blank columns scroll in until it is empty, and the render ends. GIF\n"
        "delays count hundredths of a second: frame k ends at k × interval rounded to\n"
        "the nearest hundredth, halves up."), TRenderOptions())
{
    FParser.addOptions({
        {QStringLiteral("frames"), QStringLiteral("Writes at most n frames; 0 for no limit (default 0)."), QStringLiteral("n")},
        {QStringLiteral("scale"), QStringLiteral("Output pixels per picture pixel each way, 1 to 20, nearest neighbour (default 1)."), QStringLiteral("n")},
        {{QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("Output file: name.gif for an animated GIF, name.png for frames name-0001.png, name-0002.png, …, name.y4m for a YUV4MPEG2 video stream at the show's frame rate, - for that stream on standard output"), QStringLiteral("path")},
    });
}

TRenderOptions TRenderOptionsParser::Parse(const QStringList& Arguments)
{
    TRenderOptions options;
    if (!ReadArguments(Arguments))
        return options;

    options.OutputPath = FParser.value(QStringLiteral("output"));
    if (options.OutputPath.isEmpty())
        throw TCommandError(QStringLiteral("no output file: give --output name.gif, name.png, name.y4m or -"));
    if (options.OutputPath != QStringLiteral("-")
        && !options.OutputPath.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive)
        && !options.OutputPath.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)
        && !options.OutputPath.endsWith(QStringLiteral(".y4m"), Qt::CaseInsensitive))
        throw TCommandError(QStringLiteral("--output: the name must end in .gif or .png, or .y4m for a video stream, or be - for standard output; got '%1'").arg(options.OutputPath));

    options.FrameLimit = TShowOptions::Integer(FParser, QStringLiteral("frames"), 0, 10000000, options.FrameLimit);
    options.Scale = TShowOptions::Integer(FParser, QStringLiteral("scale"), 1, 20, options.Scale);
    static_cast<TShowSettings&>(options) = TShowOptions::Read(FParser, options);
    return options;
}
