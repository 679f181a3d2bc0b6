#include "OffscreenShow.h"

#include <DotTicker/Timer.h>

#include <QGuiApplication>
#include <QMetaMethod>
#include <algorithm>

namespace DotTicker {

namespace {

// The board's dot columns at a width in pixels: whole ones, at least one.
int ColumnsOf(int width)
{
    return std::max(1, width / 3);
}

} // namespace

OffscreenShow::OffscreenShow(int width, QObject* parent)
    : QObject(parent)
    , m_width(width)
    , m_show(m_font)
    , m_timer(new TTimer(this))
    , m_timerTicks(*m_timer, m_show)
{
    // A cell of exactly the rows fills them.
    m_font.SetColor(clBlack);
    m_font.SetHeight(m_show.rows());
    m_show.setColumns(ColumnsOf(width));
    m_show.setTickSource(&m_timerTicks);

    connect(&m_show, &Show::framePresented, this, &OffscreenShow::present);
    connect(&m_show, &Show::rowsChanged, this, [this](int rows) {
        m_show.clear();
        emit rowsChanged(rows);
    });
    connect(&m_show, &Show::lineStarted, this, &OffscreenShow::lineStarted);
    connect(&m_show, &Show::linesWrapped, this, &OffscreenShow::linesWrapped);
    connect(&m_show, &Show::runningReported, this, &OffscreenShow::runningReported);
    connect(&m_show, &Show::litColorChanged, this, &OffscreenShow::litColorChanged);
    connect(&m_show, &Show::unlitColorChanged, this, &OffscreenShow::unlitColorChanged);
    connect(&m_show, &Show::gapColorChanged, this, &OffscreenShow::gapColorChanged);
    connect(&m_show, &Show::linesChanged, this, &OffscreenShow::linesChanged);
    connect(&m_show, &Show::textChanged, this, &OffscreenShow::textChanged);
    connect(&m_show, &Show::currentLineChanged, this, &OffscreenShow::currentLineChanged);
    connect(&m_show, &Show::intervalChanged, this, &OffscreenShow::intervalChanged);
    connect(&m_show, &Show::speedChanged, this, &OffscreenShow::speedChanged);
    connect(&m_show, &Show::spacingChanged, this, &OffscreenShow::spacingChanged);
    connect(&m_show, &Show::loopingChanged, this, &OffscreenShow::loopingChanged);
    connect(&m_show, &Show::runningChanged, this, &OffscreenShow::runningChanged);
    connect(&m_show, &Show::columnsChanged, this, &OffscreenShow::columnsChanged);
    // A change of the installed fonts presents the board again, as a screen repaints.
    connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, &OffscreenShow::present);
}

OffscreenShow::~OffscreenShow() = default;

Show& OffscreenShow::engine() { return m_show; }
const Show& OffscreenShow::engine() const { return m_show; }

int OffscreenShow::width() const { return m_width; }

void OffscreenShow::setWidth(int width)
{
    if (width == m_width)
        return;
    m_width = width;
    emit widthChanged(width);
    if (ColumnsOf(width) == m_show.columns()) {
        present();
        return;
    }
    m_show.setColumns(ColumnsOf(width));
    m_show.clear();
}

TFont& OffscreenShow::font() { return m_font; }

DotFrame OffscreenShow::frame() const { return m_show.frame(); }

QImage OffscreenShow::picture() const
{
    m_picture.fit(m_show.frame());
    return m_picture.bitmap().Image();
}

void OffscreenShow::present()
{
    emit framePresented(m_show.frame());
    // The picture only for whoever takes it.
    if (isSignalConnected(QMetaMethod::fromSignal(&OffscreenShow::presented)))
        emit presented(picture());
}

QColor OffscreenShow::litColor() const { return m_show.litColor(); }
QColor OffscreenShow::unlitColor() const { return m_show.unlitColor(); }
QColor OffscreenShow::gapColor() const { return m_show.gapColor(); }
QStringList OffscreenShow::lines() const { return m_show.lines(); }
QString OffscreenShow::text() const { return m_show.text(); }
int OffscreenShow::currentLine() const { return m_show.currentLine(); }
int OffscreenShow::interval() const { return m_show.interval(); }
qreal OffscreenShow::speed() const { return m_show.speed(); }
int OffscreenShow::rows() const { return m_show.rows(); }
int OffscreenShow::spacing() const { return m_show.spacing(); }
bool OffscreenShow::looping() const { return m_show.looping(); }
bool OffscreenShow::running() const { return m_show.running(); }
int OffscreenShow::columns() const { return m_show.columns(); }

void OffscreenShow::setLitColor(const QColor& color) { m_show.setLitColor(color); }
void OffscreenShow::setUnlitColor(const QColor& color) { m_show.setUnlitColor(color); }
void OffscreenShow::setGapColor(const QColor& color) { m_show.setGapColor(color); }
void OffscreenShow::setLines(const QStringList& lines) { m_show.setLines(lines); }
void OffscreenShow::replaceLines(const QStringList& lines) { m_show.replaceLines(lines); }
void OffscreenShow::setText(const QString& text) { m_show.setText(text); }
void OffscreenShow::setCurrentLine(int index) { m_show.setCurrentLine(index); }
void OffscreenShow::setInterval(int milliseconds) { m_show.setInterval(milliseconds); }
void OffscreenShow::setSpeed(qreal dotsPerSecond) { m_show.setSpeed(dotsPerSecond); }
void OffscreenShow::setRows(int rows) { m_show.setRows(rows); }
void OffscreenShow::setSpacing(int columns) { m_show.setSpacing(columns); }
void OffscreenShow::setLooping(bool looping) { m_show.setLooping(looping); }
void OffscreenShow::setRunning(bool running) { m_show.setRunning(running); }
void OffscreenShow::start() { m_show.start(); }
void OffscreenShow::stop() { m_show.stop(); }
void OffscreenShow::end() { m_show.end(); }
void OffscreenShow::clear() { m_show.clear(); }

void OffscreenShow::setTickSource(TickSource* source) { m_show.setTickSource(source); }
TickSource& OffscreenShow::timerTicks() { return m_timerTicks; }
void OffscreenShow::tick() { m_show.tick(); }
void OffscreenShow::seek(qint64 ticks) { m_show.seek(ticks); }
qint64 OffscreenShow::position() const { return m_show.position(); }
void OffscreenShow::setEpoch(const QDateTime& epoch) { m_show.setEpoch(epoch); }
QDateTime OffscreenShow::epoch() const { return m_show.epoch(); }
void OffscreenShow::setClock(Show::Clock clock) { m_show.setClock(std::move(clock)); }

} // namespace DotTicker
