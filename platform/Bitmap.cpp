#include "Bitmap.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

TBitmap::TBitmap()
    : FCanvas(*this)
{
}

int TBitmap::Width() const { return FWidth; }

void TBitmap::SetWidth(int Value)
{
    if (Value == FWidth)
        return;
    Resize(Value, FHeight);
}

int TBitmap::Height() const { return FHeight; }

void TBitmap::SetHeight(int Value)
{
    if (Value == FHeight)
        return;
    Resize(FWidth, Value);
}

TCanvas& TBitmap::Canvas() { return FCanvas; }

const TCanvas& TBitmap::Canvas() const { return FCanvas; }

QImage TBitmap::Image() const
{
    FHandedOut = !FImage.isNull();
    return FImage;
}

QImage& TBitmap::Pixels()
{
    if (FHandedOut)
        Unshare();
    return FImage;
}

void TBitmap::Changed(const QRect& Rect)
{
    if (!FDevicePicture)
        return;
    const QRect area = Rect.intersected(FImage.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            FDevicePicture->SetPixel(x, y, FPixels[y * FStride + x]);
}

void TBitmap::Unshare()
{
    if (!FImage.isDetached()) {
        QImage own = UnsharedPixels();
        std::memcpy(own.bits(), FImage.constBits(), FImage.sizeInBytes());
        FImage = std::move(own);
    }
    FPixels = reinterpret_cast<QRgb*>(FImage.bits());
    FHandedOut = false;
}

QImage TBitmap::UnsharedPixels()
{
    if (FLetGo.isDetached() && FLetGo.size() == FImage.size())
        return std::exchange(FLetGo, FImage);
    QImage pixels(FImage.size(), FImage.format());
    if (pixels.isNull())
        throw std::bad_alloc();  // the raster keeps the pixels it had
    pixels.setDotsPerMeterX(FImage.dotsPerMeterX());
    pixels.setDotsPerMeterY(FImage.dotsPerMeterY());
    FLetGo = FImage;
    return pixels;
}

void TBitmap::Resize(int width, int height)
{
    QImage image;
    if (width > 0 && height > 0) {
        image = QImage(width, height, QImage::Format_RGB32);
        if (image.isNull())
            throw std::bad_alloc();
        // Text drawn on the raster is sized for 96 dpi.
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        image.fill(ColorToQRgb(FCanvas.BrushColor()));
        const int keptWidth = std::min(width, FImage.width());
        const int keptHeight = std::min(height, FImage.height());
        for (int y = 0; y < keptHeight; ++y)
            std::memcpy(image.scanLine(y), FImage.constScanLine(y), keptWidth * sizeof(QRgb));
    }
    FImage = std::move(image);
    FLetGo = QImage();
    FHandedOut = false;
    FPixels = FImage.isNull() ? nullptr : reinterpret_cast<QRgb*>(FImage.bits());
    FStride = FImage.bytesPerLine() / qsizetype(sizeof(QRgb));
    FWidth = width;
    FHeight = height;
    if (FDevicePicture)
        FDevicePicture->Invalidate();
}

TDevicePicture& TBitmap::DevicePicture(int Ratio) const
{
    if (!FDevicePicture || FDevicePicture->Ratio() != Ratio)
        FDevicePicture = std::make_unique<TDevicePicture>(Ratio);
    return *FDevicePicture;
}
