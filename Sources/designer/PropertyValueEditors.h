#pragma once
// The value editors behind the "..." buttons of the property grid: a font, a string list, a
// bitmap, a path or a brush (rows of the property's current value object) and a set or a colour (rows of
// the property's type). Each shows its dialog modally with the request's owner as parent and, on
// OK, writes the value; a cancelled editor changes nothing, except the brush designer, which
// edits in place. The main window decides which row fits and does the notices, refits and
// repaints around them (PropertyEditors.h); RegisterValueEditors fills its slots.
//
// UI thread only.
#include "PropertyEditors.h"

bool EditFontValue(const TPropertyEditRequest &Request);
bool EditStringsValue(const TPropertyEditRequest &Request);
bool EditBitmapValue(const TPropertyEditRequest &Request);
bool EditBrushValue(const TPropertyEditRequest &Request);
// The path designer; for a path shape it also carries the font last used for it (LastFontName)
// both ways and, on OK, the size chosen.
bool EditPathDataValue(const TPropertyEditRequest &Request);
bool EditSetValue(const TPropertyEditRequest &Request);
bool EditColorValue(const TPropertyEditRequest &Request);

// Fills the main window's slots for the seven rows above.
void RegisterValueEditors();
