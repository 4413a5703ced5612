#pragma once
// What the system's font configuration says about families, asked by name only (the font source
// reads the files itself): the families it puts in place of one, and the families of the faces
// it would take for a character. Its faces may be other files than the ones scanned, so callers
// keep only families they have.
//
// Any thread; the calls are serialised.
#include <QString>
#include <QStringList>

// The families the configuration substitutes for AFamily, in its order of preference (the family
// itself first; generic names such as "sans-serif" left out); empty when there is no
// configuration.
QStringList FontConfigSubstitutes(const QString &AFamily);

// The families of the faces the configuration would take for the character when AFamily is
// asked for, best first, each once; only faces whose character set has the character.
QStringList FontConfigFamiliesWith(const QString &AFamily, char32_t ACode);
