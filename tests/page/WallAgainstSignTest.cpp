#include "BrokerConnection.h"
#include "Sign.h"
#include "SignWall.h"
#include "WallBoard.h"

#include <DotTicker/DotMapping.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

constexpr int Columns = 32;
// So long that the sign's own timer never ticks by itself: the test ticks.
constexpr int ShowInterval = 655350;
constexpr int AlertInterval = 40;
constexpr qint64 Epoch = 1797238800000;   // 2026-12-14T09:00:00Z
const QString Prefix = QStringLiteral("dotticker");
const QString SignId = QStringLiteral("p1-north");
const QRgb AlertLit = qRgb(255, 0, 0);

// A headless sign of a fleet, Columns dot columns wide, in colours of its
// own; its broker is never connected to: the test hands it the alert.
TSignOptions FleetSign(std::optional<qint64> SignEpoch, int ChainOffset)
{
    TSignOptions options;
    options.Lines = {QStringLiteral("電光掲示板 DotTicker 12:34"), QStringLiteral("東京")};
    options.Headless = true;
    options.Rows = 11;
    options.Width = 3 * Columns;
    options.Interval = ShowInterval;
    options.LightColor = 0x0080FF;    // $00BBGGRR: #FF8000
    options.DarkColor = 0x402010;
    options.BackColor = 0x101010;
    options.Epoch = SignEpoch;
    options.ChainOffset = ChainOffset;
    options.Broker.emplace();
    options.Broker->Host = QStringLiteral("127.0.0.1");
    options.Broker->Port = 9;
    options.TopicPrefix = Prefix;
    options.SignId = SignId;
    return options;
}

// Longer than the board, so that it scrolls and comes round again; its own
// lit and gap colours, the show's unlit one.
TAlert RedAlert()
{
    TAlert alert;
    alert.Lines = {QStringLiteral("運転見合わせ ALERT")};
    alert.LitColor = AlertLit & 0xFFFFFF;
    alert.GapColor = 0x203040;
    alert.Interval = AlertInterval;
    alert.Seconds = 3600;  // ended by the test
    return alert;
}

// What the LED output sends of a frame: one colour per dot, row by row.
QByteArray Dots(const DotTicker::DotFrame& Frame)
{
    return TDotMapping().Pixels(Frame);
}

// The wall's board shows the sign's LED frame dot for dot, and its picture,
// which goes to the browsers, is the sign's, gaps too; or where they differ.
testing::AssertionResult SameBoard(const TWallBoard& Board, const QByteArray& Led, const QImage& Sign)
{
    const QByteArray wall = Dots(Board.frame());
    const QImage Wall = Board.picture();
    if (wall.size() != Led.size())
        return testing::AssertionFailure() << "the wall has " << wall.size() / 3 << " dots, the sign " << Led.size() / 3;
    if (wall != Led) {
        qsizetype dot = 0;
        while (wall.mid(3 * dot, 3) == Led.mid(3 * dot, 3))
            ++dot;
        return testing::AssertionFailure() << "dot column " << dot % Columns << ", row " << dot / Columns << ": the wall shows #"
                                           << wall.mid(3 * dot, 3).toHex().toStdString() << ", the sign #"
                                           << Led.mid(3 * dot, 3).toHex().toStdString();
    }
    if (Wall != Sign)
        return testing::AssertionFailure() << "the dots agree, the pictures do not";
    return testing::AssertionSuccess();
}

int DotsOf(const QByteArray& Dots, QRgb Color)
{
    int count = 0;
    for (qsizetype i = 0; i + 2 < Dots.size(); i += 3)
        count += qRgb(uchar(Dots[i]), uchar(Dots[i + 1]), uchar(Dots[i + 2])) == Color;
    return count;
}

struct TWallCase
{
    const char* Name;
    std::optional<qint64> SignEpoch;
    int ChainOffset;
    int StateDelay;   // milliseconds from the alert to its state on the wall
};

void PrintTo(const TWallCase& Case, std::ostream* Stream) { *Stream << Case.Name; }

// A sign, and the wall as the page runs it for that sign: the sign's
// published state goes through the wall's reader (fed as the broker feeds
// it), and what the reader relays is drawn on a board as wide as the sign's.
// Both follow the test's clock.
class WallAgainstSign : public testing::TestWithParam<TWallCase>
{
protected:
    WallAgainstSign()
        : FConnection(TBrokerSettings(), QString())
        , FWall(FConnection, Prefix, 3 * Columns, 10)
        , FBoard(3 * Columns)
    {
        QObject::connect(&FWall, &TSignWall::signChanged, [this](const QJsonObject& Message) { FRelayed = Message; });
        FBoard.setClock([this] { return FClock; });
    }

