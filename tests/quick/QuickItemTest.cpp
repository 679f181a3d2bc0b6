#include "DotTickerItem.h"
#include "ManualClock.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Lit dots of the board picture: the top-left pixel of a cell's dot square.
int LitDots(const DotTickerItem& item)
{
    const TBitmap& picture = item.BoardPicture();
    int lit = 0;
    for (int y = 1; y < picture.Height(); y += 3)
        for (int x = 1; x < picture.Width(); x += 3)
            lit += picture.Canvas().Pixel(x, y) == item.LightColor();
    return lit;
}

void Click(QObject* button)
{
    ASSERT_NE(button, nullptr);
    QMetaObject::invokeMethod(button, "clicked");
}

} // namespace

TEST(QuickExample, RunsAShowWithItsButtons)
{
    EXPECT_FALSE(QCoreApplication::instance()->inherits("QApplication"));
    QQmlApplicationEngine engine;
    engine.load(QUrl::fromLocalFile(QStringLiteral(EXAMPLE_QML)));
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    auto* ticker = window->findChild<DotTickerItem*>(QStringLiteral("ticker"));
    auto* status = window->findChild<QObject*>(QStringLiteral("status"));
    ASSERT_NE(ticker, nullptr);
    EXPECT_EQ(ticker->rows(), 16);
    EXPECT_EQ(ticker->litColor(), QColor(QStringLiteral("orange")));
    EXPECT_EQ(ticker->BoardPicture().Width(), 3 * (int(ticker->width()) / 3));

    Click(window->findChild<QObject*>(QStringLiteral("start")));
    EXPECT_TRUE(ticker->running());
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("Running"));
    for (int tick = 0; tick < 40; ++tick)
        ticker->tick();
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("Line 1 of 3"));
    EXPECT_GT(LitDots(*ticker), 0);

    // What the window shows is the board picture.
    const QImage shown = window->grabWindow();
    const QImage picture = ticker->BoardPicture().Image();
    const QPoint at = ticker->mapToScene(QPointF(0, 0)).toPoint();
    EXPECT_EQ(shown.copy(QRect(at, picture.size())).convertToFormat(QImage::Format_RGB32), picture);

    Click(window->findChild<QObject*>(QStringLiteral("stop")));
    EXPECT_FALSE(ticker->running());
    Click(window->findChild<QObject*>(QStringLiteral("clear")));
    EXPECT_EQ(LitDots(*ticker), 0);
}

TEST(QuickItem, AScaledItemKeepsItsDotsCrisp)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import DotTicker
        Window {
            width: 200; height: 120; visible: true
            DotTicker {
                objectName: "ticker"; width: 30; rows: 4; scale: 3; transformOrigin: Item.TopLeft
                lines: ["I"]; litColor: "red"
            }
        })", QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    auto* ticker = window->findChild<DotTickerItem*>(QStringLiteral("ticker"));
    ticker->start();
    for (int tick = 0; tick < 6; ++tick)
        ticker->tick();
    const QImage picture = ticker->BoardPicture().Image();
    const QImage shown = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 3; ++dx)
                    ASSERT_EQ(shown.pixel(3 * x + dx, 3 * y + dy), picture.pixel(x, y))
                        << "picture pixel " << x << "," << y;
}

TEST(QuickItem, SignalsAndPropertiesComeFromTheSameShow)
{
    DotTickerItem item;
    item.setWidth(30);
    int started = -2;
    QObject::connect(&item, &DotTickerItem::lineStarted, [&](int index) { started = index; });
    EXPECT_TRUE(item.setProperty("lines", QStringList{"a", "b"}));
    EXPECT_TRUE(item.setProperty("litColor", QStringLiteral("#ff0000")));
    EXPECT_EQ(item.LightColor(), clRed);
    EXPECT_TRUE(item.setProperty("rows", 5));
    EXPECT_EQ(item.implicitHeight(), 15);
    EXPECT_EQ(item.BoardPicture().Height(), 15);
    EXPECT_FALSE(item.setProperty("running", true));
    EXPECT_TRUE(QMetaObject::invokeMethod(&item, "start"));
    item.tick();
    EXPECT_EQ(started, 0);
    EXPECT_EQ(item.currentLine(), 0);
}

