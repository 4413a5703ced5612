// Evaluation of the compiled tree: operators, statements, calls and object access.
#include "ScriptAst.h"
#include "ScriptBuiltins.h"
#include "DateUtils.h"
#include "Dispatcher.h"
#include "Variants.h"
#include "ScriptEnginePrivate.h"
#include "ScriptError.h"
#include <QObject>
#include <QScopedValueRollback>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <pthread.h>

namespace ScriptAst {

namespace {

// Script calls that may be active at once: DepthGuard refuses the next one when Depth has reached
// 512. This ends endless recursion even on a large native stack.
constexpr int kMaxDepth = 512;
// BinaryExpr::Apply uses it as a mark for "no quick result", which sends the operands on to
// BinaryOp.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Raises an error without a position; CurrentError later adds the line and column of the statement
// Ctx.Where points to. ClassName is what the program's except handlers match, so changing it
// changes which of them catch the error.
[[noreturn]] void Fail(const QString &Message, const char *ClassName = "Exception")
{
    throw EScriptError(Message, QLatin1String(ClassName));
}

[[noreturn]] void InvalidOperation() { Fail(QStringLiteral("Invalid variant operation"), "EVariantError"); }

// Refuses the kinds that have no arithmetic: objects, arrays and exceptions. Unassigned and Null
// pass and are left to the Var routines.
void CheckOperand(const TScriptValue &v)
{
    switch (v.kind()) {
    case TScriptValue::vkObject:
    case TScriptValue::vkArray:
    case TScriptValue::vkError: InvalidOperation();
    default: break;
    }
}

TScriptValue Back(const QVariant &v) { return TScriptValue::FromVariant(v); }

bool IsNonFinite(const TScriptValue &v)
{
    return (v.kind() == TScriptValue::vkFloat || v.kind() == TScriptValue::vkDate) && !std::isfinite(v.RawFloat());
}

// The result of arithmetic on numbers is a number.
TScriptValue Finite(TScriptValue r, const TScriptValue &a, const TScriptValue &b)
{
    // Raises only when finite operands gave an infinity or NaN. An infinite 1e308 * 10 is an
    // overflow, while infinity + 1 may stay infinity because an operand was not finite to begin
    // with.
    if (IsNonFinite(r) && !IsNonFinite(a) && !IsNonFinite(b)) [[unlikely]]
        FloatFault(r.RawFloat());
    return r;
}

// Compares object references by identity, two integers by their raw 64-bit values and the rest
// through VarCompareValue. Arrays and exceptions raise EVariantError.
TScriptValue Compare(Op o, const TScriptValue &a, const TScriptValue &b)
{
    const bool aObj = a.kind() == TScriptValue::vkObject, bObj = b.kind() == TScriptValue::vkObject;
    if (aObj || bObj) {
        // An object can be tested only with Eq or Ne, and only against another object, Unassigned
        // or Null, which count as nil. Ordering objects or comparing one with a number raises an
        // error.
        if ((o != Op::Eq && o != Op::Ne) || !(aObj || a.IsUnassigned() || a.IsNull())
            || !(bObj || b.IsUnassigned() || b.IsNull()))
            InvalidOperation();
        const bool same = a.ToObject() == b.ToObject();
        return o == Op::Eq ? same : !same;
    }
    CheckOperand(a);
    CheckOperand(b);
    TVariantRelationship r;
    if (a.IsInteger() && b.IsInteger())
        r = a.RawInt() < b.RawInt() ? TVariantRelationship::vrLessThan
                                    : (a.RawInt() > b.RawInt() ? TVariantRelationship::vrGreaterThan : TVariantRelationship::vrEqual);
    else
        r = VarCompareValue(a.ToVariant(), b.ToVariant());
    // A relationship other than less, equal or greater makes Ne true and the other five operators
    // false. Ge therefore cannot be written as the opposite of Lt.
    switch (o) {
    case Op::Eq: return r == TVariantRelationship::vrEqual;
    case Op::Ne: return r != TVariantRelationship::vrEqual;
    case Op::Lt: return r == TVariantRelationship::vrLessThan;
    case Op::Gt: return r == TVariantRelationship::vrGreaterThan;
    case Op::Le: return r == TVariantRelationship::vrLessThan || r == TVariantRelationship::vrEqual;
    case Op::Ge: return r == TVariantRelationship::vrGreaterThan || r == TVariantRelationship::vrEqual;
    default: InvalidOperation();
    }
}

bool ValuesEqual(const TScriptValue &a, const TScriptValue &b) { return Compare(Op::Eq, a, b).RawBool(); }

// Both ends belong to the range. A value that has no order against an end lies outside, and an
// object raises an error instead of answering false.
bool InRange(const TScriptValue &v, const TScriptValue &lo, const TScriptValue &hi)
{
    return Compare(Op::Ge, v, lo).RawBool() && Compare(Op::Le, v, hi).RawBool();
}

// Builds one dimension and calls itself for the next. Bounds 1..3 and 0..1 give an outer array
// with Low 1 and 3 - 1 + 1 = 3 items, each a separate inner array with Low 0 and two elements. The
// innermost items get the starting value of the element type.
TScriptValue MakeArrayValue(const ArraySpec &Spec, size_t Dim)
{
    auto arr = std::make_shared<TScriptArray>();
    // Without declared bounds the array starts with no items.
    if (Spec.Dims.empty())
        return TScriptValue::MakeArray(std::move(arr));
    const auto [lo, hi] = Spec.Dims[Dim];
    arr->Low = lo;
    const qint64 count = hi - lo + 1;
    arr->Items.resize(size_t(count));
    for (TScriptValue &item : arr->Items) {
        if (Dim + 1 < Spec.Dims.size()) {
            item = MakeArrayValue(Spec, Dim + 1);
        } else {
            SlotInit init;
            init.Type = Spec.Element;
            InitSlot(item, init);
        }
    }
    return TScriptValue::MakeArray(std::move(arr));
}

// Returns a non-null object or raises. A number or string is reported by its kind, whereas
// Unassigned, Null and nil count as a missing object and raise EAccessViolation. Member is there
// just for the message.
QObject *ObjectOf(const TScriptValue &Base, const QString &Member)
{
    if (Base.kind() != TScriptValue::vkObject && !Base.IsUnassigned() && !Base.IsNull())
        Fail(QStringLiteral("'%1' needs an object, not a value of type %2").arg(Member, Base.KindName()));
    QObject *o = Base.ToObject();
    if (!o)
        Fail(QStringLiteral("Object reference is nil ('%1')").arg(Member), "EAccessViolation");
    return o;
}

QString ClassNameOf(const QObject *o) { return QString::fromLatin1(o->metaObject()->className()); }

// A value handed to a registered method, converted to the parameter's declared type.
QVariant ParamVariant(const TScriptValue &v, const QString &Type)
{
    static const QStringList kInts = {QStringLiteral("INTEGER"), QStringLiteral("INT64"), QStringLiteral("LONGINT"),
                                      QStringLiteral("CARDINAL"), QStringLiteral("BYTE"), QStringLiteral("WORD"),
                                      QStringLiteral("SMALLINT"), QStringLiteral("LONGWORD"), QStringLiteral("NATIVEINT")};
    static const QStringList kFloats = {QStringLiteral("DOUBLE"), QStringLiteral("SINGLE"), QStringLiteral("EXTENDED"),
                                        QStringLiteral("REAL"), QStringLiteral("CURRENCY")};
    static const QStringList kStrings = {QStringLiteral("STRING"), QStringLiteral("ANSISTRING"),
                                         QStringLiteral("WIDESTRING"), QStringLiteral("UNICODESTRING"),
                                         QStringLiteral("CHAR")};
    // Type names match without regard to case, as the lists hold upper-case names.
    const QString t = Type.toUpper();
    if (t.isEmpty() || t == QLatin1String("VARIANT"))
        return v.ToVariant();
    if (kStrings.contains(t))
        return v.ToString();
    if (kInts.contains(t))
        return v.ToInt();
    if (kFloats.contains(t))
        return v.ToFloat();
    if (t == QLatin1String("BOOLEAN"))
        return v.ToBool();
    // A type name outside the lists, such as that of a class, gets the value unconverted, so the
    // handler must check what the program passed.
    return v.ToVariant();
}

// A method of an object: registered through a binding module, else published. Read: the name
// was read as `Obj.Name` without arguments, so a name that is neither a property nor a method is
// an unknown property.
TScriptValue InvokeMember(RunContext &Ctx, QObject *o, const QString &Name, const QString &Upper,
                          const std::vector<ExprPtr> &Args, bool Read = false)
{
    Ctx.CheckStop();
    Ctx.CheckStack();
    const TScriptClass *owner = nullptr;
    // A registered method is taken before a published one of the same name. Its argument count
    // must match exactly, since the parameters are paired with the arguments by position.
    if (const TScriptMethod *m = Ctx.Engine->FindMethod(o->metaObject(), Upper, &owner)) {
        const auto &params = m->Signature.Params;
        if (Args.size() != params.size())
            Fail(QStringLiteral("%1.%2 takes %3 argument(s), %4 given")
                     .arg(ClassNameOf(o), m->Signature.Name).arg(params.size()).arg(Args.size()));
        QVariantList values;
        values.reserve(int(params.size()));
        std::vector<TScriptValue *> refs(params.size(), nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            if (params[i].ByRef) {
                // The handler works on a converted copy in values. The address is kept so that the
                // changed copy can be stored back after the call.
                refs[i] = Args[i]->Address(Ctx);
                if (!refs[i])
                    Fail(QStringLiteral("Variable required for argument %1 of %2").arg(i + 1).arg(m->Signature.Name));
                values.append(ParamVariant(*refs[i], params[i].TypeName));
            } else {
                values.append(ParamVariant(Args[i]->Eval(Ctx), params[i].TypeName));
            }
        }
        const QMetaObject *cls = owner->MetaObject();
        TScriptEngine *engine = Ctx.Engine->Owner;
        // The calling-engine scope is opened inside the lambda so that the slot is set on the
        // thread the handler really runs on, which may not be this one.
        auto call = [&] {
            const TCallingEngineScope scope(engine);
            return m->Handler(o, cls, Upper, values);
        };
        // OnObjectThread waits for the call to end, which is why the lambda may use this
        // function's locals by reference.
        const QVariant result = m->Thread == TScriptCallThread::Caller ? call()
                                                                        : ScriptObjects::OnObjectThread(o, *Ctx.StopToken, call);
        // Copies the by-reference results back. When the handler throws, this loop is skipped and
        // the program's variables keep their old values.
        for (size_t i = 0; i < params.size(); ++i)
            if (refs[i])
                *refs[i] = TScriptValue::FromVariant(values.value(int(i)));
        return m->Signature.IsFunction ? TScriptValue::FromVariant(result) : TScriptValue();
    }
    // Arguments of a published method are evaluated here, on the program's thread, and only the
    // call itself moves to the object's thread. Count and types are left to InvokePublished.
    if (ScriptObjects::HasPublishedMethod(o->metaObject(), Name)) {
        QVariantList values;
        for (const ExprPtr &a : Args)
            values.append(a->Eval(Ctx).ToVariant());
        return TScriptValue::FromVariant(
            ScriptObjects::OnObjectThread(o, *Ctx.StopToken, [&] { return ScriptObjects::InvokePublished(o, Name, values); }));
    }
    if (Read)
        Fail(QStringLiteral("Unknown property '%1' of class %2").arg(Name, ClassNameOf(o)), "EPropertyError");
    Fail(QStringLiteral("Unknown method '%1' of class %2").arg(Name, ClassNameOf(o)), "EPropertyError");
}

// Makes f the current frame for as long as a routine body runs and restores the caller's frame on
// return or exception. Both checks come before the first change: if the constructor throws, its
// destructor does not run, so nothing may need undoing by then.
struct DepthGuard
{
    RunContext &Ctx;
    Frame *Saved;
    DepthGuard(RunContext &c, Frame *f) : Ctx(c), Saved(c.Current)
    {
        Ctx.CheckStack();
        if (Ctx.Depth >= kMaxDepth)
            StackOverflow();
        ++Ctx.Depth;
        Ctx.Current = f;
    }
    ~DepthGuard()
    {
        Ctx.Current = Saved;
        --Ctx.Depth;
    }
};

// Keeps the handled error on top of Ctx.Handled while a handler runs, where a bare raise finds it.
// Nested handlers stack up, and leaving the inner one brings the outer error back.
struct HandlingGuard
{
    RunContext &Ctx;
    HandlingGuard(RunContext &c, const ScriptRaised &e) : Ctx(c) { Ctx.Handled.push_back({e.Error, e.Line, e.Col}); }
    ~HandlingGuard() { Ctx.Handled.pop_back(); }
};

inline bool Truth(const TScriptValue &v) { return v.IsBoolean() ? v.RawBool() : v.ToBool(); }

} // namespace

// Expects a result that is not finite: NaN becomes EInvalidOp and an infinity EOverflow.
void FloatFault(double Result)
{
    if (std::isnan(Result))
        Fail(QStringLiteral("Invalid floating point operation"), "EInvalidOp");
    Fail(QStringLiteral("Floating point overflow"), "EOverflow");
}

double FloatPower(double X, double Y)
{
    // Tested first because pow answers infinity here, which would be reported as an overflow
    // instead of a division by zero.
    if (X == 0 && Y < 0)
        Fail(QStringLiteral("Floating point division by zero"), "EZeroDivide");
    const double r = std::pow(X, Y);
    // Finite operands must give a finite result: -8 to the power 0.5 is NaN and raises EInvalidOp,
    // 10 to the power 400 is infinite and raises EOverflow. Operands that are infinite or NaN
    // already let the result through.
    if (!std::isfinite(r) && std::isfinite(X) && std::isfinite(Y))
        FloatFault(r);
    return r;
}

void StackOverflow() { Fail(QStringLiteral("Stack overflow: calls nested too deeply"), "EStackOverflow"); }

// The lowest stack address a script may use on this thread, worked out on the first call and kept
// per thread. A null result means the stack bounds could not be read.
const char *ThreadStackLimit()
{
    thread_local const char *const limit = []() -> const char * {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0)
            return nullptr;
        void *low = nullptr;
        size_t size = 0;
        const bool known = pthread_attr_getstack(&attr, &low, &size) == 0 && low && size;
        pthread_attr_destroy(&attr);
        if (!known)
            return nullptr;
        // A quarter of a small stack, 256 KB of a large one: room for the host's own calls
        // (a binding's handler, the dispatcher, formatting a message) and for raising the error.
        // Measured from here, not from the top of the mapping: the thread's static TLS lives
        // there and can take much of a small stack (a sanitizer's thread state does).
        const char *here = static_cast<const char *>(__builtin_frame_address(0));
        const char *bottom = static_cast<const char *>(low);
        const size_t room = here > bottom ? size_t(here - bottom) : 0;
        // With 64 KB left the reserve is 16 KB; with 8 MB left a quarter would be 2 MB, so the cap
        // of 256 KB applies.
        const size_t reserve = std::min<size_t>(room / 4, 256 * 1024);
        return static_cast<const char *>(low) + reserve;
    }();
    return limit;
}

