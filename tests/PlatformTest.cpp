#include <DotTicker/Bitmap.h>
#include <DotTicker/Color.h>
#include <DotTicker/ControlCanvas.h>
#include <DotTicker/CustomPanel.h>
#include <DotTicker/DotFace.h>
#include <DotTicker/FaceChain.h>
#include <DotTicker/FontFile.h>
#include <DotTicker/Font.h>
#include <DotTicker/LineLayout.h>
#include <DotTicker/StringList.h>
#include <DotTicker/Timer.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimerEvent>
#include <QEventLoop>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// Paints every pixel of a raster with a value made from its position.
void FillWithPattern(TBitmap& bitmap)
{
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            bitmap.Canvas().SetPixel(x, y, TColor(y << 8 | x));
}

} // namespace

TEST(Color, ConvertsBetweenBgrAndQt)
{
    EXPECT_EQ(ColorToQRgb(clRed), 0xFFFF0000u);
    EXPECT_EQ(ColorToQRgb(clBlue), 0xFF0000FFu);
    EXPECT_EQ(ColorToQRgb(clOlive), 0xFF808000u);
    EXPECT_EQ(QRgbToColor(0xFF123456u), 0x563412u);
}

TEST(Color, SystemColoursFollowThePalette)
{
    EXPECT_EQ(ColorToRGB(clBtnFace), QRgbToColor(QGuiApplication::palette().color(QPalette::Button).rgb()));
    EXPECT_EQ(ColorToRGB(clWindowText),
              QRgbToColor(QGuiApplication::palette().color(QPalette::WindowText).rgb()));
    EXPECT_EQ(ColorToRGB(clTeal), clTeal);
}

TEST(Bitmap, StartsEmptyWithAWhiteBrush)
{
    TBitmap bitmap;
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
    EXPECT_TRUE(bitmap.Image().isNull());
    EXPECT_EQ(bitmap.Canvas().BrushColor(), clWhite);
    EXPECT_EQ(bitmap.Canvas().Pixel(0, 0), 0xFFFFFFFFu);
}

TEST(Bitmap, ZeroSizeHoldsNoPixelsButReportsTheSizeSet)
{
    TBitmap bitmap;
    bitmap.SetWidth(7);
    EXPECT_EQ(bitmap.Width(), 7);
    EXPECT_TRUE(bitmap.Image().isNull());
    bitmap.Canvas().FillRect(bitmap.Canvas().ClipRect());
    bitmap.Canvas().SetPixel(0, 0, clRed);
    EXPECT_EQ(bitmap.Canvas().Pixel(0, 0), 0xFFFFFFFFu);
    bitmap.SetHeight(2);
    EXPECT_EQ(bitmap.Image().size(), QSize(7, 2));
    EXPECT_EQ(bitmap.Canvas().Pixel(6, 1), clWhite);
}

TEST(Bitmap, ResizeKeepsTheTopLeftAndFillsWithTheBrush)
{
    struct Case { int width, height; };
    for (const Case c : {Case{6, 3}, Case{2, 5}, Case{3, 2}, Case{5, 5}}) {
        TBitmap bitmap;
        bitmap.SetWidth(4);
        bitmap.SetHeight(4);
        FillWithPattern(bitmap);
        bitmap.Canvas().SetBrushColor(clNavy);
        bitmap.SetWidth(c.width);
        bitmap.SetHeight(c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const TColor expected = x < 4 && y < 4 ? TColor(y << 8 | x) : clNavy;
                ASSERT_EQ(bitmap.Canvas().Pixel(x, y), expected)
                    << c.width << "x" << c.height << " at " << x << "," << y;
            }
    }
}

TEST(Bitmap, ReadsAndWritesOutsideAreHarmless)
{
    TBitmap bitmap;
    bitmap.SetWidth(3);
    bitmap.SetHeight(3);
    for (const QPoint p : {QPoint(-1, 0), QPoint(0, -1), QPoint(3, 0), QPoint(0, 3)}) {
        bitmap.Canvas().SetPixel(p.x(), p.y(), clRed);
        EXPECT_EQ(bitmap.Canvas().Pixel(p.x(), p.y()), 0xFFFFFFFFu);
    }
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(bitmap.Canvas().Pixel(x, y), clWhite);
}

TEST(Bitmap, FillRectPaintsTheClipRectangle)
{
    TBitmap bitmap;
    bitmap.SetWidth(5);
    bitmap.SetHeight(4);
    bitmap.Canvas().SetBrushColor(clGray);
    EXPECT_EQ(bitmap.Canvas().ClipRect(), QRect(0, 0, 5, 4));
    bitmap.Canvas().FillRect(bitmap.Canvas().ClipRect());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(bitmap.Canvas().Pixel(x, y), clGray);
}

// With a picture of the raster handed out, or without one, which the move
// must leave as it was.
TEST(Bitmap, DrawOntoItselfIsAnOverlappingCopy)
{
    struct Case { int dx, dy; };
    for (const bool handedOut : {false, true})
        for (const Case c : {Case{-3, 0}, Case{3, 0}, Case{0, -2}, Case{2, 1}, Case{-1, -1}}) {
            TBitmap bitmap;
            bitmap.SetWidth(9);
            bitmap.SetHeight(4);
            FillWithPattern(bitmap);
            const QImage picture = handedOut ? bitmap.Image() : QImage();
            const QImage before = picture.copy();
            bitmap.Canvas().Draw(c.dx, c.dy, bitmap);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 9; ++x) {
                    const int sx = x - c.dx, sy = y - c.dy;
                    const bool moved = sx >= 0 && sx < 9 && sy >= 0 && sy < 4;
                    const TColor expected = moved ? TColor(sy << 8 | sx) : TColor(y << 8 | x);
                    ASSERT_EQ(bitmap.Canvas().Pixel(x, y), expected)
                        << "offset " << c.dx << "," << c.dy << " at " << x << "," << y << ", handed out " << handedOut;
                }
            EXPECT_EQ(picture, before) << "offset " << c.dx << "," << c.dy;
            EXPECT_EQ(bitmap.Image().dotsPerMeterX(), 3780);
        }
}

