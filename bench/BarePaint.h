#pragma once

#include <QImage>
#include <QObject>

// Paints a widget with one QPainter::drawImage of a picture at the widget's
// contents and nothing else: the least a widget can do to show a picture,
// against which the board's own presentation is measured.
class BarePaint : public QObject
{
public:
    explicit BarePaint(QImage Picture);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QImage FPicture;
};
