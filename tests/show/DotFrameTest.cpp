#include <DotTicker/DotFrame.h>

#include <gtest/gtest.h>

using DotTicker::DotFrame;

namespace {

constexpr QRgb Lit = 0xff00ff00;
constexpr QRgb Unlit = 0xff008080;
constexpr QRgb Gap = 0xff000000;
constexpr QRgb Red = 0xffff0000;

// The nine pixels of a cell, row by row, as letters: g gap, u unlit, l lit,
// r red, - outside the picture.
QString Cell(const QImage& picture, int x, int y)
{
    QString cell;
    for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx) {
            if (!picture.rect().contains(x + dx, y + dy)) {
                cell += u'-';
                continue;
            }
            const QRgb pixel = picture.pixel(x + dx, y + dy);
            cell += pixel == Gap ? u'g' : pixel == Unlit ? u'u' : pixel == Lit ? u'l' : pixel == Red ? u'r' : u'?';
        }
    return cell;
}

} // namespace

TEST(DotFrame, PictureDrawsEachDotAsTheBoardsCell)
{
    DotFrame frame(3, 2, Unlit, Gap);
    frame.setDot(1, 1, Lit, Unlit, Gap);
    frame.setDot(2, 0, Unlit, Red, Lit);  // an unlit dot drawn in other colours
    const QImage picture = frame.picture();
    ASSERT_EQ(picture.size(), QSize(9, 6));
    EXPECT_EQ(Cell(picture, 0, 0), "gggguuguu");
    EXPECT_EQ(Cell(picture, 3, 3), "ggggllglu");  // a lit dot keeps its corner unlit
    EXPECT_EQ(Cell(picture, 6, 0), "lllluulur");
    EXPECT_TRUE(frame.isLit(1, 1));
    EXPECT_TRUE(frame.isLit(2, 0));  // it shows a colour other than its unlit one
    EXPECT_FALSE(frame.isLit(0, 0));
}

TEST(DotFrame, CellsAreRightAlignedAndClippedInAnyPicture)
{
    DotFrame frame(3, 1, Unlit, Gap);
    frame.setDot(0, 0, Lit, Unlit, Gap);
    frame.setDot(2, 0, Lit, Unlit, Gap);
    // A picture between dot columns shows the right part of the left-most cell.
    QImage narrow(7, 3, QImage::Format_RGB32);
    narrow.fill(Red);
    frame.drawCells(narrow, 0, 3);
    EXPECT_EQ(Cell(narrow, -2, 0), "--g--l--u");
    EXPECT_EQ(Cell(narrow, 1, 0), "gggguuguu");
    EXPECT_EQ(Cell(narrow, 4, 0), "ggggllglu");
    // Only the columns asked for are drawn.
    QImage wide(12, 3, QImage::Format_RGB32);
    wide.fill(Red);
    frame.drawCells(wide, 2, 1);
    EXPECT_EQ(Cell(wide, 6, 0), "rrrrrrrrr");
    EXPECT_EQ(Cell(wide, 9, 0), "ggggllglu");
}

TEST(DotFrame, ScrollLeftMovesDotsAndKeepsTheRightColumns)
{
    DotFrame frame(4, 2, Unlit, Gap);
    frame.setDot(1, 0, Lit, Unlit, Gap);
    frame.setDot(3, 1, Red, Unlit, Lit);
    frame.scrollLeft(1);
    EXPECT_EQ(frame.color(0, 0), Lit);
    EXPECT_EQ(frame.color(1, 0), Unlit);
    EXPECT_EQ(frame.color(2, 1), Red);
    EXPECT_EQ(frame.gapColor(2, 1), Lit);
    EXPECT_EQ(frame.color(3, 1), Red);  // left for the caller to draw
    frame.scrollLeft(3);
    EXPECT_EQ(frame.color(0, 1), Red);
    const DotFrame before = frame;
    frame.scrollLeft(10);  // more than the frame holds: every column is the caller's
    EXPECT_EQ(frame, before);
}

TEST(DotFrame, CopiesAreIndependentAndCompareByDots)
{
    DotFrame frame(2, 2, Unlit, Gap);
    const DotFrame copy = frame;
    EXPECT_EQ(frame, copy);
    frame.setDot(0, 1, Lit, Unlit, Gap);
    EXPECT_EQ(copy.color(0, 1), Unlit);
    EXPECT_NE(frame, copy);
    DotFrame same(2, 2, Unlit, Gap);
    same.setDot(0, 1, Lit, Unlit, Gap);
    EXPECT_EQ(frame, same);
    EXPECT_EQ(frame.colorLine(1)[0], Lit);
    EXPECT_NE(DotFrame(2, 2, Unlit, Gap), DotFrame(2, 2, Unlit, Lit));
    EXPECT_TRUE(DotFrame().isEmpty());
    EXPECT_TRUE(DotFrame(-1, 5, Unlit, Gap).isEmpty());
}

namespace {

// A frame as plain rows of dots, for checking the frame's own storage.
struct PlainFrame
{
    struct Dot { QRgb color, unlit, gap; };
    std::vector<std::vector<Dot>> rows;

