#include "SignWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A picture of 6 × 3 pixels, every pixel of its own colour.
QImage Picture()
{
    QImage picture(6, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            picture.setPixel(x, y, qRgb(40 * x, 80 * y, 200));
    return picture;
}

// What the window shows on its screen once it has painted.
QImage Shown(TSignWindow& Window)
{
    Window.show();
    if (!QTest::qWaitForWindowExposed(&Window))
        return QImage();
    Window.requestUpdate();
    QCoreApplication::sendPostedEvents(&Window, QEvent::UpdateRequest);
    return Window.screen()->grabWindow(Window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

struct TResize
{
    QSize Window;
    int Scale;       // the enlargement the picture is shown at
    QPoint Origin;   // where its top-left pixel is
};

void PrintTo(const TResize& Case, std::ostream* Stream)
{
    *Stream << Case.Window.width() << " × " << Case.Window.height();
}

class ResizedSignWindow : public testing::TestWithParam<TResize>
{
};

// However the window is sized, the whole picture shows at the largest whole
// enlargement that fits, every picture pixel an exact block, centred on black.
TEST_P(ResizedSignWindow, ShowsTheWholePictureAtTheLargestWholeScaleThatFits)
{
    const TResize& resize = GetParam();
    const QImage picture = Picture();
    TSignWindow window(picture.size(), 4);
    window.SetPicture(picture);
    window.resize(resize.Window);
    const QImage shown = Shown(window);

    ASSERT_EQ(shown.size(), resize.Window);
    const QRect board(resize.Origin, picture.size() * resize.Scale);
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QPoint at(x, y);
            const QRgb expected = board.contains(at)
                ? picture.pixel((x - board.left()) / resize.Scale, (y - board.top()) / resize.Scale)
                : qRgb(0, 0, 0);
            ASSERT_EQ(shown.pixel(at), expected) << "at " << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SignWindow, ResizedSignWindow, testing::Values(
    TResize{QSize(24, 12), 4, QPoint(0, 0)},     // as it opened
    TResize{QSize(30, 20), 5, QPoint(0, 2)},     // larger: a larger scale
    TResize{QSize(50, 13), 4, QPoint(13, 0)},    // the height limits it
    TResize{QSize(17, 40), 2, QPoint(2, 17)},    // smaller: a smaller scale
    TResize{QSize(6, 3), 1, QPoint(0, 0)},
    TResize{QSize(100, 100), 16, QPoint(2, 26)}));

// A window smaller than the picture still shows all of it, shrunk to fit.
TEST(SignWindow, AWindowSmallerThanThePictureShowsItShrunk)
{
    QImage picture(30, 3, QImage::Format_RGB32);
    picture.fill(qRgb(255, 48, 0));
    TSignWindow window(picture.size(), 1);
    window.SetPicture(picture);
    window.resize(10, 9);
    const QImage shown = Shown(window);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(shown.pixel(x, y), y == 4 ? qRgb(255, 48, 0) : qRgb(0, 0, 0)) << "at " << x << ", " << y;
}

struct TOpening
{
    QSize Picture;
    int Scale;       // asked for; 0 for the largest that fits the screen
    QSize Window;    // as it opens
};

void PrintTo(const TOpening& Case, std::ostream* Stream)
{
    *Stream << Case.Picture.width() << " × " << Case.Picture.height() << " at " << Case.Scale;
}

class OpeningSignWindow : public testing::TestWithParam<TOpening>
{
};

// The window opens showing the whole picture at the scale asked for;
// without one, at the largest that leaves room on the screen's free area for
// a frame around it.
// It never opens larger than that room. The offscreen platform's screen is
// 800 × 800, all of it free.
TEST_P(OpeningSignWindow, OpensAtTheWholePicturesSize)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(800, 800));
    const TOpening& opening = GetParam();
    TSignWindow window(opening.Picture, opening.Scale);
    window.show();
    EXPECT_EQ(window.size(), opening.Window);
}

INSTANTIATE_TEST_SUITE_P(SignWindow, OpeningSignWindow, testing::Values(
    TOpening{QSize(200, 20), 3, QSize(600, 60)},
    TOpening{QSize(300, 33), 0, QSize(600, 66)},
    TOpening{QSize(100, 10), 0, QSize(700, 70)},
    TOpening{QSize(30, 400), 0, QSize(30, 400)},    // twice would leave no room for a title bar
    TOpening{QSize(400, 33), 0, QSize(400, 33)},    // twice would leave no room for the borders
    TOpening{QSize(1200, 33), 0, QSize(768, 33)},   // too wide even once: as wide as there is room
    TOpening{QSize(300, 33), 4, QSize(768, 132)})); // asked for more than fits

} // namespace
