#pragma once

#include "Bitmap.h"
#include "Color.h"
#include "LineLayout.h"
#include "CustomPanel.h"
#include "StringList.h"
#include "Timer.h"

#include <QColor>
#include <QObject>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

using TObject = QObject;
using TLineNextEvent = std::function<void(TObject* Sender, int Index)>;
using TLineEofEvent = std::function<void(TObject* Sender)>;
using TShowActiveEvent = std::function<void(TObject* Sender, bool Active)>;

/// \brief An LED dot-matrix sign.
///
/// Each dot is a 3 × 3-pixel cell of the board picture: a 2 × 2 dot square at
/// the cell's bottom right, gap pixels along its top and left. Lines of text
/// scroll through it from right to left, one dot column per timer tick.
///
/// The board has two faces that are one. The Qt face: properties with `setX()`
/// slots and `xChanged()` signals, signals for its events and slots for its
/// operations, for connections, Qt Designer and `setProperty()`. The classic
/// face: `ShowStart()`, `SetShowFontH()`, `OnLineNext` … Every Qt setter goes
/// through the classic setter, so both share one set of guards and repaint rules.
/// Property setters ignore a value equal to the current one and values out of
/// range; of them only the rows repaint the board.
///
/// Signals and handlers: at each event the assigned handler (`OnLineNext` …) runs
/// first, then the signal is emitted with the same arguments. A handler that
/// throws ends the event there: the signal is not emitted and the exception
/// goes on to the caller, as it did without signals. A handler or a receiver may
/// call the board back; the change takes effect at once. The `xChanged()`
/// signals are emitted at the moment the value changes, before the event that
/// follows from it.
class TDotTicker : public TCustomPanel
{
    Q_OBJECT
    /// Colour of lit dots; see litColor().
    Q_PROPERTY(QColor litColor READ litColor WRITE setLitColor NOTIFY litColorChanged)
    /// Colour of unlit dots; see unlitColor().
    Q_PROPERTY(QColor unlitColor READ unlitColor WRITE setUnlitColor NOTIFY unlitColorChanged)
    /// Colour of the gaps between dots; see gapColor().
    Q_PROPERTY(QColor gapColor READ gapColor WRITE setGapColor NOTIFY gapColorChanged)
    /// The lines to show; see lines().
    Q_PROPERTY(QStringList lines READ lines WRITE setLines NOTIFY linesChanged)
    /// Index of the line loaded last; see currentLine().
    Q_PROPERTY(int currentLine READ currentLine WRITE setCurrentLine NOTIFY currentLineChanged)
    /// Milliseconds per dot column; see interval().
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    /// Number of dot rows; see rows().
    Q_PROPERTY(int rows READ rows WRITE setRows NOTIFY rowsChanged)
    /// Whether the show starts again after the last line; see looping().
    Q_PROPERTY(bool looping READ looping WRITE setLooping NOTIFY loopingChanged)
    /// Whether a show is running; see running().
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    // The classic names stay reachable by name; Designer shows only the Qt ones.

    /// LightColor() by name, a TColor.
    Q_PROPERTY(uint LightColor READ LightColor WRITE SetLightColor DESIGNABLE false)
    /// DarkColor() by name, a TColor.
    Q_PROPERTY(uint DarkColor READ DarkColor WRITE SetDarkColor DESIGNABLE false)
    /// BackColor() by name, a TColor.
    Q_PROPERTY(uint BackColor READ BackColor WRITE SetBackColor DESIGNABLE false)
    /// ShowIndex() by name.
    Q_PROPERTY(int ShowIndex READ ShowIndex WRITE SetShowIndex DESIGNABLE false)
    /// ShowCount() by name.
    Q_PROPERTY(int ShowCount READ ShowCount DESIGNABLE false)
    /// ShowActive() by name.
    Q_PROPERTY(bool ShowActive READ ShowActive DESIGNABLE false)
    /// ShowInterval() by name.
    Q_PROPERTY(uint ShowInterval READ ShowInterval WRITE SetShowInterval DESIGNABLE false)
    /// ShowFontH() by name.
    Q_PROPERTY(int ShowFontH READ ShowFontH WRITE SetShowFontH DESIGNABLE false)
    /// ShowLoop() by name.
    Q_PROPERTY(bool ShowLoop READ ShowLoop WRITE SetShowLoop DESIGNABLE false)

public:
    /// A board 300 pixels wide with 11 dot rows, idle, without lines.
    explicit TDotTicker(QWidget* AOwner = nullptr);
    ~TDotTicker() override;

