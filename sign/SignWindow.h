#pragma once

#include <QImage>
#include <QRasterWindow>

// Shows the whole board picture, enlarged by the largest whole number of
// screen pixels per picture pixel that fits the window, so the dots stay
// crisp, centred on black; a window smaller than the picture shows it shrunk.
// Esc closes it.
class TSignWindow : public QRasterWindow
{
    Q_OBJECT

public:
    // The window opens at Scale screen pixels per picture pixel; Scale 0 takes
    // the largest at which the window and a window manager's frame around it
    // fit the screen's free area. It never opens larger than that room.
    TSignWindow(QSize PictureSize, int Scale);

    // Shows Picture at the next paint.
    void SetPicture(const QImage& Picture);

    // The size it opens at: the whole picture at its scale, within the room.
    QSize sizeHint() const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    QSize Room() const;

    QImage FPicture;
    int FScale;   // as the window opens
};
