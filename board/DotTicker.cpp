#include "DotTicker.h"

#include <QGuiApplication>
#include <algorithm>

namespace {

// The widest glyph picture: longer lines are drawn a window at a time.
constexpr int GlyphWindowWidth = 4096;

} // namespace

TDotTicker::TDotTicker(QWidget* AOwner)
    : TCustomPanel(AOwner)
{
    resize(300, height());
    resize(width(), 34);

    FBoard = std::make_unique<TBitmap>();
    FGlyph = std::make_unique<TBitmap>();
    FTimer = new TTimer(this);
    FShowStrings = std::make_unique<TStringList>();

    // The glyph picture keeps a white brush for life: every resize and every
    // line is drawn on white, which stands for an unlit dot.
    FGlyph->Canvas().SetBrushColor(clWhite);
    FGlyph->Canvas().FillRect(FGlyph->Canvas().ClipRect());

    FTimer->SetEnabled(false);
    FTimer->SetInterval(FShowInterval);
    FTimer->SetOnTimer([this](TObject* Sender) { TimerTick(Sender); });

    FBoard->SetWidth(width());
    FBoard->SetHeight(3 * FShowFontH);
    FBoard->Canvas().SetBrushColor(FBackColor);
    FBoard->Canvas().FillRect(FBoard->Canvas().ClipRect());

    // A change of the installed fonts repaints the board at once.
    connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, &TDotTicker::WMFontChange);
}

TDotTicker::~TDotTicker()
{
    FShowStrings.reset();
    FBoard.reset();
    FGlyph.reset();
    delete FTimer;  // stops it
    FTimer = nullptr;
}

TColor TDotTicker::LightColor() const { return FLightColor; }

void TDotTicker::SetLightColor(TColor Value)
{
    if (Value == FLightColor)
        return;
    FLightColor = Value;
}

TColor TDotTicker::DarkColor() const { return FDarkColor; }

void TDotTicker::SetDarkColor(TColor Value)
{
    if (Value == FDarkColor)
        return;
    FDarkColor = Value;
}

TColor TDotTicker::BackColor() const { return FBackColor; }

void TDotTicker::SetBackColor(TColor Value)
{
    if (Value == FBackColor)
        return;
    FBackColor = Value;
}

TStrings& TDotTicker::ShowStrings() { return *FShowStrings; }

void TDotTicker::SetShowStrings(const TStrings& Value)
{
    FShowStrings->Assign(Value);
    FShowCount = FShowStrings->Count();
    FShowIndex = -1;
}

int TDotTicker::ShowIndex() const { return FShowIndex; }

void TDotTicker::SetShowIndex(int Value)
{
    if (Value < 0 || Value >= FShowStrings->Count() || Value == FShowIndex)
        return;
    FShowIndex = Value;
}

int TDotTicker::ShowCount() const { return FShowCount; }

bool TDotTicker::ShowActive() const { return FShowActive; }

uint32_t TDotTicker::ShowInterval() const { return FShowInterval; }

void TDotTicker::SetShowInterval(uint32_t Value)
{
    if (Value == 0 || Value == FShowInterval)
        return;
    FShowInterval = Value;
    FTimer->SetInterval(Value);
}

int TDotTicker::ShowFontH() const { return FShowFontH; }

void TDotTicker::SetShowFontH(int Value)
{
    if (Value == FShowFontH || Value < 1)
        return;
    FShowFontH = Value;
    Font().SetHeight(Value);
    resize(width(), 3 * Value);
    FBoard->SetHeight(height());
    FBoardValid = false;
    Paint();
}

bool TDotTicker::ShowLoop() const { return FShowLoop; }

void TDotTicker::SetShowLoop(bool Value)
{
    if (Value == FShowLoop)
        return;
    FShowLoop = Value;
    if (FEnding) {
        FEnding = false;
        NextLine();
    }
}

const TBitmap& TDotTicker::BoardPicture() const { return *FBoard; }

void TDotTicker::ShowClear()
{
    FBoardValid = true;
    FBoard->Canvas().SetBrushColor(FBackColor);
    FBoard->Canvas().FillRect(FBoard->Canvas().ClipRect());
    for (int column = 0; column <= width() / 3 + 1; ++column)
        DrawDarkColumn(column);
    Canvas().Draw(0, 0, *FBoard);
}

void TDotTicker::DrawDarkColumn(int Column)
{
    TCanvas& canvas = FBoard->Canvas();
    const int x = 3 * Column;
    for (int row = 0; row < FShowFontH; ++row) {
        const int y = 3 * row;
        canvas.SetPixel(x + 1, y + 1, FDarkColor);
        canvas.SetPixel(x + 1, y + 2, FDarkColor);
        canvas.SetPixel(x + 2, y + 1, FDarkColor);
        canvas.SetPixel(x + 2, y + 2, FDarkColor);
    }
}

