#include "ShowSetup.h"

#include "StringList.h"

void SetUpShow(TDotTicker& Board, const TShowSettings& Settings)
{
    // Colours first: painting builds the empty board with them.
    Board.SetLightColor(Settings.LightColor);
    Board.SetDarkColor(Settings.DarkColor);
    Board.SetBackColor(Settings.BackColor);

    // A font cell of exactly Rows pixels fills the dot rows; the ShowFontH
    // setter sets it only when the row count changes, so it is set here for
    // the default count too.
    TFont& font = Board.Font();
    font.SetName(QStringLiteral("ＭＳ Ｐゴシック"));
    font.SetCharset(SHIFTJIS_CHARSET);
    font.SetColor(clBlack);
    font.SetHeight(Settings.Rows);

    Board.resize(Settings.Width, Board.height());
    Board.SetShowFontH(Settings.Rows);
    // Painting applies the size rules and builds the field of unlit dots.
    // grab() paints a hidden board now, also when the setter above found the
    // row count unchanged and painted nothing.
    Board.grab();

    Board.SetShowStrings(TStringList(Settings.Lines));
    Board.SetShowInterval(Settings.Interval);
}
