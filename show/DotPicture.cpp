#include "DotPicture.h"

#include "DotFrameData.h"

#include <algorithm>

namespace DotTicker {

DotPicture::DotPicture() = default;

TBitmap& DotPicture::bitmap() { return m_bitmap; }

const TBitmap& DotPicture::bitmap() const { return m_bitmap; }

void DotPicture::follow(const DotFrame& frame)
{
    m_fill = frame.d->fill;
    m_scrolled = frame.d->scrolled;
}

bool DotPicture::update(const DotFrame& frame, int clearedColumns)
{
    const DotFrameData& dots = *frame.d;
    TCanvas& canvas = m_bitmap.Canvas();
    if (dots.fill != m_fill) {
        // The cleared board: gaps everywhere, the unlit dot squares of whole
        // cells from the left edge.
        canvas.SetBrushColor(QRgbToColor(dots.filledGap));
        canvas.FillRect(canvas.ClipRect());
        const TColor unlit = QRgbToColor(dots.filledUnlit);
        for (int column = 0; column < clearedColumns; ++column) {
            const int x = 3 * column;
            for (int row = 0; row < dots.rows; ++row) {
                const int y = 3 * row;
                canvas.SetPixel(x + 1, y + 1, unlit);
                canvas.SetPixel(x + 1, y + 2, unlit);
                canvas.SetPixel(x + 2, y + 1, unlit);
                canvas.SetPixel(x + 2, y + 2, unlit);
            }
        }
        drawColumns(frame, int(std::min<qint64>(dots.scrolled, dots.columns)));
        follow(frame);
        return true;
    }
    const qint64 scrolled = dots.scrolled - m_scrolled;
    if (scrolled > 0) {
        const int columns = int(std::min<qint64>(scrolled, dots.columns));
        canvas.Draw(-3 * columns, 0, m_bitmap);
        drawColumns(frame, columns);
        m_scrolled = dots.scrolled;
    }
    return false;
}

void DotPicture::fit(const DotFrame& frame)
{
    if (m_bitmap.Width() != 3 * frame.columns() || m_bitmap.Height() != 3 * frame.rows()) {
        m_bitmap.SetWidth(3 * frame.columns());
        m_bitmap.SetHeight(3 * frame.rows());
        m_fill = 0;  // drawn anew
    }
    update(frame, frame.columns());
}

void DotPicture::drawColumns(const DotFrame& frame, int count)
{
    if (count <= 0)
        return;
    frame.drawCells(m_bitmap.Pixels(), frame.columns() - count, count);
    const int width = 3 * count;
    m_bitmap.Changed(QRect(m_bitmap.Width() - width, 0, width, 3 * frame.rows()));
}

} // namespace DotTicker
