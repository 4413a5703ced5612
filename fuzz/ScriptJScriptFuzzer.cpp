// The "JScript" front-end under arbitrary text (ScriptFuzz.h).
#include "ScriptFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { return FuzzScriptSyntax("JScript", data, size); }
