#include "FormTestSupport.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <string>
#include <QTest>
#include <gtest/gtest.h>

TEST(Layout, WindowHasItsCaptionPlaceSizeAndFont)
{
    TForm1 form;
    EXPECT_EQ(form.windowTitle(), "電光掲示板サンプル");
    EXPECT_EQ(QFontMetrics(form.font()).height(), 12);

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The offscreen platform has a frame of 2 pixels all round.
    EXPECT_EQ(form.frameGeometry(), QRect(183, 159, 690, 412));
    EXPECT_EQ(form.size(), QSize(686, 408));
    const auto* scrollArea = static_cast<QScrollArea*>(form.centralWidget());
    EXPECT_EQ(ClientOf(form)->size(), QSize(665, 369));
    EXPECT_FALSE(scrollArea->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scrollArea->verticalScrollBar()->isVisible());
}

TEST(Layout, ControlsAreCreatedInStoredOrder)
{
    TForm1 form;
    QStringList created;
    for (QWidget* control : ClientOf(form)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        created << control->objectName();
        if (qobject_cast<QGroupBox*>(control))
            for (QWidget* inner : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                created << inner->objectName();
    }
    QStringList stored;
    for (const StoredControl& control : StoredControls())
        stored << control.Name;
    EXPECT_EQ(created, stored);
    EXPECT_EQ(created.size(), 34);
}

TEST(Layout, EveryControlHasItsClassPlaceCaptionAndColour)
{
    TForm1 form;
    const QRgb windowText = form.palette().color(QPalette::WindowText).rgb();
    for (const StoredControl& stored : StoredControls()) {
        SCOPED_TRACE(stored.Name);
        auto* control = form.findChild<QWidget*>(stored.Name);
        ASSERT_NE(control, nullptr);
        EXPECT_STREQ(control->metaObject()->className(), stored.Class);
        EXPECT_EQ(control->parentWidget()->objectName(), stored.Parent);
        if (SizesToCaption(stored)) {
            EXPECT_EQ(control->pos(), stored.Bounds.topLeft());
            EXPECT_EQ(control->size(), control->sizeHint());
            EXPECT_EQ(control->height(), 12);
        } else {
            EXPECT_EQ(control->geometry(), stored.Bounds);
        }
        EXPECT_EQ(CaptionOf(control), stored.Caption);
        const QRgb colour = stored.Color == clWindowText ? windowText : ColorToQRgb(stored.Color);
        EXPECT_EQ(control->palette().color(QPalette::WindowText).rgb(), colour);
        if (control != form.DotTicker1) {
            EXPECT_EQ(control->font(), form.font());
        }
    }
}

TEST(Layout, TabStopsFollowTheTabOrder)
{
    TForm1 form;
    QStringList stops;
    QWidget* control = form.Button1;
    do {
        if (control->focusPolicy() & Qt::TabFocus)
            stops << control->objectName();
        control = control->nextInFocusChain();
    } while (control != form.Button1);
    // The board, the group boxes and the unchecked radio buttons are no tab stops.
    EXPECT_EQ(stops, QStringList({"Button1", "Button2", "Button3", "TrackBar1", "Button4", "RadioButton2",
                                  "RadioButton4", "Memo1", "Button5", "TrackBar2"}));
    EXPECT_EQ(form.focusWidget(), form.Button1);
}

TEST(Layout, ControlsStartWithTheirStoredValues)
{
    TForm1 form;
    const struct
    {
        QSlider* Slider;
        Qt::Orientation Orientation;
        int Minimum, Maximum, LineSize, PageSize, Frequency, Position;
        QSlider::TickPosition Ticks;
    } sliders[] = {
        {form.TrackBar1, Qt::Horizontal, 0, 300, 1, 25, 25, 100, QSlider::TicksBelow},
        {form.TrackBar2, Qt::Vertical, 10, 24, 2, 2, 2, 24, QSlider::TicksLeft},
    };
    for (const auto& expected : sliders) {
        SCOPED_TRACE(expected.Slider->objectName().toStdString());
        EXPECT_EQ(expected.Slider->orientation(), expected.Orientation);
        EXPECT_EQ(expected.Slider->minimum(), expected.Minimum);
        EXPECT_EQ(expected.Slider->maximum(), expected.Maximum);
        EXPECT_EQ(expected.Slider->singleStep(), expected.LineSize);
        EXPECT_EQ(expected.Slider->pageStep(), expected.PageSize);
        EXPECT_EQ(expected.Slider->tickInterval(), expected.Frequency);
        EXPECT_EQ(expected.Slider->value(), expected.Position);
        EXPECT_EQ(expected.Slider->tickPosition(), expected.Ticks);
    }

    EXPECT_TRUE(form.RadioButton2->isChecked());
    EXPECT_FALSE(form.RadioButton1->isChecked());
    EXPECT_FALSE(form.RadioButton3->isChecked());
    EXPECT_TRUE(form.RadioButton4->isChecked());

    EXPECT_EQ(form.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(form.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(form.Memo1->tabChangesFocus());
    EXPECT_FALSE(form.Memo1->isReadOnly());
}

// The stored values reach the board through its setters, and no handler has
// run: the light colour is still red and nothing counts the lines.
TEST(Layout, BoardStartsWithItsStoredValues)
{
    TForm1 form;
    const TDotTicker& board = *form.DotTicker1;
    EXPECT_EQ(board.BorderStyle(), bsSingle);
    EXPECT_FALSE(board.ParentFont());
    EXPECT_EQ(board.Font().Name(), "ＭＳ Ｐゴシック");
    EXPECT_EQ(board.Font().Charset(), SHIFTJIS_CHARSET);
    EXPECT_EQ(board.Font().Height(), 24);
    EXPECT_EQ(board.Font().Style(), 0);
    EXPECT_EQ(board.LightColor(), clRed);
    EXPECT_EQ(board.DarkColor(), clMaroon);
    EXPECT_EQ(board.BackColor(), clGray);
    ASSERT_EQ(form.DotTicker1->ShowStrings().Count(), 3);
    EXPECT_EQ(form.DotTicker1->ShowStrings().Strings(0), "電光");
    EXPECT_EQ(form.DotTicker1->ShowStrings().Strings(1), "掲示板");
    EXPECT_EQ(form.DotTicker1->ShowStrings().Strings(2), "TEST");
    EXPECT_EQ(board.ShowCount(), 0);
    EXPECT_EQ(board.ShowIndex(), -1);
    EXPECT_EQ(board.ShowInterval(), 100u);
    EXPECT_EQ(board.ShowFontH(), 24);
    EXPECT_TRUE(board.ShowLoop());
    EXPECT_FALSE(board.ShowActive());
    EXPECT_FALSE(TimerOf(*form.DotTicker1).Enabled());
    EXPECT_EQ(board.BoardPicture().Width(), 369);
    EXPECT_EQ(board.BoardPicture().Height(), 72);
    ExpectAllUnlit(board);
}

TEST(Picture, DecorationIsShownStretched)
{
    TForm1 form;
    ASSERT_FALSE(form.Image1->pixmap().isNull());
    EXPECT_EQ(form.Image1->pixmap().size(), QSize(200, 150));
    EXPECT_TRUE(form.Image1->hasScaledContents());
}

TEST(Picture, DamagedPictureIsReportedAndLeftOut)
{
    const QByteArray decoration = TForm1::DecorationPicture();
    ASSERT_GT(decoration.size(), 1000);
    const QByteArray damaged[] = {decoration.left(decoration.size() / 2), QByteArray("not a picture"), QByteArray()};
    for (const QByteArray& picture : damaged) {
        SCOPED_TRACE(picture.size());
        testing::internal::CaptureStderr();
        TForm1 form(TForm1::DefaultWindowFont(), picture);
        const std::string error = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_NE(error.find("decorative picture"), std::string::npos) << error;
        EXPECT_TRUE(form.Image1->pixmap().isNull());
        EXPECT_EQ(form.Image1->geometry(), QRect(448, 200, 217, 169));
        EXPECT_EQ(form.Button1->text(), "開始");
    }
}

// Every caption is whole inside its control, with the focus frame of a radio
// button around it, at 96 pixels per inch and at the fonts of denser screens.
TEST(Layout, EveryCaptionFitsItsControl)
{
    for (const int pixelsPerInch : {96, 120, 144}) {
        TForm1 form(TForm1::DefaultWindowFont(pixelsPerInch));
        for (const StoredControl& stored : StoredControls()) {
            QWidget* control = form.findChild<QWidget*>(stored.Name);
            SCOPED_TRACE(stored.Name + (" at " + std::to_string(pixelsPerInch) + " dpi"));
            const QRect inside(QPoint(0, 0), control->size());
            const int textWidth = control->fontMetrics().horizontalAdvance(CaptionOf(control));
            const QStyle* style = control->style();
            if (auto* button = qobject_cast<QRadioButton*>(control)) {
                QStyleOptionButton option;
                option.initFrom(button);
                option.text = button->text();
                EXPECT_GE(style->subElementRect(QStyle::SE_RadioButtonContents, &option, button).width(), textWidth);
                // Measured on a wide button, so that the frame is not cut to this one.
                option.rect.setWidth(1000);
                const QRect focus = style->subElementRect(QStyle::SE_RadioButtonFocusRect, &option, button);
                EXPECT_TRUE(inside.contains(focus)) << "focus frame " << focus.left() << ".." << focus.right()
                                                    << " in a button " << inside.width() << " wide";
            } else if (auto* button = qobject_cast<QPushButton*>(control)) {
                QStyleOptionButton option;
                option.initFrom(button);
                option.text = button->text();
                option.features = QStyleOptionButton::AutoDefaultButton;
                EXPECT_GE(style->subElementRect(QStyle::SE_PushButtonContents, &option, button).width(), textWidth);
            } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
                QStyleOptionGroupBox option;
                option.initFrom(group);
                option.text = group->title();
                option.textAlignment = group->alignment();
                option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
                const QRect label = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
                // The style places a title by its ink, which may end short of its advance.
                EXPECT_GE(label.width(), group->fontMetrics().boundingRect(group->title()).width());
                EXPECT_TRUE(inside.contains(label));
            } else if (qobject_cast<QLabel*>(control) && control != form.Image1) {
                EXPECT_GE(control->width(), textWidth);
            }
        }
    }
}

TEST(Layout, WindowFontAndControlsFollowThePixelsPerInch)
{
    const struct
    {
        int PixelsPerInch;
        int TextHeight;
        QRect StartButton;
    } screens[] = {
        {96, 12, {16, 96, 57, 25}},
        {120, 15, {20, 120, 71, 31}},
        {144, 18, {24, 144, 86, 38}},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.PixelsPerInch);
        const QFont font = TForm1::DefaultWindowFont(screen.PixelsPerInch);
        EXPECT_EQ(QFontMetrics(font).height(), screen.TextHeight);
        TForm1 form(font);
        EXPECT_EQ(form.Button1->geometry(), screen.StartButton);
    }
}
