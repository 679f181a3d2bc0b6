#include "ManualClock.h"

#include <DotTicker/DotTickerItem.h>
#include <DotTicker/OffscreenShow.h>

#include <QAnimationDriver>
#include <QDateTime>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Lit dots of the board picture: the top-left pixel of a cell's dot square.
int LitDots(const DotTickerItem& item)
{
    const QImage picture = item.picture();
    int lit = 0;
    for (int y = 1; y < picture.height(); y += 3)
        for (int x = 1; x < picture.width(); x += 3)
            lit += picture.pixel(x, y) == item.litColor().rgb();
    return lit;
}

// Qt's animation frames, one at each Frame() instead of on a timer.
class TManualFrames : public QAnimationDriver
{
public:
    TManualFrames() { install(); }
    ~TManualFrames() override { uninstall(); }
    // Animations started since the last frame join at this one and move from the next.
    void Frame(qint64 milliseconds)
    {
        QCoreApplication::processEvents();
        m_elapsed += milliseconds;
        advance();
    }
    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
};

void Click(QObject* button)
{
    ASSERT_NE(button, nullptr);
    QMetaObject::invokeMethod(button, "clicked");
}

// Every warning Qt reports while it lives, QML's included.
class TWarningCatcher
{
public:
    TWarningCatcher()
    {
        s_warnings.clear();
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                s_warnings << message;
        });
    }
    ~TWarningCatcher() { qInstallMessageHandler(m_previous); }
    QStringList Warnings() const { return s_warnings; }

private:
    static inline QStringList s_warnings;
    QtMessageHandler m_previous;
};

std::unique_ptr<QObject> Create(QQmlEngine& engine, const QByteArray& qml)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("file:test.qml")));
    std::unique_ptr<QObject> made(component.create());
    EXPECT_NE(made, nullptr) << component.errorString().toStdString();
    return made;
}

} // namespace

TEST(QuickExample, RunsAShowWithItsButtonsAndNoWarning)
{
    EXPECT_FALSE(QCoreApplication::instance()->inherits("QApplication"));
    const TWarningCatcher catcher;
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
    EXPECT_EQ(ticker->picture().width(), 3 * (int(ticker->width()) / 3));

    Click(window->findChild<QObject*>(QStringLiteral("start")));
    EXPECT_TRUE(ticker->running());
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("Running"));
    for (int tick = 0; tick < 40; ++tick)
        ticker->tick();
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("Line 1 of 3"));
    EXPECT_GT(LitDots(*ticker), 0);

    // What the window shows is the board picture, centred in the item's height.
    const QImage shown = window->grabWindow();
    const QImage picture = ticker->picture();
    const QPoint at = ticker->mapToScene(QPointF(0, (int(ticker->height()) - picture.height()) / 2)).toPoint();
    EXPECT_GT(ticker->height(), picture.height());
    EXPECT_EQ(shown.copy(QRect(at, picture.size())).convertToFormat(QImage::Format_RGB32), picture);

    Click(window->findChild<QObject*>(QStringLiteral("stop")));
    EXPECT_FALSE(ticker->running());
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("Stopped"));
    Click(window->findChild<QObject*>(QStringLiteral("clear")));
    EXPECT_EQ(LitDots(*ticker), 0);

    // The switch follows the show and runs it.
    QObject* running = window->findChild<QObject*>(QStringLiteral("running"));
    ASSERT_NE(running, nullptr);
    EXPECT_FALSE(running->property("checked").toBool());
    QMetaObject::invokeMethod(running, "toggle");
    QMetaObject::invokeMethod(running, "toggled");
    EXPECT_TRUE(ticker->running());
    ticker->stop();
    EXPECT_FALSE(running->property("checked").toBool());

    EXPECT_EQ(catcher.Warnings(), QStringList());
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
    const QImage picture = ticker->picture();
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
    EXPECT_EQ(item.litColor(), QColor(Qt::red));
    EXPECT_TRUE(item.setProperty("rows", 5));
    EXPECT_EQ(item.implicitHeight(), 15);
    EXPECT_EQ(item.picture().height(), 15);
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
    const QImage before = item.picture();

    item.setWidth(150);
    ASSERT_EQ(item.picture().width(), 150);
    EXPECT_EQ(RightColumns(item.picture(), 50), RightColumns(before, 50));
    item.setWidth(450);
    EXPECT_EQ(RightColumns(item.picture(), 100), before);
    EXPECT_EQ(item.currentLine(), 1);
}