// Image() shares the pixels instead of copying them: every kind of change
// afterwards reaches the raster and leaves the picture handed out as it was.
TEST(Bitmap, APictureHandedOutKeepsItsPixelsThroughEveryChange)
{
    TBitmap other;
    other.SetWidth(2);
    other.SetHeight(2);
    other.Canvas().SetBrushColor(clRed);
    other.Canvas().FillRect(other.Canvas().ClipRect());
    struct Case { const char* change; std::function<void(TBitmap&)> apply; QPoint at; TColor after; };
    const std::vector<Case> cases = {
        {"SetPixel", [](TBitmap& b) { b.Canvas().SetPixel(1, 1, clRed); }, {1, 1}, clRed},
        {"FillRect", [](TBitmap& b) { b.Canvas().SetBrushColor(clRed); b.Canvas().FillRect({0, 0, 2, 2}); }, {1, 1}, clRed},
        {"TextOut", [](TBitmap& b) { b.Canvas().SetBrushColor(clRed); b.Canvas().TextOut(0, 0, QStringLiteral(" ")); }, {0, 0}, clRed},
        {"Draw", [&](TBitmap& b) { b.Canvas().Draw(0, 0, other); }, {1, 1}, clRed},
        {"self move", [](TBitmap& b) { b.Canvas().Draw(-3, 0, b); }, {0, 0}, TColor(3)},
        {"resize", [](TBitmap& b) { b.Canvas().SetBrushColor(clRed); b.SetWidth(12); }, {10, 0}, clRed},
        {"pixels written at once", [](TBitmap& b) { b.Pixels().setPixel(2, 3, 0xFF0000FF); b.Changed({2, 3, 1, 1}); },
         {2, 3}, clBlue},
    };
    for (const Case& c : cases) {
        TBitmap bitmap;
        bitmap.SetWidth(9);
        bitmap.SetHeight(4);
        FillWithPattern(bitmap);
        const QImage picture = bitmap.Image();
        ASSERT_EQ(picture.constBits(), bitmap.Image().constBits()) << "a second picture shares the pixels too";
        const QImage before = picture.copy();
        c.apply(bitmap);
        EXPECT_EQ(picture, before) << c.change;
        EXPECT_EQ(bitmap.Canvas().Pixel(c.at.x(), c.at.y()), c.after) << c.change;
        EXPECT_EQ(QRgbToColor(bitmap.Image().pixel(c.at)), c.after) << c.change;
    }
}

// Handed out after every change, as a texture a frame takes it, the raster
// takes back pixels a change let go once no picture holds them, never before.
TEST(Bitmap, TakesBackPixelsItLetGoOnceNoPictureHoldsThem)
{
    TBitmap bitmap;
    bitmap.SetWidth(9);
    bitmap.SetHeight(4);
    FillWithPattern(bitmap);
    QImage first = bitmap.Image();
    bitmap.Canvas().SetPixel(0, 0, clRed);
    QImage second = bitmap.Image();
    const uchar* const secondPixels = second.constBits();
    const QImage firstBefore = first.copy(), secondBefore = second.copy();

    bitmap.Canvas().SetPixel(1, 0, clRed);  // the first picture still holds what the last change let go
    EXPECT_NE(bitmap.Image().constBits(), first.constBits());
    EXPECT_EQ(first, firstBefore);
    EXPECT_EQ(second, secondBefore);

    first = second = QImage();
    // Pixels given back to the heap would go to this image.
    const QImage sameSize(9, 4, QImage::Format_RGB32);
    const QImage third = bitmap.Image();
    const QImage thirdBefore = third.copy();
    bitmap.Canvas().Draw(-3, 0, bitmap);  // the second picture's pixels are free again
    EXPECT_EQ(bitmap.Image().constBits(), secondPixels);
    EXPECT_EQ(third, thirdBefore);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(bitmap.Canvas().Pixel(x, y), QRgbToColor(thirdBefore.pixel(x + 3, y))) << x << "," << y;
}

TEST(Bitmap, DrawCopiesAnotherRasterAtAnOffset)
{
    TBitmap source;
    source.SetWidth(2);
    source.SetHeight(2);
    FillWithPattern(source);
    TBitmap target;
    target.SetWidth(4);
    target.SetHeight(3);
    target.Canvas().Draw(1, 1, source);
    EXPECT_EQ(target.Canvas().Pixel(0, 0), clWhite);
    EXPECT_EQ(target.Canvas().Pixel(1, 1), 0x000000u);
    EXPECT_EQ(target.Canvas().Pixel(2, 2), 0x000101u);
    EXPECT_EQ(target.Canvas().Pixel(3, 2), clWhite);
}

