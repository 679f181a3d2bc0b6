#include "LineLayout.h"

#include "Canvas.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cstdint>

namespace {

constexpr int PieceLength = 1024;  // characters
// The widest line measured, in pixels: 2^30, over twelve days of scrolling at
// a column a millisecond, leaves room to add a window's width to any column.
constexpr int64_t WidthLimit = int64_t{1} << 30;

} // namespace

void TLineLayout::SetText(const TCanvas& Canvas, const QString& Text)
{
    FText = Text;
    FPieceStarts.clear();
    FPieceLefts.clear();
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, FText);
    int start = 0;
    int left = 0;
    do {
        int end = std::min<int>(start + PieceLength, FText.size());
        if (end < FText.size()) {
            characters.setPosition(end);
            if (!characters.isAtBoundary())
                end = characters.toNextBoundary();
        }
        const int64_t right = int64_t{left} + Canvas.TextWidth(FText.mid(start, end - start));
        if (right > WidthLimit)
            break;  // the rest of the line would never scroll in
        FPieceStarts.push_back(start);
        FPieceLefts.push_back(left);
        left = static_cast<int>(right);
        start = end;
    } while (start < FText.size());
    FPieceStarts.push_back(start);
    FPieceLefts.push_back(left);
}

int TLineLayout::Width() const
{
    return FPieceLefts.empty() ? 0 : FPieceLefts.back();
}

void TLineLayout::Draw(TCanvas& Canvas, int Left) const
{
    const int64_t right = int64_t{Left} + Canvas.ClipRect().width();
    for (size_t piece = 0; piece + 1 < FPieceStarts.size(); ++piece) {
        const int pieceLeft = FPieceLefts[piece];
        const int pieceRight = FPieceLefts[piece + 1];
        if (pieceRight < Left || pieceLeft >= right)
            continue;
        const int start = FPieceStarts[piece];
        Canvas.TextOut(pieceLeft - Left, 0, FText.mid(start, FPieceStarts[piece + 1] - start));
    }
}
