#include "SignWindow.h"

#include <QKeyEvent>
#include <QPainter>

TSignWindow::TSignWindow(QSize PictureSize, int Scale)
    : FScale(Scale)
{
    setWindowTitle(QStringLiteral("電光掲示板"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    FPicture = QImage(PictureSize, QImage::Format_RGB32);
    FPicture.fill(Qt::black);
}

void TSignWindow::SetPicture(const QImage& Picture)
{
    FPicture = Picture;
    update();
}

QSize TSignWindow::sizeHint() const
{
    return FPicture.size() * FScale;
}

void TSignWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QSize size = FPicture.size() * FScale;
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    // Whole pixel blocks, no smoothing.
    painter.drawImage(target, FPicture);
}

void TSignWindow::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(Event);
}
