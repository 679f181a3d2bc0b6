#include "Show.h"

#include "TickSource.h"

#include <DotTicker/Bitmap.h>

#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

namespace DotTicker {

namespace {

// The widest glyph picture: longer lines are drawn a window at a time.
constexpr int GlyphWindowWidth = 4096;
// An empty line and its spacing stay within one glyph window, which holds
// the column the empty line keeps.
static_assert(Show::MaxSpacing < GlyphWindowWidth);

constexpr quint32 MaxInterval = std::numeric_limits<quint32>::max();

bool IsSystemColor(TColor color)
{
    return color & 0xFF000000;
}

QRgb Opaque(const QColor& color)
{
    return qRgb(color.red(), color.green(), color.blue());
}

// Division that rounds toward minus infinity.
qint64 FloorDivide(qint64 numerator, qint64 denominator)
{
    const qint64 quotient = numerator / denominator;
    return (numerator % denominator != 0 && numerator < 0) ? quotient - 1 : quotient;
}

} // namespace

// A column of the show: a line's, or a blank one of the run-out after the last
// line of a one-pass show.
struct Show::ColumnPlace
{
    int line = -1;      // -1 for the run-out
    qint64 column = 0;  // within the line or the run-out
    qint64 pass = 0;    // passes through the lines before this one
};

Show::Show(TFont& lineFont, QObject* parent)
    : QObject(parent)
    , m_lineFont(lineFont)
    , m_litColor(qRgb(0x00, 0xFF, 0x00))
    , m_unlitColor(qRgb(0x00, 0x80, 0x80))
    , m_gapColor(qRgb(0x00, 0x00, 0x00))
    , m_glyph(std::make_unique<TBitmap>())
{
    m_frame = DotFrame(m_columns, m_rows, m_unlitColor, m_gapColor);
    // The glyph picture keeps a white brush for life: every resize and every
    // line is drawn on white, which stands for an unlit dot.
    m_glyph->Canvas().SetBrushColor(clWhite);
    m_glyph->Canvas().FillRect(m_glyph->Canvas().ClipRect());
    // The conveniences change with the values they stand for.
    connect(this, &Show::linesChanged, this, [this] { emit textChanged(text()); });
    connect(this, &Show::intervalChanged, this, [this] { emit speedChanged(speed()); });
}

Show::~Show() = default;

QColor Show::litColor() const { return QColor::fromRgb(m_litColor); }
QColor Show::unlitColor() const { return QColor::fromRgb(m_unlitColor); }
QColor Show::gapColor() const { return QColor::fromRgb(m_gapColor); }

void Show::setLitColor(const QColor& color)
{
    if (!color.isValid() || Opaque(color) == m_litColor)
        return;
    m_litColor = Opaque(color);
    m_atPosition = false;  // the board holds dots of the colour before
    emit litColorChanged(litColor());
}

void Show::setUnlitColor(const QColor& color)
{
    if (!color.isValid() || Opaque(color) == m_unlitColor)
        return;
    m_unlitColor = Opaque(color);
    m_atPosition = false;
    emit unlitColorChanged(unlitColor());
}

void Show::setGapColor(const QColor& color)
{
    if (!color.isValid() || Opaque(color) == m_gapColor)
        return;
    m_gapColor = Opaque(color);
    m_atPosition = false;
    emit gapColorChanged(gapColor());
}

QStringList Show::lines() const { return m_lines; }

void Show::setLines(const QStringList& lines)
{
    replaceLines(lines);
    m_atPosition = false;  // no line is loaded now
    moveCurrentLine(-1);
}

void Show::replaceLines(const QStringList& lines)
{
    if (lines == m_lines)
        return;
    m_lines = lines;
    m_atPosition = false;
    emit linesChanged();
}

QString Show::text() const { return m_lines.join(QLatin1Char('\n')); }

void Show::setText(const QString& text)
{
    if (text == this->text())
        return;
    setLines(text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
}

int Show::currentLine() const { return m_currentLine; }

void Show::setCurrentLine(int index)
{
    if (index < 0 || index >= m_lines.size() || index == m_currentLine)
        return;
    m_atPosition = false;
    moveCurrentLine(index);
}

int Show::interval() const { return int(std::min<quint32>(m_interval, std::numeric_limits<int>::max())); }

std::chrono::milliseconds Show::intervalAsDuration() const { return std::chrono::milliseconds(m_interval); }

void Show::setInterval(int milliseconds)
{
    if (milliseconds >= 1)
        setInterval(std::chrono::milliseconds(milliseconds));
}

void Show::setInterval(std::chrono::milliseconds interval)
{
    if (interval.count() < 1 || interval.count() > MaxInterval || quint32(interval.count()) == m_interval)
        return;
    m_interval = quint32(interval.count());
    if (m_ticks)
        m_ticks->setInterval(interval);
    emit intervalChanged(this->interval());
}

qreal Show::speed() const { return 1000.0 / interval(); }

void Show::setSpeed(qreal dotsPerSecond)
{
    if (!(dotsPerSecond > 0 && dotsPerSecond <= MaxSpeed))
        return;
    const qint64 milliseconds = std::llround(1000.0 / dotsPerSecond);
    setInterval(int(std::min<qint64>(milliseconds, std::numeric_limits<int>::max())));
}

int Show::rows() const { return m_rows; }

void Show::setRows(int rows)
{
    if (rows == m_rows || rows < 1 || rows > MaxRows)
        return;
    m_rows = rows;
    m_lineFont.SetHeight(rows);
    m_frame = DotFrame(m_columns, m_rows, m_unlitColor, m_gapColor);
    m_atPosition = false;
    emit rowsChanged(rows);
}

int Show::spacing() const { return m_spacing; }

void Show::setSpacing(int columns)
{
    if (columns == m_spacing || columns < 0 || columns > MaxSpacing)
        return;
    m_spacing = columns;
    emit spacingChanged(columns);
}

bool Show::looping() const { return m_looping; }

void Show::setLooping(bool looping)
{
    if (looping == m_looping)
        return;
    m_looping = looping;
    m_atPosition = false;
    emit loopingChanged(looping);
    if (m_ending) {
        m_ending = false;
        nextLine();
    }
}

bool Show::running() const { return m_running; }

void Show::setRunning(bool running)
{
    if (running == m_running)
        return;
    if (running)
        start();
    else
        stop();
}

int Show::columns() const { return m_columns; }

void Show::setColumns(int columns)
{
    if (columns == m_columns || columns < 1)
        return;
    if (columns > MaxColumns)
        throw std::bad_alloc();
    m_frame = DotFrame(columns, m_rows, m_unlitColor, m_gapColor);
    m_columns = columns;
    m_atPosition = false;
    emit columnsChanged(columns);
}

DotFrame Show::frame() const { return m_frame; }

void Show::setRunOut(std::function<int()> columns)
{
    m_runOut = std::move(columns);
}

int Show::runOut() const
{
    // One blank column more than the board holds clears it completely.
    return m_runOut ? m_runOut() : m_columns + 1;
}

void Show::start()
{
    if (m_ending) {
        m_ending = false;
        m_atPosition = false;
        nextLine();
    }
    if (m_running)
        return;
    // The ticks follow the show as the receivers leave it, which may have
    // stopped it again, or failed.
    const auto finish = [this] {
        scheduleTicks(m_running);
        m_ending = false;
    };
    // Without lines the show does not start.
    if (!m_lines.isEmpty()) {
        m_running = true;
        emit runningChanged(true);
        try {
            emit runningReported(true);
        } catch (...) {
            finish();
            throw;
        }
    }
    finish();
}

void Show::stop()
{
    const bool wasRunning = m_running;
    m_running = false;
    scheduleTicks(false);
    if (wasRunning)
        emit runningChanged(false);
    emit runningReported(false);
}

void Show::end()
{
    // The blank columns, drawn from a blank glyph picture.
    m_glyph->SetWidth(runOut());
    if (m_glyph->Height() == 0)
        m_glyph->SetHeight(m_rows);  // no line loaded yet: blank rows to read
    m_columnCount = m_glyph->Width();
    m_glyph->Canvas().FillRect(m_glyph->Canvas().ClipRect());
    m_glyphLeft = 0;
    m_column = -1;
    m_ending = true;
    m_atPosition = false;
    moveCurrentLine(-1);
}

void Show::clear()
{
    m_atPosition = false;
    m_frame.fill(m_unlitColor, m_gapColor);
    present();
}

void Show::present()
{
    emit framePresented(m_frame);
}

void Show::scheduleTicks(bool running)
{
    if (m_ticks)
        m_ticks->setRunning(running);
}

void Show::setTickSource(TickSource* source)
{
    if (m_ticks)
        m_ticks->setRunning(false);
    m_ticks = source;
    if (m_ticks) {
        m_ticks->setInterval(intervalAsDuration());
        m_ticks->setRunning(m_running);
    }
}

void Show::nextLine()
{
    if (m_ending || m_lines.isEmpty()) {
        stop();
        return;
    }
    if (m_currentLine + 1 < m_lines.size()) {
        moveCurrentLine(m_currentLine + 1);
    } else {
        // Past the last line: wrap to the first, or run empty.
        if (!m_looping) {
            end();
            return;
        }
        moveCurrentLine(0);
        emit linesWrapped();
        if (m_ending)
            return;  // a receiver ended the show at the wrap: no line is loaded
    }
    emit lineStarted(m_currentLine);
    if (m_ending)
        return;  // a receiver ended the show: the blank columns are in place

    // A receiver may have taken the line away, or new lines with none
    // loaded: the list's own index error.
    if (m_currentLine < 0 || m_currentLine >= m_lines.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(m_currentLine) + ")");
    const QString line = m_lines[m_currentLine];
    // An empty line keeps the first column of the previous one: bring it back
    // if a window further on is showing.
    if (m_glyphLeft != 0)
        drawGlyphWindow(0);
    TCanvas& glyph = m_glyph->Canvas();
    prepareGlyphFont(glyph);
    m_line.SetText(glyph, line);
    m_laidOutCharacters += line.size();
    const int lineColumns = std::max(1, m_line.Width());
    m_columnCount = lineColumns + m_spacing;
    m_glyph->SetWidth(std::min(m_columnCount, GlyphWindowWidth));
    m_glyph->SetHeight(m_rows);
    m_line.Draw(glyph, 0);
    // The spacing after the line is blank, whatever the glyph picture held.
    glyph.FillRect(QRect(lineColumns, 0, std::max(0, m_glyph->Width() - lineColumns), m_rows));
    m_column = -1;
}

void Show::prepareGlyphFont(TCanvas& glyph)
{
    glyph.Font().Assign(m_lineFont);
    // Only white is unlit in the glyph picture. A theme whose window text is
    // white would light nothing, so a system colour that resolves to white
    // inks black; a white the program chose itself stays unlit.
    if (IsSystemColor(glyph.Font().Color()) && ColorToRGB(glyph.Font().Color()) == clWhite)
        glyph.Font().SetColor(clBlack);
}

void Show::drawGlyphWindow(int left)
{
    m_glyphLeft = left;
    TCanvas& glyph = m_glyph->Canvas();
    glyph.FillRect(glyph.ClipRect());
    m_line.Draw(glyph, left);
}

void Show::tick()
{
    if (m_running)
        timerTick();
}

void Show::timerTick()
{
    if (m_followsClock) {
        // One column when the clock has moved on by one tick, else straight
        // to where it says.
        const qint64 target = clockPosition();
        // Before the epoch, and at it, the board stays cleared.
        if (target <= 0 || target != m_position + 1) {
            if (target != m_position)
                seek(target);
            return;
        }
    }
    ++m_position;
    scrollColumn();
}

void Show::scrollColumn()
{
    ++m_column;
    if (m_column >= m_columnCount) {
        nextLine();
        ++m_column;
        if (!m_running)
            return;
    }
    scrollIn();
    present();
}

void Show::scrollIn()
{
    if (m_column >= m_glyphLeft + m_glyph->Width() && m_column < m_columnCount)
        drawGlyphWindow(m_column);  // the next window of a long line
    drawColumn(m_glyph->Canvas(), m_column - m_glyphLeft);
}

void Show::drawColumn(const TCanvas& glyph, int glyphColumn)
{
    // A column of dots scrolls in at the right, in the colours of now: a lit
    // dot's cell keeps its bottom-right pixel unlit.
    ++m_drawnColumns;
    m_columnColors.resize(m_rows);
    for (int row = 0; row < m_rows; ++row)
        m_columnColors[row] = glyph.Pixel(glyphColumn, row) != clWhite ? m_litColor : m_unlitColor;
    m_frame.scrollIn(m_columnColors.data(), m_unlitColor, m_gapColor);
}

void Show::seek(qint64 ticks)
{
    measureLines();
    // Where the board is, or a column on within the line, is a tick's work:
    // no line feed, so no line event to leave out.
    if (m_atPosition && (ticks == m_position || (ticks == m_position + 1 && m_column + 1 < m_columnCount))) {
        if (ticks != m_position) {
            m_position = ticks;
            ++m_column;
            scrollIn();
        }
        present();
        return;
    }

    m_position = ticks;
    // The last tick that draws: with no lines the first tick stops the show;
    // a one-pass show stops at the tick after its run-out.
    qint64 last = ticks;
    if (m_lines.isEmpty())
        last = std::min<qint64>(ticks, 0);
    else if (!m_looping)
        last = std::min(ticks, m_lineStarts.back() + runOut());
    const bool stopped = last < ticks;

    redrawBoard(last);
    if (last <= 0) {
        m_glyph->SetWidth(0);  // the first line feed finds no earlier line
        m_glyphLeft = 0;
        m_column = 0;
        m_columnCount = 0;
        m_ending = false;
        moveCurrentLine(-1);
    } else {
        landAt(last);
        if (stopped)
            m_column = m_columnCount + 1;  // the tick that stopped the show had moved on
    }
    m_atPosition = true;
    if (stopped && m_running)
        stop();
    present();
}

qint64 Show::position() const { return m_position; }

void Show::setEpoch(const QDateTime& epoch)
{
    if (!epoch.isValid()) {
        m_followsClock = false;
        return;
    }
    if (m_followsClock && epoch.toMSecsSinceEpoch() == m_epoch)
        return;
    m_epoch = epoch.toMSecsSinceEpoch();
    m_followsClock = true;
    seek(clockPosition());
}

QDateTime Show::epoch() const
{
    return m_followsClock ? QDateTime::fromMSecsSinceEpoch(m_epoch, QTimeZone::utc()) : QDateTime();
}

void Show::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

qint64 Show::clockNow() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

qint64 Show::clockPosition() const
{
    return FloorDivide(clockNow() - m_epoch, m_interval);
}

void Show::measureLines()
{
    TCanvas& glyph = m_glyph->Canvas();
    prepareGlyphFont(glyph);
    // The face, and the ink: a white one lights nothing.
    const TFont& glyphFont = glyph.Font();
    const auto font = std::tuple(glyphFont.Name(), glyphFont.Height(), glyphFont.Style(), glyphFont.Color());
    if (!m_lineStarts.empty() && m_lines == m_measuredLines && font == m_measuredFont && m_spacing == m_measuredSpacing)
        return;
    m_atPosition = false;  // it shows lines, a face or spacing of before
    m_layouts.assign(m_lines.size(), TLineLayout());
    m_lineStarts.assign(1, 0);
    for (int line = 0; line < m_lines.size(); ++line) {
        m_layouts[line].SetText(glyph, m_lines[line]);
        m_laidOutCharacters += m_lines[line].size();
        m_lineStarts.push_back(m_lineStarts.back() + std::max(1, m_layouts[line].Width()) + m_spacing);
    }
    m_measuredLines = m_lines;
    m_measuredFont = font;
    m_measuredSpacing = m_spacing;
}

Show::ColumnPlace Show::placeOf(qint64 tick) const
{
    const qint64 column = tick - 1;
    const qint64 passLength = m_lineStarts.back();
    ColumnPlace place;
    if (!m_looping && column >= passLength) {
        place.column = column - passLength;
        return place;
    }
    place.pass = column / passLength;
    const qint64 offset = column % passLength;
    place.line = int(std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset) - m_lineStarts.begin()) - 1;
    place.column = offset - m_lineStarts[place.line];
    return place;
}

int Show::predecessor(const ColumnPlace& place) const
{
    // An empty line keeps the first column of the line before it that has
    // one; on the first pass there may be none.
    const int count = int(m_layouts.size());
    const int earliest = place.pass > 0 ? place.line - count + 1 : 0;
    for (int line = place.line - 1; line >= earliest; --line) {
        const int index = (line + count) % count;
        if (m_layouts[index].Width() > 0)
            return index;
    }
    return -1;
}

void Show::drawLineWindow(const ColumnPlace& place, int left, int width)
{
    m_glyph->SetWidth(width);
    m_glyph->SetHeight(m_rows);
    TCanvas& glyph = m_glyph->Canvas();
    glyph.FillRect(glyph.ClipRect());
    if (place.line < 0)
        return;  // the run-out is blank
    const TLineLayout& layout = m_layouts[place.line];
    if (layout.Width() == 0 && left == 0) {
        if (const int previous = predecessor(place); previous >= 0) {
            m_layouts[previous].Draw(glyph, 0);
            glyph.FillRect(QRect(1, 0, width - 1, m_rows));  // its first column only
        }
    }
    layout.Draw(glyph, left);
}

void Show::redrawBoard(qint64 ticks)
{
    // The cleared board, then every dot column that a tick still on the board
    // drew, a line's stretch at a time. Each tick draws its column at the
    // right edge and the ticks after it move it a column left.
    m_frame.fill(m_unlitColor, m_gapColor);
    const int columns = m_frame.columns();
    const qint64 blank = runOut();
    for (qint64 tick = std::max<qint64>(1, ticks - columns + 1); tick <= ticks;) {
        const ColumnPlace place = placeOf(tick);
        const qint64 length = place.line < 0 ? blank : m_lineStarts[place.line + 1] - m_lineStarts[place.line];
        const int stretch = int(std::min(length - place.column, ticks - tick + 1));
        drawLineWindow(place, int(place.column), stretch);
        for (int column = 0; column < stretch; ++column)
            drawColumn(m_glyph->Canvas(), column);
        tick += stretch;
    }
}

void Show::landAt(qint64 ticks)
{
    const ColumnPlace place = placeOf(ticks);
    m_column = int(place.column);
    if (place.line < 0) {
        m_columnCount = runOut();
        drawLineWindow(place, 0, m_columnCount);
        m_glyphLeft = 0;
        m_ending = true;
        moveCurrentLine(-1);
        return;
    }
    // The glyph picture holds the window of the line that the ticks would
    // have drawn: windows start at whole multiples of its width.
    m_line = m_layouts[place.line];
    m_columnCount = std::max(1, m_line.Width()) + m_spacing;
    m_glyphLeft = m_column / GlyphWindowWidth * GlyphWindowWidth;
    drawLineWindow(place, m_glyphLeft, std::min(m_columnCount, GlyphWindowWidth));
    m_ending = false;
    moveCurrentLine(place.line);
}

void Show::moveCurrentLine(int index)
{
    if (index == m_currentLine)
        return;
    m_currentLine = index;
    emit currentLineChanged(index);
}

} // namespace DotTicker
