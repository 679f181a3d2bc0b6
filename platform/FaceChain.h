#pragma once

#include "DotFace.h"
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

    /// The dot faces at their pixel sizes; the first sets the baseline. It
    /// loads every face of the chain.
    const QList<QRawFont>& DotFaces() const;
    /// The dot face at Index, an index FaceOf gave.
    const QRawFont& DotFace(int Index) const;
    /// Whether the chain has any dot face, without loading the fallbacks.
    bool HasDotFaces() const;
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

    // A face of the chain not loaded yet, and whether it must fit the cell.
    struct WaitingFace {
        TDotFace Face;
        bool MustFit = false;
    };
    // Loads the next face waiting: into FDotFaces when it is valid (and fits,
    // when it must). False when none waits.
    bool LoadNextFace() const;
    // Whether there is a dot face at Index, loading the faces waiting up to it.
    bool HasFace(qsizetype Index) const;

    // The faces loaded so far, in order, and those still waiting behind them.
    mutable QList<QRawFont> FDotFaces;
    mutable QList<WaitingFace> FWaiting;
    TFont FOutline;
    QRawFont FOutlineRaw;
    int FBaseline = 0;
    int FCellHeight = 0;
};
