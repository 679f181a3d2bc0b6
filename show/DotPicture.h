#pragma once

#include "DotShowExport.h"
#include "DotFrame.h"

#include <DotTicker/Bitmap.h>

namespace DotTicker {

/// \brief The board picture of a dot frame, 3 × 3 pixels a dot, brought up to
/// date with the frame only when asked.
///
/// A show fills its frame, then scrolls it a column at a time and sets the
/// dots of the right-most column. The picture follows: brought up to date, it
/// moves its pixels left by the columns the frame scrolled since and draws
/// those columns, so that a picture brought up to date at every tick costs a
/// move of its rows and one column of cells; after a fill it draws the
/// cleared board and the columns scrolled in since.
///
/// The frame's last column is the picture's last three pixel columns. A
/// picture that is no whole number of dot columns wide shows a part of a cell
/// at its left edge; its cleared board, though, begins a whole cell at its
/// left edge, as the board it stands for clears it.
class DOTSHOW_EXPORT DotPicture
{
public:
    DotPicture();

    /// The picture, to read, and for the view to size: a resize keeps the
    /// pixels at the top left and fills the rest with the last fill's gap
    /// colour.
    TBitmap& bitmap();
    /// The picture, to read.
    const TBitmap& bitmap() const;

    /// Takes \a frame as the frame the picture shows, leaving its pixels as
    /// they are.
    void follow(const DotFrame& frame);
    /// Brings the picture up to \a frame. After a fill of the frame the
    /// picture is the cleared board, unlit cells of the fill's colours in
    /// \a clearedColumns dot columns from its left edge, and the columns
    /// scrolled in since; returns true then.
    bool update(const DotFrame& frame, int clearedColumns);
    /// Brings the picture up to \a frame at the frame's size, 3 pixels a dot.
    void fit(const DotFrame& frame);

private:
    void drawColumns(const DotFrame& frame, int count);

    TBitmap m_bitmap;
    quint64 m_fill = 0;      // the frame fill the picture shows, 0 for none
    qint64 m_scrolled = 0;   // and the columns scrolled in since it
};

} // namespace DotTicker
