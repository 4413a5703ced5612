#pragma once
// Tokens of the "BasicScript" syntax: one statement per line, ':' between statements (both are
// LineEnd tokens, Text "\n" or ":"), ' and Rem comments, " _" at a line end continuing the line,
// &H hex numbers, strings in "…" with "" inside. Keywords are identifiers (case ignored).
#include "ScriptToken.h"
#include <vector>

// Raises EScriptError with the position on a bad character, an unterminated string or a
// malformed number.
std::vector<TScriptToken> BasicTokenize(const QString &Source);
