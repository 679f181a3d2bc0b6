#pragma once

#include <DotTicker/DotTicker.h>

#include <QSize>

// The board as Designer shows it: while it has no lines, a sample line stands
// on it, so that the colours and rows set in the property editor can be seen.
// The sample is drawn only; it is no property, so nothing of it reaches a form.
// No Q_OBJECT: the board's class name, properties and signals stay exactly
// TDotTicker's, which Designer checks and writes into forms.
class TDesignerDotTicker : public TDotTicker
{
public:
    explicit TDesignerDotTicker(QWidget* parent = nullptr);

protected:
    void Paint() override;

private:
    void ShowSample();

    // The picture size the sample was drawn at; a resize or new rows clear it.
    QSize FSampleSize;
};
