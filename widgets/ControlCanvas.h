#pragma once

#include "DotWidgetsExport.h"

#include <QPoint>

class QPainter;
class QWidget;
class TBitmap;

/// The drawing surface of a control's client area. Inside a paint request it
/// draws with the request's painter; outside one, a drawing is a synchronous
/// repaint of the client area whose paint event only copies the raster, so it
/// is on the screen when Draw returns (a hidden control shows nothing).
class DOTWIDGETS_EXPORT TControlCanvas
{
public:
    /// The surface of \a Control's client area; the control outlives it.
    explicit TControlCanvas(QWidget& Control);

    /// Copies Bitmap 1:1 with its top-left corner at (X, Y) of the client area.
    void Draw(int X, int Y, const TBitmap& Bitmap);

    /// Used by the control's paint event.
    QPainter* Painter() const;
    /// A paint request begins: drawings go to \a Painter until EndPaint().
    void BeginPaint(QPainter& Painter);
    /// The paint request ended.
    void EndPaint();
    /// Carries out a Draw that asked for this repaint, with the client area's
    /// origin at Origin; false when there is none.
    bool DrawPending(QPainter& Painter, QPoint Origin);

private:
    static void Present(QPainter& Painter, QPoint At, const TBitmap& Bitmap);

    QWidget& FControl;
    QPainter* FPainter = nullptr;
    const TBitmap* FPendingBitmap = nullptr;
    QPoint FPendingAt;
};
