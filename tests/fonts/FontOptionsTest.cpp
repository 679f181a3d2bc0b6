#include "CommandError.h"
#include "ShowOptions.h"
#include "ShowSetup.h"

#include <DotTicker/DotFace.h>
#include <DotTicker/DotTicker.h>
#include <DotTicker/FaceChain.h>
#include <DotTicker/FontFile.h>

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TShowSettings ReadFontOption(const QStringList& Font)
{
    QCommandLineParser parser;
    TShowOptions::Add(parser, TShowSettings());
    if (!parser.parse(QStringList{"program", "--line", "x"} + Font))
        throw TCommandError(parser.errorText());
    return TShowOptions::Read(parser, TShowSettings());
}

QString InstalledFile(const QString& Name, int PixelSize)
{
    for (const TDotFace& face : TDotFace::Installed())
        if (face.Name == Name && face.PixelSize == PixelSize && !face.File.isEmpty())
            return face.File;
    return QString();
}

} // namespace

TEST(FontOption, TakesDotFacesFontFilesAndFamilies)
{
    const QString fixed5x7 = InstalledFile(QStringLiteral("misc-fixed"), 7);
    ASSERT_FALSE(fixed5x7.isEmpty()) << "xfonts-base's 5x7 face";
    const QStringList names = {
        QStringLiteral("misc-fixed"), QStringLiteral("efont-fixed"), QStringLiteral("Fixed"),
        QStringLiteral("misaki-gothic"), fixed5x7, QStringLiteral("DejaVu Sans"),
        QStringLiteral("IPAPGothic"), QStringLiteral("ＭＳ Ｐゴシック"),
    };
    for (const QString& name : names)
        EXPECT_EQ(ReadFontOption({"--font", name}).Font, name) << name.toStdString();
    EXPECT_EQ(ReadFontOption({}).Font, QString());
}

