#include "DevicePicture.h"

#include <QPainter>
#include <new>

TDevicePicture::TDevicePicture(int Ratio)
    : FRatio(Ratio)
{
}

int TDevicePicture::Ratio() const { return FRatio; }

void TDevicePicture::Invalidate() { FValid = false; }

void TDevicePicture::MoveSideways(int Dx, const QImage& Source)
{
    if (!FValid)
        return;
    // Raster column x now holds what column x − Dx held, which sits Dx
    // columns further on in the ring.
    const int width = FImage.width();
    FOrigin = ((FOrigin - Dx * FRatio) % width + width) % width;
    // The move leaves the columns it did not reach as they were.
    if (Dx < 0)
        CopyColumns(Source, Source.width() + Dx, -Dx);
    else
        CopyColumns(Source, 0, Dx);
}

void TDevicePicture::Draw(QPainter& Painter, int X, int Y, const QImage& Source)
{
    if (!FValid)
        Rebuild(Source);
    if (!FValid)
        return;
    // In device pixels, so that both copies are plain 1:1 copies: the ring
    // from its origin to its end, then from its start to the origin.
    Painter.save();
    Painter.scale(1.0 / FRatio, 1.0 / FRatio);
    const QPoint at(X * FRatio, Y * FRatio);
    const int height = FImage.height();
    const int firstWidth = FImage.width() - FOrigin;
    Painter.drawImage(at, FImage, QRect(FOrigin, 0, firstWidth, height));
    if (FOrigin > 0)
        Painter.drawImage(at + QPoint(firstWidth, 0), FImage, QRect(0, 0, FOrigin, height));
    Painter.restore();
}

void TDevicePicture::Rebuild(const QImage& Source)
{
    if (Source.isNull())
        return;
    const QSize size = Source.size() * FRatio;
    if (FImage.size() != size) {
        FImage = QImage(size, QImage::Format_RGB32);
        if (FImage.isNull())
            throw std::bad_alloc();
        FPixels = reinterpret_cast<QRgb*>(FImage.bits());
        FStride = FImage.bytesPerLine() / qsizetype(sizeof(QRgb));
    }
    FOrigin = 0;
    FValid = true;
    CopyColumns(Source, 0, Source.width());
}

void TDevicePicture::CopyColumns(const QImage& Source, int First, int Count)
{
    for (int y = 0; y < Source.height(); ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(Source.constScanLine(y));
        for (int x = First; x < First + Count; ++x)
            SetPixel(x, y, from[x]);
    }
}
