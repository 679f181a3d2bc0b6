#include "DotShow.h"

#include <QGuiApplication>
#include <QMetaMethod>
#include <QMetaProperty>
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace {

// The widest glyph picture: longer lines are drawn a window at a time.
constexpr int GlyphWindowWidth = 4096;
// The most blank columns after a line: an empty line and its spacing stay
// within one glyph window, which holds the column the empty line keeps.
constexpr int MaxSpacing = 1000;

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

// The view's Qt property that stands for each TShowProperty.
constexpr const char* PropertyNames[] = {"litColor", "unlitColor", "gapColor", "lines", "currentLine",
                                         "interval", "rows", "looping", "running", "spacing"};

// Division that rounds toward minus infinity.
qint64 FloorDivide(qint64 numerator, qint64 denominator)
{
    const qint64 quotient = numerator / denominator;
    return (numerator % denominator != 0 && numerator < 0) ? quotient - 1 : quotient;
}

} // namespace

TDotShow::TDotShow(QObject* Owner, int Width)
    : FOwner(Owner)
{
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

    // A gap-coloured picture until the view first clears it; the dots are unlit.
    TBitmap& picture = FPicture.bitmap();
    picture.SetWidth(Width);
    picture.SetHeight(3 * FShowFontH);
    picture.Canvas().SetBrushColor(FBackColor);
    picture.Canvas().FillRect(picture.Canvas().ClipRect());
    FillFrame();
    FPicture.follow(FFrame);

    // A change of the installed fonts repaints the board at once.
    QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, Owner, [this] { WMFontChange(); });
    FShowStrings->OnChange = [this] {
        FBoardAtPosition = false;
        PropertyChanged(TShowProperty::Lines);
    };
}

TDotShow::~TDotShow()
{
    FShowStrings.reset();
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
    FBoardAtPosition = false;  // the board holds dots of the colour before
    PropertyChanged(TShowProperty::LitColor);
}

TColor TDotShow::DarkColor() const { return FDarkColor; }

void TDotShow::SetDarkColor(TColor Value)
{
    if (Value == FDarkColor)
        return;
    FDarkColor = Value;
    FBoardAtPosition = false;  // the board holds dots of the colour before
    PropertyChanged(TShowProperty::UnlitColor);
}

TColor TDotShow::BackColor() const { return FBackColor; }

void TDotShow::SetBackColor(TColor Value)
{
    if (Value == FBackColor)
        return;
    FBackColor = Value;
    FBoardAtPosition = false;  // the board holds dots of the colour before
    PropertyChanged(TShowProperty::GapColor);
}

TStrings& TDotShow::ShowStrings() { return *FShowStrings; }

const TStrings& TDotShow::ShowStrings() const { return *FShowStrings; }

void TDotShow::SetShowStrings(const TStrings& Value)
{
    FShowStrings->Assign(Value);
    FShowCount = FShowStrings->Count();
    FBoardAtPosition = false;  // no line is loaded now
    MoveShowIndex(-1);
}

int TDotShow::ShowIndex() const { return FShowIndex; }

void TDotShow::SetShowIndex(int Value)
{
    if (Value < 0 || Value >= FShowStrings->Count() || Value == FShowIndex)
        return;
    FBoardAtPosition = false;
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
    // The picture takes the height the view could take, which a limit of
    // its own may hold below 3 pixels a row.
    FPicture.bitmap().SetHeight(FitRows(Value));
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
    FBoardAtPosition = false;
    PropertyChanged(TShowProperty::Looping);
    if (FEnding) {
        FEnding = false;
        NextLine();
    }
}

const TBitmap& TDotShow::BoardPicture() const { return FPicture.bitmap(); }

void TDotShow::ShowClear()
{
    FBoardValid = true;
    FBoardAtPosition = false;
    FillFrame();
    PresentFrame();
}

void TDotShow::FillFrame()
{
    // A dot for every cell of the picture, the partial one at its left edge too.
    const int columns = (FPicture.bitmap().Width() + 2) / 3;
    const QRgb unlit = ColorToQRgb(FDarkColor);
    const QRgb gap = ColorToQRgb(FBackColor);
    if (FFrame.columns() != columns || FFrame.rows() != FShowFontH)
        FFrame = DotTicker::DotFrame(columns, FShowFontH, unlit, gap);
    else
        FFrame.fill(unlit, gap);
}

void TDotShow::PresentFrame()
{
    // The cleared board's cells begin at the picture's left edge and reach
    // past the view's width.
    FPicture.update(FFrame, BoardWidth() / 3 + 2);
    Present();
}

void TDotShow::WMFontChange()
{
    Paint();
}

