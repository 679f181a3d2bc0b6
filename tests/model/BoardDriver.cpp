#include "BoardDriver.h"

#include "../DotTickerProbe.h"

#include <DotTicker/StringList.h>

#include <QGuiApplication>
#include <QTest>

namespace {

TTimer& TimerOf(const TDotTicker& board)
{
    return *board.findChild<TTimer*>();
}

} // namespace

TBoardDriver::TBoardDriver()
    : FBoard(new TDotTicker(&FWindow))
{
    // Room for every size a sequence gives the board, so that a paint request
    // always reaches it.
    FWindow.resize(1000, 400);
    FBoard->Font().SetName(QStringLiteral("ＭＳ Ｐゴシック"));
    FWindow.show();
    if (!QTest::qWaitForWindowExposed(&FWindow))
        throw std::runtime_error("the board's window was never exposed");
    for (int event = 0; event < BoardEventCount; ++event)
        Bind(static_cast<TBoardEvent>(event));
}

void TBoardDriver::Apply(const TAction& Action)
{
    TDotTicker& board = *FBoard;
    const int64_t value = Action.Value;
    switch (Action.Kind) {
    case TActionKind::ShowStart: board.ShowStart(); break;
    case TActionKind::ShowStop: board.ShowStop(); break;
    case TActionKind::ShowEnd: board.ShowEnd(); break;
    case TActionKind::ShowClear: board.ShowClear(); break;
    case TActionKind::Tick: TimerOf(board).Fire(); break;
    case TActionKind::Paint: board.repaint(); break;
    case TActionKind::FontChange: emit qGuiApp->fontDatabaseChanged(); break;
    case TActionKind::Resize: board.resize(static_cast<int>(value), static_cast<int>(Action.Height)); break;
    case TActionKind::SetLightColor: board.SetLightColor(static_cast<TColor>(value)); break;
    case TActionKind::SetDarkColor: board.SetDarkColor(static_cast<TColor>(value)); break;
    case TActionKind::SetBackColor: board.SetBackColor(static_cast<TColor>(value)); break;
    case TActionKind::SetShowIndex: board.SetShowIndex(static_cast<int>(value)); break;
    case TActionKind::SetShowInterval: board.SetShowInterval(static_cast<uint32_t>(value)); break;
    case TActionKind::SetShowFontH: board.SetShowFontH(static_cast<int>(value)); break;
    case TActionKind::SetShowLoop: board.SetShowLoop(value != 0); break;
    case TActionKind::SetShowStrings: board.SetShowStrings(TStringList(Action.Lines)); break;
    case TActionKind::SetOwnStrings: board.SetShowStrings(board.ShowStrings()); break;
    case TActionKind::AddLine: board.ShowStrings().Add(Action.Lines.value(0)); break;
    case TActionKind::InsertLine: board.ShowStrings().Insert(static_cast<int>(value), Action.Lines.value(0)); break;
    case TActionKind::DeleteLine: board.ShowStrings().Delete(static_cast<int>(value)); break;
    case TActionKind::ClearLines: board.ShowStrings().Clear(); break;
    case TActionKind::AssignLines: board.ShowStrings().Assign(TStringList(Action.Lines)); break;
    case TActionKind::AssignOwnLines: board.ShowStrings().Assign(board.ShowStrings()); break;
    case TActionKind::AssignHandler: Bind(Action.Event); break;
    case TActionKind::UnassignHandler: Unbind(Action.Event); break;
    }
}

void TBoardDriver::Arm(TBoardEvent Event, const TAction& Action)
{
    FReactions[static_cast<int>(Event)].push_back(Action);
}

TShowState TBoardDriver::State()
{
    TDotTicker& board = *FBoard;
    TShowState state;
    state.ShowActive = board.ShowActive();
    state.Ending = TDotTickerProbe::Ending(board);
    state.TimerEnabled = TimerOf(board).Enabled();
    state.TimerInterval = TimerOf(board).Interval();
    state.ShowIndex = board.ShowIndex();
    state.Column = TDotTickerProbe::Column(board);
    state.ColumnCount = TDotTickerProbe::ColumnCount(board);
    state.ShowCount = board.ShowCount();
    state.ShowLoop = board.ShowLoop();
    state.ShowFontH = board.ShowFontH();
    state.ShowInterval = board.ShowInterval();
    state.LightColor = board.LightColor();
    state.DarkColor = board.DarkColor();
    state.BackColor = board.BackColor();
    for (int i = 0; i < board.ShowStrings().Count(); ++i)
        state.Lines.append(board.ShowStrings().Strings(i));
    state.ControlWidth = board.width();
    state.ControlHeight = board.height();
    state.PictureWidth = board.BoardPicture().Width();
    state.PictureHeight = board.BoardPicture().Height();
    state.GlyphWidth = TDotTickerProbe::Glyph(board).Width();
    state.GlyphHeight = TDotTickerProbe::Glyph(board).Height();
    return state;
}

const TDotTicker& TBoardDriver::Board() const { return *FBoard; }

void TBoardDriver::BeginStep() { FEvents.clear(); }

const std::vector<std::string>& TBoardDriver::Events() const { return FEvents; }

void TBoardDriver::Bind(TBoardEvent Event)
{
    switch (Event) {
    case TBoardEvent::LineNext:
        FBoard->OnLineNext = [this](TObject* sender, int index) { Raised(TBoardEvent::LineNext, sender, index); };
        break;
    case TBoardEvent::LineEof:
        FBoard->OnLineEof = [this](TObject* sender) { Raised(TBoardEvent::LineEof, sender, 0); };
        break;
    case TBoardEvent::ShowActive:
        FBoard->OnShowActive = [this](TObject* sender, bool active) { Raised(TBoardEvent::ShowActive, sender, active); };
        break;
    }
}

void TBoardDriver::Unbind(TBoardEvent Event)
{
    switch (Event) {
    case TBoardEvent::LineNext: FBoard->OnLineNext = nullptr; break;
    case TBoardEvent::LineEof: FBoard->OnLineEof = nullptr; break;
    case TBoardEvent::ShowActive: FBoard->OnShowActive = nullptr; break;
    }
}

void TBoardDriver::Raised(TBoardEvent Event, TObject* Sender, int Argument)
{
    std::string record = EventRecord(Event, Argument, FBoard->ShowIndex(), FBoard->ShowActive());
    if (Sender != FBoard)
        record += " from a sender that is not the board";
    FEvents.push_back(record);
    auto& reactions = FReactions[static_cast<int>(Event)];
    if (reactions.empty())
        return;
    const TAction reaction = reactions.front();
    reactions.pop_front();
    Apply(reaction);
}
