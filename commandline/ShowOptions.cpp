#include "ShowOptions.h"

#include "CommandError.h"

#include <DotTicker/DotFace.h>
#include <DotTicker/Font.h>
#include <DotTicker/FontFile.h>

#include <QFile>
#include <QFontDatabase>
#include <QRawFont>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bounds for a lines file, so that any file accepted shows in bounded memory:
// 16 MiB in all, and a million characters (UTF-16 code units) a line.
constexpr qsizetype LinesFileLimit = 16 * 1024 * 1024;
constexpr qsizetype LineLimit = 1000000;

QString ColorName(TColor Color)
{
    return QStringLiteral("#%1").arg(ColorToQRgb(Color) & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

QStringList Lines(const QCommandLineParser& Parser)
{
    const bool hasLines = Parser.isSet(QStringLiteral("line"));
    const bool hasFile = Parser.isSet(QStringLiteral("lines-file"));
    if (hasLines && hasFile)
        throw TCommandError(QStringLiteral("give the lines with --line or with --lines-file, not both"));
    if (hasLines)
        return Parser.values(QStringLiteral("line"));
    if (!hasFile)
        throw TCommandError(QStringLiteral("no lines to show: give --line text or --lines-file path"));
    return TShowOptions::ReadLinesFile(Parser.value(QStringLiteral("lines-file")));
}

} // namespace

void TShowOptions::Add(QCommandLineParser& Parser, const TShowSettings& Defaults)
{
    const QString loops = Defaults.Loops == 0
        ? QStringLiteral("Runs through the lines, 1 to 1000, then blank columns scroll in and the show ends (default: loop until ended).")
        : QStringLiteral("Runs through the lines, 1 to 1000 (default %1).").arg(Defaults.Loops);
    Parser.addOptions({
        {QStringLiteral("line"), QStringLiteral("A line to show; repeat for more lines."), QStringLiteral("text")},
        {QStringLiteral("lines-file"), QStringLiteral("UTF-8 text file with one line to show per line; at most 16 MiB, and 1,000,000 characters a line."), QStringLiteral("path")},
        {QStringLiteral("rows"), QStringLiteral("Dot rows, 1 to 100 (default %1).").arg(Defaults.Rows), QStringLiteral("n")},
        {QStringLiteral("width"), QStringLiteral("Board width in pixels, 1 to 3000, rounded down to whole dots of 3 pixels (default %1).").arg(Defaults.Width), QStringLiteral("pixels")},
        {QStringLiteral("columns"), QStringLiteral("Board width in dot columns, 1 to 1000, in place of --width (default %1).").arg(Defaults.Width / 3), QStringLiteral("n")},
        {QStringLiteral("spacing"), QStringLiteral("Blank dot columns after each line, 0 to 1000 (default %1), so that looping lines stand apart.").arg(Defaults.Spacing), QStringLiteral("columns")},
        {QStringLiteral("interval"), QStringLiteral("Milliseconds per tick, 10 to 655350 (default %1).").arg(Defaults.Interval), QStringLiteral("ms")},
        {QStringLiteral("light"), QStringLiteral("Colour of lit dots (default %1).").arg(ColorName(Defaults.LightColor)), QStringLiteral("#RRGGBB")},
        {QStringLiteral("dark"), QStringLiteral("Colour of unlit dots (default %1).").arg(ColorName(Defaults.DarkColor)), QStringLiteral("#RRGGBB")},
        {QStringLiteral("back"), QStringLiteral("Colour of the gaps between dots (default %1).").arg(ColorName(Defaults.BackColor)), QStringLiteral("#RRGGBB")},
        {QStringLiteral("loops"), loops, QStringLiteral("n")},
        {QStringLiteral("font"), QStringLiteral("Face of the lines: a dot face's name (see --list-fonts), a font file (BDF, PCF, TrueType; a path with a /; at most 32 MiB) or an outline family, then drawn alone; a face taller than the rows is cut (default: the dot faces that fit the rows, then IPAPGothic)."), QStringLiteral("name|file")},
        {QStringLiteral("list-fonts"), QStringLiteral("Lists the dot faces found, with the rows each fills and the scripts it draws (Latin, Greek, Cyrillic, kana, kanji, Hangul), and ends.")},
        {QStringLiteral("chain-offset"), QStringLiteral("Shows the show as it stood n ticks earlier, 0 to 1,000,000 (default 0); before the show began that is the clear board. A sign left of another, offset by the other's width in dot columns, goes on with its text."), QStringLiteral("columns")},
    });
}

TShowSettings TShowOptions::Read(const QCommandLineParser& Parser, const TShowSettings& Defaults)
{
    TShowSettings settings = Defaults;
    settings.Rows = Integer(Parser, QStringLiteral("rows"), 1, 100, Defaults.Rows);
    if (Parser.isSet(QStringLiteral("width")) && Parser.isSet(QStringLiteral("columns")))
        throw TCommandError(QStringLiteral("--columns and --width both give the board's width: give one of them"));
    settings.Width = Integer(Parser, QStringLiteral("width"), 1, 3000, Defaults.Width);
    // One dot cell is 3 × 3 pixels.
    if (Parser.isSet(QStringLiteral("columns")))
        settings.Width = 3 * Integer(Parser, QStringLiteral("columns"), 1, 1000, 0);
    settings.Spacing = Integer(Parser, QStringLiteral("spacing"), 0, 1000, Defaults.Spacing);
    settings.Interval = static_cast<uint32_t>(
        Integer(Parser, QStringLiteral("interval"), 10, 655350, static_cast<int>(Defaults.Interval)));
    settings.LightColor = Color(Parser, QStringLiteral("light"), Defaults.LightColor);
    settings.DarkColor = Color(Parser, QStringLiteral("dark"), Defaults.DarkColor);
    settings.BackColor = Color(Parser, QStringLiteral("back"), Defaults.BackColor);
    settings.Loops = Integer(Parser, QStringLiteral("loops"), 1, 1000, Defaults.Loops);
    settings.Font = Font(Parser, Defaults.Font);
    settings.ChainOffset = Integer(Parser, QStringLiteral("chain-offset"), 0, 1000000, Defaults.ChainOffset);
    settings.Lines = Lines(Parser);
    return settings;
}

QStringList TShowOptions::ReadLinesFile(const QString& Path)
{
    // Opened without waiting (a FIFO would wait for a writer, past every stop
    // signal) and checked through the same descriptor, so that what is read is
    // what was checked.
    const int descriptor = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        throw TCommandError(QStringLiteral("cannot read lines file '%1': %2")
                               .arg(Path, QString::fromLocal8Bit(std::strerror(errno))));
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw TCommandError(QStringLiteral("cannot read lines file '%1': %2").arg(Path, file.errorString()));
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        throw TCommandError(QStringLiteral("lines file '%1' is not a regular file").arg(Path));
    // Read no further than the limit: the file may grow while it is read.
    QByteArray data;
    while (data.size() <= LinesFileLimit) {
        const QByteArray chunk = file.read(LinesFileLimit + 1 - data.size());
        if (chunk.isEmpty())
            break;
        data += chunk;
    }
    if (file.error() != QFileDevice::NoError)
        throw TCommandError(QStringLiteral("cannot read lines file '%1': %2").arg(Path, file.errorString()));
    if (data.size() > LinesFileLimit)
        throw TCommandError(QStringLiteral("lines file '%1' is larger than 16 MiB").arg(Path));
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(data);
    if (decoder.hasError())
        throw TCommandError(QStringLiteral("lines file '%1' is not UTF-8 text").arg(Path));

    // One line per text line; a final line break ends the last line and adds none.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.isEmpty())
        throw TCommandError(QStringLiteral("lines file '%1' holds no lines").arg(Path));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QString& line = lines[index];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.size() > LineLimit)
            throw TCommandError(QStringLiteral("lines file '%1': line %2 is longer than 1,000,000 characters")
                                   .arg(Path).arg(index + 1));
    }
    return lines;
}

