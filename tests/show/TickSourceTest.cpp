#include <DotTicker/Show.h>
#include <DotTicker/TickSource.h>

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using DotTicker::Show;

namespace {

// A tick source that writes down what the show tells it.
class RecordingTicks : public DotTicker::TickSource
{
public:
    void setRunning(bool running) override { told.push_back(running ? "run" : "stop"); }
    void setInterval(std::chrono::milliseconds interval) override
    {
        told.push_back("every " + std::to_string(interval.count()) + " ms");
    }
    std::vector<std::string> told;
};

} // namespace

// The show has no timer: it tells its source when ticks are to come and how
// far apart, and moves only when ticked.
TEST(TickSource, IsToldWhenAndHowOftenToTick)
{
    TFont font;
    Show show(font);
    RecordingTicks ticks;
    show.setTickSource(&ticks);
    EXPECT_EQ(ticks.told, (std::vector<std::string>{"every 100 ms", "stop"})) << "what the show is now";

    ticks.told.clear();
    show.start();
    EXPECT_FALSE(show.running()) << "without lines the show does not start";
    show.setLines({QStringLiteral("A")});
    show.start();
    show.setInterval(std::chrono::milliseconds(4'000'000'000));
    show.stop();
    show.setInterval(0);  // ignored
    EXPECT_EQ(ticks.told, (std::vector<std::string>{"stop", "run", "every 4000000000 ms", "stop"}));
    EXPECT_EQ(show.interval(), std::numeric_limits<int>::max());

    // Only tick() moves it; a stopped show not even then.
    EXPECT_EQ(show.position(), 0);
    show.tick();
    EXPECT_EQ(show.position(), 0);
    show.start();
    show.tick();
    show.tick();
    EXPECT_EQ(show.position(), 2);

    // A source replaced is stopped; none leaves the show to tick() and seek().
    RecordingTicks other;
    show.setTickSource(&other);
    EXPECT_EQ(ticks.told.back(), "stop");
    EXPECT_EQ(other.told, (std::vector<std::string>{"every 4000000000 ms", "run"}));
    show.setTickSource(nullptr);
    EXPECT_EQ(other.told.back(), "stop");
    show.seek(10);
    EXPECT_EQ(show.position(), 10);
}