TEST(Bitmap, TextIsDrawnOnAnOpaqueBoxInTheFontColour)
{
    TBitmap bitmap;
    bitmap.SetWidth(60);
    bitmap.SetHeight(20);
    bitmap.Canvas().SetBrushColor(clBlue);
    bitmap.Canvas().FillRect(bitmap.Canvas().ClipRect());
    bitmap.Canvas().SetBrushColor(clWhite);
    TFont& font = bitmap.Canvas().Font();
    font.SetName(QStringLiteral("ＭＳ Ｐゴシック"));
    font.SetHeight(16);
    font.SetColor(clRed);
    const int width = bitmap.Canvas().TextWidth(QStringLiteral("電光"));
    ASSERT_GT(width, 20);
    ASSERT_LT(width, 60);
    bitmap.Canvas().TextOut(0, 0, QStringLiteral("電光"));
    int ink = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            const TColor pixel = bitmap.Canvas().Pixel(x, y);
            if (x >= width || y >= 16)
                ASSERT_EQ(pixel, clBlue) << x << "," << y;
            else
                ASSERT_TRUE(pixel == clWhite || pixel == clRed) << "no grey edges at " << x << "," << y;
            ink += pixel == clRed;
        }
    EXPECT_GT(ink, 40);
}

// A line wider than the largest int is measured up to the last piece within
// 2^30 pixels, never to a wrapped or negative width.
TEST(LineLayout, ALineWiderThanAnIntKeepsThePiecesThatFit)
{
    TBitmap bitmap;
    bitmap.Canvas().Font().SetName(QStringLiteral("ＭＳ Ｐゴシック"));
    bitmap.Canvas().Font().SetHeight(20000);  // few characters make a wide line
    const QString piece(1024, QChar(0x96FB));  // one piece of the layout: 1,024 × 電
    const int pieceWidth = bitmap.Canvas().TextWidth(piece);
    ASSERT_GT(pieceWidth, 0);

    TLineLayout layout;
    layout.SetText(bitmap.Canvas(), piece.repeated(INT_MAX / pieceWidth + 2));

    EXPECT_EQ(layout.Width(), (1 << 30) / pieceWidth * pieceWidth);
}

TEST(Font, PositiveHeightsGiveExactlyThatCell)
{
    TFont font;
    font.SetName(QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(QFontInfo(font.ToQFont()).family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(font.ToRawFont().familyName(), QStringLiteral("IPAPGothic"));
    for (int height = 10; height <= 24; ++height) {
        font.SetHeight(height);
        EXPECT_EQ(font.CellHeight(), height) << "cell height " << height;
    }
}

TEST(Font, NegativeHeightIsTheEmSize)
{
    TFont font;
    font.SetName(QStringLiteral("ＭＳ Ｐゴシック"));
    font.SetHeight(-12);
    EXPECT_EQ(font.PixelSize(), 12.0);
    EXPECT_EQ(font.ToQFont().pixelSize(), 12);
}

TEST(Font, ChangesNotifyOnlyWhenAValueChanges)
{
    TFont font;
    int changes = 0;
    font.OnChange = [&] { ++changes; };
    font.SetHeight(font.Height());
    font.SetColor(font.Color());
    EXPECT_EQ(changes, 0);
    font.SetHeight(20);
    font.SetColor(clRed);
    font.SetStyle(fsBold);
    EXPECT_EQ(changes, 3);
    TFont other;
    font.Assign(other);
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(font.Height(), other.Height());
    EXPECT_EQ(font.Color(), other.Color());
}

class TimerTest : public testing::Test
{
protected:
    TTimer timer{nullptr};
    int ticks = 0;
    void Handle() { timer.SetOnTimer([this](QObject*) { ++ticks; }); }
};

TEST_F(TimerTest, StartsEnabledWithASecondAndNoHandler)
{
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000u);
    timer.Fire();
    EXPECT_EQ(ticks, 0);
}

TEST_F(TimerTest, FiresOnlyWhenEnabledWithAnIntervalAndAHandler)
{
    Handle();
    timer.Fire();
    EXPECT_EQ(ticks, 1);
    timer.SetEnabled(false);
    timer.Fire();
    EXPECT_EQ(ticks, 1);
    timer.SetEnabled(true);
    timer.SetInterval(0);
    timer.Fire();
    EXPECT_EQ(ticks, 1);
    timer.SetInterval(5);
    timer.Fire();
    EXPECT_EQ(ticks, 2);
}

// The system timer behind a TTimer, seen through the event dispatcher: a new
// id means the period was started anew.
QList<QAbstractEventDispatcher::TimerInfo> SystemTimers(const TTimer& timer)
{
    return QAbstractEventDispatcher::instance()->registeredTimers(const_cast<TTimer*>(&timer));
}

TEST_F(TimerTest, RestartsTheSystemTimerOnlyOnEffectiveWrites)
{
    EXPECT_TRUE(SystemTimers(timer).isEmpty()) << "no handler, no ticks";
    Handle();
    ASSERT_EQ(SystemTimers(timer).size(), 1);
    const int first = SystemTimers(timer).first().timerId;
    EXPECT_EQ(SystemTimers(timer).first().interval, 1000);

    timer.SetEnabled(true);
    timer.SetInterval(1000);
    EXPECT_EQ(SystemTimers(timer).first().timerId, first) << "equal writes leave the period alone";

    timer.SetInterval(250);
    ASSERT_EQ(SystemTimers(timer).size(), 1);
    EXPECT_EQ(SystemTimers(timer).first().interval, 250);

    timer.SetInterval(0);
    EXPECT_TRUE(SystemTimers(timer).isEmpty());
    timer.SetInterval(40);
    timer.SetEnabled(false);
    EXPECT_TRUE(SystemTimers(timer).isEmpty());
    timer.SetEnabled(true);
    ASSERT_EQ(SystemTimers(timer).size(), 1);
    EXPECT_EQ(SystemTimers(timer).first().interval, 40);
}

TEST_F(TimerTest, AnExceptionInTheHandlerIsReportedAndTheTimerKeepsRunning)
{
    timer.SetOnTimer([this](QObject*) {
        if (++ticks == 1)
            throw std::runtime_error("the handler failed");
    });
    testing::internal::CaptureStderr();
    timer.Fire();
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(report, "Error: the handler failed\n");
    timer.Fire();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(SystemTimers(timer).size(), 1);
}

TEST_F(TimerTest, TicksOfTheRunningTimerReachTheHandler)
{
    timer.SetInterval(1);
    Handle();
    QEventLoop loop;
    timer.SetOnTimer([&](QObject* sender) {
        EXPECT_EQ(sender, &timer);
        ++ticks;
        loop.quit();
    });
    loop.exec();  // returns at the first tick
    EXPECT_EQ(ticks, 1);
}

TEST(StringList, EditsAndIndexErrors)
{
    TStringList list;
    list.Add("b");
    list.Insert(0, "a");
    list.Insert(2, "c");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Strings(0), "a");
    EXPECT_EQ(list.Strings(2), "c");
    list.Delete(1);
    EXPECT_EQ(list.Strings(1), "c");
    EXPECT_THROW(list.Strings(2), std::out_of_range);
    EXPECT_THROW(list.Strings(-1), std::out_of_range);
    EXPECT_THROW(list.Delete(2), std::out_of_range);
    EXPECT_THROW(list.Insert(3, "x"), std::out_of_range);
    EXPECT_EQ(list.Count(), 2) << "a failed edit changes nothing";
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, AssignCopiesAndLeavesTheSource)
{
    TStringList source(QStringList{"電光", "", "😀 emoji"});
    TStringList target(QStringList{"old"});
    target.Assign(source);
    ASSERT_EQ(target.Count(), 3);
    EXPECT_EQ(target.Strings(0), "電光");
    EXPECT_EQ(target.Strings(1), "");
    EXPECT_EQ(target.Strings(2), "😀 emoji");
    target.Add("more");
    EXPECT_EQ(source.Count(), 3);
    target.Assign(target);
    EXPECT_EQ(target.Count(), 4) << "assigning a list to itself keeps its lines";
}

