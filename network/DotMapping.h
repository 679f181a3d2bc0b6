#pragma once

#include "DotNetworkExport.h"

#include <DotTicker/DotFrame.h>

#include <QByteArray>

/// How the dots of a board are wired on an LED matrix: the order in which the
/// strip runs through the dots, and the order and strength of each LED's
/// colours. The default is rows from the top-left corner, left to right in
/// every row, red-green-blue at full brightness: the frame row by row as RGB.
struct DOTNETWORK_EXPORT TDotMapping
{
    /// Whether the strip runs along rows or along columns.
    enum TOrder { RowMajor, ColumnMajor };
    /// A corner of the matrix.
    enum TCorner { TopLeft, TopRight, BottomLeft, BottomRight };
    /// The order in which an LED takes its three colour bytes.
    enum TColorOrder { RGB, GRB, BGR };

    /// The strip runs along rows (RowMajor) or along columns (ColumnMajor).
    TOrder Order = RowMajor;
    /// Every second row (or column) runs back the other way.
    bool Serpentine = false;
    /// The dot the strip starts at.
    TCorner Origin = TopLeft;
    /// The LEDs' colour order.
    TColorOrder ColorOrder = RGB;
    /// Each colour byte is multiplied by it and rounded; 0 to 1.
    double Brightness = 1.0;

    /// The same wiring in every field.
    bool operator==(const TDotMapping& Other) const = default;

    /// The place on the strip, counted from 0, of dot (Column, Row) of a
    /// matrix of Columns × Rows dots.
    int StripIndex(int Column, int Row, int Columns, int Rows) const;

    /// The colour each dot of Frame shows, three bytes a dot in strip order:
    /// columns × rows LEDs.
    QByteArray Pixels(const DotTicker::DotFrame& Frame) const;
};
