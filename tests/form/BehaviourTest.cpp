#include "FormTestSupport.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString Showing = QStringLiteral("動作状況：描画中");
const QString Stopped = QStringLiteral("動作状況：停止");

QString LinePosition(int Index)
{
    return QStringLiteral("表示行位置= %1").arg(Index);
}

QStringList BoardLines(TForm1& form)
{
    QStringList lines;
    for (int index = 0; index < form.DotTicker1->ShowStrings().Count(); ++index)
        lines << form.DotTicker1->ShowStrings().Strings(index);
    return lines;
}

class FormBehaviour : public testing::Test
{
protected:
    void Click(QWidget* Control) { QTest::mouseClick(Control, Qt::LeftButton); }

    // Replaces the memo's text by typing: "\n" is the Return key.
    void Type(const QString& Text)
    {
        QTest::keyClick(Form.Memo1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Form.Memo1, Qt::Key_Delete);
        const QStringList lines = Text.split(QLatin1Char('\n'));
        for (int index = 0; index < lines.size(); ++index) {
            if (index > 0)
                QTest::keyClick(Form.Memo1, Qt::Key_Return);
            QTest::keyClicks(Form.Memo1, lines[index]);
        }
    }

    TForm1 Form;
    TDotTicker& Board = *Form.DotTicker1;
};

TEST_F(FormBehaviour, ButtonsStartStopAndEndTheShow)
{
    Click(Form.Button1);
    EXPECT_TRUE(Board.ShowActive());
    EXPECT_EQ(Form.Label14->text(), Showing);
    EXPECT_EQ(Board.LightColor(), clRed);  // no line loaded yet

    ASSERT_TRUE(FireUntilLineFeed(Form));
    EXPECT_EQ(Form.Label12->text(), LinePosition(0));
    EXPECT_EQ(Board.LightColor(), clYellow);
    TimerOf(Board).Fire();

    Click(Form.Button2);
    EXPECT_FALSE(Board.ShowActive());
    EXPECT_EQ(Form.Label14->text(), Stopped);
    const QImage paused = Board.BoardPicture().Image();
    TimerOf(Board).Fire();
    EXPECT_EQ(Board.BoardPicture().Image(), paused);
    Click(Form.Button2);
    EXPECT_EQ(Form.Label14->text(), Stopped);

    Click(Form.Button1);
    EXPECT_EQ(Form.Label14->text(), Showing);
    Click(Form.Button4);
    ASSERT_TRUE(FireUntil(Form, [&] { return !Board.ShowActive(); }));
    EXPECT_EQ(Form.Label14->text(), Stopped);
    ExpectAllUnlit(Board);

    // After an end the next start loads line 0 at once.
    const TColor before = Board.LightColor();
    Click(Form.Button1);
    EXPECT_EQ(Form.Label14->text(), Showing);
    EXPECT_EQ(Form.Label12->text(), LinePosition(0));
    EXPECT_NE(Board.LightColor(), before);
}

TEST_F(FormBehaviour, SpaceEnterOrReturnOnTheFocusedButtonClicksItOnce)
{
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        int clicks = 0;
        const auto counter = QObject::connect(Form.Button1, &QPushButton::clicked, [&] { ++clicks; });
        QTest::keyClick(Form.Button1, key);
        QObject::disconnect(counter);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(Form.Label14->text(), Showing);
        QTest::keyClick(Form.Button2, key);
        EXPECT_EQ(Form.Label14->text(), Stopped);
    }
}

TEST_F(FormBehaviour, ClearShowsTheChosenColourSetOnTheWholeBoard)
{
    Click(Form.Button1);
    for (int tick = 0; tick < 40; ++tick)
        TimerOf(Board).Fire();
    Click(Form.RadioButton1);  // カラー2: nothing is repainted yet
    EXPECT_EQ(Board.DarkColor(), clOlive);
    EXPECT_EQ(Board.BoardPicture().Canvas().Pixel(1, 1), clMaroon);

    Click(Form.Button3);
    ExpectAllUnlit(Board);
    EXPECT_EQ(Board.BoardPicture().Canvas().Pixel(0, 0), clNavy);
    EXPECT_EQ(Board.BoardPicture().Canvas().Pixel(1, 1), clOlive);
}

TEST_F(FormBehaviour, StartWithNoLinesDoesNothing)
{
    Type("");
    Click(Form.Button5);
    Click(Form.Button1);
    EXPECT_FALSE(Board.ShowActive());
    EXPECT_EQ(Form.Label14->text(), Stopped);
}

