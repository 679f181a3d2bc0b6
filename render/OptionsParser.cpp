#include "OptionsParser.h"

#include "RenderError.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

TOptionsParser::TOptionsParser()
{
    FParser.setApplicationDescription(QStringLiteral(
        "Renders a show of the LED board without a screen, as an animated GIF or as\n"
        "numbered PNG frames. Frame k is the board picture after the k-th tick. The\n"
        "board runs through its lines --loops times, then blank columns scroll in\n"
        "until it is empty, and the render ends."));
    FParser.addHelpOption();
    FParser.addOptions({
        {QStringLiteral("line"), QStringLiteral("A line to show; repeat for more lines."), QStringLiteral("text")},
        {QStringLiteral("lines-file"), QStringLiteral("UTF-8 text file with one line to show per line."), QStringLiteral("path")},
        {QStringLiteral("rows"), QStringLiteral("Dot rows, 1 to 100 (default 11)."), QStringLiteral("n")},
        {QStringLiteral("width"), QStringLiteral("Board width in pixels, 1 to 3000, rounded down to whole dots of 3 pixels (default 300)."), QStringLiteral("pixels")},
        {QStringLiteral("interval"), QStringLiteral("Milliseconds per tick, 10 to 655350 (default 100). GIF delays count hundredths of a second: frame k ends at k × interval rounded to the nearest hundredth, halves up."), QStringLiteral("ms")},
        {QStringLiteral("light"), QStringLiteral("Colour of lit dots (default #00FF00)."), QStringLiteral("#RRGGBB")},
        {QStringLiteral("dark"), QStringLiteral("Colour of unlit dots (default #008080)."), QStringLiteral("#RRGGBB")},
        {QStringLiteral("back"), QStringLiteral("Colour of the gaps between dots (default #000000)."), QStringLiteral("#RRGGBB")},
        {QStringLiteral("loops"), QStringLiteral("Runs through the lines, 1 to 1000 (default 1, one pass)."), QStringLiteral("n")},
        {QStringLiteral("frames"), QStringLiteral("Writes at most n frames; 0 for no limit (default 0)."), QStringLiteral("n")},
        {QStringLiteral("scale"), QStringLiteral("Output pixels per picture pixel each way, 1 to 20, nearest neighbour (default 1)."), QStringLiteral("n")},
        {{QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("Output file: name.gif for an animated GIF, name.png for frames name-0001.png, name-0002.png, …"), QStringLiteral("path")},
    });
}

TRenderOptions TOptionsParser::Parse(const QStringList& Arguments)
{
    if (!FParser.parse(Arguments))
        throw TRenderError(FParser.errorText());
    TRenderOptions options;
    if (HelpRequested())
        return options;
    if (!FParser.positionalArguments().isEmpty())
        throw TRenderError(QStringLiteral("unexpected argument '%1'").arg(FParser.positionalArguments().first()));

    options.OutputPath = FParser.value(QStringLiteral("output"));
    if (options.OutputPath.isEmpty())
        throw TRenderError(QStringLiteral("no output file: give --output name.gif or --output name.png"));
    if (!options.OutputPath.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive)
        && !options.OutputPath.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        throw TRenderError(QStringLiteral("--output: the name must end in .gif or .png, got '%1'").arg(options.OutputPath));

    options.Rows = Integer(QStringLiteral("rows"), 1, 100, options.Rows);
    options.Width = Integer(QStringLiteral("width"), 1, 3000, options.Width);
    options.Interval = static_cast<uint32_t>(Integer(QStringLiteral("interval"), 10, 655350, static_cast<int>(options.Interval)));
    options.LightColor = Color(QStringLiteral("light"), options.LightColor);
    options.DarkColor = Color(QStringLiteral("dark"), options.DarkColor);
    options.BackColor = Color(QStringLiteral("back"), options.BackColor);
    options.Loops = Integer(QStringLiteral("loops"), 1, 1000, options.Loops);
    options.FrameLimit = Integer(QStringLiteral("frames"), 0, 10000000, options.FrameLimit);
    options.Scale = Integer(QStringLiteral("scale"), 1, 20, options.Scale);
    options.Lines = Lines();
    return options;
}

bool TOptionsParser::HelpRequested() const
{
    return FParser.isSet(QStringLiteral("help"));
}

QString TOptionsParser::HelpText() const
{
    return FParser.helpText();
}

int TOptionsParser::Integer(const QString& Name, int Minimum, int Maximum, int Default) const
{
    if (!FParser.isSet(Name))
        return Default;
    const QString text = FParser.value(Name);
    bool isNumber = false;
    const int value = text.toInt(&isNumber);
    if (!isNumber || value < Minimum || value > Maximum)
        throw TRenderError(QStringLiteral("--%1: expected a whole number from %2 to %3, got '%4'")
                               .arg(Name).arg(Minimum).arg(Maximum).arg(text));
    return value;
}

TColor TOptionsParser::Color(const QString& Name, TColor Default) const
{
    if (!FParser.isSet(Name))
        return Default;
    const QString text = FParser.value(Name);
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!pattern.match(text).hasMatch())
        throw TRenderError(QStringLiteral("--%1: expected a colour as #RRGGBB, got '%2'").arg(Name, text));
    return QRgbToColor(text.mid(1).toUInt(nullptr, 16));
}

QStringList TOptionsParser::Lines() const
{
    const bool hasLines = FParser.isSet(QStringLiteral("line"));
    const bool hasFile = FParser.isSet(QStringLiteral("lines-file"));
    if (hasLines && hasFile)
        throw TRenderError(QStringLiteral("give the lines with --line or with --lines-file, not both"));
    if (hasLines)
        return FParser.values(QStringLiteral("line"));
    if (!hasFile)
        throw TRenderError(QStringLiteral("no lines to show: give --line text or --lines-file path"));

    const QString path = FParser.value(QStringLiteral("lines-file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TRenderError(QStringLiteral("cannot read lines file '%1': %2").arg(path, file.errorString()));
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(file.readAll());
    if (decoder.hasError())
        throw TRenderError(QStringLiteral("lines file '%1' is not UTF-8 text").arg(path));

    // One line per text line; a final line break ends the last line and adds none.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.isEmpty())
        throw TRenderError(QStringLiteral("lines file '%1' holds no lines").arg(path));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}
