#pragma once

#include "DotPlatformExport.h"
#include "Color.h"

#include <QFont>
#include <QFontInfo>
#include <QRawFont>
#include <QString>
#include <functional>

/// \file
/// The board's font and its styles and character sets.

/// A style of a TFont.
enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = int;  ///< an OR of TFontStyle values

constexpr int DEFAULT_CHARSET = 1;     ///< the character set of the system's locale
constexpr int SHIFTJIS_CHARSET = 128;  ///< Japanese

/// A font as the board describes it. Height counts pixels: a positive height is
/// the whole character cell (ascent plus descent), a negative one the character
/// height without internal leading. The name starts as "ＭＳ Ｐゴシック", the
/// board's Japanese Gothic, drawn here in IPAPGothic after the dot faces.
class DOTPLATFORM_EXPORT TFont
{
public:
    /// The face's name.
    QString Name() const;
    /// Sets the face's name.
    void SetName(const QString& Value);
    /// The height in pixels: positive the cell, negative the character; default -12.
    int Height() const;
    /// Sets the height.
    void SetHeight(int Value);
    /// The character set; default DEFAULT_CHARSET.
    int Charset() const;
    /// Sets the character set.
    void SetCharset(int Value);
    /// The colour of the ink; default clWindowText.
    TColor Color() const;
    /// Sets the colour of the ink.
    void SetColor(TColor Value);
    /// The styles, an OR of TFontStyle values; default none.
    TFontStyles Style() const;
    /// Sets the styles.
    void SetStyle(TFontStyles Value);

    /// Copies every attribute; one change notification.
    void Assign(const TFont& Source);
    /// Takes the face and size of a Qt font (used to follow a parent's font).
    void Assign(const QFont& Source);

    /// The em size in pixels. A cell height is met exactly with a fractional
    /// size where whole pixel sizes skip it.
    qreal PixelSize() const;
    /// The character cell: ascent above the baseline plus descent below it.
    int Ascent() const;
    /// The cell's height: Ascent() plus the descent.
    int CellHeight() const;

    /// The Qt font nearest to this one, at a whole pixel size, rendered without
    /// anti-aliasing and fully hinted. Names of Windows Japanese fonts are mapped
    /// to installed faces with the same metrics.
    QFont ToQFont() const;
    /// The primary face at PixelSize().
    QRawFont ToRawFont() const;

    /// Runs after every effective change.
    std::function<void()> OnChange;

private:
    void Changed();

    QString FName = QStringLiteral("ＭＳ Ｐゴシック");
    int FHeight = -12;
    int FCharset = DEFAULT_CHARSET;
    TColor FColor = clWindowText;
    TFontStyles FStyle = 0;
};
