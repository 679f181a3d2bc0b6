#pragma once

#include "DotShowExport.h"
#include "DotFrame.h"

#include <DotTicker/Font.h>
#include <DotTicker/LineLayout.h>

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

class TBitmap;
class TCanvas;
class TDotTickerProbe;

namespace DotTicker {

class TickSource;

/// \brief The show of an LED sign: lines of text scrolling through a board of
/// dots, one dot column a tick, its control and its events, without a screen.
///
/// The show's output is a frame of dots (frame(), framePresented()): lines
/// scroll in at its right edge and move a column to the left at every tick.
/// Views hold a show and present its frames: the widget TDotTicker, the Qt
/// Quick item, the headless OffscreenShow, and through it the LED outputs.
/// Each view sizes the board (columns(), rows()), gives the font lines are
/// drawn in, and passes the show's signals on as its own.
///
/// The show has no timer: ticks come from a TickSource (setTickSource()), a
/// timer, animation frames or a clock, or from whoever calls tick() and
/// seek(). The frame after a number of ticks from a cleared board is a
/// function of the lines, the board's size, the font and that number: seek()
/// draws it directly, and a clock (setEpoch()) can stand for the ticks.
///
/// Setters ignore a value equal to the current one and values out of range;
/// every change is signalled at once, before the events that follow from it.
/// At a line feed lineStarted() comes after currentLineChanged(); at the wrap
/// past the last line linesWrapped() comes before line 0's lineStarted(). A
/// receiver may call the show back, and an exception it throws ends the event
/// there and goes on to whoever made the show move.
class DOTSHOW_EXPORT Show : public QObject
{
    Q_OBJECT
    /// Colour of lit dots; default lime. Applies to columns drawn later.
    Q_PROPERTY(QColor litColor READ litColor WRITE setLitColor NOTIFY litColorChanged)
    /// Colour of unlit dots; default teal. Applies to what is drawn later.
    Q_PROPERTY(QColor unlitColor READ unlitColor WRITE setUnlitColor NOTIFY unlitColorChanged)
    /// Colour of the gaps between dots; default black. Applies to what is drawn later.
    Q_PROPERTY(QColor gapColor READ gapColor WRITE setGapColor NOTIFY gapColorChanged)
    /// The lines to show.
    Q_PROPERTY(QStringList lines READ lines WRITE setLines NOTIFY linesChanged)
    /// The lines as one text, a line break between two lines.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    /// Index of the line loaded last, -1 for none.
    Q_PROPERTY(int currentLine READ currentLine WRITE setCurrentLine NOTIFY currentLineChanged)
    /// Milliseconds per dot column, at least 1; default 100.
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    /// Dot columns a second, 1000 / interval; default 10.
    Q_PROPERTY(qreal speed READ speed WRITE setSpeed NOTIFY speedChanged)
    /// Dot rows, 1 to MaxRows; default 11.
    Q_PROPERTY(int rows READ rows WRITE setRows NOTIFY rowsChanged)
    /// Blank dot columns after each line, 0 to MaxSpacing; default 0.
    Q_PROPERTY(int spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    /// Whether the show starts again after the last line; default true.
    Q_PROPERTY(bool looping READ looping WRITE setLooping NOTIFY loopingChanged)
    /// Whether a show is running: true starts it, false stops it.
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    /// The board's width in dot columns, at least 1; default 100.
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)

public:
    /// A wall clock: milliseconds since 1970-01-01T00:00:00Z.
    using Clock = std::function<qint64()>;

    /// The most dot rows: a picture of 3 pixels a row stays within 32,767
    /// pixels, the largest coordinate Qt's raster engine draws correctly on
    /// every platform.
    static constexpr int MaxRows = 32767 / 3;
    /// The most dot columns: a board picture of 3 pixels a column stays as
    /// wide as Qt's images can be.
    static constexpr int MaxColumns = (std::numeric_limits<int>::max() - 31) / 32 / 3;
    /// The most blank columns after a line.
    static constexpr int MaxSpacing = 1000;
    /// The fastest speed: a column a millisecond.
    static constexpr qreal MaxSpeed = 1000;

    /// A show of no lines on a board of 100 × 11 unlit dots, idle. Lines are
    /// drawn in \a lineFont, which the caller keeps and may change: a line
    /// takes the font as it is at the line feed. A change of the rows sets
    /// the font's height.
    explicit Show(TFont& lineFont, QObject* parent = nullptr);
    ~Show() override;

