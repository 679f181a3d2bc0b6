#include "DotTicker.h"

#include "DotTickerAccessible.h"

#include <QEvent>
#include <algorithm>

TDotTicker::TDotTicker(QWidget* AOwner)
    : TCustomPanel(AOwner)
    , TDotShow(this, 300)
{
    resize(300, height());
    resize(width(), 34);
    // Grows with a layout's width; the height is always 3 × rows.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    TDotTickerAccessible::Install();
    // The conveniences change with the values they stand for.
    connect(this, &TDotTicker::linesChanged, this, [this] { emit textChanged(text()); });
    connect(this, &TDotTicker::intervalChanged, this, [this] { emit speedChanged(speed()); });
}

TDotTicker::~TDotTicker() = default;

void TDotTicker::Paint()
{
    TCustomPanel::Paint();
    // A picture of another width than the control's makes the control a whole
    // number of dot columns wide, at least one, and the picture as wide as the
    // control then is: a minimum width can hold it between dot columns. The
    // board is cleared even when the rounded width is the picture's.
    if (FPicture.bitmap().Width() != width()) {
        resize(3 * std::max(1, width() / 3), height());
        FPicture.bitmap().SetWidth(width());
        FBoardValid = false;
    }
    if (height() != 3 * FShowFontH)
        resize(width(), 3 * FShowFontH);
    if (FBoardValid)
        PresentFrame();
    else
        ShowClear();
}

int TDotTicker::BoardWidth() const { return width(); }

TFont& TDotTicker::LineFont() { return Font(); }

int TDotTicker::FitRows(int Rows)
{
    resize(width(), 3 * Rows);
    updateGeometry();  // a layout makes room for the new height
    return height();
}

void TDotTicker::Present() { Canvas().Draw(0, 0, FPicture.bitmap()); }

void TDotTicker::LineStarted(int Index)
{
    TDotShow::LineStarted(Index);
    TDotTickerAccessible::LineStarted(this);
}

void TDotTicker::RunningReported(bool Running)
{
    TDotShow::RunningReported(Running);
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

void TDotTicker::setLitColor(const QColor& color) { TDotShow::setLitColor(color); }
void TDotTicker::setUnlitColor(const QColor& color) { TDotShow::setUnlitColor(color); }
void TDotTicker::setGapColor(const QColor& color) { TDotShow::setGapColor(color); }
void TDotTicker::setLines(const QStringList& lines) { TDotShow::setLines(lines); }

void TDotTicker::setCurrentLine(int index)
{
    TDotShow::setCurrentLine(index);
    if (currentLine() != index)
        qWarning("TDotTicker: currentLine %d is not a line of the %d lines; ignored", index, int(lines().size()));
}

void TDotTicker::setInterval(int milliseconds)
{
    TDotShow::setInterval(milliseconds);
    if (interval() != milliseconds)
        qWarning("TDotTicker: interval %d is below 1 millisecond; ignored", milliseconds);
}

void TDotTicker::setRows(int rows)
{
    TDotShow::setRows(rows);
    if (this->rows() != rows)
        qWarning("TDotTicker: rows %d is outside 1 to 10922; ignored", rows);
}

void TDotTicker::setLooping(bool looping) { TDotShow::setLooping(looping); }

void TDotTicker::setRunning(bool running) { TDotShow::setRunning(running); }

void TDotTicker::setText(const QString& text) { TDotShow::setText(text); }

void TDotTicker::setSpeed(qreal dotsPerSecond)
{
    TDotShow::setSpeed(dotsPerSecond);
    if (!(dotsPerSecond > 0 && dotsPerSecond <= MaxSpeed))
        qWarning("TDotTicker: speed %g is outside (0, 1000] dots per second; ignored", dotsPerSecond);
}

void TDotTicker::setSpacing(int columns)
{
    TDotShow::setSpacing(columns);
    if (spacing() != columns)
        qWarning("TDotTicker: spacing %d is outside 0 to 1000 columns; ignored", columns);
}

void TDotTicker::start() { ShowStart(); }
void TDotTicker::stop() { ShowStop(); }
void TDotTicker::end() { ShowEnd(); }
void TDotTicker::clear() { ShowClear(); }

QSize TDotTicker::sizeHint() const { return QSize(300, 3 * FShowFontH); }
QSize TDotTicker::minimumSizeHint() const { return QSize(3, 3 * FShowFontH); }
