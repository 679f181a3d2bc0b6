#include "ControlCanvas.h"

#include <DotTicker/Bitmap.h>

#include <QPainter>
#include <QWidget>
#include <cmath>


TControlCanvas::TControlCanvas(QWidget& Control)
    : FControl(Control)
{
}

void TControlCanvas::Draw(int X, int Y, const TBitmap& Bitmap)
{
    if (FPainter) {
        Present(*FPainter, QPoint(X, Y), Bitmap);
        return;
    }
    FPendingBitmap = &Bitmap;
    FPendingAt = QPoint(X, Y);
    FControl.repaint(FControl.contentsRect());
    FPendingBitmap = nullptr;
}

QPainter* TControlCanvas::Painter() const { return FPainter; }

void TControlCanvas::BeginPaint(QPainter& Painter) { FPainter = &Painter; }

void TControlCanvas::EndPaint() { FPainter = nullptr; }

bool TControlCanvas::DrawPending(QPainter& Painter, QPoint Origin)
{
    if (!FPendingBitmap)
        return false;
    Present(Painter, Origin + FPendingAt, *FPendingBitmap);
    return true;
}

// On a screen of a whole device pixel ratio above 1 the raster goes out
// through its picture at that ratio, a 1:1 copy, instead of being scaled up
// on every present; on others Qt scales it.
void TControlCanvas::Present(QPainter& Painter, QPoint At, const TBitmap& Bitmap)
{
    const qreal ratio = Painter.device()->devicePixelRatio();
    if (ratio > 1 && ratio == std::floor(ratio)) {
        Bitmap.DevicePicture(int(ratio)).Draw(Painter, At.x(), At.y(), Bitmap.FImage);
        return;
    }
    Bitmap.FDevicePicture.reset();
    Painter.drawImage(At, Bitmap.FImage);
}
