#include "DotPainter.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

const QRgb Red = qRgb(255, 32, 0);
const QRgb Blue = qRgb(0, 64, 255);
const QRgb Black = qRgb(0, 0, 0);

// Two LEDs side by side, red and blue.
QImage twoLeds()
{
    QImage dots(2, 1, QImage::Format_RGB32);
    dots.setPixel(0, 0, Red);
    dots.setPixel(1, 0, Blue);
    return dots;
}

// Checks every pixel of the picture of twoLeds() against one cell's mask,
// '#' for the dot, '.' for black.
void expectCells(const QImage& picture, const std::vector<const char*>& mask)
{
    const int size = int(mask.size());
    ASSERT_EQ(picture.size(), QSize(2 * size, size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < 2 * size; ++x) {
            const QRgb dot = x < size ? Red : Blue;
            const QRgb expected = mask[y][x % size] == '#' ? dot : Black;
            EXPECT_EQ(picture.pixel(x, y), expected) << "pixel " << x << ", " << y;
        }
    }
}

} // namespace

// One to three pixels a LED: the cell is the dot, round or square.
TEST(DotPainter, FillsSmallCellsWhole)
{
    for (const DotShape shape : {DotShape::Round, DotShape::Square}) {
        EXPECT_EQ(DotPainter(1, shape).paint(twoLeds()), twoLeds());
        expectCells(DotPainter(3, shape).paint(twoLeds()), {"###", "###", "###"});
    }
}

// From four pixels on, the last column and row of the cell are the gap; a
// disc three pixels across holds the centres of all nine.
TEST(DotPainter, LeavesAGapRightAndBelowFromFourPixels)
{
    for (const DotShape shape : {DotShape::Round, DotShape::Square})
        expectCells(DotPainter(4, shape).paint(twoLeds()), {"###.", "###.", "###.", "...."});
    expectCells(DotPainter(5, DotShape::Square).paint(twoLeds()), {"####.", "####.", "####.", "####.", "....."});
    expectCells(DotPainter(5, DotShape::Round).paint(twoLeds()), {".##..", "####.", "####.", ".##..", "....."});
}

// The pixels whose centres lie in the disc of 7 pixels across.
TEST(DotPainter, DrawsARoundDotWithoutBlending)
{
    expectCells(DotPainter(8, DotShape::Round).paint(twoLeds()), {
        "..###...",
        ".#####..",
        "#######.",
        "#######.",
        "#######.",
        ".#####..",
        "..###...",
        "........",
    });
}

TEST(DotPainter, DrawsEveryRowOfAMatrix)
{
    QImage dots(3, 2, QImage::Format_RGB32);
    for (int led = 0; led < 6; ++led)
        dots.setPixel(led % 3, led / 3, qRgb(led * 40, 0, 0));
    const QImage picture = DotPainter(5, DotShape::Square).paint(dots);
    ASSERT_EQ(picture.size(), QSize(15, 10));
    for (int led = 0; led < 6; ++led) {
        const int x = 5 * (led % 3);
        const int y = 5 * (led / 3);
        EXPECT_EQ(picture.pixel(x, y), qRgb(led * 40, 0, 0)) << "LED " << led;
        EXPECT_EQ(picture.pixel(x + 3, y + 3), qRgb(led * 40, 0, 0)) << "LED " << led;
        EXPECT_EQ(picture.pixel(x + 4, y + 4), Black) << "LED " << led;
    }
}
