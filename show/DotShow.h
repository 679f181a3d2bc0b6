#pragma once

#include "DotShowExport.h"

#include "DotFrame.h"
#include "DotPicture.h"

#include <DotTicker/Bitmap.h>
#include <DotTicker/Color.h>
#include <DotTicker/Font.h>
#include <DotTicker/LineLayout.h>
#include <DotTicker/StringList.h>
#include <DotTicker/Timer.h>

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

using TObject = QObject;
using TLineNextEvent = std::function<void(TObject* Sender, int Index)>;
using TLineEofEvent = std::function<void(TObject* Sender)>;
using TShowActiveEvent = std::function<void(TObject* Sender, bool Active)>;

/// The properties of a show whose changes a view hears of, each through the
/// NOTIFY signal of the view's Qt property of the same name.
enum class TShowProperty { LitColor, UnlitColor, GapColor, Lines, CurrentLine, Interval, Rows, Looping, Running, Spacing };

/// A wall clock: milliseconds since 1970-01-01T00:00:00Z.
using TShowClock = std::function<qint64()>;

/// \brief The show of an LED sign, without a screen: the dots of the board,
/// the line feed, the column scroll, the show control and the events.
///
/// The show writes a frame of dots (DotTicker::DotFrame): lines of text scroll
/// through it from right to left, one dot column per timer tick. The board
/// picture is drawn from it, each dot a 3 × 3-pixel cell: a 2 × 2 dot square
/// at the cell's bottom right, gap pixels along its top and left.
/// A view (the widget TDotTicker, the Qt Quick item DotTicker, the headless
/// TOffscreenShow) derives from the show and supplies its width, its line
/// font, how it takes the height of the rows and how it presents the picture;
/// the show fits the picture to the width and emits the view's Qt signals.
///
/// The board picture after a number of ticks from a cleared board is a function
/// of the lines, the width, the rows, the font and that number: seek() draws it
/// directly, and a clock (setEpoch()) can stand for the ticks.
class DOTSHOW_EXPORT TDotShow
{
public:
    /// \name The classic interface
    /// Colours are TColor values, $00BBGGRR. Setters ignore a value equal to the
    /// current one and values out of range; of them only ShowFontH repaints.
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
    /// the view's height (3 pixels a row) and repaints the board unlit at once.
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

    /// The board picture as it is presented: width × 3·ShowFontH() pixels.
    const TBitmap& BoardPicture() const;

    /// \name Time
    /// @{

    /// Advances a running show exactly as one tick of its timer does; does
    /// nothing while the show is stopped.
    void tick();
    /// Puts the show where \a ticks ticks after a start from a cleared board
    /// would have put it: the same board picture, ShowIndex, line and column,
    /// in time that grows neither with \a ticks nor with the lines' length
    /// (each line is laid out once), and presents it. Where the board already
    /// is, or a column on within the line, it is a tick's work. Raises no
    /// OnLineNext or OnLineEof; currentLineChanged() when the line differs. A
    /// one-pass show sought past its end has run empty and stopped (a running
    /// one raises OnShowActive(false)). Zero or less is the cleared board with
    /// no line loaded.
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
    void setClock(TShowClock clock);
    /// @}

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
    /// Sets LightColor; an invalid colour is ignored, alpha is.
    void setLitColor(const QColor& color);
    /// DarkColor as a QColor.
    QColor unlitColor() const;
    /// Sets DarkColor; an invalid colour is ignored, alpha is.
    void setUnlitColor(const QColor& color);
    /// BackColor as a QColor.
    QColor gapColor() const;
    /// Sets BackColor; an invalid colour is ignored, alpha is.
    void setGapColor(const QColor& color);
    /// The lines of ShowStrings.
    QStringList lines() const;
    /// Sets ShowStrings.
    void setLines(const QStringList& lines);
    /// ShowInterval, at most the largest int.
    int interval() const;
    /// Sets ShowInterval; values below 1 are ignored.
    void setInterval(int milliseconds);
    /// ShowIndex.
    int currentLine() const;
    /// Sets ShowIndex.
    void setCurrentLine(int index);
    /// ShowFontH: dot rows, 1 to 10,922.
    int rows() const;
    /// Sets ShowFontH.
    void setRows(int rows);
    /// ShowLoop.
    bool looping() const;
    /// Sets ShowLoop.
    void setLooping(bool looping);
    /// ShowActive.
    bool running() const;
    /// Starts (true) or stops (false) the show, unless it already is.
    void setRunning(bool running);
    /// The lines as one text, a line break between two lines.
    QString text() const;
    /// Sets the lines from one text, split at its line breaks; an empty text
    /// is no lines.
    void setText(const QString& text);
    /// Dot columns a second: 1000 / interval.
    qreal speed() const;
    /// Sets the interval to the nearest whole milliseconds a column; a speed
    /// outside (0, MaxSpeed] is ignored.
    void setSpeed(qreal dotsPerSecond);
    /// The fastest speed: a column a millisecond.
    static constexpr qreal MaxSpeed = 1000;
    /// Blank dot columns after each line, 0 to 1,000; default 0. Applies from
    /// the next line feed; a seek counts them.
    int spacing() const;
    /// Sets spacing; values out of range are ignored.
    void setSpacing(int columns);
    /// @}

protected:
    /// A show whose timer and events belong to Owner, the view, with a board
    /// picture Width pixels wide.
    TDotShow(QObject* Owner, int Width);
    virtual ~TDotShow();

