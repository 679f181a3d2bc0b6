#include "RenderTestSupport.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct TBadCommand
{
    const char* Name;
    QStringList Arguments;      // "OUT" stands for an output path in an empty directory
    QString ExpectedInError;
};

void PrintTo(const TBadCommand& Command, std::ostream* Stream) { *Stream << Command.Name; }

class BadCommand : public testing::TestWithParam<TBadCommand>
{
};

// Every bad command line fails with status 2 and one line naming the fault,
// and leaves nothing behind in the output directory.
TEST_P(BadCommand, FailsWithOneLineAndNoFile)
{
    const TBadCommand& command = GetParam();
    QTemporaryDir outputDir;
    QTemporaryDir inputDir;
    QFile latin1(inputDir.filePath(QStringLiteral("latin1.txt")));
    ASSERT_TRUE(latin1.open(QIODevice::WriteOnly));
    latin1.write("caf\xe9\n");
    latin1.close();
    QFile longLine(inputDir.filePath(QStringLiteral("long-line.txt")));
    ASSERT_TRUE(longLine.open(QIODevice::WriteOnly));
    longLine.write("short\n" + QByteArray(1000001, 'A') + "\n");
    longLine.close();

    QStringList arguments;
    for (const QString& argument : command.Arguments) {
        QString resolved = argument;
        resolved.replace(QStringLiteral("OUT"), outputDir.path());
        resolved.replace(QStringLiteral("IN"), inputDir.path());
        arguments << resolved;
    }
    const TProgramRun run = RunRenderProgram(arguments);

    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Errors.startsWith(QStringLiteral("dotticker-render: "))) << run.Errors.toStdString();
    EXPECT_EQ(run.Errors.count(QLatin1Char('\n')), 1) << run.Errors.toStdString();
    EXPECT_TRUE(run.Errors.contains(command.ExpectedInError)) << run.Errors.toStdString();
    EXPECT_TRUE(QDir(outputDir.path()).isEmpty()) << QDir(outputDir.path()).entryList(QDir::Files).join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Renderer, BadCommand, testing::Values(
    TBadCommand{"UnknownOption", {"--line", "A", "--blink", "-o", "OUT/a.gif"}, "Unknown option 'blink'"},
    TBadCommand{"MissingValue", {"--line", "A", "-o", "OUT/a.gif", "--rows"}, "Missing value after '--rows'"},
    TBadCommand{"StrayArgument", {"--line", "A", "-o", "OUT/a.gif", "extra"}, "unexpected argument 'extra'"},
    TBadCommand{"NoOutput", {"--line", "A"}, "no output file"},
    TBadCommand{"OutputOfUnknownKind", {"--line", "A", "-o", "OUT/a.bmp"}, "must end in .gif or .png"},
    TBadCommand{"NoLines", {"-o", "OUT/a.gif"}, "no lines to show"},
    TBadCommand{"LinesTwice", {"--line", "A", "--lines-file", "IN/latin1.txt", "-o", "OUT/a.gif"}, "not both"},
    TBadCommand{"ZeroRows", {"--line", "A", "--rows", "0", "-o", "OUT/a.gif"}, "--rows: expected a whole number from 1 to 100, got '0'"},
    TBadCommand{"WidthNotANumber", {"--line", "A", "--width", "wide", "-o", "OUT/a.gif"}, "--width"},
    TBadCommand{"ColumnsAndWidth", {"--line", "A", "--columns", "20", "--width", "60", "-o", "OUT/a.gif"},
                "--columns and --width both give the board's width: give one of them"},
    TBadCommand{"SpacingTooLarge", {"--line", "A", "--spacing", "1001", "-o", "OUT/a.gif"}, "--spacing: expected a whole number from 0 to 1000"},
    TBadCommand{"IntervalBelowAHundredth", {"--line", "A", "--interval", "9", "-o", "OUT/a.gif"}, "--interval"},
    TBadCommand{"NegativeFrameLimit", {"--line", "A", "--frames", "-1", "-o", "OUT/a.gif"}, "--frames"},
    TBadCommand{"ScaleTooLarge", {"--line", "A", "--scale", "21", "-o", "OUT/a.gif"}, "--scale"},
    TBadCommand{"ZeroLoops", {"--line", "A", "--loops", "0", "-o", "OUT/a.gif"}, "--loops"},
    TBadCommand{"ColourByName", {"--line", "A", "--light", "red", "-o", "OUT/a.gif"}, "--light: expected a colour as #RRGGBB, got 'red'"},
    TBadCommand{"ShortColour", {"--line", "A", "--back", "#FFF", "-o", "OUT/a.gif"}, "--back"},
    TBadCommand{"MissingLinesFile", {"--lines-file", "IN/none.txt", "-o", "OUT/a.gif"}, "cannot read lines file"},
    TBadCommand{"LinesFileNotUtf8", {"--lines-file", "IN/latin1.txt", "-o", "OUT/a.gif"}, "is not UTF-8 text"},
    TBadCommand{"EndlessLinesFile", {"--lines-file", "/dev/zero", "-o", "OUT/a.gif"}, "is not a regular file"},
    TBadCommand{"LineTooLong", {"--lines-file", "IN/long-line.txt", "-o", "OUT/a.gif"},
                "line 2 is longer than 1,000,000 characters"},
    TBadCommand{"GifInMissingDirectory", {"--line", "A", "-o", "OUT/missing/a.gif"}, "cannot write"},
    TBadCommand{"PngInMissingDirectory", {"--line", "A", "-o", "OUT/missing/a.png"}, "cannot write"}));