// Turns the exception being handled into the form the program sees. It must be called inside a
// catch block, because it rethrows to find the type. ScriptStopped matches none of the clauses and
// passes through.
ScriptRaised CurrentError(const RunContext &Ctx)
{
    // Foreign exceptions get the position of the statement that was last marked in Ctx.Where, or
    // 0:0 before the first one.
    const int line = Ctx.Where ? Ctx.Where->Line : 0;
    const int col = Ctx.Where ? Ctx.Where->Col : 0;
    auto make = [&](const QString &cls, const QString &msg) {
        return ScriptRaised{TScriptValue::MakeError(cls, msg), line, col};
    };
    try {
        throw;
    } catch (const ScriptRaised &r) {
        // An error that is already in script form keeps the position of its first raise, however
        // many try blocks it crosses.
        return r;
    } catch (const EScriptError &e) {
        return make(e.ClassName(), e.Message());
    } catch (const EConvertError &e) {
        return make(QStringLiteral("EConvertError"), e.Message());
    } catch (const EVariantError &e) {
        return make(QStringLiteral("EVariantError"), e.Message());
    } catch (const EMathError &e) {
        // The program names the kinds of arithmetic failure apart.
        if (e.Message() == QLatin1String("Division by zero"))
            return make(QStringLiteral("EDivByZero"), e.Message());
        if (e.Message() == QLatin1String("Floating point division by zero"))
            return make(QStringLiteral("EZeroDivide"), e.Message());
        if (e.Message() == QLatin1String("Invalid floating point operation"))
            return make(QStringLiteral("EInvalidOp"), e.Message());
        return make(QStringLiteral("EMathError"), e.Message());
    } catch (const EPropertyError &e) {
        return make(QStringLiteral("EPropertyError"), e.Message());
    } catch (const EListError &e) {
        return make(QStringLiteral("EListError"), e.Message());
    } catch (const EComponentError &e) {
        return make(QStringLiteral("EComponentError"), e.Message());
    } catch (const Exception &e) {
        return make(QStringLiteral("Exception"), e.Message());
    } catch (const std::bad_alloc &) {
        return make(QStringLiteral("EOutOfMemory"), QStringLiteral("Out of memory"));
    } catch (const std::exception &e) {
        return make(QStringLiteral("Exception"), QString::fromLocal8Bit(e.what()));
    }
}

