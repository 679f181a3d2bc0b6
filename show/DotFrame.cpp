#include "DotFrame.h"

#include <QSharedData>
#include <algorithm>
#include <cstring>
#include <vector>

namespace DotTicker {

class DotFrameData : public QSharedData
{
public:
    int columns = 0;
    int rows = 0;
    // Three planes of columns × rows, row by row: the colour a dot shows, and
    // the unlit and gap colours its cell was drawn with.
    std::vector<QRgb> colors;
    std::vector<QRgb> unlits;
    std::vector<QRgb> gaps;
};

DotFrame::DotFrame()
    : d(new DotFrameData)
{
}

DotFrame::DotFrame(int columns, int rows, QRgb unlit, QRgb gap)
    : d(new DotFrameData)
{
    d->columns = std::max(0, columns);
    d->rows = std::max(0, rows);
    const size_t dots = size_t(d->columns) * size_t(d->rows);
    d->colors.assign(dots, 0);
    d->unlits.assign(dots, 0);
    d->gaps.assign(dots, 0);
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

QRgb DotFrame::color(int column, int row) const { return d->colors[size_t(row) * d->columns + column]; }
QRgb DotFrame::unlitColor(int column, int row) const { return d->unlits[size_t(row) * d->columns + column]; }
QRgb DotFrame::gapColor(int column, int row) const { return d->gaps[size_t(row) * d->columns + column]; }
bool DotFrame::isLit(int column, int row) const { return color(column, row) != unlitColor(column, row); }
const QRgb* DotFrame::colorLine(int row) const { return d->colors.data() + size_t(row) * d->columns; }

void DotFrame::setDot(int column, int row, QRgb color, QRgb unlit, QRgb gap)
{
    const size_t at = size_t(row) * d->columns + column;
    d->colors[at] = qRgb(qRed(color), qGreen(color), qBlue(color));
    d->unlits[at] = qRgb(qRed(unlit), qGreen(unlit), qBlue(unlit));
    d->gaps[at] = qRgb(qRed(gap), qGreen(gap), qBlue(gap));
}

void DotFrame::fill(QRgb unlit, QRgb gap)
{
    unlit = qRgb(qRed(unlit), qGreen(unlit), qBlue(unlit));
    gap = qRgb(qRed(gap), qGreen(gap), qBlue(gap));
    std::fill(d->colors.begin(), d->colors.end(), unlit);
    std::fill(d->unlits.begin(), d->unlits.end(), unlit);
    std::fill(d->gaps.begin(), d->gaps.end(), gap);
}

void DotFrame::scrollLeft(int count)
{
    const int columns = d->columns;
    if (count <= 0 || columns == 0)
        return;
    count = std::min(count, columns);
    const size_t kept = size_t(columns - count);
    for (std::vector<QRgb>* plane : {&d->colors, &d->unlits, &d->gaps}) {
        QRgb* line = plane->data();
        for (int row = 0; row < d->rows; ++row, line += columns)
            std::memmove(line, line + count, kept * sizeof(QRgb));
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
    const int offset = picture.width() - 3 * columns;  // the x of column 0's cell
    // Columns whose cell lies, at least in part, inside the picture.
    const int from = std::max({first, 0, (-offset) / 3});
    const int to = std::min({first + count, columns});
    const int rows = std::min(d->rows, picture.height() / 3);
    const int width = picture.width();
    for (int row = 0; row < rows; ++row) {
        const size_t line = size_t(row) * columns;
        QRgb* top = reinterpret_cast<QRgb*>(picture.scanLine(3 * row));
        QRgb* middle = reinterpret_cast<QRgb*>(picture.scanLine(3 * row + 1));
        QRgb* bottom = reinterpret_cast<QRgb*>(picture.scanLine(3 * row + 2));
        for (int column = from; column < to; ++column) {
            const QRgb color = d->colors[line + column];
            const QRgb unlit = d->unlits[line + column];
            const QRgb gap = d->gaps[line + column];
            const int x = offset + 3 * column;
            // The left pixel column is gap; then the dot square under a gap
            // pixel, its bottom-right pixel unlit.
            const QRgb cell[3][3] = {{gap, gap, gap}, {gap, color, color}, {gap, color, unlit}};
            for (int dx = 0; dx < 3; ++dx) {
                if (x + dx < 0 || x + dx >= width)
                    continue;
                top[x + dx] = cell[0][dx];
                middle[x + dx] = cell[1][dx];
                bottom[x + dx] = cell[2][dx];
            }
        }
    }
}

bool operator==(const DotFrame& a, const DotFrame& b)
{
    return a.d == b.d
        || (a.d->columns == b.d->columns && a.d->rows == b.d->rows && a.d->colors == b.d->colors
            && a.d->unlits == b.d->unlits && a.d->gaps == b.d->gaps);
}

} // namespace DotTicker