TEST(CustomPanel, StartsAsThePlatformPanel)
{
    QWidget parent;
    parent.setFont(QFont("IPAPGothic", 9));
    TCustomPanel panel(&parent);
    EXPECT_EQ(panel.size(), QSize(185, 41));
    EXPECT_TRUE(panel.ParentFont());
    EXPECT_EQ(panel.Font().Name(), "IPAPGothic");
    EXPECT_EQ(panel.Font().Height(), -12);
    EXPECT_EQ(panel.BorderStyle(), bsNone);
    EXPECT_EQ(panel.contentsRect(), QRect(0, 0, 185, 41));
}

TEST(CustomPanel, FollowsItsParentsFontUntilItsOwnChanges)
{
    QWidget parent;
    TCustomPanel panel(&parent);
    parent.setFont(QFont("IPAPGothic", 15));
    EXPECT_EQ(panel.Font().Height(), -20);
    panel.Font().SetHeight(24);
    EXPECT_FALSE(panel.ParentFont());
    parent.setFont(QFont("IPAPGothic", 9));
    EXPECT_EQ(panel.Font().Height(), 24);
    panel.SetParentFont(true);
    EXPECT_EQ(panel.Font().Height(), -12);
}

TEST(CustomPanel, SingleBorderShrinksTheClientAreaByTwoPixelsEachSide)
{
    TCustomPanel panel;
    panel.resize(369, 72);
    panel.SetBorderStyle(bsSingle);
    EXPECT_EQ(panel.contentsRect(), QRect(2, 2, 365, 68));
    panel.SetBorderStyle(bsNone);
    EXPECT_EQ(panel.contentsRect(), QRect(0, 0, 369, 72));
}

// Lets the clock run for at least Milliseconds without serving events, as a
// busy event loop would.
void BusyFor(int Milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!clock.hasExpired(Milliseconds)) {
    }
}

void SendTimerEvent(TTimer& timer)
{
    QTimerEvent event(SystemTimers(timer).first().timerId);
    QCoreApplication::sendEvent(&timer, &event);
}

// However long the machine keeps the loop from running, the late ticks come
// one an event until the timer has caught up with its clock, and at least
// the ten oldest of the 20 periods missed are dropped. The test's clock
// starts before the timer's period, so it has counted at least as many
// periods as the timer at any moment.
TEST_F(TimerTest, LateTicksFollowOneAnEventAtMostTenAndTheRestAreDropped)
{
    Handle();
    QElapsedTimer clock;
    clock.start();
    timer.SetInterval(10);
    BusyFor(200);  // 20 periods
    SendTimerEvent(timer);
    EXPECT_EQ(ticks, 1) << "one tick an event";
    ASSERT_EQ(SystemTimers(timer).first().interval, 0) << "the next late tick follows at once";
    qint64 periods = 0;
    while (SystemTimers(timer).first().interval == 0 && !clock.hasExpired(30000)) {
        const int before = ticks;
        QCoreApplication::processEvents();
        periods = clock.elapsed() / 10;
        ASSERT_LE(ticks, before + 1) << "one tick an event";
    }
    EXPECT_EQ(SystemTimers(timer).first().interval, 10) << "caught up, back to the period";
    EXPECT_GE(ticks, TTimer::MaxTicksBehind) << "the latest ten periods are ticked";
    EXPECT_LE(ticks, periods - 10) << "the older backlog is dropped";
}

