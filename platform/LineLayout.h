#pragma once

#include "DotPlatformExport.h"

#include <QString>
#include <vector>

class TCanvas;

/// A line of text measured in pieces, so that any window of its columns can be
/// drawn without a raster as wide as the whole line. The pieces break between
/// characters (never inside one), every few hundred of them; a line shorter
/// than that is one piece, measured and drawn exactly as TCanvas does. A line
/// is measured up to 2^30 pixels (1,073,741,824), so that its columns stay far
/// from overflowing an int; the pieces past that are left out.
class DOTPLATFORM_EXPORT TLineLayout
{
public:
    /// Measures Text in the font of Canvas.
    void SetText(const TCanvas& Canvas, const QString& Text);
    /// The advance width of the whole line in pixels.
    int Width() const;
    /// Draws the line onto Canvas with its column Left at x = 0 (the pieces
    /// that fall inside the canvas only), each on its opaque box.
    void Draw(TCanvas& Canvas, int Left) const;

private:
    QString FText;
    std::vector<int> FPieceStarts;  // index of each piece's first character
    std::vector<int> FPieceLefts;   // x of each piece, and the width of the line last
};
