#include "FleetError.h"
#include "ManualClock.h"
#include "ShowSetup.h"
#include "WallBoard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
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

const QStringList Lines = {QStringLiteral("Tokyo 10:04"), QStringLiteral("Osaka"), QStringLiteral("Kyoto 10:20")};

// The sign's own board, set up as the sign sets it up, sought to a position.
std::unique_ptr<DotTicker::OffscreenShow> SignBoard(qint64 Position, const QStringList& Lines = ::Lines, int Rows = 11)
{
    auto board = std::make_unique<DotTicker::OffscreenShow>(Width);
    TShowSettings settings;
    settings.Lines = Lines;
    settings.Width = Width;
    settings.Rows = Rows;
    settings.Interval = 50;
    settings.LightColor = 0x0080FF;   // $00BBGGRR
    settings.DarkColor = 0x402010;
    SetUpShow(*board, settings);
    board->start();
    board->seek(Position);
    return board;
}

QImage SignPicture(qint64 Position)
{
    return SignBoard(Position)->picture();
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
        EXPECT_EQ(board.picture(), SignPicture(test.Position)) << test.ChainOffset;
        clock.Now += 3 * 50;
        board.Advance();
        EXPECT_EQ(board.picture(), SignPicture(test.Position + 3)) << test.ChainOffset;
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
    EXPECT_EQ(board.picture(), SignPicture(lineStart));

    clock.Now += 10 * 50;
    board.Advance();
    EXPECT_EQ(board.picture(), SignPicture(lineStart + 10));

    // A stopped sign's picture stands still.
    board.ApplyState(SignState({{QStringLiteral("line"), 2}, {QStringLiteral("running"), false}}));
    const QImage stopped = board.picture();
    clock.Now += 10 * 50;
    board.Advance();
    EXPECT_EQ(board.picture(), stopped);
}

// The wall shows a sign at its brightness, each colour byte scaled and
// rounded as its LEDs get it; a new brightness leaves the show where it is.
TEST(WallBoardTest, PictureAtTheSignsBrightness)
{
    TManualClock clock;
    TWallBoard board(Width);
    board.setClock(clock.Function());
    board.ApplyState(SignState({{QStringLiteral("line"), 1}}));
    const QImage full = board.picture().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(board.Picture().convertToFormat(QImage::Format_RGB32), full) << "no brightness given is full brightness";
    const qint64 position = board.position();

    for (const int percent : {50, 10, 0, 100}) {
        board.ApplyState(SignState({{QStringLiteral("line"), 1}, {QStringLiteral("brightness"), percent}}));
        EXPECT_EQ(board.position(), position) << percent << " %";
        QImage expected = full;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb pixel = expected.pixel(x, y);
                const auto dim = [percent](int Value) { return static_cast<int>(std::lround(Value * percent / 100.0)); };
                expected.setPixel(x, y, qRgb(dim(qRed(pixel)), dim(qGreen(pixel)), dim(qBlue(pixel))));
            }
        }
        EXPECT_EQ(board.Picture().convertToFormat(QImage::Format_RGB32), expected) << percent << " %";
    }
    // The sign's lit orange #FF8000 at 50 % is #804000, its unlit #102040 #081020.
    board.ApplyState(SignState({{QStringLiteral("line"), 1}, {QStringLiteral("brightness"), 50}}));
    const QImage dimmed = board.Picture();
    QList<QRgb> colours;
    for (int y = 0; y < dimmed.height(); ++y)
        for (int x = 0; x < dimmed.width(); ++x)
            if (!colours.contains(dimmed.pixel(x, y) & 0xFFFFFF))
                colours.append(dimmed.pixel(x, y) & 0xFFFFFF);
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(colours, (QList<QRgb>{0x000000, 0x081020, 0x804000}));

    // At night, by the board's clock, the night's brightness.
    const QJsonObject night{{QStringLiteral("from"), QStringLiteral("23:00")}, {QStringLiteral("until"), QStringLiteral("05:30")},
                            {QStringLiteral("brightness"), 0}, {QStringLiteral("timeZone"), QStringLiteral("Asia/Tokyo")}};
    const struct {
        const char* Time;
        bool Dark;
    } times[] = {{"2026-12-14T22:59:59.999+09:00", false}, {"2026-12-14T23:00:00+09:00", true},
                 {"2026-12-15T05:29:59.999+09:00", true}, {"2026-12-15T05:30:00+09:00", false}};
    for (const auto& time : times) {
        clock.Now = QDateTime::fromString(QString::fromLatin1(time.Time), Qt::ISODateWithMs).toMSecsSinceEpoch();
        board.ApplyState(SignState({{QStringLiteral("line"), 1}, {QStringLiteral("night"), night}}));
        const QImage picture = board.Picture().convertToFormat(QImage::Format_RGB32);
        QImage black(picture.size(), QImage::Format_RGB32);
        black.fill(Qt::black);
        EXPECT_EQ(picture == black, time.Dark) << time.Time;
    }
}

