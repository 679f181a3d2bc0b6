#include "DotTickerAccessible.h"

#include "DotTicker.h"

namespace {

QAccessibleInterface* CreateInterface(const QString& Key, QObject* Object)
{
    if (Key == QLatin1String("TDotTicker") && Object && Object->isWidgetType())
        return new TDotTickerAccessible(static_cast<QWidget*>(Object));
    return nullptr;
}

QString LineOnShow(const TDotTicker& board)
{
    const int index = board.ShowIndex();
    const TStrings& lines = board.ShowStrings();
    return index >= 0 && index < lines.Count() ? lines.Strings(index) : QString();
}

} // namespace

TDotTickerAccessible::TDotTickerAccessible(QWidget* Widget)
    : QAccessibleWidget(Widget, QAccessible::StaticText)
{
}

QString TDotTickerAccessible::text(QAccessible::Text Text) const
{
    switch (Text) {
    case QAccessible::Name: {
        const QString name = QAccessibleWidget::text(QAccessible::Name);
        return name.isEmpty() ? QStringLiteral("LED sign") : name;
    }
    case QAccessible::Value:
        return LineOnShow(*Board());
    default:
        return QAccessibleWidget::text(Text);
    }
}

QAccessible::State TDotTickerAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.animated = Board()->ShowActive();
    return state;
}

void TDotTickerAccessible::Install()
{
    static bool installed = false;
    if (installed)
        return;
    QAccessible::installFactory(CreateInterface);
    installed = true;
}

void TDotTickerAccessible::LineStarted(TDotTicker* Board)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(Board, LineOnShow(*Board));
    QAccessible::updateAccessibility(&event);
}

void TDotTickerAccessible::RunningReported(TDotTicker* Board)
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.animated = true;
    QAccessibleStateChangeEvent event(Board, changed);
    QAccessible::updateAccessibility(&event);
}

const TDotTicker* TDotTickerAccessible::Board() const
{
    return static_cast<const TDotTicker*>(widget());
}
