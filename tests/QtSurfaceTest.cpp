#include "BoardTestSupport.h"

#include <QApplication>
#include <QPalette>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A board of 10 dot columns that logs its handlers and its signals in one
// list, in the order they come.
struct SignalBoard
{
    SignalBoard()
    {
        MakeSmallBoard(board);
        board.setLines({"A", "BC"});
        board.OnLineNext = [this](TObject*, int index) { log.push_back("OnLineNext(" + std::to_string(index) + ")"); };
        board.OnLineEof = [this](TObject*) { log.push_back("OnLineEof"); };
        board.OnShowActive = [this](TObject*, bool active) {
            log.push_back(active ? "OnShowActive(true)" : "OnShowActive(false)");
        };
        QObject::connect(&board, &TDotTicker::lineStarted,
                         [this](int index) { log.push_back("lineStarted(" + std::to_string(index) + ")"); });
        QObject::connect(&board, &TDotTicker::linesWrapped, [this] { log.push_back("linesWrapped"); });
        QObject::connect(&board, &TDotTicker::runningReported, [this](bool running) {
            log.push_back(running ? "runningReported(true)" : "runningReported(false)");
        });
        QObject::connect(&board, &TDotTicker::runningChanged, [this](bool running) {
            log.push_back(running ? "runningChanged(true)" : "runningChanged(false)");
        });
        QObject::connect(&board, &TDotTicker::currentLineChanged,
                         [this](int index) { log.push_back("currentLineChanged(" + std::to_string(index) + ")"); });
    }

    void Tick() { TimerOf(board).Fire(); }

    // Ticks until the line on show has used up its columns.
    void FinishLine()
    {
        while (TDotTickerProbe::Column(board) + 1 < TDotTickerProbe::ColumnCount(board))
            Tick();
    }

    Log Take(const std::function<void()>& action)
    {
        log.clear();
        action();
        return log;
    }

    TDotTicker board;
    Log log;
};

bool AnyLitDot(const TDotTicker& board)
{
    const TBitmap& picture = board.BoardPicture();
    for (int row = 0; row < board.ShowFontH(); ++row)
        for (int column = 0; column < picture.Width() / 3; ++column)
            if (CellAt(picture, column, row)[4] == board.LightColor())
                return true;
    return false;
}

} // namespace

TEST(QtSignals, FollowEachEventAfterItsHandler)
{
    SignalBoard s;
    EXPECT_EQ(s.Take([&] { s.board.start(); }),
              (Log{"runningChanged(true)", "OnShowActive(true)", "runningReported(true)"}));
    EXPECT_EQ(s.Take([&] { s.Tick(); }), (Log{"currentLineChanged(0)", "OnLineNext(0)", "lineStarted(0)"}));
    s.FinishLine();
    EXPECT_EQ(s.Take([&] { s.Tick(); }), (Log{"currentLineChanged(1)", "OnLineNext(1)", "lineStarted(1)"}));
    s.FinishLine();
    EXPECT_EQ(s.Take([&] { s.Tick(); }),
              (Log{"currentLineChanged(0)", "OnLineEof", "linesWrapped", "OnLineNext(0)", "lineStarted(0)"}));
    EXPECT_EQ(s.Take([&] { s.board.stop(); }),
              (Log{"runningChanged(false)", "OnShowActive(false)", "runningReported(false)"}));
    EXPECT_EQ(s.Take([&] { s.board.stop(); }), (Log{"OnShowActive(false)", "runningReported(false)"}))
        << "a stop of a stopped board is reported, but running did not change";
}

TEST(QtSignals, ARunThatEndsByItselfNotifiesTheEndAndTheStop)
{
    SignalBoard s;
    s.board.setLooping(false);
    s.board.start();
    s.Tick();
    s.FinishLine();
    s.Tick();
    s.FinishLine();
    EXPECT_EQ(s.Take([&] { s.Tick(); }), (Log{"currentLineChanged(-1)"})) << "past the last line: the board runs empty";
    s.FinishLine();
    EXPECT_EQ(s.Take([&] { s.Tick(); }),
              (Log{"runningChanged(false)", "OnShowActive(false)", "runningReported(false)"}));
    EXPECT_FALSE(s.board.running());
}

TEST(QtSignals, AStartWithoutLinesNotifiesNothing)
{
    SignalBoard s;
    s.board.setLines({});
    EXPECT_EQ(s.Take([&] { s.board.start(); }), Log{});
    EXPECT_FALSE(s.board.running());
}

TEST(QtSignals, ReachEveryReceiver)
{
    SignalBoard s;
    QSignalSpy first(&s.board, &TDotTicker::lineStarted);
    QSignalSpy second(&s.board, &TDotTicker::lineStarted);
    s.board.start();
    s.Tick();
    ASSERT_EQ(first.count(), 1);
    ASSERT_EQ(second.count(), 1);
    EXPECT_EQ(second.at(0).at(0).toInt(), 0);
}