void TDotTicker::Paint()
{
    TCustomPanel::Paint();
    // The control is a whole number of dot columns wide, at least one.
    if (FBoard->Width() != width()) {
        const int rounded = 3 * (width() / 3);
        resize(rounded > 0 ? rounded : 3, height());
        FBoard->SetWidth(width());
        FBoardValid = false;
    }
    if (height() != 3 * FShowFontH)
        resize(width(), 3 * FShowFontH);
    if (FBoardValid)
        Canvas().Draw(0, 0, *FBoard);
    else
        ShowClear();
}

void TDotTicker::WMFontChange()
{
    Paint();
}

void TDotTicker::ShowStart()
{
    if (FEnding) {
        FEnding = false;
        NextLine();
    }
    if (FShowActive)
        return;
    FShowActive = true;
    // The timer follows ShowActive as the handler leaves it, which may have
    // stopped the show again, or failed.
    const auto finish = [this] {
        FTimer->SetEnabled(FShowActive);
        FEnding = false;
    };
    if (FShowStrings->Count() == 0) {
        FShowActive = false;
    } else if (const auto handler = OnShowActive) {
        try {
            handler(this, FShowActive);
        } catch (...) {
            finish();
            throw;
        }
    }
    finish();
}

void TDotTicker::ShowStop()
{
    FShowActive = false;
    FTimer->SetEnabled(false);
    if (const auto handler = OnShowActive)
        handler(this, FShowActive);
}

void TDotTicker::ShowEnd()
{
    // One blank column more than the board holds clears it completely.
    FGlyph->SetWidth(width() / 3 + 1);
    if (FGlyph->Height() == 0)
        FGlyph->SetHeight(FShowFontH);  // no line loaded yet: blank rows to read
    FColumnCount = FGlyph->Width();
    FGlyph->Canvas().FillRect(FGlyph->Canvas().ClipRect());
    FGlyphLeft = 0;
    FShowIndex = -1;
    FColumn = -1;
    FEnding = true;
}

void TDotTicker::NextLine()
{
    if (FEnding || FShowStrings->Count() == 0) {
        ShowStop();
        return;
    }
    ++FShowIndex;
    if (FShowIndex >= FShowStrings->Count()) {
        FShowIndex = 0;
        if (!FShowLoop) {
            ShowEnd();
            return;
        }
        if (const auto handler = OnLineEof)
            handler(this);
    }
    if (const auto handler = OnLineNext)
        handler(this, FShowIndex);
    if (FEnding)
        return;  // a handler ended the show: the blank columns are in place

    const QString line = FShowStrings->Strings(FShowIndex);
    // An empty line keeps the first column of the previous one: bring it back
    // if a window further on is showing.
    if (FGlyphLeft != 0)
        DrawGlyphWindow(0);
    TCanvas& glyph = FGlyph->Canvas();
    glyph.Font().Assign(Font());
    FLine.SetText(glyph, line);
    FColumnCount = std::max(1, FLine.Width());
    FGlyph->SetWidth(std::min(FColumnCount, GlyphWindowWidth));
    FGlyph->SetHeight(FShowFontH);
    FLine.Draw(glyph, 0);
    FColumn = -1;
}

void TDotTicker::DrawGlyphWindow(int Left)
{
    FGlyphLeft = Left;
    TCanvas& glyph = FGlyph->Canvas();
    glyph.FillRect(glyph.ClipRect());
    FLine.Draw(glyph, Left);
}

void TDotTicker::TimerTick(TObject*)
{
    ++FColumn;
    if (FColumn >= FColumnCount) {
        NextLine();
        ++FColumn;
        if (!FShowActive)
            return;
    }
    if (FColumn >= FGlyphLeft + FGlyph->Width() && FColumn < FColumnCount)
        DrawGlyphWindow(FColumn);  // the next window of a long line
    FLastX = FBoard->Width() - 3;
    TCanvas& board = FBoard->Canvas();
    const TCanvas& glyph = FGlyph->Canvas();
    board.Draw(-3, 0, *FBoard);
    for (int row = 0; row < FShowFontH; ++row) {
        const bool lit = glyph.Pixel(FColumn - FGlyphLeft, row) != clWhite;
        const int x0 = FLastX;
        const int y0 = 3 * row;
        // The dot square: a lit dot keeps its bottom-right pixel dark.
        board.SetPixel(x0 + 1, y0 + 1, lit ? FLightColor : FDarkColor);
        board.SetPixel(x0 + 1, y0 + 2, lit ? FLightColor : FDarkColor);
        board.SetPixel(x0 + 2, y0 + 1, lit ? FLightColor : FDarkColor);
        board.SetPixel(x0 + 2, y0 + 2, FDarkColor);
        // The gap pixels along the cell's left and top.
        board.SetPixel(x0, y0, FBackColor);
        board.SetPixel(x0, y0 + 1, FBackColor);
        board.SetPixel(x0, y0 + 2, FBackColor);
        board.SetPixel(x0 + 1, y0, FBackColor);
        board.SetPixel(x0 + 2, y0, FBackColor);
    }
    Canvas().Draw(0, 0, *FBoard);
}
