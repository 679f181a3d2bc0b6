#include "ShowSetup.h"

void SetUpShow(DotTicker::OffscreenShow& Board, const TShowSettings& Settings)
{
    // Colours first: painting builds the empty board with them.
    Board.setLitColor(QColor::fromRgb(ColorToQRgb(Settings.LightColor)));
    Board.setUnlitColor(QColor::fromRgb(ColorToQRgb(Settings.DarkColor)));
    Board.setGapColor(QColor::fromRgb(ColorToQRgb(Settings.BackColor)));

    // A font cell of exactly Rows pixels fills the dot rows; the rows' setter
    // sets it only when the row count changes, so it is set here for the
    // default count too.
    TFont& font = Board.font();
    font.SetName(FaceName(Settings.Font));
    font.SetCharset(SHIFTJIS_CHARSET);
    font.SetColor(clBlack);
    font.SetHeight(Settings.Rows);

    Board.setWidth(Settings.Width);
    Board.setRows(Settings.Rows);
    // The field of unlit dots in the colours above, also when the setters
    // found the width and the rows unchanged and painted nothing.
    Board.clear();

    Board.setSpacing(Settings.Spacing);
    Board.setLines(Settings.Lines);
    Board.engine().setInterval(std::chrono::milliseconds(Settings.Interval));
}

QString FaceName(const QString& Font)
{
    return Font.isEmpty() ? QStringLiteral("ＭＳ Ｐゴシック") : Font;
}
