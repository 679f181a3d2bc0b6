#include "BarePaint.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

BarePaint::BarePaint(QImage Picture)
    : FPicture(std::move(Picture))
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