void TDotShow::ShowStart()
{
    if (FEnding) {
        FEnding = false;
        FBoardAtPosition = false;
        NextLine();
    }
    if (FShowActive)
        return;
    // The timer follows ShowActive as the handler leaves it, which may have
    // stopped the show again, or failed.
    const auto finish = [this] {
        ScheduleTicks(FShowActive);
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
    ScheduleTicks(false);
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
    FBoardAtPosition = false;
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
    PrepareGlyphFont(glyph);
    FLine.SetText(glyph, line);
    FLaidOutCharacters += line.size();
    const int lineColumns = std::max(1, FLine.Width());
    FColumnCount = lineColumns + FSpacing;
    FGlyph->SetWidth(std::min(FColumnCount, GlyphWindowWidth));
    FGlyph->SetHeight(FShowFontH);
    FLine.Draw(glyph, 0);
    // The spacing after the line is blank, whatever the glyph picture held.
    glyph.FillRect(QRect(lineColumns, 0, std::max(0, FGlyph->Width() - lineColumns), FShowFontH));
    FColumn = -1;
}

void TDotShow::PrepareGlyphFont(TCanvas& Glyph)
{
    Glyph.Font().Assign(LineFont());
    // Only white is unlit in the glyph picture. A theme whose window text is
    // white would light nothing, so a system colour that resolves to white
    // inks black; a white the program chose itself stays unlit.
    if (IsSystemColor(Glyph.Font().Color()) && ColorToRGB(Glyph.Font().Color()) == clWhite)
        Glyph.Font().SetColor(clBlack);
}

void TDotShow::DrawGlyphWindow(int Left)
{
    FGlyphLeft = Left;
    TCanvas& glyph = FGlyph->Canvas();
    glyph.FillRect(glyph.ClipRect());
    FLine.Draw(glyph, Left);
}

void TDotShow::tick()
{
    if (FShowActive)
        TimerTick(FOwner);
}

void TDotShow::TimerTick(TObject*)
{
    if (FFollowsClock) {
        // One column when the clock has moved on by one tick, else straight
        // to where it says.
        const qint64 target = ClockPosition();
        // Before the epoch, and at it, the board stays cleared.
        if (target <= 0 || target != FPosition + 1) {
            if (target != FPosition)
                seek(target);
            return;
        }
    }
    ++FPosition;
    ScrollColumn();
}

void TDotShow::ScrollColumn()
{
    ++FColumn;
    if (FColumn >= FColumnCount) {
        NextLine();
        ++FColumn;
        if (!FShowActive)
            return;
    }
    ScrollIn();
    PresentFrame();
}

void TDotShow::ScrollIn()
{
    if (FColumn >= FGlyphLeft + FGlyph->Width() && FColumn < FColumnCount)
        DrawGlyphWindow(FColumn);  // the next window of a long line
    FFrame.scrollLeft(1);
    DrawColumn(FGlyph->Canvas(), FColumn - FGlyphLeft);
}

void TDotShow::DrawColumn(const TCanvas& Glyph, int GlyphColumn)
{
    // The right-most column of dots, in the colours of now: a lit dot's cell
    // keeps its bottom-right pixel unlit.
    ++FDrawnColumns;
    const int column = FFrame.columns() - 1;
    const QRgb light = ColorToQRgb(FLightColor);
    const QRgb dark = ColorToQRgb(FDarkColor);
    const QRgb back = ColorToQRgb(FBackColor);
    for (int row = 0; row < FShowFontH; ++row) {
        const bool lit = Glyph.Pixel(GlyphColumn, row) != clWhite;
        FFrame.setDot(column, row, lit ? light : dark, dark, back);
    }
}

// A column of the show: a line's, or a blank one of the run-out after the last
// line of a one-pass show.
struct TDotShow::TColumnPlace
{
    int Line = -1;      // -1 for the run-out
    qint64 Column = 0;  // within the line or the run-out
    qint64 Pass = 0;    // passes through the lines before this one
};

void TDotShow::seek(qint64 ticks)
{
    MeasureLines();
    // Where the board is, or a column on within the line, is a tick's work:
    // no line feed, so no line event to leave out.
    if (FBoardAtPosition && FBoardValid
        && (ticks == FPosition || (ticks == FPosition + 1 && FColumn + 1 < FColumnCount))) {
        if (ticks != FPosition) {
            FPosition = ticks;
            ++FColumn;
            ScrollIn();
        }
        PresentFrame();
        return;
    }

    FPosition = ticks;
    const qint64 runOut = BoardWidth() / 3 + 1;
    // The last tick that draws: with no lines the first tick stops the show;
    // a one-pass show stops at the tick after its run-out.
    qint64 last = ticks;
    if (FShowStrings->Count() == 0)
        last = std::min<qint64>(ticks, 0);
    else if (!FShowLoop)
        last = std::min(ticks, FLineStarts.back() + runOut);
    const bool stopped = last < ticks;

    FBoardValid = true;
    RedrawBoard(last);
    if (last <= 0) {
        FGlyph->SetWidth(0);  // the first line feed finds no earlier line
        FGlyphLeft = 0;
        FColumn = 0;
        FColumnCount = 0;
        FEnding = false;
        MoveShowIndex(-1);
    } else {
        LandAt(last);
        if (stopped)
            FColumn = FColumnCount + 1;  // the tick that stopped the show had moved on
    }
    FBoardAtPosition = true;
    if (stopped && FShowActive)
        ShowStop();
    PresentFrame();
}

qint64 TDotShow::position() const { return FPosition; }

void TDotShow::setEpoch(const QDateTime& epoch)
{
    if (!epoch.isValid()) {
        FFollowsClock = false;
        return;
    }
    if (FFollowsClock && epoch.toMSecsSinceEpoch() == FEpoch)
        return;
    FEpoch = epoch.toMSecsSinceEpoch();
    FFollowsClock = true;
    seek(ClockPosition());
}

QDateTime TDotShow::epoch() const
{
    return FFollowsClock ? QDateTime::fromMSecsSinceEpoch(FEpoch, Qt::UTC) : QDateTime();
}

void TDotShow::setClock(TShowClock clock)
{
    FClock = std::move(clock);
}

qint64 TDotShow::ClockNow() const
{
    return FClock ? FClock() : QDateTime::currentMSecsSinceEpoch();
}

qint64 TDotShow::ClockPosition() const
{
    return FloorDivide(ClockNow() - FEpoch, FShowInterval);
}

void TDotShow::MeasureLines()
{
    TCanvas& glyph = FGlyph->Canvas();
    PrepareGlyphFont(glyph);
    const QStringList lines = this->lines();
    // The face, and the ink: a white one lights nothing.
    const TFont& glyphFont = glyph.Font();
    const auto font = std::tuple(glyphFont.Name(), glyphFont.Height(), glyphFont.Style(), glyphFont.Color());
    if (!FLineStarts.empty() && lines == FMeasuredLines && font == FMeasuredFont && FSpacing == FMeasuredSpacing)
        return;
    FBoardAtPosition = false;  // it shows lines, a face or spacing of before
    FLayouts.assign(lines.size(), TLineLayout());
    FLineStarts.assign(1, 0);
    for (int line = 0; line < lines.size(); ++line) {
        FLayouts[line].SetText(glyph, lines[line]);
        FLaidOutCharacters += lines[line].size();
        FLineStarts.push_back(FLineStarts.back() + std::max(1, FLayouts[line].Width()) + FSpacing);
    }
    FMeasuredLines = lines;
    FMeasuredFont = font;
    FMeasuredSpacing = FSpacing;
}

TDotShow::TColumnPlace TDotShow::PlaceOf(qint64 Tick) const
{
    const qint64 column = Tick - 1;
    const qint64 passLength = FLineStarts.back();
    TColumnPlace place;
    if (!FShowLoop && column >= passLength) {
        place.Column = column - passLength;
        return place;
    }
    place.Pass = column / passLength;
    const qint64 offset = column % passLength;
    place.Line = int(std::upper_bound(FLineStarts.begin(), FLineStarts.end(), offset) - FLineStarts.begin()) - 1;
    place.Column = offset - FLineStarts[place.Line];
    return place;
}

int TDotShow::Predecessor(const TColumnPlace& Place) const
{
    // An empty line keeps the first column of the line before it that has
    // one; on the first pass there may be none.
    const int count = int(FLayouts.size());
    const int earliest = Place.Pass > 0 ? Place.Line - count + 1 : 0;
    for (int line = Place.Line - 1; line >= earliest; --line) {
        const int index = (line + count) % count;
        if (FLayouts[index].Width() > 0)
            return index;
    }
    return -1;
}

void TDotShow::DrawLineWindow(const TColumnPlace& Place, int Left, int Width)
{
    FGlyph->SetWidth(Width);
    FGlyph->SetHeight(FShowFontH);
    TCanvas& glyph = FGlyph->Canvas();
    glyph.FillRect(glyph.ClipRect());
    if (Place.Line < 0)
        return;  // the run-out is blank
    const TLineLayout& layout = FLayouts[Place.Line];
    if (layout.Width() == 0 && Left == 0) {
        if (const int previous = Predecessor(Place); previous >= 0) {
            FLayouts[previous].Draw(glyph, 0);
            glyph.FillRect(QRect(1, 0, Width - 1, FShowFontH));  // its first column only
        }
    }
    layout.Draw(glyph, Left);
}

void TDotShow::RedrawBoard(qint64 Ticks)
{
    // The cleared board, then every dot column that a tick still on the board
    // drew, a line's stretch at a time. Each tick draws its column at the
    // right edge and the ticks after it move it a column left: a picture
    // between dot columns (the widget's) shows a part of the oldest.
    FillFrame();
    const int columns = FFrame.columns();
    const qint64 runOut = BoardWidth() / 3 + 1;
    for (qint64 tick = std::max<qint64>(1, Ticks - columns + 1); tick <= Ticks;) {
        const TColumnPlace place = PlaceOf(tick);
        const qint64 length = place.Line < 0 ? runOut : FLineStarts[place.Line + 1] - FLineStarts[place.Line];
        const int stretch = int(std::min(length - place.Column, Ticks - tick + 1));
        DrawLineWindow(place, int(place.Column), stretch);
        for (int column = 0; column < stretch; ++column) {
            FFrame.scrollLeft(1);
            DrawColumn(FGlyph->Canvas(), column);
        }
        tick += stretch;
    }
}

void TDotShow::LandAt(qint64 Ticks)
{
    const TColumnPlace place = PlaceOf(Ticks);
    FColumn = int(place.Column);
    if (place.Line < 0) {
        FColumnCount = BoardWidth() / 3 + 1;
        DrawLineWindow(place, 0, FColumnCount);
        FGlyphLeft = 0;
        FEnding = true;
        MoveShowIndex(-1);
        return;
    }
    // The glyph picture holds the window of the line that the ticks would
    // have drawn: windows start at whole multiples of its width.
    FLine = FLayouts[place.Line];
    FColumnCount = std::max(1, FLine.Width()) + FSpacing;
    FGlyphLeft = FColumn / GlyphWindowWidth * GlyphWindowWidth;
    DrawLineWindow(place, FGlyphLeft, std::min(FColumnCount, GlyphWindowWidth));
    FEnding = false;
    MoveShowIndex(place.Line);
}

void TDotShow::MoveShowIndex(int Value)
{
    if (Value == FShowIndex)
        return;
    FShowIndex = Value;
    PropertyChanged(TShowProperty::CurrentLine);
}

void TDotShow::PropertyChanged(TShowProperty Property)
{
    const QMetaObject* meta = FOwner->metaObject();
    const QMetaProperty property = meta->property(meta->indexOfProperty(PropertyNames[int(Property)]));
    const QMetaMethod notify = property.notifySignal();
    if (!notify.isValid())
        return;
    if (notify.parameterCount() == 0) {
        notify.invoke(FOwner, Qt::DirectConnection);
        return;
    }
    const QVariant value = property.read(FOwner);
    notify.invoke(FOwner, Qt::DirectConnection, QGenericArgument(value.metaType().name(), value.constData()));
}

void TDotShow::Paint()
{
    // The picture is a whole number of dot columns wide, at least one.
    const int width = 3 * std::max(1, BoardWidth() / 3);
    if (FPicture.bitmap().Width() != width) {
        FPicture.bitmap().SetWidth(width);
        FBoardValid = false;
    }
    if (FBoardValid)
        PresentFrame();
    else
        ShowClear();
}

void TDotShow::ScheduleTicks(bool Running)
{
    FTimer->SetEnabled(Running);
}

void TDotShow::LineStarted(int Index)
{
    QMetaObject::invokeMethod(FOwner, "lineStarted", Qt::DirectConnection, Q_ARG(int, Index));
}

void TDotShow::LinesWrapped()
{
    QMetaObject::invokeMethod(FOwner, "linesWrapped", Qt::DirectConnection);
}

void TDotShow::RunningReported(bool Running)
{
    QMetaObject::invokeMethod(FOwner, "runningReported", Qt::DirectConnection, Q_ARG(bool, Running));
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

void TDotShow::setRunning(bool running)
{
    if (running == ShowActive())
        return;
    if (running)
        ShowStart();
    else
        ShowStop();
}

QString TDotShow::text() const { return lines().join(QLatin1Char('\n')); }

void TDotShow::setText(const QString& text)
{
    if (text == this->text())
        return;
    setLines(text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
}

qreal TDotShow::speed() const { return 1000.0 / interval(); }

void TDotShow::setSpeed(qreal dotsPerSecond)
{
    if (!(dotsPerSecond > 0 && dotsPerSecond <= MaxSpeed))
        return;
    const qint64 milliseconds = std::llround(1000.0 / dotsPerSecond);
    setInterval(int(std::min<qint64>(milliseconds, std::numeric_limits<int>::max())));
}
int TDotShow::spacing() const { return FSpacing; }

void TDotShow::setSpacing(int columns)
{
    if (columns == FSpacing || columns < 0 || columns > MaxSpacing)
        return;
    FSpacing = columns;
    PropertyChanged(TShowProperty::Spacing);
}