// An item shown in a window, its show moved by Qt's animation frames one
// Frame() at a time.
class QuickItemOnFrames : public testing::Test
{
protected:
    QuickItemOnFrames()
    {
        window.resize(300, 33);
        item.setLines({QStringLiteral("電光掲示板 TEST")});
    }
    // Starts the show; the frames move it from the next Frame() on.
    void Start(int interval)
    {
        item.setInterval(interval);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        item.start();
        frames.Frame(0);
    }
    qint64 Position() const { return item.engine().position(); }

    TManualFrames frames;
    QQuickWindow window;
    DotTickerItem item{window.contentItem()};
};

// Each frame moves the show by the columns its animation time makes due;
// hidden, the item neither ticks nor renders, and it catches up when it shows
// again.
TEST_F(QuickItemOnFrames, MovesOnFramesAndRestsWhileHidden)
{
    ASSERT_NO_FATAL_FAILURE(Start(9));
    frames.Frame(16);  // one frame at 60 Hz: one column and a part
    EXPECT_EQ(Position(), 1);
    frames.Frame(17);
    EXPECT_EQ(Position(), 3);
    const QImage shown = item.picture();

    item.setVisible(false);
    frames.Frame(900);
    EXPECT_EQ(Position(), 3);
    EXPECT_EQ(item.picture(), shown);

    item.setVisible(true);
    EXPECT_EQ(Position(), 103);  // (16 + 17 + 900) / 9
    DotTickerItem reference(window.contentItem());
    reference.setLines(item.lines());
    reference.start();
    reference.seek(103);
    EXPECT_EQ(item.picture(), reference.picture());

    item.stop();
    frames.Frame(90);
    EXPECT_EQ(Position(), 103);
}

// Frames of one length move the board by one advance each, from a change of
// interval on as before it, and on past the 24 days after which an
// animation's own time (an int of milliseconds) starts again.
TEST_F(QuickItemOnFrames, FramesOfOneLengthMoveItEvenly)
{
    item.setLooping(true);
    ASSERT_NO_FATAL_FAILURE(Start(8));
    const auto advances = [&](qint64 frameLength, int count) {
        std::vector<qint64> moved;
        for (int frame = 0; frame < count; ++frame) {
            const qint64 before = Position();
            frames.Frame(frameLength);
            moved.push_back(Position() - before);
        }
        return moved;
    };
    EXPECT_EQ(advances(16, 50), std::vector<qint64>(50, 2));
    item.setInterval(4);
    EXPECT_EQ(advances(16, 50), std::vector<qint64>(50, 4));
    const qint64 quarterOfAnInt = qint64(1) << 29;
    EXPECT_EQ(advances(quarterOfAnInt, 6), std::vector<qint64>(6, quarterOfAnInt / 4));
}

// A running item moves on from where a seek or a tick by hand put it, forward
// or back, as it does from where its frames left it.
TEST_F(QuickItemOnFrames, MovesOnFromWhereASeekPutIt)
{
    item.setLooping(true);
    ASSERT_NO_FATAL_FAILURE(Start(8));
    frames.Frame(16);
    ASSERT_EQ(Position(), 2);

    struct Case { const char* move; std::function<void()> apply; qint64 then; };
    const std::vector<Case> cases = {
        {"seek forward", [&] { item.seek(5000); }, 5002},
        {"seek back", [&] { item.seek(40); }, 42},
        {"tick", [&] { item.tick(); }, 45},
    };
    for (const Case& c : cases) {
        c.apply();
        frames.Frame(16);
        EXPECT_EQ(Position(), c.then) << c.move;
    }
}

