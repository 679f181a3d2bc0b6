#include "SignWindow.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace {

// Room left on the screen for a window manager's borders and title bar.
constexpr QSize FrameAllowance(32, 64);

// The largest whole enlargement of Picture that fits Area; 0 when even the
// picture itself does not fit.
int FittingScale(QSize Picture, QSize Area)
{
    return std::min(Area.width() / Picture.width(), Area.height() / Picture.height());
}

} // namespace

TSignWindow::TSignWindow(QSize PictureSize, int Scale)
{
    setTitle(QStringLiteral("電光掲示板"));
    FPicture = QImage(PictureSize, QImage::Format_RGB32);
    FPicture.fill(Qt::black);
    FScale = Scale ? Scale : std::max(1, FittingScale(PictureSize, Room()));
    // Sized here, so that it opens showing the whole board.
    resize(sizeHint());
}

void TSignWindow::SetPicture(const QImage& Picture)
{
    FPicture = Picture;
    update();
}

QSize TSignWindow::sizeHint() const
{
    return (FPicture.size() * FScale).boundedTo(Room());
}

QSize TSignWindow::Room() const
{
    return (screen()->availableGeometry().size() - FrameAllowance).expandedTo(QSize(1, 1));
}

void TSignWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect rect(QPoint(0, 0), size());
    painter.fillRect(rect, Qt::black);
    const int scale = FittingScale(FPicture.size(), size());
    QSize shown = FPicture.size() * scale;
    if (scale == 0) {
        shown = FPicture.size().scaled(size(), Qt::KeepAspectRatio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    // Whole pixel blocks, no smoothing, unless the picture has to shrink.
    painter.drawImage(target, FPicture);
}

void TSignWindow::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Escape)
        close();
    else
        QRasterWindow::keyPressEvent(Event);
}