TEST(FontOption, RefusesWhatIsNoFont)
{
    // A FIFO with no writer would hold a blocking open past every stop signal.
    const QTemporaryDir directory;
    const QString fifo = directory.filePath(QStringLiteral("face.pcf"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // /proc/self/pagemap calls itself a regular file and never ends; a link
    // leads there as well.
    const QString link = directory.filePath(QStringLiteral("link.pcf"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/pagemap"), link));
    QFile huge(directory.filePath(QStringLiteral("huge.ttf")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(TFontFile::SizeLimit + 1));
    huge.close();
    struct Case { QString value; const char* error; };
    const Case cases[] = {
        {QStringLiteral("no-such-face"), "no dot face or font family named 'no-such-face'"},
        {QStringLiteral("/no/such/file.pcf"), "no font file '/no/such/file.pcf'"},
        {QStringLiteral(TEST_SOURCE_FILE), "is not a font file that can be read"},
        {fifo, "not a regular file"},
        {QStringLiteral("/dev/null"), "never read from /proc, /sys or /dev"},
        {QStringLiteral("/proc/self/pagemap"), "never read from /proc, /sys or /dev"},
        {link, "never read from /proc, /sys or /dev"},
        {QStringLiteral("/sys/kernel/notes"), "never read from /proc, /sys or /dev"},
        {huge.fileName(), "larger than 32 MiB"},
    };
    for (const Case& c : cases) {
        try {
            ReadFontOption({"--font", c.value});
            ADD_FAILURE() << "accepted " << c.value.toStdString();
        } catch (const TCommandError& error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
    }
}

TEST(FontOption, TheListNamesEachDotFaceWithItsSize)
{
    const QStringList lines = TShowOptions::FontList().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().startsWith(QLatin1String("face "))) << lines.first().toStdString();
    EXPECT_EQ(lines.size(), 1 + TDotFace::Installed().size());
    for (const char* expected : {"efont-fixed +10 ", "efont-fixed +24 ", "misc-fixed +7 ", "misaki-gothic +8 ", "gnu-unifont +16 "})
        EXPECT_FALSE(lines.filter(QRegularExpression(QLatin1String("^") + QLatin1String(expected))).isEmpty()) << expected;
}

// An operator chooses a face by what it draws: each line says which scripts
// the face has every letter of.
TEST(FontOption, TheListSaysWhichScriptsEachFaceDraws)
{
    const QStringList lines = TShowOptions::FontList().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    struct Case { const char* from; QStringList draws; QStringList lacks; };
    const Case cases[] = {
        {"/misc/5x7.pcf.gz", {"Latin"}, {"kana", "kanji", "Hangul"}},
        {"/misc/6x13.pcf.gz", {"Latin", "Greek", "Cyrillic"}, {"kana", "kanji", "Hangul"}},
        {"/misc/f10.pcf.gz", {"kana", "kanji"}, {}},
        {"/misc/18x18ko.pcf.gz", {"Hangul"}, {}},
        {"MisakiGothic", {"Latin", "kana", "kanji"}, {"Hangul"}},
    };
    for (const Case& c : cases) {
        const QStringList found = lines.filter(QRegularExpression(QRegularExpression::escape(QLatin1String(c.from)) + QLatin1String("$")));
        ASSERT_EQ(found.size(), 1) << c.from;
        const QStringList columns = found.first().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_EQ(columns.size(), 5) << found.first().toStdString();
        const QStringList scripts = columns[3].split(QLatin1Char(','));
        for (const QString& script : c.draws)
            EXPECT_TRUE(scripts.contains(script)) << c.from << " draws " << script.toStdString() << ": " << columns[3].toStdString();
        for (const QString& script : c.lacks)
            EXPECT_FALSE(scripts.contains(script)) << c.from << " lacks " << script.toStdString() << ": " << columns[3].toStdString();
    }
}

TEST(FontOption, TheBoardIsSetUpInTheNamedFont)
{
    TShowSettings settings;
    settings.Lines = {QStringLiteral("x")};
    DotTicker::OffscreenShow show;
    SetUpShow(show, settings);
    EXPECT_EQ(show.font().Name(), QStringLiteral("ＭＳ Ｐゴシック"));
    settings.Font = QStringLiteral("misc-fixed");
    SetUpShow(show, settings);
    EXPECT_EQ(show.font().Name(), QStringLiteral("misc-fixed"));
    EXPECT_EQ(show.font().Height(), settings.Rows);
}

// --font IPAPGothic draws that outline face alone, in other pictures than the
// default's dot faces; the default's own Windows name is the default.
TEST(FontOption, ANamedOutlineFamilyIsDrawnAlone)
{
    auto picture = [](const QString& Font) {
        TShowSettings settings;
        settings.Lines = {QStringLiteral("Welcome aboard 東京駅")};
        settings.Rows = 11;
        settings.Width = 300;
        settings.Font = Font;
        DotTicker::OffscreenShow show(settings.Width);
        SetUpShow(show, settings);
        show.start();
        for (int tick = 0; tick < settings.Width / 3; ++tick)
            show.tick();
        return show.picture();
    };
    const QImage dotFaces = picture(QString());
    EXPECT_NE(picture(QStringLiteral("IPAPGothic")), dotFaces);
    EXPECT_EQ(picture(QStringLiteral("ＭＳ Ｐゴシック")), dotFaces);
}

// The widget's setFont() hands the family to the line font: a dot face's name
// or a font file's path reaches the face chain as it is.
TEST(FontChoice, TheWidgetTakesADotFaceThroughSetFont)
{
    const QString fixed5x7 = InstalledFile(QStringLiteral("misc-fixed"), 7);
    for (const QString& name : {QStringLiteral("efont-fixed"), fixed5x7}) {
        TDotTicker board;
        board.setFont(QFont(name));
        EXPECT_EQ(board.Font().Name(), name);
        EXPECT_FALSE(TFaceChain::Of(board.Font())->DotFaces().isEmpty()) << name.toStdString();
    }
}
