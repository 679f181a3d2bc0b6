#pragma once

#include "DotTickerQuickExport.h"

#include <DotTicker/DotFrame.h>
#include <DotTicker/DotPicture.h>
#include <DotTicker/Font.h>
#include <DotTicker/Show.h>

#include <QFont>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <optional>

/// \brief An LED dot-matrix sign for Qt Quick: the QML type `DotTicker`
/// (`import DotTicker`).
///
/// The same show as the widget TDotTicker (it holds a DotTicker::Show), with
/// the same properties, signals and operations; it needs Qt GUI and Qt Quick
/// only. The board picture is as
/// wide as the item (whole dot columns, at least one) and 3 × rows high; it is
/// drawn at dotSize pixels per picture pixel, centred vertically in a taller
/// item, and a scaled item keeps its dots crisp. On a GPU (any renderer but
/// the software one) the item's shaders draw the dots, as square cells or, by
/// dotShape, round ones, from a texture of one texel a dot; the software
/// renderer draws the board picture, square. Lines are drawn in the
/// board's Japanese Gothic, its dot faces at the rows they fit, unless `font`
/// is set.
///
/// Change signals carry no parameters, as Qt Quick's own do: a handler reads
/// the property. A value out of range is ignored with a QML warning. A
/// declaration's running and currentLine take effect once the whole
/// declaration is in, so they apply to its lines whatever the order QML sets
/// them in.
///
/// Unlike the widget, the item moves on Qt Quick's animation frames, as a
/// NumberAnimation does: at each frame it moves the show on by the columns
/// that the animation time has made due (with setEpoch(), to where the clock
/// says), and the board is rendered only when the position is new, so at most
/// once a frame whatever the interval. Where the render loop steps the
/// animation time by whole screen refreshes (the threaded one, on a display
/// that syncs to its refresh), the board moves as evenly as whole dot columns
/// allow: the same advance every frame when a refresh lasts a whole number of
/// intervals. A seek or a tick() while it runs is where its frames move on
/// from. A hidden item, or one whose window is not exposed, neither ticks nor
/// renders, and catches up when it shows again. A change of width keeps the
/// show: the visible columns are drawn again.
class DOTTICKERQUICK_EXPORT DotTickerItem : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DotTicker)
    /// Colour of lit dots; default lime.
    Q_PROPERTY(QColor litColor READ litColor WRITE setLitColor NOTIFY litColorChanged)
    /// Colour of unlit dots; default teal.
    Q_PROPERTY(QColor unlitColor READ unlitColor WRITE setUnlitColor NOTIFY unlitColorChanged)
    /// Colour of the gaps between dots; default black.
    Q_PROPERTY(QColor gapColor READ gapColor WRITE setGapColor NOTIFY gapColorChanged)
    /// The lines to show.
    Q_PROPERTY(QStringList lines READ lines WRITE setLines NOTIFY linesChanged)
    /// The lines as one text, a line per newline: a single line to show.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    /// Index of the line loaded last, -1 for none.
    Q_PROPERTY(int currentLine READ currentLine WRITE setCurrentLine NOTIFY currentLineChanged)
    /// Milliseconds per dot column, at least 1; default 100.
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    /// Dot columns per second, the interval seen the other way; default 10.
    Q_PROPERTY(qreal speed READ speed WRITE setSpeed NOTIFY speedChanged)
    /// Number of dot rows, 1 to 10,922; default 11.
    Q_PROPERTY(int rows READ rows WRITE setRows NOTIFY rowsChanged)
    /// Blank dot columns after each line, 0 to 1,000; default 0.
    Q_PROPERTY(int spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    /// Whether the show starts again after the last line; default true.
    Q_PROPERTY(bool looping READ looping WRITE setLooping NOTIFY loopingChanged)
    /// Whether a show is running: true starts it, false stops it.
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    /// Dot columns of the board, which the item's width gives.
    Q_PROPERTY(int columns READ columns NOTIFY columnsChanged)
    /// Screen pixels per picture pixel, 1 to 64; default 1. A dot cell is
    /// 3 × dotSize pixels square.
    Q_PROPERTY(int dotSize READ dotSize WRITE setDotSize NOTIFY dotSizeChanged)
    /// The face lines are drawn in, from the next line; the rows give its
    /// height. Default: the board's Japanese Gothic ("ＭＳ Ｐゴシック"), whose
    /// dot faces draw the rows they fit.
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    /// How a dot is drawn on a GPU; default Square. The software renderer
    /// draws square dots whatever the shape.
    Q_PROPERTY(DotShape dotShape READ dotShape WRITE setDotShape NOTIFY dotShapeChanged)

public:
    /// How a dot is drawn.
    enum DotShape {
        Square,  ///< the board picture's cell: the dot's 2 × 2 square, its corner unlit
        Round,   ///< a round LED: a smoothed disc on the gap colour
    };
    Q_ENUM(DotShape)

    /// An item 300 pixels wide with 11 dot rows, idle, without lines.
    explicit DotTickerItem(QQuickItem* parent = nullptr);
    ~DotTickerItem() override;

    /// Starts the show, or resumes it with the next column of the line on show.
    Q_INVOKABLE void start();
    /// Pauses the show; always emits runningReported(false).
    Q_INVOKABLE void stop();
    /// Lets blank columns run in until the board is empty, then stops.
    Q_INVOKABLE void end();
    /// Repaints the board with unlit dots at once.
    Q_INVOKABLE void clear();

    /// Screen pixels per picture pixel.
    int dotSize() const;
    /// The face lines are drawn in.
    QFont font() const;
    /// How a dot is drawn.
    DotShape dotShape() const;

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

    /// The show the item presents, for what the item does not pass on.
    DotTicker::Show& engine();
    /// The show the item presents.
    const DotTicker::Show& engine() const;
    /// The dots on the board now: what a scene-graph node of dots draws.
    DotTicker::DotFrame frame() const;
    /// The board picture now, 3 × 3 pixels a dot, drawn from the dots when
    /// asked: the item's texture on a software or texture node.
    QImage picture() const;

    /// Advances a running show by one column, as an animation frame may.
    void tick();
    /// Puts the show where \a ticks ticks from a cleared board put it; see DotTicker::Show::seek().
    void seek(qint64 ticks);
    /// Follows a clock counting from \a epoch; see DotTicker::Show::setEpoch().
    void setEpoch(const QDateTime& epoch);
    /// The instant the clock counts from; invalid when not following a clock.
    QDateTime epoch() const;
    /// The clock followed; the system's UTC clock unless set.
    void setClock(DotTicker::Show::Clock clock);

public Q_SLOTS:
    /// Sets litColor.
    void setLitColor(const QColor& color);
    /// Sets unlitColor.
    void setUnlitColor(const QColor& color);
    /// Sets gapColor.
    void setGapColor(const QColor& color);
    /// Sets lines; the next line feed loads the first line.
    void setLines(const QStringList& lines);
    /// Sets the lines to the lines of \a text (none for an empty text).
    void setText(const QString& text);
    /// Sets currentLine, 0 to lines − 1.
    void setCurrentLine(int index);
    /// Sets interval; values below 1 are ignored.
    void setInterval(int milliseconds);
    /// Sets the interval to 1000 / \a dotsPerSecond, rounded; speeds outside
    /// (0, 1000] are ignored.
    void setSpeed(qreal dotsPerSecond);
    /// Sets rows; repaints the board unlit at once.
    void setRows(int rows);
    /// Sets spacing.
    void setSpacing(int columns);
    /// Sets looping.
    void setLooping(bool looping);
    /// Starts (true) or stops (false) the show.
    void setRunning(bool running);
    /// Sets dotSize; the picture keeps the show and takes the item's width.
    void setDotSize(int pixels);
    /// Sets font.
    void setFont(const QFont& font);
    /// Sets dotShape; the board is drawn again.
    void setDotShape(DotShape shape);

Q_SIGNALS:
    /// The board was presented: \a frame holds its dots.
    void framePresented(const DotTicker::DotFrame& frame);
    /// A line feed loaded line \a index.
    void lineStarted(int index);
    /// The line feed went past the last line and wraps to the first.
    void linesWrapped();
    /// The show was started (true) or stopped (false), also a stop of a
    /// stopped show.
    void runningReported(bool running);
    /// litColor changed.
    void litColorChanged();
    /// unlitColor changed.
    void unlitColorChanged();
    /// gapColor changed.
    void gapColorChanged();
    /// lines changed.
    void linesChanged();
    /// text changed.
    void textChanged();
    /// currentLine changed.
    void currentLineChanged();
    /// interval changed.
    void intervalChanged();
    /// speed changed.
    void speedChanged();
    /// rows changed.
    void rowsChanged();
    /// spacing changed.
    void spacingChanged();
    /// looping changed.
    void loopingChanged();
    /// running changed.
    void runningChanged();
    /// columns changed.
    void columnsChanged();
    /// dotSize changed.
    void dotSizeChanged();
    /// font changed.
    void fontChanged();
    /// dotShape changed.
    void dotShapeChanged();

protected:
    /// Starts the show a declaration asked for, on the line it named.
    void componentComplete() override;
    /// Hands the board's dots to the scene graph: a DotFrameNode on a GPU,
    /// else the board picture as a texture, filtered nearest.
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;
    /// A new width draws the board picture again at the show's position.
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    /// Follows the window the item is in, and its visibility.
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    class FrameTicks;

    void fitWidth();
    void advance(qint64& dueTime);
    void present();
    QRectF boardRect() const;
    QSGNode* updatePictureNode(QSGNode* node);

    TFont m_font;
    QFont m_face;
    DotTicker::Show m_show;
    // Drawn when the scene graph, or a caller, asks for it.
    mutable DotTicker::DotPicture m_picture;
    // What a declaration asked of running and currentLine, until it is complete.
    bool m_declaredRunning = false;
    std::optional<int> m_declaredLine;
    int m_dotSize = 1;
    DotShape m_dotShape = Square;
    bool m_pictureChanged = true;
    // The show's ticks: animation frames while it runs.
    FrameTicks* m_frames;
};