TEST(QtSignals, AHandlerThatThrowsEndsTheEventBeforeItsSignal)
{
    SignalBoard s;
    s.board.OnLineNext = [](TObject*, int) { throw std::runtime_error("handler failed"); };
    s.board.start();
    // The timer hands the error to the application's error report; the show goes on.
    EXPECT_EQ(s.Take([&] { s.Tick(); }), (Log{"currentLineChanged(0)"}));
    EXPECT_TRUE(s.board.running());
    s.board.OnLineNext = nullptr;
    s.FinishLine();
    EXPECT_EQ(s.Take([&] { s.Tick(); }), (Log{"currentLineChanged(1)", "lineStarted(1)"}));
}

TEST(QtSignals, AReceiverThatCallsTheBoardBackTakesEffectAtOnce)
{
    SignalBoard s;
    QObject::connect(&s.board, &TDotTicker::lineStarted, &s.board, &TDotTicker::stop);
    s.board.start();
    EXPECT_EQ(s.Take([&] { s.Tick(); }),
              (Log{"currentLineChanged(0)", "OnLineNext(0)", "lineStarted(0)", "runningChanged(false)",
                   "OnShowActive(false)", "runningReported(false)"}));
    EXPECT_FALSE(s.board.running());
    EXPECT_FALSE(TimerOf(s.board).Enabled());
    EXPECT_EQ(TDotTickerProbe::Column(s.board), 0) << "the tick still draws the new line's first column";
}

TEST(QtProperties, TakeQtValuesThroughTheClassicSetters)
{
    struct Case
    {
        const char* property;
        QVariant value;
        std::function<bool(const TDotTicker&)> arrived;
    };
    const std::vector<Case> cases = {
        {"litColor", QColor(Qt::red), [](const TDotTicker& b) { return b.LightColor() == clRed; }},
        {"litColor", QStringLiteral("#0000ff"), [](const TDotTicker& b) { return b.LightColor() == clBlue; }},
        {"unlitColor", QStringLiteral("maroon"), [](const TDotTicker& b) { return b.DarkColor() == clMaroon; }},
        {"gapColor", QColor(0x12, 0x34, 0x56), [](const TDotTicker& b) { return b.BackColor() == 0x563412u; }},
        {"lines", QStringList{"x", "y", "z"}, [](const TDotTicker& b) { return b.ShowCount() == 3; }},
        {"interval", 7, [](const TDotTicker& b) { return b.ShowInterval() == 7u; }},
        {"rows", 15, [](const TDotTicker& b) { return b.ShowFontH() == 15 && b.height() == 45; }},
        {"looping", false, [](const TDotTicker& b) { return !b.ShowLoop(); }},
        {"currentLine", 1, [](const TDotTicker& b) { return b.ShowIndex() == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " = " + c.value.toString().toStdString());
        TDotTicker board;
        board.setLines({"a", "b"});
        const QMetaProperty property =
            board.metaObject()->property(board.metaObject()->indexOfProperty(c.property));
        ASSERT_TRUE(property.hasNotifySignal());
        QSignalSpy changed(&board, property.notifySignal());
        EXPECT_TRUE(board.setProperty(c.property, c.value));
        EXPECT_TRUE(c.arrived(board));
        EXPECT_EQ(changed.count(), 1);
        board.setProperty(c.property, c.value);
        EXPECT_EQ(changed.count(), 1) << "the same value again is no change";
    }
}

TEST(QtProperties, IgnoreValuesOutOfRangeWithoutANotification)
{
    struct Case
    {
        const char* property;
        QVariant value;
    };
    const std::vector<Case> cases = {
        {"interval", 0}, {"interval", -5}, {"rows", 0}, {"currentLine", 2},
        {"currentLine", -1}, {"litColor", QColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " = " + c.value.toString().toStdString());
        TDotTicker board;
        board.setLines({"a", "b"});
        const QVariant before = board.property(c.property);
        const QMetaProperty property =
            board.metaObject()->property(board.metaObject()->indexOfProperty(c.property));
        QSignalSpy changed(&board, property.notifySignal());
        board.setProperty(c.property, c.value);
        EXPECT_EQ(board.property(c.property), before);
        EXPECT_EQ(changed.count(), 0);
    }
}

TEST(QtProperties, NotifyChangesMadeThroughTheClassicNames)
{
    TDotTicker board;
    QSignalSpy lit(&board, &TDotTicker::litColorChanged);
    QSignalSpy lines(&board, &TDotTicker::linesChanged);
    QSignalSpy rows(&board, &TDotTicker::rowsChanged);
    board.SetLightColor(clYellow);
    ASSERT_EQ(lit.count(), 1);
    EXPECT_EQ(lit.at(0).at(0).value<QColor>(), QColor(Qt::yellow));
    board.SetShowFontH(20);
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.at(0).at(0).toInt(), 20);
    board.ShowStrings().Add(QStringLiteral("in place"));
    board.ShowStrings().Assign(TStringList(QStringList{"in place"}));
    EXPECT_EQ(lines.count(), 1) << "an assignment of the same lines is no change";
    EXPECT_EQ(board.lines(), QStringList{"in place"});
}

