#include "FormTestSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

// A dark desktop theme: window text pure white.
TEST(FormTheme, TheBoardShowsItsLinesUnderAWhiteWindowText)
{
    const QPalette original = QGuiApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(dark);
    {
        TForm1 form;
        TDotTicker& board = *form.DotTicker1;
        form.Button1->click();
        for (int tick = 0; tick < 30; ++tick)
            TimerOf(board).Fire();
        const TBitmap& picture = board.BoardPicture();
        int lit = 0;
        for (int row = 0; row < board.ShowFontH(); ++row)
            for (int column = 0; column < picture.Width() / 3; ++column)
                lit += CellAt(picture, column, row)[4] != board.DarkColor();
        EXPECT_GT(lit, 0);
    }
    QApplication::setPalette(original);
}
