#include "RadioButtonStyle.h"

#include <QFontMetrics>
#include <QWidget>

TRadioButtonStyle::TRadioButtonStyle() = default;

int TRadioButtonStyle::pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const
{
    // Sized for a 12-pixel character cell; a taller window font widens both.
    const int textHeight = Widget ? QFontMetrics(Widget->font()).height() : 12;
    switch (Metric) {
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return (13 * textHeight + 6) / 12;
    case PM_RadioButtonLabelSpacing:
        return (2 * textHeight + 6) / 12;
    default:
        return QProxyStyle::pixelMetric(Metric, Option, Widget);
    }
}