    /// Colour of lit dots.
    QColor litColor() const;
    /// Colour of unlit dots.
    QColor unlitColor() const;
    /// Colour of the gaps between dots.
    QColor gapColor() const;
    /// The lines to show.
    QStringList lines() const;
    /// The lines as one text, a line break between two lines.
    QString text() const;
    /// Index of the line loaded last, -1 for none.
    int currentLine() const;
    /// Milliseconds per dot column, at most the largest int.
    int interval() const;
    /// The interval in full, up to 4,294,967,295 milliseconds.
    std::chrono::milliseconds intervalAsDuration() const;
    /// Sets the interval, 1 to 4,294,967,295 milliseconds.
    void setInterval(std::chrono::milliseconds interval);
    /// Dot columns a second: 1000 / interval.
    qreal speed() const;
    /// Dot rows.
    int rows() const;
    /// Blank dot columns after each line.
    int spacing() const;
    /// Whether the show starts again after the last line.
    bool looping() const;
    /// Whether a show is running.
    bool running() const;
    /// The board's width in dot columns.
    int columns() const;

    /// Sets the lines as an edit of the lines in place: the line on show
    /// stays, and the next line feed loads the line after it.
    void replaceLines(const QStringList& lines);

    /// The dots on the board now. The frame shares its dots with the show
    /// until the show's next change: a copy kept across a tick costs the
    /// show a copy of the frame.
    DotFrame frame() const;

    /// \name Time
    /// @{

    /// Ticks come from \a source from now on (none: only tick() and seek()
    /// move the show). The show tells it its interval and whether it runs.
    void setTickSource(TickSource* source);
    /// The ticks counted since the last seek, plus the position sought then
    /// (0 before any seek).
    qint64 position() const;
    /// Follows a clock: at every tick the position becomes
    /// floor((now − \a epoch) / interval), so a late tick catches up in one
    /// step and boards with the same lines, size, font and epoch show the
    /// same frame at the same instant. Seeks to the clock's position at once.
    /// An invalid QDateTime goes back to counting ticks.
    void setEpoch(const QDateTime& epoch);
    /// The instant the clock counts from; invalid when not following a clock.
    QDateTime epoch() const;
    /// The clock followed; the system's UTC clock unless set (tests set one).
    void setClock(Clock clock);
    /// The clock's time now, in milliseconds since 1970.
    qint64 clockNow() const;
    /// The position the clock gives now: whole intervals since the epoch,
    /// rounded down (negative before it).
    qint64 clockPosition() const;
    /// @}

    /// The blank columns an end runs in, asked at each end: by default one
    /// more than the board's columns, which leaves it empty. A view whose
    /// board may stand between dot columns (the widget, held there by a
    /// minimum width or resized until it next paints) counts them itself.
    void setRunOut(std::function<int()> columns);

public Q_SLOTS:
    /// Sets litColor; an invalid colour is ignored, and alpha.
    void setLitColor(const QColor& color);
    /// Sets unlitColor; an invalid colour is ignored, and alpha.
    void setUnlitColor(const QColor& color);
    /// Sets gapColor; an invalid colour is ignored, and alpha.
    void setGapColor(const QColor& color);
    /// Sets the lines: the next line feed loads the first line, even when
    /// the lines are the ones the show has.
    void setLines(const QStringList& lines);
    /// Sets the lines from one text, split at its line breaks; an empty text
    /// is no lines.
    void setText(const QString& text);
    /// Sets currentLine, 0 to lines − 1: the next line feed loads the line after it.
    void setCurrentLine(int index);
    /// Sets interval; values below 1 are ignored.
    void setInterval(int milliseconds);
    /// Sets the interval to 1000 / \a dotsPerSecond, rounded; speeds outside
    /// (0, MaxSpeed] are ignored.
    void setSpeed(qreal dotsPerSecond);
    /// Sets rows: the board of the new rows is unlit, and its view presents it.
    void setRows(int rows);
    /// Sets spacing, from the next line feed; a seek counts it at once.
    void setSpacing(int columns);
    /// Sets looping. A change cancels a pending end and loads the next line at once.
    void setLooping(bool looping);
    /// Starts (true) or stops (false) the show, unless it already is.
    void setRunning(bool running);
    /// Sets columns: the board of the new width is unlit, and its view
    /// presents it. More than MaxColumns throws std::bad_alloc and changes
    /// nothing, as a picture too large to allocate does.
    void setColumns(int columns);

