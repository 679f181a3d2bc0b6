#pragma once

#include "DotTickerExport.h"

#include <DotTicker/CustomPanel.h>
#include <DotTicker/DotShow.h>

/// \brief An LED dot-matrix sign: the widget that shows a TDotShow.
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
class DOTTICKER_EXPORT TDotTicker : public TCustomPanel, public TDotShow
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

    int BoardWidth() const override;
    TFont& LineFont() override;
    int FitRows(int Rows) override;
    void Present() override;
    void LineStarted(int Index) override;
    void RunningReported(bool Running) override;
};
