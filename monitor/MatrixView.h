#pragma once

#include "DotPainter.h"

#include <QImage>
#include <QWidget>

// Shows frames of LED colours as a matrix of dots, as large as the widget
// allows in whole pixels a dot, centred on black. The dots are drawn into a
// picture when a frame comes or the size changes; painting only copies it.
class MatrixView : public QWidget
{
    Q_OBJECT

public:
    // A view of Columns × Rows LEDs, all off, that asks for DotSize pixels a LED.
    MatrixView(int columns, int rows, int dotSize, DotShape shape, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The frame on show: one pixel a LED.
    QImage frame() const;
    // The dots as drawn, in device pixels.
    QImage picture() const;

public slots:
    // Shows a frame of Columns × Rows LED colours; a frame of another size is ignored.
    void showFrame(const QImage& frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();

    QImage m_frame;
    int m_dotSize;
    DotShape m_shape;
    QImage m_picture;
};
