#include "RenderOptionsParser.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct TLinesFile
{
    const char* Name;
    QByteArray Contents;
    QStringList Lines;
};

void PrintTo(const TLinesFile& File, std::ostream* Stream) { *Stream << File.Name; }

class LinesFile : public testing::TestWithParam<TLinesFile>
{
};

TEST_P(LinesFile, GivesOneLinePerTextLine)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("lines.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().Contents);
    file.close();

    TRenderOptionsParser parser;
    const TRenderOptions options = parser.Parse({"dotticker-render", "--lines-file", file.fileName(), "-o", "show.gif"});

    EXPECT_EQ(options.Lines, GetParam().Lines);
}

INSTANTIATE_TEST_SUITE_P(OptionsParser, LinesFile, testing::Values(
    TLinesFile{"UnixLineEnds", "電光\n掲示板\n", {"電光", "掲示板"}},
    TLinesFile{"WindowsLineEnds", "電光\r\n\r\nA\r\n", {"電光", "", "A"}},
    TLinesFile{"NoFinalLineBreak", "A\nB", {"A", "B"}},
    TLinesFile{"EmptyLastLine", "A\n\n", {"A", ""}},
    TLinesFile{"ByteOrderMark", "\xEF\xBB\xBF" "A\n", {"A"}}));

} // namespace
