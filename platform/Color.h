#pragma once

#include "DotPlatformExport.h"

#include <QRgb>
#include <cstdint>

/// \file
/// The board's colours and their conversions to Qt's.

/// A colour as the board stores it: $00BBGGRR, red in the low byte.
/// A value with the high byte set names a system colour that is resolved
/// to the current palette whenever a pixel is written.
using TColor = uint32_t;

///@{
/// A colour of the standard sixteen-colour palette.
constexpr TColor clBlack  = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen  = 0x008000;
constexpr TColor clOlive  = 0x008080;
constexpr TColor clNavy   = 0x800000;
constexpr TColor clTeal   = 0x808000;
constexpr TColor clGray   = 0x808080;
constexpr TColor clRed    = 0x0000FF;
constexpr TColor clLime   = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue   = 0xFF0000;
constexpr TColor clWhite  = 0xFFFFFF;
///@}

constexpr TColor clWindowText = 0xFF000008;  ///< the application palette's window text colour
constexpr TColor clBtnFace    = 0xFF00000F;  ///< the application palette's button face colour

/// The RGB value of a colour now: system colours follow the application palette.
DOTPLATFORM_EXPORT TColor ColorToRGB(TColor Color);

// Conversions between $00BBGGRR and Qt's opaque 0xFFRRGGBB. Inline: every
// pixel written or read goes through them.
/// \a Color as Qt's opaque 0xFFRRGGBB, a system colour resolved first.
inline QRgb ColorToQRgb(TColor Color)
{
    const TColor rgb = Color & 0xFF000000 ? ColorToRGB(Color) : Color;
    return 0xFF000000 | (rgb & 0x0000FF) << 16 | (rgb & 0x00FF00) | (rgb & 0xFF0000) >> 16;
}
/// Qt's \a Rgb as $00BBGGRR; its alpha is dropped.
constexpr TColor QRgbToColor(QRgb Rgb)
{
    return (Rgb & 0x0000FF) << 16 | (Rgb & 0x00FF00) | (Rgb & 0xFF0000) >> 16;
}
