#include "ShowSetup.h"
#include "Sign.h"
#include "SignShow.h"

#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

constexpr int Columns = 20;
// So long that the show's own timer never ticks by itself: the test ticks.
constexpr int ShowInterval = 655350;
constexpr int AlertInterval = 40;
constexpr qint64 Epoch = 1797238800000;   // 2026-12-14T09:00:00Z
const QRgb ShowLit = qRgb(0, 255, 0);
const QRgb AlertLit = qRgb(255, 0, 0);

QStringList ShowLines()
{
    return {QStringLiteral("電光掲示板 DotTicker 12:34"), QStringLiteral("東京")};
}

TAlert RedAlert(const QString& Text = QStringLiteral("ALERT TEST"))
{
    TAlert alert;
    alert.Lines = {Text};
    alert.LitColor = AlertLit & 0xFFFFFF;
    alert.Interval = AlertInterval;
    alert.Seconds = 3600;  // ended by the test
    return alert;
}

// The options of a headless sign of a fleet, Columns dot columns wide,
// without LED outputs. Its broker is never connected to: the test hands it
// the alerts.
TSignOptions FleetSign(std::optional<qint64> SignEpoch, int ChainOffset)
{
    TSignOptions options;
    options.Lines = ShowLines();
    options.Headless = true;
    options.Rows = 11;
    options.Width = 3 * Columns;
    options.Interval = ShowInterval;
    options.Epoch = SignEpoch;
    options.ChainOffset = ChainOffset;
    options.Broker.emplace();
    options.Broker->Host = QStringLiteral("127.0.0.1");
    options.Broker->Port = 9;
    options.TopicPrefix = QStringLiteral("dotticker");
    options.SignId = QStringLiteral("p1-north");
    return options;
}

// A sign of FleetSign(SignEpoch, ChainOffset) on the given clock, started.
std::unique_ptr<TSign> StartedSign(const qint64& Clock, std::optional<qint64> SignEpoch = std::nullopt, int ChainOffset = 0)
{
    auto sign = std::make_unique<TSign>(FleetSign(SignEpoch, ChainOffset));
    auto& board = static_cast<TSignShow&>(sign->Board());
    board.setClock([&Clock] { return Clock; });
    // Sought again on the clock above.
    board.SetEpoch(std::nullopt);
    board.SetEpoch(SignEpoch);
    board.start();
    return sign;
}

QImage Picture(TSign& Sign)
{
    return Sign.Board().picture().copy();
}

// The board a sign of FleetSign shows Position ticks into Lines, lit in Lit.
QImage ShowPicture(const QStringList& Lines, QRgb Lit, qint64 Position)
{
    DotTicker::OffscreenShow show;
    TShowSettings settings = FleetSign(std::nullopt, 0);
    settings.Lines = Lines;
    SetUpShow(show, settings);
    show.setLitColor(QColor(Lit));
    show.seek(Position);
    return show.picture().copy();
}

// The alert's picture Columns ticks in: its first column at the board's left edge, the board full.
QImage AlertPicture(const TAlert& Alert, qint64 Ticks = 0)
{
    return ShowPicture(Alert.Lines, AlertLit, Columns + Ticks);
}

// Two board pictures are the same, or the first dot column where they differ.
testing::AssertionResult SamePicture(const QImage& Actual, const QImage& Expected)
{
    if (Actual == Expected)
        return testing::AssertionSuccess();
    if (Actual.size() != Expected.size())
        return testing::AssertionFailure() << "a picture of " << Actual.width() << " × " << Actual.height() << " pixels, not "
                                           << Expected.width() << " × " << Expected.height();
    int column = 0;
    while (Actual.copy(3 * column, 0, 3, Actual.height()) == Expected.copy(3 * column, 0, 3, Expected.height()))
        ++column;
    return testing::AssertionFailure() << "the pictures differ from dot column " << column << " of " << Actual.width() / 3;
}

int PixelsOf(const QImage& Picture, QRgb Color)
{
    int count = 0;
    for (int y = 0; y < Picture.height(); ++y)
        for (int x = 0; x < Picture.width(); ++x)
            count += (Picture.pixel(x, y) & 0xFFFFFF) == (Color & 0xFFFFFF);
    return count;
}

struct TAlertCase
{
    const char* Name;
    std::optional<qint64> SignEpoch;
    int ChainOffset;
};

void PrintTo(const TAlertCase& Case, std::ostream* Stream) { *Stream << Case.Name; }

class AlertOnASign : public testing::TestWithParam<TAlertCase>
{
};