int TShowOptions::Integer(const QCommandLineParser& Parser, const QString& Name, int Minimum, int Maximum, int Default)
{
    if (!Parser.isSet(Name))
        return Default;
    const QString text = Parser.value(Name);
    bool isNumber = false;
    const int value = text.toInt(&isNumber);
    if (!isNumber || value < Minimum || value > Maximum)
        throw TCommandError(QStringLiteral("--%1: expected a whole number from %2 to %3, got '%4'")
                               .arg(Name).arg(Minimum).arg(Maximum).arg(text));
    return value;
}

TColor TShowOptions::Color(const QCommandLineParser& Parser, const QString& Name, TColor Default)
{
    if (!Parser.isSet(Name))
        return Default;
    const QString text = Parser.value(Name);
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!pattern.match(text).hasMatch())
        throw TCommandError(QStringLiteral("--%1: expected a colour as #RRGGBB, got '%2'").arg(Name, text));
    return QRgbToColor(text.mid(1).toUInt(nullptr, 16));
}

QString TShowOptions::Font(const QCommandLineParser& Parser, const QString& Default)
{
    if (!Parser.isSet(QStringLiteral("font")))
        return Default;
    const QString name = Parser.value(QStringLiteral("font"));
    if (name.contains(QLatin1Char('/'))) {
        if (!QFile::exists(name))
            throw TCommandError(QStringLiteral("--font: no font file '%1'").arg(name));
        QString error;
        const QByteArray data = TFontFile::Read(name, error);
        if (!error.isEmpty())
            throw TCommandError(QStringLiteral("--font: cannot read '%1': %2").arg(name, error));
        if (!QRawFont(data, 12).isValid())
            throw TCommandError(QStringLiteral("--font: '%1' is not a font file that can be read").arg(name));
        return name;
    }
    // A family by its own name, or by a Windows name that TFont maps to an installed face.
    TFont font;
    font.SetName(name);
    const QString family = font.ToQFont().family();
    const QStringList families = QFontDatabase::families();
    const bool known = TDotFace::IsDotName(name)
        || std::any_of(families.cbegin(), families.cend(),
                       [&family](const QString& installed) { return installed.compare(family, Qt::CaseInsensitive) == 0; });
    if (!known)
        throw TCommandError(QStringLiteral("--font: no dot face or font family named '%1' (--list-fonts lists the dot faces)").arg(name));
    return name;
}