namespace {

// The right-most Columns dot columns of a picture.
QImage RightColumns(const QImage& picture, int columns)
{
    return picture.copy(picture.width() - 3 * columns, 0, 3 * columns, picture.height());
}

} // namespace

// Unlike the widget, the item keeps its show when its width changes: the
// columns that stay visible are drawn again as they were.
TEST(QuickItem, KeepsItsShowAcrossAWidthChange)
{
    QQuickWindow window;
    DotTickerItem item(window.contentItem());
    item.setLines({QStringLiteral("電光掲示板"), QStringLiteral("TEST")});
    item.start();
    for (int tick = 0; tick < 70; ++tick)
        item.tick();
    const QImage before = item.BoardPicture().Image();

    item.setWidth(150);
    ASSERT_EQ(item.BoardPicture().Width(), 150);
    EXPECT_EQ(RightColumns(item.BoardPicture().Image(), 50), RightColumns(before, 50));
    item.setWidth(450);
    EXPECT_EQ(RightColumns(item.BoardPicture().Image(), 100), before);
    EXPECT_EQ(item.currentLine(), 1);
}

// The item moves on its window's frames to where the time since the start
// says, one board update a frame; hidden, it neither ticks nor renders, and
// it catches up when it shows again.
TEST(QuickItem, MovesOnFramesAndRestsWhileHidden)
{
    QQuickWindow window;
    window.resize(300, 33);
    DotTickerItem item(window.contentItem());
    TManualClock clock;
    item.setClock(clock.Function());
    item.setInterval(9);
    item.setLines({QStringLiteral("電光掲示板 TEST")});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    item.start();

    clock.Now += 16;  // one frame at 60 Hz: one column and a part
    emit window.afterAnimating();
    EXPECT_EQ(item.TDotShow::position(), 1);
    clock.Now += 17;
    emit window.afterAnimating();
    EXPECT_EQ(item.TDotShow::position(), 3);
    const QImage shown = item.BoardPicture().Image();

    item.setVisible(false);
    clock.Now += 900;
    emit window.afterAnimating();
    EXPECT_EQ(item.TDotShow::position(), 3);
    EXPECT_EQ(item.BoardPicture().Image(), shown);

    item.setVisible(true);
    emit window.afterAnimating();
    EXPECT_EQ(item.TDotShow::position(), 103);  // (16 + 17 + 900) / 9
    DotTickerItem reference(window.contentItem());
    reference.setLines(item.lines());
    reference.start();
    reference.seek(103);
    EXPECT_EQ(item.BoardPicture().Image(), reference.BoardPicture().Image());

    item.stop();
    clock.Now += 90;
    emit window.afterAnimating();
    EXPECT_EQ(item.TDotShow::position(), 103);
}

// A board picture too large to allocate (as `width: 1e9` asks for) is
// reported as the widget reports it, and the item keeps the picture it had:
// made so, or resized so later, and the show runs on at a width that fits.
TEST(QuickItem, APictureTooLargeToAllocateIsReportedAndTheLastOneKept)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport DotTicker\nDotTicker { width: 1e9; rows: 4; lines: ['A'] }", QUrl());
    testing::internal::CaptureStderr();
    const std::unique_ptr<QObject> made(component.create());
    std::string report = testing::internal::GetCapturedStderr();
    auto* item = qobject_cast<DotTickerItem*>(made.get());
    ASSERT_NE(item, nullptr) << component.errorString().toStdString();
    EXPECT_EQ(report.rfind("Error: ", 0), 0u) << report;
    EXPECT_EQ(item->BoardPicture().Width(), 300) << "the picture it was made with";

    item->setWidth(30);
    EXPECT_EQ(item->BoardPicture().Width(), 30);
    const QImage shown = item->BoardPicture().Image().copy();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(item->setProperty("width", 1e9));
    report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(report.rfind("Error: ", 0), 0u) << report;
    EXPECT_EQ(item->BoardPicture().Image(), shown);

    item->setWidth(60);
    item->start();
    for (int tick = 0; tick < 20; ++tick)
        item->tick();
    EXPECT_EQ(item->BoardPicture().Width(), 60);
    EXPECT_GT(LitDots(*item), 0);
}
