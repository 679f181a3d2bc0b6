#include "DotTicker.h"

#include "DotTickerAccessible.h"

#include <QAccessible>
#include <QEvent>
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

    // Grows with a layout's width; the height is always 3 × rows.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FShowStrings->OnChange = [this] { emit linesChanged(); };
    TDotTickerAccessible::Install();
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
    emit litColorChanged(ToQColor(Value));
}

TColor TDotTicker::DarkColor() const { return FDarkColor; }

void TDotTicker::SetDarkColor(TColor Value)
{
    if (Value == FDarkColor)
        return;
    FDarkColor = Value;
    emit unlitColorChanged(ToQColor(Value));
}

TColor TDotTicker::BackColor() const { return FBackColor; }

void TDotTicker::SetBackColor(TColor Value)
{
    if (Value == FBackColor)
        return;
    FBackColor = Value;
    emit gapColorChanged(ToQColor(Value));
}

TStrings& TDotTicker::ShowStrings() { return *FShowStrings; }

void TDotTicker::SetShowStrings(const TStrings& Value)
{
    FShowStrings->Assign(Value);
    FShowCount = FShowStrings->Count();
    MoveShowIndex(-1);
}

int TDotTicker::ShowIndex() const { return FShowIndex; }

void TDotTicker::SetShowIndex(int Value)
{
    if (Value < 0 || Value >= FShowStrings->Count() || Value == FShowIndex)
        return;
    MoveShowIndex(Value);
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
    emit intervalChanged(interval());
}

int TDotTicker::ShowFontH() const { return FShowFontH; }

void TDotTicker::SetShowFontH(int Value)
{
    if (Value == FShowFontH || Value < 1)
        return;
    FShowFontH = Value;
    Font().SetHeight(Value);
    resize(width(), 3 * Value);
    updateGeometry();  // a layout makes room for the new height
    FBoard->SetHeight(height());
    FBoardValid = false;
    Paint();
    emit rowsChanged(Value);
}

bool TDotTicker::ShowLoop() const { return FShowLoop; }

void TDotTicker::SetShowLoop(bool Value)
{
    if (Value == FShowLoop)
        return;
    FShowLoop = Value;
    emit loopingChanged(Value);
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
    // The timer follows ShowActive as the handler leaves it, which may have
    // stopped the show again, or failed.
    const auto finish = [this] {
        FTimer->SetEnabled(FShowActive);
        FEnding = false;
    };
    // Without lines the show does not start.
    if (FShowStrings->Count() != 0) {
        FShowActive = true;
        emit runningChanged(true);
        try {
            RaiseShowActive();
        } catch (...) {
            finish();
            throw;
        }
    }
    finish();
}

void TDotTicker::ShowStop()
{
    const bool wasActive = FShowActive;
    FShowActive = false;
    FTimer->SetEnabled(false);
    if (wasActive)
        emit runningChanged(false);
    RaiseShowActive();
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
    FColumn = -1;
    FEnding = true;
    MoveShowIndex(-1);
}

void TDotTicker::NextLine()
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
    glyph.Font().Assign(Font());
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

void TDotTicker::MoveShowIndex(int Value)
{
    if (Value == FShowIndex)
        return;
    FShowIndex = Value;
    emit currentLineChanged(Value);
}

void TDotTicker::RaiseLineNext()
{
    const int index = FShowIndex;
    if (const auto handler = OnLineNext)
        handler(this, index);
    emit lineStarted(index);
    TDotTickerAccessible::LineStarted(this);
}

void TDotTicker::RaiseLineEof()
{
    if (const auto handler = OnLineEof)
        handler(this);
    emit linesWrapped();
}

void TDotTicker::RaiseShowActive()
{
    const bool active = FShowActive;
    if (const auto handler = OnShowActive)
        handler(this, active);
    emit runningReported(active);
    TDotTickerAccessible::RunningReported(this);
}

void TDotTicker::changeEvent(QEvent* Event)
{
    TCustomPanel::changeEvent(Event);
    // A font set on the board itself gives the lines its face; the cell height
    // stays the rows'. A parent's font reaches the board only while it
    // follows its parent.
    if (Event->type() == QEvent::FontChange && !ParentFont() && testAttribute(Qt::WA_SetFont)) {
        const QFont face = font();
        Font().SetName(face.family());
        Font().SetStyle((face.bold() ? fsBold : 0) | (face.italic() ? fsItalic : 0)
                        | (face.underline() ? fsUnderline : 0) | (face.strikeOut() ? fsStrikeOut : 0));
    }
}

QColor TDotTicker::litColor() const { return ToQColor(FLightColor); }
QColor TDotTicker::unlitColor() const { return ToQColor(FDarkColor); }
QColor TDotTicker::gapColor() const { return ToQColor(FBackColor); }

void TDotTicker::setLitColor(const QColor& color)
{
    if (color.isValid())
        SetLightColor(ToTColor(color));
}

void TDotTicker::setUnlitColor(const QColor& color)
{
    if (color.isValid())
        SetDarkColor(ToTColor(color));
}

void TDotTicker::setGapColor(const QColor& color)
{
    if (color.isValid())
        SetBackColor(ToTColor(color));
}

QStringList TDotTicker::lines() const
{
    QStringList lines;
    lines.reserve(FShowStrings->Count());
    for (int i = 0; i < FShowStrings->Count(); ++i)
        lines.append(FShowStrings->Strings(i));
    return lines;
}

void TDotTicker::setLines(const QStringList& lines)
{
    SetShowStrings(TStringList(lines));
}

int TDotTicker::currentLine() const { return ShowIndex(); }
void TDotTicker::setCurrentLine(int index) { SetShowIndex(index); }

int TDotTicker::interval() const
{
    return int(std::min<uint32_t>(FShowInterval, std::numeric_limits<int>::max()));
}

void TDotTicker::setInterval(int milliseconds)
{
    if (milliseconds >= 1)
        SetShowInterval(uint32_t(milliseconds));
}

int TDotTicker::rows() const { return ShowFontH(); }
void TDotTicker::setRows(int rows) { SetShowFontH(rows); }
bool TDotTicker::looping() const { return ShowLoop(); }
void TDotTicker::setLooping(bool looping) { SetShowLoop(looping); }
bool TDotTicker::running() const { return ShowActive(); }

void TDotTicker::start() { ShowStart(); }
void TDotTicker::stop() { ShowStop(); }
void TDotTicker::end() { ShowEnd(); }
void TDotTicker::clear() { ShowClear(); }

QSize TDotTicker::sizeHint() const { return QSize(300, 3 * FShowFontH); }
QSize TDotTicker::minimumSizeHint() const { return QSize(3, 3 * FShowFontH); }
