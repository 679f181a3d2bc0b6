#pragma once

#include <QAccessibleWidget>

class TDotTicker;

// What assistive technology learns of a board: a text that changes by
// itself, named by its accessible name ("LED sign" unless set), whose value
// is the line on show, animated while the show runs. Every line feed sends a
// value change, so a screen reader can announce the new line.
class TDotTickerAccessible : public QAccessibleWidget
{
public:
    explicit TDotTickerAccessible(QWidget* Widget);

    QString text(QAccessible::Text Text) const override;
    QAccessible::State state() const override;

    // Makes Qt create this interface for every board; idempotent.
    static void Install();
    static void LineStarted(TDotTicker* Board);
    static void RunningReported(TDotTicker* Board);

private:
    const TDotTicker* Board() const;
};
