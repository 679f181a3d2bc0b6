#include "DotTicker.h"

#include "DotTickerAccessible.h"

#include <QEvent>

TDotTicker::TDotTicker(QWidget* AOwner)
    : TCustomPanel(AOwner)
    , TDotShow(this, 300)
{
    resize(300, height());
    resize(width(), 34);
    // Grows with a layout's width; the height is always 3 × rows.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    TDotTickerAccessible::Install();
}

TDotTicker::~TDotTicker() = default;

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
        Present();
    else
        ShowClear();
}

int TDotTicker::BoardWidth() const { return width(); }

TFont& TDotTicker::LineFont() { return Font(); }

void TDotTicker::FitRows(int Rows)
{
    resize(width(), 3 * Rows);
    updateGeometry();  // a layout makes room for the new height
}

void TDotTicker::Present() { Canvas().Draw(0, 0, *FBoard); }

void TDotTicker::LineStarted(int Index)
{
    emit lineStarted(Index);
    TDotTickerAccessible::LineStarted(this);
}

void TDotTicker::LinesWrapped() { emit linesWrapped(); }

void TDotTicker::RunningReported(bool Running)
{
    emit runningReported(Running);
    TDotTickerAccessible::RunningReported(this);
}

void TDotTicker::PropertyChanged(TShowProperty Property)
{
    switch (Property) {
    case TShowProperty::LitColor: emit litColorChanged(litColor()); break;
    case TShowProperty::UnlitColor: emit unlitColorChanged(unlitColor()); break;
    case TShowProperty::GapColor: emit gapColorChanged(gapColor()); break;
    case TShowProperty::Lines: emit linesChanged(); break;
    case TShowProperty::CurrentLine: emit currentLineChanged(currentLine()); break;
    case TShowProperty::Interval: emit intervalChanged(interval()); break;
    case TShowProperty::Rows: emit rowsChanged(rows()); break;
    case TShowProperty::Looping: emit loopingChanged(looping()); break;
    case TShowProperty::Running: emit runningChanged(running()); break;
    }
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

void TDotTicker::setLitColor(const QColor& color) { TDotShow::setLitColor(color); }
void TDotTicker::setUnlitColor(const QColor& color) { TDotShow::setUnlitColor(color); }
void TDotTicker::setGapColor(const QColor& color) { TDotShow::setGapColor(color); }
void TDotTicker::setLines(const QStringList& lines) { TDotShow::setLines(lines); }
void TDotTicker::setCurrentLine(int index) { TDotShow::setCurrentLine(index); }
void TDotTicker::setInterval(int milliseconds) { TDotShow::setInterval(milliseconds); }
void TDotTicker::setRows(int rows) { TDotShow::setRows(rows); }
void TDotTicker::setLooping(bool looping) { TDotShow::setLooping(looping); }

void TDotTicker::start() { ShowStart(); }
void TDotTicker::stop() { ShowStop(); }
void TDotTicker::end() { ShowEnd(); }
void TDotTicker::clear() { ShowClear(); }

QSize TDotTicker::sizeHint() const { return QSize(300, 3 * FShowFontH); }
QSize TDotTicker::minimumSizeHint() const { return QSize(3, 3 * FShowFontH); }
