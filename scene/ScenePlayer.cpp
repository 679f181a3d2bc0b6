#include "ScenePlayer.h"

#include <DotTicker/Bitmap.h>
#include <DotTicker/Canvas.h>
#include <DotTicker/LineLayout.h>

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

namespace DotTicker {

namespace {

// Steps of the effects that take the same number whatever the text.
constexpr qint64 BlinkSteps = 6;  // off and on three times
constexpr qint64 FadeSteps = 8;   // brightness in eighths

// The longest an item plays, repeats and all, in milliseconds (some 31,000
// years): a programme of 64,000 such items still counts in 64 bits.
constexpr qint64 LongestTotal = 1'000'000'000'000'000;

// The widest raster drawn at once: Qt's raster engine draws correctly only
// within 32,767 pixels, so a long text is drawn a window at a time.
constexpr int DrawWindowWidth = 4096;

// An item's runs laid out as the classic show lays out a line: each run
// starts where the one before it ends.
struct ItemText
{
    QStringList texts;
    std::vector<TLineLayout> layouts;
    std::vector<qint64> lefts{0};  // each run's first column, and the width last

    qint64 width() const { return lefts.back(); }
};

// Columns [left, left + columns) of an item's text as dots, one pixel a dot:
// a run's colour where a dot is lit, 0 where it is not (every colour a run
// can have is opaque).
struct ItemPicture
{
    qint64 left = 0;
    int columns = 0;
    int rows = 0;
    std::vector<QRgb> dots;

    QRgb at(qint64 column, int row) const
    {
        column -= left;
        if (column < 0 || column >= columns || row < 0 || row >= rows)
            return 0;
        return dots[size_t(row) * size_t(columns) + size_t(column)];
    }
};

void SetRunFont(TCanvas& canvas, const SceneZone& zone, const SceneRun& run)
{
    static const QString boardFont = TFont().Name();
    canvas.Font().SetName(!run.font.isEmpty() ? run.font : !zone.font.isEmpty() ? zone.font : boardFont);
}

void PrepareCanvas(TCanvas& canvas, int rows)
{
    canvas.SetBrushColor(clWhite);
    canvas.Font().SetHeight(rows);
    canvas.Font().SetColor(clBlack);
}

ItemText LayOut(const SceneZone& zone, const QList<SceneRun>& runs, const QStringList& texts)
{
    TBitmap bitmap;
    TCanvas& canvas = bitmap.Canvas();
    PrepareCanvas(canvas, zone.area.height());
    ItemText text;
    text.texts = texts;
    text.layouts.resize(size_t(runs.size()));
    for (qsizetype run = 0; run < runs.size(); ++run) {
        SetRunFont(canvas, zone, runs[run]);
        text.layouts[size_t(run)].SetText(canvas, texts[run]);
        text.lefts.push_back(std::min(text.lefts.back() + text.layouts[size_t(run)].Width(), qint64(1) << 30));
    }
    return text;
}

// Columns [left, right) of the text, drawn a window at a time.
ItemPicture DrawWindow(const SceneZone& zone, const QList<SceneRun>& runs, const ItemText& text, qint64 left,
                       qint64 right)
{
    const int rows = zone.area.height();
    ItemPicture picture;
    picture.left = left;
    picture.columns = int(right - left);
    picture.rows = rows;
    picture.dots.assign(size_t(picture.columns) * size_t(rows), 0);
    TBitmap bitmap;
    TCanvas& canvas = bitmap.Canvas();
    PrepareCanvas(canvas, rows);
    for (qint64 windowLeft = left; windowLeft < right; windowLeft += DrawWindowWidth) {
        const int width = int(std::min<qint64>(DrawWindowWidth, right - windowLeft));
        bitmap.SetWidth(width);
        bitmap.SetHeight(rows);
        canvas.FillRect(canvas.ClipRect());
        for (qsizetype run = 0; run < runs.size(); ++run) {
            const qint64 from = std::max(text.lefts[run], windowLeft);
            const qint64 to = std::min(text.lefts[run + 1], windowLeft + width);
            if (from >= to)
                continue;
            SetRunFont(canvas, zone, runs[run]);
            text.layouts[size_t(run)].Draw(canvas, int(windowLeft - text.lefts[run]));
        }
        // A run's colour is that of every dot in its columns.
        for (qsizetype run = 0; run < runs.size(); ++run) {
            const QRgb color = runs[run].litColor.value_or(zone.litColor);
            const qint64 from = std::max(text.lefts[run], windowLeft);
            const qint64 to = std::min(text.lefts[run + 1], windowLeft + width);
            for (qint64 column = from; column < to; ++column) {
                for (int row = 0; row < rows; ++row) {
                    if (canvas.Pixel(int(column - windowLeft), row) != clWhite)
                        picture.dots[size_t(row) * size_t(picture.columns) + size_t(column - left)] = color;
                }
            }
        }
    }
    return picture;
}

QRgb Blend(QRgb unlit, QRgb lit, qint64 eighths)
{
    const auto channel = [&](int from, int to) { return from + int((to - from) * eighths / FadeSteps); };
    return qRgb(channel(qRed(unlit), qRed(lit)), channel(qGreen(unlit), qGreen(lit)), channel(qBlue(unlit), qBlue(lit)));
}

} // namespace

// One zone's programme: which item plays when, and the item's dots.
class SceneZonePlayer
{
public:
    SceneZonePlayer(const Scene& scene, const SceneZone& zone, qint64 epoch);

