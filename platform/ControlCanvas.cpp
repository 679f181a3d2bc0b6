#include "ControlCanvas.h"

#include "Bitmap.h"

#include <QPainter>
#include <QWidget>

TControlCanvas::TControlCanvas(QWidget& Control)
    : FControl(Control)
{
}

void TControlCanvas::Draw(int X, int Y, const TBitmap& Bitmap)
{
    if (FPainter) {
        FPainter->drawImage(X, Y, Bitmap.FImage);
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
    Painter.drawImage(Origin + FPendingAt, FPendingBitmap->FImage);
    return true;
}
