#include "MatrixView.h"

#include <QPainter>
#include <algorithm>

MatrixView::MatrixView(int columns, int rows, int dotSize, DotShape shape, QWidget* parent)
    : QWidget(parent)
    , m_frame(columns, rows, QImage::Format_RGB32)
    , m_dotSize(dotSize)
    , m_shape(shape)
{
    m_frame.fill(Qt::black);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize MatrixView::sizeHint() const
{
    return m_frame.size() * m_dotSize;
}

QSize MatrixView::minimumSizeHint() const
{
    return m_frame.size();
}

QImage MatrixView::frame() const
{
    return m_frame;
}

QImage MatrixView::picture() const
{
    return m_picture;
}

void MatrixView::showFrame(const QImage& frame)
{
    if (frame.size() != m_frame.size())
        return;
    m_frame = frame;
    redraw();
}

void MatrixView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // At a whole pixel, so that no dot is blended into its neighbour.
    const QSize size = m_picture.deviceIndependentSize().toSize();
    painter.drawImage(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), m_picture);
}

void MatrixView::resizeEvent(QResizeEvent*)
{
    redraw();
}

void MatrixView::redraw()
{
    // Whole device pixels a dot, so that every dot is drawn alike.
    const qreal ratio = devicePixelRatioF();
    const int dotSize = std::max(1, int(std::min(width() * ratio / m_frame.width(), height() * ratio / m_frame.height())));
    m_picture = DotPainter(dotSize, m_shape).paint(m_frame);
    m_picture.setDevicePixelRatio(ratio);
    update();
}
