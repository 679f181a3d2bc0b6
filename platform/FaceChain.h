#pragma once

#include "DotPlatformExport.h"
#include "Font.h"

#include <QList>
#include <QRawFont>
#include <QStringView>
#include <memory>

/// The faces a line in a TFont is drawn with, in order: the dot faces first,
/// then the outline face drawn crisp, then whatever face Qt falls back to.
/// Each character comes from the first face that has it; all stand on one
/// baseline in the font's cell.
///
/// The dot faces are those the font names (a font file, given by a path with a
/// '/', or an installed dot face's name: see TDotFace::ForRows), followed, for
/// those and for the board's Japanese Gothic, by the installed dot faces that
/// fit the cell. A font file that cannot be used (see TFontFile::Read) is
/// said on the error report, and the chain is the default font's. The board's Gothic goes by its Windows names ("ＭＳ Ｐゴシック",
/// TFont's default); a font that names an outline family by its own name,
/// IPAPGothic too, has no dot faces: that face is drawn alone.
class DOTPLATFORM_EXPORT TFaceChain
{
public:
    /// Where a character cluster is drawn from, when no dot face has it.
    static constexpr int OutlineFace = -1;  ///< the outline face
    static constexpr int OtherFace = -2;    ///< a face Qt falls back to, or a box
    /// How many chains are kept for the next Of: the ones used last.
    static constexpr int CachedChains = 32;

    /// The chain of Font, made once per face (a font file by its identity,
    /// however its path is spelled), height and style, and kept while it is in
    /// use or among the CachedChains used last.
    static std::shared_ptr<const TFaceChain> Of(const TFont& Font);

    /// The dot faces at their pixel sizes; the first sets the baseline.
    const QList<QRawFont>& DotFaces() const;
    /// The outline face: the font itself when there are no dot faces, else
    /// the Japanese Gothic (or the named outline face) a cell as high as the
    /// first dot face's.
    const TFont& Outline() const;
    /// The index in DotFaces() of the first face that has every character of
    /// Cluster, else OutlineFace or OtherFace.
    int FaceOf(QStringView Cluster) const;
    /// Pixels from the top of the cell to the baseline.
    int Baseline() const;
    /// The height of the cell: the rows of a board.
    int CellHeight() const;

private:
    explicit TFaceChain(const TFont& Font);

    QList<QRawFont> FDotFaces;
    TFont FOutline;
    QRawFont FOutlineRaw;
    int FBaseline = 0;
    int FCellHeight = 0;
};