TEST(QtProperties, RunningStartsAndStopsTheShow)
{
    TDotTicker board;
    board.setLines({"a"});
    QSignalSpy reported(&board, &TDotTicker::runningReported);
    EXPECT_TRUE(board.setProperty("running", true));
    EXPECT_TRUE(board.ShowActive());
    EXPECT_TRUE(board.setProperty("running", false));
    EXPECT_FALSE(board.ShowActive());
    EXPECT_TRUE(board.setProperty("running", false));  // already stopped: nothing to report
    EXPECT_EQ(reported.count(), 2);
}

// text stands for the lines, speed for the interval, each with its signal.
TEST(QtProperties, TextAndSpeedStandForLinesAndInterval)
{
    TDotTicker board;
    QSignalSpy text(&board, &TDotTicker::textChanged);
    QSignalSpy speed(&board, &TDotTicker::speedChanged);
    board.setText(QStringLiteral("Mind the gap"));
    EXPECT_EQ(board.lines(), QStringList{"Mind the gap"});
    board.setLines({"a", "b"});
    EXPECT_EQ(board.text(), QStringLiteral("a\nb"));
    board.setText(QString());
    EXPECT_EQ(board.lines(), QStringList());
    ASSERT_EQ(text.count(), 3);
    EXPECT_EQ(text.at(1).at(0).toString(), QStringLiteral("a\nb"));

    board.setSpeed(25);
    EXPECT_EQ(board.interval(), 40);
    board.setInterval(50);
    EXPECT_DOUBLE_EQ(board.speed(), 20.0);
    ASSERT_EQ(speed.count(), 2);
    EXPECT_DOUBLE_EQ(speed.at(1).at(0).toDouble(), 20.0);
}

// The classic properties tell of their changes through the Qt properties'
// signals, so a binding to them hears of every change.
TEST(QtProperties, ClassicPropertiesNotifyTheirChanges)
{
    TDotTicker board;
    board.setLines({"a", "b"});
    const QMetaObject* meta = board.metaObject();
    struct Case { const char* name; QVariant value; };
    const Case cases[] = {{"LightColor", uint(clRed)}, {"DarkColor", uint(clNavy)}, {"BackColor", uint(clGray)},
                          {"ShowIndex", 1}, {"ShowInterval", 7u}, {"ShowFontH", 13}, {"ShowLoop", false}};
    for (const Case& change : cases) {
        SCOPED_TRACE(change.name);
        const QMetaProperty property = meta->property(meta->indexOfProperty(change.name));
        ASSERT_TRUE(property.hasNotifySignal());
        QSignalSpy notified(&board, property.notifySignal());
        EXPECT_TRUE(property.write(&board, change.value));
        EXPECT_EQ(notified.count(), 1);
    }
    for (const char* name : {"ShowActive", "ShowCount"}) {
        SCOPED_TRACE(name);
        const QMetaProperty property = meta->property(meta->indexOfProperty(name));
        QSignalSpy notified(&board, property.notifySignal());
        if (QByteArray(name) == "ShowActive")
            board.start();
        else
            board.setLines({"c"});
        EXPECT_EQ(notified.count(), 1);
    }
}

// A Qt setter given a value out of range warns and ignores it.
TEST(QtProperties, AValueOutOfRangeIsReportedAndIgnored)
{
    TDotTicker board;
    board.setLines({"a", "b"});
    struct Case { const char* property; QVariant value; };
    const Case cases[] = {{"interval", 0}, {"rows", 0}, {"rows", 10923}, {"spacing", -1}, {"spacing", 1001},
                          {"speed", 0.0}, {"speed", 1500.0}, {"currentLine", 2}};
    for (const Case& bad : cases) {
        SCOPED_TRACE(std::string(bad.property) + " " + bad.value.toString().toStdString());
        const QVariant before = board.property(bad.property);
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& message) {
                if (type == QtWarningMsg)
                    warnings << message;
            });
        board.setProperty(bad.property, bad.value);
        qInstallMessageHandler(previous);
        EXPECT_EQ(board.property(bad.property), before);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.first().contains(QLatin1String(bad.property))) << warnings.first().toStdString();
    }
}