TEST(Renderer, FailedRunLeavesAnExistingOutputAlone)
{
    QTemporaryDir outputDir;
    const QString path = outputDir.filePath(QStringLiteral("show.gif"));
    ASSERT_TRUE(WriteFile(path, "earlier show"));

    const TProgramRun run = RunRenderProgram({"--line", "A", "--rows", "0", "-o", path});

    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(ReadFile(path), QByteArray("earlier show"));
}

// --columns counts dot columns of 3 pixels: 20 columns are the board of --width 60.
TEST(Renderer, ColumnsAreThreePixelsEach)
{
    QTemporaryDir outputDir;
    const QString byColumns = outputDir.filePath(QStringLiteral("columns.png"));
    const QString byWidth = outputDir.filePath(QStringLiteral("width.png"));
    const QStringList show{"--line", "東京行 10:04", "--frames", "30", "--spacing", "4"};
    ASSERT_EQ(RunRenderProgram(show + QStringList{"--columns", "20", "-o", byColumns}).ExitCode, 0);
    ASSERT_EQ(RunRenderProgram(show + QStringList{"--width", "60", "-o", byWidth}).ExitCode, 0);
    const QImage picture(byColumns);
    EXPECT_EQ(picture.width() % 60, 0) << picture.width();
    EXPECT_EQ(ReadFile(byColumns), ReadFile(byWidth));
}

TEST(Renderer, HelpNamesEveryOption)
{
    const TProgramRun run = RunRenderProgram({"--help"});

    EXPECT_EQ(run.ExitCode, 0);
    for (const char* option : {"--line", "--lines-file", "--rows", "--width", "--columns", "--spacing", "--interval", "--light", "--dark",
                               "--back", "--loops", "--frames", "--scale", "--output", "--chain-offset", "--version"})
        EXPECT_TRUE(run.Output.contains(QLatin1String(option))) << option;
}

TEST(Renderer, VersionIsNameAndNumber)
{
    const TProgramRun run = RunRenderProgram({"--version"});

    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^dotticker-render \\d+\\.\\d+\\.\\d+\n$")).match(run.Output).hasMatch())
        << run.Output.toStdString();
}

} // namespace
