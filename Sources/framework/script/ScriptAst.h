#pragma once
// The compiled form of a program: a tree of resolved nodes that evaluate themselves. Names are
// resolved at compile time to frame slots, routines, built-ins and objects; only members of
// objects are looked up by name at run time (and cached per class in the node).
#include "ScriptError.h"
#include "ScriptObjects.h"
#include "ScriptValue.h"
#include <QHash>
#include <atomic>
#include <memory>
#include <optional>
#include <random>
#include <stop_token>
#include <vector>

class TScriptEnginePrivate;
class TScriptClass;
struct TScriptMethod;

namespace ScriptAst {

// A script-level exception on its way out: the exception value and where it was raised.
struct ScriptRaised
{
    TScriptValue Error;
    int Line = 0;
    int Col = 0;
};

struct Frame
{
    TScriptValue *Slots = nullptr;
    TScriptValue **Refs = nullptr; // `var` parameters
    Frame *Outer = nullptr;        // the frame of the routine this one is declared in
};

struct Node;

struct Handling
{
    TScriptValue Error;
    int Line, Col;
};

// The lowest frame address the run may reach on this thread: the bottom of the thread's stack
// plus a reserve for what runs between two checks (a host call, raising the error). Taken once
// per thread; nullptr when the stack's bounds are unknown.
const char *ThreadStackLimit();
[[noreturn]] void StackOverflow();

struct RunContext
{
    TScriptEnginePrivate *Engine = nullptr;
    // How far the run is stopped: 0 running, 1 stopped (its finally blocks run), 2 ended (a
    // second stop: nothing more runs). A finally block running after the first stop tolerates
    // level 1, so that it runs whole.
    const std::atomic<int> *StopLevel = nullptr;
    int Tolerated = 0;
    // Withdraws a pending call to the UI thread: the first stop's token, inside a finally block
    // that runs after it the second stop's.
    const std::stop_token *StopToken = nullptr;
    const std::stop_token *EndToken = nullptr;
    Frame *Current = nullptr;
    const Node *Where = nullptr; // the statement being executed, for error positions
    int Depth = 0;
    const char *StackLimit = nullptr; // see ThreadStackLimit
    std::vector<Handling> Handled; // exceptions whose handlers are running, innermost last
    // Seeded on first use: most runs (a timer's script ten times a second) draw no number, and
    // a random device costs more to open than such a run takes.
    std::optional<std::mt19937_64> RandomEngine;
    std::mt19937_64 &Random()
    {
        if (!RandomEngine)
            RandomEngine.emplace(std::random_device{}());
        return *RandomEngine;
    }

