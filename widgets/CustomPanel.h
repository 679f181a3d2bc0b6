#pragma once

#include "DotWidgetsExport.h"
#include "ControlCanvas.h"

#include <DotTicker/Font.h>

#include <QWidget>

/// \file
/// The base of self-painted controls, and its edge.

/// The edge of a TCustomPanel: none, or a sunken edge two pixels wide.
enum TBorderStyle { bsNone, bsSingle };

/// The base of controls that paint their client area themselves. It starts
/// 185 × 41 pixels, borderless, with its parent's font. bsSingle gives it a
/// sunken edge two pixels wide that makes the client area 4 pixels smaller in
/// each direction.
class DOTWIDGETS_EXPORT TCustomPanel : public QWidget
{
    Q_OBJECT

public:
    /// A panel owned by \a AOwner, which is also its parent widget.
    explicit TCustomPanel(QWidget* AOwner = nullptr);

    /// The control's own font; any change makes ParentFont false.
    TFont& Font();
    /// The control's own font.
    const TFont& Font() const;
    bool ParentFont() const;        ///< default true: the parent's font
    /// Sets whether the control follows its parent's font.
    void SetParentFont(bool Value);
    /// The edge; default bsNone.
    TBorderStyle BorderStyle() const;
    /// Sets the edge and repaints.
    void SetBorderStyle(TBorderStyle Value);

protected:
    /// The client area's surface.
    TControlCanvas& Canvas();
    /// Paints the client area: the panel face, a raised one-pixel bevel on the
    /// button colour. Runs for every paint request of the platform.
    virtual void Paint();

    /// Draws the edge, then a pending Canvas() drawing, or else runs Paint().
    void paintEvent(QPaintEvent* Event) override;
    /// Follows the parent's font while ParentFont() is true.
    void changeEvent(QEvent* Event) override;

private:
    void FollowParentFont();
    void FontChanged();

    TFont FFont;
    bool FParentFont = true;
    TBorderStyle FBorderStyle = bsNone;
    TControlCanvas FCanvas;
};
