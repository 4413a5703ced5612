#pragma once
// The "C++Script" and "JScript" front-ends: source text to a compiled program for the runtime.
// JScript is C++Script without types (`var`, `let`, `const`, `function`), where a line end also
// ends a complete statement.
#include "ScriptAst.h"

class TScriptEnginePrivate;

// Compiles Source against the engine's objects, classes and host variables. Raises EScriptError
// with the line and column of the first error.
std::unique_ptr<ScriptAst::Program> CompileCScript(const QString &Source, const TScriptEnginePrivate &Engine,
                                                   bool JScript);
