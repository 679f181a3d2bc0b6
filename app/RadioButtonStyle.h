#pragma once

#include <QProxyStyle>

// The application's style with a narrower radio mark, gap and focus frame:
// a 13-pixel mark, a 2-pixel gap and a focus frame one pixel around the
// caption, so that the window's 65-pixel radio buttons hold their captions
// ("永久Loop" is 49 pixels in the stand-in font) and the frame around them.
class TRadioButtonStyle : public QProxyStyle
{
    Q_OBJECT

public:
    TRadioButtonStyle();

    int pixelMetric(PixelMetric Metric, const QStyleOption* Option = nullptr,
                    const QWidget* Widget = nullptr) const override;
    QRect subElementRect(SubElement Element, const QStyleOption* Option, const QWidget* Widget) const override;
};