    /// \name The Qt face
    /// @{

    /// Colour of lit dots; default lime (#00ff00). Applies to columns drawn
    /// later. Any valid colour; its alpha is ignored.
    QColor litColor() const;
    /// Colour of unlit dots; default teal (#008080). Applies to what is drawn later.
    QColor unlitColor() const;
    /// Colour of the gaps between dots; default black. Applies to what is drawn later.
    QColor gapColor() const;
    /// The lines to show. Setting them restarts the list: the next line feed
    /// loads the first line. Changes made through ShowStrings() are also notified.
    QStringList lines() const;
    /// Index of the line loaded last, -1 for none. Setting 0 … lines − 1 makes
    /// the next line feed load the line after it; other values are ignored.
    int currentLine() const;
    /// Milliseconds per dot column, at least 1; default 100.
    int interval() const;
    /// Number of dot rows: the board is 3 × rows pixels high. At least 1;
    /// default 11. A change repaints the board unlit at once.
    int rows() const;
    /// After the last line go on with the first; default true. Off: the show
    /// runs empty after the last line and stops.
    bool looping() const;
    /// A show is running: the board scrolls one column per interval.
    bool running() const;

    /// 300 pixels wide (100 dot columns), 3 × rows high.
    QSize sizeHint() const override;
    /// One dot column wide, 3 × rows high.
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    /// Sets litColor.
    void setLitColor(const QColor& color);
    /// Sets unlitColor.
    void setUnlitColor(const QColor& color);
    /// Sets gapColor.
    void setGapColor(const QColor& color);
    /// Sets lines.
    void setLines(const QStringList& lines);
    /// Sets currentLine.
    void setCurrentLine(int index);
    /// Sets interval; values below 1 are ignored.
    void setInterval(int milliseconds);
    /// Sets rows; values out of range are ignored.
    void setRows(int rows);
    /// Sets looping.
    void setLooping(bool looping);
    /// Starts the show, or resumes it with the next column of the line on show.
    void start();
    /// Pauses the show; always emits runningReported(false).
    void stop();
    /// Lets blank columns run in until the board is empty, then stops.
    void end();
    /// Repaints the board with unlit dots at once.
    void clear();

Q_SIGNALS:
    /// A line feed loaded line \a index; its first column is drawn in the same tick.
    void lineStarted(int index);
    /// The line feed went past the last line and wraps to the first (looping only).
    void linesWrapped();
    /// The show was started (\a running true) or stopped (false). Unlike
    /// runningChanged(), it also comes for a stop of a board that was not running.
    void runningReported(bool running);
    /// litColor changed.
    void litColorChanged(const QColor& color);
    /// unlitColor changed.
    void unlitColorChanged(const QColor& color);
    /// gapColor changed.
    void gapColorChanged(const QColor& color);
    /// lines changed.
    void linesChanged();
    /// currentLine changed: at a line feed, an end, a new list of lines, or a set.
    void currentLineChanged(int index);
    /// interval changed.
    void intervalChanged(int milliseconds);
    /// rows changed.
    void rowsChanged(int rows);
    /// looping changed.
    void loopingChanged(bool looping);
    /// running changed: at a start, a stop, or the end of a run.
    void runningChanged(bool running);

public:
    /// @}
    /// \name The classic face
    /// Colours are TColor values, $00BBGGRR.
    /// @{