    void StartSign()
    {
        const TWallCase& test = GetParam();
        FSign = std::make_unique<TSign>(FleetSign(test.SignEpoch, test.ChainOffset));
        auto& board = static_cast<TSignShow&>(FSign->Board());
        QObject::connect(&board, &DotTicker::OffscreenShow::presented, [this](const QImage& Picture) { FPicture = Picture; });
        QObject::connect(&board, &DotTicker::OffscreenShow::framePresented,
                         [this](const DotTicker::DotFrame& Frame) { FLed = Dots(Frame); });
        board.setClock([this] { return FClock; });
        // Sought again on the clock above.
        board.SetEpoch(std::nullopt);
        board.SetEpoch(test.SignEpoch);
        board.start();
    }

    // The sign's state, as it goes out now, reaches the wall.
    void Deliver()
    {
        const QByteArray payload = QJsonDocument(FSign->Link()->StateMessage()).toJson(QJsonDocument::Compact);
        emit FConnection.messageReceived(Prefix + QStringLiteral("/sign/") + SignId + QStringLiteral("/state"), payload);
        ASSERT_EQ(FRelayed.value(QStringLiteral("error")).toString(), QString());
        FBoard.ApplyState(FRelayed);
        QCoreApplication::processEvents();
    }

    // Moves the clock on; the sign ticks as its timer would then, and the
    // wall draws a frame.
    void Later(qint64 Milliseconds)
    {
        FClock += Milliseconds;
        FSign->Board().tick();
        FBoard.Advance();
    }

    const TWallBoard& Wall() const
    {
        return FBoard;
    }

    qint64 FClock = Epoch + 1234 * qint64(ShowInterval) + 17;
    TBrokerConnection FConnection;
    TSignWall FWall;
    TWallBoard FBoard;
    std::unique_ptr<TSign> FSign;
    QJsonObject FRelayed;
    QImage FPicture;    // the sign's last picture
    QByteArray FLed;    // and its frame, as its LED output sends it
};

// During an alert the wall shows what the sign's LEDs show, dot for dot: from
// the alert's first frame, as it scrolls and comes round again, however late
// its state reached the wall; once it ends, the show again.
TEST_P(WallAgainstSign, DuringAnAlertTheWallShowsTheSignsFrame)
{
    const TWallCase& test = GetParam();
    StartSign();
    for (int tick = 0; tick < 30; ++tick)
        Later(ShowInterval);
    Deliver();
    if (test.SignEpoch) {
        EXPECT_TRUE(SameBoard(Wall(), FLed, FPicture)) << "the show in step with a clock, before the alert";
    }

    Later(3);
    FSign->ShowAlert(RedAlert());
    QCoreApplication::processEvents();
    ASSERT_GT(DotsOf(FLed, AlertLit), 0) << "the alert is on the sign";
    if (test.StateDelay > 0)
        Later(test.StateDelay);
    Deliver();
    EXPECT_TRUE(SameBoard(Wall(), FLed, FPicture)) << "as the alert's state arrives";

    // Within a column, on its boundary, columns on, and round the alert's text again.
    for (const qint64 step : {qint64(1), qint64(AlertInterval - 5), qint64(7 * AlertInterval + 13), qint64(150 * AlertInterval)}) {
        Later(step);
        EXPECT_TRUE(SameBoard(Wall(), FLed, FPicture)) << step << " ms later";
    }
    // The sign says its state again (the line on show changed): the wall goes on as before.
    Deliver();
    Later(AlertInterval);
    EXPECT_TRUE(SameBoard(Wall(), FLed, FPicture)) << "after the same alert's state came again";

    Later(4567);
    FSign->EndAlert();
    QCoreApplication::processEvents();
    Deliver();
    EXPECT_EQ(DotsOf(Dots(Wall().frame()), AlertLit), 0) << "the alert has gone from the wall";
    if (test.SignEpoch) {
        EXPECT_TRUE(SameBoard(Wall(), FLed, FPicture)) << "the show back where the clock says";
        Later(3 * qint64(ShowInterval) + 1);
        EXPECT_TRUE(SameBoard(Wall(), FLed, FPicture)) << "the show going on";
    }
}

INSTANTIATE_TEST_SUITE_P(Page, WallAgainstSign, testing::Values(
    TWallCase{"OnItsOwnTimer", std::nullopt, 0, 0},
    TWallCase{"InStepWithAClock", Epoch, 0, 0},
    TWallCase{"FurtherAlongARow", Epoch, 25, 0},
    TWallCase{"StateArrivingLate", std::nullopt, 0, 130}));

} // namespace
