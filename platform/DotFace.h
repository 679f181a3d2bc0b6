#pragma once

#include "DotPlatformExport.h"

#include <QList>
#include <QRawFont>
#include <QString>
#include <QStringList>

/// A face drawn dot for dot at one pixel size, as LED signs are lettered: a
/// bitmap face (PCF or BDF) that an X11 font folder lists in its fonts.dir, or
/// a TrueType face drawn on a grid of that many pixels (Misaki, 8 pixels).
class DOTPLATFORM_EXPORT TDotFace
{
public:
    QString Name;          ///< foundry and family as X11 names them: "efont-fixed", "misc-fixed"
    QString File;          ///< the font file; empty for a TrueType face loaded by Family
    QString Family;        ///< the family Qt knows a TrueType face by
    int PixelSize = 0;     ///< the height of its character cell
    int AverageWidth = 0;  ///< in tenths of a pixel: a Latin face is narrower than a kanji face
    bool Bold = false;     ///< a bold face

    /// The face at its pixel size; invalid when the file cannot be read.
    QRawFont Load() const;
    /// The scripts the face has every letter of, of those a dot face draws:
    /// "Latin", "Greek", "Cyrillic", "kana", "kanji" (the 80 taught first at
    /// school) and "Hangul" (common syllables). It loads the face.
    QStringList Scripts() const;

    /// Every dot face installed, read once from the fonts.dir files of the
    /// font folders; only faces with Unicode or Latin-1 character maps, since
    /// the board's text is Unicode.
    static const QList<TDotFace>& Installed();
    /// The faces that draw lines Rows dots high: those named Name (a family,
    /// or foundry and family as "efont-fixed"; any face when Name is empty) of
    /// the largest pixel size that fits, down to two dots less. Taller first;
    /// at one height Latin faces at least six dots wide, then narrower Latin
    /// faces, then kanji faces. Named faces that are all taller than Rows give
    /// their smallest size.
    static QList<TDotFace> ForRows(int Rows, bool Bold, const QString& Name = QString());
    /// Whether Name names an installed dot face.
    static bool IsDotName(const QString& Name);
};
