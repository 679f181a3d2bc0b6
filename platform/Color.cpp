#include "Color.h"

#include <QGuiApplication>
#include <QPalette>

TColor ColorToRGB(TColor Color)
{
    switch (Color) {
    case clWindowText:
        return QRgbToColor(QGuiApplication::palette().color(QPalette::WindowText).rgb());
    case clBtnFace:
        return QRgbToColor(QGuiApplication::palette().color(QPalette::Button).rgb());
    default:
        return Color & 0xFFFFFF;
    }
}