// A state the signs' own reader refuses leaves the board as it was.
TEST(WallBoardTest, AStateTheSignsReaderRefusesChangesNothing)
{
    TManualClock clock;
    TWallBoard board(Width);
    board.setClock(clock.Function());
    board.ApplyState(SignState({{QStringLiteral("line"), 1}}));
    const QImage before = board.picture();
    const QJsonObject refused[] = {{{QStringLiteral("rows"), 500}},
                                   {{QStringLiteral("litColor"), QStringLiteral("red")}},
                                   {{QStringLiteral("lines"), QStringLiteral("not an array")}},
                                   {{QStringLiteral("interval"), 0}},
                                   // Beyond what the wall draws, though the signs' reader takes it.
                                   {{QStringLiteral("lines"), QJsonArray::fromStringList(QStringList(TWallBoard::LineCountLimit + 1, QStringLiteral("x")))}},
                                   {{QStringLiteral("lines"), QJsonArray{QString(TWallBoard::CharacterLimit / 2, QLatin1Char('x')),
                                                                         QString(TWallBoard::CharacterLimit / 2 + 1, QLatin1Char('x'))}}},
                                   {{QStringLiteral("alert"), QString(TWallBoard::CharacterLimit + 1, QLatin1Char('x'))}},
                                   {{QStringLiteral("alert"), QStringLiteral("x")},
                                    {QStringLiteral("alertState"), QJsonObject{{QStringLiteral("lines"), QJsonArray{QStringLiteral("x")}},
                                                                               {QStringLiteral("rows"), 500}}}},
                                   {{QStringLiteral("alert"), QStringLiteral("x")},
                                    {QStringLiteral("alertState"),
                                     QJsonObject{{QStringLiteral("lines"),
                                                  QJsonArray::fromStringList(QStringList(TWallBoard::LineCountLimit + 1, QStringLiteral("x")))}}}},
                                   {{QStringLiteral("alert"), QStringLiteral("x")},
                                    {QStringLiteral("alertState"),
                                     QJsonObject{{QStringLiteral("lines"), QJsonArray{QString(TWallBoard::CharacterLimit + 1, QLatin1Char('x'))}}}}}};
    for (const QJsonObject& fields : refused) {
        EXPECT_THROW(board.ApplyState(SignState(fields)), TFleetError) << QJsonDocument(fields).toJson().left(80).toStdString();
        EXPECT_EQ(board.picture(), before);
        EXPECT_EQ(board.rows(), 11);
    }
}

// A state of an older sign holds only its alert's text: the board shows it
// as a sign shows an alert, from when the state arrived (its first letter at
// the left edge, the board full of it), in the show's colours and speed, and
// the show again once it ends.
TEST(WallBoardTest, AnOlderSignsAlertTextFillsTheBoardFromItsArrival)
{
    TManualClock clock;
    TWallBoard board(Width);
    board.setClock(clock.Function());
    board.ApplyState(SignState({{QStringLiteral("line"), 1}}));
    const QStringList alert = {QStringLiteral("運転見合わせ")};
    board.ApplyState(SignState({{QStringLiteral("line"), 1}, {QStringLiteral("alert"), alert.first()}}));
    EXPECT_EQ(board.picture(), SignBoard(Width / 3, alert)->picture());
    clock.Now += 3 * 50;
    board.Advance();
    EXPECT_EQ(board.picture(), SignBoard(Width / 3 + 3, alert)->picture());

    board.ApplyState(SignState({{QStringLiteral("line"), 0}, {QStringLiteral("alert"), QString()}}));
    EXPECT_EQ(board.lines(), Lines);
    EXPECT_EQ(board.picture(), SignPicture(1));
}

// A state whose line is far along long lines costs the wall a seek, not a
// tick per column on the way (each tick presents a picture, so the pictures
// presented count the work); a later state of the same show with another
// line moves the board to the nearest place that line is loaded, as cheaply.
TEST(WallBoardTest, ALineFarAheadCostsASeekNotATickPerColumn)
{
    const QStringList lines = {QStringLiteral("Tokyo 10:04 ").repeated(400), QStringLiteral("Osaka 10:12 ").repeated(400),
                               QStringLiteral("Kyoto")};
    static constexpr int Rows = 100;
    TManualClock clock;
    TWallBoard board(Width);
    board.setClock(clock.Function());
    int presented = 0;
    QObject::connect(&board, &DotTicker::OffscreenShow::presented, [&presented] { ++presented; });
    const auto state = [&lines](int Line) {
        return SignState({{QStringLiteral("lines"), QJsonArray::fromStringList(lines)}, {QStringLiteral("rows"), Rows},
                          {QStringLiteral("line"), Line}});
    };
    // Whether Position is the first of line Line: the sign's own board loads it there and not a column before.
    const auto startsLine = [&lines](qint64 Position, int Line) {
        return SignBoard(Position, lines, Rows)->currentLine() == Line && SignBoard(Position - 1, lines, Rows)->currentLine() != Line;
    };

    board.ApplyState(state(2));
    EXPECT_LE(presented, 8);
    EXPECT_TRUE(startsLine(board.position(), 2)) << board.position();
    EXPECT_EQ(board.picture(), SignBoard(board.position(), lines, Rows)->picture());

    // The sign goes on to line 0 of the next pass while the board is still on line 2 (short).
    const qint64 lineTwo = board.position();
    clock.Now += 3 * 50;
    board.Advance();
    presented = 0;
    board.ApplyState(state(0));
    EXPECT_LE(presented, 8);
    EXPECT_GT(board.position(), lineTwo);
    EXPECT_TRUE(startsLine(board.position(), 0)) << board.position();

    // A sign behind the board: back to the start of its line, not on to the next pass's.
    presented = 0;
    board.ApplyState(state(2));
    EXPECT_LE(presented, 8);
    EXPECT_EQ(board.position(), lineTwo);
}

} // namespace
