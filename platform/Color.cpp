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

QRgb ColorToQRgb(TColor Color)
{
    const TColor rgb = Color & 0xFF000000 ? ColorToRGB(Color) : Color;
    return 0xFF000000 | (rgb & 0x0000FF) << 16 | (rgb & 0x00FF00) | (rgb & 0xFF0000) >> 16;
}
