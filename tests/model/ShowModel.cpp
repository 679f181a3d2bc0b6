#include "ShowModel.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The board's list rejects an index outside 0 … Limit.
void CheckIndex(int64_t index, qsizetype limit)
{
    if (index < 0 || index > limit)
        throw std::out_of_range("no line " + std::to_string(index));
}

} // namespace

TShowModel::TShowModel(const TFont& BoardFont)
{
    FFont.Assign(BoardFont);
}

void TShowModel::Apply(const TAction& Action)
{
    TShowState& state = FState;
    const int64_t value = Action.Value;
    switch (Action.Kind) {
    case TActionKind::ShowStart: ShowStart(); break;
    case TActionKind::ShowStop: ShowStop(); break;
    case TActionKind::ShowEnd: ShowEnd(); break;
    case TActionKind::ShowClear: FPictureRebuilt = true; break;
    case TActionKind::Tick: Tick(); break;
    case TActionKind::Paint:
        // A control without area gets no paint request.
        if (state.ControlWidth > 0 && state.ControlHeight > 0)
            Paint();
        break;
    case TActionKind::FontChange:
        // The board answers a font change by painting at once, whatever its size.
        Paint();
        break;
    case TActionKind::Resize:
        state.ControlWidth = static_cast<int>(value);
        state.ControlHeight = static_cast<int>(Action.Height);
        FPaintedLast = false;
        break;
    case TActionKind::SetLightColor: state.LightColor = static_cast<TColor>(value); break;
    case TActionKind::SetDarkColor: state.DarkColor = static_cast<TColor>(value); break;
    case TActionKind::SetBackColor: state.BackColor = static_cast<TColor>(value); break;
    case TActionKind::SetShowIndex:
        if (value >= 0 && value < state.Lines.size())
            state.ShowIndex = static_cast<int>(value);
        break;
    case TActionKind::SetShowInterval:
        if (value != 0) {
            state.ShowInterval = static_cast<uint32_t>(value);
            state.TimerInterval = state.ShowInterval;
        }
        break;
    case TActionKind::SetShowFontH: SetShowFontH(static_cast<int>(value)); break;
    case TActionKind::SetShowLoop: SetShowLoop(value != 0); break;
    case TActionKind::SetShowStrings:
        state.Lines = Action.Lines;
        state.ShowCount = state.Lines.size();
        state.ShowIndex = -1;
        break;
    case TActionKind::SetOwnStrings:
        state.ShowCount = state.Lines.size();
        state.ShowIndex = -1;
        break;
    case TActionKind::AddLine: state.Lines.append(Action.Lines.value(0)); break;
    case TActionKind::InsertLine:
        CheckIndex(value, state.Lines.size());
        state.Lines.insert(value, Action.Lines.value(0));
        break;
    case TActionKind::DeleteLine:
        CheckIndex(value, state.Lines.size() - 1);
        state.Lines.removeAt(value);
        break;
    case TActionKind::ClearLines: state.Lines.clear(); break;
    case TActionKind::AssignLines: state.Lines = Action.Lines; break;
    case TActionKind::AssignOwnLines: break;
    case TActionKind::AssignHandler: FAssigned[static_cast<int>(Action.Event)] = true; break;
    case TActionKind::UnassignHandler: FAssigned[static_cast<int>(Action.Event)] = false; break;
    }
}

void TShowModel::Arm(TBoardEvent Event, const TAction& Action)
{
    FReactions[static_cast<int>(Event)].push_back(Action);
}

TShowState TShowModel::State() const
{
    TShowState state = FState;
    state.GlyphWidth = FGlyph.Width();
    state.GlyphHeight = FGlyph.Height();
    return state;
}

void TShowModel::BeginStep()
{
    FEvents.clear();
    FDrawn.reset();
    FPictureRebuilt = false;
    FPaintedLast = false;
}

const std::vector<std::string>& TShowModel::Events() const { return FEvents; }

const std::optional<TDrawnColumn>& TShowModel::Drawn() const { return FDrawn; }

bool TShowModel::PictureRebuilt() const { return FPictureRebuilt; }

bool TShowModel::PaintedLast() const { return FPaintedLast; }

bool TShowModel::GlyphCurrent() const { return FGlyphCurrent; }

int TShowModel::TickErrors() const { return FTickErrors; }

// A start after an end begins again with the first line; a start of a stopped
// show with lines turns it on; the timer follows ShowActive as the handler of
// OnShowActive(true) leaves it, also when the handler fails.
void TShowModel::ShowStart()
{
    if (FState.Ending) {
        FState.Ending = false;
        NextLine();
    }
    if (FState.ShowActive)
        return;
    FState.ShowActive = true;
    const auto finish = [this] {
        FState.TimerEnabled = FState.ShowActive;
        FState.Ending = false;
    };
    if (FState.Lines.isEmpty()) {
        FState.ShowActive = false;
    } else {
        try {
            Raise(TBoardEvent::ShowActive, FState.ShowActive);
        } catch (const std::out_of_range&) {
            finish();
            throw;
        }
    }
    finish();
}

