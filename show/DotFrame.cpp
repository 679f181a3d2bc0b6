#include "DotFrame.h"

#include "DotFrameData.h"

#include <QAtomicInteger>
#include <algorithm>

namespace DotTicker {

namespace {

QRgb Opaque(QRgb color)
{
    return qRgb(qRed(color), qGreen(color), qBlue(color));
}

// Every fill of every frame is told apart by its number.
quint64 NextFill()
{
    static QAtomicInteger<quint64> fills;
    return ++fills;
}

} // namespace

DotFrame::DotFrame()
    : d(new DotFrameData)
{
    d->fill = NextFill();
}

DotFrame::DotFrame(int columns, int rows, QRgb unlit, QRgb gap)
    : d(new DotFrameData)
{
    d->columns = std::max(0, columns);
    d->rows = std::max(0, rows);
    const size_t values = 2 * size_t(d->columns) * size_t(d->rows);
    d->colors.assign(values, 0);
    d->unlits.assign(values, 0);
    d->gaps.assign(values, 0);
    fill(unlit, gap);
}

DotFrame::DotFrame(const DotFrame& other) = default;
DotFrame::DotFrame(DotFrame&& other) noexcept = default;
DotFrame& DotFrame::operator=(const DotFrame& other) = default;
DotFrame& DotFrame::operator=(DotFrame&& other) noexcept = default;
DotFrame::~DotFrame() = default;

int DotFrame::columns() const { return d->columns; }
int DotFrame::rows() const { return d->rows; }
bool DotFrame::isEmpty() const { return d->colors.empty(); }

QRgb DotFrame::color(int column, int row) const { return d->colors[d->at(column, row)]; }
QRgb DotFrame::unlitColor(int column, int row) const { return d->unlits[d->at(column, row)]; }
QRgb DotFrame::gapColor(int column, int row) const { return d->gaps[d->at(column, row)]; }
bool DotFrame::isLit(int column, int row) const { return color(column, row) != unlitColor(column, row); }
const QRgb* DotFrame::colorLine(int row) const { return d->colors.data() + d->at(0, row); }
const QRgb* DotFrame::unlitLine(int row) const { return d->unlits.data() + d->at(0, row); }
const QRgb* DotFrame::gapLine(int row) const { return d->gaps.data() + d->at(0, row); }

void DotFrame::setDot(int column, int row, QRgb color, QRgb unlit, QRgb gap)
{
    DotFrameData& data = *d;
    const size_t at = data.at(column, row);
    const size_t twin = data.twin(column, row);
    data.colors[at] = data.colors[twin] = Opaque(color);
    data.unlits[at] = data.unlits[twin] = Opaque(unlit);
    data.gaps[at] = data.gaps[twin] = Opaque(gap);
}

void DotFrame::fill(QRgb unlit, QRgb gap)
{
    DotFrameData& data = *d;
    unlit = Opaque(unlit);
    gap = Opaque(gap);
    std::fill(data.colors.begin(), data.colors.end(), unlit);
    std::fill(data.unlits.begin(), data.unlits.end(), unlit);
    std::fill(data.gaps.begin(), data.gaps.end(), gap);
    data.origin = 0;
    data.fill = NextFill();
    data.filledUnlit = unlit;
    data.filledGap = gap;
    data.scrolled = 0;
}

void DotFrame::scrollLeft(int count)
{
    DotFrameData& data = *d;
    const int columns = data.columns;
    if (count <= 0 || columns == 0)
        return;
    // A picture that follows the frame draws the columns scrolled in, all of
    // them after a scroll past the frame's width.
    data.scrolled += count;
    if (count >= columns)
        return;
    // Column 0 moves on by count; the count right-most columns, which now lie
    // where the left-most were, get back what they held. Ascending, every
    // value is read before its place is written.
    const int origin = data.origin;
    data.origin = (origin + count) % columns;
    for (std::vector<QRgb>* plane : {&data.colors, &data.unlits, &data.gaps}) {
        for (int row = 0; row < data.rows; ++row) {
            QRgb* line = plane->data() + 2 * size_t(columns) * row;
            for (int column = columns - count; column < columns; ++column) {
                const size_t to = size_t(data.origin) + column;
                line[to] = line[to < size_t(columns) ? to + columns : to - columns] = line[origin + column];
            }
        }
    }
}

void DotFrame::scrollIn(const QRgb* colors, QRgb unlit, QRgb gap)
{
    DotFrameData& data = *d;
    const size_t columns = size_t(data.columns);
    if (columns == 0)
        return;
    ++data.scrolled;
    data.origin = data.origin + 1 == data.columns ? 0 : data.origin + 1;
    // The right-most column and its twin, in the first row.
    const size_t at = size_t(data.origin) + columns - 1;
    const size_t twin = at < columns ? at + columns : at - columns;
    unlit = Opaque(unlit);
    gap = Opaque(gap);
    for (size_t row = 0, line = 0; row < size_t(data.rows); ++row, line += 2 * columns) {
        data.colors[line + at] = data.colors[line + twin] = Opaque(colors[row]);
        data.unlits[line + at] = data.unlits[line + twin] = unlit;
        data.gaps[line + at] = data.gaps[line + twin] = gap;
    }
}

QImage DotFrame::picture() const
{
    QImage picture(3 * d->columns, 3 * d->rows, QImage::Format_RGB32);
    drawCells(picture, 0, d->columns);
    return picture;
}

void DotFrame::drawCells(QImage& picture, int first, int count) const
{
    const int columns = d->columns;
    const int width = picture.width();
    const int height = picture.height();
    const int offset = width - 3 * columns;  // the x of column 0's cell
    // Columns and rows whose cells lie, at least in part, inside the picture.
    const int from = std::max({first, 0, (-offset) / 3});
    const int to = std::min(first + count, columns);
    const int rows = std::min(d->rows, (height + 2) / 3);
    if (from >= to || rows <= 0)
        return;
    uchar* const pixels = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    const size_t planeStride = 2 * size_t(columns);
    const QRgb* colors = d->colors.data() + d->at(0, 0);
    const QRgb* unlits = d->unlits.data() + d->at(0, 0);
    const QRgb* gaps = d->gaps.data() + d->at(0, 0);
    for (int row = 0; row < rows; ++row, colors += planeStride, unlits += planeStride, gaps += planeStride) {
        uchar* const line = pixels + 3 * row * stride;
        // The cell's three pixel rows, as many as the picture holds.
        const int lines = std::min(3, height - 3 * row);
        QRgb* const top = reinterpret_cast<QRgb*>(line);
        QRgb* const middle = lines > 1 ? reinterpret_cast<QRgb*>(line + stride) : nullptr;
        QRgb* const bottom = lines > 2 ? reinterpret_cast<QRgb*>(line + 2 * stride) : nullptr;
        for (int column = from; column < to; ++column) {
            const QRgb color = colors[column];
            const QRgb unlit = unlits[column];
            const QRgb gap = gaps[column];
            const int x = offset + 3 * column;
            // The left pixel column is gap; then the dot square under a gap
            // pixel, its bottom-right pixel unlit.
            if (lines == 3 && x >= 0 && x + 3 <= width) {
                top[x] = top[x + 1] = top[x + 2] = gap;
                middle[x] = gap;
                middle[x + 1] = middle[x + 2] = color;
                bottom[x] = gap;
                bottom[x + 1] = color;
                bottom[x + 2] = unlit;
                continue;
            }
            const QRgb cell[3][3] = {{gap, gap, gap}, {gap, color, color}, {gap, color, unlit}};
            QRgb* const pixelLines[3] = {top, middle, bottom};
            for (int dx = 0; dx < 3; ++dx)
                if (x + dx >= 0 && x + dx < width)
                    for (int cellLine = 0; cellLine < lines; ++cellLine)
                        pixelLines[cellLine][x + dx] = cell[cellLine][dx];
        }
    }
}

bool operator==(const DotFrame& a, const DotFrame& b)
{
    if (a.d == b.d)
        return true;
    if (a.d->columns != b.d->columns || a.d->rows != b.d->rows)
        return false;
    const size_t columns = a.d->columns;
    for (int row = 0; row < a.d->rows; ++row) {
        const size_t atA = a.d->at(0, row);
        const size_t atB = b.d->at(0, row);
        const auto same = [&](const std::vector<QRgb>& planeA, const std::vector<QRgb>& planeB) {
            return std::equal(planeA.begin() + atA, planeA.begin() + atA + columns, planeB.begin() + atB);
        };
        if (!same(a.d->colors, b.d->colors) || !same(a.d->unlits, b.d->unlits) || !same(a.d->gaps, b.d->gaps))
            return false;
    }
    return true;
}

} // namespace DotTicker
