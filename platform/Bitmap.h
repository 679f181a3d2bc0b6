#pragma once

#include "DotPlatformExport.h"
#include "Canvas.h"
#include "DevicePicture.h"

#include <QImage>
#include <memory>

/// An off-screen raster with its canvas. It starts empty (0 × 0). A resize keeps
/// the pixels inside both extents, anchored at the top-left, and fills new ones
/// with the canvas's brush colour. While either size is 0 it holds no pixels but
/// reports the sizes set.
class DOTPLATFORM_EXPORT TBitmap
{
public:
    /// An empty raster, 0 × 0.
    TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    /// Width in pixels.
    int Width() const;
    /// Resizes the raster to \a Value pixels wide.
    void SetWidth(int Value);
    /// Height in pixels.
    int Height() const;
    /// Resizes the raster to \a Value pixels high.
    void SetHeight(int Value);

    /// The surface to draw on.
    TCanvas& Canvas();
    /// The surface, to read pixels from.
    const TCanvas& Canvas() const;

    /// The pixels as they are now; a null image while the raster has none.
    /// The image shares the raster's pixels until the raster's next change,
    /// which leaves it as it was: handing the picture out copies nothing.
    QImage Image() const;

    /// The raster's own pixels, for drawing many at once; Changed must follow
    /// with the rectangle drawn, before any other use of the raster.
    QImage& Pixels();
    /// Pixels() were drawn inside \a Rect.
    void Changed(const QRect& Rect);

private:
    friend class TCanvas;
    friend class TControlCanvas;
    void Resize(int width, int height);
    // Gives the raster pixels of its own before a change, where an image
    // handed out still shares them.
    void Unshare();
    // Pixels of the raster's size for a change of pixels that an image
    // handed out still shares; the caller fills them.
    QImage UnsharedPixels();
    // The picture for a screen of a whole device pixel ratio above 1, made
    // when the raster is first presented on one.
    TDevicePicture& DevicePicture(int Ratio) const;

    int FWidth = 0;
    int FHeight = 0;
    // Single pixels are read and written where FPixels points; the pixels
    // stay there from one resize to the next unless Image handed them out
    // (FHandedOut), when the next change first unshares them.
    QImage FImage;
    QRgb* FPixels = nullptr;
    qsizetype FStride = 0;  // pixels from one row to the next
    mutable bool FHandedOut = false;
    // The pixels that the last such change let go. Once no image holds them
    // they serve the next one, so a raster handed out after every change (a
    // texture a frame) allocates nothing.
    QImage FLetGo;
    // Presenting is no change of the raster: the picture is a cache.
    mutable std::unique_ptr<TDevicePicture> FDevicePicture;
    TCanvas FCanvas;
};

// A raster with both sizes above 0 holds exactly that many pixels.
inline TColor TCanvas::Pixel(int X, int Y) const
{
    if (X < 0 || Y < 0 || X >= FBitmap.FWidth || Y >= FBitmap.FHeight)
        return 0xFFFFFFFF;
    return QRgbToColor(FBitmap.FPixels[Y * FBitmap.FStride + X]);
}

inline void TCanvas::SetPixel(int X, int Y, TColor Color)
{
    if (X < 0 || Y < 0 || X >= FBitmap.FWidth || Y >= FBitmap.FHeight)
        return;
    if (FBitmap.FHandedOut)
        FBitmap.Unshare();
    const QRgb pixel = ColorToQRgb(Color);
    FBitmap.FPixels[Y * FBitmap.FStride + X] = pixel;
    if (FBitmap.FDevicePicture)
        FBitmap.FDevicePicture->SetPixel(X, Y, pixel);
}
