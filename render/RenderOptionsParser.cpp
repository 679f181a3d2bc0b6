#include "RenderOptionsParser.h"

#include "CommandError.h"
#include "ShowOptions.h"

#include <QDateTime>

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
        {QStringLiteral("scene"), QStringLiteral("Renders a scene file (zones, effects, fields; see docs/scenes.md) instead of lines, a frame every interval; needs --frames. The file sets the board: --rows, --width, --light, --dark, --back, --font, --loops and --chain-offset do not go with it."), QStringLiteral("path")},
        {QStringLiteral("start"), QStringLiteral("With --scene: when the scene starts, as 2026-12-14T10:39:00+09:00 (default: now)."), QStringLiteral("time")},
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
    options.ScenePath = FParser.value(QStringLiteral("scene"));
    if (options.ScenePath.isEmpty()) {
        if (FParser.isSet(QStringLiteral("start")))
            throw TCommandError(QStringLiteral("--start goes with --scene"));
        static_cast<TShowSettings&>(options) = TShowOptions::Read(FParser, options);
        return options;
    }
    // The scene file sets the board and what it shows.
    for (const char* option : {"line", "lines-file", "rows", "width", "light", "dark", "back", "font", "loops",
                               "chain-offset"}) {
        if (FParser.isSet(QLatin1String(option)))
            throw TCommandError(QStringLiteral("--%1 does not go with --scene: the scene file sets the board").arg(QLatin1String(option)));
    }
    if (options.FrameLimit == 0)
        throw TCommandError(QStringLiteral("--scene needs --frames n: a scene plays on for ever"));
    options.Interval = static_cast<uint32_t>(
        TShowOptions::Integer(FParser, QStringLiteral("interval"), 10, 655350, static_cast<int>(options.Interval)));
    options.SceneStart = QDateTime::currentMSecsSinceEpoch();
    if (FParser.isSet(QStringLiteral("start"))) {
        const QDateTime start = QDateTime::fromString(FParser.value(QStringLiteral("start")), Qt::ISODateWithMs);
        if (!start.isValid() || start.timeSpec() == Qt::LocalTime)
            throw TCommandError(QStringLiteral("--start: expected a time with its zone, as 2026-12-14T10:39:00+09:00; got '%1'")
                                   .arg(FParser.value(QStringLiteral("start"))));
        options.SceneStart = start.toMSecsSinceEpoch();
    }
    return options;
}
