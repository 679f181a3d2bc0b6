#include "MatrixView.h"

#include <gtest/gtest.h>

namespace {

QImage fourByTwo()
{
    QImage frame(4, 2, QImage::Format_RGB32);
    for (int led = 0; led < 8; ++led)
        frame.setPixel(led % 4, led / 4, qRgb(30 * led, 255 - 30 * led, 128));
    return frame;
}

} // namespace

// As many whole pixels a dot as the view holds each way, centred on black.
TEST(MatrixView, DrawsTheLargestDotsThatFitCentred)
{
    MatrixView view(4, 2, 10, DotShape::Round);
    EXPECT_EQ(view.sizeHint(), QSize(40, 20));
    view.resize(85, 30);
    view.showFrame(fourByTwo());
    const QImage picture = view.picture();
    EXPECT_EQ(picture, DotPainter(15, DotShape::Round).paint(fourByTwo()));
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(85, 30));
    QImage expected(85, 30, QImage::Format_RGB32);
    expected.fill(Qt::black);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            expected.setPixel(12 + x, y, picture.pixel(x, y));
    EXPECT_EQ(shown, expected);
}

TEST(MatrixView, IgnoresAFrameOfAnotherSize)
{
    MatrixView view(4, 2, 10, DotShape::Round);
    view.showFrame(fourByTwo());
    view.showFrame(QImage(5, 2, QImage::Format_RGB32));
    EXPECT_EQ(view.frame(), fourByTwo());
}
