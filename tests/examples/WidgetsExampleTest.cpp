#include "TickerWindow.h"

#include "BoardTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace {

QPushButton* Button(const QWidget& window, const QString& text)
{
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

int LitDots(const TDotTicker& board)
{
    const TBitmap& picture = board.BoardPicture();
    int lit = 0;
    for (int row = 0; row < board.ShowFontH(); ++row)
        for (int column = 0; column < picture.Width() / 3; ++column)
            lit += CellAt(picture, column, row)[4] == board.LightColor();
    return lit;
}

} // namespace

TEST(WidgetsExample, ButtonsAndControlsDriveTheBoardThroughItsQtSurface)
{
    TickerWindow window;
    window.show();
    QCoreApplication::processEvents();
    auto* board = window.findChild<TDotTicker*>();
    auto* status = window.findChild<QLabel*>(QStringLiteral("status"));
    ASSERT_NE(board, nullptr);
    ASSERT_NE(Button(window, "Start"), nullptr);
    EXPECT_EQ(status->text().toStdString(), "Stopped");

    Button(window, "Start")->click();
    EXPECT_TRUE(board->running());
    for (int tick = 0; tick < 40; ++tick)
        TimerOf(*board).Fire();
    EXPECT_EQ(status->text().toStdString(), "Line 1 of 3");
    EXPECT_GT(LitDots(*board), 0);

    window.findChild<QSlider*>()->setValue(5);
    EXPECT_EQ(board->interval(), 5);
    window.findChild<QComboBox*>()->setCurrentIndex(1);
    EXPECT_EQ(board->litColor(), QColor(0xff, 0xb0, 0x00));

    Button(window, "Stop")->click();
    EXPECT_FALSE(board->running());
    EXPECT_EQ(status->text().toStdString(), "Stopped");
    Button(window, "Clear")->click();
    EXPECT_EQ(LitDots(*board), 0);
}

TEST(WidgetsExample, TheDarkPaletteKeepsTheLinesLit)
{
    TickerWindow window;
    window.show();
    auto* board = window.findChild<TDotTicker*>();
    window.findChild<QCheckBox*>()->setChecked(true);
    EXPECT_EQ(QApplication::palette().color(QPalette::WindowText), QColor(Qt::white));
    Button(window, "Start")->click();
    for (int tick = 0; tick < 40; ++tick)
        TimerOf(*board).Fire();
    EXPECT_GT(LitDots(*board), 0);
    window.findChild<QCheckBox*>()->setChecked(false);
    EXPECT_NE(QApplication::palette().color(QPalette::WindowText), QColor(Qt::white));
}
