#pragma once

#include "DotPlatformExport.h"
#include "Color.h"
#include "Font.h"

#include <QRect>
#include <QString>

class TBitmap;

/// The drawing surface of a TBitmap: brush, font, fills, single pixels, text
/// and copies of rasters. It starts with a solid white brush.
class DOTPLATFORM_EXPORT TCanvas
{
public:
    /// The surface of \a Bitmap, which holds it.
    explicit TCanvas(TBitmap& Bitmap);

    /// The colour fills and text boxes are drawn in; default white.
    TColor BrushColor() const;
    /// Sets the brush colour.
    void SetBrushColor(TColor Value);
    /// The font text is drawn in.
    TFont& Font();
    /// The font text is drawn in.
    const TFont& Font() const;

    /// The whole raster.
    QRect ClipRect() const;
    /// Fills \a Rect, clipped to the raster, with the brush colour.
    void FillRect(const QRect& Rect);

    /// $00BBGGRR, or $FFFFFFFF outside the raster.
    TColor Pixel(int X, int Y) const;
    /// Ignored outside the raster.
    void SetPixel(int X, int Y, TColor Color);
    // (Both inline, in Bitmap.h: a scrolling tick reads and writes single
    // pixels ten times a dot row.)

    /// The advance width of Text in pixels.
    int TextWidth(const QString& Text) const;
    /// Draws Text with its top-left corner at (X, Y): ink in the font's colour on
    /// a box of the brush colour, the text's width and one font line high. Each
    /// character comes from the first face of the font's TFaceChain that has
    /// it; one that no face has is drawn as an empty box.
    void TextOut(int X, int Y, const QString& Text);

    /// Copies Source 1:1 with its top-left corner at (X, Y). A raster drawn onto
    /// its own canvas is moved as one overlapping copy.
    void Draw(int X, int Y, const TBitmap& Source);

private:
    void MoveWithin(int dx, int dy);
    void CopyMoved(int dx, int dy, const QRect& target);
    void MoveDevicePicture(int dx, int dy);

    TBitmap& FBitmap;
    TColor FBrushColor = clWhite;
    TFont FFont;
};
