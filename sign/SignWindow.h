#pragma once

#include <QImage>
#include <QWidget>

// Shows a board picture enlarged by a whole number of screen pixels per
// picture pixel, so the dots stay crisp, centred on black. Esc closes it.
class TSignWindow : public QWidget
{
    Q_OBJECT

public:
    TSignWindow(QSize PictureSize, int Scale);

    // Shows Picture at the next paint.
    void SetPicture(const QImage& Picture);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    QImage FPicture;
    int FScale;
};