TEST_F(TimerTest, AHandlerThatStopsTheTimerEndsTheCatchUp)
{
    timer.SetOnTimer([this](QObject*) {
        ++ticks;
        timer.SetEnabled(false);
    });
    timer.SetInterval(5);
    BusyFor(30);
    SendTimerEvent(timer);
    EXPECT_EQ(ticks, 1);
}

// What a screen of Ratio shows of Bitmap presented through a control's canvas
// at (1, 2) of a client area 2 pixels larger than the raster each way.
QImage PresentedAt(int Ratio, const TBitmap& Bitmap, TControlCanvas& Canvas)
{
    QImage screen((Bitmap.Width() + 2) * Ratio, (Bitmap.Height() + 2) * Ratio, QImage::Format_ARGB32_Premultiplied);
    screen.setDevicePixelRatio(Ratio);
    screen.fill(Qt::black);
    QPainter painter(&screen);
    Canvas.BeginPaint(painter);
    Canvas.Draw(1, 2, Bitmap);
    Canvas.EndPaint();
    return screen;
}

// The raster as a screen of Ratio must show it: every pixel a Ratio × Ratio block.
QImage Expected(int Ratio, const TBitmap& Bitmap)
{
    QImage screen((Bitmap.Width() + 2) * Ratio, (Bitmap.Height() + 2) * Ratio, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::black);
    const QImage pixels = Bitmap.Image();
    for (int y = 0; y < pixels.height() * Ratio; ++y)
        for (int x = 0; x < pixels.width() * Ratio; ++x)
            screen.setPixel(Ratio + x, 2 * Ratio + y, pixels.pixel(x / Ratio, y / Ratio));
    return screen;
}

// The board's drawing, step by step, presented after each step at whole
// device pixel ratios: the screen shows exactly the raster, scaled up.
TEST(ControlCanvas, PresentsTheRasterInWholeBlocksAtEveryRatio)
{
    const std::vector<std::pair<const char*, std::function<void(TBitmap&)>>> steps = {
        {"filled", [](TBitmap& b) { b.Canvas().SetBrushColor(clGray); b.Canvas().FillRect(b.Canvas().ClipRect()); }},
        {"single pixels", [](TBitmap& b) { for (int i = 0; i < 12; ++i) b.Canvas().SetPixel(i * 7 % 15, i % 9, 0x10203 * i); }},
        {"moved 3 left", [](TBitmap& b) { b.Canvas().Draw(-3, 0, b); }},
        {"a new right column", [](TBitmap& b) { for (int y = 0; y < 9; ++y) b.Canvas().SetPixel(14, y, clYellow); }},
        {"moved 3 left again", [](TBitmap& b) { b.Canvas().Draw(-3, 0, b); }},
        {"moved 2 right", [](TBitmap& b) { b.Canvas().Draw(2, 0, b); }},
        {"moved down", [](TBitmap& b) { b.Canvas().Draw(0, 1, b); }},
        {"text", [](TBitmap& b) { b.Canvas().Font().SetHeight(8); b.Canvas().TextOut(0, 0, QStringLiteral("Ab")); }},
        {"another raster drawn in", [](TBitmap& b) {
             TBitmap other;
             other.SetWidth(4);
             other.SetHeight(4);
             b.Canvas().Draw(5, 3, other);
         }},
        {"widened", [](TBitmap& b) { b.SetWidth(18); }},
        {"moved 3 left after widening", [](TBitmap& b) { b.Canvas().Draw(-3, 0, b); }},
        {"pixels written at once", [](TBitmap& b) {
             QImage& pixels = b.Pixels();
             for (int y = 2; y < 7; ++y)
                 for (int x = 15; x < 18; ++x)
                     pixels.setPixel(x, y, qRgb(x * 10, y * 20, 77));
             b.Changed(QRect(15, 2, 3, 5));
         }},
    };
    for (const int ratio : {1, 2, 3}) {
        QWidget control;
        TControlCanvas canvas(control);
        TBitmap bitmap;
        bitmap.SetWidth(15);
        bitmap.SetHeight(9);
        for (const auto& [what, step] : steps) {
            SCOPED_TRACE(std::string(what) + " at ratio " + std::to_string(ratio));
            step(bitmap);
            QImage shown = PresentedAt(ratio, bitmap, canvas);
            shown.setDevicePixelRatio(1);
            ASSERT_EQ(shown, Expected(ratio, bitmap));
        }
    }
}

// Lines in the faces of a font's chain: dot faces first, the outline face
// after them, and a box for what no face has.

namespace {

const QString BoardGothic = QStringLiteral("ＭＳ Ｐゴシック");

TFont FontOf(const QString& Name, int Rows)
{
    TFont font;
    font.SetName(Name);
    font.SetHeight(Rows);
    font.SetColor(clBlack);
    return font;
}

// Text drawn alone on a white raster as wide as the text and Rows high.
QImage DrawnText(const QString& Name, int Rows, const QString& Text)
{
    TBitmap bitmap;
    bitmap.Canvas().Font().Assign(FontOf(Name, Rows));
    bitmap.SetWidth(qMax(1, bitmap.Canvas().TextWidth(Text)));
    bitmap.SetHeight(Rows);
    bitmap.Canvas().TextOut(0, 0, Text);
    return bitmap.Image();
}

int CellOf(const QRawFont& Face)
{
    return qRound(Face.ascent()) + qRound(Face.descent());
}

} // namespace

