#include "SignWindow.h"

#include <gtest/gtest.h>

namespace {

// The picture is enlarged by whole pixels, each picture pixel an exact block
// of the scale, centred on black.
TEST(SignWindow, ScalesByWholePixelsCentredOnBlack)
{
    QImage picture(6, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            picture.setPixel(x, y, qRgb(40 * x, 80 * y, 200));

    TSignWindow window(picture.size(), 4);
    window.SetPicture(picture);
    EXPECT_EQ(window.sizeHint(), QSize(24, 12));
    window.resize(30, 20);  // 3 and 4 pixels of black on each side
    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);

    ASSERT_EQ(shown.size(), QSize(30, 20));
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x) {
            const bool inside = x >= 3 && x < 27 && y >= 4 && y < 16;
            const QRgb expected = inside ? picture.pixel((x - 3) / 4, (y - 4) / 4) : qRgb(0, 0, 0);
            ASSERT_EQ(shown.pixel(x, y), expected) << "at " << x << ", " << y;
        }
    }
}

} // namespace
