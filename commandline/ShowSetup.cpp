#include "ShowSetup.h"

#include <DotTicker/StringList.h>

void SetUpShow(TOffscreenShow& Board, const TShowSettings& Settings)
{
    // Colours first: painting builds the empty board with them.
    Board.SetLightColor(Settings.LightColor);
    Board.SetDarkColor(Settings.DarkColor);
    Board.SetBackColor(Settings.BackColor);

    // A font cell of exactly Rows pixels fills the dot rows; the ShowFontH
    // setter sets it only when the row count changes, so it is set here for
    // the default count too.
    TFont& font = Board.Font();
    font.SetName(FaceName(Settings.Font));
    font.SetCharset(SHIFTJIS_CHARSET);
    font.SetColor(clBlack);
    font.SetHeight(Settings.Rows);

    Board.setWidth(Settings.Width);
    Board.SetShowFontH(Settings.Rows);
    // The field of unlit dots in the colours above, also when the setters
    // found the width and the rows unchanged and painted nothing.
    Board.ShowClear();

    Board.SetShowStrings(TStringList(Settings.Lines));
    Board.SetShowInterval(Settings.Interval);
}

QString FaceName(const QString& Font)
{
    return Font.isEmpty() ? QStringLiteral("ＭＳ Ｐゴシック") : Font;
}