    void seek(qint64 now);
    void advance(qint64 now);
    int item() const { return m_item; }
    const SceneZone& zone() const { return m_zone; }
    // Finds what the zone shows at \a now and how many dots drawing it over
    // the frame drawn last writes: none when it shows the same, a column
    // when a marquee covering the board moved a column on.
    qint64 changes(qint64 now, const TopicSource& topics, QSize board) const;
    // Draws what changes() found, where it differs from the frame drawn last,
    // and says whether it drew. With \a redraw it draws the whole zone (the
    // frame is new, or another zone drew over it); with \a clear false the
    // frame holds the zone's unlit dots already.
    bool draw(DotFrame& frame, bool redraw, bool clear, qint64 now, const TopicSource& topics) const;

private:
    // How an item plays, measured from its text at the epoch.
    struct Timing
    {
        SceneEffect in = SceneEffect::Print;
        SceneEffect out = SceneEffect::Print;
        bool fromLeft = false;  // too wide for the zone: shown from its first column
        qint64 inSteps = 0;
        qint64 outSteps = 0;
        qint64 pages = 1;
        qint64 pageTime = 0;  // milliseconds each page stands
        qint64 stand = 0;
        qint64 play = 0;   // milliseconds of one play
        qint64 total = 0;  // of all its repeats
    };

    // What a zone shows at a moment, all that its dots follow from: two
    // equal looks draw the same dots.
    struct Look
    {
        int item = -1;
        QList<QStringList> texts;  // the item's, or a marquee's every item's
        qint64 x = 0;              // an item's place, or a marquee's step
        qint64 y = 0;
        int firstColumn = 0;
        int lastColumn = 0;
        bool shown = false;
        qint64 eighths = 0;
        qint64 itemStart = 0;
        qint64 boundary = 0;

        friend bool operator==(const Look&, const Look&) = default;
    };

    Timing measure(const SceneItem& item, int width) const;
    int aligned(const SceneItem& item, const Timing& timing, int width) const;
    Look look(qint64 now, const TopicSource& topics) const;
    bool scrolls() const;
    void drawItem(DotFrame& frame, const Look& look) const;
    void drawMarquee(DotFrame& frame, int firstColumn, qint64 now, const TopicSource& topics) const;
    void clearColumns(DotFrame& frame, int firstColumn) const;
    const ItemText& laidOut(int item, qint64 now, const TopicSource& topics) const;
    const ItemPicture& window(int item, qint64 left, qint64 right) const;
    void forgetUnused() const;
    int lastDrawnBefore(int item, qint64 itemStart) const;
    bool isOpen(int item, qint64 now) const;
    qint64 boundary(qint64 now) const;
    int nextOpen(int after, qint64 now) const;
    QStringList texts(const SceneItem& item, qint64 now, const TopicSource& topics) const;