// Converts v to a declared type and takes over its content. A value that already has the type is
// moved through unchanged; Variant and Object slots accept what they are given without a check.
TScriptValue Coerce(VarType Type, TScriptValue &&v)
{
    switch (Type) {
    case VarType::Variant:
    case VarType::Object: return std::move(v);
    case VarType::Integer: return v.IsInteger() ? std::move(v) : TScriptValue(v.ToInt());
    case VarType::IntegerTrunc: {
        if (v.kind() == TScriptValue::vkFloat || v.kind() == TScriptValue::vkDate) {
            const double t = std::trunc(v.RawFloat());
            // Cuts towards zero: 2.9 gives 2 and -2.9 gives -2. The upper bound is exclusive
            // because 2^63 does not fit in qint64, and casting such a double is undefined. NaN
            // fails both comparisons and so reaches ToInt as well.
            if (t >= -0x1p63 && t < 0x1p63)
                return TScriptValue(qint64(t));
        }
        return v.IsInteger() ? std::move(v) : TScriptValue(v.ToInt()); // out of range: its error
    }
    case VarType::Float: return v.kind() == TScriptValue::vkFloat ? std::move(v) : TScriptValue(v.ToFloat());
    case VarType::String: return v.IsString() ? std::move(v) : TScriptValue(v.ToString());
    case VarType::Boolean: return v.IsBoolean() ? std::move(v) : TScriptValue(v.ToBool());
    case VarType::Date: {
        if (v.kind() == TScriptValue::vkDate)
            return std::move(v);
        // Text is parsed as a date; other values are taken as the date's floating-point number.
        if (v.IsString())
            return TScriptValue::MakeDate(VarToDateTime(v.ToVariant()).Value);
        return TScriptValue::MakeDate(v.ToFloat());
    }
    }
    return std::move(v);
}

TScriptValue ArraySlot(const ArraySpec &Spec) { return MakeArrayValue(Spec, 0); }

// Everything beyond the interpreter's fast paths follows the run-time's variant rules.
TScriptValue BinaryOp(Op o, const TScriptValue &a, const TScriptValue &b)
{
    // Comparisons leave before CheckOperand, which would refuse the objects that Compare accepts
    // for Eq and Ne.
    switch (o) {
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge: return Compare(o, a, b);
    default: break;
    }
    // Joins the text of both sides whatever their kinds, so 1 and 2 give "12" here where Add would
    // give 3.
    if (o == Op::Concat)
        return a.ToString() + b.ToString();
    CheckOperand(a);
    CheckOperand(b);
    if (o == Op::Power) {
        // Null on either side makes the power Null, because ToFloat has no number for it.
        if (a.IsNull() || b.IsNull())
            return TScriptValue::MakeNull();
        return FloatPower(a.ToFloat(), b.ToFloat());
    }
    const QVariant x = a.ToVariant(), y = b.ToVariant();
    switch (o) {
    // The first four operators can yield a float, so their results pass through Finite; the
    // integer and bit operators below need no such check.
    case Op::Add: return Finite(Back(VarAdd(x, y)), a, b);
    case Op::Sub: return Finite(Back(VarSub(x, y)), a, b);
    case Op::Mul: return Finite(Back(VarMul(x, y)), a, b);
    case Op::Divide: return Finite(Back(VarDiv(x, y)), a, b);
    case Op::IntDiv: return Back(VarIntDiv(x, y));
    case Op::Mod: return Back(VarMod(x, y));
    case Op::Shl: return Back(VarShl(x, y));
    case Op::Shr: return Back(VarShr(x, y));
    case Op::Sar: return Back(VarSar(x, y));
    case Op::And: return Back(VarAnd(x, y));
    case Op::Or: return Back(VarOr(x, y));
    case Op::Xor: return Back(VarXor(x, y));
    default: InvalidOperation();
    }
}

TScriptValue UnaryOp(Op o, const TScriptValue &a)
{
    CheckOperand(a);
    switch (o) {
    case Op::Not: return Back(VarNot(a.ToVariant()));
    case Op::Neg: return Back(VarNeg(a.ToVariant()));
    // What remains is unary plus. Numbers and Null stay as they are, and other values are added to
    // 0 so that the variant rules convert or refuse them.
    default: return a.IsNumeric() || a.IsNull() ? a : Back(VarAdd(QVariant(0), a.ToVariant()));
    }
}

// The default for expressions that name no storage; those that can stand on the left of an
// assignment override it.
void Expr::Store(RunContext &, TScriptValue &&) const { Fail(QStringLiteral("Left side cannot be assigned to")); }

// Stores by value: an array is copied first, so two variables do not share items after an
// assignment. HasType spares the conversion when the value already fits the declared type.
void VarExpr::Store(RunContext &Ctx, TScriptValue &&Value) const
{
    TScriptValue *p = Slot(Ctx);
    if (Value.kind() == TScriptValue::vkArray)
        *p = Value.Copied();
    else if (HasType(Type, Value))
        *p = std::move(Value);
    else
        *p = Coerce(Type, std::move(Value));
}

// Notes which operands are constants or plain variables, so that Eval and Test can refer to the
// stored value instead of copying it.
void BinaryExpr::Plain()
{
    const auto *lc = dynamic_cast<const ConstExpr *>(L.get());
    const auto *rc = dynamic_cast<const ConstExpr *>(R.get());
    LVar = dynamic_cast<const VarExpr *>(L.get());
    RVar = dynamic_cast<const VarExpr *>(R.get());
    LConst = lc ? &lc->Value : nullptr;
    RConst = rc ? &rc->Value : nullptr;
    // The left variable may be used in place only if reading the right side runs no program code.
    // In x + f(), f may change x, so x has to be copied before the call.
    if (!RConst && !RVar)
        LVar = nullptr;
}

bool Expr::Test(RunContext &Ctx) const { return Truth(Eval(Ctx)); }

namespace {
// Integer arithmetic and comparisons whose result stays in 64 bits; false where the general
// rules decide (overflow, division by 0 or -1, other operators).
[[gnu::always_inline]] inline bool IntegerOp(Op O, qint64 x, qint64 y, TScriptValue &Out)
{
    qint64 r;
    switch (O) {
    case Op::Add: if (__builtin_add_overflow(x, y, &r)) return false; Out = TScriptValue(r); return true;
    case Op::Sub: if (__builtin_sub_overflow(x, y, &r)) return false; Out = TScriptValue(r); return true;
    case Op::Mul: if (__builtin_mul_overflow(x, y, &r)) return false; Out = TScriptValue(r); return true;
    // A divisor of -1 is left to the general rules because the lowest 64-bit integer divided by -1
    // does not fit. Otherwise the quotient is cut towards zero: -7 and 2 give -3, and Mod gives
    // -1.
    case Op::IntDiv: if (y == 0 || y == -1) return false; Out = TScriptValue(x / y); return true;
    case Op::Mod: if (y == 0 || y == -1) return false; Out = TScriptValue(x % y); return true;
    case Op::Eq: Out = TScriptValue(x == y); return true;
    case Op::Ne: Out = TScriptValue(x != y); return true;
    case Op::Lt: Out = TScriptValue(x < y); return true;
    case Op::Gt: Out = TScriptValue(x > y); return true;
    case Op::Le: Out = TScriptValue(x <= y); return true;
    case Op::Ge: Out = TScriptValue(x >= y); return true;
    default: return false;
    }
}
} // namespace

