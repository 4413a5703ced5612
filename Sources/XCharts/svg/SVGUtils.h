#pragma once
// Text, image and output helpers of the SVG engine: cleaning split text, the white-space rule of
// text content, splitting into string lists, images given as "data:" URIs, cutting the long path
// lines of saved SVG text, and the drawn size of a picture for the image wrap modes.
// Free functions without state; any thread.
#include "CXGraphics.h"
#include "SVGTypes.h"
#include <QStringList>

class TStrings;
class TBitmap;

// The largest side a picture is drawn with.
inline constexpr float SVGMaxWrapSize = 8096;
// What a data URI may decode to, and the largest raster it may describe.
inline constexpr qsizetype SVGMaxDataURIBytes = qsizetype(64) * 1024 * 1024;
inline constexpr int SVGMaxDataURIImageSide = 8096;

// Every item trimmed (characters up to U+0020); empty ones dropped; order kept.
QStringList DropEmptyItems(const QStringList &Items);
// Runs of spaces become one; one space stays at either end when the text (without its framing
// line breaks) starts or ends with white space.
QString NormalizeSpaces(const QString &Text);
// The trimmed text split at any character of Delimiters, parts trimmed, empty ones dropped and
// appended to Strings in one update; an empty text clears Strings.
void SplitToStrings(TStrings *Strings, const QString &Text, const QString &Delimiters);
// The picture of a "data:image/...;base64," URI loaded into Bitmap (a new 1 x 1 bitmap, owned by
// the caller, when none is given). Anything else leaves the bitmap as it was. Data larger than
// SVGMaxDataURIBytes, or a picture larger than SVGMaxDataURIImageSide a side, raises
// EConvertError; so does data that is no picture. SVG pictures are not read this way.
TBitmap *LoadDataURIImage(const QString &Text, TBitmap *Bitmap);
// 1-based position of Pattern in Line at or after Start, beginning outside double quotes; 0 when
// there is none, Pattern is empty or Start is outside 1 .. length - 1.
int PosOutsideQuotes(const QString &Pattern, const QString &Line, int Start);
// Cuts every line longer than Limit that holds a path's "d" attribute at blanks, commas or before
// the closing quote, so that the pieces joined give the line back. Raises ESVGException
// "SVGSplitLines Failed" when they would not.
void SVGSplitLines(TStrings *Lines, int Limit);
// The drawn size of content in a box for a wrap mode, each side at most SVGMaxWrapSize.
TSizeF CalcWrapSize(float BoxWidth, float BoxHeight, float ContentWidth, float ContentHeight,
                    TSVGImageWrapMode Mode, float Scale);
