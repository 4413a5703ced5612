#pragma once
// Colours and references to other elements as SVG text writes them.
//
// ParseColor reads "#rgb", "#rrggbb" (blanks inside are dropped), "rgb(r, g, b)" with integers or
// percentages (clamped to 0..255), the 147 colour keywords and "null" (any case),
// "currentColor" (exact) and a paint "url(#id) <colour>", whose colour is the fallback. A value
// that makes no colour ("#5678", "rgb(a,b,c)", an unknown name) keeps the current colour; nothing
// raises. The none and inherited flags follow the inherit protocol (SVGNumbers.h).
//
// A reference is an element id without "#". FormatColor writes a keyword (lower case; of two
// names the alphabetically first) or "#rrggbb" without alpha.
//
// Free functions without state; any thread.
#include "UiTypes.h"
#include <QString>

TAlphaColor ParseColor(const QString &Text, TAlphaColor Current, bool &None, bool &Inherited,
                       TAlphaColor CurrentColor);
bool IsHexColor(const QString &Text);
QString FormatColor(TAlphaColor Color);
// The alpha byte := Opacity x 255, rounded half to even; the colour bytes stay.
TAlphaColor SetColorOpacity(TAlphaColor Color, float Opacity);
// 0.56 red + 0.33 green + 0.11 blue in all three bytes; alpha stays.
TAlphaColor GrayscaleColor(TAlphaColor Color);

// A reference "url(#id)" as CSS writes it: blanks inside the parentheses and the id in single or
// double quotes allowed, "uri(" read as "url(". Id is the part after "#", Rest what follows the
// closing parenthesis, trimmed (a paint's fallback colour). False when Text is no reference.
bool SplitFuncIRI(const QString &Text, QString &Id, QString &Rest);
// Links, filters, clip paths, markers: "#id" (not a hex colour) and "url(#id)" give id; anything
// else comes back trimmed.
QString ExtractURIRef(const QString &Text);
// Fills and strokes: "#id", "url(#id)" and "url(#id) <fallback>" give id; anything else "".
QString ExtractPaintURIRef(const QString &Text);
// With the inherit protocol; an empty result keeps Current.
QString ParseURIInherit(const QString &Text, const QString &Current, bool &Inherited);
QString ParsePaintURIInherit(const QString &Text, const QString &Current, bool &Inherited);
