#include "Canvas.h"

#include "Bitmap.h"
#include "FaceChain.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <cstring>
#include <new>

namespace {

// A line of text shaped in the faces of its font's chain: glyph runs placed
// on the baseline (y = 0) at whole pixels, so that a line drawn shifted by
// whole pixels (a window of a long line) shows exactly the same ink, and the
// boxes that stand for characters no face has.
struct ShapedLine
{
    QList<QGlyphRun> runs;
    QList<QRect> boxes;
    int width = 0;
};

// Characters from a dot face: its own advances, whole pixels already.
void AddDotText(ShapedLine& shaped, const QRawFont& face, QStringView text, bool withGlyphs)
{
    const QList<quint32> glyphs = face.glyphIndexesForString(text.toString());
    const QList<QPointF> advances = face.advancesForGlyphIndexes(glyphs);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    for (const QPointF& advance : advances) {
        positions.append(QPointF(shaped.width, 0));
        shaped.width += qRound(advance.x());
    }
    if (!withGlyphs)
        return;
    QGlyphRun run;
    run.setRawFont(face);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    shaped.runs.append(run);
}

// Characters laid out by Qt (shaped, with its fallback faces) in the outline
// face at its exact em size, which may be fractional: Qt lays out at whole
// pixel sizes, so the runs are scaled to it. Returns false, adding nothing,
// when a character came out as a missing glyph.
bool AddOutlineText(ShapedLine& shaped, const TFont& font, QStringView text, bool withGlyphs, bool checkMissing)
{
    const QFont face = font.ToQFont();
    const qreal scale = font.PixelSize() / face.pixelSize();
    QTextLayout layout(text.toString(), face);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();

    QList<QGlyphRun> runs;
    if (withGlyphs || checkMissing)
        runs = layout.glyphRuns();
    if (checkMissing)
        for (const QGlyphRun& run : std::as_const(runs))
            if (run.glyphIndexes().contains(0u))
                return false;
    if (checkMissing && runs.isEmpty() && !text.trimmed().isEmpty())
        return false;
    const int left = shaped.width;
    shaped.width += qRound(line.horizontalAdvance() * scale);
    if (!withGlyphs)
        return true;
    for (QGlyphRun& run : runs) {
        QRawFont raw = run.rawFont();
        raw.setPixelSize(raw.pixelSize() * scale);
        QList<QPointF> positions = run.positions();
        for (QPointF& position : positions)
            position = QPointF(left + qRound(position.x() * scale), qRound((position.y() - line.ascent()) * scale));
        run.setRawFont(raw);
        run.setPositions(positions);
        shaped.runs.append(run);
    }
    return true;
}

// A character no face has: an empty box as wide as half the cell.
void AddBox(ShapedLine& shaped, const TFaceChain& chain)
{
    const int width = qMax(3, (chain.CellHeight() + 1) / 2);
    const int height = qMax(2, chain.Baseline() - 1);
    shaped.boxes.append(QRect(shaped.width, -height, width - 1, height));
    shaped.width += width;
}

// Characters that neither the dot faces nor the outline face have: Qt's
// fallback faces draw what they can, one character at a time once any is
// missing, and a box stands for each that none has.
void AddOtherText(ShapedLine& shaped, const TFaceChain& chain, QStringView text, bool withGlyphs)
{
    if (AddOutlineText(shaped, chain.Outline(), text, withGlyphs, true))
        return;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype start = 0, end = clusters.toNextBoundary(); end > 0; start = end, end = clusters.toNextBoundary())
        if (!AddOutlineText(shaped, chain.Outline(), text.sliced(start, end - start), withGlyphs, true))
            AddBox(shaped, chain);
}

// A character with its combining marks, as one character where Unicode has
// one ("e" and an acute accent as "é"): dot faces have no mark placement.
QString Composed(QStringView cluster)
{
    if (cluster.size() == 1 || (cluster.size() == 2 && cluster[0].isHighSurrogate()))
        return cluster.toString();
    const QString composed = cluster.toString().normalized(QString::NormalizationForm_C);
    const bool single = composed.size() == 1 || (composed.size() == 2 && composed[0].isHighSurrogate());
    return single ? composed : cluster.toString();
}

ShapedLine Shape(const TFont& font, const QString& text, bool withGlyphs)
{
    const std::shared_ptr<const TFaceChain> faces = TFaceChain::Of(font);
    const TFaceChain& chain = *faces;
    ShapedLine shaped;
    // Runs of characters that come from one face, one character cluster at a time.
    auto addRun = [&](int face, QStringView run) {
        if (face >= 0)
            AddDotText(shaped, chain.DotFace(face), run, withGlyphs);
        else if (face == TFaceChain::OutlineFace)
            AddOutlineText(shaped, chain.Outline(), run, withGlyphs, false);
        else
            AddOtherText(shaped, chain, run, withGlyphs);
    };
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    QString run;
    int runFace = 0;
    for (qsizetype start = 0, end = clusters.toNextBoundary(); end > 0; start = end, end = clusters.toNextBoundary()) {
        const QStringView cluster = QStringView(text).sliced(start, end - start);
        const QString composed = chain.HasDotFaces() ? Composed(cluster) : QString();
        const int face = chain.FaceOf(composed.isEmpty() ? cluster : QStringView(composed));
        if (face != runFace && !run.isEmpty()) {
            addRun(runFace, run);
            run.clear();
        }
        runFace = face;
        run += face >= 0 ? QStringView(composed) : cluster;
    }
    if (!run.isEmpty())
        addRun(runFace, run);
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
    const std::shared_ptr<const TFaceChain> chain = TFaceChain::Of(FFont);
    const QRect box(X, Y, line.width, chain->CellHeight());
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
    const QColor ink = QColor::fromRgb(ColorToQRgb(FFont.Color()));
    painter.setPen(ink);
    const QPoint baseline(X, Y + chain->Baseline());
    for (const QGlyphRun& run : line.runs)
        painter.drawGlyphRun(baseline, run);
    for (const QRect& missing : line.boxes) {
        const QRect outline = missing.translated(baseline);
        painter.fillRect(outline.left(), outline.top(), outline.width(), 1, ink);
        painter.fillRect(outline.left(), outline.bottom(), outline.width(), 1, ink);
        painter.fillRect(outline.left(), outline.top(), 1, outline.height(), ink);
        painter.fillRect(outline.right(), outline.top(), 1, outline.height(), ink);
    }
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
    QImage moved = FBitmap.UnsharedPixels();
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
