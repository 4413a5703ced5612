#pragma once
// The compile layer under every syntax: scopes, frames and slots, routines, the names from outside
// the program (added objects, enumeration members, host variables, built-ins, exception classes),
// constant folding and the checked builders of calls. A front-end is a lexer and a parser that
// drives one TScriptCompiler; it holds no state shared with other compiles.
//
// Names: the program's own names ignore case or not (CaseSensitive); names from outside the program
// always ignore case. Errors are EScriptError with the line and column given.
//
// Nesting: every front-end enters Nest() for each level of expression, statement and block it
// recurses into; more than kMaxNesting levels is a compile error at that token, so no source text
// can exhaust the stack of Compile (or of the run, whose tree is no deeper).
#include "ScriptAst.h"
#include <QHash>
#include <QSet>

class TScriptEnginePrivate;

namespace ScriptAst {

struct BuiltinDef;

struct SrcPos
{
    int Line = 0;
    int Col = 0;
};
template<class Token>
SrcPos PosOf(const Token &t)
{
    return SrcPos{t.Line, t.Col};
}

struct TypeSpec
{
    VarType Type = VarType::Variant;
    std::shared_ptr<ArraySpec> Array;
};

struct Symbol
{
    enum Kind { Var, Const, Proc } K = Var;
    int Level = 0;
    int Index = 0;
    bool ByRef = false;
    bool ReadOnly = false;
    VarType Type = VarType::Variant;
    TScriptValue Value;
    Routine *R = nullptr;
};

// A name that is not the program's own: a constant (object, enumeration member, built-in
// constant), a built-in routine or an exception class.
struct OutsideName
{
    enum Kind { None, Value, Builtin, ExceptionClass } K = None;
    TScriptValue Constant;
    const BuiltinDef *Def = nullptr;
    QString ClassName;
};

class TScriptCompiler
{
public:
    static constexpr int kMaxNesting = 256;
    // The height of one expression tree (a long chain of operators builds a deep tree without
    // nesting in the text).
    static constexpr int kMaxExprHeight = 2048;

    TScriptCompiler(const TScriptEnginePrivate &Engine, bool CaseSensitive);

    [[noreturn]] static void Fail(SrcPos At, const QString &Message);

    // ---- nesting
    class NestGuard
    {
    public:
        explicit NestGuard(int &Depth) : m_depth(Depth) { ++m_depth; }
        ~NestGuard() { --m_depth; }
        NestGuard(const NestGuard &) = delete;
        NestGuard &operator=(const NestGuard &) = delete;

    private:
        int &m_depth;
    };
    // One level deeper; fails at At beyond kMaxNesting.
    [[nodiscard]] NestGuard Nest(SrcPos At);

    // ---- the program
    // The global scope and frame with the host variables and the outside names.
    void BeginProgram();
    Program &Prog() { return *m_prog; }
    // Checks that every routine has a body and hands the program over.
    std::unique_ptr<Program> EndProgram(std::unique_ptr<CompoundStmt> Main);

    // ---- the program's names
    QString Key(const QString &Text) const { return m_caseSensitive ? Text : Text.toUpper(); }
    bool CaseSensitive() const { return m_caseSensitive; }
    // The program's own names, innermost scope first, then the host variables.
    const Symbol *Lookup(const QString &Text) const;
    // Fails when the name is declared in the innermost scope already (or, for a global, is a host
    // variable).
    void Declare(SrcPos At, const QString &Text, Symbol S);
    int Level() const { return m_frames.back().Level; }
    bool AtProgramScope() const { return m_frames.size() == 1 && m_scopes.size() == 1; }
    void PushScope() { m_scopes.emplace_back(); }
    void PopScope() { m_scopes.pop_back(); }
    // A new slot of the current frame, started as Type (with Initial when given).
    int NewSlot(const TypeSpec &Type, const TScriptValue *Initial = nullptr);
    // Declares a variable of the current frame (in the frame's outermost scope when
    // FrameScope, as `var` does in a function); a global is readable from the host by name.
    void CheckArraySize(SrcPos At, const ArraySpec &Spec);
    Symbol DeclareVariable(SrcPos At, const QString &Text, const TypeSpec &Type,
                           const TScriptValue *Initial = nullptr, bool FrameScope = false, bool ReadOnly = false);
    // A declared variable (or constant) with its optional start Init. A global with a constant
    // start (or none) is started once when compiled and keeps its value between runs; any other
    // declaration appends to Out the statement that starts the variable afresh where it stands.
    // A constant with a constant value is folded away.
    void Declaration(SrcPos At, const QString &Text, const TypeSpec &Type, ExprPtr Init, bool IsConst,
                     bool FrameScope, std::vector<StmtPtr> &Out);
    // The type named by an upper-cased type name: a known scalar type, an object for a class
    // name, else Variant.
    VarType TypeOfName(const QString &Upper) const;
    bool IsTypeName(const QString &Upper) const;
    bool IsClassName(const QString &Upper) const;