TScriptValue BinaryExpr::Eval(RunContext &Ctx) const
{
    Ctx.CheckStack();
    // These hold operands that had to be computed. They are declared outside the choice below so
    // that the references a and b stay valid until the end.
    TScriptValue heldL, heldR;
    const TScriptValue &a = LConst ? *LConst : LVar ? *LVar->Slot(Ctx) : (heldL = L->Eval(Ctx));
    const TScriptValue &b = RConst ? *RConst : RVar ? *RVar->Slot(Ctx) : (heldR = R->Eval(Ctx));
    TScriptValue r;
    // The common integer case is settled without a variant. When IntegerOp declines, Apply starts
    // again from the same operands, so neither side is evaluated twice.
    if (a.IsInteger() && b.IsInteger() && IntegerOp(O, a.RawInt(), b.RawInt(), r))
        return r;
    return Apply(a, b);
}

// The same operand access as Eval, but an integer comparison gives a plain bool without building a
// script value. Loop and if conditions take this way.
bool BinaryExpr::Test(RunContext &Ctx) const
{
    Ctx.CheckStack();
    TScriptValue heldL, heldR;
    const TScriptValue &a = LConst ? *LConst : LVar ? *LVar->Slot(Ctx) : (heldL = L->Eval(Ctx));
    const TScriptValue &b = RConst ? *RConst : RVar ? *RVar->Slot(Ctx) : (heldR = R->Eval(Ctx));
    if (a.IsInteger() && b.IsInteger()) {
        const qint64 x = a.RawInt(), y = b.RawInt();
        switch (O) {
        case Op::Eq: return x == y;
        case Op::Ne: return x != y;
        case Op::Lt: return x < y;
        case Op::Gt: return x > y;
        case Op::Le: return x <= y;
        case Op::Ge: return x >= y;
        default: break;
        }
    }
    return Truth(Apply(a, b));
}

// Tries pairs of equal kind first: integers, floats, then strings. Mixed kinds, and whatever a
// quick path cannot finish, go to BinaryOp, which also raises the errors.
TScriptValue BinaryExpr::Apply(const TScriptValue &a, const TScriptValue &b) const
{
    if (a.IsInteger() && b.IsInteger()) {
        TScriptValue r;
        if (IntegerOp(O, a.RawInt(), b.RawInt(), r))
            return r;
    } else if (a.kind() == TScriptValue::vkFloat && b.kind() == TScriptValue::vkFloat) {
        const double x = a.RawFloat(), y = b.RawFloat();
        double r;
        switch (O) {
        case Op::Add: r = x + y; break;
        case Op::Sub: r = x - y; break;
        case Op::Mul: r = x * y; break;
        // A zero divisor and operators not listed here yield NaN on purpose: the finite test below
        // then fails and BinaryOp decides.
        case Op::Divide: r = y != 0 ? x / y : kNaN; break;
        default: r = kNaN; break;
        }
        if (std::isfinite(r)) [[likely]]
            return r;
        // the rules and errors of the slow path
    } else if (a.IsString() && b.IsString()) {
        // Strings compare case-sensitively. Add needs no comparison, so its cost is avoided.
        const int c = O == Op::Add ? 0 : QString::compare(a.RawString(), b.RawString(), Qt::CaseSensitive);
        switch (O) {
        case Op::Add: return a.RawString() + b.RawString();
        case Op::Eq: return c == 0;
        case Op::Ne: return c != 0;
        case Op::Lt: return c < 0;
        case Op::Gt: return c > 0;
        case Op::Le: return c <= 0;
        case Op::Ge: return c >= 0;
        default: break;
        }
    }
    return BinaryOp(O, a, b);
}

TScriptValue LogicExpr::Eval(RunContext &Ctx) const
{
    Ctx.CheckStack();
    const TScriptValue a = L->Eval(Ctx);
    // Only a boolean left side may settle the result early: False for "and", True for "or". With
    // another kind, such as integers used bitwise, the right side is needed and both go to the
    // variant operator.
    if (a.IsBoolean()) {
        if (IsAnd && !a.RawBool())
            return false;
        if (!IsAnd && a.RawBool())
            return true;
    }
    return BinaryOp(IsAnd ? Op::And : Op::Or, a, R->Eval(Ctx));
}

// Unlike LogicExpr, each side is tested for truth, so the result is a plain boolean and the right
// side runs just when the left has not settled it.
TScriptValue BoolLogicExpr::Eval(RunContext &Ctx) const
{
    Ctx.CheckStack();
    const bool a = L->Test(Ctx);
    if (IsAnd ? !a : a)
        return a;
    return R->Test(Ctx);
}

TScriptValue BoolNotExpr::Eval(RunContext &Ctx) const
{
    Ctx.CheckStack();
    return !E->Test(Ctx);
}

TScriptValue ConditionalExpr::Eval(RunContext &Ctx) const
{
    Ctx.CheckStack();
    return Cond->Test(Ctx) ? Then->Eval(Ctx) : Else->Eval(Ctx);
}

// Builds an array from the elements in written order: [1, 3..5] becomes 1, 3, 4, 5. Single
// elements keep their kind, range ends are converted to integers, and a range whose end lies below
// its start adds nothing.
TScriptValue SetExpr::Eval(RunContext &Ctx) const
{
    Ctx.CheckStack();
    auto arr = std::make_shared<TScriptArray>();
    for (const SetElement &e : Elements) {
        if (!e.Hi) {
            arr->Items.push_back(e.Lo->Eval(Ctx));
            continue;
        }
        const qint64 lo = e.Lo->Eval(Ctx).ToInt(), hi = e.Hi->Eval(Ctx).ToInt();
        // A difference of 65535, that is 65536 elements, is still allowed for one range; the limit
        // keeps a short expression from filling the memory.
        if (hi - lo >= 65536)
            Fail(QStringLiteral("Set range too large"), "ERangeError");
        for (qint64 v = lo; v <= hi; ++v)
            arr->Items.emplace_back(v);
    }
    return TScriptValue::MakeArray(std::move(arr));
}

TScriptValue InExpr::Eval(RunContext &Ctx) const
{
    Ctx.CheckStack();
    const TScriptValue v = L->Eval(Ctx);
    // A set written in place is tested element by element without building the array, and stops at
    // the first hit. Its ranges are compared by their ends, so 2.5 lies in [1..3] here, while an
    // array built from the same set would hold 1, 2 and 3.
    if (auto *set = dynamic_cast<const SetExpr *>(R.get())) {
        for (const SetElement &e : set->Elements) {
            if (e.Hi ? InRange(v, e.Lo->Eval(Ctx), e.Hi->Eval(Ctx)) : ValuesEqual(v, e.Lo->Eval(Ctx)))
                return true;
        }
        return false;
    }
    // For a set held in a variable, the elements are compared one by one; a right side that is no
    // array is an error.
    const TScriptValue r = R->Eval(Ctx);
    const TScriptArray *arr = r.Array();
    if (!arr)
        Fail(QStringLiteral("'in' needs a set or an array on its right"));
    for (const TScriptValue &item : arr->Items)
        if (ValuesEqual(v, item))
            return true;
    return false;
}

namespace {
// Maps a script index to a position in Items. With Low 5 and three items, indexes 5 to 7 give
// positions 0 to 2, and 4 or 8 raise ERangeError.
size_t ArrayIndex(const TScriptArray &arr, qint64 i)
{
    const qint64 k = i - arr.Low;
    if (k < 0 || k >= qint64(arr.Items.size()))
        Fail(QStringLiteral("Index %1 out of bounds").arg(i), "ERangeError");
    return size_t(k);
}

// With base 1 a string of three characters accepts 1 to 3. An empty string has no valid index.
qsizetype StringIndex(const QString &s, qint64 i, int base)
{
    if (i < base || i - base >= s.size())
        Fail(QStringLiteral("Index %1 out of bounds").arg(i), "ERangeError");
    return qsizetype(i - base);
}
} // namespace

// Reads an array item, or one character of a string as a string of length one. The base is
// evaluated before the index.
TScriptValue IndexExpr::Eval(RunContext &Ctx) const
{
    Ctx.CheckStack();
    const TScriptValue b = Base->Eval(Ctx);
    const qint64 i = Index->Eval(Ctx).ToInt();
    if (const TScriptArray *arr = b.Array())
        return arr->Items[ArrayIndex(*arr, i)];
    if (b.IsString())
        return QString(b.RawString()[StringIndex(b.RawString(), i, StringBase)]);
    Fail(QStringLiteral("Array or string required before '['"));
}

