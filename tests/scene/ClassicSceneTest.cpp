#include "ClassicScene.h"
#include "ScenePlayer.h"
#include "SceneTestSupport.h"

#include <DotTicker/OffscreenShow.h>

#include <gtest/gtest.h>

using namespace DotTicker;

namespace {

struct ClassicCase
{
    const char* name;
    QStringList lines;
    int columns;
    int rows;
    int spacing;

    friend void PrintTo(const ClassicCase& classic, std::ostream* out) { *out << classic.name; }
};

class ClassicScene : public testing::TestWithParam<ClassicCase>
{
};

// The classic show's lines as a one-zone scene show the classic show's dots
// at every tick, sought to or ticked to.
TEST_P(ClassicScene, ShowsTheClassicShowsDotsFrameForFrame)
{
    const ClassicCase& classic = GetParam();
    constexpr int Interval = 40;
    OffscreenShow show(3 * classic.columns);
    show.setRows(classic.rows);
    show.setInterval(Interval);
    show.setSpacing(classic.spacing);
    show.setLines(classic.lines);
    const Scene scene = classicScene(classic.lines, QSize(classic.columns, classic.rows), Interval, classic.spacing);

    // Past two passes through the lines, and far on.
    ScenePlayer sought(scene);
    ScenePlayer ticked(scene);
    show.seek(0);
    show.start();
    bool lit = false;
    for (qint64 tick = 1; tick <= 400; ++tick) {
        show.tick();
        ticked.advance(Interval);
        lit = lit || DotsText(show.frame(), qRgb(0, 255, 0)).contains(QLatin1Char('#'));
        ASSERT_TRUE(ticked.frame() == show.frame()) << "tick " << tick << "\n"
                                                    << DotsText(ticked.frame(), qRgb(0, 255, 0)).toStdString() << "\n\n"
                                                    << DotsText(show.frame(), qRgb(0, 255, 0)).toStdString();
    }
    EXPECT_TRUE(lit) << "the lines lit no dot";
    for (const qint64 ticks : {1LL, 57LL, 399LL, 36001LL, 123456789LL, 1000000000000LL}) {
        show.seek(ticks);
        sought.seek(ticks * Interval);
        ASSERT_TRUE(sought.frame() == show.frame()) << "seek to " << ticks << "\n"
                                                    << DotsText(sought.frame(), qRgb(0, 255, 0)).toStdString() << "\n\n"
                                                    << DotsText(show.frame(), qRgb(0, 255, 0)).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shows, ClassicScene,
    testing::Values(
        ClassicCase{"japanese-and-latin", {QStringLiteral("電光掲示板 DotTicker"), QStringLiteral("Tokyo 10:42")}, 40, 11, 0},
        // Braces are the lines' own characters, not markup.
        ClassicCase{"spacing-and-braces", {QStringLiteral("a{b}c"), QStringLiteral("i")}, 24, 11, 5},
        // Lines shorter than the board: several on it at once.
        ClassicCase{"short-lines", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, 30, 16, 2},
        ClassicCase{"one-line", {QStringLiteral("Platform 3")}, 50, 12, 0},
        // An empty line shows the first column of the line before it that
        // has one; on the first pass the first line has none before it.
        // Past the 32,767 pixels Qt's raster engine draws correctly: both
        // draw it a window at a time.
        ClassicCase{"long-line", {QStringLiteral("電光掲示板 DotTicker ").repeated(1000)}, 40, 11, 0},
        ClassicCase{"empty-lines", {QString(), QStringLiteral("Hi"), QString(), QString(), QStringLiteral("X")}, 20, 11, 1}));

} // namespace
