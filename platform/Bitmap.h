#pragma once

#include "Canvas.h"

#include <QImage>

// An off-screen raster with its canvas. It starts empty (0 × 0). A resize keeps
// the pixels inside both extents, anchored at the top-left, and fills new ones
// with the canvas's brush colour. While either size is 0 it holds no pixels but
// reports the sizes set.
class TBitmap
{
public:
    TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const;
    void SetWidth(int Value);
    int Height() const;
    void SetHeight(int Value);

    TCanvas& Canvas();
    const TCanvas& Canvas() const;

    // The pixels; a null image while the raster has none.
    const QImage& Image() const;

private:
    friend class TCanvas;
    void Resize(int width, int height);

    int FWidth = 0;
    int FHeight = 0;
    QImage FImage;
    TCanvas FCanvas;
};