TScriptValue *IndexExpr::Address(RunContext &Ctx) const
{
    TScriptValue *p = Base->Address(Ctx);
    // A null result means that the element has no address: the base is no stored value, or it is a
    // string. Callers then raise an error or take the Eval and Store route.
    if (!p || !p->Array())
        return nullptr;
    TScriptArray *arr = p->Array();
    return &arr->Items[ArrayIndex(*arr, Index->Eval(Ctx).ToInt())];
}

void IndexExpr::Store(RunContext &Ctx, TScriptValue &&Value) const
{
    TScriptValue *p = Base->Address(Ctx);
    if (!p)
        Fail(QStringLiteral("Left side cannot be assigned to"));
    const qint64 i = Index->Eval(Ctx).ToInt();
    if (TScriptArray *arr = p->Array()) {
        TScriptValue &item = arr->Items[ArrayIndex(*arr, i)];
        if (Value.kind() != TScriptValue::vkArray) {
            item = std::move(Value);
            return;
        }
        // The element lies as many levels deep as the target has indexes: the array it goes to
        // must not nest deeper than an array may.
        int levels = 0;
        // The copy is made before the item is replaced, so that storing an array into one of its
        // own elements cannot make it contain itself.
        TScriptValue copy = Value.Copied(&levels);
        for (const IndexExpr *ix = this; ix; ix = dynamic_cast<const IndexExpr *>(ix->Base.get()))
            ++levels;
        if (levels > TScriptArray::MaxDepth)
            TScriptValue::NestedTooDeeply();
        item = std::move(copy);
        return;
    }
    if (p->IsString()) {
        const QString c = Value.ToString();
        if (c.size() != 1)
            Fail(QStringLiteral("A character is needed, not '%1'").arg(c));
        // One character is replaced in a copy of the text, which is then put back as a whole. An
        // index past the end raises an error and does not lengthen the string.
        QString s = p->RawString();
        s[StringIndex(s, i, StringBase)] = c[0];
        *p = TScriptValue(std::move(s));
        return;
    }
    Fail(QStringLiteral("Array or string required before '['"));
}

// Looks the property up once and remembers it until an object of another class arrives. The other
// cached fields belong to the same class, so this must be called for the object before CachedRead,
// CachedWrite or CachedIndex is used. An unknown name is cached as well, as an invalid property.
const ScriptObjects::TPropertyRef &MemberExpr::Property(QObject *Obj) const
{
    const QMetaObject *mo = Obj->metaObject();
    if (mo != CachedClass) {
        CachedProp = ScriptObjects::FindProperty(mo, Name);
        CachedIndex = CachedProp.IsValid() ? CachedProp.MetaProperty().propertyIndex() : -1;
        CachedRead = ScriptObjects::DirectReadType(CachedProp);
        CachedWrite = ScriptObjects::DirectWriteType(CachedProp);
        CachedClass = mo;
    }
    return CachedProp;
}

namespace {

// A property of the member's cached class, read and written straight where its type allows.
TScriptValue ReadProperty(const MemberExpr &M, RunContext &Ctx, QObject *o)
{
    using D = ScriptObjects::TDirectType;
    // The getter writes into a local variable of the property's exact type. That works across
    // threads because OnObjectThread returns after the call has ended.
    auto read = [&](auto &value) {
        ScriptObjects::OnObjectThread(o, *Ctx.StopToken, [&] { ScriptObjects::ReadDirect(o, M.CachedIndex, &value); });
    };
    switch (M.CachedRead) {
    // Starts from zero and widens to 64 bits, the one integer size of script values.
    case D::Int: { int v = 0; read(v); return qint64(v); }
    case D::LongLong: { qint64 v = 0; read(v); return v; }
    case D::Double: { double v = 0; read(v); return v; }
    case D::Bool: { bool v = false; read(v); return v; }
    case D::String: { QString v; read(v); return std::move(v); }
    case D::Object: { QObject *v = nullptr; read(v); return TScriptValue::MakeObject(v); }
    case D::None: break;
    }
    return TScriptValue::FromVariant(
        ScriptObjects::OnObjectThread(o, *Ctx.StopToken, [&] { return ScriptObjects::Read(o, M.CachedProp); }));
}

void WriteProperty(const MemberExpr &M, RunContext &Ctx, QObject *o, const TScriptValue &v)
{
    using D = ScriptObjects::TDirectType;
    // The value is taken by copy because the meta-call needs the address of a variable of the
    // property's own type.
    auto write = [&](auto value) {
        ScriptObjects::OnObjectThread(o, *Ctx.StopToken, [&] { ScriptObjects::WriteDirect(o, M.CachedIndex, &value); });
    };
    // Values of the property's own kind; everything else converts as Rtti.h says.
    switch (M.CachedWrite) {
    case D::Int:
        // Values outside the range of int leave the direct path: a plain cast would turn
        // 3000000000 into -1294967296 without an error.
        if (v.IsInteger() && v.RawInt() >= std::numeric_limits<int>::min() && v.RawInt() <= std::numeric_limits<int>::max())
            return write(int(v.RawInt()));
        break;
    case D::LongLong:
        if (v.IsInteger())
            return write(v.RawInt());
        break;
    case D::Double:
        if (v.kind() == TScriptValue::vkFloat)
            return write(v.RawFloat());
        // An integer is the one value converted on a direct path, since a Double property often
        // gets whole numbers.
        if (v.IsInteger())
            return write(double(v.RawInt()));
        break;
    case D::Bool:
        if (v.IsBoolean())
            return write(v.RawBool());
        break;
    case D::String:
        if (v.IsString())
            return write(v.RawString());
        break;
    default: break;
    }
    // Converted to a variant before the hand-over, so that only the write itself runs on the
    // object's thread.
    const QVariant q = v.ToVariant();
    ScriptObjects::OnObjectThread(o, *Ctx.StopToken, [&] { ScriptObjects::Write(o, M.CachedProp, q); });
}

[[noreturn]] void UnknownProperty(const QString &Name, const QObject *o)
{
    Fail(QStringLiteral("Unknown property '%1' of class %2").arg(Name, ClassNameOf(o)), "EPropertyError");
}

// Exception must hold an error value, as it is not tested again here. The program can read just
// its Message and ClassName, in any letter case.
TScriptValue ExceptionMember(const TScriptValue &Exception, const QString &Name, const QString &Upper)
{
    const TScriptErrorInfo *e = Exception.Error();
    if (Upper == QLatin1String("MESSAGE"))
        return e->Message;
    if (Upper == QLatin1String("CLASSNAME"))
        return e->ClassName;
    Fail(QStringLiteral("Exceptions have no member '%1'").arg(Name));
}

} // namespace

// Evaluates the base of a member access. Stored offers a look at the value in place; when there is
// none, the expression is evaluated into held.
QObject *Expr::EvalObject(RunContext &Ctx, const QString &Member, TScriptValue *Exception) const
{
    TScriptValue held;
    const TScriptValue *v = Stored(Ctx);
    if (!v) {
        held = Eval(Ctx);
        v = &held;
    }
    // With Exception given, a null result means that the base is an exception, now copied there; a
    // nil object raises instead. Callers that pass nullptr accept objects only, so an exception
    // value fails in ObjectOf.
    if (Exception && v->Error()) {
        *Exception = *v;
        return nullptr;
    }
    return ObjectOf(*v, Member);
}

TScriptValue MemberExpr::ReadFrom(RunContext &Ctx, QObject *Obj) const
{
    if (!Property(Obj).IsValid())
        UnknownProperty(Name, Obj);
    return ReadProperty(*this, Ctx, Obj);
}

void MemberExpr::WriteTo(RunContext &Ctx, QObject *Obj, TScriptValue &&Value) const
{
    if (!Property(Obj).IsValid())
        UnknownProperty(Name, Obj);
    WriteProperty(*this, Ctx, Obj, Value);
}

// A name that is no property is tried as a method without arguments, which lets a program write
// Obj.Name for a call. ReadFrom lacks this second try because its callers also write the property.
TScriptValue MemberExpr::ReadMember(RunContext &Ctx, QObject *Obj) const
{
    if (Property(Obj).IsValid())
        return ReadProperty(*this, Ctx, Obj);
    static const std::vector<ExprPtr> noArgs;
    return InvokeMember(Ctx, Obj, Name, Upper, noArgs, true);
}

