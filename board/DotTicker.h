#pragma once

#include "DotTickerExport.h"

#include <DotTicker/Color.h>
#include <DotTicker/CustomPanel.h>
#include <DotTicker/DotPicture.h>
#include <DotTicker/Show.h>
#include <DotTicker/StringList.h>
#include <DotTicker/Timer.h>
#include <DotTicker/TimerTickSource.h>

#include <QColor>
#include <QDateTime>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

/// \file
/// The LED sign widget and its events' handlers.

using TObject = QObject;  ///< the sender of an event
/// The handler of a line feed: line \a Index was loaded.
using TLineNextEvent = std::function<void(TObject* Sender, int Index)>;
/// The handler of the wrap past the last line.
using TLineEofEvent = std::function<void(TObject* Sender)>;
/// The handler of a start (\a Active true) or a stop of the show.
using TShowActiveEvent = std::function<void(TObject* Sender, bool Active)>;

/// \brief An LED dot-matrix sign: the widget that presents a DotTicker::Show.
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
/// range (the Qt setters with a warning); of them only the rows repaint the board.
///
/// Signals and handlers: at each event the assigned handler (`OnLineNext` …) runs
/// first, then the signal is emitted with the same arguments. A handler that
/// throws ends the event there: the signal is not emitted and the exception
/// goes on to the caller, as it did without signals. A handler or a receiver may
/// call the board back; the change takes effect at once. The `xChanged()`
/// signals are emitted at the moment the value changes, before the event that
/// follows from it.
///
/// The show itself, its lines, line feed, scroll and clock, is the board's
/// DotTicker::Show; the board sizes it, draws its picture from the show's dots
/// and ticks it with its timer.
class DOTTICKER_EXPORT TDotTicker : public TCustomPanel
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
    /// Whether a show is running: true starts it, false stops it; see running().
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    /// The lines as one text, a line per newline; see text().
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    /// Dot columns per second; see speed().
    Q_PROPERTY(qreal speed READ speed WRITE setSpeed NOTIFY speedChanged)
    /// Blank dot columns after each line; see spacing().
    Q_PROPERTY(int spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    /// Dot columns of the board, which its width gives; see columns().
    Q_PROPERTY(int columns READ columns NOTIFY columnsChanged DESIGNABLE false)
    // The classic names stay reachable by name, with the Qt properties'
    // change signals; Designer shows only the Qt ones.

    /// LightColor() by name, a TColor.
    Q_PROPERTY(uint LightColor READ LightColor WRITE SetLightColor NOTIFY litColorChanged DESIGNABLE false)
    /// DarkColor() by name, a TColor.
    Q_PROPERTY(uint DarkColor READ DarkColor WRITE SetDarkColor NOTIFY unlitColorChanged DESIGNABLE false)
    /// BackColor() by name, a TColor.
    Q_PROPERTY(uint BackColor READ BackColor WRITE SetBackColor NOTIFY gapColorChanged DESIGNABLE false)
    /// ShowIndex() by name.
    Q_PROPERTY(int ShowIndex READ ShowIndex WRITE SetShowIndex NOTIFY currentLineChanged DESIGNABLE false)
    /// ShowCount() by name.
    Q_PROPERTY(int ShowCount READ ShowCount NOTIFY linesChanged DESIGNABLE false)
    /// ShowActive() by name.
    Q_PROPERTY(bool ShowActive READ ShowActive NOTIFY runningChanged DESIGNABLE false)
    /// ShowInterval() by name.
    Q_PROPERTY(uint ShowInterval READ ShowInterval WRITE SetShowInterval NOTIFY intervalChanged DESIGNABLE false)
    /// ShowFontH() by name.
    Q_PROPERTY(int ShowFontH READ ShowFontH WRITE SetShowFontH NOTIFY rowsChanged DESIGNABLE false)
    /// ShowLoop() by name.
    Q_PROPERTY(bool ShowLoop READ ShowLoop WRITE SetShowLoop NOTIFY loopingChanged DESIGNABLE false)

public:
    /// A board 300 pixels wide with 11 dot rows, idle, without lines.
    explicit TDotTicker(QWidget* AOwner = nullptr);
    ~TDotTicker() override;

    /// \name The classic interface
    /// Colours are TColor values, $00BBGGRR. Setters ignore a value equal to the
    /// current one and values out of range; of them only ShowFontH repaints.
    /// @{

    /// Colour of lit dots; default clLime. Applies to columns drawn later; a
    /// system colour is taken as the palette has it when it is set.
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
    /// The board's own list of lines, to read.
    const TStrings& ShowStrings() const;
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
    /// Dot rows, 1 to 10,922; default 11. A change sets the font's cell height and
    /// the board's height (3 pixels a row) and repaints the board unlit at once.
    /// The board picture can be at most 32,767 pixels high, the largest
    /// coordinate Qt's raster engine draws correctly on every platform, so more
    /// rows are ignored like rows below 1.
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

    /// The board picture as it is presented: the board's width × 3·ShowFontH() pixels.
    const TBitmap& BoardPicture() const;

    /// Raised at every line feed with the index of the line loaded.
    TLineNextEvent OnLineNext;
    /// Raised when the line feed wraps from the last line to the first.
    TLineEofEvent OnLineEof;
    /// Raised by ShowStart (true) and ShowStop (false).
    TShowActiveEvent OnShowActive;
    /// @}

    /// \name The Qt values, through the classic setters
    /// @{

    /// LightColor as a QColor.
    QColor litColor() const;
    /// DarkColor as a QColor.
    QColor unlitColor() const;
    /// BackColor as a QColor.
    QColor gapColor() const;
    /// The lines of ShowStrings.
    QStringList lines() const;
    /// ShowIndex.
    int currentLine() const;
    /// ShowInterval, at most the largest int.
    int interval() const;
    /// ShowFontH: dot rows, 1 to 10,922.
    int rows() const;
    /// ShowLoop.
    bool looping() const;
    /// ShowActive.
    bool running() const;
    /// The lines as one text, a line break between two lines.
    QString text() const;
    /// Dot columns a second: 1000 / interval.
    qreal speed() const;
    /// Blank dot columns after each line, 0 to 1,000; default 0. Applies from
    /// the next line feed; a seek counts them.
    int spacing() const;
    /// The dot columns of the board picture, a partial one at its left edge
    /// included: the board's width at its last paint.
    int columns() const;
    /// The dots on the board now, one column per dot column of the picture.
    DotTicker::DotFrame frame() const;
    /// The fastest speed: a column a millisecond.
    static constexpr qreal MaxSpeed = DotTicker::Show::MaxSpeed;
    /// @}

    /// \name Time
    /// @{

    /// Advances a running show exactly as one tick of its timer does; does
    /// nothing while the show is stopped.
    void tick();
    /// Puts the show where \a ticks ticks after a start from a cleared board
    /// would have put it: the same board picture, ShowIndex, line and column,
    /// in time that grows neither with \a ticks nor with the lines' length,
    /// and presents it. Where the board already is, or a column on within the
    /// line, it is a tick's work. Raises no OnLineNext or OnLineEof;
    /// currentLineChanged() when the line differs. A one-pass show sought past
    /// its end has run empty and stopped (a running one raises
    /// OnShowActive(false)). Zero or less is the cleared board with no line
    /// loaded.
    void seek(qint64 ticks);
    /// The ticks counted since the last seek, plus the position sought then
    /// (0 before any seek).
    qint64 position() const;
    /// Follows a clock: at every tick the position becomes
    /// floor((now − \a epoch) / interval), so a late tick catches up in one
    /// step and boards with the same lines, width, rows, font and epoch show
    /// the same picture at the same instant. Seeks to the clock's position at
    /// once. An invalid QDateTime goes back to counting ticks.
    void setEpoch(const QDateTime& epoch);
    /// The instant the clock counts from; invalid when not following a clock.
    QDateTime epoch() const;
    /// The clock followed; the system's UTC clock unless set (tests inject one).
    void setClock(DotTicker::Show::Clock clock);
    /// @}

    /// 300 pixels wide (100 dot columns), 3 × rows high.
    QSize sizeHint() const override;
    /// One dot column wide, 3 × rows high.
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    /// Sets litColor: lit dots drawn later take it. Alpha is ignored.
    void setLitColor(const QColor& color);
    /// Sets unlitColor: unlit dots drawn later take it.
    void setUnlitColor(const QColor& color);
    /// Sets gapColor: gaps drawn later take it.
    void setGapColor(const QColor& color);
    /// Sets lines; the next line feed loads the first line.
    void setLines(const QStringList& lines);
    /// Sets currentLine: 0 … lines − 1, the next line feed loads the line after it.
    void setCurrentLine(int index);
    /// Sets interval; values below 1 are ignored.
    void setInterval(int milliseconds);
    /// Sets rows, 1 to 10,922 (see ShowFontH()); repaints the board unlit at once.
    void setRows(int rows);
    /// Sets looping.
    void setLooping(bool looping);
    /// Starts (true) or stops (false) the show.
    void setRunning(bool running);
    /// Sets the lines to the lines of \a text (none for an empty text).
    void setText(const QString& text);
    /// Sets the interval to 1000 / \a dotsPerSecond, rounded; speeds outside
    /// (0, 1000] are ignored with a warning.
    void setSpeed(qreal dotsPerSecond);
    /// Sets spacing, 0 to 1,000 blank dot columns after each line, from the
    /// next line feed.
    void setSpacing(int columns);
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
    /// The board was presented from \a frame, its dots: after a tick, a clear, a seek.
    void framePresented(const DotTicker::DotFrame& frame);
    /// litColor changed.
    void litColorChanged(const QColor& color);
    /// unlitColor changed.
    void unlitColorChanged(const QColor& color);
    /// gapColor changed.
    void gapColorChanged(const QColor& color);
    /// lines changed, also in place through ShowStrings().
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
    /// text changed, with lines.
    void textChanged(const QString& text);
    /// speed changed, with interval.
    void speedChanged(qreal dotsPerSecond);
    /// spacing changed.
    void spacingChanged(int columns);
    /// columns changed: at a paint after a change of width.
    void columnsChanged(int columns);

protected:
    /// Paints the board picture onto the control; rebuilds it unlit first when
    /// its width differs from the control's or the rows have changed. The
    /// control is rounded down to whole dot columns, at least one, and 3 × rows
    /// high; the picture takes the width the control then has, which a minimum
    /// width can hold between dot columns.
    void Paint() override;
    /// Follows a font set with setFont(): its face draws the next line.
    void changeEvent(QEvent* Event) override;

private:
    friend class TDotTickerProbe;  // lets tests read the line state

    void Present();
    void FitRows(int Rows);
    QStringList Lines() const;
    void LineStarted(int Index);
    void LinesWrapped();
    void RunningReported(bool Running);

    /// The show the board presents; its lines are drawn in the board's Font().
    DotTicker::Show FShow;
    /// The board picture, drawn from the show's dots: 3 × 3 pixels per dot,
    /// presented at (0, 0).
    DotTicker::DotPicture FPicture;
    /// The picture is the show's board, drawn since the last change of its size.
    bool FBoardValid = false;
    /// The scroll timer, a child of the board, and the show's ticks from it.
    TTimer* FTimer;
    DotTicker::TimerTickSource FTimerTicks;
    /// Behind ShowStrings; the show keeps a copy.
    std::unique_ptr<TStringList> FShowStrings;
    /// Behind ShowCount.
    int32_t FShowCount = 0;
    /// Behind LightColor, DarkColor and BackColor: the colours as set, which
    /// may name system colours; the show holds them resolved.
    TColor FLightColor = clLime;
    TColor FDarkColor = clTeal;
    TColor FBackColor = clBlack;
};
