#pragma once
// One script front-end under arbitrary text: every input must compile or end in a compile error
// with a position inside the text, never a crash, a stack overflow, a hang or an unbounded
// allocation. What compiles is not run (a fuzzed program may loop for ever).
#include "ScriptEngine.h"
#include <QString>
#include <cstdio>
#include <cstdlib>

inline int FuzzScriptSyntax(const char *Syntax, const uint8_t *Data, size_t Size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
    TScriptEngine e;
    e.AddVariable(QStringLiteral("Host"), 1);
    e.SetSyntaxName(QLatin1String(Syntax));
    e.SetLines(text);
    if (e.Compile())
        return 0;
    const QStringList pos = e.ErrorPos().split(QLatin1Char(':'));
    bool lineOk = false, colOk = false;
    const int line = pos.value(0).toInt(&lineOk);
    const int col = pos.value(1).toInt(&colOk);
    if (pos.size() != 2 || !lineOk || !colOk || line < 1 || col < 1 || e.ErrorMsg().isEmpty()) {
        std::fprintf(stderr, "bad compile error position '%s': %s\n", qPrintable(e.ErrorPos()), qPrintable(e.ErrorMsg()));
        std::abort();
    }
    return 0;
}
