#pragma once

#include "DotShowExport.h"

#include <QImage>
#include <QSharedDataPointer>
#include <QRgb>

namespace DotTicker {

class DotFrameData;
class DotPicture;

/// \brief What a board shows, dot by dot, without any picture.
///
/// A frame is columns × rows dots. Each dot holds the colour it shows (the lit
/// colour, or the unlit colour when it is off) and, so that a screen can draw
/// it as the board's 3 × 3-pixel cell, the unlit and gap colours it was drawn
/// with: a lit dot's cell keeps its bottom-right pixel in the unlit colour,
/// and the cell's top row and left column are gap. Colours are opaque.
///
/// Frames are implicitly shared: a copy costs nothing until one of the two
/// changes, so a show can hand out every frame it makes. A scroll moves no
/// dots: it costs a column's worth of work whatever the frame's width.
class DOTSHOW_EXPORT DotFrame
{
public:
    /// An empty frame: no columns, no rows.
    DotFrame();
    /// A frame of \a columns × \a rows unlit dots; sizes below 0 count as 0.
    DotFrame(int columns, int rows, QRgb unlit, QRgb gap);
    /// A copy of \a other, sharing its dots until either changes.
    DotFrame(const DotFrame& other);
    /// Takes the dots of \a other, which may then only be assigned or destroyed.
    DotFrame(DotFrame&& other) noexcept;
    /// Shares the dots of \a other until either changes.
    DotFrame& operator=(const DotFrame& other);
    /// Takes the dots of \a other.
    DotFrame& operator=(DotFrame&& other) noexcept;
    ~DotFrame();

    /// Dot columns.
    int columns() const;
    /// Dot rows.
    int rows() const;
    /// No dots at all.
    bool isEmpty() const;

    /// The colour dot (\a column, \a row) shows; the dot must be in the frame.
    QRgb color(int column, int row) const;
    /// The unlit colour the dot was drawn with.
    QRgb unlitColor(int column, int row) const;
    /// The gap colour the dot was drawn with.
    QRgb gapColor(int column, int row) const;
    /// The dot shows a colour other than its unlit one.
    bool isLit(int column, int row) const;
    /// The colours of row \a row, columns() of them from left to right, for
    /// outputs that read a row at a time.
    const QRgb* colorLine(int row) const;
    /// The unlit colours of row \a row, as colorLine() gives its colours.
    const QRgb* unlitLine(int row) const;
    /// The gap colours of row \a row, as colorLine() gives its colours.
    const QRgb* gapLine(int row) const;

    /// Sets one dot; \a color is \a unlit for a dot that is off.
    void setDot(int column, int row, QRgb color, QRgb unlit, QRgb gap);
    /// Makes every dot unlit in \a unlit with \a gap around it.
    void fill(QRgb unlit, QRgb gap);
    /// Moves every dot \a count columns to the left; the \a count right-most
    /// columns keep what they held, for the caller to draw anew. The work is
    /// that of \a count columns, not of the frame.
    void scrollLeft(int count);
    /// Moves every dot a column to the left and sets the right-most column:
    /// \a colors from the top row down, each dot drawn with \a unlit and
    /// \a gap. It costs a column's worth of work, as a show's tick should.
    void scrollIn(const QRgb* colors, QRgb unlit, QRgb gap);

    /// The board picture: 3 × 3 pixels a dot, columns() × 3 wide.
    QImage picture() const;
    /// Draws columns \a first to \a first + \a count − 1 as cells of
    /// \a picture (Format_RGB32), the frame's last column in the picture's
    /// last three pixel columns and its first row at the top; cells outside
    /// the picture are clipped, pixel by pixel.
    void drawCells(QImage& picture, int first, int count) const;

    /// Frames of the same size whose dots show, and were drawn with, the same colours.
    friend DOTSHOW_EXPORT bool operator==(const DotFrame& a, const DotFrame& b);

private:
    friend class DotPicture;  // follows the frame by its fills and scrolls
    QSharedDataPointer<DotFrameData> d;
};

} // namespace DotTicker
