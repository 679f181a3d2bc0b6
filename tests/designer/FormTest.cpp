#include "ui_TickerForm.h"

#include <DotTicker/DotTicker.h>

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// TickerForm.ui as Designer writes it: a board with every property set away
// from its default, and Start and Stop buttons connected to its slots.
class FormTest : public testing::Test
{
protected:
    void SetUp() override { ui.setupUi(&form); }

    QWidget form;
    Ui::TickerForm ui;
};

TEST_F(FormTest, EveryPropertyOfTheFormArrives)
{
    TDotTicker* board = ui.dotTicker;
    EXPECT_EQ(board->litColor(), QColor(255, 0, 0));
    EXPECT_EQ(board->unlitColor(), QColor(128, 0, 0));
    EXPECT_EQ(board->gapColor(), QColor(128, 128, 128));
    EXPECT_EQ(board->LightColor(), clRed);
    EXPECT_EQ(board->DarkColor(), clMaroon);
    EXPECT_EQ(board->BackColor(), clGray);
    EXPECT_EQ(board->lines(), (QStringList{QStringLiteral("電光"), QStringLiteral("掲示板"), QStringLiteral("TEST")}));
    EXPECT_EQ(board->ShowCount(), 3);
    EXPECT_EQ(board->currentLine(), -1);
    EXPECT_EQ(board->interval(), 40);
    EXPECT_EQ(board->ShowInterval(), 40u);
    EXPECT_EQ(board->rows(), 16);
    EXPECT_EQ(board->height(), 48);
    EXPECT_EQ(board->width(), 372);
    EXPECT_FALSE(board->looping());
    EXPECT_FALSE(board->running());
}

// The buttons run the show through the board's slots; the show draws in the
// form's colours and, not looping, stops by itself after the third line.
TEST_F(FormTest, TheButtonsRunAOnePassShowInTheFormsColours)
{
    TDotTicker* board = ui.dotTicker;
    QSignalSpy started(board, &TDotTicker::lineStarted);
    QSignalSpy reported(board, &TDotTicker::runningReported);

    ui.startButton->click();
    EXPECT_TRUE(board->running());
    board->tick();
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.at(0).at(0).toInt(), 0);

    ui.stopButton->click();
    EXPECT_FALSE(board->running());
    ui.startButton->click();

    // Each cell is a dot in one of the two dot colours with gap pixels along
    // its top and left; some dots of the right-most column light up.
    bool lit = false;
    for (int tick = 0; board->running() && tick < 2000; ++tick) {
        board->tick();
        const QImage& picture = board->BoardPicture().Image();
        const int right = picture.width() - 1;
        for (int y = 0; y < picture.height(); ++y) {
            const QRgb pixel = picture.pixel(right, y);
            if (y % 3 == 0) {
                ASSERT_EQ(pixel, qRgb(128, 128, 128)) << "gap at row " << y << ", tick " << tick;
            } else {
                ASSERT_TRUE(pixel == qRgb(255, 0, 0) || pixel == qRgb(128, 0, 0))
                    << std::hex << pixel << " at row " << y << ", tick " << tick;
                lit = lit || pixel == qRgb(255, 0, 0);
            }
        }
    }
    EXPECT_TRUE(lit);
    EXPECT_FALSE(board->running());
    EXPECT_EQ(started.count(), 3);
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_FALSE(reported.last().at(0).toBool());
}

}  // namespace
