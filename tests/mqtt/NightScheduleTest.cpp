/*
 * Checks TNightSchedule and the night field of TSignState: parsing From, Until, brightness and
 * time zone from text or JSON, IsNight() at the exact millisecond of each boundary, and
 * NextChange() stepping from one boundary to the next, including across Berlin's daylight saving
 * changes. Night() builds a schedule the way a command line would, At() turns an ISO 8601 string
 * with an offset into epoch milliseconds, and ErrorOf() captures a TFleetError's message.
 * Changes() walks NextChange() and keeps only the instants where IsNight() flips.
 * ExpectNoMissedChange() then samples every minute against that list, so a boundary NextChange()
 * skipped shows up as a wrong minute.
 */
#include "FleetError.h"
#include "NightSchedule.h"
#include "SignState.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Milliseconds in a minute, the unit At(), IsNight() and NextChange() all work in.
constexpr qint64 Minute = 60000;

// Brightness is always "10" here, and "--night-" is the prefix that FromText() names fields with
// in its errors, as the last two cases of BadNightsAreRefusedNamingTheField show.
TNightSchedule Night(const char* From, const char* Until, const char* Zone)
{
    return TNightSchedule::FromText(QString::fromLatin1(From), QString::fromLatin1(Until), QStringLiteral("10"),
                                    QString::fromLatin1(Zone), QStringLiteral("--night-"));
}

qint64 At(const char* Iso8601)
{
    // The offset in each string (+09:00, +01:00, Z) fixes the instant, so the results do not
    // depend on the machine's own zone.
    const QDateTime time = QDateTime::fromString(QString::fromLatin1(Iso8601), Qt::ISODateWithMs);
    // A string that does not parse fails the test here instead of passing an invalid time's epoch
    // value on to the schedule.
    EXPECT_TRUE(time.isValid()) << Iso8601;
    return time.toMSecsSinceEpoch();
}

