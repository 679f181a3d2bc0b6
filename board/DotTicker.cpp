#include "DotTicker.h"

#include "DotTickerAccessible.h"

#include <DotTicker/Timer.h>

#include <QEvent>
#include <QGuiApplication>
#include <algorithm>

using DotTicker::Show;

TDotTicker::TDotTicker(QWidget* AOwner)
    : TCustomPanel(AOwner)
    , FShow(Font())
    , FTimer(new TTimer(this))
    , FTimerTicks(*FTimer, FShow)
    , FShowStrings(std::make_unique<TStringList>())
{
    // The picture is the gap colour until the first paint clears it.
    TBitmap& picture = FPicture.bitmap();
    picture.SetWidth(300);
    picture.SetHeight(3 * FShow.rows());
    picture.Canvas().SetBrushColor(FBackColor);
    picture.Canvas().FillRect(picture.Canvas().ClipRect());
    FPicture.follow(FShow.frame());
    FShow.setTickSource(&FTimerTicks);
    // The control's width now, which may stand between dot columns or differ
    // from the picture's until the next paint, and which a hidden control
    // changes without an event.
    FShow.setRunOut([this] { return width() / 3 + 1; });
    FShowStrings->OnChange = [this] { FShow.replaceLines(Lines()); };

    resize(300, height());
    resize(width(), 34);
    // Grows with a layout's width; the height is always 3 × rows.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    TDotTickerAccessible::Install();

    // The handlers first, then the signals; the values' changes as they come.
    connect(&FShow, &Show::lineStarted, this, &TDotTicker::LineStarted);
    connect(&FShow, &Show::linesWrapped, this, &TDotTicker::LinesWrapped);
    connect(&FShow, &Show::runningReported, this, &TDotTicker::RunningReported);
    connect(&FShow, &Show::framePresented, this, [this](const DotTicker::DotFrame& frame) {
        Present();
        emit framePresented(frame);
    });
    connect(&FShow, &Show::rowsChanged, this, [this](int rows) {
        FitRows(rows);
        Paint();
        emit rowsChanged(rows);
    });
    connect(&FShow, &Show::litColorChanged, this, &TDotTicker::litColorChanged);
    connect(&FShow, &Show::unlitColorChanged, this, &TDotTicker::unlitColorChanged);
    connect(&FShow, &Show::gapColorChanged, this, &TDotTicker::gapColorChanged);
    connect(&FShow, &Show::linesChanged, this, &TDotTicker::linesChanged);
    connect(&FShow, &Show::textChanged, this, &TDotTicker::textChanged);
    connect(&FShow, &Show::currentLineChanged, this, &TDotTicker::currentLineChanged);
    connect(&FShow, &Show::intervalChanged, this, &TDotTicker::intervalChanged);
    connect(&FShow, &Show::speedChanged, this, &TDotTicker::speedChanged);
    connect(&FShow, &Show::spacingChanged, this, &TDotTicker::spacingChanged);
    connect(&FShow, &Show::loopingChanged, this, &TDotTicker::loopingChanged);
    connect(&FShow, &Show::runningChanged, this, &TDotTicker::runningChanged);
    connect(&FShow, &Show::columnsChanged, this, &TDotTicker::columnsChanged);
    // A change of the installed fonts repaints the board at once.
    connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, [this] { Paint(); });
}

TDotTicker::~TDotTicker() = default;

TColor TDotTicker::LightColor() const { return FLightColor; }

void TDotTicker::SetLightColor(TColor Value)
{
    if (Value == FLightColor)
        return;
    FLightColor = Value;
    // Another name of the colour the board has is still a change of LightColor.
    const QColor color = QColor::fromRgb(ColorToQRgb(Value));
    if (color == FShow.litColor())
        emit litColorChanged(color);
    else
        FShow.setLitColor(color);
}

TColor TDotTicker::DarkColor() const { return FDarkColor; }

void TDotTicker::SetDarkColor(TColor Value)
{
    if (Value == FDarkColor)
        return;
    FDarkColor = Value;
    const QColor color = QColor::fromRgb(ColorToQRgb(Value));
    if (color == FShow.unlitColor())
        emit unlitColorChanged(color);
    else
        FShow.setUnlitColor(color);
}