struct SliderCase
{
    const char* Name;
    QSlider* TForm1::*Slider;
    std::vector<Qt::Key> Keys;
    int Position;
    uint32_t Interval;
    int FontH;
};

// Names the case in gtest's messages.
void PrintTo(const SliderCase& Case, std::ostream* Stream)
{
    *Stream << Case.Name;
}

class SliderKeys : public FormBehaviour, public testing::WithParamInterface<SliderCase>
{
};

TEST_P(SliderKeys, PassThePositionToTheBoard)
{
    QSlider* slider = Form.*GetParam().Slider;
    for (Qt::Key key : GetParam().Keys)
        QTest::keyClick(slider, key);
    EXPECT_EQ(slider->value(), GetParam().Position);
    EXPECT_EQ(Board.ShowInterval(), GetParam().Interval);
    EXPECT_EQ(Board.ShowFontH(), GetParam().FontH);
    EXPECT_EQ(Board.height(), 3 * GetParam().FontH);
    EXPECT_EQ(Form.DotTicker1->y(), 16);
}

INSTANTIATE_TEST_SUITE_P(
    Form, SliderKeys,
    testing::Values(SliderCase{"IntervalUp", &TForm1::TrackBar1, {Qt::Key_Right}, 101, 101, 24},
                    SliderCase{"IntervalDown", &TForm1::TrackBar1, {Qt::Key_Left}, 99, 99, 24},
                    SliderCase{"IntervalLongest", &TForm1::TrackBar1, {Qt::Key_End}, 300, 300, 24},
                    // 0 is refused: the board keeps the last interval it took.
                    SliderCase{"IntervalZero", &TForm1::TrackBar1, {Qt::Key_Home}, 0, 100, 24},
                    SliderCase{"IntervalPagesToZero",
                               &TForm1::TrackBar1,
                               {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageDown},
                               0, 25, 24},
                    SliderCase{"RowsUp", &TForm1::TrackBar2, {Qt::Key_Up}, 22, 100, 22},
                    SliderCase{"RowsDownAtTheBottom", &TForm1::TrackBar2, {Qt::Key_Down}, 24, 100, 24},
                    SliderCase{"RowsPageUp", &TForm1::TrackBar2, {Qt::Key_PageUp, Qt::Key_PageUp}, 20, 100, 20},
                    SliderCase{"RowsFewest", &TForm1::TrackBar2, {Qt::Key_Home}, 10, 100, 10}),
    [](const auto& info) { return std::string(info.param.Name); });

// The channel and the thumb of a slider shaped and set like Slider.
std::pair<QRect, QRect> ChannelAndThumb(const QSlider& Slider)
{
    class Shape : public QSlider
    {
    public:
        using QSlider::QSlider;
        QRect SubControl(QStyle::SubControl Control)
        {
            QStyleOptionSlider option;
            initStyleOption(&option);
            return style()->subControlRect(QStyle::CC_Slider, &option, Control, this);
        }
    };
    Shape shape(Slider.orientation());
    shape.resize(Slider.size());
    shape.setTickPosition(Slider.tickPosition());
    shape.setRange(Slider.minimum(), Slider.maximum());
    shape.setValue(Slider.value());
    shape.setInvertedAppearance(Slider.invertedAppearance());
    return {shape.SubControl(QStyle::SC_SliderGroove), shape.SubControl(QStyle::SC_SliderHandle)};
}

// Releasing the thumb reports the position again, even where it did not move.
TEST_F(FormBehaviour, ReleasingTheThumbReportsThePosition)
{
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    Board.SetShowInterval(50);
    const QPoint thumb = ChannelAndThumb(*Form.TrackBar1).second.center();
    QTest::mousePress(Form.TrackBar1, Qt::LeftButton, {}, thumb);
    EXPECT_EQ(Board.ShowInterval(), 50u);
    QTest::mouseRelease(Form.TrackBar1, Qt::LeftButton, {}, thumb);
    EXPECT_EQ(Form.TrackBar1->value(), 100);
    EXPECT_EQ(Board.ShowInterval(), 100u);
}

// The thumb starts at the bottom and the minimum is at the top: dragged from
// the bottom of the channel to its top, the thumb reaches 10 rows; a click at
// the bottom then pages towards the maximum.
TEST_F(FormBehaviour, RowSliderRunsFromTheTopDown)
{
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    const QRect channel = ChannelAndThumb(*Form.TrackBar2).first;
    const int middle = channel.center().x();
    QTest::mousePress(Form.TrackBar2, Qt::LeftButton, {}, QPoint(middle, channel.bottom() - 2));
    QTest::mouseMove(Form.TrackBar2, QPoint(middle, channel.top()));
    QTest::mouseRelease(Form.TrackBar2, Qt::LeftButton, {}, QPoint(middle, channel.top()));
    EXPECT_EQ(Form.TrackBar2->value(), 10);
    EXPECT_EQ(Board.ShowFontH(), 10);
    EXPECT_EQ(Board.height(), 30);

    QTest::mouseClick(Form.TrackBar2, Qt::LeftButton, {}, QPoint(middle, channel.bottom() - 2));
    EXPECT_EQ(Form.TrackBar2->value(), 12);
    EXPECT_EQ(Board.ShowFontH(), 12);
}

