#include "Canvas.h"

#include "Bitmap.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <cstring>
#include <new>

namespace {

// A line of text laid out (shaped, with fallback faces for characters the
// font lacks) at the font's exact em size, which may be fractional: Qt lays
// out at whole pixel sizes, so the runs are scaled to it.
struct ShapedLine
{
    QList<QGlyphRun> runs;
    int width = 0;
};

ShapedLine Shape(const TFont& font, const QString& text, bool withGlyphs)
{
    const QFont face = font.ToQFont();
    const qreal scale = font.PixelSize() / face.pixelSize();
    QTextLayout layout(text, face);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();

    ShapedLine shaped;
    shaped.width = qRound(line.horizontalAdvance() * scale);
    if (!withGlyphs)
        return shaped;
    shaped.runs = layout.glyphRuns();
    for (QGlyphRun& run : shaped.runs) {
        QRawFont raw = run.rawFont();
        raw.setPixelSize(raw.pixelSize() * scale);
        QList<QPointF> positions = run.positions();
        // On the baseline, at whole pixels: a line drawn shifted by whole
        // pixels (a window of a long line) then shows exactly the same ink.
        for (QPointF& position : positions)
            position = QPointF(qRound(position.x() * scale), qRound((position.y() - line.ascent()) * scale));
        run.setRawFont(raw);
        run.setPositions(positions);
    }
    return shaped;
}

} // namespace

TCanvas::TCanvas(TBitmap& Bitmap)
    : FBitmap(Bitmap)
{
}

TColor TCanvas::BrushColor() const { return FBrushColor; }

void TCanvas::SetBrushColor(TColor Value) { FBrushColor = Value; }

TFont& TCanvas::Font() { return FFont; }

const TFont& TCanvas::Font() const { return FFont; }

QRect TCanvas::ClipRect() const
{
    return QRect(0, 0, FBitmap.FWidth, FBitmap.FHeight);
}

void TCanvas::FillRect(const QRect& Rect)
{
    QImage& image = FBitmap.FImage;
    const QRect area = Rect.intersected(image.rect());
    if (area.isEmpty())
        return;
    if (FBitmap.FHandedOut)
        FBitmap.Unshare();
    if (FBitmap.FDevicePicture)
        FBitmap.FDevicePicture->Invalidate();
    const QRgb colour = ColorToQRgb(FBrushColor);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line + area.left(), line + area.right() + 1, colour);
    }
}

int TCanvas::TextWidth(const QString& Text) const
{
    return Shape(FFont, Text, false).width;
}

void TCanvas::TextOut(int X, int Y, const QString& Text)
{
    const ShapedLine line = Shape(FFont, Text, true);
    const QRect box(X, Y, line.width, FFont.CellHeight());
    FillRect(box);
    QImage& image = FBitmap.FImage;
    if (image.isNull() || box.isEmpty())
        return;
    if (FBitmap.FHandedOut)
        FBitmap.Unshare();
    if (FBitmap.FDevicePicture)
        FBitmap.FDevicePicture->Invalidate();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setClipRect(box);
    painter.setPen(QColor::fromRgb(ColorToQRgb(FFont.Color())));
    const QPointF baseline(X, Y + FFont.Ascent());
    for (const QGlyphRun& run : line.runs)
        painter.drawGlyphRun(baseline, run);
}

void TCanvas::Draw(int X, int Y, const TBitmap& Source)
{
    if (&Source == &FBitmap) {
        MoveWithin(X, Y);
        return;
    }
    if (FBitmap.FImage.isNull() || Source.FImage.isNull())
        return;
    if (FBitmap.FHandedOut)
        FBitmap.Unshare();
    if (FBitmap.FDevicePicture)
        FBitmap.FDevicePicture->Invalidate();
    QPainter painter(&FBitmap.FImage);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(X, Y, Source.FImage);
}

// The raster's own pixels moved by (dx, dy); rows are visited in the order
// that reads every source row before it is overwritten.
void TCanvas::MoveWithin(int dx, int dy)
{
    QImage& image = FBitmap.FImage;
    const QRect target = image.rect().intersected(image.rect().translated(dx, dy));
    if (target.isEmpty())
        return;
    if (FBitmap.FHandedOut && !image.isDetached()) {
        CopyMoved(dx, dy, target);
        return;
    }
    QRgb* const pixels = FBitmap.FPixels;
    const qsizetype stride = FBitmap.FStride;
    const size_t rowBytes = target.width() * sizeof(QRgb);
    const qsizetype offset = -dy * stride - dx;
    auto moveRow = [&](int y) {
        QRgb* to = pixels + y * stride + target.left();
        std::memmove(to, to + offset, rowBytes);
    };
    if (dy > 0) {
        for (int y = target.bottom(); y >= target.top(); --y)
            moveRow(y);
    } else {
        for (int y = target.top(); y <= target.bottom(); ++y)
            moveRow(y);
    }
    MoveDevicePicture(dx, dy);
}

// The move of pixels that an image handed out still shares: the raster takes
// pixels of its own already moved, one copy instead of a copy and a move.
void TCanvas::CopyMoved(int dx, int dy, const QRect& target)
{
    const QImage shared = FBitmap.FImage;
    QImage moved(shared.size(), shared.format());
    if (moved.isNull())
        throw std::bad_alloc();
    moved.setDotsPerMeterX(shared.dotsPerMeterX());
    moved.setDotsPerMeterY(shared.dotsPerMeterY());
    const int width = shared.width();
    for (int y = 0; y < shared.height(); ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(shared.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(moved.scanLine(y));
        if (y < target.top() || y > target.bottom()) {
            std::memcpy(to, from, width * sizeof(QRgb));
            continue;
        }
        const QRgb* movedFrom = reinterpret_cast<const QRgb*>(shared.constScanLine(y - dy)) - dx;
        std::memcpy(to, from, target.left() * sizeof(QRgb));
        std::memcpy(to + target.left(), movedFrom + target.left(), target.width() * sizeof(QRgb));
        std::memcpy(to + target.right() + 1, from + target.right() + 1, (width - target.right() - 1) * sizeof(QRgb));
    }
    FBitmap.FImage = std::move(moved);
    FBitmap.FPixels = reinterpret_cast<QRgb*>(FBitmap.FImage.bits());
    FBitmap.FStride = FBitmap.FImage.bytesPerLine() / qsizetype(sizeof(QRgb));
    FBitmap.FHandedOut = false;
    MoveDevicePicture(dx, dy);
}

void TCanvas::MoveDevicePicture(int dx, int dy)
{
    if (!FBitmap.FDevicePicture)
        return;
    if (dy == 0)
        FBitmap.FDevicePicture->MoveSideways(dx, FBitmap.FImage);
    else
        FBitmap.FDevicePicture->Invalidate();
}