TColor TDotTicker::BackColor() const { return FBackColor; }

void TDotTicker::SetBackColor(TColor Value)
{
    if (Value == FBackColor)
        return;
    FBackColor = Value;
    const QColor color = QColor::fromRgb(ColorToQRgb(Value));
    if (color == FShow.gapColor())
        emit gapColorChanged(color);
    else
        FShow.setGapColor(color);
}

TStrings& TDotTicker::ShowStrings() { return *FShowStrings; }

const TStrings& TDotTicker::ShowStrings() const { return *FShowStrings; }

void TDotTicker::SetShowStrings(const TStrings& Value)
{
    FShowStrings->Assign(Value);
    FShowCount = FShowStrings->Count();
    FShow.setLines(Lines());
}

QStringList TDotTicker::Lines() const
{
    QStringList lines;
    lines.reserve(FShowStrings->Count());
    for (int i = 0; i < FShowStrings->Count(); ++i)
        lines.append(FShowStrings->Strings(i));
    return lines;
}

int TDotTicker::ShowIndex() const { return FShow.currentLine(); }

void TDotTicker::SetShowIndex(int Value) { FShow.setCurrentLine(Value); }

int TDotTicker::ShowCount() const { return FShowCount; }

bool TDotTicker::ShowActive() const { return FShow.running(); }

uint32_t TDotTicker::ShowInterval() const { return uint32_t(FShow.intervalAsDuration().count()); }

void TDotTicker::SetShowInterval(uint32_t Value)
{
    FShow.setInterval(std::chrono::milliseconds(Value));
}

int TDotTicker::ShowFontH() const { return FShow.rows(); }

void TDotTicker::SetShowFontH(int Value) { FShow.setRows(Value); }

bool TDotTicker::ShowLoop() const { return FShow.looping(); }

void TDotTicker::SetShowLoop(bool Value) { FShow.setLooping(Value); }

void TDotTicker::ShowStart() { FShow.start(); }

void TDotTicker::ShowStop() { FShow.stop(); }

void TDotTicker::ShowEnd() { FShow.end(); }

void TDotTicker::ShowClear()
{
    // The show's board has a dot column for every cell of the picture, the
    // partial one at its left edge too.
    FShow.setColumns((FPicture.bitmap().Width() + 2) / 3);
    FShow.clear();
}

const TBitmap& TDotTicker::BoardPicture() const { return FPicture.bitmap(); }

void TDotTicker::Paint()
{
    TCustomPanel::Paint();
    // A picture of another width than the control's makes the control a whole
    // number of dot columns wide, at least one, and the picture as wide as the
    // control then is: a minimum width can hold it between dot columns. The
    // board is cleared even when the rounded width is the picture's.
    TBitmap& picture = FPicture.bitmap();
    if (picture.Width() != width()) {
        resize(3 * std::max(1, width() / 3), height());
        picture.SetWidth(width());
        FBoardValid = false;
    }
    if (height() != 3 * FShow.rows())
        resize(width(), 3 * FShow.rows());
    if (FBoardValid)
        Present();
    else
        ShowClear();
}

void TDotTicker::Present()
{
    // The cleared board's cells begin at the picture's left edge and reach
    // past the control's width.
    if (FPicture.update(FShow.frame(), width() / 3 + 2))
        FBoardValid = true;
    Canvas().Draw(0, 0, FPicture.bitmap());
}

void TDotTicker::FitRows(int Rows)
{
    // The picture takes the height the control could take, which a limit of
    // its own may hold below 3 pixels a row.
    resize(width(), 3 * Rows);
    updateGeometry();  // a layout makes room for the new height
    FPicture.bitmap().SetHeight(height());
    FBoardValid = false;
}

void TDotTicker::LineStarted(int Index)
{
    if (const auto handler = OnLineNext)
        handler(this, Index);
    emit lineStarted(Index);
    TDotTickerAccessible::LineStarted(this);
}

void TDotTicker::LinesWrapped()
{
    if (const auto handler = OnLineEof)
        handler(this);
    emit linesWrapped();
}

