#pragma once
// The built-in routines and constants of the runtime, shared by the syntaxes.
#include "ScriptAst.h"
#include <QStringList>

namespace ScriptAst {

using BuiltinFn = TScriptValue (*)(RunContext &Ctx, TScriptValue *const *Args, int Count);

struct BuiltinDef
{
    const char *Name;
    int MinArgs;
    int MaxArgs;
    unsigned RefMask; // bit i: argument i is a `var` argument
    BuiltinFn Fn;
};

const BuiltinDef *FindBuiltin(const QString &Upper);
bool FindBuiltinConstant(const QString &Upper, TScriptValue &Value);
// The exception classes a program can name (`Exception`, `EConvertError`...), spelled properly.
bool FindExceptionClass(const QString &Upper, QString &Name);
QStringList BuiltinNames();
// True when an exception of class Upper is caught by a handler for HandlerUpper (both
// upper-cased): the same class, `Exception`, or an ancestor (EMathError for EDivByZero...).
bool IsExceptionKindOf(const QString &Upper, const QString &HandlerUpper);

} // namespace ScriptAst