    /// The width of the view in pixels.
    virtual int BoardWidth() const = 0;
    /// The font that lines are drawn with.
    virtual TFont& LineFont() = 0;
    /// The view takes the height of Rows dot rows, 3 pixels a row, as far as
    /// it can; returns the height in pixels it took.
    virtual int FitRows(int Rows) = 0;
    /// Presents the board picture as it is.
    virtual void Present() = 0;
    /// Brings the board picture up to the frame and presents it.
    void PresentFrame();
    /// Brings the board picture to the view's width in whole dot columns, at
    /// least one, and presents it: rebuilt unlit when it is not valid.
    virtual void Paint();
    /// Makes ticks arrive while Running (default: the show's timer).
    virtual void ScheduleTicks(bool Running);
    /// A line feed loaded line Index; emits the view's lineStarted(int).
    virtual void LineStarted(int Index);
    /// The line feed wrapped to the first line; emits the view's linesWrapped().
    virtual void LinesWrapped();
    /// The show was started or stopped; emits the view's runningReported(bool).
    virtual void RunningReported(bool Running);

    /// The owner's handler of the font database's change.
    void WMFontChange();
    /// The clock's time now, in milliseconds since 1970.
    qint64 ClockNow() const;
    /// The position the clock gives now: whole intervals since the epoch,
    /// rounded down (negative before it).
    qint64 ClockPosition() const;

    /// The dots of the board: as many columns as the board picture has cells,
    /// a partial one at its left edge included, and ShowFontH rows.
    DotTicker::DotFrame FFrame;
    /// The board picture drawn from them: 3 × 3 pixels per dot, presented at (0, 0).
    DotTicker::DotPicture FPicture;
    /// The glyph picture of the current line, one pixel per dot; white is unlit.
    std::unique_ptr<TBitmap> FGlyph;
    /// The current line, measured; a line wider than the glyph picture is drawn
    /// into it a window at a time.
    TLineLayout FLine;
    /// The line's column that the glyph picture's column 0 holds.
    int32_t FGlyphLeft = 0;
    /// The scroll timer, a child of the owner.
    TTimer* FTimer = nullptr;
    /// The glyph column shown last; -1 right after a line has been loaded.
    int32_t FColumn = 0;
    /// The number of columns of the current line.
    int32_t FColumnCount = 0;
    /// The board picture is complete and current; false makes the next Paint rebuild it.
    bool FBoardValid = false;
    /// Behind ShowFontH.
    int32_t FShowFontH = 11;
    /// An end was asked for: the next line feed stops the show.
    bool FEnding = false;
    /// Behind LightColor.
    TColor FLightColor = clLime;
    /// Behind DarkColor.
    TColor FDarkColor = clTeal;
    /// Behind BackColor.
    TColor FBackColor = clBlack;
    /// Behind ShowStrings.
    std::unique_ptr<TStringList> FShowStrings;
    /// Behind ShowIndex.
    int32_t FShowIndex = -1;
    /// Behind ShowCount.
    int32_t FShowCount = 0;
    /// Behind ShowActive.
    bool FShowActive = false;
    /// Behind ShowInterval.
    uint32_t FShowInterval = 100;
    /// Behind ShowLoop.
    bool FShowLoop = true;
    /// Behind spacing.
    int32_t FSpacing = 0;

private:
    friend class TDotTickerProbe;  // lets tests read the line state
    struct TColumnPlace;

    void NextLine();
    void TimerTick(TObject* Sender);
    void ScrollColumn();
    void ScrollIn();
    void DrawGlyphWindow(int Left);
    void FillFrame();
    void DrawColumn(const TCanvas& Glyph, int GlyphColumn);
    void PrepareGlyphFont(TCanvas& Glyph);

    void MeasureLines();
    TColumnPlace PlaceOf(qint64 Tick) const;
    int Predecessor(const TColumnPlace& Place) const;
    void DrawLineWindow(const TColumnPlace& Place, int Left, int Width);
    void RedrawBoard(qint64 Ticks);
    void LandAt(qint64 Ticks);

    void MoveShowIndex(int Value);
    void PropertyChanged(TShowProperty Property);
    void RaiseLineNext();
    void RaiseLineEof();
    void RaiseShowActive();

    QObject* FOwner;
    /// Ticks since the last seek, plus the position sought.
    qint64 FPosition = 0;
    /// The board picture and the line state are what a seek to FPosition
    /// draws, so a seek there or a column on is a tick's work. A seek sets it;
    /// a tick keeps it; any other change of the picture or the line clears it.
    bool FBoardAtPosition = false;
    /// The clock's zero, in milliseconds since 1970; only with FFollowsClock.
    qint64 FEpoch = 0;
    bool FFollowsClock = false;
    TShowClock FClock;
    /// Each line laid out, and where each starts in one pass through the
    /// lines, in columns, with the pass's length last: made once for the
    /// lines, the font (with its height, the rows) and the spacing, so that a
    /// seek draws just the columns it needs of any line.
    std::vector<TLineLayout> FLayouts;
    std::vector<qint64> FLineStarts;
    QStringList FMeasuredLines;
    std::tuple<QString, int, TFontStyles, TColor> FMeasuredFont;
    int FMeasuredSpacing = 0;
    /// Work done since the show was made, for tests and benchmarks to check
    /// what a seek costs: characters of lines laid out, dot columns drawn.
    qint64 FLaidOutCharacters = 0;
    qint64 FDrawnColumns = 0;
};
