#include "DotShow.h"

#include <QGuiApplication>
#include <algorithm>
#include <limits>

namespace {

// The widest glyph picture: longer lines are drawn a window at a time.
constexpr int GlyphWindowWidth = 4096;

QColor ToQColor(TColor color)
{
    return QColor::fromRgb(ColorToQRgb(color));
}

TColor ToTColor(const QColor& color)
{
    return QRgbToColor(color.rgb());
}

bool IsSystemColor(TColor color)
{
    return color & 0xFF000000;
}

} // namespace

TDotShow::TDotShow(QObject* Owner, int Width)
    : FOwner(Owner)
{
    FBoard = std::make_unique<TBitmap>();
    FGlyph = std::make_unique<TBitmap>();
    FTimer = new TTimer(Owner);
    FShowStrings = std::make_unique<TStringList>();

    // The glyph picture keeps a white brush for life: every resize and every
    // line is drawn on white, which stands for an unlit dot.
    FGlyph->Canvas().SetBrushColor(clWhite);
    FGlyph->Canvas().FillRect(FGlyph->Canvas().ClipRect());

    FTimer->SetEnabled(false);
    FTimer->SetInterval(FShowInterval);
    FTimer->SetOnTimer([this](TObject* Sender) { TimerTick(Sender); });

    FBoard->SetWidth(Width);
    FBoard->SetHeight(3 * FShowFontH);
    FBoard->Canvas().SetBrushColor(FBackColor);
    FBoard->Canvas().FillRect(FBoard->Canvas().ClipRect());

    // A change of the installed fonts repaints the board at once.
    QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, Owner, [this] { WMFontChange(); });
    FShowStrings->OnChange = [this] { PropertyChanged(TShowProperty::Lines); };
}

TDotShow::~TDotShow()
{
    FShowStrings.reset();
    FBoard.reset();
    FGlyph.reset();
    delete FTimer;  // stops it
    FTimer = nullptr;
}

TColor TDotShow::LightColor() const { return FLightColor; }

void TDotShow::SetLightColor(TColor Value)
{
    if (Value == FLightColor)
        return;
    FLightColor = Value;
    PropertyChanged(TShowProperty::LitColor);
}

TColor TDotShow::DarkColor() const { return FDarkColor; }

void TDotShow::SetDarkColor(TColor Value)
{
    if (Value == FDarkColor)
        return;
    FDarkColor = Value;
    PropertyChanged(TShowProperty::UnlitColor);
}

TColor TDotShow::BackColor() const { return FBackColor; }

void TDotShow::SetBackColor(TColor Value)
{
    if (Value == FBackColor)
        return;
    FBackColor = Value;
    PropertyChanged(TShowProperty::GapColor);
}

TStrings& TDotShow::ShowStrings() { return *FShowStrings; }

const TStrings& TDotShow::ShowStrings() const { return *FShowStrings; }

void TDotShow::SetShowStrings(const TStrings& Value)
{
    FShowStrings->Assign(Value);
    FShowCount = FShowStrings->Count();
    MoveShowIndex(-1);
}

int TDotShow::ShowIndex() const { return FShowIndex; }

void TDotShow::SetShowIndex(int Value)
{
    if (Value < 0 || Value >= FShowStrings->Count() || Value == FShowIndex)
        return;
    MoveShowIndex(Value);
}

int TDotShow::ShowCount() const { return FShowCount; }

bool TDotShow::ShowActive() const { return FShowActive; }

uint32_t TDotShow::ShowInterval() const { return FShowInterval; }

void TDotShow::SetShowInterval(uint32_t Value)
{
    if (Value == 0 || Value == FShowInterval)
        return;
    FShowInterval = Value;
    FTimer->SetInterval(Value);
    PropertyChanged(TShowProperty::Interval);
}

int TDotShow::ShowFontH() const { return FShowFontH; }

void TDotShow::SetShowFontH(int Value)
{
    // The picture, 3 pixels a row, stays within 32,767 pixels (see the header).
    if (Value == FShowFontH || Value < 1 || Value > 32767 / 3)
        return;
    FShowFontH = Value;
    LineFont().SetHeight(Value);
    FitRows(Value);
    FBoard->SetHeight(3 * Value);
    FBoardValid = false;
    Paint();
    PropertyChanged(TShowProperty::Rows);
}

bool TDotShow::ShowLoop() const { return FShowLoop; }

void TDotShow::SetShowLoop(bool Value)
{
    if (Value == FShowLoop)
        return;
    FShowLoop = Value;
    PropertyChanged(TShowProperty::Looping);
    if (FEnding) {
        FEnding = false;
        NextLine();
    }
}

const TBitmap& TDotShow::BoardPicture() const { return *FBoard; }

void TDotShow::ShowClear()
{
    FBoardValid = true;
    FBoard->Canvas().SetBrushColor(FBackColor);
    FBoard->Canvas().FillRect(FBoard->Canvas().ClipRect());
    for (int column = 0; column <= BoardWidth() / 3 + 1; ++column)
        DrawDarkColumn(column);
    Present();
}

void TDotShow::DrawDarkColumn(int Column)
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

void TDotShow::WMFontChange()
{
    Paint();
}

void TDotShow::ShowStart()
{
    if (FEnding) {
        FEnding = false;
        NextLine();
    }
    if (FShowActive)
        return;
    // The timer follows ShowActive as the handler leaves it, which may have
    // stopped the show again, or failed.
    const auto finish = [this] {
        FTimer->SetEnabled(FShowActive);
        FEnding = false;
    };
    // Without lines the show does not start.
    if (FShowStrings->Count() != 0) {
        FShowActive = true;
        PropertyChanged(TShowProperty::Running);
        try {
            RaiseShowActive();
        } catch (...) {
            finish();
            throw;
        }
    }
    finish();
}

