#pragma once

#include <QProxyStyle>

// The application's style with a narrower radio mark and gap: a 13-pixel mark
// and a 2-pixel gap, so that the window's 65-pixel radio buttons hold their
// captions ("永久Loop" is 47 pixels) and the focus frame around them.
class TRadioButtonStyle : public QProxyStyle
{
    Q_OBJECT

public:
    TRadioButtonStyle();

    int pixelMetric(PixelMetric Metric, const QStyleOption* Option = nullptr,
                    const QWidget* Widget = nullptr) const override;
};