void TDotTicker::RunningReported(bool Running)
{
    if (const auto handler = OnShowActive)
        handler(this, Running);
    emit runningReported(Running);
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

QColor TDotTicker::litColor() const { return FShow.litColor(); }
QColor TDotTicker::unlitColor() const { return FShow.unlitColor(); }
QColor TDotTicker::gapColor() const { return FShow.gapColor(); }
QStringList TDotTicker::lines() const { return FShow.lines(); }
int TDotTicker::currentLine() const { return FShow.currentLine(); }
int TDotTicker::interval() const { return FShow.interval(); }
int TDotTicker::rows() const { return FShow.rows(); }
bool TDotTicker::looping() const { return FShow.looping(); }
bool TDotTicker::running() const { return FShow.running(); }
QString TDotTicker::text() const { return FShow.text(); }
qreal TDotTicker::speed() const { return FShow.speed(); }
int TDotTicker::spacing() const { return FShow.spacing(); }
int TDotTicker::columns() const { return FShow.columns(); }
DotTicker::DotFrame TDotTicker::frame() const { return FShow.frame(); }

void TDotTicker::setLitColor(const QColor& color)
{
    if (color.isValid())
        SetLightColor(QRgbToColor(color.rgb()));
}

void TDotTicker::setUnlitColor(const QColor& color)
{
    if (color.isValid())
        SetDarkColor(QRgbToColor(color.rgb()));
}

void TDotTicker::setGapColor(const QColor& color)
{
    if (color.isValid())
        SetBackColor(QRgbToColor(color.rgb()));
}

void TDotTicker::setLines(const QStringList& lines) { SetShowStrings(TStringList(lines)); }

void TDotTicker::setCurrentLine(int index)
{
    SetShowIndex(index);
    if (currentLine() != index)
        qWarning("TDotTicker: currentLine %d is not a line of the %d lines; ignored", index, int(lines().size()));
}

void TDotTicker::setInterval(int milliseconds)
{
    if (milliseconds >= 1)
        SetShowInterval(uint32_t(milliseconds));
    if (interval() != milliseconds)
        qWarning("TDotTicker: interval %d is below 1 millisecond; ignored", milliseconds);
}

void TDotTicker::setRows(int rows)
{
    SetShowFontH(rows);
    if (this->rows() != rows)
        qWarning("TDotTicker: rows %d is outside 1 to 10922; ignored", rows);
}

void TDotTicker::setLooping(bool looping) { SetShowLoop(looping); }

void TDotTicker::setRunning(bool running) { FShow.setRunning(running); }

void TDotTicker::setText(const QString& text)
{
    if (text == this->text())
        return;
    setLines(text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
}

void TDotTicker::setSpeed(qreal dotsPerSecond)
{
    FShow.setSpeed(dotsPerSecond);
    if (!(dotsPerSecond > 0 && dotsPerSecond <= MaxSpeed))
        qWarning("TDotTicker: speed %g is outside (0, 1000] dots per second; ignored", dotsPerSecond);
}

void TDotTicker::setSpacing(int columns)
{
    FShow.setSpacing(columns);
    if (spacing() != columns)
        qWarning("TDotTicker: spacing %d is outside 0 to 1000 columns; ignored", columns);
}

void TDotTicker::start() { ShowStart(); }
void TDotTicker::stop() { ShowStop(); }
void TDotTicker::end() { ShowEnd(); }
void TDotTicker::clear() { ShowClear(); }

void TDotTicker::tick() { FShow.tick(); }
void TDotTicker::seek(qint64 ticks) { FShow.seek(ticks); }
qint64 TDotTicker::position() const { return FShow.position(); }
void TDotTicker::setEpoch(const QDateTime& epoch) { FShow.setEpoch(epoch); }
QDateTime TDotTicker::epoch() const { return FShow.epoch(); }
void TDotTicker::setClock(Show::Clock clock) { FShow.setClock(std::move(clock)); }

QSize TDotTicker::sizeHint() const { return QSize(300, 3 * FShow.rows()); }
QSize TDotTicker::minimumSizeHint() const { return QSize(3, 3 * FShow.rows()); }