void TDotShow::ShowStop()
{
    const bool wasActive = FShowActive;
    FShowActive = false;
    FTimer->SetEnabled(false);
    if (wasActive)
        PropertyChanged(TShowProperty::Running);
    RaiseShowActive();
}

void TDotShow::ShowEnd()
{
    // One blank column more than the board holds clears it completely.
    FGlyph->SetWidth(BoardWidth() / 3 + 1);
    if (FGlyph->Height() == 0)
        FGlyph->SetHeight(FShowFontH);  // no line loaded yet: blank rows to read
    FColumnCount = FGlyph->Width();
    FGlyph->Canvas().FillRect(FGlyph->Canvas().ClipRect());
    FGlyphLeft = 0;
    FColumn = -1;
    FEnding = true;
    MoveShowIndex(-1);
}

void TDotShow::NextLine()
{
    if (FEnding || FShowStrings->Count() == 0) {
        ShowStop();
        return;
    }
    if (FShowIndex + 1 < FShowStrings->Count()) {
        MoveShowIndex(FShowIndex + 1);
    } else {
        // Past the last line: wrap to the first, or run empty.
        if (!FShowLoop) {
            ShowEnd();
            return;
        }
        MoveShowIndex(0);
        RaiseLineEof();
        if (FEnding)
            return;  // a handler ended the show at the wrap: no line is loaded
    }
    RaiseLineNext();
    if (FEnding)
        return;  // a handler ended the show: the blank columns are in place

    const QString line = FShowStrings->Strings(FShowIndex);
    // An empty line keeps the first column of the previous one: bring it back
    // if a window further on is showing.
    if (FGlyphLeft != 0)
        DrawGlyphWindow(0);
    TCanvas& glyph = FGlyph->Canvas();
    glyph.Font().Assign(LineFont());
    // Only white is unlit in the glyph picture. A theme whose window text is
    // white would light nothing, so a system colour that resolves to white
    // inks black; a white the program chose itself stays unlit.
    if (IsSystemColor(glyph.Font().Color()) && ColorToRGB(glyph.Font().Color()) == clWhite)
        glyph.Font().SetColor(clBlack);
    FLine.SetText(glyph, line);
    FColumnCount = std::max(1, FLine.Width());
    FGlyph->SetWidth(std::min(FColumnCount, GlyphWindowWidth));
    FGlyph->SetHeight(FShowFontH);
    FLine.Draw(glyph, 0);
    FColumn = -1;
}

void TDotShow::DrawGlyphWindow(int Left)
{
    FGlyphLeft = Left;
    TCanvas& glyph = FGlyph->Canvas();
    glyph.FillRect(glyph.ClipRect());
    FLine.Draw(glyph, Left);
}

void TDotShow::TimerTick(TObject*)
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
    Present();
}

void TDotShow::MoveShowIndex(int Value)
{
    if (Value == FShowIndex)
        return;
    FShowIndex = Value;
    PropertyChanged(TShowProperty::CurrentLine);
}

void TDotShow::RaiseLineNext()
{
    const int index = FShowIndex;
    if (const auto handler = OnLineNext)
        handler(FOwner, index);
    LineStarted(index);
}

void TDotShow::RaiseLineEof()
{
    if (const auto handler = OnLineEof)
        handler(FOwner);
    LinesWrapped();
}

void TDotShow::RaiseShowActive()
{
    const bool active = FShowActive;
    if (const auto handler = OnShowActive)
        handler(FOwner, active);
    RunningReported(active);
}

QColor TDotShow::litColor() const { return ToQColor(FLightColor); }
QColor TDotShow::unlitColor() const { return ToQColor(FDarkColor); }
QColor TDotShow::gapColor() const { return ToQColor(FBackColor); }

void TDotShow::setLitColor(const QColor& color)
{
    if (color.isValid())
        SetLightColor(ToTColor(color));
}

void TDotShow::setUnlitColor(const QColor& color)
{
    if (color.isValid())
        SetDarkColor(ToTColor(color));
}

void TDotShow::setGapColor(const QColor& color)
{
    if (color.isValid())
        SetBackColor(ToTColor(color));
}

QStringList TDotShow::lines() const
{
    QStringList lines;
    lines.reserve(FShowStrings->Count());
    for (int i = 0; i < FShowStrings->Count(); ++i)
        lines.append(FShowStrings->Strings(i));
    return lines;
}

void TDotShow::setLines(const QStringList& lines)
{
    SetShowStrings(TStringList(lines));
}

int TDotShow::interval() const
{
    return int(std::min<uint32_t>(FShowInterval, std::numeric_limits<int>::max()));
}

void TDotShow::setInterval(int milliseconds)
{
    if (milliseconds >= 1)
        SetShowInterval(uint32_t(milliseconds));
}


int TDotShow::currentLine() const { return ShowIndex(); }
void TDotShow::setCurrentLine(int index) { SetShowIndex(index); }
int TDotShow::rows() const { return ShowFontH(); }
void TDotShow::setRows(int rows) { SetShowFontH(rows); }
bool TDotShow::looping() const { return ShowLoop(); }
void TDotShow::setLooping(bool looping) { SetShowLoop(looping); }
bool TDotShow::running() const { return ShowActive(); }
