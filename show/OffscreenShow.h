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

    QColor litColor() const;
    QColor unlitColor() const;
    QColor gapColor() const;
    QStringList lines() const;
    QString text() const;
    int currentLine() const;
    int interval() const;
    qreal speed() const;
    int rows() const;
    int spacing() const;
    bool looping() const;
    bool running() const;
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
    void setLitColor(const QColor& color);
    void setUnlitColor(const QColor& color);
    void setGapColor(const QColor& color);
    /// Sets lines; the next line feed loads the first line.
    void setLines(const QStringList& lines);
    void setText(const QString& text);
    void setCurrentLine(int index);
    /// Sets interval; values below 1 are ignored.
    void setInterval(int milliseconds);
    void setSpeed(qreal dotsPerSecond);
    /// Sets rows; the board is cleared at once.
    void setRows(int rows);
    void setSpacing(int columns);
    void setLooping(bool looping);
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
    void litColorChanged(const QColor& color);
    void unlitColorChanged(const QColor& color);
    void gapColorChanged(const QColor& color);
    void linesChanged();
    void textChanged(const QString& text);
    void currentLineChanged(int index);
    void intervalChanged(int milliseconds);
    void speedChanged(qreal dotsPerSecond);
    void rowsChanged(int rows);
    void spacingChanged(int columns);
    void loopingChanged(bool looping);
    void runningChanged(bool running);
    void columnsChanged(int columns);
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
