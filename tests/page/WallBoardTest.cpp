#include "FleetError.h"
#include "ManualClock.h"
#include "ShowSetup.h"
#include "WallBoard.h"

#include <QJsonArray>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int Width = 96;

QJsonObject SignState(const QJsonObject& More)
{
    QJsonObject state{{QStringLiteral("online"), true},
                      {QStringLiteral("lines"), QJsonArray{QStringLiteral("Tokyo 10:04"), QStringLiteral("Osaka"), QStringLiteral("Kyoto 10:20")}},
                      {QStringLiteral("litColor"), QStringLiteral("#FF8000")},
                      {QStringLiteral("unlitColor"), QStringLiteral("#102040")},
                      {QStringLiteral("gapColor"), QStringLiteral("#000000")},
                      {QStringLiteral("interval"), 50},
                      {QStringLiteral("rows"), 11},
                      {QStringLiteral("looping"), true},
                      {QStringLiteral("running"), true},
                      {QStringLiteral("line"), 0}};
    for (auto field = More.begin(); field != More.end(); ++field)
        state.insert(field.key(), field.value());
    return state;
}

// The sign's own board, set up as the sign sets it up, sought to a position.
std::unique_ptr<TOffscreenShow> SignBoard(qint64 Position)
{
    auto board = std::make_unique<TOffscreenShow>(Width);
    TShowSettings settings;
    settings.Lines = {QStringLiteral("Tokyo 10:04"), QStringLiteral("Osaka"), QStringLiteral("Kyoto 10:20")};
    settings.Width = Width;
    settings.Interval = 50;
    settings.LightColor = 0x0080FF;   // $00BBGGRR
    settings.DarkColor = 0x402010;
    SetUpShow(*board, settings);
    board->ShowStart();
    board->seek(Position);
    return board;
}

QImage SignPicture(qint64 Position)
{
    return SignBoard(Position)->BoardPicture().Image();
}

// In clock mode the wall's picture is the sign's at the clock's position,
// its chain offset included, as the clock moves on.
TEST(WallBoardTest, ClockModeDrawsTheSignsPictureAtTheClocksPosition)
{
    TManualClock clock;
    const qint64 epoch = clock.Now - 1234 * 50 - 20;
    struct TCase
    {
        int ChainOffset;
        qint64 Position;
    } cases[] = {{0, 1234}, {7, 1227}};
    for (const TCase& test : cases) {
        TWallBoard board(Width);
        board.setClock(clock.Function());
        board.ApplyState(SignState({{QStringLiteral("epoch"), QDateTime::fromMSecsSinceEpoch(epoch, QTimeZone::utc()).toString(Qt::ISODateWithMs)},
                                    {QStringLiteral("chainOffset"), test.ChainOffset}}));
        EXPECT_EQ(board.position(), test.Position);
        EXPECT_EQ(board.BoardPicture().Image(), SignPicture(test.Position)) << test.ChainOffset;
        clock.Now += 3 * 50;
        board.Advance();
        EXPECT_EQ(board.BoardPicture().Image(), SignPicture(test.Position + 3)) << test.ChainOffset;
        clock.Now -= 3 * 50;
    }
}

// A sign that counts its own ticks tells only its line: the board starts
// that line when told of it and runs on by the clock.
TEST(WallBoardTest, WithoutClockTheBoardStartsTheReportedLine)
{
    TManualClock clock;
    TWallBoard board(Width);
    board.setClock(clock.Function());
    board.ApplyState(SignState({{QStringLiteral("line"), 2}}));
    EXPECT_EQ(board.currentLine(), 2);

    // The first position that loads line 2 on the sign's own board.
    qint64 lineStart = 1;
    while (SignBoard(lineStart)->currentLine() != 2)
        ASSERT_LT(++lineStart, 100000);
    EXPECT_EQ(board.position(), lineStart);
    EXPECT_EQ(board.BoardPicture().Image(), SignPicture(lineStart));

    clock.Now += 10 * 50;
    board.Advance();
    EXPECT_EQ(board.BoardPicture().Image(), SignPicture(lineStart + 10));

    // A stopped sign's picture stands still.
    board.ApplyState(SignState({{QStringLiteral("line"), 2}, {QStringLiteral("running"), false}}));
    const QImage stopped = board.BoardPicture().Image();
    clock.Now += 10 * 50;
    board.Advance();
    EXPECT_EQ(board.BoardPicture().Image(), stopped);
}

// A state the signs' own reader refuses leaves the board as it was.
TEST(WallBoardTest, AStateTheSignsReaderRefusesChangesNothing)
{
    TManualClock clock;
    TWallBoard board(Width);
    board.setClock(clock.Function());
    board.ApplyState(SignState({{QStringLiteral("line"), 1}}));
    const QImage before = board.BoardPicture().Image();
    const QJsonObject refused[] = {{{QStringLiteral("rows"), 500}},
                                   {{QStringLiteral("litColor"), QStringLiteral("red")}},
                                   {{QStringLiteral("lines"), QStringLiteral("not an array")}},
                                   {{QStringLiteral("interval"), 0}}};
    for (const QJsonObject& fields : refused) {
        EXPECT_THROW(board.ApplyState(SignState(fields)), TFleetError) << fields.keys().constFirst().toStdString();
        EXPECT_EQ(board.BoardPicture().Image(), before);
        EXPECT_EQ(board.rows(), 11);
    }
}

} // namespace
