#pragma once
// The "BasicScript" front-end: source text to a compiled program for the runtime.
#include "ScriptAst.h"

class TScriptEnginePrivate;

// Compiles Source against the engine's objects, classes and host variables. Raises EScriptError
// with the line and column of the first error.
std::unique_ptr<ScriptAst::Program> CompileBasic(const QString &Source, const TScriptEnginePrivate &Engine);