TEST(FaceChain, TheBoardGothicTakesDotFacesThatFitTheRows)
{
    for (int rows : {8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 24}) {
        const auto chain = TFaceChain::Of(FontOf(BoardGothic, rows));
        ASSERT_FALSE(chain->DotFaces().isEmpty()) << rows << " rows";
        for (const QRawFont& face : chain->DotFaces()) {
            EXPECT_LE(CellOf(face), rows) << rows << " rows: " << face.familyName().toStdString();
            EXPECT_GE(CellOf(face), rows - 2) << rows << " rows: " << face.familyName().toStdString();
        }
        for (const char* text : {"A", "7", "ア", "ま", "東", "駅"})
            EXPECT_GE(chain->FaceOf(QString::fromUtf8(text)), 0) << rows << " rows: " << text;
        EXPECT_EQ(chain->CellHeight(), rows);
        EXPECT_LE(chain->Baseline(), rows);
    }
    // No dot face comes within two rows of 40: the outline face draws alone.
    const auto tall = TFaceChain::Of(FontOf(BoardGothic, 40));
    EXPECT_TRUE(tall->DotFaces().isEmpty());
    EXPECT_EQ(tall->FaceOf(QStringLiteral("東")), TFaceChain::OutlineFace);
}

// The board's own face, by the Windows names it was made with (and so a font
// left as it starts), comes after the dot faces; an outline family named by
// its own name is drawn alone, IPAPGothic too.
TEST(FaceChain, ANamedOutlineFamilyDrawsAlone)
{
    for (int rows : {11, 16}) {
        for (const QString& name : {BoardGothic, QStringLiteral("MS PGothic"), TFont().Name()})
            EXPECT_FALSE(TFaceChain::Of(FontOf(name, rows))->DotFaces().isEmpty())
                << name.toStdString() << " at " << rows << " rows";
        for (const QString& name : {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"), QStringLiteral("DejaVu Sans")}) {
            const auto chain = TFaceChain::Of(FontOf(name, rows));
            EXPECT_TRUE(chain->DotFaces().isEmpty()) << name.toStdString() << " at " << rows << " rows";
            EXPECT_EQ(chain->FaceOf(QStringLiteral("A")), TFaceChain::OutlineFace) << name.toStdString();
            EXPECT_EQ(chain->Outline().Name(), name);
        }
    }
}

// A Latin letter needs five dots of ink and a dot beside it (m, w): at each
// height a Latin face that wide comes before the half-width Latin of faces
// made for kana and kanji, whose letters are four dots wide.
TEST(FaceChain, LatinComesFromALatinFaceThatFitsTheRows)
{
    struct Case { int rows; int cell; int width; };
    const Case cases[] = {
        {8, 8, 5},    // misc-fixed 5 × 8, the one Latin face of 8
        {9, 9, 6},    // misc-fixed 6 × 9
        {10, 10, 6},  // misc-fixed 6 × 10
        {11, 10, 6},  // misc-fixed 6 × 10: no face is 11 high
    };
    for (const Case& c : cases) {
        const auto chain = TFaceChain::Of(FontOf(BoardGothic, c.rows));
        const int face = chain->FaceOf(QStringLiteral("m"));
        ASSERT_GE(face, 0) << c.rows << " rows";
        const QRawFont& latin = chain->DotFaces()[face];
        EXPECT_EQ(CellOf(latin), c.cell) << c.rows << " rows";
        for (QChar letter : QStringLiteral("mwMW")) {
            EXPECT_EQ(chain->FaceOf(QString(letter)), face) << c.rows << " rows";
            const QList<quint32> glyph = latin.glyphIndexesForString(QString(letter));
            EXPECT_EQ(qRound(latin.advancesForGlyphIndexes(glyph).value(0).x()), c.width)
                << c.rows << " rows: " << QString(letter).toStdString() << " in " << latin.familyName().toStdString();
        }
    }
}

// The faces of a chain load as characters are looked for in them: whatever
// is asked first, each character comes from the first face of the whole
// chain that has it, faces too tall for the rows left out.
TEST(FaceChain, EachCharacterComesFromTheFirstFaceThatHasIt)
{
    const QStringList characters = {QStringLiteral("\uA780"), QStringLiteral("가"), QStringLiteral("東"),
                                    QStringLiteral("ア"), QStringLiteral("A")};
    for (const QString& name : {BoardGothic, QStringLiteral("efont-fixed")}) {
        for (int rows : {13, 16}) {
            const auto chain = TFaceChain::Of(FontOf(name, rows));
            QList<int> faces;
            for (const QString& character : characters)
                faces.append(chain->FaceOf(character));
            const QList<QRawFont>& all = chain->DotFaces();
            for (qsizetype index = 0; index < characters.size(); ++index) {
                const auto has = [&](const QRawFont& face) { return face.supportsCharacter(characters[index].at(0)); };
                const auto first = std::find_if(all.cbegin(), all.cend(), has);
                const std::string where = name.toStdString() + " at " + std::to_string(rows) + " rows: " + characters[index].toStdString();
                if (first == all.cend())
                    EXPECT_LT(faces[index], 0) << where;  // the outline face, or Qt's
                else
                    EXPECT_EQ(faces[index], int(first - all.cbegin())) << where;
            }
        }
    }
}

TEST(FaceChain, ANamedDotFaceOrFontFileComesFirst)
{
    const auto installed = TDotFace::Installed();
    const auto fixed5x7 = std::find_if(installed.cbegin(), installed.cend(), [](const TDotFace& face) {
        return face.Name == QLatin1String("misc-fixed") && face.PixelSize == 7 && !face.Bold;
    });
    ASSERT_NE(fixed5x7, installed.cend()) << "xfonts-base's 5x7 face";

    struct Case { QString name; int rows; int firstCell; };
    const Case cases[] = {
        {QStringLiteral("misc-fixed"), 13, 13},   // its tallest size within the rows
        {QStringLiteral("Fixed"), 13, 13},        // the family alone names efont's and misc's
        {QStringLiteral("efont-fixed"), 8, 10},   // all taller than the rows: the smallest, cut
        {fixed5x7->File, 13, 7},                  // a Latin face: kanji from the faces for the rows
        {QStringLiteral("/usr/share/fonts/truetype/misaki/misaki_gothic.ttf"), 8, 8},  // TrueType at the rows' cell
    };
    for (const Case& c : cases) {
        const auto chain = TFaceChain::Of(FontOf(c.name, c.rows));
        ASSERT_FALSE(chain->DotFaces().isEmpty()) << c.name.toStdString();
        EXPECT_EQ(CellOf(chain->DotFaces().first()), c.firstCell) << c.name.toStdString();
        EXPECT_EQ(chain->FaceOf(QStringLiteral("A")), 0) << c.name.toStdString();
        EXPECT_GE(chain->FaceOf(QStringLiteral("東")), 0) << c.name.toStdString();
    }
}

// A font file that a message names is read as anyone's input: nothing of the
// kernel's (a "regular" file there can be endless), nothing that would wait,
// nothing larger than the limit; a face installed reads whole.
TEST(FontFile, ReadsFontsAndRefusesTheRest)
{
    const QTemporaryDir directory;
    const QString link = directory.filePath(QStringLiteral("face.pcf"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/pagemap"), link));
    const QString fifo = directory.filePath(QStringLiteral("fifo.pcf"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile huge(directory.filePath(QStringLiteral("huge.ttf")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(TFontFile::SizeLimit + 1));
    huge.close();

    struct Case { QString path; const char* error; };
    const Case cases[] = {
        {QStringLiteral("/proc/self/pagemap"), "font files are never read from /proc, /sys or /dev"},
        {link, "font files are never read from /proc, /sys or /dev"},
        {QStringLiteral("/proc/self/../self/pagemap"), "font files are never read from /proc, /sys or /dev"},
        {QStringLiteral("/sys/kernel/notes"), "font files are never read from /proc, /sys or /dev"},
        {QStringLiteral("/dev/zero"), "font files are never read from /proc, /sys or /dev"},
        {fifo, "not a regular file"},
        {directory.path(), "not a regular file"},
        {huge.fileName(), "larger than 32 MiB"},
        {directory.filePath(QStringLiteral("none.pcf")), "No such file or directory"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_TRUE(TFontFile::Read(c.path, error).isEmpty()) << c.path.toStdString();
        EXPECT_EQ(error, QLatin1String(c.error)) << c.path.toStdString();
    }
    QString error;
    const QByteArray misaki = TFontFile::Read(QStringLiteral("/usr/share/fonts/truetype/misaki/misaki_gothic.ttf"), error);
    EXPECT_EQ(error, QString());
    EXPECT_TRUE(QRawFont(misaki, 8).isValid());
}

// A font file that cannot be used says so on stderr, once, and the lines are
// drawn in the default faces.
TEST(FaceChain, AFontFileRefusedGivesTheDefaultFaces)
{
    const QTemporaryDir directory;
    QFile text(directory.filePath(QStringLiteral("text.ttf")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("no font") > 0);
    text.close();
    QFile empty(directory.filePath(QStringLiteral("empty.pcf")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    struct Case { QString path; const char* reason; };
    const Case cases[] = {
        {QStringLiteral("/proc/self/pagemap"), "font files are never read from /proc, /sys or /dev"},
        {text.fileName(), "not a font"},
        {empty.fileName(), "not a font"},
    };
    const auto standard = TFaceChain::Of(FontOf(BoardGothic, 11));
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        const auto chain = TFaceChain::Of(FontOf(c.path, 11));
        TFaceChain::Of(FontOf(c.path, 11));
        const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_EQ(said, QStringLiteral("Error: font file '%1' not used (%2): the lines are drawn in the default faces\n")
                            .arg(c.path, QLatin1String(c.reason)));
        ASSERT_EQ(chain->DotFaces().size(), standard->DotFaces().size()) << c.path.toStdString();
        for (qsizetype face = 0; face < chain->DotFaces().size(); ++face) {
            EXPECT_EQ(chain->DotFaces()[face].familyName(), standard->DotFaces()[face].familyName());
            EXPECT_EQ(chain->DotFaces()[face].pixelSize(), standard->DotFaces()[face].pixelSize());
        }
        EXPECT_EQ(chain->Outline().ToRawFont().familyName(), QStringLiteral("IPAPGothic"));
        EXPECT_EQ(chain->Baseline(), standard->Baseline());
    }
}

// One font file, however its path is spelled, is one chain: its faces are
// loaded once.
TEST(FaceChain, AFontFileSpelledManyWaysIsOneChain)
{
    const QString misaki = QStringLiteral("/usr/share/fonts/truetype/misaki/misaki_gothic.ttf");
    const QTemporaryDir directory;
    const QString link = directory.filePath(QStringLiteral("misaki.ttf"));
    ASSERT_TRUE(QFile::link(misaki, link));
    const auto chain = TFaceChain::Of(FontOf(misaki, 8));
    for (const QString& spelling : {QStringLiteral("/usr/share//fonts/truetype/misaki/./misaki_gothic.ttf"),
                                    QStringLiteral("/usr/share/fonts/truetype/../truetype/misaki/misaki_gothic.ttf"), link})
        EXPECT_EQ(TFaceChain::Of(FontOf(spelling, 8)).get(), chain.get()) << spelling.toStdString();
}

// However many fonts are asked for, the chains kept are the ones used last.
TEST(FaceChain, TheChainsKeptAreTheOnesUsedLast)
{
    std::vector<std::weak_ptr<const TFaceChain>> chains;
    for (int rows = 1; rows <= 4 * TFaceChain::CachedChains; ++rows)
        chains.push_back(TFaceChain::Of(FontOf(QStringLiteral("DejaVu Sans"), rows)));
    const auto kept = std::count_if(chains.cbegin(), chains.cend(), [](const auto& chain) { return !chain.expired(); });
    EXPECT_EQ(kept, TFaceChain::CachedChains);
    for (auto chain = chains.cend() - TFaceChain::CachedChains; chain != chains.cend(); ++chain)
        EXPECT_FALSE(chain->expired()) << "the chain of " << (chain - chains.cbegin() + 1) << " rows";
}

// A mixed line in dot faces is each of its characters drawn alone, side by
// side: none is dropped, and every face stands on the same baseline. (The
// outline face alone places glyphs at fractional advances, so there a line
// is not the sum of its characters.)
TEST(Canvas, AMixedLineIsItsCharactersSideBySide)
{
    const QStringList characters = {"A", "g", "1", ":", " ", "ア", "ま", "東", "駅", "★", "é"};
    for (int rows : {8, 11, 12, 16, 24}) {
        const QImage line = DrawnText(BoardGothic, rows, characters.join(QString()));
        int left = 0;
        for (const QString& character : characters) {
            const QImage alone = DrawnText(BoardGothic, rows, character);
            ASSERT_GT(alone.width(), 1) << rows << " rows: '" << character.toStdString() << "'";
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < alone.width(); ++x)
                    ASSERT_EQ(line.pixel(left + x, y), alone.pixel(x, y))
                        << rows << " rows: '" << character.toStdString() << "' at " << x << ", " << y;
            left += alone.width();
        }
        EXPECT_EQ(line.width(), left) << rows << " rows";
    }
}

TEST(Canvas, DotFacesDrawInkAndWhiteOnly)
{
    for (int rows = 8; rows <= 24; ++rows) {
        const QImage line = DrawnText(BoardGothic, rows, QStringLiteral("Tokyo 12:34 東京駅 まもなく ★"));
        int ink = 0;
        for (int y = 0; y < line.height(); ++y)
            for (int x = 0; x < line.width(); ++x) {
                const QRgb pixel = line.pixel(x, y) & 0xFFFFFF;
                ASSERT_TRUE(pixel == 0xFFFFFF || pixel == 0) << rows << " rows at " << x << ", " << y;
                ink += pixel == 0;
            }
        EXPECT_GT(ink, 20 * rows) << rows << " rows";
    }
}

// A character that no face has, dot or outline, is an empty box, never nothing.
TEST(Canvas, ACharacterNoFaceHasIsABox)
{
    const QString unassigned = QString::fromUcs4(U"\U0010FFFD");
    for (int rows : {12, 40}) {
        const int before = DrawnText(BoardGothic, rows, QStringLiteral("A")).width();
        const QImage line = DrawnText(BoardGothic, rows, QStringLiteral("A") + unassigned + QStringLiteral("A"));
        const QImage alone = DrawnText(BoardGothic, rows, unassigned);
        ASSERT_GE(alone.width(), 3) << rows << " rows";
        EXPECT_EQ(line.width(), 2 * before + alone.width()) << rows << " rows";
        // Its outline: ink in the first column, the last inked one and rows between.
        QList<int> inkColumns;
        QList<int> inkRows;
        for (int x = 0; x < alone.width(); ++x)
            for (int y = 0; y < rows; ++y)
                if ((alone.pixel(x, y) & 0xFFFFFF) == 0) {
                    inkColumns.append(x);
                    inkRows.append(y);
                }
        ASSERT_FALSE(inkColumns.isEmpty()) << rows << " rows";
        const int left = *std::min_element(inkColumns.cbegin(), inkColumns.cend());
        const int right = *std::max_element(inkColumns.cbegin(), inkColumns.cend());
        const int top = *std::min_element(inkRows.cbegin(), inkRows.cend());
        const int bottom = *std::max_element(inkRows.cbegin(), inkRows.cend());
        ASSERT_GE(right - left, 1) << rows << " rows";
        ASSERT_GE(bottom - top, 2) << rows << " rows";
        for (int y = top; y <= bottom; ++y) {
            EXPECT_EQ(alone.pixel(left, y) & 0xFFFFFF, 0u) << rows << " rows, left edge at " << y;
            EXPECT_EQ(alone.pixel(right, y) & 0xFFFFFF, 0u) << rows << " rows, right edge at " << y;
        }
        for (int y = top + 1; y < bottom; ++y)
            for (int x = left + 1; x < right; ++x)
                EXPECT_EQ(alone.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << rows << " rows, inside at " << x << ", " << y;
    }
}