    void scrollLeft(int count)
    {
        for (auto& row : rows)
            if (count < int(row.size()))
                std::copy(row.begin() + count, row.end(), row.begin());
    }
};

void ExpectSame(const DotFrame& frame, const PlainFrame& plain)
{
    for (int row = 0; row < frame.rows(); ++row) {
        for (int column = 0; column < frame.columns(); ++column) {
            const PlainFrame::Dot& dot = plain.rows[row][column];
            ASSERT_EQ(frame.color(column, row), dot.color) << column << "," << row;
            ASSERT_EQ(frame.unlitColor(column, row), dot.unlit) << column << "," << row;
            ASSERT_EQ(frame.gapColor(column, row), dot.gap) << column << "," << row;
            ASSERT_EQ(frame.colorLine(row)[column], dot.color) << column << "," << row;
            ASSERT_EQ(frame.unlitLine(row)[column], dot.unlit) << column << "," << row;
            ASSERT_EQ(frame.gapLine(row)[column], dot.gap) << column << "," << row;
        }
    }
}

} // namespace

// A scroll moves no dots in memory; however far a frame has scrolled, and by
// however many columns at a time, it holds what moving its dots would, every
// row reads as one line, and it equals a frame that never scrolled.
TEST(DotFrame, ScrollsAnyDistanceAsIfItMovedItsDots)
{
    const int columns = 5;
    const int rows = 2;
    DotFrame frame(columns, rows, Unlit, Gap);
    PlainFrame plain{std::vector<std::vector<PlainFrame::Dot>>(rows, std::vector<PlainFrame::Dot>(columns, {Unlit, Unlit, Gap}))};
    QRgb next = 1;
    for (const int count : {1, 1, 2, 4, 1, 3, 1, 1, 5, 2, 1, 4, 7, 1, 1, 1, 3}) {
        frame.scrollLeft(count);
        plain.scrollLeft(count);
        // The columns let in, drawn anew, the others left as they are.
        for (int column = std::max(0, columns - count); column < columns; ++column) {
            for (int row = 0; row < rows; ++row) {
                const PlainFrame::Dot dot{0xff000000 | next, 0xff000000 | (next + 1), 0xff000000 | (next + 2)};
                next += 3;
                frame.setDot(column, row, dot.color, dot.unlit, dot.gap);
                plain.rows[row][column] = dot;
            }
        }
        SCOPED_TRACE("after a scroll of " + std::to_string(count));
        ExpectSame(frame, plain);
        DotFrame unscrolled(columns, rows, Unlit, Gap);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const PlainFrame::Dot& dot = plain.rows[row][column];
                unscrolled.setDot(column, row, dot.color, dot.unlit, dot.gap);
            }
        EXPECT_EQ(frame, unscrolled);
        EXPECT_EQ(frame.picture(), unscrolled.picture());
    }
}

TEST(DotFrame, LinesHoldARowOfEachColour)
{
    DotFrame frame(3, 2, Unlit, Gap);
    frame.setDot(1, 1, Red, Lit, Unlit);
    EXPECT_EQ(frame.colorLine(1)[1], Red);
    EXPECT_EQ(frame.unlitLine(1)[1], Lit);
    EXPECT_EQ(frame.gapLine(1)[1], Unlit);
    EXPECT_EQ(frame.colorLine(1)[2], Unlit);
    EXPECT_EQ(frame.unlitLine(0)[1], Unlit);
    EXPECT_EQ(frame.gapLine(0)[1], Gap);
}

// A picture that ends inside a row of cells shows the pixel rows it holds.
TEST(DotFrame, CellsAreClippedToAPictureShorterThanTheRows)
{
    DotFrame frame(1, 2, Unlit, Gap);
    frame.setDot(0, 1, Lit, Unlit, Gap);
    QImage picture(3, 5, QImage::Format_RGB32);
    picture.fill(Red);
    frame.drawCells(picture, 0, 1);
    EXPECT_EQ(Cell(picture, 0, 0), "gggguuguu");
    EXPECT_EQ(Cell(picture, 0, 3), "ggggll---") << "the second row's top and middle pixel rows";
}

// A column scrolled in is a scroll of one and the new right-most dots.
TEST(DotFrame, ScrollInIsAScrollAndANewRightColumn)
{
    DotFrame scrolled(3, 2, Unlit, Gap);
    DotFrame set(3, 2, Unlit, Gap);
    const QRgb columns[][2] = {{Lit, Red}, {Red, Unlit}, {Lit, Lit}, {Unlit, Red}};
    for (const auto& column : columns) {
        scrolled.scrollIn(column, Red, Lit);
        set.scrollLeft(1);
        set.setDot(2, 0, column[0], Red, Lit);
        set.setDot(2, 1, column[1], Red, Lit);
        ASSERT_EQ(scrolled, set);
    }
    EXPECT_EQ(scrolled.color(0, 1), Unlit);
    EXPECT_EQ(scrolled.unlitColor(2, 0), Red);
    EXPECT_EQ(scrolled.gapColor(2, 1), Lit);
}