// The alert is on the board the moment it arrives, in its own colours and
// speed: nothing of the show's line is left, the alert's first letter stands
// at the left edge and its text fills the board, and it scrolls on from
// there. When it ends the show comes back where the clock says, in step with
// one, else where it stood, in its own colours.
TEST_P(AlertOnASign, FillsTheBoardAtOnceAndTheShowComesBack)
{
    const TAlertCase& test = GetParam();
    qint64 clock = Epoch + 1234 * qint64(ShowInterval) + 17;
    const auto sign = StartedSign(clock, test.SignEpoch, test.ChainOffset);
    for (int tick = 0; tick < 30; ++tick) {
        clock += ShowInterval;
        sign->Board().tick();
    }
    const QImage before = Picture(*sign);
    const qint64 positionBefore = sign->Board().position();
    ASSERT_GT(PixelsOf(before, ShowLit), 0) << "the show's line is on the board";

    clock += 3;
    sign->ShowAlert(RedAlert());
    const QImage expected = AlertPicture(RedAlert());
    ASSERT_GT(PixelsOf(expected.copy(0, 0, 3, expected.height()), AlertLit), 0) << "the alert's first column is lit";
    EXPECT_EQ(PixelsOf(Picture(*sign), ShowLit), 0) << "dots of the show's line are left";
    EXPECT_TRUE(SamePicture(Picture(*sign), expected)) << "right after the alert arrived";
    QCoreApplication::processEvents();
    EXPECT_TRUE(SamePicture(Picture(*sign), expected)) << "once the events are handled";

    // It scrolls at its own speed.
    for (int tick = 1; tick <= 5; ++tick) {
        clock += AlertInterval;
        sign->Board().tick();
        ASSERT_TRUE(SamePicture(Picture(*sign), AlertPicture(RedAlert(), tick))) << "tick " << tick << " of the alert";
    }

    clock += 4567;
    sign->EndAlert();
    QCoreApplication::processEvents();
    if (!test.SignEpoch) {
        EXPECT_EQ(sign->Board().position(), positionBefore);
        EXPECT_TRUE(SamePicture(Picture(*sign), before)) << "the show where it stood";
        sign->Board().tick();
        EXPECT_TRUE(SamePicture(Picture(*sign), ShowPicture(ShowLines(), ShowLit, positionBefore + 1)));
    } else {
        const qint64 position = (clock - Epoch) / ShowInterval - test.ChainOffset;
        EXPECT_EQ(sign->Board().position(), position);
        EXPECT_TRUE(SamePicture(Picture(*sign), ShowPicture(ShowLines(), ShowLit, position))) << "the show where the clock says";
    }
}

INSTANTIATE_TEST_SUITE_P(Sign, AlertOnASign, testing::Values(
    TAlertCase{"OnItsOwnTimer", std::nullopt, 0},
    TAlertCase{"InStepWithAClock", Epoch, 0},
    TAlertCase{"FurtherAlongARow", Epoch, 25}));

// A later alert replaces the one on show at once, from its own first letter;
// the show then comes back where it stood before the first.
TEST(SignAlert, ALaterAlertReplacesTheFirstAtOnce)
{
    qint64 clock = Epoch;
    const auto sign = StartedSign(clock);
    for (int tick = 0; tick < 12; ++tick)
        sign->Board().tick();
    const QImage before = Picture(*sign);

    sign->ShowAlert(RedAlert());
    for (int tick = 0; tick < 7; ++tick) {
        clock += AlertInterval;
        sign->Board().tick();
    }
    clock += 11;
    const TAlert second = RedAlert(QStringLiteral("運転見合わせ"));
    sign->ShowAlert(second);
    EXPECT_TRUE(SamePicture(Picture(*sign), AlertPicture(second)));

    sign->EndAlert();
    EXPECT_TRUE(SamePicture(Picture(*sign), before));
    EXPECT_EQ(sign->Board().position(), 12);
}

// Signs of one clock show one picture of an alert: its clock starts at the
// column of its own interval in which it arrived, so signs that get it a few
// milliseconds apart in that column agree, whatever their show was doing,
// and a sign further along a row shows it from its own left edge too.
TEST(SignAlert, SignsOfOneClockShowTheSamePicture)
{
    qint64 clock = Epoch + 4321 * qint64(ShowInterval);
    const auto first = StartedSign(clock, Epoch);
    const auto further = StartedSign(clock, Epoch, 25);
    const auto ownTimer = StartedSign(clock);
    for (int tick = 0; tick < 9; ++tick)
        ownTimer->Board().tick();
    ASSERT_NE(Picture(*first), Picture(*further));

    clock = (clock / AlertInterval + 3) * AlertInterval + 2;
    first->ShowAlert(RedAlert());
    clock += 30;
    further->ShowAlert(RedAlert());
    clock += 7;
    ownTimer->ShowAlert(RedAlert());
    for (int tick = 0; tick < 60; ++tick) {
        ASSERT_TRUE(SamePicture(Picture(*further), Picture(*first))) << "tick " << tick;
        ASSERT_TRUE(SamePicture(Picture(*ownTimer), Picture(*first))) << "tick " << tick;
        clock += AlertInterval;
        for (TSign* sign : {first.get(), further.get(), ownTimer.get()})
            sign->Board().tick();
    }
    EXPECT_TRUE(SamePicture(Picture(*first), AlertPicture(RedAlert(), 60)));
}

} // namespace