// Resolves one link of a chain such as A.B.C without making a script value for the object in
// between. Name is what is read here, and Member is the next link, which a nil error has to
// mention.
QObject *MemberExpr::EvalObject(RunContext &Ctx, const QString &Member, TScriptValue *) const
{
    Ctx.CheckStack();
    TScriptValue exception;
    QObject *o = Base->EvalObject(Ctx, Name, &exception);
    if (!o)
        return ObjectOf(ExceptionMember(exception, Name, Upper), Member);
    // CachedRead is valid at this point because Property has just been called for o; the order of
    // the two conditions matters.
    if (Property(o).IsValid() && CachedRead == ScriptObjects::TDirectType::Object) {
        QObject *v = nullptr;
        ScriptObjects::OnObjectThread(o, *Ctx.StopToken, [&] { ScriptObjects::ReadDirect(o, CachedIndex, &v); });
        if (!v)
            return ObjectOf(TScriptValue::MakeObject(nullptr), Member); // nil: its error
        return v;
    }
    return ObjectOf(ReadMember(Ctx, o), Member);
}

// Carries out compound assignment, increment and decrement. The operand is evaluated before the
// target is reached, and a missing one counts as 1. With old value 5, ++x yields 6 and x++ yields
// 5, while x is 6 in both cases.
TScriptValue UpdateExpr::Eval(RunContext &Ctx) const
{
    Ctx.CheckStack();
    const TScriptValue rhs = Value ? Value->Eval(Ctx) : TScriptValue(qint64(1));
    auto apply = [&](const TScriptValue &old) -> TScriptValue {
        qint64 r;
        if (old.IsInteger() && rhs.IsInteger()) {
            if (O == Op::Add && !__builtin_add_overflow(old.RawInt(), rhs.RawInt(), &r))
                return r;
            if (O == Op::Sub && !__builtin_sub_overflow(old.RawInt(), rhs.RawInt(), &r))
                return r;
        }
        // Integer overflow and other kinds or operators end up here, under the same rules as a
        // written-out expression.
        return BinaryOp(O, old, rhs);
    };
    switch (Kind) {
    case TargetKind::Variable: {
        const auto *v = static_cast<const VarExpr *>(Target.get());
        TScriptValue *slot = v->Slot(Ctx);
        qint64 r;
        // An integer slot holds an integer whatever its declared type: count in place.
        if (slot->IsInteger() && rhs.IsInteger() && (O == Op::Add || O == Op::Sub)
            && !(O == Op::Add ? __builtin_add_overflow(slot->RawInt(), rhs.RawInt(), &r)
                              : __builtin_sub_overflow(slot->RawInt(), rhs.RawInt(), &r))) {
            const qint64 before = slot->RawInt();
            *slot = TScriptValue(r);
            return Prefix ? r : before;
        }
        TScriptValue old = *slot;
        TScriptValue now = apply(old);
        // The new value is stored as a copy because the original may still be the result; Store
        // converts the copy to the variable's type.
        v->Store(Ctx, TScriptValue(now));
        return Prefix ? now : old;
    }
    case TargetKind::Member: {
        const auto *m = static_cast<const MemberExpr *>(Target.get());
        // The object is worked out once and used for both reading and writing, so a call in the
        // base runs a single time.
        QObject *o = m->Base->EvalObject(Ctx, m->Name, nullptr);
        TScriptValue old = m->ReadFrom(Ctx, o);
        TScriptValue now = apply(old);
        m->WriteTo(Ctx, o, TScriptValue(now));
        return Prefix ? now : old;
    }
    case TargetKind::Element:
        if (TScriptValue *p = Target->Address(Ctx)) {
            TScriptValue old = *p;
            TScriptValue now = apply(old); // values only: nothing runs that could move the element
            *p = now.Copied();
            return Prefix ? now : old;
        }
        break;
    }
    // A character of a string has no address, so it is read with Eval and put back with Store.
    TScriptValue old = Target->Eval(Ctx);
    TScriptValue now = apply(old);
    Target->Store(Ctx, TScriptValue(now));
    return Prefix ? now : old;
}

TScriptValue MemberExpr::Eval(RunContext &Ctx) const
{
    Ctx.CheckStack();
    TScriptValue exception;
    QObject *o = Base->EvalObject(Ctx, Name, &exception);
    if (!o)
        return ExceptionMember(exception, Name, Upper);
    return ReadMember(Ctx, o);
}

void MemberExpr::Store(RunContext &Ctx, TScriptValue &&Value) const
{
    // The value was computed before the base object is looked up. Passing no Exception makes an
    // assignment to a member of an exception fail.
    WriteTo(Ctx, Base->EvalObject(Ctx, Name, nullptr), std::move(Value));
}

TScriptValue MethodCallExpr::Eval(RunContext &Ctx) const
{
    // The object is found before the arguments are evaluated, so a nil object raises before any
    // argument runs.
    QObject *o = Base->EvalObject(Ctx, Name, nullptr);
    return InvokeMember(Ctx, o, Name, Upper, Args);
}

namespace {

// The slots and `var` references of one call: on the native stack for the usual small routine.
struct FrameStorage
{
    static constexpr int kLocal = 8;
    // Raw memory: a slot becomes a TScriptValue only when the constructor makes it, so a routine
    // with two slots does not pay for eight.
    alignas(TScriptValue) unsigned char LocalSlots[kLocal * sizeof(TScriptValue)];
    TScriptValue *LocalRefs[kLocal];
    std::unique_ptr<TScriptValue[]> HeapSlots;
    std::unique_ptr<TScriptValue *[]> HeapRefs;
    TScriptValue *Slots;
    TScriptValue **Refs = LocalRefs;
    int LocalCount = 0; // slots made in LocalSlots

    explicit FrameStorage(const Routine &Target)
    {
        // Up to 8 slots stay on the stack; a ninth moves the whole set to the heap. LocalCount
        // then stays 0, which tells the destructor that there is nothing to destroy in LocalSlots.
        if (Target.SlotCount > kLocal) {
            HeapSlots.reset(new TScriptValue[size_t(Target.SlotCount)]);
            Slots = HeapSlots.get();
        } else {
            // only the slots the routine has
            Slots = reinterpret_cast<TScriptValue *>(LocalSlots);
            for (; LocalCount < Target.SlotCount; ++LocalCount)
                new (&Slots[LocalCount]) TScriptValue();
        }
        if (Target.RefCount > kLocal) {
            HeapRefs.reset(new TScriptValue *[size_t(Target.RefCount)]);
            Refs = HeapRefs.get();
        }
    }
    ~FrameStorage() { std::destroy_n(Slots, LocalCount); }
    FrameStorage(const FrameStorage &) = delete;
    FrameStorage &operator=(const FrameStorage &) = delete;
};

// A value parameter takes its argument converted to its type; an array is copied.
inline void BindValue(TScriptValue &Slot, const ParamInfo &P, TScriptValue &&Value)
{
    // Arrays are told apart first, so that changes the routine makes to its parameter do not reach
    // the caller's array.
    if (Value.kind() == TScriptValue::vkArray)
        Slot = Value.Copied();
    else if (HasType(P.Type, Value))
        Slot = std::move(Value);
    else
        Slot = Coerce(P.Type, std::move(Value));
}

// Runs Target in a frame whose parameters are bound.
TScriptValue RunFrame(RunContext &Ctx, const Routine &Target, Frame *Outer, TScriptValue *Slots, TScriptValue **Refs)
{
    // Gives the listed slots their starting values on each call, so nothing is left over from an
    // earlier call. This comes before the body but after the parameters.
    for (const SlotInit &init : Target.Inits)
        InitSlot(Slots[init.Index], init);
    Frame frame{Slots, Refs, Outer};
    {
        DepthGuard guard(Ctx, &frame);
        // The Flow result is dropped: an Exit that travelled up through the body has done its work
        // once the routine ends.
        Target.Body->Exec(Ctx);
    }
    // The result is moved out because the slots are destroyed with the caller's FrameStorage. A
    // routine without a result slot returns an empty value.
    return Target.ResultSlot >= 0 ? std::move(Slots[Target.ResultSlot]) : TScriptValue();
}

} // namespace