    /// Colour of lit dots; default clLime. Applies to columns drawn later.
    TColor LightColor() const;
    /// Sets LightColor.
    void SetLightColor(TColor Value);
    /// Colour of unlit dots; default clTeal. Applies to what is drawn later.
    TColor DarkColor() const;
    /// Sets DarkColor.
    void SetDarkColor(TColor Value);
    /// Colour of the gaps between dots; default clBlack. Applies to what is drawn later.
    TColor BackColor() const;
    /// Sets BackColor.
    void SetBackColor(TColor Value);

    /// The board's own list of lines; a caller may change it in place.
    TStrings& ShowStrings();
    /// Copies Value's lines, records their number in ShowCount, resets ShowIndex.
    void SetShowStrings(const TStrings& Value);
    /// The line loaded last, -1 for none. A write of 0 … Count-1 makes the next
    /// line feed load the line after it.
    int ShowIndex() const;
    /// Sets ShowIndex.
    void SetShowIndex(int Value);
    /// The number of lines at the last SetShowStrings.
    int ShowCount() const;
    /// A show is running.
    bool ShowActive() const;
    /// Milliseconds per dot column, at least 1; default 100.
    uint32_t ShowInterval() const;
    /// Sets ShowInterval.
    void SetShowInterval(uint32_t Value);
    /// Dot rows, at least 1; default 11. A change sets the font's cell height and
    /// the control's height (3 pixels a row) and repaints the board unlit at once.
    int ShowFontH() const;
    /// Sets ShowFontH.
    void SetShowFontH(int Value);
    /// After the last line, go on with the first; default true. A change cancels
    /// a pending end and loads the next line at once.
    bool ShowLoop() const;
    /// Sets ShowLoop.
    void SetShowLoop(bool Value);

    /// Starts or resumes the show.
    void ShowStart();
    /// Pauses the show; always raises OnShowActive(false).
    void ShowStop();
    /// Lets blank columns run in until the board is empty, then stops.
    void ShowEnd();
    /// Repaints the board with unlit dots at once.
    void ShowClear();

    /// The board picture as it is presented: width × 3·ShowFontH() pixels.
    const TBitmap& BoardPicture() const;

    /// Raised at every line feed with the index of the line loaded.
    TLineNextEvent OnLineNext;
    /// Raised when the line feed wraps from the last line to the first.
    TLineEofEvent OnLineEof;
    /// Raised by ShowStart (true) and ShowStop (false).
    TShowActiveEvent OnShowActive;
    /// @}

protected:
    /// Paints the board picture onto the control; rebuilds it first when the
    /// control's size or the rows have changed.
    void Paint() override;
    /// Follows a font set with setFont(): its face draws the next line.
    void changeEvent(QEvent* Event) override;

private:
    friend class TDotTickerProbe;  // lets tests read the line state

    void NextLine();
    void TimerTick(TObject* Sender);
    void DrawGlyphWindow(int Left);
    void DrawDarkColumn(int Column);
    void WMFontChange();

    void MoveShowIndex(int Value);
    void RaiseLineNext();
    void RaiseLineEof();
    void RaiseShowActive();

    std::unique_ptr<TBitmap> FBoard;
    std::unique_ptr<TBitmap> FGlyph;
    // A line wider than the glyph picture is drawn into it a window at a time:
    // FGlyph holds the line's columns from FGlyphLeft on.
    TLineLayout FLine;
    int32_t FGlyphLeft = 0;
    TTimer* FTimer = nullptr;  // a child of the board
    int32_t FColumn = 0;
    int32_t FColumnCount = 0;
    int32_t FLastX = -1;
    bool FBoardValid = false;
    int32_t FShowFontH = 11;
    bool FEnding = false;
    TColor FLightColor = clLime;
    TColor FDarkColor = clTeal;
    TColor FBackColor = clBlack;
    std::unique_ptr<TStringList> FShowStrings;
    int32_t FShowIndex = -1;
    int32_t FShowCount = 0;
    bool FShowActive = false;
    uint32_t FShowInterval = 100;
    bool FShowLoop = true;
};