struct RadioCase
{
    const char* Name;
    std::vector<QRadioButton* TForm1::*> Clicks;
    TColor BackColor;
    TColor DarkColor;
    bool Loop;
};

// Names the case in gtest's messages.
void PrintTo(const RadioCase& Case, std::ostream* Stream)
{
    *Stream << Case.Name;
}

class RadioClicks : public FormBehaviour, public testing::WithParamInterface<RadioCase>
{
};

TEST_P(RadioClicks, SetTheColourSetAndTheLooping)
{
    for (QRadioButton* TForm1::*button : GetParam().Clicks)
        Click(Form.*button);
    EXPECT_EQ(Board.BackColor(), GetParam().BackColor);
    EXPECT_EQ(Board.DarkColor(), GetParam().DarkColor);
    EXPECT_EQ(Board.ShowLoop(), GetParam().Loop);
    // One checked button per group, and it agrees with the board.
    EXPECT_NE(Form.RadioButton1->isChecked(), Form.RadioButton2->isChecked());
    EXPECT_EQ(Form.RadioButton1->isChecked(), GetParam().BackColor == clNavy);
    EXPECT_NE(Form.RadioButton3->isChecked(), Form.RadioButton4->isChecked());
    EXPECT_EQ(Form.RadioButton4->isChecked(), GetParam().Loop);
    EXPECT_EQ(Board.LightColor(), clRed);
}

INSTANTIATE_TEST_SUITE_P(
    Form, RadioClicks,
    testing::Values(RadioCase{"Colours2", {&TForm1::RadioButton1}, clNavy, clOlive, true},
                    RadioCase{"Colours2Then1", {&TForm1::RadioButton1, &TForm1::RadioButton2}, clGray, clMaroon, true},
                    RadioCase{"OnePass", {&TForm1::RadioButton3}, clGray, clMaroon, false},
                    RadioCase{"OnePassThenEndless", {&TForm1::RadioButton3, &TForm1::RadioButton4}, clGray, clMaroon,
                              true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FormBehaviour, ClickingACheckedRadioButtonRaisesNothing)
{
    Board.SetShowLoop(false);
    Board.SetDarkColor(clLime);
    Click(Form.RadioButton4);
    Click(Form.RadioButton2);
    EXPECT_FALSE(Board.ShowLoop());
    EXPECT_EQ(Board.DarkColor(), clLime);
}

TEST_F(FormBehaviour, ArrowKeysCheckTheNextRadioButtonAsAClickWould)
{
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    Form.RadioButton2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Form.RadioButton2, Qt::Key_Down);
    EXPECT_TRUE(Form.RadioButton1->isChecked());
    EXPECT_TRUE(Form.RadioButton1->hasFocus());
    EXPECT_EQ(Board.BackColor(), clNavy);
    QTest::keyClick(Form.RadioButton1, Qt::Key_Up);
    EXPECT_EQ(Board.BackColor(), clGray);
    EXPECT_EQ(Board.DarkColor(), clMaroon);
}

TEST_F(FormBehaviour, TabWalksTheTabStopsFromTheStartButton)
{
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    const QList<QWidget*> order = {Form.Button1, Form.Button2,      Form.Button3, Form.TrackBar1, Form.Button4,
                                   Form.RadioButton2, Form.RadioButton4, Form.Memo1, Form.Button5, Form.TrackBar2};
    EXPECT_EQ(QApplication::focusWidget(), Form.Button1);
    for (int step = 1; step <= order.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[step % order.size()]) << "Tab " << step;
    }
    for (int step = order.size() - 1; step >= 0; --step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), order[step]) << "Shift+Tab to " << step;
    }
}

struct MemoCase
{
    const char* Name;
    QString Typed;
    QStringList Lines;
};

// Names the case in gtest's messages.
void PrintTo(const MemoCase& Case, std::ostream* Stream)
{
    *Stream << Case.Name;
}

class MemoRegister : public FormBehaviour, public testing::WithParamInterface<MemoCase>
{
};

