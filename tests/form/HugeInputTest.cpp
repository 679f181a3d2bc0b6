#include "FormTestSupport.h"

#include <QTest>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Registers Text through the memo and "登録", starts the show and runs Ticks ticks.
void RegisterAndShow(TForm1& form, const QString& text, int ticks)
{
    form.show();
    form.Memo1->setPlainText(text);
    QTest::mouseClick(form.Button5, Qt::LeftButton);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    for (int tick = 0; tick < ticks; ++tick)
        TimerOf(*form.DotTicker1).Fire();
}

long PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

TEST(HugeInput, AHundredThousandLines)
{
    TForm1 form;
    QStringList lines;
    for (int line = 0; line < 100000; ++line)
        lines << QStringLiteral("行%1").arg(line);
    RegisterAndShow(form, lines.join(QLatin1Char('\n')), 200);
    EXPECT_EQ(form.DotTicker1->ShowStrings().Count(), 100000);
    EXPECT_TRUE(form.DotTicker1->ShowActive());
    EXPECT_GT(form.DotTicker1->ShowIndex(), 0);
}

TEST(HugeInput, OneLineOfAMillionCharacters)
{
    TForm1 form;
    RegisterAndShow(form, QStringLiteral("電光掲示板 TEST").repeated(100000), 5000);
    ASSERT_EQ(form.DotTicker1->ShowStrings().Count(), 1);
    EXPECT_EQ(form.DotTicker1->ShowStrings().Strings(0).size(), 1000000);
    EXPECT_EQ(form.Label12->text(), QStringLiteral("表示行位置= 0"));
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's shadow memory is not the program's
    EXPECT_LT(PeakResidentMegabytes(), 300);
#endif
}

TEST(HugeInput, OddTextShowsWithoutHarm)
{
    TForm1 form;
    const QString odd = QStringLiteral("😀👍🏽 e\u0301a\u0308 שלום عربي \u0001\t\u0007 ")
                      + QChar(0xD800) + QStringLiteral(" x ") + QChar(0xDC00) + QStringLiteral(" 終");
    RegisterAndShow(form, odd + QLatin1Char('\n') + odd.repeated(3), 600);  // past the first line's 492 columns
    EXPECT_EQ(form.DotTicker1->ShowStrings().Count(), 2);
    EXPECT_TRUE(form.DotTicker1->ShowActive());
    EXPECT_EQ(form.DotTicker1->ShowIndex(), 1);
}