    // ---- routines
    // A new routine of the current level, or the declared one of that name without a body yet
    // (a `forward` declaration or a pre-declared header); fails on any other clash.
    Routine *DeclareRoutine(SrcPos At, const QString &Text, bool IsFunction);
    // Opens the routine's scope and frame (its parameters start afresh).
    void BeginRoutine(Routine *R);
    void AddParam(SrcPos At, const QString &Text, bool ByRef, bool ReadOnly, const TypeSpec &Type);
    // A function's result slot; ResultName (when not empty) names it in the routine's scope.
    void SetResult(const TypeSpec &Type, const QString &ResultName = QString());
    // Closes the routine's scope and frame; a null Body keeps it declared only.
    void EndRoutine(StmtPtr Body);
    Routine *CurrentRoutine() const { return m_frames.back().R; }
    bool InsideOf(const Routine *R) const;
    std::unique_ptr<VarExpr> ResultVar(const Routine &R, SrcPos At) const;
    std::unique_ptr<VarExpr> VarFromSymbol(const Symbol &S, SrcPos At) const;
    // Loops the current routine is inside (for `break` and `continue`).
    int &LoopDepth() { return m_frames.back().Loops; }

    // ---- names from outside the program
    OutsideName ResolveOutside(const QString &Text) const;

    // ---- checked builders
    ExprPtr MakeCall(SrcPos At, const Symbol &S, std::vector<ExprPtr> Args) const;
    ExprPtr MakeBuiltin(SrcPos At, const BuiltinDef *Def, const QString &Text, std::vector<ExprPtr> Args) const;
    ExprPtr MakeExceptionCreate(SrcPos At, const QString &ClassName, std::vector<ExprPtr> Args) const;
    ExprPtr Binary(SrcPos At, Op O, ExprPtr L, ExprPtr R);
    ExprPtr Unary(SrcPos At, Op O, ExprPtr E);
    // Any other node that has operands: its height from theirs, checked.
    void Grow(Expr &E, std::initializer_list<const Expr *> Operands, const std::vector<ExprPtr> *More = nullptr) const;
    ExprPtr Fold(ExprPtr E);
    TScriptValue ConstantValue(ExprPtr E, SrcPos At);
    // A constant as an integer, or converted to Type: a value that does not convert is a compile
    // error at At.
    qint64 ConstantInt(ExprPtr E, SrcPos At);
    static TScriptValue ConstantAs(VarType Type, TScriptValue Value, SrcPos At);
    static bool IsAddressable(const Expr &E);

    template<class N, class... A>
    static std::unique_ptr<N> Make(SrcPos At, A &&...a)
    {
        auto n = std::make_unique<N>(std::forward<A>(a)...);
        n->Line = At.Line;
        n->Col = At.Col;
        return n;
    }

private:
    struct FrameBuilder
    {
        int Level = 0;
        int SlotCount = 0;
        int RefCount = 0;
        std::vector<SlotInit> *Inits = nullptr;
        Routine *R = nullptr;   // nullptr for the main program
        size_t ScopeBase = 0;   // index of the frame's outermost scope
        int Loops = 0;
    };

    void DeclareOutside();
    void CheckHeight(const Expr &E) const;

    const TScriptEnginePrivate &m_engine;
    const bool m_caseSensitive;
    std::unique_ptr<Program> m_prog;
    std::vector<QHash<QString, Symbol>> m_scopes;
    std::vector<FrameBuilder> m_frames;
    QHash<QString, Symbol> m_hostVariables; // upper-cased
    QHash<QString, TScriptValue> m_externals; // upper-cased
    QSet<QString> m_classNames;
    int m_nesting = 0;
    const char *m_stackLimit = ThreadStackLimit(); // of the compiling thread (see ScriptAst.h)
    RunContext m_foldCtx;
};

} // namespace ScriptAst