void TShowModel::ShowStop()
{
    FState.ShowActive = false;
    FState.TimerEnabled = false;
    Raise(TBoardEvent::ShowActive, FState.ShowActive);
}

// A blank line one column wider than the board; the next line feed after it
// stops the show. A glyph picture without rows gets the board's rows, so that
// the blank columns read white.
void TShowModel::ShowEnd()
{
    FGlyph.SetWidth(FState.ControlWidth / 3 + 1);
    if (FGlyph.Height() == 0)
        FGlyph.SetHeight(FState.ShowFontH);
    FState.ColumnCount = FGlyph.Width();
    FGlyph.Canvas().FillRect(FGlyph.Canvas().ClipRect());
    FState.ShowIndex = -1;
    FState.Column = -1;
    FState.Ending = true;
}

void TShowModel::NextLine()
{
    if (FState.Ending || FState.Lines.isEmpty()) {
        ShowStop();
        return;
    }
    ++FState.ShowIndex;
    if (FState.ShowIndex >= FState.Lines.size()) {
        FState.ShowIndex = 0;
        if (!FState.ShowLoop) {
            ShowEnd();
            return;
        }
        Raise(TBoardEvent::LineEof, 0);
        // A handler that ended the show at the wrap loads no line.
        if (FState.Ending)
            return;
    }
    Raise(TBoardEvent::LineNext, FState.ShowIndex);
    // A handler that ended the show has already put the blank line in place.
    if (FState.Ending)
        return;

    TCanvas& glyph = FGlyph.Canvas();
    glyph.Font().Assign(FFont);
    CheckIndex(FState.ShowIndex, FState.Lines.size() - 1);
    const QString line = FState.Lines.at(FState.ShowIndex);
    FState.ColumnCount = std::max(1, glyph.TextWidth(line));
    FGlyph.SetWidth(FState.ColumnCount);
    FGlyph.SetHeight(FState.ShowFontH);
    glyph.TextOut(0, 0, line);
    FState.Column = -1;
    FGlyphCurrent = true;
}

// A tick comes only while the timer is enabled; an error ends it.
void TShowModel::Tick()
{
    if (!FState.TimerEnabled)
        return;
    try {
        TimerTick();
    } catch (const std::out_of_range&) {
        ++FTickErrors;
    }
}

void TShowModel::TimerTick()
{
    ++FState.Column;
    if (FState.Column >= FState.ColumnCount) {
        NextLine();
        ++FState.Column;
        if (!FState.ShowActive)
            return;
    }
    TDrawnColumn drawn;
    drawn.X = FState.PictureWidth - 3;
    drawn.LightColor = FState.LightColor;
    drawn.DarkColor = FState.DarkColor;
    drawn.BackColor = FState.BackColor;
    // A glyph pixel that is not pure white lights its dot; outside the glyph
    // picture the read gives $FFFFFFFF, which lights it too.
    for (int row = 0; row < FState.ShowFontH; ++row)
        drawn.Lit.push_back(FGlyph.Canvas().Pixel(FState.Column, row) != clWhite);
    FDrawn = drawn;
}

// The control becomes a whole number of dot columns wide, at least one, when
// the picture's width differs from it, and 3 × ShowFontH high.
void TShowModel::Paint()
{
    if (FState.PictureWidth != FState.ControlWidth) {
        FState.ControlWidth = std::max(3, 3 * (FState.ControlWidth / 3));
        FState.PictureWidth = FState.ControlWidth;
    }
    if (FState.ControlHeight != 3 * FState.ShowFontH)
        FState.ControlHeight = 3 * FState.ShowFontH;
    FPictureRebuilt = true;
    FPaintedLast = true;
}

void TShowModel::SetShowFontH(int Value)
{
    if (Value == FState.ShowFontH || Value < 1)
        return;
    FState.ShowFontH = Value;
    FFont.SetHeight(Value);
    FState.ControlHeight = 3 * Value;
    FState.PictureHeight = FState.ControlHeight;
    FGlyphCurrent = false;
    Paint();
}

// A change of ShowLoop cancels a pending end and feeds the next line at once.
void TShowModel::SetShowLoop(bool Value)
{
    if (Value == FState.ShowLoop)
        return;
    FState.ShowLoop = Value;
    if (FState.Ending) {
        FState.Ending = false;
        NextLine();
    }
}

void TShowModel::Raise(TBoardEvent Event, int Argument)
{
    const int event = static_cast<int>(Event);
    if (!FAssigned[event])
        return;
    FEvents.push_back(EventRecord(Event, Argument, FState.ShowIndex, FState.ShowActive));
    if (FReactions[event].empty())
        return;
    const TAction reaction = FReactions[event].front();
    FReactions[event].pop_front();
    Apply(reaction);
}
