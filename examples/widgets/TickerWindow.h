#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class TDotTicker;

// A small window around one LED sign: buttons for the show, a speed slider,
// a choice of dot colours and a dark-palette switch.
class TickerWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TickerWindow(QWidget* parent = nullptr);

private:
    void showLineNumber(int index);
    void showRunning(bool running);
    void useColors(int choice);
    void useDarkPalette(bool dark);

    TDotTicker* m_ticker;
    QSlider* m_speed;
    QComboBox* m_colors;
    QCheckBox* m_dark;
    QLabel* m_status;
};