TEST_P(MemoRegister, CopiesTheMemoLinesIntoTheBoardsList)
{
    Type(GetParam().Typed);
    ASSERT_EQ(Form.Memo1->toPlainText(), GetParam().Typed);
    Click(Form.Button5);
    EXPECT_EQ(BoardLines(Form), GetParam().Lines);
    // The list is changed in place: the board's counters keep their values.
    EXPECT_EQ(Board.ShowCount(), 0);
    EXPECT_EQ(Board.ShowIndex(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Form, MemoRegister,
    testing::Values(MemoCase{"OneLine", "ABC", {"ABC"}},
                    MemoCase{"EmptyLinesBeforeAFinalBreak", "A\n\nB\n", {"A", "", "B"}},
                    MemoCase{"TwoFinalBreaks", "A\n\n", {"A", ""}},
                    MemoCase{"OnlyABreak", "\n", {""}},
                    MemoCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FormBehaviour, RegisteringDuringAShowGoesOnAfterTheCurrentLine)
{
    Click(Form.Button1);
    ASSERT_TRUE(FireUntilLineFeed(Form));
    ASSERT_TRUE(FireUntilLineFeed(Form));
    ASSERT_EQ(Form.Label12->text(), LinePosition(1));

    Type("a\nb\nc\nd\ne");
    Click(Form.Button5);
    for (int index : {2, 3, 4, 0}) {
        ASSERT_TRUE(FireUntilLineFeed(Form));
        EXPECT_EQ(Form.Label12->text(), LinePosition(index));
    }
    EXPECT_EQ(Board.ShowCount(), 0);
}

TEST_F(FormBehaviour, RegisteringNoLinesEndsTheShowAtTheNextLineFeed)
{
    Click(Form.Button1);
    ASSERT_TRUE(FireUntilLineFeed(Form));
    Type("");
    Click(Form.Button5);
    ASSERT_TRUE(FireUntil(Form, [&] { return !Board.ShowActive(); }));
    EXPECT_EQ(Form.Label14->text(), Stopped);
    Click(Form.Button1);
    EXPECT_EQ(Form.Label14->text(), Stopped);
}

// Each line is drawn in the colour chosen at its line feed: yellow and white
// in turn, across passes, stops and restarts.
TEST_F(FormBehaviour, LineFeedsShowTheIndexAndToggleTheLightColour)
{
    Click(Form.Button1);
    const struct
    {
        int Index;
        TColor Light;
    } feeds[] = {{0, clYellow}, {1, clWhite}, {2, clYellow}, {0, clWhite}, {1, clYellow}};
    for (const auto& feed : feeds) {
        ASSERT_TRUE(FireUntilLineFeed(Form));
        EXPECT_EQ(Form.Label12->text(), LinePosition(feed.Index));
        EXPECT_EQ(Board.LightColor(), feed.Light);
    }
    Click(Form.Button2);
    Click(Form.Button1);
    ASSERT_TRUE(FireUntilLineFeed(Form));
    EXPECT_EQ(Form.Label12->text(), LinePosition(2));
    EXPECT_EQ(Board.LightColor(), clWhite);
}

TEST_F(FormBehaviour, ChangingTheLoopChoiceWhileEndingLoadsLineZero)
{
    Click(Form.Button1);
    ASSERT_TRUE(FireUntilLineFeed(Form));
    ASSERT_TRUE(FireUntilLineFeed(Form));
    Click(Form.Button4);
    const TColor before = Board.LightColor();
    Click(Form.RadioButton3);
    EXPECT_EQ(Form.Label12->text(), LinePosition(0));
    EXPECT_NE(Board.LightColor(), before);
    EXPECT_TRUE(Board.ShowActive());
    EXPECT_FALSE(Board.ShowLoop());
}

TEST_F(FormBehaviour, StatusLabelsSizeToTheirCaptionsKeepingTheirLeftEdge)
{
    const int stoppedWidth = Form.Label14->width();
    Click(Form.Button1);
    EXPECT_GT(Form.Label14->width(), stoppedWidth);
    EXPECT_EQ(Form.Label14->x(), 584);

    Type("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk");
    Click(Form.Button5);
    const int oneDigitWidth = Form.Label12->width();
    for (int feed = 0; feed <= 10; ++feed)
        ASSERT_TRUE(FireUntilLineFeed(Form));
    EXPECT_EQ(Form.Label12->text(), LinePosition(10));
    EXPECT_GT(Form.Label12->width(), oneDigitWidth);
    EXPECT_EQ(Form.Label12->size(), Form.Label12->sizeHint());
    EXPECT_EQ(Form.Label12->x(), 480);
}

} // namespace