// Returns the what() text of a TFleetError thrown by Action, or an empty string if Action throws
// nothing; any other exception type propagates and fails the test.
QString ErrorOf(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const TFleetError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Before, inside and after a night across midnight and one within a day,
// to the millisecond at each end: From is night, Until is day again.
TEST(NightSchedule, IsNightFromFromUntilUntil)
{
    // Until is earlier than From, so this night wraps past midnight: 23:00 to 05:30 the next
    // morning.
    const TNightSchedule acrossMidnight = Night("23:00", "05:30", "Asia/Tokyo");
    const TNightSchedule withinADay = Night("09:00", "17:00", "Asia/Tokyo");
    // Each case holds a reference to one of the two schedules above, which outlive the array.
    const struct {
        const TNightSchedule& Night;
        const char* Time;
        bool IsNight;
    } cases[] = {
        {acrossMidnight, "2026-12-14T22:59:59.999+09:00", false},
        {acrossMidnight, "2026-12-14T23:00:00.000+09:00", true},
        {acrossMidnight, "2026-12-15T00:00:00.000+09:00", true},
        {acrossMidnight, "2026-12-15T05:29:59.999+09:00", true},
        {acrossMidnight, "2026-12-15T05:30:00.000+09:00", false},
        {acrossMidnight, "2026-12-15T12:00:00.000+09:00", false},
        {acrossMidnight, "2026-12-14T14:00:00.000Z", true},       // 23:00 in Tokyo
        {withinADay, "2026-12-14T08:59:59.999+09:00", false},
        {withinADay, "2026-12-14T09:00:00.000+09:00", true},
        {withinADay, "2026-12-14T16:59:59.999+09:00", true},
        {withinADay, "2026-12-14T17:00:00.000+09:00", false},
        {withinADay, "2026-12-14T23:30:00.000+09:00", false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(test.Night.IsNight(At(test.Time)), test.IsNight) << test.Time;
}

// The instants NextChange() gives from Start on, for Days days, where the
// night begins or ends: each [instant, is night from then].
std::vector<std::pair<qint64, bool>> Changes(const TNightSchedule& Night, qint64 Start, int Days)
{
    std::vector<std::pair<qint64, bool>> changes;
    // Seeded from Start, so the first entry recorded is a real flip and not the state already in
    // force.
    bool isNight = Night.IsNight(Start);
    // The window is Days whole days of milliseconds: for 3 days, 3 × 24 × 60 × 60000 = 259,200,000
    // ms after Start.
    for (qint64 at = Night.NextChange(Start); at < Start + Days * 24 * 60 * Minute; at = Night.NextChange(at)) {
        // An instant from NextChange() is recorded only if IsNight() differs there from the last
        // state, so an instant that changes nothing adds no entry.
        if (Night.IsNight(at) != isNight) {
            isNight = !isNight;
            changes.emplace_back(at, isNight);
        }
    }
    return changes;
}

// Every minute of the days after Start is night exactly when the last
// change before it says so: NextChange() misses none.
void ExpectNoMissedChange(const TNightSchedule& Night, qint64 Start, int Days)
{
    const auto changes = Changes(Night, Start, Days);
    bool isNight = Night.IsNight(Start);
    size_t next = 0;
    // Whole minutes only; the millisecond edges are covered by the explicit cases in the tests
    // above.
    for (qint64 at = Start; at < Start + Days * 24 * 60 * Minute; at += Minute) {
        // A change at or before the sampled minute is already in force, matching a night that is
        // night from its From on.
        while (next < changes.size() && changes[next].first <= at)
            isNight = changes[next++].second;
        // ASSERT_EQ returns only from this helper, so the calling test goes on after the first
        // wrong minute.
        ASSERT_EQ(Night.IsNight(at), isNight) << QDateTime::fromMSecsSinceEpoch(at, QTimeZone::utc()).toString(Qt::ISODate).toStdString();
    }
}

TEST(NightSchedule, ChangesAtTheBoundariesExactly)
{
    const TNightSchedule night = Night("23:00", "05:30", "Asia/Tokyo");
    EXPECT_EQ(night.NextChange(At("2026-12-14T12:00:00+09:00")), At("2026-12-14T23:00:00+09:00"));
    EXPECT_EQ(night.NextChange(At("2026-12-14T22:59:59.999+09:00")), At("2026-12-14T23:00:00+09:00"));
    // Asked exactly at 23:00, it gives 05:30 and not 23:00 itself: the next change lies strictly
    // after its argument.
    EXPECT_EQ(night.NextChange(At("2026-12-14T23:00:00+09:00")), At("2026-12-15T05:30:00+09:00"));
    EXPECT_EQ(night.NextChange(At("2026-12-15T04:00:00+09:00")), At("2026-12-15T05:30:00+09:00"));
    EXPECT_EQ(night.NextChange(At("2026-12-15T05:30:00+09:00")), At("2026-12-15T23:00:00+09:00"));
    // Three days from local midnight, minute by minute.
    ExpectNoMissedChange(night, At("2026-12-14T00:00:00+09:00"), 3);
}

// Europe/Berlin's clocks go forward at 02:00 on 29 March 2026 and back at
// 03:00 on 25 October. A night follows the local clock: one that begins in
// the hour skipped begins when the clock jumps past it; one that begins in
// the hour that comes twice begins at its first pass, ends as the clock goes
// back before From and begins again at the second.
TEST(NightSchedule, FollowsTheLocalClockAcrossDaylightSavingTime)
{
    const struct {
        const char* Name;
        const char* From;
        const char* Until;
        const char* Start;
        std::vector<std::pair<const char*, bool>> Changes;
    } cases[] = {
        {"night across the spring change", "23:00", "05:30", "2026-03-28T12:00:00+01:00",
         {{"2026-03-28T23:00:00+01:00", true}, {"2026-03-29T05:30:00+02:00", false}}},
        {"from in the skipped hour", "02:30", "06:00", "2026-03-28T12:00:00+01:00",
         {{"2026-03-29T03:00:00+02:00", true}, {"2026-03-29T06:00:00+02:00", false}}},
        {"night across the autumn change", "23:00", "05:30", "2026-10-24T12:00:00+02:00",
         {{"2026-10-24T23:00:00+02:00", true}, {"2026-10-25T05:30:00+01:00", false}}},
        {"from in the hour that comes twice", "02:30", "06:00", "2026-10-24T12:00:00+02:00",
         {{"2026-10-25T02:30:00+02:00", true}, {"2026-10-25T02:00:00+01:00", false},
          {"2026-10-25T02:30:00+01:00", true}, {"2026-10-25T06:00:00+01:00", false}}},
    };
    // In the twice-met hour case the four changes are 00:30, 01:00, 01:30 and 05:00 UTC: half an
    // hour of night, half an hour of day, then three and a half hours of night.
    for (const auto& test : cases) {
        const TNightSchedule night = Night(test.From, test.Until, "Europe/Berlin");
        std::vector<std::pair<qint64, bool>> expected;
        for (const auto& [time, isNight] : test.Changes)
            expected.emplace_back(At(time), isNight);
        // One day of changes must match exactly, in order and with their states.
        EXPECT_EQ(Changes(night, At(test.Start), 1), expected) << test.Name;
        // Two days, so the following evening's start is also checked.
        ExpectNoMissedChange(night, At(test.Start), 2);
    }
}

TEST(NightSchedule, ReadsAndWritesTheStatesNightField)
{
    const TSignState state = TSignState::FromJson(
        R"({"night": {"from": "23:00", "until": "05:30", "brightness": 10, "timeZone": "Asia/Tokyo"}})");
    ASSERT_TRUE(state.Night);
    EXPECT_EQ(state.Night->From, QTime(23, 0));
    EXPECT_EQ(state.Night->Until, QTime(5, 30));
    EXPECT_EQ(state.Night->Brightness, 10);
    // The zone is kept as its IANA id in a QByteArray.
    EXPECT_EQ(state.Night->TimeZone, QByteArray("Asia/Tokyo"));
    // A state written with ToJson() and parsed back compares equal to the original.
    EXPECT_EQ(TSignState::FromJson(QJsonDocument(state.ToJson()).toJson()), state);
    // Without timeZone the zone is empty; 00:00 to 23:59 and brightness 0, the lower bound, are
    // accepted.
    const TSignState systemZone = TSignState::FromJson(R"({"night": {"from": "00:00", "until": "23:59", "brightness": 0}})");
    EXPECT_TRUE(systemZone.Night->TimeZone.isEmpty());
    // An empty zone is left out of the written JSON, not written as an empty string.
    EXPECT_FALSE(systemZone.ToJson().value(QStringLiteral("night")).toObject().contains(QStringLiteral("timeZone")));
}

// Each names the field at fault.
TEST(NightSchedule, BadNightsAreRefusedNamingTheField)
{
    const struct {
        const char* Payload;
        const char* Message;
    } cases[] = {
        {R"({"night": "23:00-05:30"})", "night: expected an object of from, until, brightness and timeZone"},
        {R"({"night": {"from": "25:00", "until": "05:30", "brightness": 10}})", "night.from: \"25:00\" is not a time: expected HH:MM"},
        {R"({"night": {"from": "23:00", "until": "5:30", "brightness": 10}})", "night.until: \"5:30\" is not a time"},
        {R"({"night": {"from": "23:00", "until": "05:60", "brightness": 10}})", "night.until: \"05:60\" is not a time"},
        {R"({"night": {"from": 23, "until": "05:30", "brightness": 10}})", "night.from: expected a string"},
        {R"({"night": {"from": "23:00", "until": "23:00", "brightness": 10}})", "night.until: the same as night.from"},
        {R"({"night": {"from": "23:00", "until": "05:30", "brightness": 101}})", "night.brightness: expected a whole number from 0 to 100, got 101"},
        {R"({"night": {"from": "23:00", "until": "05:30"}})", "night.brightness: missing"},
        {R"({"night": {"until": "05:30", "brightness": 10}})", "night.from: missing"},
        {R"({"night": {"from": "23:00", "until": "05:30", "brightness": 10, "timeZone": "Mars/Olympus"}})",
         "night.timeZone: \"Mars/Olympus\" is not a time zone"},
        {R"({"night": {"from": "23:00", "until": "05:30", "brightness": 10, "scene": "dark"}})", "night: unknown field \"scene\""},
    };
    for (const auto& bad : cases) {
        const QString message = ErrorOf([&] { TSignState::FromJson(QByteArray(bad.Payload)); });
        // startsWith, because some messages go on past the part checked here, as the full
        // FromText() message below shows.
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(bad.Message))) << bad.Payload << " gave \"" << message.toStdString() << "\"";
    }
    // FromText() errors name the field with the given prefix in place of "night.", and quote bad
    // brightness text in single quotes.
    EXPECT_EQ(ErrorOf([] { TNightSchedule::FromText("23:00", "05:30", "ten", "", "--night-"); }),
              QStringLiteral("--night-brightness: expected a whole number from 0 to 100, got 'ten'"));
    EXPECT_EQ(ErrorOf([] { TNightSchedule::FromText("2300", "05:30", "10", "", "--night-"); }),
              QStringLiteral("--night-from: \"2300\" is not a time: expected HH:MM, 00:00 to 23:59"));
}

} // namespace
