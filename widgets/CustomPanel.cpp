#include "CustomPanel.h"

#include <DotTicker/ErrorReport.h>

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <qdrawutil.h>

TCustomPanel::TCustomPanel(QWidget* AOwner)
    : QWidget(AOwner)
    , FCanvas(*this)
{
    // Paint covers the whole client area; Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(185, 41);
    FollowParentFont();
    FFont.OnChange = [this] { FontChanged(); };
}

TFont& TCustomPanel::Font() { return FFont; }

const TFont& TCustomPanel::Font() const { return FFont; }

bool TCustomPanel::ParentFont() const { return FParentFont; }

void TCustomPanel::SetParentFont(bool Value)
{
    if (Value == FParentFont)
        return;
    FParentFont = Value;
    if (FParentFont)
        FollowParentFont();
}

TBorderStyle TCustomPanel::BorderStyle() const { return FBorderStyle; }

void TCustomPanel::SetBorderStyle(TBorderStyle Value)
{
    if (Value == FBorderStyle)
        return;
    FBorderStyle = Value;
    const int edge = FBorderStyle == bsSingle ? 2 : 0;
    setContentsMargins(edge, edge, edge, edge);
    update();
}

TControlCanvas& TCustomPanel::Canvas() { return FCanvas; }

void TCustomPanel::Paint()
{
    QPainter* painter = FCanvas.Painter();
    if (!painter)
        return;  // a direct call outside a paint request: the face would be covered anyway
    const QRect face(QPoint(0, 0), contentsRect().size());
    qDrawShadePanel(painter, face, palette(), false, 1, &palette().brush(QPalette::Button));
}

void TCustomPanel::paintEvent(QPaintEvent* Event)
{
    QPainter painter(this);
    const QRect client = contentsRect();
    // A present repaints only the client area, which the event's region
    // already clips to; a wider paint draws the border and clips the rest.
    if (!client.contains(Event->rect())) {
        if (FBorderStyle == bsSingle)
            qDrawWinPanel(&painter, rect(), palette(), true);
        painter.setClipRect(client);
    }
    if (FCanvas.DrawPending(painter, client.topLeft()))
        return;
    painter.translate(client.topLeft());
    FCanvas.BeginPaint(painter);
    try {
        Paint();
    } catch (...) {
        ApplicationHandleException();
    }
    FCanvas.EndPaint();
}

void TCustomPanel::changeEvent(QEvent* Event)
{
    if (Event->type() == QEvent::FontChange && FParentFont)
        FollowParentFont();
    QWidget::changeEvent(Event);
}

void TCustomPanel::FollowParentFont()
{
    // Taking the parent's font is not a change of the control's own font.
    const auto onChange = std::move(FFont.OnChange);
    FFont.OnChange = nullptr;
    FFont.Assign(font());
    FFont.SetColor(clWindowText);
    FFont.OnChange = onChange;
}

void TCustomPanel::FontChanged()
{
    FParentFont = false;
    update();
}
