#pragma once
// TpdfGraphics: the canvas drawing layer of the PDF library. Its colour functions take a colour
// apart, write it as HTML and read it back from HTML or from a colour name; they need no drawing
// object and keep no state, so any thread may call them.
#include "pdfGraphicsTypes.h"
#include <QString>

class TpdfGraphics
{
public:
    static std::uint8_t GetColorRed(TAlphaColor AColor) { return std::uint8_t(AColor >> 16); }
    static std::uint8_t GetColorGreen(TAlphaColor AColor) { return std::uint8_t(AColor >> 8); }
    static std::uint8_t GetColorBlue(TAlphaColor AColor) { return std::uint8_t(AColor); }
    static std::uint8_t GetColorAlpha(TAlphaColor AColor) { return std::uint8_t(AColor >> 24); }
    // "#RRGGBB" with upper-case digits; alpha is not written.
    static QString ColorToHTML(TAlphaColor AColor);
    // The first character is skipped unseen; four characters are the short form (#F80), any
    // other length reads red, green and blue from characters 2 to 7. Always opaque. Raises
    // EConvertError for a pair that is not hexadecimal or is missing.
    static TAlphaColor HTMLToColor(const QString &AHTML);
    // A colour keyword (lower-cased; a leading "cl", then a leading "gc", removed); opaque black
    // for an unknown name.
    static TAlphaColor TextToColor(const QString &AText);
};