    const Scene& m_scene;
    const SceneZone& m_zone;
    qint64 m_epoch;
    std::vector<Timing> m_timings;
    std::vector<qint64> m_widths;  // as at the epoch

    // The items drawn lately, laid out and with the window of their dots
    // drawn last; kept while the frames show them, laid out again when their
    // fields read otherwise (a clock's text changes once a second, not every
    // frame).
    struct DrawnItem
    {
        ItemText text;
        ItemPicture window;
        quint64 frame = 0;  // the frame that showed it last
    };
    mutable std::map<int, DrawnItem> m_drawn;
    mutable quint64 m_frames = 0;
    mutable Look m_shown;  // what the frame drawn last shows
    mutable Look m_next;   // what the frame being drawn shows
    std::vector<qint64> m_edges;  // the windows' edges after the epoch, in order

    // Where the programme is: the item playing, when it started, and the
    // window edge (or the epoch) the programme last started afresh at.
    int m_item = -1;
    qint64 m_itemStart = 0;
    qint64 m_boundary = std::numeric_limits<qint64>::min();
};

SceneZonePlayer::SceneZonePlayer(const Scene& scene, const SceneZone& zone, qint64 epoch)
    : m_scene(scene), m_zone(zone), m_epoch(epoch)
{
    for (const SceneItem& item : zone.items) {
        m_widths.push_back(LayOut(zone, item.runs, texts(item, epoch, TopicSource())).width());
        m_timings.push_back(measure(item, int(m_widths.back())));
        for (const std::optional<qint64>& edge : {item.from, item.until}) {
            if (edge && *edge > epoch)
                m_edges.push_back(*edge);
        }
    }
    std::sort(m_edges.begin(), m_edges.end());
}

SceneZonePlayer::Timing SceneZonePlayer::measure(const SceneItem& item, int width) const
{
    const int columns = m_zone.area.width();
    const int rows = m_zone.area.height();
    const bool fits = width <= columns;
    Timing timing;
    if (m_zone.marqueeSpacing) {
        // One column of the ribbon a step: the text, at least one column,
        // then the spacing.
        timing.in = timing.out = SceneEffect::ScrollLeft;
        timing.inSteps = std::max(1, width) + *m_zone.marqueeSpacing;
        timing.play = std::min(timing.inSteps * item.interval, LongestTotal / item.repeat);
        timing.total = timing.play * item.repeat;
        return timing;
    }
    const auto resolve = [&](SceneEffect effect) {
        if (effect == SceneEffect::Auto)
            return fits ? SceneEffect::Print : SceneEffect::ScrollLeft;
        return effect == SceneEffect::Pages ? SceneEffect::Print : effect;
    };
    timing.in = resolve(item.effectIn);
    timing.out = resolve(item.effectOut);
    timing.fromLeft = !fits && (item.effectIn == SceneEffect::Auto || item.effectIn == SceneEffect::Pages);
    if (item.effectIn == SceneEffect::Pages)
        timing.pages = std::max<qint64>(1, (qint64(width) + columns - 1) / columns);

    const qint64 left = aligned(item, timing, width);
    const auto steps = [&](SceneEffect effect, bool in) -> qint64 {
        switch (effect) {
        case SceneEffect::ScrollLeft:
            return in ? columns - left : left + width;
        case SceneEffect::ScrollRight:
            return in ? left + width : columns - left;
        case SceneEffect::ScrollUp:
        case SceneEffect::ScrollDown:
            return rows;
        case SceneEffect::Wipe:
            return columns;
        case SceneEffect::Blink:
            return BlinkSteps;
        case SceneEffect::Fade:
            return FadeSteps;
        case SceneEffect::Print:
        case SceneEffect::Auto:
        case SceneEffect::Pages:
            break;
        }
        return 0;
    };
    timing.inSteps = std::max<qint64>(0, steps(timing.in, true));
    timing.outSteps = std::max<qint64>(0, steps(timing.out, false));
    // A play takes at least one step, so that a printed item with no pause
    // still shows; so does a page.
    const qint64 effects = (timing.inSteps + timing.outSteps) * item.interval;
    timing.pageTime = std::max(item.pause, item.interval);
    timing.stand = timing.pages > 1 ? timing.pages * timing.pageTime
                                    : std::max<qint64>(item.pause, effects == 0 ? item.interval : 0);
    timing.play = std::min(effects + timing.stand, LongestTotal / item.repeat);
    timing.total = timing.play * item.repeat;
    return timing;
}

int SceneZonePlayer::aligned(const SceneItem& item, const Timing& timing, int width) const
{
    const int columns = m_zone.area.width();
    if (timing.fromLeft)
        return 0;
    switch (item.alignment) {
    case SceneAlignment::Left:
        break;
    case SceneAlignment::Center:
        return (columns - width) / 2;
    case SceneAlignment::Right:
        return columns - width;
    }
    return 0;
}

bool SceneZonePlayer::isOpen(int item, qint64 now) const
{
    const SceneItem& entry = m_zone.items[item];
    return (!entry.from || *entry.from <= now) && (!entry.until || now < *entry.until);
}

qint64 SceneZonePlayer::boundary(qint64 now) const
{
    const auto after = std::upper_bound(m_edges.begin(), m_edges.end(), now);
    return after == m_edges.begin() ? m_epoch : *(after - 1);
}

int SceneZonePlayer::nextOpen(int after, qint64 now) const
{
    const int count = int(m_zone.items.size());
    for (int step = 1; step <= count; ++step) {
        const int item = (after + step) % count;
        if (isOpen(item, now))
            return item;
    }
    return -1;
}

void SceneZonePlayer::seek(qint64 now)
{
    m_boundary = std::numeric_limits<qint64>::min();
    m_item = -1;
    if (now < m_epoch)
        return;
    // The open items do not change between two edges: the programme is a
    // cycle through them from the last edge on.
    m_boundary = boundary(now);
    qint64 cycle = 0;
    for (int item = 0; item < int(m_timings.size()); ++item)
        cycle += isOpen(item, now) ? m_timings[item].total : 0;
    if (cycle == 0)
        return;
    qint64 into = (now - m_boundary) % cycle;
    for (int item = 0; item < int(m_timings.size()); ++item) {
        if (!isOpen(item, now))
            continue;
        if (into < m_timings[item].total) {
            m_item = item;
            m_itemStart = now - into;
            return;
        }
        into -= m_timings[item].total;
    }
}

void SceneZonePlayer::advance(qint64 now)
{
    if (now < m_epoch)
        return;
    const qint64 edge = boundary(now);
    if (edge != m_boundary) {
        // A window opened or closed, or the programme starts: afresh from
        // the first open item.
        m_boundary = edge;
        m_item = nextOpen(-1, edge);
        m_itemStart = edge;
    }
    while (m_item >= 0 && m_itemStart + m_timings[m_item].total <= now) {
        m_itemStart += m_timings[m_item].total;
        m_item = nextOpen(m_item, m_boundary);
    }
}

QStringList SceneZonePlayer::texts(const SceneItem& item, qint64 now, const TopicSource& topics) const
{
    QStringList texts;
    for (const SceneRun& run : item.runs)
        texts.append(fieldText(run, m_scene, now, topics));
    return texts;
}

qint64 SceneZonePlayer::changes(qint64 now, const TopicSource& topics, QSize board) const
{
    ++m_frames;
    m_next = look(now, topics);
    if (m_next == m_shown)
        return 0;
    return scrolls() && m_zone.area == QRect(QPoint(0, 0), board) ? m_zone.area.height()
                                                                  : qint64(m_zone.area.width()) * m_zone.area.height();
}

bool SceneZonePlayer::scrolls() const
{
    return m_zone.marqueeSpacing && m_next.item >= 0 && m_next.item == m_shown.item
           && m_next.itemStart == m_shown.itemStart && m_next.boundary == m_shown.boundary
           && m_next.texts == m_shown.texts && m_next.x == m_shown.x + 1;
}

bool SceneZonePlayer::draw(DotFrame& frame, bool redraw, bool clear, qint64 now, const TopicSource& topics) const
{
    const bool scrolled = !redraw && scrolls();
    const bool drew = redraw || m_next != m_shown;
    m_shown = m_next;
    if (scrolled && m_zone.area == QRect(0, 0, frame.columns(), frame.rows())) {
        // The ribbon moved a column on: so do the dots, and only the new
        // column is drawn.
        frame.scrollLeft(1);
        clearColumns(frame, m_zone.area.width() - 1);
        drawMarquee(frame, m_zone.area.width() - 1, now, topics);
    } else if (drew) {
        if (clear)
            clearColumns(frame, 0);
        if (m_shown.item >= 0 && m_zone.marqueeSpacing)
            drawMarquee(frame, 0, now, topics);
        else if (m_shown.item >= 0)
            drawItem(frame, m_shown);
    }
    if (drew)
        forgetUnused();
    return drew;
}

void SceneZonePlayer::clearColumns(DotFrame& frame, int firstColumn) const
{
    const QRect& area = m_zone.area;
    for (int row = 0; row < area.height(); ++row) {
        for (int column = firstColumn; column < area.width(); ++column)
            frame.setDot(area.x() + column, area.y() + row, m_zone.unlitColor, m_zone.unlitColor, m_zone.gapColor);
    }
}

SceneZonePlayer::Look SceneZonePlayer::look(qint64 now, const TopicSource& topics) const
{
    Look look;
    look.item = m_item;
    if (m_item < 0)
        return look;
    if (m_zone.marqueeSpacing) {
        // The ribbon shows every item's text: each one's, and the step of it.
        for (const SceneItem& item : m_zone.items)
            look.texts.append(texts(item, now, topics));
        look.x = (now - m_itemStart) / m_zone.items[m_item].interval;
        look.itemStart = m_itemStart;
        look.boundary = m_boundary;
        return look;
    }
    const int columns = m_zone.area.width();
    const SceneItem& item = m_zone.items[m_item];
    const Timing& timing = m_timings[m_item];
    const ItemText& text = laidOut(m_item, now, topics);
    look.texts.append(text.texts);
    const int left = aligned(item, timing, int(text.width()));

    // Where the text is in its play: its place, the zone's columns it shows
    // in, whether it shows, how bright.
    look.x = left;
    look.lastColumn = columns;
    look.shown = true;
    look.eighths = FadeSteps;
    const qint64 into = (now - m_itemStart) % timing.play;
    const qint64 inTime = timing.inSteps * item.interval;
    const qint64 standEnd = inTime + timing.stand;
    const bool in = into < inTime;
    if (in || into >= standEnd) {
        const qint64 step = in ? into / item.interval : (into - standEnd) / item.interval;
        const qint64 toGo = timing.inSteps - step;
        switch (in ? timing.in : timing.out) {
        case SceneEffect::ScrollLeft:
            look.x = in ? left + toGo : left - step;
            break;
        case SceneEffect::ScrollRight:
            look.x = in ? left - toGo : left + step;
            break;
        case SceneEffect::ScrollUp:
            look.y = in ? toGo : -step;
            break;
        case SceneEffect::ScrollDown:
            look.y = in ? -toGo : step;
            break;
        case SceneEffect::Wipe:
            (in ? look.lastColumn : look.firstColumn) = int(step);
            break;
        case SceneEffect::Blink:
            look.shown = step % 2 == 1;
            break;
        case SceneEffect::Fade:
            look.eighths = in ? step : FadeSteps - step;
            break;
        case SceneEffect::Print:
        case SceneEffect::Auto:
        case SceneEffect::Pages:
            break;
        }
    } else if (timing.pages > 1) {
        look.x = -(into - inTime) / timing.pageTime * columns;
    }
    return look;
}

void SceneZonePlayer::drawItem(DotFrame& frame, const Look& look) const
{
    if (!look.shown)
        return;
    const QRect& area = m_zone.area;
    const qint64 x = look.x;
    const ItemPicture& picture = window(m_item, look.firstColumn - x, look.lastColumn - x);
    // Only the zone's dots the picture covers can be lit.
    const int firstRow = int(std::max<qint64>(0, look.y));
    const int lastRow = int(std::min<qint64>(area.height(), look.y + picture.rows));
    const int firstColumn = int(std::max<qint64>(look.firstColumn, picture.left + x));
    const int lastColumn = int(std::min<qint64>(look.lastColumn, picture.left + picture.columns + x));
    for (int row = firstRow; row < lastRow; ++row) {
        const QRgb* dots = picture.dots.data() + size_t(row - look.y) * size_t(picture.columns);
        for (int column = firstColumn; column < lastColumn; ++column) {
            const QRgb lit = dots[column - x - picture.left];
            if (lit != 0) {
                frame.setDot(area.x() + column, area.y() + row,
                             look.eighths == FadeSteps ? lit : Blend(m_zone.unlitColor, lit, look.eighths),
                             m_zone.unlitColor, m_zone.gapColor);
            }
        }
    }
}

const ItemText& SceneZonePlayer::laidOut(int item, qint64 now, const TopicSource& topics) const
{
    DrawnItem& drawn = m_drawn[item];
    drawn.frame = m_frames;
    const QStringList nowTexts = texts(m_zone.items[item], now, topics);
    if (drawn.text.layouts.empty() != m_zone.items[item].runs.isEmpty() || nowTexts != drawn.text.texts) {
        drawn.text = LayOut(m_zone, m_zone.items[item].runs, nowTexts);
        drawn.window = ItemPicture();
    }
    return drawn.text;
}

const ItemPicture& SceneZonePlayer::window(int item, qint64 left, qint64 right) const
{
    // A window of the text covering [left, right), from a whole multiple of
    // the window width on, so that a scroll draws again only every so often.
    DrawnItem& drawn = m_drawn[item];
    const qint64 width = drawn.text.width();
    left = std::clamp<qint64>(left, 0, width);
    right = std::clamp<qint64>(right, left, width);
    const ItemPicture& window = drawn.window;
    if (left < right && (left < window.left || right > window.left + window.columns)) {
        const qint64 start = left / DrawWindowWidth * DrawWindowWidth;
        const qint64 end = std::min(width, std::max(right, start + DrawWindowWidth + m_zone.area.width()));
        drawn.window = DrawWindow(m_zone, m_zone.items[item].runs, drawn.text, start, end);
    }
    return drawn.window;
}

void SceneZonePlayer::forgetUnused() const
{
    std::erase_if(m_drawn, [this](const auto& drawn) { return drawn.second.frame != m_frames; });
}

void SceneZonePlayer::drawMarquee(DotFrame& frame, int firstColumn, qint64 now, const TopicSource& topics) const
{
    // The ribbon's columns drawn so far, the newest at the zone's right edge,
    // walking back play by play until the zone is full or the programme's
    // start (a blank ribbon before it), or to \a firstColumn.
    const QRect& area = m_zone.area;
    int column = area.width() - 1;
    int item = m_item;
    qint64 itemStart = m_itemStart;
    qint64 playStart = itemStart + (now - itemStart) / m_timings[item].play * m_timings[item].play;
    qint64 drawn = (now - playStart) / m_zone.items[item].interval;
    while (column >= firstColumn) {
        // An empty item's column shows the first column of the last item
        // before it that has one, as a classic show's empty line does.
        int shown = item;
        if (laidOut(item, now, topics).width() == 0) {
            shown = lastDrawnBefore(item, itemStart);
            if (shown >= 0)
                laidOut(shown, now, topics);
        }
        static const ItemPicture none;
        const ItemPicture& dots = shown < 0    ? none
                                  : shown == item ? window(item, std::max<qint64>(0, drawn - 1 - (column - firstColumn)), drawn)
                                                  : window(shown, 0, 1);
        for (qint64 ribbon = drawn - 1; ribbon >= 0 && column >= firstColumn; --ribbon, --column) {
            // Past its first column the empty item's ribbon is blank.
            if (shown != item && ribbon > 0)
                continue;
            for (int row = 0; row < area.height(); ++row) {
                if (const QRgb lit = dots.at(ribbon, row)) {
                    frame.setDot(area.x() + column, area.y() + row, lit, m_zone.unlitColor, m_zone.gapColor);
                }
            }
        }
        if (playStart > itemStart) {
            playStart -= m_timings[item].play;  // the item's repeat before
        } else {
            const int count = int(m_zone.items.size());
            int before = item;
            do
                before = (before + count - 1) % count;
            while (!isOpen(before, m_boundary));
            if (itemStart - m_timings[before].total < m_boundary)
                return;
            item = before;
            itemStart -= m_timings[item].total;
            playStart = itemStart + m_timings[item].total - m_timings[item].play;
        }
        drawn = m_timings[item].inSteps;
    }
}

int SceneZonePlayer::lastDrawnBefore(int item, qint64 itemStart) const
{
    const int count = int(m_zone.items.size());
    for (int step = 1; step <= count; ++step) {
        const int before = (item + count - step) % count;
        if (!isOpen(before, m_boundary))
            continue;
        itemStart -= m_timings[before].total;
        if (itemStart < m_boundary)
            return -1;
        if (m_widths[before] > 0)
            return before;
    }
    return -1;
}

ScenePlayer::ScenePlayer(const Scene& scene, qint64 epoch)
    : m_scene(scene), m_epoch(epoch), m_now(epoch)
{
    for (const SceneZone& zone : m_scene.zones)
        m_zones.push_back(std::make_unique<SceneZonePlayer>(m_scene, zone, epoch));
    m_drewZone.resize(m_zones.size());
    seek(epoch);
}

ScenePlayer::~ScenePlayer() = default;

void ScenePlayer::setTopicSource(TopicSource source) { m_topics = std::move(source); }

void ScenePlayer::seek(qint64 now)
{
    m_now = now;
    for (const std::unique_ptr<SceneZonePlayer>& zone : m_zones)
        zone->seek(now);
}

void ScenePlayer::advance(qint64 milliseconds)
{
    m_now += std::max<qint64>(0, milliseconds);
    for (const std::unique_ptr<SceneZonePlayer>& zone : m_zones)
        zone->advance(m_now);
}

qint64 ScenePlayer::now() const { return m_now; }

int ScenePlayer::currentItem(int zone) const { return m_zones.at(size_t(zone))->item(); }

DotFrame ScenePlayer::frame() const
{
    // The frame handed out last is drawn over unless its taker still holds
    // it: no allocation a frame. Only the zones whose dots change are drawn,
    // and those drawn over by one; but drawing a zone over writes every dot
    // of it, so when the zones that change cover half the board or more, the
    // frame is filled and every zone draws its lit dots alone.
    const SceneZone first = m_scene.zones.value(0);
    const QSize board = m_scene.board;
    qint64 changing = 0;
    for (const std::unique_ptr<SceneZonePlayer>& zone : m_zones)
        changing += zone->changes(m_now, m_topics, board);
    DotFrame& frame = m_frame;
    bool fresh = true;
    if (frame.columns() != board.width() || frame.rows() != board.height())
        frame = DotFrame(board.width(), board.height(), first.unlitColor, first.gapColor);
    else if (2 * changing >= qint64(board.width()) * board.height())
        frame.fill(first.unlitColor, first.gapColor);
    else
        fresh = false;
    for (size_t zone = 0; zone < m_zones.size(); ++zone) {
        const SceneZone& drawn = m_zones[zone]->zone();
        // A zone is cleared unless the filled frame already shows it unlit.
        bool clear = !fresh || drawn.unlitColor != first.unlitColor || drawn.gapColor != first.gapColor;
        bool redraw = fresh;
        for (size_t before = 0; before < zone; ++before) {
            if (drawn.area.intersects(m_zones[before]->zone().area)) {
                clear = true;
                redraw = redraw || m_drewZone[before];
            }
        }
        m_drewZone[zone] = m_zones[zone]->draw(frame, redraw, clear, m_now, m_topics);
    }
    return frame;
}

} // namespace DotTicker