// Entry for callers that have the arguments ready. Values and Refs are indexed by parameter
// position, while p.Index is the place in the frame. Values are moved from and must not be used
// afterwards; the caller sees to the argument count.
TScriptValue CallRoutine(RunContext &Ctx, const Routine &Target, Frame *Outer, TScriptValue *Values, TScriptValue **Refs)
{
    FrameStorage frame(Target);
    for (size_t i = 0; i < Target.Params.size(); ++i) {
        const ParamInfo &p = Target.Params[i];
        if (p.ByRef)
            frame.Refs[p.Index] = Refs[i];
        else
            BindValue(frame.Slots[p.Index], p, std::move(Values[i]));
    }
    return RunFrame(Ctx, Target, Outer, frame.Slots, frame.Refs);
}

TScriptValue CallExpr::Eval(RunContext &Ctx) const
{
    Ctx.CheckStack();
    Ctx.CheckStop();
    const Routine &r = *Target;
    // The arguments go straight into the callee's slots, evaluated in the caller's frame.
    FrameStorage frame(r);
    for (size_t i = 0; i < Args.size(); ++i) {
        const ParamInfo &p = r.Params[i];
        if (p.ByRef) {
            TScriptValue *ref = Args[i]->Address(Ctx);
            if (!ref)
                Fail(QStringLiteral("Variable required for argument %1 of %2").arg(i + 1).arg(r.Name));
            frame.Refs[p.Index] = ref;
        } else {
            BindValue(frame.Slots[p.Index], p, Args[i]->Eval(Ctx));
        }
    }
    // Finds the frame the callee is nested in. With 0 hops that is the current frame, for a
    // routine declared directly inside the caller; with 1 it is the caller's own outer frame, as
    // when a routine calls itself.
    Frame *outer = Ctx.Current;
    for (int h = Hops; h > 0; --h)
        outer = outer->Outer;
    return RunFrame(Ctx, r, outer, frame.Slots, frame.Refs);
}

// Calls a built-in function with one pointer per argument. A by-reference argument points to the
// program's variable, another one to its evaluated value, so Fn handles both alike.
TScriptValue BuiltinExpr::Eval(RunContext &Ctx) const
{
    Ctx.CheckStack();
    const int n = int(Args.size());
    constexpr int kLocal = 4;
    TScriptValue localValues[kLocal];
    TScriptValue *localPtrs[kLocal];
    std::vector<TScriptValue> heapValues;
    std::vector<TScriptValue *> heapPtrs;
    TScriptValue *values = localValues;
    TScriptValue **ptrs = localPtrs;
    if (n > kLocal) {
        // Sized in full before the loop takes addresses, because a vector that grows would move
        // the values away from under ptrs.
        heapValues.resize(size_t(n));
        heapPtrs.resize(size_t(n));
        values = heapValues.data();
        ptrs = heapPtrs.data();
    }
    for (int i = 0; i < n; ++i) {
        // Bit i stands for argument i: a mask of 5 (binary 101) makes the first and third
        // arguments references.
        if (Def->RefMask & (1u << i)) {
            ptrs[i] = Args[size_t(i)]->Address(Ctx);
            if (!ptrs[i])
                Fail(QStringLiteral("Variable required for argument %1 of %2").arg(i + 1).arg(QLatin1String(Def->Name)));
        } else {
            values[i] = Args[size_t(i)]->Eval(Ctx);
            ptrs[i] = &values[i];
        }
    }
    return Def->Fn(Ctx, ptrs, n);
}

TScriptValue ExceptionCreateExpr::Eval(RunContext &Ctx) const
{
    // A missing message gives an exception with empty text. Creating it raises nothing; that is
    // the work of RaiseStmt.
    return TScriptValue::MakeError(ClassName, Message ? Message->Eval(Ctx).ToString() : QString());
}

Flow ExprStmt::Exec(RunContext &Ctx) const
{
    // Marks the statement whose position an error gets. The result of the expression is dropped.
    Ctx.Where = this;
    E->Eval(Ctx);
    return Flow::Normal;
}

Flow AssignStmt::Exec(RunContext &Ctx) const
{
    Ctx.Where = this;
    // The right side is evaluated in full before Store looks up the target, so calls made there
    // have already had their effect on the target's parts.
    Target->Store(Ctx, Value->Eval(Ctx));
    return Flow::Normal;
}

Flow CompoundStmt::Exec(RunContext &Ctx) const
{
    Ctx.CheckStack();
    for (const StmtPtr &s : Body) {
        const Flow f = s->Exec(Ctx);
        // A break or exit skips the remaining statements and is handed up to the loop or routine
        // that deals with it.
        if (f != Flow::Normal)
            return f;
    }
    return Flow::Normal;
}

Flow IfStmt::Exec(RunContext &Ctx) const
{
    Ctx.CheckStack();
    Ctx.Where = this;
    if (Cond->Test(Ctx))
        return Then ? Then->Exec(Ctx) : Flow::Normal;
    return Else ? Else->Exec(Ctx) : Flow::Normal;
}

Flow WhileStmt::Exec(RunContext &Ctx) const
{
    for (;;) {
        // Checked on each turn, so that a loop with an empty body can be stopped too.
        Ctx.CheckStop();
        // Set anew each turn, because the statements of the body have moved the mark and an error
        // in the condition belongs to the loop.
        Ctx.Where = this;
        if (!Cond->Test(Ctx))
            return Flow::Normal;
        if (!Body)
            continue;
        const Flow f = Body->Exec(Ctx);
        // Break ends here and must not reach an outer loop, Exit goes on upwards, and any other
        // flow leads to the next turn.
        if (f == Flow::Break)
            return Flow::Normal;
        if (f == Flow::Exit)
            return f;
    }
}

// The body runs before the first test, and the loop ends when the condition becomes true, the
// reverse of WhileStmt.
Flow RepeatStmt::Exec(RunContext &Ctx) const
{
    for (;;) {
        Ctx.CheckStop();
        const Flow f = Body.Exec(Ctx);
        if (f == Flow::Break)
            return Flow::Normal;
        if (f == Flow::Exit)
            return f;
        Ctx.Where = this;
        if (Cond->Test(Ctx))
            return Flow::Normal;
    }
}

// Both bounds are evaluated once, before the first turn. If the range is empty, the loop variable
// is not touched.
Flow ForStmt::Exec(RunContext &Ctx) const
{
    Ctx.Where = this;
    const qint64 from = From->Eval(Ctx).ToInt();
    const qint64 to = To->Eval(Ctx).ToInt();
    if (Down ? from < to : from > to)
        return Flow::Normal;
    // The count is kept in i and copied to the variable on each turn, so an assignment in the body
    // does not change the number of turns. From 1 to 3 the body sees 1, 2, 3 and the variable
    // keeps 3.
    for (qint64 i = from;; Down ? --i : ++i) {
        Ctx.CheckStop();
        *Var->Slot(Ctx) = TScriptValue(i);
        if (Body) {
            const Flow f = Body->Exec(Ctx);
            if (f == Flow::Break)
                return Flow::Normal;
            if (f == Flow::Exit)
                return f;
        }
        // The end is tested before i moves on. A test of i > to after the step would overflow when
        // the bound is the highest 64-bit integer.
        if (i == to)
            return Flow::Normal;
    }
}

Flow CForStmt::Exec(RunContext &Ctx) const
{
    if (Init) {
        const Flow f = Init->Exec(Ctx);
        if (f != Flow::Normal)
            return f;
    }
    for (;;) {
        Ctx.CheckStop();
        Ctx.Where = this;
        // Without a condition the loop runs until a break, an exit, an error or a stop.
        if (Cond && !Cond->Test(Ctx))
            return Flow::Normal;
        if (Body) {
            const Flow f = Body->Exec(Ctx);
            if (f == Flow::Break)
                return Flow::Normal;
            if (f == Flow::Exit)
                return f;
        }
        // Reached after each turn that did not break or exit, so a turn cut short still advances
        // the loop.
        if (Step)
            Step->Exec(Ctx);
    }
}

Flow DoLoopStmt::Exec(RunContext &Ctx) const
{
    for (;;) {
        Ctx.CheckStop();
        Ctx.Where = this;
        // The flag tells which answer ends the loop: with PreUntil false it runs while the
        // condition holds, with true until it does. PostUntil works the same way after the body.
        if (PreCond && PreCond->Test(Ctx) == PreUntil)
            return Flow::Normal;
        if (Body) {
            const Flow f = Body->Exec(Ctx);
            if (f == Flow::Break)
                return Flow::Normal;
            if (f == Flow::Exit)
                return f;
        }
        Ctx.Where = this;
        if (PostCond && PostCond->Test(Ctx) == PostUntil)
            return Flow::Normal;
    }
}