TEST(QtProperties, ClassicNamesStayReachableButNotInDesigner)
{
    TDotTicker board;
    EXPECT_TRUE(board.setProperty("ShowFontH", 15));
    EXPECT_EQ(board.rows(), 15);
    const QMetaObject* meta = board.metaObject();
    EXPECT_FALSE(meta->property(meta->indexOfProperty("ShowFontH")).isDesignable());
    EXPECT_TRUE(meta->property(meta->indexOfProperty("rows")).isDesignable());
}

TEST(QtSlots, OperationsAreSlotsReachableByName)
{
    for (const char* slot : {"start()", "stop()", "end()", "clear()", "setRows(int)", "setLitColor(QColor)"}) {
        SCOPED_TRACE(slot);
        const int index = TDotTicker::staticMetaObject.indexOfSlot(slot);
        ASSERT_GE(index, 0);
    }
    TDotTicker board;
    board.setLines({"a"});
    QPushButton button;
    QObject::connect(&button, SIGNAL(clicked()), &board, SLOT(start()));
    button.click();
    EXPECT_TRUE(board.running());
}

// A board above a button in a vertical layout.
struct LaidOutBoard
{
    LaidOutBoard(int width, int height)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        board = new TDotTicker;
        button = new QPushButton(QStringLiteral("Start"));
        layout->addWidget(board);
        layout->addWidget(button);
        layout->addStretch();
        window.resize(width, height);
        window.show();
        QCoreApplication::processEvents();
    }

    QWidget window;
    TDotTicker* board;
    QPushButton* button;
};

TEST(QtLayout, TheBoardTakesItsRowsAndTheWidthItIsGiven)
{
    EXPECT_EQ(TDotTicker().sizeHint(), QSize(300, 33));
    EXPECT_EQ(TDotTicker().minimumSizeHint(), QSize(3, 33));

    LaidOutBoard laid(600, 200);
    EXPECT_EQ(laid.board->geometry(), QRect(0, 0, 600, 33));
    EXPECT_EQ(laid.button->y(), 33) << "no overlap, no gap";

    laid.board->setRows(24);
    QCoreApplication::processEvents();
    EXPECT_EQ(laid.board->geometry(), QRect(0, 0, 600, 72));
    EXPECT_EQ(laid.button->y(), 72);

    laid.board->setRows(10);
    QCoreApplication::processEvents();
    EXPECT_EQ(laid.board->height(), 30);
    EXPECT_EQ(laid.button->y(), 30);
}

TEST(QtLayout, AWidthBetweenWholeDotColumnsDrawsWholeColumnsAndSettles)
{
    LaidOutBoard laid(301, 200);
    int paints = 0;
    struct PaintCounter : QObject
    {
        int* count;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter;
    counter.count = &paints;
    laid.board->installEventFilter(&counter);
    laid.board->repaint();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(laid.board->width() % 3, 0);
    EXPECT_EQ(laid.board->BoardPicture().Width(), laid.board->width());
    ExpectAllUnlit(*laid.board);
    const int settled = paints;
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(paints, settled) << "no repaint loop";
}

TEST(QtTheme, AWhiteWindowTextStillLightsTheLines)
{
    const QPalette original = QGuiApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    QApplication::setPalette(dark);

    struct Case
    {
        const char* name;
        std::function<void(TDotTicker&)> colour;
        bool lit;
    };
    const std::vector<Case> cases = {
        {"the theme's window text", [](TDotTicker&) {}, true},
        {"white chosen by the program", [](TDotTicker& b) { b.Font().SetColor(clWhite); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDotTicker board;
        board.resize(60, 33);
        emit qGuiApp->fontDatabaseChanged();
        c.colour(board);
        board.setLines({QStringLiteral("■■■■")});
        board.start();
        for (int tick = 0; tick < 12; ++tick)
            TimerOf(board).Fire();
        EXPECT_EQ(AnyLitDot(board), c.lit);
    }
    QApplication::setPalette(original);
}

TEST(QtFont, SetFontChangesTheFaceFromTheNextLineFeedAndKeepsTheRows)
{
    const auto glyphOf = [](const QFont* face) {
        TDotTicker board;
        board.SetShowFontH(24);
        if (face)
            board.setFont(*face);
        EXPECT_EQ(board.Font().Height(), 24);
        board.setLines({QStringLiteral("Wag")});
        board.start();
        TimerOf(board).Fire();
        return std::make_pair(board.Font().Name(), TDotTickerProbe::Glyph(board).Image().copy());
    };
    const QFont serif(QStringLiteral("DejaVu Serif"));
    const auto [defaultName, defaultGlyph] = glyphOf(nullptr);
    const auto [serifName, serifGlyph] = glyphOf(&serif);
    EXPECT_EQ(serifName, QStringLiteral("DejaVu Serif"));
    EXPECT_NE(defaultName, serifName);
    EXPECT_NE(defaultGlyph, serifGlyph);
}
