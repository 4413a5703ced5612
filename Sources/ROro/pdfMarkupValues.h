#pragma once
// Values read from markup attributes, shared by the markup engines of PDF pages and of the canvas
// layer. Markup is outside input: every reader takes any text and never raises.
#include "pdfTypes.h"
#include <QString>
#include <memory>

// Leading digits after optional blanks and sign, decimal or hexadecimal ("$" or "0x"); 0 without
// digits; values beyond the integer range stop at its ends.
int pdfMarkupWholeNumber(const QString &AValue);
// "#" and three or six hexadecimal digits, or a colour name; anything unreadable is opaque black.
TAlphaColor pdfMarkupColor(const QString &AValue);
// The display size of a picture from the WIDTH and HEIGHT values: both when both are positive,
// one with the picture's proportions when the other is 0, the picture's own size when both are
// 0, and 0 x 0 otherwise.
TSizeF pdfMarkupPictureSize(double AWidth, double AHeight, const TBitmap *APicture);
// The picture of a readable regular file, or nullptr (missing, a folder, not a picture).
std::unique_ptr<TpdfBitmap> pdfMarkupLoadPicture(const QString &AFileName);
