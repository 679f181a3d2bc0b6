#pragma once

#include "DotShowExport.h"
#include "DotFrame.h"
#include "DotPicture.h"
#include "Show.h"
#include "TimerTickSource.h"

#include <DotTicker/Font.h>

#include <QImage>
#include <QObject>

class TTimer;

namespace DotTicker {

/// \brief A show of the LED sign without a screen: its dots, and its board
/// picture when asked for.
///
/// It needs Qt GUI only (a QGuiApplication, on any platform plugin, offscreen
/// included). Every present of the board hands out its dots in
/// framePresented(): a tick, a clear, a change of width or rows, a seek. The
/// board picture, 3 × 3 pixels a dot, is drawn only for whoever asks for it:
/// picture(), or presented() while something is connected to it. The board is
/// as wide as width() in whole dot columns, at least one, and rows() high.
/// Lines are drawn in font(). Ticks come from the view's timer unless another
/// source is set (setTickSource()).
class DOTSHOW_EXPORT OffscreenShow : public QObject
{
    Q_OBJECT
    /// Colour of lit dots; default lime.
    Q_PROPERTY(QColor litColor READ litColor WRITE setLitColor NOTIFY litColorChanged)
    /// Colour of unlit dots; default teal.
    Q_PROPERTY(QColor unlitColor READ unlitColor WRITE setUnlitColor NOTIFY unlitColorChanged)
    /// Colour of the gaps between dots; default black.
    Q_PROPERTY(QColor gapColor READ gapColor WRITE setGapColor NOTIFY gapColorChanged)
    /// The lines to show.
    Q_PROPERTY(QStringList lines READ lines WRITE setLines NOTIFY linesChanged)
    /// The lines as one text, a line per newline.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    /// Index of the line loaded last, -1 for none.
    Q_PROPERTY(int currentLine READ currentLine WRITE setCurrentLine NOTIFY currentLineChanged)
    /// Milliseconds per dot column, at least 1; default 100.
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    /// Dot columns a second; default 10.
    Q_PROPERTY(qreal speed READ speed WRITE setSpeed NOTIFY speedChanged)
    /// Number of dot rows, 1 to 10,922; default 11.
    Q_PROPERTY(int rows READ rows WRITE setRows NOTIFY rowsChanged)
    /// Blank dot columns after each line, 0 to 1,000; default 0.
    Q_PROPERTY(int spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    /// Whether the show starts again after the last line; default true.
    Q_PROPERTY(bool looping READ looping WRITE setLooping NOTIFY loopingChanged)
    /// Whether a show is running: true starts it, false stops it.
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    /// Dot columns of the board: width() / 3, at least 1.
    Q_PROPERTY(int columns READ columns NOTIFY columnsChanged)
    /// The width in pixels, 3 per dot column; default 300.
    Q_PROPERTY(int width READ width WRITE setWidth NOTIFY widthChanged)

public:
    /// A show \a width pixels wide with 11 dot rows, idle, without lines; its
    /// board is all unlit dots.
    explicit OffscreenShow(int width = 300, QObject* parent = nullptr);
    ~OffscreenShow() override;

    /// The show this view presents, for what the view does not pass on.
    Show& engine();
    /// The show this view presents.
    const Show& engine() const;

    /// The width in pixels.
    int width() const;
    /// The font lines are drawn with; its height follows the rows.
    TFont& font();
    /// The dots on the board now, one frame column a dot column.
    DotFrame frame() const;
    /// The board picture now, drawn from the dots when asked: width() in
    /// whole dot columns × 3 · rows() pixels. It shares its pixels with the
    /// view and never changes afterwards.
    QImage picture() const;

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
    /// Milliseconds per dot column.
    int interval() const;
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
    /// Ticks come from \a source instead of the view's timer; none: only
    /// tick() and seek() move the show.
    void setTickSource(TickSource* source);

    /// Advances a running show by one column; see Show::tick().
    void tick();
    /// Puts the show where \a ticks ticks from a cleared board put it; see Show::seek().
    void seek(qint64 ticks);
    /// The ticks since the last seek plus the position sought.
    qint64 position() const;
    /// Follows a clock counting from \a epoch; see Show::setEpoch().
    void setEpoch(const QDateTime& epoch);
    /// The instant the clock counts from; invalid when not following a clock.
    QDateTime epoch() const;
    /// The clock followed; the system's UTC clock unless set.
    void setClock(Show::Clock clock);

public Q_SLOTS:
    /// Sets the width: the board is cleared at the new width in dot columns.
    void setWidth(int width);
    /// Sets the colour of lit dots, for columns drawn later.
    void setLitColor(const QColor& color);
    /// Sets the colour of unlit dots, for what is drawn later.
    void setUnlitColor(const QColor& color);
    /// Sets the colour of the gaps, for what is drawn later.
    void setGapColor(const QColor& color);
    /// Sets lines; the next line feed loads the first line.
    void setLines(const QStringList& lines);
    /// Sets the lines from one text, split at line breaks.
    void setText(const QString& text);
    /// Makes \a index the line loaded last: the next line feed loads the one after it.
    void setCurrentLine(int index);
    /// Sets interval; values below 1 are ignored.
    void setInterval(int milliseconds);
    /// Sets the speed as an interval of 1000 / \a dotsPerSecond milliseconds.
    void setSpeed(qreal dotsPerSecond);
    /// Sets rows; the board is cleared at once.
    void setRows(int rows);
    /// Sets the blank columns after each line, 0 to Show::MaxSpacing.
    void setSpacing(int columns);
    /// Sets whether the show starts again after the last line.
    void setLooping(bool looping);
    /// Starts (true) or stops (false) the show.
    void setRunning(bool running);
    /// Starts the show, or resumes it with the next column of the line on show.
    void start();
    /// Pauses the show; always emits runningReported(false).
    void stop();
    /// Lets blank columns run in until the board is empty, then stops.
    void end();
    /// Makes every dot unlit at once.
    void clear();

Q_SIGNALS:
    /// The board was presented: \a frame holds its dots.
    void framePresented(const DotTicker::DotFrame& frame);
    /// The board was presented as \a picture, which shares its pixels with the
    /// view and never changes afterwards. Drawn only while connected.
    void presented(const QImage& picture);
    /// A line feed loaded line \a index.
    void lineStarted(int index);
    /// The line feed went past the last line and wraps to the first.
    void linesWrapped();
    /// The show was started (true) or stopped (false).
    void runningReported(bool running);
    /// The colour of lit dots is now \a color.
    void litColorChanged(const QColor& color);
    /// The colour of unlit dots is now \a color.
    void unlitColorChanged(const QColor& color);
    /// The colour of the gaps is now \a color.
    void gapColorChanged(const QColor& color);
    /// The lines changed.
    void linesChanged();
    /// The lines as one text are now \a text.
    void textChanged(const QString& text);
    /// The line loaded last is now line \a index.
    void currentLineChanged(int index);
    /// The interval is now \a milliseconds a column.
    void intervalChanged(int milliseconds);
    /// The speed is now \a dotsPerSecond columns a second.
    void speedChanged(qreal dotsPerSecond);
    /// The board now has \a rows dot rows.
    void rowsChanged(int rows);
    /// Lines are now followed by \a columns blank columns.
    void spacingChanged(int columns);
    /// Whether the show starts again after the last line changed.
    void loopingChanged(bool looping);
    /// The show started (true) or stopped (false) running.
    void runningChanged(bool running);
    /// The board is now \a columns dot columns wide.
    void columnsChanged(int columns);
    /// The width is now \a width pixels.
    void widthChanged(int width);

protected:
    /// The view's own ticks, from its timer: the show's tick source unless
    /// another is set, and one for another source to fall back on.
    TickSource& timerTicks();

private:
    void present();

    int m_width;
    TFont m_font;
    Show m_show;
    TTimer* m_timer;
    TimerTickSource m_timerTicks;
    // Drawn when asked for.
    mutable DotPicture m_picture;
};

} // namespace DotTicker