// With an epoch the clock says where the show is, whatever the frames' time:
// two items on one clock show one picture.
TEST(QuickItem, WithAnEpochFollowsTheClock)
{
    TManualFrames frames;
    TManualClock clock;
    QQuickWindow window;
    window.resize(300, 66);
    DotTickerItem first(window.contentItem());
    DotTickerItem second(window.contentItem());
    for (DotTickerItem* item : {&first, &second}) {
        item->setClock(clock.Function());
        item->setEpoch(QDateTime::fromMSecsSinceEpoch(clock.Now - 1000));
        item->setInterval(10);
        item->setLooping(true);
        item->setLines({QStringLiteral("電光掲示板 TEST")});
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    first.start();
    clock.Now += 333;
    second.start();
    frames.Frame(0);

    for (const qint64 step : {16, 17, 5000, 16}) {
        clock.Now += step;
        frames.Frame(1);
        const qint64 expected = (clock.Now - first.epoch().toMSecsSinceEpoch()) / 10;
        EXPECT_EQ(first.engine().position(), expected);
        EXPECT_EQ(second.engine().position(), expected);
        EXPECT_EQ(first.picture(), second.picture());
    }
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
    EXPECT_EQ(item->picture().width(), 300) << "the picture it was made with";

    item->setWidth(30);
    EXPECT_EQ(item->picture().width(), 30);
    const QImage shown = item->picture().copy();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(item->setProperty("width", 1e9));
    report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(report.rfind("Error: ", 0), 0u) << report;
    EXPECT_EQ(item->picture(), shown);

    item->setWidth(60);
    item->start();
    for (int tick = 0; tick < 20; ++tick)
        item->tick();
    EXPECT_EQ(item->picture().width(), 60);
    EXPECT_GT(LitDots(*item), 0);
}

// The conveniences Qt Quick users reach for: a writable running, a single
// line as text, the speed in dots per second, spacing between lines, a font.
TEST(QuickItem, ConveniencesWorkFromQml)
{
    QQmlEngine engine;
    const std::unique_ptr<QObject> root = Create(engine, R"(
        import QtQuick
        import DotTicker
        Item {
            property bool on: false
            property var changes: []
            DotTicker {
                objectName: "ticker"; width: 90; rows: 8
                running: on
                text: "Mind the gap"
                speed: 25
                onRunningChanged: changes.push("running " + running)
                onTextChanged: changes.push("text " + text)
                onSpeedChanged: changes.push("speed " + speed)
                onSpacingChanged: changes.push("spacing " + spacing)
            }
        })");
    ASSERT_NE(root, nullptr);
    auto* ticker = root->findChild<DotTickerItem*>(QStringLiteral("ticker"));
    EXPECT_EQ(ticker->lines(), QStringList{QStringLiteral("Mind the gap")});
    EXPECT_EQ(ticker->interval(), 40);
    EXPECT_FALSE(ticker->running());

    root->setProperty("on", true);
    EXPECT_TRUE(ticker->running());
    root->setProperty("on", false);
    EXPECT_FALSE(ticker->running());

    ticker->setLines({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(ticker->property("text").toString(), QStringLiteral("a\nb"));
    ticker->setInterval(50);
    EXPECT_DOUBLE_EQ(ticker->property("speed").toDouble(), 20.0);
    ticker->setSpacing(4);
    EXPECT_EQ(root->property("changes").toStringList(),
              (QStringList{QStringLiteral("running true"), QStringLiteral("running false"),
                           QStringLiteral("text a\nb"), QStringLiteral("speed 20"), QStringLiteral("spacing 4")}));
}

// A declaration is applied in an order of QML's choosing (literals before
// bindings such as a list): whatever the order, a declared running starts the
// show once the declaration is complete, and a declared currentLine is the
// line the show goes on after.
TEST(QuickItem, ADeclarationStartsTheShowInAnyOrder)
{
    struct Case { const char* properties; int line; };
    const Case cases[] = {
        {"running: true; lines: ['A', 'B', 'C']", -1},
        {"lines: ['A', 'B', 'C']; running: true", -1},
        {"running: true; text: 'A'", -1},
        {"text: 'A'; running: true", -1},
        {"running: root.on; lines: root.names", -1},
        {"currentLine: 1; running: true; lines: ['A', 'B', 'C']", 1},
        {"lines: ['A', 'B', 'C']; currentLine: 1; running: true", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties);
        const TWarningCatcher catcher;
        QQmlEngine engine;
        const std::unique_ptr<QObject> root = Create(engine, QByteArray(R"(
            import QtQuick
            import DotTicker
            Item {
                id: root
                property bool on: true
                property var names: ['A', 'B']
                property var changes: []
                DotTicker {
                    objectName: "ticker"; width: 30
                    onRunningChanged: root.changes.push("running " + running)
                    )") + c.properties + "\n}\n}");
        ASSERT_NE(root, nullptr);
        auto* ticker = root->findChild<DotTickerItem*>(QStringLiteral("ticker"));
        EXPECT_TRUE(ticker->running());
        EXPECT_EQ(root->property("changes").toStringList(), QStringList{QStringLiteral("running true")});
        EXPECT_EQ(ticker->currentLine(), c.line);
        ticker->tick();
        EXPECT_EQ(ticker->currentLine(), c.line + 1);
        EXPECT_EQ(catcher.Warnings().join('\n').toStdString(), "");
    }
}

// A declared value out of range is still reported once the declaration is in.
TEST(QuickItem, ADeclaredLineOutOfRangeIsReported)
{
    const TWarningCatcher catcher;
    QQmlEngine engine;
    const std::unique_ptr<QObject> root =
        Create(engine, "import DotTicker\nDotTicker { currentLine: 3; lines: ['a', 'b']; running: true }");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->property("currentLine").toInt(), -1);
    EXPECT_TRUE(root->property("running").toBool());
    ASSERT_EQ(catcher.Warnings().size(), 1);
    EXPECT_TRUE(catcher.Warnings().first().contains(QLatin1String("currentLine")));
}

// The spacing puts blank dot columns after every line: the next line starts
// that many ticks later, and nothing is lit in between.
TEST(QuickItem, SpacingPutsBlankColumnsBetweenLines)
{
    const auto lineStarts = [](int spacing) {
        DotTickerItem item;
        item.setWidth(30);
        item.setSpacing(spacing);
        item.setLines({QStringLiteral("I"), QStringLiteral("I")});
        std::vector<qint64> starts;
        int litAfterFirst = 0;
        QObject::connect(&item, &DotTickerItem::lineStarted, [&](int) { starts.push_back(item.engine().position()); });
        item.start();
        while (starts.size() < 3) {
            item.tick();
            // The right-most column is the one just drawn.
            if (starts.size() == 1 && item.engine().position() > starts[0] + 3) {
                const QImage picture = item.picture();
                for (int y = 1; y < picture.height(); y += 3)
                    litAfterFirst += picture.pixel(picture.width() - 2, y) == item.litColor().rgb();
            }
        }
        return std::pair(starts[1] - starts[0], litAfterFirst);
    };
    const auto [plain, plainLit] = lineStarts(0);
    const auto [spaced, spacedLit] = lineStarts(7);
    EXPECT_EQ(spaced, plain + 7);
    EXPECT_EQ(spacedLit, plainLit);
}

// A dot size draws each picture pixel as a square of that many pixels, nearest
// filtered, the board centred vertically in a taller item.
TEST(QuickItem, ADotSizeGrowsTheBoardCrispAndCentred)
{
    QQmlEngine engine;
    const std::unique_ptr<QObject> root = Create(engine, R"(
        import QtQuick
        import DotTicker
        Window {
            width: 120; height: 120; visible: true; color: "white"
            DotTicker {
                objectName: "ticker"; width: 90; height: 100; rows: 4; dotSize: 3
                lines: ["I"]; litColor: "red"
            }
        })");
    ASSERT_NE(root, nullptr);
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    auto* ticker = window->findChild<DotTickerItem*>(QStringLiteral("ticker"));
    EXPECT_EQ(ticker->picture().width(), 30);
    EXPECT_EQ(ticker->implicitHeight(), 36);
    ticker->start();
    for (int tick = 0; tick < 6; ++tick)
        ticker->tick();
    const QImage picture = ticker->picture();
    const QImage shown = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    const int top = (100 - 36) / 2;
    EXPECT_EQ(shown.pixel(0, top - 1), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(0, top + 36), qRgb(255, 255, 255));
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 3; ++dx)
                    ASSERT_EQ(shown.pixel(3 * x + dx, top + 3 * y + dy), picture.pixel(x, y))
                        << "picture pixel " << x << "," << y;

    // A larger dot keeps the show and narrows the picture to the item's width.
    const int line = ticker->currentLine();
    ticker->setDotSize(5);
    EXPECT_EQ(ticker->picture().width(), 18);
    EXPECT_EQ(ticker->currentLine(), line);
}

// On a GPU a round dot is a disc on the gap where the board's square dot is,
// without the square's unlit corner; the software renderer draws the picture
// whatever the shape.
TEST(QuickItem, ARoundDotIsADiscOnAGpuAndTheSquareInSoftware)
{
    QQmlEngine engine;
    const std::unique_ptr<QObject> root = Create(engine, R"(
        import QtQuick
        import DotTicker
        Window {
            width: 120; height: 60; visible: true
            DotTicker {
                objectName: "ticker"; width: 90; rows: 4; dotSize: 4; dotShape: DotTicker.Round
                lines: ["I"]; litColor: "red"
            }
        })");
    ASSERT_NE(root, nullptr);
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* ticker = window->findChild<DotTickerItem*>(QStringLiteral("ticker"));
    QSignalSpy changed(ticker, &DotTickerItem::dotShapeChanged);
    ticker->setDotShape(DotTickerItem::Round);
    EXPECT_EQ(changed.count(), 0);
    ticker->start();
    for (int tick = 0; tick < 6; ++tick)
        ticker->tick();

    const QImage picture = ticker->picture();
    const QImage shown = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    const bool onGpu = QSGRendererInterface::isApiRhiBased(window->rendererInterface()->graphicsApi());
    int lit = 0;
    for (int row = 0; row < picture.height() / 3; ++row)
        for (int column = 0; column < picture.width() / 3; ++column) {
            SCOPED_TRACE("dot " + std::to_string(column) + "," + std::to_string(row));
            const QRgb color = picture.pixel(3 * column + 1, 3 * row + 1);
            const QRgb unlit = picture.pixel(3 * column + 2, 3 * row + 2);
            const QRgb gap = picture.pixel(3 * column, 3 * row);
            lit += color == qRgb(255, 0, 0);
            // A cell is 12 pixels square, the dot's centre at (8, 8), where
            // the square's unlit corner begins.
            const QPoint cell(12 * column, 12 * row);
            ASSERT_EQ(shown.pixel(cell), gap);
            ASSERT_EQ(shown.pixel(cell + QPoint(6, 6)), color);
            ASSERT_EQ(shown.pixel(cell + QPoint(7, 7)), color);
            ASSERT_EQ(shown.pixel(cell + QPoint(8, 8)), onGpu ? color : unlit);
            ASSERT_EQ(shown.pixel(cell + QPoint(11, 11)), onGpu ? gap : unlit);
        }
    EXPECT_GT(lit, 0);

    ticker->setDotShape(DotTickerItem::Square);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(window->grabWindow().convertToFormat(QImage::Format_RGB32).pixel(11, 11), picture.pixel(2, 2));
}

// A value out of range is reported with a QML warning that names the
// property, and ignored.
TEST(QuickItem, AValueOutOfRangeIsReportedAndIgnored)
{
    QQmlEngine engine;
    const std::unique_ptr<QObject> root =
        Create(engine, "import DotTicker\nDotTicker { lines: ['a', 'b']; interval: 40; rows: 8 }");
    ASSERT_NE(root, nullptr);
    struct Case { const char* property; QVariant value; };
    const Case cases[] = {
        {"interval", 0}, {"rows", 0}, {"rows", 10923}, {"spacing", -1}, {"spacing", 1001}, {"speed", 0.0},
        {"speed", -5.0}, {"speed", 5000.0}, {"dotSize", 0}, {"dotSize", 65}, {"currentLine", 2},
        {"currentLine", -2},
    };
    for (const Case& bad : cases) {
        SCOPED_TRACE(std::string(bad.property) + " " + bad.value.toString().toStdString());
        const QVariant before = root->property(bad.property);
        const TWarningCatcher catcher;
        root->setProperty(bad.property, bad.value);
        EXPECT_EQ(root->property(bad.property), before);
        ASSERT_EQ(catcher.Warnings().size(), 1);
        EXPECT_TRUE(catcher.Warnings().first().contains(QLatin1String(bad.property)))
            << catcher.Warnings().first().toStdString();
    }
}

// Without a font the item draws its lines in the board's Japanese Gothic,
// whose dot faces fit the rows, as the widget's tools do; a font set in QML
// draws them in its own face.
TEST(QuickItem, DrawsInTheDotFacesUnlessAFontIsSet)
{
    const QString line = QStringLiteral("電光掲示板 TEST");
    const auto itemPicture = [&](int rows, const QString& font) {
        QQmlEngine engine;
        const std::unique_ptr<QObject> root = Create(engine, QStringLiteral(
            "import QtQuick\nimport DotTicker\nDotTicker { width: 150; rows: %1; lines: ['%2']; %3 }").arg(rows).arg(line, font).toUtf8());
        auto* item = qobject_cast<DotTickerItem*>(root.get());
        item->start();
        item->seek(60);
        return item->picture().copy();
    };
    const auto headlessPicture = [&](int rows, const QString& face) {
        DotTicker::OffscreenShow show(150);
        show.font().SetName(face);
        show.setRows(rows);
        show.setLines({line});
        show.start();
        show.seek(60);
        return show.picture().copy();
    };
    for (const int rows : {11, 12, 16}) {
        SCOPED_TRACE("rows " + std::to_string(rows));
        const QImage dotFaces = headlessPicture(rows, QStringLiteral("ＭＳ Ｐゴシック"));
        EXPECT_EQ(itemPicture(rows, QString()), dotFaces);
        const QImage outline = headlessPicture(rows, QStringLiteral("DejaVu Sans"));
        ASSERT_NE(outline, dotFaces);
        EXPECT_EQ(itemPicture(rows, QStringLiteral("font.family: 'DejaVu Sans'")), outline);
    }
}

// A font given to the item draws the next line in its face, at the rows'
// height.
TEST(QuickItem, AFontGivesTheLinesItsFace)
{
    const auto pictureIn = [](const QFont* font) {
        DotTickerItem item;
        item.setWidth(150);
        item.setRows(16);
        if (font)
            item.setFont(*font);
        item.setLines({QStringLiteral("Mind the gap")});
        item.start();
        for (int tick = 0; tick < 50; ++tick)
            item.tick();
        return item.picture();
    };
    QFont bold = QGuiApplication::font();
    bold.setBold(true);
    bold.setPixelSize(40);  // the rows decide the height, not the font
    QFont boldSmall = bold;
    boldSmall.setPixelSize(9);
    EXPECT_NE(pictureIn(&bold), pictureIn(nullptr));
    EXPECT_EQ(pictureIn(&bold), pictureIn(&boldSmall));

    DotTickerItem item;
    QSignalSpy changed(&item, &DotTickerItem::fontChanged);
    item.setFont(bold);
    item.setFont(bold);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(item.font(), bold);
}

// Every QML snippet of the README and the Qt guide is a whole file that
// loads, without a warning, into a window with a board.
TEST(Readme, EveryQmlSnippetLoadsWithoutAWarning)
{
    QString text;
    for (const char* path : {README_MD, QT_GUIDE_MD}) {
        QFile document(QString::fromUtf8(path));
        ASSERT_TRUE(document.open(QIODevice::ReadOnly)) << path;
        text += QString::fromUtf8(document.readAll());
    }
    static const QRegularExpression snippet(QStringLiteral("```qml\n(.*?)```"),
                                            QRegularExpression::DotMatchesEverythingOption);
    int count = 0;
    for (const QRegularExpressionMatch& match : snippet.globalMatch(text)) {
        SCOPED_TRACE("snippet " + std::to_string(++count));
        const TWarningCatcher catcher;
        QQmlEngine engine;
        const std::unique_ptr<QObject> root = Create(engine, match.captured(1).toUtf8());
        ASSERT_NE(root, nullptr);
        ASSERT_NE(qobject_cast<QQuickWindow*>(root.get()), nullptr);
        auto* ticker = root->findChild<DotTickerItem*>();
        ASSERT_NE(ticker, nullptr);
        EXPECT_FALSE(ticker->lines().isEmpty());
        EXPECT_EQ(catcher.Warnings(), QStringList());
    }
    EXPECT_GE(count, 2);
}

// The README's Qt Quick start, taken from the README as it stands, shows a
// running board: once its window is exposed, a few animation frames light dots.
TEST(Readme, TheQtQuickStartRunsItsBoard)
{
    QFile readme(QStringLiteral(README_MD));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype section = text.indexOf(QLatin1String("\n## Quick start\n"));
    ASSERT_GE(section, 0) << "README.md has no quick start";
    static const QRegularExpression quickStart(QStringLiteral("```qml\n(.*?)```"),
                                               QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = quickStart.match(text.left(text.indexOf(QLatin1String("\n## "), section + 1)), section);
    ASSERT_TRUE(match.hasMatch()) << "README.md has no QML file in its quick start";

    TManualFrames frames;
    QQmlEngine engine;
    const std::unique_ptr<QObject> root = Create(engine, match.captured(1).toUtf8());
    ASSERT_NE(root, nullptr);
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_NE(window, nullptr);
    auto* ticker = window->findChild<DotTickerItem*>();
    ASSERT_NE(ticker, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(ticker->running());
    for (int frame = 0; frame < 60; ++frame)
        frames.Frame(16);
    EXPECT_TRUE(ticker->running());
    EXPECT_EQ(ticker->currentLine(), 0);
    EXPECT_GT(LitDots(*ticker), 0);
}
