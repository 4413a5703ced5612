#pragma once
// Tokens of the "C++Script" and "JScript" syntaxes: // and /* */ comments, decimal and 0x
// numbers, strings in "…" or '…' with backslash escapes, C punctuation (=== and !== included).
// Line ends may be CR, LF or CR LF; each token records whether a line end came before it.
#include "ScriptToken.h"
#include <vector>

// Raises EScriptError with the position on a bad character, an unterminated string or comment,
// or a malformed number.
std::vector<TScriptToken> CTokenize(const QString &Source);
