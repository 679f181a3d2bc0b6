#include "ApplySignState.h"
#include "ShowSetup.h"

#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

constexpr int Columns = 24;
constexpr int Interval = 50;
constexpr qint64 Epoch = 1797238800000;   // 2026-12-14T09:00:00Z

// A sign's show as the sign sets it up before its state, on the given clock.
std::unique_ptr<TSignShow> MakeShow(const qint64& Clock)
{
    auto show = std::make_unique<TSignShow>();
    TShowSettings settings;
    settings.Width = 3 * Columns;
    SetUpShow(*show, settings);
    show->setClock([&Clock] { return Clock; });
    return show;
}

// A state in step with a clock, every field given but the chain offset and the font.
TSignState ClockState()
{
    TSignState state;
    state.Lines = QStringList{QStringLiteral("電光掲示板 DotTicker 12:34"), QStringLiteral("Tokyo")};
    state.LitColor = 0xFF8000;
    state.UnlitColor = 0x102040;
    state.GapColor = 0x000000;
    state.Interval = Interval;
    state.Rows = 11;
    state.Looping = true;
    state.Running = true;
    state.Epoch = Epoch;
    return state;
}

TSignState Changed(const std::function<void(TSignState&)>& Change)
{
    TSignState state = ClockState();
    Change(state);
    return state;
}

QImage Picture(const TSignShow& Show)
{
    return Show.picture();
}

// On a clock, a show given a new state shows at once what a show given only
// that state shows, whatever it showed before, and goes on alike: its
// picture is a function of the state and the time. The page's wall, which
// starts a board from the state a sign publishes, draws the sign's picture
// because of it.
TEST(ApplySignState, OnAClockThePictureIsTheStatesWhateverCameBefore)
{
    struct TCase
    {
        const char* Name;
        TSignState Before;
        TSignState After;
    } cases[] = {
        {"colours", ClockState(), Changed([](TSignState& State) {
             State.LitColor = 0xFF0000;
             State.UnlitColor = 0x202020;
             State.GapColor = 0x404040;
         })},
        {"lines", ClockState(), Changed([](TSignState& State) { State.Lines = QStringList{QStringLiteral("次は 新宿")}; })},
        {"rows", ClockState(), Changed([](TSignState& State) { State.Rows = 16; })},
        {"interval", ClockState(), Changed([](TSignState& State) { State.Interval = 30; })},
        {"font", ClockState(), Changed([](TSignState& State) { State.Font = QStringLiteral("DejaVu Serif"); })},
        {"font no longer given", Changed([](TSignState& State) { State.Font = QStringLiteral("DejaVu Serif"); }), ClockState()},
        {"chain offset", ClockState(), Changed([](TSignState& State) { State.ChainOffset = 7; })},
        {"spacing", ClockState(), Changed([](TSignState& State) { State.Spacing = 9; })},
        {"spacing no longer given", Changed([](TSignState& State) { State.Spacing = 9; }), ClockState()},
        {"epoch", ClockState(), Changed([](TSignState& State) { State.Epoch = Epoch + 987; })},
        {"onto a clock", Changed([](TSignState& State) { State.Epoch.reset(); }), ClockState()},
    };
    for (const TCase& test : cases) {
        qint64 clock = Epoch + 1234 * Interval + 17;
        const auto show = MakeShow(clock);
        DotTicker::applySignState(*show, test.Before);
        show->start();
        for (int tick = 0; tick < 5; ++tick) {
            clock += Interval;
            show->tick();
        }
        clock += 3;
        DotTicker::applySignState(*show, test.After);
        const auto fresh = MakeShow(clock);
        DotTicker::applySignState(*fresh, test.After);
        EXPECT_TRUE(Picture(*show) == Picture(*fresh)) << test.Name;
        QCoreApplication::processEvents();
        EXPECT_TRUE(Picture(*show) == Picture(*fresh)) << test.Name << ", once the events are handled";
        fresh->start();
        clock += 2 * Interval;
        show->tick();
        fresh->tick();
        EXPECT_EQ(show->position(), fresh->position()) << test.Name;
        EXPECT_TRUE(Picture(*show) == Picture(*fresh)) << test.Name << ", two columns on";
    }
}

// The state's spacing goes to the show; a state without one puts back the
// sign's default, none.
TEST(ApplySignState, SpacingOrNone)
{
    qint64 clock = Epoch;
    const auto show = MakeShow(clock);
    DotTicker::applySignState(*show, Changed([](TSignState& State) { State.Spacing = 9; }));
    EXPECT_EQ(show->spacing(), 9);
    DotTicker::applySignState(*show, ClockState());
    EXPECT_EQ(show->spacing(), 0);
}

} // namespace
