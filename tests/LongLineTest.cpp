#include "BoardTestSupport.h"

#include <QGuiApplication>
#include <sys/resource.h>

namespace {

QString Repeated(const QString& piece, int times)
{
    QString text;
    text.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

// A line far wider than the glyph picture shows exactly the columns a raster as
// wide as the whole line would hold.
TEST(LongLine, ShowsTheSameColumnsAsOneWideRaster)
{
    TDotTicker board;
    board.resize(30, 33);
    emit qGuiApp->fontDatabaseChanged();  // paints: the picture takes the board's size
    board.Font().SetName(QStringLiteral("ＭＳ Ｐゴシック"));
    board.Font().SetHeight(11);
    board.Font().SetColor(clBlack);
    const QString line = Repeated(QStringLiteral("電光掲示板 TEST ｶﾅ e\u0301 "), 150);
    TStringList lines(QStringList{line, ""});
    board.SetShowStrings(lines);

    // The reference: the same line drawn at once into one raster.
    TBitmap reference;
    reference.Canvas().Font().Assign(board.Font());
    TLineLayout layout;
    layout.SetText(reference.Canvas(), line);
    reference.SetWidth(layout.Width());
    reference.SetHeight(11);
    layout.Draw(reference.Canvas(), 0);
    ASSERT_GT(reference.Width(), 3 * 4096);

    board.ShowStart();
    TTimer& timer = TimerOf(board);
    for (int column = 0; column < reference.Width(); ++column) {
        timer.Fire();
        ASSERT_LE(TDotTickerProbe::Glyph(board).Width(), 4096);
        for (int row = 0; row < 11; ++row) {
            const bool ink = reference.Canvas().Pixel(column, row) != clWhite;
            ASSERT_EQ(CellAt(board.BoardPicture(), 9, row),
                      ExpectedCell(ink ? Dot::Lit : Dot::Unlit, clLime, clTeal, clBlack))
                << "column " << column << " row " << row;
        }
    }
    // The empty line that follows repeats the long line's first column.
    timer.Fire();
    ASSERT_EQ(board.ShowIndex(), 1);
    for (int row = 0; row < 11; ++row) {
        const bool ink = reference.Canvas().Pixel(0, row) != clWhite;
        EXPECT_EQ(CellAt(board.BoardPicture(), 9, row),
                  ExpectedCell(ink ? Dot::Lit : Dot::Unlit, clLime, clTeal, clBlack));
    }
}

TEST(LongLine, AMillionCharactersStayInBoundedMemory)
{
    TDotTicker board;
    board.SetShowFontH(24);
    TStringList lines(QStringList{Repeated(QStringLiteral("電光掲示板TEST"), 100000)});
    board.SetShowStrings(lines);
    board.ShowStart();
    for (int tick = 0; tick < 10; ++tick)
        TimerOf(board).Fire();
    EXPECT_GT(TDotTickerProbe::ColumnCount(board), 10000000);
    EXPECT_LE(TDotTickerProbe::Glyph(board).Width(), 4096);
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's shadow memory is not the board's
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss / 1024, 300) << "peak resident memory in MB";
#endif
}
