#pragma once

#include "DotPlatformExport.h"

#include <QImage>

class QPainter;

/// A raster's pixels at a whole device pixel ratio above 1, kept for presenting
/// it 1:1 on a screen of that ratio: each raster pixel is a Ratio × Ratio block.
/// It is a ring of columns: a sideways move of the whole raster only turns the
/// ring and copies in the columns the move left behind, single pixels are
/// written along with the raster, and any other drawing makes it stale, so that
/// the next presentation rebuilds it whole.
class DOTPLATFORM_EXPORT TDevicePicture
{
public:
    /// A stale picture for a screen of device pixel ratio \a Ratio.
    explicit TDevicePicture(int Ratio);

    /// The device pixel ratio, a whole number above 1.
    int Ratio() const;

    /// The raster has changed in a way the picture does not follow.
    void Invalidate();
    /// The raster's pixel (X, Y) is now Pixel.
    void SetPixel(int X, int Y, QRgb Pixel);
    /// The raster Source has moved its pixels Dx columns sideways, less than
    /// its width.
    void MoveSideways(int Dx, const QImage& Source);

    /// Draws the picture of Source with its top-left corner at (X, Y) of the
    /// painter's logical pixels, rebuilding it first when it is stale.
    void Draw(QPainter& Painter, int X, int Y, const QImage& Source);

private:
    void Rebuild(const QImage& Source);
    void CopyColumns(const QImage& Source, int First, int Count);
    QRgb* Block(int X, int Y);

    int FRatio;
    QImage FImage;    // Ratio times the raster's size, in device pixels
    // FImage is never shared: its pixels stay where FPixels points.
    QRgb* FPixels = nullptr;
    qsizetype FStride = 0;  // pixels from one row to the next
    int FOrigin = 0;        // the column of FImage where the raster's column 0 begins
    bool FValid = false;
};

inline QRgb* TDevicePicture::Block(int X, int Y)
{
    int x = FOrigin + X * FRatio;
    if (x >= FImage.width())
        x -= FImage.width();
    return FPixels + Y * FRatio * FStride + x;
}

inline void TDevicePicture::SetPixel(int X, int Y, QRgb Pixel)
{
    if (!FValid)
        return;
    QRgb* row = Block(X, Y);
    for (int dy = 0; dy < FRatio; ++dy, row += FStride)
        for (int dx = 0; dx < FRatio; ++dx)
            row[dx] = Pixel;
}
