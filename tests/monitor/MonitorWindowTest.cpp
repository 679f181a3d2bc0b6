#include "MonitorWindow.h"
#include "PacketBuilders.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace packets;

namespace {

// Two rows of four LEDs: red, green, blue and white, then dim grey.
QByteArray stripOfEightLeds()
{
    return QByteArray::fromHex("ff000000ff000000ffffffff") + QByteArray(12, '\x20');
}

} // namespace

TEST(MonitorWindow, ShowsEachFrame)
{
    FrameAssembler assembler(FrameAssembler::Ddp, 4, 2, TDotMapping(), 0);
    MonitorWindow window(assembler, QStringLiteral("DDP on 127.0.0.1:4048"), 10, DotShape::Square);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    assembler.receive(ddp(0, stripOfEightLeds(), true, 1), QHostAddress::LocalHost, 40000, 0);
    EXPECT_EQ(window.view()->frame(), assembler.frame());
    EXPECT_EQ(window.view()->frame().pixel(3, 0), qRgb(255, 255, 255));
}

TEST(MonitorWindow, ShowsWhatComesWhereAndTheCounts)
{
    FrameAssembler assembler(FrameAssembler::E131, 4, 2, TDotMapping(), 1);
    MonitorWindow window(assembler, QStringLiteral("E1.31 on 127.0.0.1:5568, universe 1"), 10, DotShape::Round);
    assembler.receive(e131Data(1, 1, stripOfEightLeds(), 0, "<b>sign</b>"), QHostAddress::LocalHost, 40000, 0);
    assembler.receive(QByteArray("junk"), QHostAddress::LocalHost, 40000, 0);
    window.refreshCounts();
    EXPECT_EQ(window.statusText(), QStringLiteral("E1.31 on 127.0.0.1:5568, universe 1 — "
                                                  "1 frames (0 incomplete), 1 packets refused, 0 ignored"));
    EXPECT_EQ(window.countsText() + QLatin1Char('\n'), assembler.counts().table());
    EXPECT_TRUE(window.countsText().startsWith(QStringLiteral("            packets"))) << "the heading over its columns";
    EXPECT_TRUE(window.countsText().contains(QStringLiteral("\"<b>sign</b>\" 127.0.0.1:40000")));
    // A source name is never read as rich text.
    for (const QLabel* label : window.findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

TEST(MonitorWindow, ClosesOnEscape)
{
    FrameAssembler assembler(FrameAssembler::Ddp, 4, 2, TDotMapping(), 0);
    MonitorWindow window(assembler, QStringLiteral("DDP"), 10, DotShape::Round);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy closed(&window, &MonitorWindow::closed);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(window.isVisible());
}