    /// Starts the show, or resumes it with the next column of the line on
    /// show; without lines it does not start.
    void start();
    /// Pauses the show; always emits runningReported(false).
    void stop();
    /// Lets blank columns run in until the board is empty, then stops.
    void end();
    /// Makes every dot unlit at once, and presents the board.
    void clear();
    /// Advances a running show by one column, as one tick of its source does;
    /// does nothing while the show is stopped.
    void tick();
    /// Puts the show where \a ticks ticks after a start from a cleared board
    /// would have put it: the same frame, currentLine, line and column, in
    /// time that grows neither with \a ticks nor with the lines' length (each
    /// line is laid out once), and presents it. Where the board already is,
    /// or a column on within the line, it is a tick's work. Emits no
    /// lineStarted() or linesWrapped(); currentLineChanged() when the line
    /// differs. A one-pass show sought past its end has run empty and
    /// stopped. Zero or less is the cleared board with no line loaded.
    void seek(qint64 ticks);

Q_SIGNALS:
    /// A line feed loaded line \a index; its first column is drawn in the same tick.
    void lineStarted(int index);
    /// The line feed went past the last line and wraps to the first (looping only).
    void linesWrapped();
    /// The show was started (true) or stopped (false); unlike
    /// runningChanged(), also for a stop of a stopped show.
    void runningReported(bool running);
    /// The board is presented: \a frame holds its dots. After a tick, a
    /// clear and a seek.
    void framePresented(const DotTicker::DotFrame& frame);
    /// litColor changed.
    void litColorChanged(const QColor& color);
    /// unlitColor changed.
    void unlitColorChanged(const QColor& color);
    /// gapColor changed.
    void gapColorChanged(const QColor& color);
    /// The lines changed, also in place.
    void linesChanged();
    /// text changed, with the lines.
    void textChanged(const QString& text);
    /// currentLine changed: at a line feed, an end, new lines, a set or a seek.
    void currentLineChanged(int index);
    /// interval changed.
    void intervalChanged(int milliseconds);
    /// speed changed, with the interval.
    void speedChanged(qreal dotsPerSecond);
    /// rows changed; the board of the new rows is unlit.
    void rowsChanged(int rows);
    /// spacing changed.
    void spacingChanged(int columns);
    /// looping changed.
    void loopingChanged(bool looping);
    /// running changed: at a start, a stop, or the end of a run.
    void runningChanged(bool running);
    /// columns changed; the board of the new width is unlit.
    void columnsChanged(int columns);

private:
    friend class ::TDotTickerProbe;  // lets tests read the line state
    struct ColumnPlace;

    void timerTick();
    void nextLine();
    void scrollColumn();
    void scrollIn();
    void drawGlyphWindow(int left);
    void drawColumn(const TCanvas& glyph, int glyphColumn);
    void prepareGlyphFont(TCanvas& glyph);
    void present();
    int runOut() const;
    void scheduleTicks(bool running);
    void moveCurrentLine(int index);

    void measureLines();
    ColumnPlace placeOf(qint64 tick) const;
    int predecessor(const ColumnPlace& place) const;
    void drawLineWindow(const ColumnPlace& place, int left, int width);
    void redrawBoard(qint64 ticks);
    void landAt(qint64 ticks);

    TFont& m_lineFont;
    DotFrame m_frame;
    int m_columns = 100;
    int m_rows = 11;
    QRgb m_litColor;
    QRgb m_unlitColor;
    QRgb m_gapColor;
    QStringList m_lines;
    int m_currentLine = -1;
    bool m_running = false;
    quint32 m_interval = 100;
    bool m_looping = true;
    int m_spacing = 0;
    TickSource* m_ticks = nullptr;
    std::function<int()> m_runOut;

    /// The glyph picture of the current line, one pixel per dot; white is unlit.
    std::unique_ptr<TBitmap> m_glyph;
    /// The current line, measured; a line wider than the glyph picture is
    /// drawn into it a window at a time.
    TLineLayout m_line;
    /// The line's column that the glyph picture's column 0 holds.
    int m_glyphLeft = 0;
    /// The glyph column shown last; -1 right after a line has been loaded.
    int m_column = 0;
    /// The number of columns of the current line.
    int m_columnCount = 0;
    /// An end was asked for: the next line feed stops the show.
    bool m_ending = false;
    /// The colours of the column scrolling in, top row first.
    std::vector<QRgb> m_columnColors;

    /// Ticks since the last seek, plus the position sought.
    qint64 m_position = 0;
    /// The frame and the line state are what a seek to m_position draws, so
    /// a seek there or a column on is a tick's work. A seek sets it; a tick
    /// keeps it; any other change of the frame or the line clears it.
    bool m_atPosition = false;
    /// The clock's zero, in milliseconds since 1970; only with m_followsClock.
    qint64 m_epoch = 0;
    bool m_followsClock = false;
    Clock m_clock;
    /// Each line laid out, and where each starts in one pass through the
    /// lines, in columns, with the pass's length last: made once for the
    /// lines, the font (with its height, the rows) and the spacing, so that a
    /// seek draws just the columns it needs of any line.
    std::vector<TLineLayout> m_layouts;
    std::vector<qint64> m_lineStarts;
    QStringList m_measuredLines;
    std::tuple<QString, int, TFontStyles, TColor> m_measuredFont;
    int m_measuredSpacing = 0;
    /// Work done since the show was made, for tests and benchmarks to check
    /// what a seek costs: characters of lines laid out, dot columns drawn.
    qint64 m_laidOutCharacters = 0;
    qint64 m_drawnColumns = 0;
};

} // namespace DotTicker
