#pragma once
// Errors the script engine reports to its caller: compile errors and errors a running program
// raised (its own `raise` or a failed operation), with the class name the program saw and the
// position "line:column" where it happened.
#include "Exception.h"

class EScriptError : public Exception
{
public:
    EScriptError(const QString &Message, const QString &ClassName = QStringLiteral("Exception"), int Line = 0,
                 int Col = 0)
        : Exception(Message), m_className(ClassName), m_line(Line), m_col(Col)
    {
    }
    const QString &ClassName() const { return m_className; }
    int Line() const { return m_line; }
    int Col() const { return m_col; }
    bool HasPos() const { return m_line > 0; }
    QString Pos() const { return QStringLiteral("%1:%2").arg(m_line).arg(m_col); }
    void SetPos(int Line, int Col)
    {
        m_line = Line;
        m_col = Col;
    }

private:
    QString m_className;
    int m_line;
    int m_col;
};

namespace ScriptAst {
// Thrown inside the engine when the program is stopped; a program's own except handlers never
// see it, and Run answers false. Ended: the run ends at once, its finally blocks no longer run
// (a call refused because the program is shutting down).
struct ScriptStopped
{
    bool Ended = false;
};
} // namespace ScriptAst
