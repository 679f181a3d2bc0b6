#include <DotTicker/DotPicture.h>

#include <gtest/gtest.h>
#include <random>

using DotTicker::DotFrame;
using DotTicker::DotPicture;

namespace {

constexpr QRgb Colors[] = {0xff00ff00, 0xff008080, 0xff000000, 0xffff0000, 0xff808080, 0xffffff00};

// A show's way with its frame: a fill, or a scroll of one column whose new
// right-most dots it sets.
void Step(DotFrame& frame, std::mt19937& random)
{
    const auto color = [&] { return Colors[random() % std::size(Colors)]; };
    if (random() % 8 == 0) {
        frame.fill(color(), color());
        return;
    }
    frame.scrollLeft(1);
    for (int row = 0; row < frame.rows(); ++row)
        frame.setDot(frame.columns() - 1, row, color(), color(), color());
}

} // namespace

// Brought up to date now and then, however many steps apart, the picture is
// the frame's, pixel for pixel.
TEST(DotPicture, FollowsItsFrameHoweverRarelyItIsBroughtUpToDate)
{
    std::mt19937 random(1214);
    DotFrame frame(7, 3, Colors[1], Colors[2]);
    DotPicture picture;
    for (int round = 0; round < 300; ++round) {
        const int steps = int(random() % 12);  // 0 to 11 steps: none, some, past the frame's width
        for (int step = 0; step < steps; ++step)
            Step(frame, random);
        picture.fit(frame);
        ASSERT_EQ(picture.bitmap().Image(), frame.picture()) << "round " << round << ", " << steps << " steps";
    }
}

// A picture one pixel short of whole dot columns: the frame's cells stand at
// its right edge, the cleared board's at its left.
TEST(DotPicture, APictureBetweenDotColumnsClearsFromTheLeftAndDrawsFromTheRight)
{
    DotFrame frame(3, 1, Colors[1], Colors[2]);
    DotPicture picture;
    picture.bitmap().SetWidth(8);
    picture.bitmap().SetHeight(3);
    EXPECT_TRUE(picture.update(frame, 4));
    QImage cleared(9, 3, QImage::Format_RGB32);
    DotFrame(3, 1, Colors[1], Colors[2]).drawCells(cleared, 0, 3);
    EXPECT_EQ(picture.bitmap().Image(), cleared.copy(0, 0, 8, 3)) << "whole cells from the left edge";

    frame.scrollLeft(1);
    frame.setDot(2, 0, Colors[3], Colors[4], Colors[5]);
    EXPECT_FALSE(picture.update(frame, 4));
    QImage expected = cleared.copy(3, 0, 8, 3);  // moved a cell to the left
    frame.drawCells(expected, 2, 1);              // and the new cell at the right edge
    EXPECT_EQ(picture.bitmap().Image(), expected);
    EXPECT_FALSE(picture.update(frame, 4)) << "nothing new to draw";
    EXPECT_EQ(picture.bitmap().Image(), expected);
}

// A picture that takes a frame as drawn keeps its pixels until the frame
// changes.
TEST(DotPicture, FollowTakesTheFrameAsDrawn)
{
    DotFrame frame(2, 1, Colors[1], Colors[2]);
    DotPicture picture;
    picture.bitmap().SetWidth(6);
    picture.bitmap().SetHeight(3);
    picture.bitmap().Canvas().SetBrushColor(QRgbToColor(Colors[3]));
    picture.bitmap().Canvas().FillRect(picture.bitmap().Canvas().ClipRect());
    const QImage before = picture.bitmap().Image().copy();
    picture.follow(frame);
    EXPECT_FALSE(picture.update(frame, 2));
    EXPECT_EQ(picture.bitmap().Image(), before);
    frame.scrollLeft(1);
    frame.setDot(1, 0, Colors[0], Colors[1], Colors[2]);
    picture.update(frame, 2);
    QImage expected(6, 3, QImage::Format_RGB32);
    expected.fill(Colors[3]);          // the picture, moved a cell to the left
    frame.drawCells(expected, 1, 1);   // and the new cell at the right edge
    EXPECT_EQ(picture.bitmap().Image(), expected);
}
