#include "DotTickerItem.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

TTimer& TimerOf(QObject& item)
{
    return *item.findChild<TTimer*>();
}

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
        TimerOf(*ticker).Fire();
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
        TimerOf(*ticker).Fire();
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
    TimerOf(item).Fire();
    EXPECT_EQ(started, 0);
    EXPECT_EQ(item.currentLine(), 0);
}
