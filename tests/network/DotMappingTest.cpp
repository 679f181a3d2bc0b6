#include <DotTicker/DotMapping.h>

#include <gtest/gtest.h>

using DotTicker::DotFrame;

namespace {

// A frame of 3 × 2 dots, each of a colour of its own: red is 'a' + column,
// green '0' + row, so an LED's bytes name its dot ("a0" is the top-left).
DotFrame NamedDots()
{
    DotFrame frame(3, 2, qRgb(0, 0, 0), qRgb(9, 9, 9));
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            frame.setDot(column, row, qRgb('a' + column, '0' + row, 0), qRgb(1, 1, 1), qRgb(9, 9, 9));
    return frame;
}

// The dots along the strip, "a0 b0 …", read from the LEDs' red and green bytes.
std::string Strip(const QByteArray& Pixels)
{
    std::string strip;
    for (qsizetype led = 0; led + 2 < Pixels.size(); led += 3) {
        if (!strip.empty())
            strip += ' ';
        strip += {Pixels[led], Pixels[led + 1]};
    }
    return strip;
}

struct TWiring
{
    const char* Name;
    TDotMapping::TOrder Order;
    bool Serpentine;
    TDotMapping::TCorner Origin;
    const char* Strip;
};

void PrintTo(const TWiring& Wiring, std::ostream* Stream) { *Stream << Wiring.Name; }

class Wiring : public testing::TestWithParam<TWiring>
{
};

// The strip's walk through the dots, for the orders, turns and corners a
// matrix is wired in; three columns and two rows, so that every walk differs.
TEST_P(Wiring, WalksTheDotsAsTheStripRuns)
{
    TDotMapping mapping;
    mapping.Order = GetParam().Order;
    mapping.Serpentine = GetParam().Serpentine;
    mapping.Origin = GetParam().Origin;
    EXPECT_EQ(Strip(mapping.Pixels(NamedDots())), GetParam().Strip);
}

INSTANTIATE_TEST_SUITE_P(DotMapping, Wiring, testing::Values(
    TWiring{"Rows", TDotMapping::RowMajor, false, TDotMapping::TopLeft, "a0 b0 c0 a1 b1 c1"},
    TWiring{"RowsFromTopRight", TDotMapping::RowMajor, false, TDotMapping::TopRight, "c0 b0 a0 c1 b1 a1"},
    TWiring{"SerpentineRows", TDotMapping::RowMajor, true, TDotMapping::TopLeft, "a0 b0 c0 c1 b1 a1"},
    TWiring{"SerpentineRowsFromBottomLeft", TDotMapping::RowMajor, true, TDotMapping::BottomLeft, "a1 b1 c1 c0 b0 a0"},
    TWiring{"SerpentineRowsFromBottomRight", TDotMapping::RowMajor, true, TDotMapping::BottomRight, "c1 b1 a1 a0 b0 c0"},
    TWiring{"Columns", TDotMapping::ColumnMajor, false, TDotMapping::TopLeft, "a0 a1 b0 b1 c0 c1"},
    TWiring{"ColumnsFromBottomLeft", TDotMapping::ColumnMajor, false, TDotMapping::BottomLeft, "a1 a0 b1 b0 c1 c0"},
    TWiring{"SerpentineColumnsFromTopRight", TDotMapping::ColumnMajor, true, TDotMapping::TopRight, "c0 c1 b1 b0 a0 a1"},
    TWiring{"SerpentineColumnsFromBottomRight", TDotMapping::ColumnMajor, true, TDotMapping::BottomRight, "c1 c0 b0 b1 a1 a0"}));

// The colour a dot shows goes out, not its unlit or gap colour; in the
// colour order asked for, each byte scaled by the brightness and rounded.
TEST(DotMapping, ColourOrderAndBrightness)
{
    DotFrame frame(2, 1, qRgb(10, 20, 30), qRgb(0, 0, 0));
    frame.setDot(1, 0, qRgb(200, 101, 1), qRgb(10, 20, 30), qRgb(0, 0, 0));
    TDotMapping mapping;
    EXPECT_EQ(mapping.Pixels(frame), QByteArray("\x0a\x14\x1e\xc8\x65\x01", 6));
    mapping.ColorOrder = TDotMapping::GRB;
    mapping.Brightness = 0.5;  // 50.5 and 0.5 round up
    EXPECT_EQ(mapping.Pixels(frame), QByteArray("\x0a\x05\x0f\x33\x64\x01", 6));
    mapping.ColorOrder = TDotMapping::BGR;
    mapping.Brightness = 0;
    EXPECT_EQ(mapping.Pixels(frame), QByteArray(6, '\0'));
    mapping.Brightness = 1;
    EXPECT_EQ(mapping.Pixels(frame), QByteArray("\x1e\x14\x0a\x01\x65\xc8", 6));
}

// A frame of one column or one row, and one of no dots at all.
TEST(DotMapping, OneColumnOneRowAndNoDots)
{
    TDotMapping mapping;
    mapping.Order = TDotMapping::ColumnMajor;
    mapping.Serpentine = true;
    mapping.Origin = TDotMapping::BottomRight;
    DotFrame column(1, 3, qRgb(0, 0, 0), qRgb(0, 0, 0));
    DotFrame row(3, 1, qRgb(0, 0, 0), qRgb(0, 0, 0));
    for (int dot = 0; dot < 3; ++dot) {
        column.setDot(0, dot, qRgb('a', '0' + dot, 0), 0, 0);
        row.setDot(dot, 0, qRgb('a' + dot, '0', 0), 0, 0);
    }
    EXPECT_EQ(Strip(mapping.Pixels(column)), "a2 a1 a0");
    EXPECT_EQ(Strip(mapping.Pixels(row)), "c0 b0 a0");
    EXPECT_TRUE(mapping.Pixels(DotFrame()).isEmpty());
}

} // namespace
