#include "BarePaint.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

BarePaint::BarePaint(const QImage& Picture)
    : FPicture(Picture)
{
}

bool BarePaint::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() != QEvent::Paint)
        return false;
    auto* widget = static_cast<QWidget*>(Watched);
    QPainter painter(widget);
    painter.drawImage(widget->contentsRect().topLeft(), FPicture);
    return true;  // the widget's own paint event does not run
}