bool TShowOptions::FontListRequested(const QCommandLineParser& Parser)
{
    return Parser.isSet(QStringLiteral("list-fonts"));
}

QString TShowOptions::FontList()
{
    QList<TDotFace> faces = TDotFace::Installed();
    std::stable_sort(faces.begin(), faces.end(), [](const TDotFace& a, const TDotFace& b) {
        return std::tie(a.Name, a.PixelSize, a.Bold) < std::tie(b.Name, b.PixelSize, b.Bold);
    });
    auto line = [](const QString& name, const QString& rows, const QString& weight, const QString& scripts, const QString& from) {
        return QStringLiteral("%1 %2 %3 %4 %5\n").arg(name, -24).arg(rows, 4).arg(weight, -6).arg(scripts, -38).arg(from);
    };
    QString list = line(QStringLiteral("face"), QStringLiteral("rows"), QStringLiteral("weight"),
                        QStringLiteral("scripts"), QStringLiteral("file or family"));
    for (const TDotFace& face : faces) {
        const QStringList scripts = face.Scripts();
        list += line(face.Name, QString::number(face.PixelSize),
                     face.Bold ? QStringLiteral("bold") : QStringLiteral("medium"),
                     scripts.isEmpty() ? QStringLiteral("-") : scripts.join(QLatin1Char(',')),
                     face.File.isEmpty() ? face.Family : face.File);
    }
    return list;
}
