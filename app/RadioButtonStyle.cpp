#include "RadioButtonStyle.h"

#include <QFontMetrics>
#include <QStyleOptionButton>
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

QRect TRadioButtonStyle::subElementRect(SubElement Element, const QStyleOption* Option, const QWidget* Widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(Option);
    if (Element != SE_RadioButtonFocusRect || !button || button->text.isEmpty())
        return QProxyStyle::subElementRect(Element, Option, Widget);
    const QRect contents = subElementRect(SE_RadioButtonContents, Option, Widget);
    const QRect caption = itemTextRect(Option->fontMetrics, contents, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                                       Option->state & State_Enabled, button->text);
    return caption.adjusted(-1, -1, 1, 1).intersected(Option->rect);
}
