#include "ShowState.h"

namespace {

std::string Text(bool value) { return value ? "true" : "false"; }
std::string Text(int value) { return std::to_string(value); }
std::string Text(uint32_t value) { return std::to_string(value); }
std::string Text(const QStringList& lines)
{
    return std::to_string(lines.size()) + " lines \"" + lines.join(QStringLiteral("\" \"")).toStdString() + "\"";
}

template <typename T>
void Compare(std::string& differences, const char* name, const T& board, const T& model)
{
    if (board != model)
        differences += std::string(name) + ": board " + Text(board) + ", model " + Text(model) + "\n";
}

} // namespace

std::string Differences(const TShowState& Board, const TShowState& Model)
{
    std::string differences;
    Compare(differences, "ShowActive", Board.ShowActive, Model.ShowActive);
    Compare(differences, "Ending", Board.Ending, Model.Ending);
    Compare(differences, "TimerEnabled", Board.TimerEnabled, Model.TimerEnabled);
    Compare(differences, "TimerInterval", Board.TimerInterval, Model.TimerInterval);
    Compare(differences, "ShowIndex", Board.ShowIndex, Model.ShowIndex);
    Compare(differences, "Column", Board.Column, Model.Column);
    Compare(differences, "ColumnCount", Board.ColumnCount, Model.ColumnCount);
    Compare(differences, "ShowCount", Board.ShowCount, Model.ShowCount);
    Compare(differences, "ShowLoop", Board.ShowLoop, Model.ShowLoop);
    Compare(differences, "ShowFontH", Board.ShowFontH, Model.ShowFontH);
    Compare(differences, "ShowInterval", Board.ShowInterval, Model.ShowInterval);
    Compare(differences, "LightColor", Board.LightColor, Model.LightColor);
    Compare(differences, "DarkColor", Board.DarkColor, Model.DarkColor);
    Compare(differences, "BackColor", Board.BackColor, Model.BackColor);
    Compare(differences, "Lines", Board.Lines, Model.Lines);
    Compare(differences, "ControlWidth", Board.ControlWidth, Model.ControlWidth);
    Compare(differences, "ControlHeight", Board.ControlHeight, Model.ControlHeight);
    Compare(differences, "PictureWidth", Board.PictureWidth, Model.PictureWidth);
    Compare(differences, "PictureHeight", Board.PictureHeight, Model.PictureHeight);
    Compare(differences, "GlyphHeight", Board.GlyphHeight, Model.GlyphHeight);
    return differences;
}

std::string BrokenInvariants(const TShowState& Board)
{
    std::string broken;
    if (Board.TimerEnabled != Board.ShowActive)
        broken += "the timer's Enabled differs from ShowActive\n";
    if (Board.TimerInterval != Board.ShowInterval)
        broken += "the timer's Interval differs from ShowInterval\n";
    if (Board.PictureHeight != 3 * Board.ShowFontH)
        broken += "the board picture is not 3 × ShowFontH pixels high\n";
    if (Board.GlyphWidth > Board.ColumnCount || (Board.ColumnCount > 0 && Board.GlyphWidth < 1))
        broken += "the glyph picture is wider than the line, or has no columns\n";
    return broken;
}
