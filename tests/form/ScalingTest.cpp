#include "FormTestSupport.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

int Times15Over12(int Value)
{
    return (Value * 15 + 6) / 12;
}

// A screen where the window's font is 15 pixels high instead of 12.
QFont LargerWindowFont()
{
    QFont font = TForm1::DefaultWindowFont();
    font.setPixelSize(14);
    return font;
}

TEST(Scaling, ControlsScaleWithTheTextHeight)
{
    const QFont font = LargerWindowFont();
    ASSERT_EQ(QFontMetrics(font).height(), 15);
    TForm1 form(font);

    for (const StoredControl& stored : StoredControls()) {
        SCOPED_TRACE(stored.Name);
        const QWidget* control = form.findChild<QWidget*>(stored.Name);
        const QRect& bounds = stored.Bounds;
        const QPoint place(Times15Over12(bounds.x()), Times15Over12(bounds.y()));
        EXPECT_EQ(control->pos(), place);
        if (SizesToCaption(stored)) {
            EXPECT_EQ(control->size(), control->sizeHint());
        } else {
            EXPECT_EQ(control->size(), QSize(Times15Over12(bounds.width()), Times15Over12(bounds.height())));
        }
    }
    // The board's own font scales; its dot rows stay.
    EXPECT_EQ(form.DotTicker1->Font().Height(), 30);
    EXPECT_EQ(form.DotTicker1->ShowFontH(), 24);
}

TEST(Scaling, WindowKeepsItsSizeAndScrollsWhatNoLongerFits)
{
    TForm1 form(LargerWindowFont());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.frameGeometry(), QRect(183, 159, 690, 412));
    EXPECT_EQ(ClientOf(form)->size(), QSize(Times15Over12(665), Times15Over12(369)));

    const auto* scrollArea = static_cast<QScrollArea*>(form.centralWidget());
    EXPECT_TRUE(scrollArea->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scrollArea->verticalScrollBar()->isVisible());
    EXPECT_EQ(scrollArea->horizontalScrollBar()->maximum(),
              ClientOf(form)->width() - scrollArea->viewport()->width());
}

} // namespace
