#include "ShowRenderer.h"

#include <DotTicker/Bitmap.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

namespace {

std::vector<QImage> RenderFrames(const TRenderOptions& Options)
{
    TShowRenderer renderer(Options);
    std::vector<QImage> frames;
    const int count = renderer.Run([&](const QImage& Frame) { frames.push_back(Frame); });
    EXPECT_EQ(count, static_cast<int>(frames.size()));
    return frames;
}

// The columns a line takes on the board: its width in the board's font, at least one.
int LineColumns(const QString& Line, int Rows)
{
    TBitmap bitmap;
    TFont& font = bitmap.Canvas().Font();
    font.SetName(QStringLiteral("ＭＳ Ｐゴシック"));
    font.SetCharset(SHIFTJIS_CHARSET);
    font.SetHeight(Rows);
    return std::max(1, bitmap.Canvas().TextWidth(Line));
}

struct TShowLength
{
    const char* Name;
    QStringList Lines;
    int Width;
    int Loops;
    int FrameLimit;
    int BoardWidth;  // the width the board rounds Width to
};

void PrintTo(const TShowLength& Show, std::ostream* Stream) { *Stream << Show.Name; }

class ShowLength : public testing::TestWithParam<TShowLength>
{
};

// A show runs through its lines' columns Loops times, then N = board width / 3 + 1
// blank columns drain the board; the tick that stops the show adds no frame.
TEST_P(ShowLength, FramesAreTheLinesColumnsPlusTheDrain)
{
    const TShowLength& show = GetParam();
    TRenderOptions options;
    options.Lines = show.Lines;
    options.Rows = 10;
    options.Width = show.Width;
    options.Loops = show.Loops;
    options.FrameLimit = show.FrameLimit;

    int columns = 0;
    for (const QString& line : show.Lines)
        columns += LineColumns(line, options.Rows);
    int expected = show.Loops * columns + show.BoardWidth / 3 + 1;
    if (show.FrameLimit != 0)
        expected = std::min(expected, show.FrameLimit);

    const std::vector<QImage> frames = RenderFrames(options);

    EXPECT_EQ(static_cast<int>(frames.size()), expected);
    EXPECT_EQ(frames.front().size(), QSize(show.BoardWidth, 30));
}

INSTANTIATE_TEST_SUITE_P(Renderer, ShowLength, testing::Values(
    TShowLength{"OneLine", {"AB"}, 30, 1, 0, 30},
    TShowLength{"EmptyLinesTakeOneColumn", {"", "電光", ""}, 30, 1, 0, 30},
    TShowLength{"WidthRoundedToWholeDots", {"AB"}, 32, 1, 0, 30},
    TShowLength{"NarrowestBoard", {"AB"}, 1, 1, 0, 3},
    TShowLength{"ThreeLoops", {"AB", "C"}, 30, 3, 0, 30},
    TShowLength{"FrameLimitCutsTheShow", {"AB"}, 30, 1, 5, 30},
    TShowLength{"FrameLimitBeyondTheShow", {"A"}, 30, 1, 1000, 30}));

// The picture of an empty board: every dot unlit, on the gap lines.
QImage EmptyBoard(QSize Size, TColor Dark, TColor Back)
{
    QImage image(Size, QImage::Format_RGB32);
    for (int y = 0; y < Size.height(); ++y)
        for (int x = 0; x < Size.width(); ++x)
            image.setPixel(x, y, ColorToQRgb(x % 3 == 0 || y % 3 == 0 ? Back : Dark));
    return image;
}

// The board's own row count, 11, where setting ShowFontH paints nothing: the
// renderer still sizes and clears the board before the show.
TEST(ShowRenderer, OnePassEndsWithTheBoardEmpty)
{
    TRenderOptions options;
    options.Lines = {QStringLiteral("電光掲示板")};
    options.Rows = 11;
    options.Width = 61;
    options.DarkColor = clMaroon;
    options.BackColor = clGray;
    const QImage emptyBoard = EmptyBoard(QSize(60, 33), clMaroon, clGray);

    const std::vector<QImage> frames = RenderFrames(options);

    ASSERT_GT(frames.size(), 1u);
    EXPECT_FALSE(frames[frames.size() / 2] == emptyBoard);
    EXPECT_TRUE(frames.back() == emptyBoard);
}

// Each output pixel is the picture pixel it covers: whole blocks, no blending.
TEST(ShowRenderer, ScaleEnlargesEveryPixelToABlock)
{
    TRenderOptions options;
    options.Lines = {QStringLiteral("A電")};
    options.Rows = 8;
    options.Width = 27;
    options.FrameLimit = 20;
    const std::vector<QImage> plain = RenderFrames(options);
    options.Scale = 3;
    const std::vector<QImage> scaled = RenderFrames(options);

    ASSERT_EQ(plain.size(), scaled.size());
    for (size_t frame = 0; frame < plain.size(); ++frame) {
        ASSERT_EQ(scaled[frame].size(), plain[frame].size() * 3);
        for (int y = 0; y < scaled[frame].height(); ++y)
            for (int x = 0; x < scaled[frame].width(); ++x)
                ASSERT_EQ(scaled[frame].pixel(x, y), plain[frame].pixel(x / 3, y / 3))
                    << "frame " << frame + 1 << " at " << x << ", " << y;
    }
}

// A chain offset of n puts n frames of the clear board before the show: frame
// n + k is the show's frame k, to its end; with a frame limit, the clear
// frames count towards it.
TEST(ShowRenderer, ChainOffsetStartsWithTheClearBoard)
{
    TRenderOptions options;
    options.Lines = {QStringLiteral("電光 12")};
    options.Rows = 8;
    options.Width = 30;
    const std::vector<QImage> show = RenderFrames(options);
    const QImage clear = EmptyBoard(QSize(30, 24), options.DarkColor, options.BackColor);
    for (const int offset : {1, 7, 25}) {
        options.ChainOffset = offset;
        options.FrameLimit = 0;
        const std::vector<QImage> behind = RenderFrames(options);
        ASSERT_EQ(behind.size(), show.size() + offset) << "offset " << offset;
        for (int frame = 0; frame < offset; ++frame)
            ASSERT_TRUE(behind[frame] == clear) << "offset " << offset << ", frame " << frame + 1;
        for (size_t frame = 0; frame < show.size(); ++frame)
            ASSERT_TRUE(behind[offset + frame] == show[frame]) << "offset " << offset << ", frame " << offset + frame + 1;
        options.FrameLimit = offset + 3;
        EXPECT_EQ(RenderFrames(options).size(), size_t(offset + 3)) << "offset " << offset;
    }
}

} // namespace