    void CheckStop() const
    {
        if (StopLevel->load(std::memory_order_relaxed) > Tolerated) [[unlikely]]
            throw ScriptStopped{};
    }
    // Every node that evaluates others checks that the native stack has room left: the depth
    // of calls alone does not bound it (calls nested in the arguments of calls, long operator
    // chains, a small thread stack).
    [[gnu::always_inline]] void CheckStack() const
    {
        if (static_cast<const char *>(__builtin_frame_address(0)) < StackLimit) [[unlikely]]
            StackOverflow();
    }
};

// The exception being propagated (called inside a catch block), with its position filled in.
ScriptRaised CurrentError(const RunContext &Ctx);

enum class Flow { Normal, Break, Continue, Exit };

// Integer rounds a float it takes (halves to even); IntegerTrunc, the C-like syntaxes' integer
// types, truncates it toward zero.
enum class VarType : unsigned char { Variant, Integer, IntegerTrunc, Float, String, Boolean, Date, Object };
TScriptValue Coerce(VarType Type, TScriptValue &&Value);
// True when Coerce would hand Value back as it is.
inline bool HasType(VarType Type, const TScriptValue &Value)
{
    switch (Type) {
    case VarType::Variant:
    case VarType::Object: return true;
    case VarType::Integer:
    case VarType::IntegerTrunc: return Value.IsInteger();
    case VarType::Float: return Value.kind() == TScriptValue::vkFloat;
    case VarType::String: return Value.IsString();
    case VarType::Boolean: return Value.IsBoolean();
    case VarType::Date: return Value.kind() == TScriptValue::vkDate;
    }
    return false;
}

struct Node
{
    int Line = 0;
    int Col = 0;
    virtual ~Node() = default;
};

struct Expr : Node
{
    int Height = 1; // of the tree below and including this node, checked when compiled
    virtual TScriptValue Eval(RunContext &Ctx) const = 0;
    // The value as a condition (a Boolean, or what converts to one).
    virtual bool Test(RunContext &Ctx) const;
    // The storage behind a variable or array element (for `var` arguments); nullptr otherwise.
    virtual TScriptValue *Address(RunContext &) const { return nullptr; }
    virtual void Store(RunContext &Ctx, TScriptValue &&Value) const;
    // The value itself where it is stored (a variable, a constant), to be looked at without a
    // copy before anything else runs; nullptr otherwise.
    virtual const TScriptValue *Stored(RunContext &) const { return nullptr; }
    // The object a member named Member is taken of; an error when the value is no object or nil.
    // With Exception given, an exception value goes there instead and the answer is nullptr.
    virtual QObject *EvalObject(RunContext &Ctx, const QString &Member, TScriptValue *Exception) const;
    virtual bool IsAssignable() const { return false; }
    virtual bool IsCall() const { return false; }
    virtual bool IsConstant() const { return false; }
};
using ExprPtr = std::unique_ptr<Expr>;

struct Stmt : Node
{
    virtual Flow Exec(RunContext &Ctx) const = 0;
};
using StmtPtr = std::unique_ptr<Stmt>;

// ---- expressions

struct ConstExpr : Expr
{
    TScriptValue Value;
    explicit ConstExpr(TScriptValue v) : Value(std::move(v)) {}
    TScriptValue Eval(RunContext &) const override { return Value; }
    const TScriptValue *Stored(RunContext &) const override { return &Value; }
    bool IsConstant() const override { return true; }
};

struct VarExpr : Expr
{
    int Hops = 0; // frames to walk out from the current one
    int Index = 0;
    bool ByRef = false;
    bool ReadOnly = false;
    VarType Type = VarType::Variant;
    TScriptValue *Slot(RunContext &Ctx) const
    {
        Frame *f = Ctx.Current;
        for (int h = Hops; h > 0; --h)
            f = f->Outer;
        return ByRef ? f->Refs[Index] : &f->Slots[Index];
    }
    TScriptValue Eval(RunContext &Ctx) const override { return *Slot(Ctx); }
    TScriptValue *Address(RunContext &Ctx) const override { return Slot(Ctx); }
    const TScriptValue *Stored(RunContext &Ctx) const override { return Slot(Ctx); }
    void Store(RunContext &Ctx, TScriptValue &&Value) const override;
    bool IsAssignable() const override { return !ReadOnly; }
};

enum class Op : unsigned char {
    Add, Sub, Mul, Divide, IntDiv, Mod, Shl, Shr, And, Or, Xor, Eq, Ne, Lt, Gt, Le, Ge, Neg, Not, Plus,
    Sar,    // the C-like syntaxes' >>: keeps the sign (Shr, Pascal's shr, shifts zeros in)
    Power,  // always a float (Null gives Null)
    Concat, // both sides as text
};
TScriptValue BinaryOp(Op O, const TScriptValue &A, const TScriptValue &B);
TScriptValue UnaryOp(Op O, const TScriptValue &A);
// Float arithmetic never answers an infinity or NaN from numbers: an invalid operation raises
// EInvalidOp, a pole (0 to a negative power, the logarithm of 0) EZeroDivide, a result too large
// EOverflow.
[[noreturn]] void FloatFault(double Result);
double FloatPower(double X, double Y);

struct UnaryExpr : Expr
{
    Op O;
    ExprPtr E;
    TScriptValue Eval(RunContext &Ctx) const override
    {
        Ctx.CheckStack();
        return UnaryOp(O, E->Eval(Ctx));
    }
    bool IsConstant() const override { return E->IsConstant(); }
};

struct BinaryExpr : Expr
{
    Op O;
    ExprPtr L, R;
    // Operands looked at in place (see Plain): a constant, or a variable (on the left only when
    // the right side is plain too, so that nothing runs between the two reads).
    const TScriptValue *LConst = nullptr, *RConst = nullptr;
    const VarExpr *LVar = nullptr, *RVar = nullptr;
    void Plain(); // sets them from L and R
    TScriptValue Eval(RunContext &Ctx) const override;
    bool Test(RunContext &Ctx) const override;
    TScriptValue Apply(const TScriptValue &A, const TScriptValue &B) const;
    bool IsConstant() const override { return L->IsConstant() && R->IsConstant(); }
};

// `and` / `or`: logical and short-circuit on Booleans, bitwise on integers.
struct LogicExpr : Expr
{
    bool IsAnd;
    ExprPtr L, R;
    TScriptValue Eval(RunContext &Ctx) const override;
    bool IsConstant() const override { return L->IsConstant() && R->IsConstant(); }
};

// `&&` / `||` and `!`: conditions in, a Boolean out; the right side only when the left does not decide.
struct BoolLogicExpr : Expr
{
    bool IsAnd;
    ExprPtr L, R;
    TScriptValue Eval(RunContext &Ctx) const override;
    bool IsConstant() const override { return L->IsConstant() && R->IsConstant(); }
};

struct BoolNotExpr : Expr
{
    ExprPtr E;
    TScriptValue Eval(RunContext &Ctx) const override;
    bool IsConstant() const override { return E->IsConstant(); }
};

// `c ? a : b`
struct ConditionalExpr : Expr
{
    ExprPtr Cond, Then, Else;
    TScriptValue Eval(RunContext &Ctx) const override;
    bool IsConstant() const override { return Cond->IsConstant() && Then->IsConstant() && Else->IsConstant(); }
};

struct SetElement
{
    ExprPtr Lo, Hi; // Hi empty for a single value
};

// `[a, b, c..d]`: an array value (ranges expanded); the right side of `in`.
struct SetExpr : Expr
{
    std::vector<SetElement> Elements;
    TScriptValue Eval(RunContext &Ctx) const override;
};

struct InExpr : Expr
{
    ExprPtr L, R;
    TScriptValue Eval(RunContext &Ctx) const override;
};

struct IndexExpr : Expr
{
    ExprPtr Base, Index;
    int StringBase = 1; // the index of a string's first character
    TScriptValue Eval(RunContext &Ctx) const override;
    TScriptValue *Address(RunContext &Ctx) const override;
    void Store(RunContext &Ctx, TScriptValue &&Value) const override;
    bool IsAssignable() const override { return Base->IsAssignable(); }
};

// `Obj.Name` without arguments: a published property, else a method called without arguments;
// on an exception value `Message` and `ClassName`.
struct MemberExpr : Expr
{
    ExprPtr Base;
    QString Name, Upper;
    // The property of the class last seen, and how it is read and written.
    mutable const QMetaObject *CachedClass = nullptr;
    mutable ScriptObjects::TPropertyRef CachedProp;
    mutable int CachedIndex = -1;
    mutable ScriptObjects::TDirectType CachedRead = ScriptObjects::TDirectType::None;
    mutable ScriptObjects::TDirectType CachedWrite = ScriptObjects::TDirectType::None;
    TScriptValue Eval(RunContext &Ctx) const override;
    void Store(RunContext &Ctx, TScriptValue &&Value) const override;
    bool IsAssignable() const override { return true; }
    bool IsCall() const override { return true; }
    const ScriptObjects::TPropertyRef &Property(QObject *Obj) const;
    // An object-valued property is read as the object, without a value around it (`Ctl.Position`
    // of `Ctl.Position.X`).
    QObject *EvalObject(RunContext &Ctx, const QString &Member, TScriptValue *Exception) const override;
    // The member of an object already evaluated: a property, else a method without arguments.
    TScriptValue ReadMember(RunContext &Ctx, QObject *Obj) const;
    // The property of an object already evaluated (an update reads and writes the same object).
    TScriptValue ReadFrom(RunContext &Ctx, QObject *Obj) const;
    void WriteTo(RunContext &Ctx, QObject *Obj, TScriptValue &&Value) const;
};

// `x++`, `--x`, `x += v`...: the target is evaluated once; the answer is the new value (prefix
// and compound assignment) or the old one (postfix).
struct UpdateExpr : Expr
{
    enum class TargetKind : unsigned char { Variable, Element, Member };
    TargetKind Kind = TargetKind::Variable;
    ExprPtr Target;
    Op O = Op::Add;
    ExprPtr Value; // empty: 1
    bool Prefix = true;
    TScriptValue Eval(RunContext &Ctx) const override;
    bool IsCall() const override { return true; }
};

struct MethodCallExpr : Expr
{
    ExprPtr Base;
    QString Name, Upper;
    std::vector<ExprPtr> Args;
    TScriptValue Eval(RunContext &Ctx) const override;
    bool IsCall() const override { return true; }
};

struct Routine;

struct CallExpr : Expr
{
    const Routine *Target = nullptr;
    int Hops = 0; // from the caller's frame to the frame the routine is declared in
    std::vector<ExprPtr> Args;
    TScriptValue Eval(RunContext &Ctx) const override;
    bool IsCall() const override { return true; }
};

struct BuiltinDef;

struct BuiltinExpr : Expr
{
    const BuiltinDef *Def = nullptr;
    std::vector<ExprPtr> Args;
    TScriptValue Eval(RunContext &Ctx) const override;
    bool IsCall() const override { return true; }
};

// `Exception.Create(Msg)` and the other exception classes.
struct ExceptionCreateExpr : Expr
{
    QString ClassName;
    ExprPtr Message;
    TScriptValue Eval(RunContext &Ctx) const override;
};

// ---- statements

struct ExprStmt : Stmt
{
    ExprPtr E;
    Flow Exec(RunContext &Ctx) const override;
};

struct AssignStmt : Stmt
{
    ExprPtr Target, Value;
    Flow Exec(RunContext &Ctx) const override;
};

struct CompoundStmt : Stmt
{
    std::vector<StmtPtr> Body;
    Flow Exec(RunContext &Ctx) const override;
};

struct IfStmt : Stmt
{
    ExprPtr Cond;
    StmtPtr Then, Else;
    Flow Exec(RunContext &Ctx) const override;
};

struct WhileStmt : Stmt
{
    ExprPtr Cond;
    StmtPtr Body;
    Flow Exec(RunContext &Ctx) const override;
};

struct RepeatStmt : Stmt
{
    CompoundStmt Body;
    ExprPtr Cond;
    Flow Exec(RunContext &Ctx) const override;
};

struct ForStmt : Stmt
{
    std::unique_ptr<VarExpr> Var;
    ExprPtr From, To;
    bool Down = false;
    StmtPtr Body;
    Flow Exec(RunContext &Ctx) const override;
};

// `for (Init; Cond; Step) Body`: `continue` runs the step; an empty condition is true.
struct CForStmt : Stmt
{
    StmtPtr Init;
    ExprPtr Cond;
    StmtPtr Step;
    StmtPtr Body;
    Flow Exec(RunContext &Ctx) const override;
};

// `do … while`, and the loops with a test before and/or after each turn (While or Until).
struct DoLoopStmt : Stmt
{
    ExprPtr PreCond;
    bool PreUntil = false;
    StmtPtr Body;
    ExprPtr PostCond;
    bool PostUntil = false;
    Flow Exec(RunContext &Ctx) const override;
};

// `For i = From To To Step Step`: the bounds and the step are evaluated once; each turn adds the
// step to the variable as it stands, and the loop ends when it passes To.
struct StepForStmt : Stmt
{
    std::unique_ptr<VarExpr> Var;
    ExprPtr From, To, Step; // Step empty: 1
    StmtPtr Body;
    Flow Exec(RunContext &Ctx) const override;
};

struct SwitchLabel
{
    ExprPtr Lo, Hi; // Hi empty for a single value
    int Target = 0; // index into the body
};

// `switch`: runs the body from the first matching label (or Default) on, falling through, until
// a `break`. Without FallThrough (Basic's Select Case) only the matching branch runs and a
// `break` belongs to the enclosing loop.
struct SwitchStmt : Stmt
{
    ExprPtr Selector;
    std::vector<SwitchLabel> Labels;
    int Default = -1;
    std::vector<StmtPtr> Body;
    bool FallThrough = true;
    Flow Exec(RunContext &Ctx) const override;
};

struct CaseBranch
{
    std::vector<std::pair<TScriptValue, TScriptValue>> Ranges; // lo, hi (equal for one value)
    StmtPtr Body;
};

struct CaseStmt : Stmt
{
    ExprPtr Selector;
    std::vector<CaseBranch> Branches;
    StmtPtr Else;
    Flow Exec(RunContext &Ctx) const override;
};

struct FlowStmt : Stmt
{
    Flow Kind;
    std::unique_ptr<VarExpr> Result; // `Exit(Value)`: where the value goes
    ExprPtr Value;
    Flow Exec(RunContext &Ctx) const override;
};

struct ExceptHandler
{
    QString ClassUpper; // empty: catches everything
    int VarIndex = -1;  // slot of `E` in the current frame
    StmtPtr Body;
};

struct TryExceptStmt : Stmt
{
    CompoundStmt Body;
    std::vector<ExceptHandler> Handlers;
    StmtPtr Else; // `else` after the `on` handlers, or the whole bare handler
    Flow Exec(RunContext &Ctx) const override;
};

struct TryFinallyStmt : Stmt
{
    CompoundStmt Body;
    CompoundStmt Finally;
    Flow Exec(RunContext &Ctx) const override;
};

struct RaiseStmt : Stmt
{
    ExprPtr Value; // empty: re-raise the exception being handled
    Flow Exec(RunContext &Ctx) const override;
};

// ---- routines and programs

// The most items an array may hold: a declaration (all its dimensions together) or SetLength.
inline constexpr qint64 kMaxArrayItems = 10'000'000;

struct ArraySpec
{
    std::vector<std::pair<qint64, qint64>> Dims; // empty: dynamic array
    VarType Element = VarType::Variant;
};

// How a slot starts: the default of its type, or an array.
struct SlotInit
{
    int Index = 0;
    VarType Type = VarType::Variant;
    std::shared_ptr<ArraySpec> Array;
    TScriptValue Initial; // `var X: Integer = 5;`
    bool HasInitial = false;
};
TScriptValue ArraySlot(const ArraySpec &Spec);
inline void InitSlot(TScriptValue &Slot, const SlotInit &Init)
{
    if (Init.Array) {
        Slot = ArraySlot(*Init.Array);
        return;
    }
    if (Init.HasInitial) {
        Slot = Init.Initial;
        return;
    }
    switch (Init.Type) {
    case VarType::Variant: Slot = TScriptValue(); break;
    case VarType::Integer:
    case VarType::IntegerTrunc: Slot = TScriptValue(qint64(0)); break;
    case VarType::Float: Slot = TScriptValue(0.0); break;
    case VarType::String: Slot = TScriptValue(QString()); break;
    case VarType::Boolean: Slot = TScriptValue(false); break;
    case VarType::Date: Slot = TScriptValue::MakeDate(0); break;
    case VarType::Object: Slot = TScriptValue::MakeObject(nullptr); break;
    }
}

// A declaration inside a block or a routine: the variable starts afresh each time it runs.
struct InitSlotStmt : Stmt
{
    std::unique_ptr<VarExpr> Var;
    SlotInit Init;
    Flow Exec(RunContext &Ctx) const override;
};


struct ParamInfo
{
    bool ByRef = false;
    VarType Type = VarType::Variant;
    int Index = 0; // slot (value) or reference index (`var`)
};

struct Routine
{
    QString Name;
    bool IsFunction = false;
    int Level = 1; // the nesting level of its own frame (the main program is 0)
    std::vector<ParamInfo> Params;
    int SlotCount = 0;
    int RefCount = 0;
    int ResultSlot = -1;
    VarType ResultType = VarType::Variant;
    std::vector<SlotInit> Inits;
    StmtPtr Body; // empty while only declared `forward`
    int Line = 0, Col = 0;
};

struct Program
{
    std::vector<std::unique_ptr<Routine>> Routines;
    bool CaseSensitive = false;                  // the program's own names
    QHash<QString, const Routine *> TopRoutines; // by name (upper-cased unless case-sensitive), for calls from the host
    QHash<QString, int> GlobalNames;             // global variables by name, the same way
    int GlobalCount = 0;
    std::vector<SlotInit> GlobalInits;
    std::unique_ptr<CompoundStmt> Main;
};

// Calls Target with already evaluated arguments (value parameters) and addresses (`var` ones).
TScriptValue CallRoutine(RunContext &Ctx, const Routine &Target, Frame *Outer, TScriptValue *Values,
                         TScriptValue **Refs);

} // namespace ScriptAst