// Bounds and step are evaluated once, but the variable is read back after each turn, so an
// assignment in the body does change the course of the loop, unlike in ForStmt. From 1 to 10 by 4
// the body sees 1, 5, 9, and the variable ends at 13.
Flow StepForStmt::Exec(RunContext &Ctx) const
{
    Ctx.Where = this;
    const TScriptValue from = From->Eval(Ctx);
    const TScriptValue to = To->Eval(Ctx);
    const TScriptValue step = Step ? Step->Eval(Ctx) : TScriptValue(qint64(1));
    // An empty result means that the loop goes on; a value is what the whole statement returns.
    auto turn = [&]() -> std::optional<Flow> {
        if (!Body)
            return std::nullopt;
        const Flow f = Body->Exec(Ctx);
        if (f == Flow::Break)
            return Flow::Normal;
        if (f == Flow::Exit)
            return f;
        return std::nullopt;
    };
    if (from.IsInteger() && to.IsInteger() && step.IsInteger()) {
        const qint64 last = to.RawInt(), by = step.RawInt();
        qint64 i = from.RawInt();
        for (;;) {
            Ctx.CheckStop();
            // The variable holds the value that ended the loop, as it holds each turn's.
            Var->Store(Ctx, TScriptValue(i));
            // A negative step counts down, so the end test turns round. A step of 0 counts as
            // upward.
            if (by >= 0 ? i > last : i < last)
                return Flow::Normal;
            if (const auto f = turn())
                return *f;
            const TScriptValue *now = Var->Slot(Ctx);
            // When the next value does not fit in 64 bits the loop ends, and the variable keeps
            // the last value it had.
            if (__builtin_add_overflow(now->IsInteger() ? now->RawInt() : now->ToInt(), by, &i))
                return Flow::Normal;
        }
    }
    // One value that is no integer makes the whole loop count in floats: 0 to 1 by 0.5 gives 0,
    // 0.5 and 1, and leaves 1.5.
    const double last = to.ToFloat(), by = step.ToFloat();
    double x = from.ToFloat();
    for (;;) {
        Ctx.CheckStop();
        Var->Store(Ctx, TScriptValue(x));
        if (by >= 0 ? x > last : x < last)
            return Flow::Normal;
        if (const auto f = turn())
            return *f;
        x = Var->Slot(Ctx)->ToFloat() + by;
    }
}

Flow SwitchStmt::Exec(RunContext &Ctx) const
{
    Ctx.Where = this;
    const TScriptValue v = Selector->Eval(Ctx);
    int start = -1;
    // Labels are evaluated in written order, and the search stops at the first match, so later
    // label expressions do not run.
    for (const SwitchLabel &l : Labels) {
        if (l.Hi ? InRange(v, l.Lo->Eval(Ctx), l.Hi->Eval(Ctx)) : ValuesEqual(v, l.Lo->Eval(Ctx))) {
            start = l.Target;
            break;
        }
    }
    // Default is looked at after all labels have failed, wherever it stands in the source. A
    // negative Default means there is none.
    if (start < 0)
        start = Default;
    if (start < 0 || start >= int(Body.size()))
        return Flow::Normal;
    // Without fall-through one body runs, and its Break is passed up to an enclosing loop. With
    // fall-through the bodies run on from the match, and Break ends the switch itself.
    if (!FallThrough)
        return Body[size_t(start)] ? Body[size_t(start)]->Exec(Ctx) : Flow::Normal;
    for (size_t i = size_t(start); i < Body.size(); ++i) {
        const Flow f = Body[i]->Exec(Ctx);
        if (f == Flow::Break)
            return Flow::Normal;
        if (f != Flow::Normal)
            return f;
    }
    return Flow::Normal;
}

Flow InitSlotStmt::Exec(RunContext &Ctx) const
{
    // Runs each time control reaches the declaration, so a variable declared in a loop body starts
    // afresh on every turn.
    InitSlot(*Var->Slot(Ctx), Init);
    return Flow::Normal;
}

Flow CaseStmt::Exec(RunContext &Ctx) const
{
    Ctx.Where = this;
    const TScriptValue v = Selector->Eval(Ctx);
    for (const CaseBranch &b : Branches) {
        for (const auto &[lo, hi] : b.Ranges) {
            // A label whose ends are equal is tested for equality only. InRange would need an
            // order, and ordering raises an error for objects.
            const bool hit = lo.kind() == hi.kind() && ValuesEqual(lo, hi) ? ValuesEqual(v, lo) : InRange(v, lo, hi);
            if (hit)
                return b.Body ? b.Body->Exec(Ctx) : Flow::Normal;
        }
    }
    return Else ? Else->Exec(Ctx) : Flow::Normal;
}

Flow FlowStmt::Exec(RunContext &Ctx) const
{
    Ctx.Where = this;
    // The result is stored before the flow travels up, so it is in its slot when the routine's
    // frame is read.
    if (Value)
        Result->Store(Ctx, Value->Eval(Ctx));
    return Kind;
}

// Runs the body and, on an error, the first handler that fits. Handlers are tried in written order
// and one without a class fits any error, so it hides those after it.
Flow TryExceptStmt::Exec(RunContext &Ctx) const
{
    try {
        return Body.Exec(Ctx);
    } catch (const ScriptStopped &) {
        throw;
    } catch (...) {
        const ScriptRaised err = CurrentError(Ctx);
        const QString cls = err.Error.Error()->ClassName.toUpper();
        for (const ExceptHandler &h : Handlers) {
            if (!h.ClassUpper.isEmpty() && !IsExceptionKindOf(cls, h.ClassUpper))
                continue;
            // A negative index means that the handler names no variable.
            if (h.VarIndex >= 0)
                Ctx.Current->Slots[h.VarIndex] = err.Error;
            // Made before the handler body runs and gone after it, so a bare raise inside finds
            // this error. An error raised by the body leaves this statement, since its try block
            // is already over.
            HandlingGuard guard(Ctx, err);
            return h.Body ? h.Body->Exec(Ctx) : Flow::Normal;
        }
        if (Else) {
            HandlingGuard guard(Ctx, err);
            return Else->Exec(Ctx);
        }
        // Throws the converted error, not the caught one, so its position is fixed here and outer
        // blocks do not assign another.
        throw err;
    }
}

// Runs the finally block after a normal end, an error or a first stop. An error raised inside the
// block replaces the one that was pending.
Flow TryFinallyStmt::Exec(RunContext &Ctx) const
{
    Flow f = Flow::Normal;
    try {
        f = Body.Exec(Ctx);
    } catch (const ScriptStopped &s) {
        // After the first stop the finally block runs whole, with its calls, loops and object
        // access; a second stop (or the end of the run) ends it.
        if (!s.Ended && Ctx.StopLevel->load() < 2) {
            // With one stop tolerated, the checks inside the block let it run on. The token is
            // exchanged as well, because the ordinary one has already been requested and would
            // withdraw each call on another thread. Both are restored when the scope ends.
            const QScopedValueRollback tolerated(Ctx.Tolerated, 1);
            const QScopedValueRollback token(Ctx.StopToken, Ctx.EndToken);
            Finally.Exec(Ctx);
        }
        throw;
    } catch (...) {
        const ScriptRaised err = CurrentError(Ctx);
        // The flow of the block is ignored here, so a break or exit in it does not swallow the
        // error.
        Finally.Exec(Ctx);
        throw err;
    }
    const Flow g = Finally.Exec(Ctx);
    // A break or exit in the finally block takes the place of the one from the body; otherwise the
    // body's flow goes on.
    return g != Flow::Normal ? g : f;
}

Flow RaiseStmt::Exec(RunContext &Ctx) const
{
    Ctx.Where = this;
    // A bare raise throws the innermost error being handled once more, with the position where it
    // first happened and not that of this statement.
    if (!Value) {
        if (Ctx.Handled.empty())
            Fail(QStringLiteral("'raise' without an exception is allowed only in an exception handler"));
        const Handling &h = Ctx.Handled.back();
        throw ScriptRaised{h.Error, h.Line, h.Col};
    }
    TScriptValue v = Value->Eval(Ctx);
    // A raised value that is no exception becomes one of class Exception with the value's text as
    // its message, so handlers can rely on an error value.
    if (!v.Error())
        v = TScriptValue::MakeError(QStringLiteral("Exception"), v.ToString());
    throw ScriptRaised{std::move(v), Line, Col};
}

} // namespace ScriptAst
