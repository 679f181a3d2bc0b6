#pragma once

#include "DotShowExport.h"
#include "DotShow.h"

#include <QImage>
#include <QObject>

/// \brief A show of the LED sign without a screen: the board picture in
/// memory, handed out by presented() at every present.
///
/// It needs Qt GUI only (a QGuiApplication, on any platform plugin, offscreen
/// included). Every change of the picture is presented: a tick, a clear, a
/// change of width or rows, a seek. The picture is as wide as width() in whole
/// dot columns, at least one, and 3 × rows high. Lines are drawn in Font().
class DOTSHOW_EXPORT TOffscreenShow : public QObject, public TDotShow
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
    /// Index of the line loaded last, -1 for none.
    Q_PROPERTY(int currentLine READ currentLine WRITE setCurrentLine NOTIFY currentLineChanged)
    /// Milliseconds per dot column, at least 1; default 100.
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    /// Number of dot rows, 1 to 10,922; default 11.
    Q_PROPERTY(int rows READ rows WRITE setRows NOTIFY rowsChanged)
    /// Whether the show starts again after the last line; default true.
    Q_PROPERTY(bool looping READ looping WRITE setLooping NOTIFY loopingChanged)
    /// Whether a show is running.
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    /// The width in pixels, 3 per dot column; default 300.
    Q_PROPERTY(int width READ width WRITE setWidth NOTIFY widthChanged)

public:
    /// A show Width pixels wide with 11 dot rows, idle, without lines; its
    /// picture is the board of unlit dots.
    explicit TOffscreenShow(int Width = 300, QObject* Parent = nullptr);
    ~TOffscreenShow() override;

    /// The width in pixels.
    int width() const;
    /// The font lines are drawn with; its height follows the rows.
    TFont& Font();
    /// The dots on the board now, one DotTicker::DotFrame column per dot
    /// column of the picture.
    DotTicker::DotFrame frame() const;

public Q_SLOTS:
    /// Sets the width: the picture is rebuilt unlit at the new width.
    void setWidth(int width);
    /// Sets litColor.
    void setLitColor(const QColor& color);
    /// Sets unlitColor.
    void setUnlitColor(const QColor& color);
    /// Sets gapColor.
    void setGapColor(const QColor& color);
    /// Sets lines; the next line feed loads the first line.
    void setLines(const QStringList& lines);
    /// Sets currentLine.
    void setCurrentLine(int index);
    /// Sets interval; values below 1 are ignored.
    void setInterval(int milliseconds);
    /// Sets rows; repaints the board unlit at once.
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
    /// The board was presented: \a frame holds its dots, and shares them
    /// until the show's next change.
    void framePresented(const DotTicker::DotFrame& frame);
    /// The board picture was presented; \a picture shares its pixels with the
    /// board and never changes afterwards.
    void presented(const QImage& picture);
    /// A line feed loaded line \a index.
    void lineStarted(int index);
    /// The line feed went past the last line and wraps to the first.
    void linesWrapped();
    /// The show was started (true) or stopped (false).
    void runningReported(bool running);
    /// litColor changed.
    void litColorChanged(const QColor& color);
    /// unlitColor changed.
    void unlitColorChanged(const QColor& color);
    /// gapColor changed.
    void gapColorChanged(const QColor& color);
    /// lines changed.
    void linesChanged();
    /// currentLine changed.
    void currentLineChanged(int index);
    /// interval changed.
    void intervalChanged(int milliseconds);
    /// rows changed.
    void rowsChanged(int rows);
    /// looping changed.
    void loopingChanged(bool looping);
    /// running changed.
    void runningChanged(bool running);
    /// width changed.
    void widthChanged(int width);

private:
    int BoardWidth() const override;
    TFont& LineFont() override;
    int FitRows(int Rows) override;
    void Present() override;

    int m_width;
    TFont m_font;
};
