/*
 * Builds a Program tree from the calls a parser makes while it reads the source. Names become a
 * frame distance plus a slot index, so the finished tree holds no name lookups for variables. Two
 * stacks carry the state: m_scopes maps names to symbols, and m_frames counts the slots of the
 * main program and of each open routine. BeginProgram must come first and EndProgram last; in
 * between, each routine runs through DeclareRoutine, BeginRoutine, AddParam, SetResult for a
 * function, and EndRoutine. Expression builders record the height of each node before its operands
 * are moved in.
 */
#include "ScriptCompiler.h"
#include "ScriptBuiltins.h"
#include "ScriptEnginePrivate.h"
#include "ScriptError.h"
#include <QObject>

namespace ScriptAst {

namespace {
// Folding evaluates nodes while no program runs, yet the context holds pointers to stop sources.
// These stand in for "nobody asks to stop": the level stays 0 and a default stop_token never
// reports a request. They have static lifetime because the context keeps their addresses.
const std::atomic<int> kNeverStopped{0};
const std::stop_token kNoToken;

// Keys are upper case, so callers must upper-case a name before the lookup. Width is not kept:
// BYTE and INT64 both give VarType::Integer, and SINGLE and EXTENDED both give VarType::Float.
const QHash<QString, VarType> &TypeNames()
{
    static const QHash<QString, VarType> kTypes = {
        {QStringLiteral("INTEGER"), VarType::Integer}, {QStringLiteral("INT64"), VarType::Integer},
        {QStringLiteral("LONGINT"), VarType::Integer}, {QStringLiteral("CARDINAL"), VarType::Integer},
        {QStringLiteral("LONGWORD"), VarType::Integer}, {QStringLiteral("BYTE"), VarType::Integer},
        {QStringLiteral("WORD"), VarType::Integer}, {QStringLiteral("SMALLINT"), VarType::Integer},
        {QStringLiteral("SHORTINT"), VarType::Integer}, {QStringLiteral("NATIVEINT"), VarType::Integer},
        {QStringLiteral("DOUBLE"), VarType::Float}, {QStringLiteral("SINGLE"), VarType::Float},
        {QStringLiteral("EXTENDED"), VarType::Float}, {QStringLiteral("REAL"), VarType::Float},
        {QStringLiteral("CURRENCY"), VarType::Float}, {QStringLiteral("STRING"), VarType::String},
        {QStringLiteral("ANSISTRING"), VarType::String}, {QStringLiteral("WIDESTRING"), VarType::String},
        {QStringLiteral("UNICODESTRING"), VarType::String}, {QStringLiteral("CHAR"), VarType::String},
        {QStringLiteral("WIDECHAR"), VarType::String}, {QStringLiteral("ANSICHAR"), VarType::String},
        {QStringLiteral("BOOLEAN"), VarType::Boolean}, {QStringLiteral("TDATETIME"), VarType::Date},
        {QStringLiteral("TDATE"), VarType::Date}, {QStringLiteral("TTIME"), VarType::Date},
        {QStringLiteral("TOBJECT"), VarType::Object}, {QStringLiteral("TCOMPONENT"), VarType::Object},
        {QStringLiteral("VARIANT"), VarType::Variant},
    };
    return kTypes;
}
} // namespace

// The stack limit is read when the object is constructed, so construct the compiler on the thread
// that will use it. Folding gets the same limit as Nest.
TScriptCompiler::TScriptCompiler(const TScriptEnginePrivate &Engine, bool CaseSensitive)
    : m_engine(Engine), m_caseSensitive(CaseSensitive)
{
    m_foldCtx.StopLevel = &kNeverStopped;
    m_foldCtx.StopToken = &kNoToken;
    m_foldCtx.EndToken = &kNoToken;
    m_foldCtx.StackLimit = m_stackLimit;
}

// The throw unwinds the parser, which gives back the nesting levels through their guards. Scopes
// and frames have no guards and stay as they stood at the error.
void TScriptCompiler::Fail(SrcPos At, const QString &Message)
{
    throw EScriptError(Message, QStringLiteral("Exception"), At.Line, At.Col);
}

// The count is tested before the guard raises it, so 256 guards may be alive and the next request
// fails. The caller must keep the guard in a named local for as long as the level is open; a
// discarded one gives the level back at once.
TScriptCompiler::NestGuard TScriptCompiler::Nest(SrcPos At)
{
    if (m_nesting >= kMaxNesting)
        Fail(At, QStringLiteral("Nested too deeply (more than %1 levels)").arg(kMaxNesting));
    // The levels the compiler takes fit any usual stack; a thread with less room refuses them
    // rather than crash.
    if (static_cast<const char *>(__builtin_frame_address(0)) < m_stackLimit)
        Fail(At, QStringLiteral("Nested too deeply for the stack of this thread"));
    return NestGuard(m_nesting);
}

void TScriptCompiler::BeginProgram()
{
    m_prog = std::make_unique<Program>();
    m_prog->CaseSensitive = m_caseSensitive;
    m_scopes.emplace_back();
    // The main program's frame writes its slot starts to GlobalInits, while a routine's frame
    // writes to the routine's own list. It must exist before the host variables below ask for
    // slots.
    m_frames.push_back(FrameBuilder{0, 0, 0, &m_prog->GlobalInits, nullptr, 0, 0});
    DeclareOutside();
    for (const auto &[name, value] : m_engine.Variables) {
        const QString upper = name.toUpper();
        // Host names that differ only in case are one variable here: the first one met gets the
        // slot and later ones are skipped.
        if (m_hostVariables.contains(upper))
            continue;
        const TScriptValue v = TScriptValue::FromVariant(value);
        Symbol s;
        // A default TypeSpec is a Variant without an array, so the slot is not tied to the type of
        // the value the host supplied.
        s.Index = NewSlot(TypeSpec{}, &v);
        m_hostVariables.insert(upper, s);
        m_prog->GlobalNames.insert(Key(name), s.Index);
    }
}

// A routine announced by a header alone is reported at the position of that header. m_prog is
// empty after the move, so Prog() must not be used once this returns.
std::unique_ptr<Program> TScriptCompiler::EndProgram(std::unique_ptr<CompoundStmt> Main)
{
    for (const auto &r : m_prog->Routines)
        if (!r->Body)
            Fail(SrcPos{r->Line, r->Col}, QStringLiteral("Unsatisfied forward declaration: '%1'").arg(r->Name));
    m_prog->Main = std::move(Main);
    m_prog->GlobalCount = m_frames.front().SlotCount;
    return std::move(m_prog);
}

// Fills m_externals and m_classNames, both keyed in upper case. The insertion order is the
// precedence, since an existing key is never overwritten.
void TScriptCompiler::DeclareOutside()
{
    // Objects first, then the members of the enumerations their classes and the registered
    // classes publish; the first spelling of a name wins.
    for (const auto &[name, obj] : m_engine.Objects) {
        // A null object gives neither a name nor a class name, so a script that uses it gets no
        // match from this table.
        if (!obj)
            continue;
        const QString upper = name.toUpper();
        if (!m_externals.contains(upper))
            m_externals.insert(upper, TScriptValue::MakeObject(obj.data()));
        // The class of an added object becomes usable as a type name even if that class is not
        // registered.
        m_classNames.insert(QString::fromLatin1(obj->metaObject()->className()).toUpper());
    }
    auto addEnums = [&](const QMetaObject *mo) {
        for (const auto &[key, value] : ScriptObjects::EnumerationMembers(mo)) {
            const QString upper = key.toUpper();
            if (!m_externals.contains(upper))
                m_externals.insert(upper, TScriptValue(value));
        }
    };
    for (const auto &[name, obj] : m_engine.Objects)
        if (obj)
            addEnums(obj->metaObject());
    // The shared classes' members are looked up in the shared table (ResolveOutside); they come
    // before those of the engine's own classes.
    const TScriptBindings *shared = m_engine.Shared.get();
    for (const auto &cls : m_engine.Classes) {
        for (const auto &[key, value] : ScriptObjects::EnumerationMembers(cls->MetaObject())) {
            const QString upper = key.toUpper();
            // ResolveOutside searches m_externals before the shared table. A member that the
            // shared table also has must therefore stay out of m_externals, or the engine's own
            // class would win over the shared one.
            if (!m_externals.contains(upper) && !(shared && shared->EnumMembers.contains(upper)))
                m_externals.insert(upper, TScriptValue(value));
        }
        m_classNames.insert(cls->Name().toUpper());
    }
}

bool TScriptCompiler::IsClassName(const QString &Upper) const
{
    return m_classNames.contains(Upper) || (m_engine.Shared && m_engine.Shared->ClassNames.contains(Upper));
}

// Walking from the back lets an inner declaration hide an outer one, and asking the host variables
// last lets any program name hide those. The pointer leads into a hash: copy the Symbol if you
// need it after another Declare or PopScope.
const Symbol *TScriptCompiler::Lookup(const QString &Text) const
{
    const QString key = Key(Text);
    for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it) {
        auto f = it->find(key);
        if (f != it->end())
            return &f.value();
    }
    auto h = m_hostVariables.find(Text.toUpper());
    return h != m_hostVariables.end() ? &h.value() : nullptr;
}

// The clash test covers the innermost scope, so a block may reuse an outer name. Host names are
// compared without case even in a case-sensitive program: with a host variable "Total", a global
// "total" fails here, while one inside a block is accepted.
void TScriptCompiler::Declare(SrcPos At, const QString &Text, Symbol S)
{
    const QString key = Key(Text);
    if (m_scopes.back().contains(key) || (AtProgramScope() && m_hostVariables.contains(Text.toUpper())))
        Fail(At, QStringLiteral("Identifier redeclared: '%1'").arg(Text));
    m_scopes.back().insert(key, std::move(S));
}

// Slot numbers of a frame only go up. A variable of a closed block keeps its number, so two
// sibling blocks never share a slot.
int TScriptCompiler::NewSlot(const TypeSpec &Type, const TScriptValue *Initial)
{
    FrameBuilder &f = m_frames.back();
    SlotInit init;
    init.Index = f.SlotCount++;
    init.Type = Type.Type;
    init.Array = Type.Array;
    if (Initial) {
        init.Initial = *Initial;
        init.HasInitial = true;
    }
    f.Inits->push_back(std::move(init));
    return f.SlotCount - 1;
}

// Each dimension is checked where it is read; all of them together must not ask for more items
// than one array may hold either (each one made when the declaration runs, or at once for a
// global), nor nest deeper than an array may.
void TScriptCompiler::CheckArraySize(SrcPos At, const ArraySpec &Spec)
{
    QStringList sizes;
    qint64 items = 1;
    bool tooMany = false;
    for (const auto &[lo, hi] : Spec.Dims) {
        // Both bounds belong to the array: 1..10 gives 10 - 1 + 1 = 10 items.
        const qint64 count = hi - lo + 1;
        sizes += QString::number(count);
        // Dividing the limit instead of multiplying first keeps the product from overflowing 64
        // bits. The loop goes on after a failure so that the message can list every dimension.
        if (count > 0 && items > kMaxArrayItems / count)
            tooMany = true;
        else
            items *= count;
    }
    if (tooMany || qsizetype(Spec.Dims.size()) > TScriptArray::MaxDepth)
        Fail(At, QStringLiteral("Invalid array size %1: more than %2 items or %3 dimensions")
                     .arg(sizes.join(QLatin1String(" x ")))
                     .arg(kMaxArrayItems)
                     .arg(TScriptArray::MaxDepth));
}

Symbol TScriptCompiler::DeclareVariable(SrcPos At, const QString &Text, const TypeSpec &Type,
                                        const TScriptValue *Initial, bool FrameScope, bool ReadOnly)
{
    if (Type.Array)
        CheckArraySize(At, *Type.Array);
    Symbol s;
    s.ReadOnly = ReadOnly;
    s.Level = Level();
    s.Type = Type.Type;
    s.Index = NewSlot(Type, Initial);
    // A frame-wide variable declared in a nested block has its name put in the frame's outermost
    // scope, so it stays visible after the block closes. With ScopeBase 1 and two blocks open
    // there are 4 scopes; 3 > 1, so the name goes to scope 1.
    if (FrameScope && m_scopes.size() - 1 > m_frames.back().ScopeBase) {
        QHash<QString, Symbol> &scope = m_scopes[m_frames.back().ScopeBase];
        if (scope.contains(Key(Text)))
            Fail(At, QStringLiteral("Identifier redeclared: '%1'").arg(Text));
        scope.insert(Key(Text), s);
    } else {
        Declare(At, Text, s);
    }
    // Slots at level 0 also serve variables local to a block of the main program. Those get no
    // entry here, so the host sees just the names that live as long as the program.
    if (Level() == 0 && (FrameScope || m_scopes.size() == 1))
        m_prog->GlobalNames.insert(Key(Text), s.Index);
    return s;
}

void TScriptCompiler::Declaration(SrcPos At, const QString &Text, const TypeSpec &Type, ExprPtr Init, bool IsConst,
                                  bool FrameScope, std::vector<StmtPtr> &Out)
{
    // MakeBuiltin returns its call unfolded, so this is the place where a start value made of such
    // a call can still become a constant.
    if (Init)
        Init = Fold(std::move(Init));
    const auto *constant = Init ? dynamic_cast<const ConstExpr *>(Init.get()) : nullptr;
    // A folded constant takes no slot; uses of it read the value from the symbol. One with an
    // array type goes on as a read-only variable.
    if (IsConst && constant && !Type.Array) {
        Symbol s;
        s.K = Symbol::Const;
        s.Value = ConstantAs(Type.Type, constant->Value, At);
        Declare(At, Text, std::move(s));
        return;
    }
    // The start value is stored with the slot, so no statement is added to Out and nothing resets
    // the variable when the main code runs.
    if (AtProgramScope() && (!Init || constant)) {
        TScriptValue v;
        if (constant)
            v = ConstantAs(Type.Type, constant->Value, At);
        DeclareVariable(At, Text, Type, constant ? &v : nullptr, FrameScope, IsConst);
        return;
    }
    // No start value goes to the slot here because the statement built below supplies it. In a
    // loop body that statement runs on each pass, so a variable without Init starts afresh each
    // time instead of keeping the last pass's value.
    const Symbol s = DeclareVariable(At, Text, Type, nullptr, FrameScope, IsConst);
    auto var = VarFromSymbol(s, At);
    if (Init) {
        // Built without a check that the target is assignable: a constant with a computed value
        // has a read-only symbol but must still receive its start.
        auto a = Make<AssignStmt>(At);
        a->Target = std::move(var);
        a->Value = std::move(Init);
        Out.push_back(std::move(a));
    } else {
        auto i = Make<InitSlotStmt>(At);
        i->Var = std::move(var);
        i->Init.Index = s.Index;
        i->Init.Type = Type.Type;
        i->Init.Array = Type.Array;
        Out.push_back(std::move(i));
    }
}

// An unknown name is not an error but a Variant. A caller that wants to refuse unknown types has
// to ask IsTypeName first.
VarType TScriptCompiler::TypeOfName(const QString &Upper) const
{
    auto it = TypeNames().find(Upper);
    if (it != TypeNames().end())
        return it.value();
    return IsClassName(Upper) ? VarType::Object : VarType::Variant;
}

bool TScriptCompiler::IsTypeName(const QString &Upper) const
{
    return TypeNames().contains(Upper) || IsClassName(Upper);
}

// The symbol goes into the scope before any body is read, which lets a routine call itself or one
// declared earlier by header. Only the current scope is searched, so a nested routine may reuse an
// outer name.
Routine *TScriptCompiler::DeclareRoutine(SrcPos At, const QString &Text, bool IsFunction)
{
    const QString key = Key(Text);
    auto found = m_scopes.back().find(key);
    if (found != m_scopes.back().end()) {
        // A second declaration is accepted if the first is a routine, still has no body, and both
        // are functions or both are procedures. The existing Routine is then returned, so calls
        // already built against it stay valid.
        if (found->K != Symbol::Proc || found->R->Body || found->R->IsFunction != IsFunction)
            Fail(At, QStringLiteral("Identifier redeclared: '%1'").arg(Text));
        return found->R;
    }
    if (AtProgramScope() && m_hostVariables.contains(Text.toUpper()))
        Fail(At, QStringLiteral("Identifier redeclared: '%1'").arg(Text));
    auto owned = std::make_unique<Routine>();
    Routine *r = owned.get();
    r->Name = Text;
    r->IsFunction = IsFunction;
    // The body runs one level below the place of declaration: a routine of the main program has
    // level 1, one nested in it level 2.
    r->Level = Level() + 1;
    r->Line = At.Line;
    r->Col = At.Col;
    // The program owns the routine through a unique_ptr, so the raw pointer held by symbols and
    // calls survives growth of the vector.
    m_prog->Routines.push_back(std::move(owned));
    Symbol s;
    s.K = Symbol::Proc;
    s.Level = Level();
    s.R = r;
    m_scopes.back().insert(key, s);
    if (Level() == 0)
        m_prog->TopRoutines.insert(key, r);
    return r;
}

// Clearing matters when a header was read earlier: its parameters would otherwise be listed twice
// once the full routine repeats them. The scope is pushed before the frame because ScopeBase is
// the index of that new scope.
void TScriptCompiler::BeginRoutine(Routine *R)
{
    R->Params.clear();
    R->Inits.clear();
    R->ResultSlot = -1;
    m_scopes.emplace_back();
    m_frames.push_back(FrameBuilder{R->Level, 0, 0, &R->Inits, R, m_scopes.size() - 1, 0});
}

void TScriptCompiler::AddParam(SrcPos At, const QString &Text, bool ByRef, bool ReadOnly, const TypeSpec &Type)
{
    Routine *r = m_frames.back().R;
    Symbol s;
    s.Level = r->Level;
    s.ByRef = ByRef;
    s.ReadOnly = ReadOnly;
    s.Type = Type.Type;
    // Value and reference parameters are numbered apart. For (a; var b; c), a gets slot 0, b
    // reference 0 and c slot 1. Value parameters bypass NewSlot, so they have no entry among the
    // slot starts.
    s.Index = ByRef ? m_frames.back().RefCount++ : m_frames.back().SlotCount++;
    Declare(At, Text, s);
    r->Params.push_back(ParamInfo{ByRef, Type.Type, s.Index});
}

// The result is an ordinary slot of the routine's frame. Without a name the script cannot refer to
// it, and the front-end reaches it through ResultVar.
void TScriptCompiler::SetResult(const TypeSpec &Type, const QString &ResultName)
{
    Routine *r = m_frames.back().R;
    r->ResultType = Type.Type;
    Symbol s;
    s.Level = r->Level;
    s.Type = Type.Type;
    s.Index = NewSlot(Type);
    r->ResultSlot = s.Index;
    if (!ResultName.isEmpty())
        m_scopes.back().insert(Key(ResultName), s);
}

void TScriptCompiler::EndRoutine(StmtPtr Body)
{
    Routine *r = m_frames.back().R;
    if (Body) {
        // A body of one statement runs without its block around it.
        if (auto *block = dynamic_cast<CompoundStmt *>(Body.get()); block && block->Body.size() == 1) {
            // The statement is moved to a local first because assigning to Body destroys the block
            // that still holds it.
            StmtPtr only = std::move(block->Body.front());
            Body = std::move(only);
        }
        r->Body = std::move(Body);
        r->SlotCount = m_frames.back().SlotCount;
        r->RefCount = m_frames.back().RefCount;
    }
    // Cutting back to ScopeBase removes the routine's scope together with any scope above it. It
    // must precede the pop, which discards ScopeBase.
    m_scopes.resize(m_frames.back().ScopeBase);
    m_frames.pop_back();
}

// True for the routine being compiled and for each one that encloses it. The main program's frame
// has a null routine, so a null R is always found.
bool TScriptCompiler::InsideOf(const Routine *R) const
{
    for (const FrameBuilder &f : m_frames)
        if (f.R == R)
            return true;
    return false;
}

// R must be an open routine whose SetResult has been called, or the slot is still -1. Hops counts
// frames outward: code at level 3 that sets the result of a level 1 routine gets 2.
std::unique_ptr<VarExpr> TScriptCompiler::ResultVar(const Routine &R, SrcPos At) const
{
    auto v = Make<VarExpr>(At);
    v->Hops = Level() - R.Level;
    v->Index = R.ResultSlot;
    v->Type = R.ResultType;
    return v;
}

// Meant for variable symbols. Index is a slot or, with ByRef set, a reference number, so the two
// fields must travel together.
std::unique_ptr<VarExpr> TScriptCompiler::VarFromSymbol(const Symbol &S, SrcPos At) const
{
    auto v = Make<VarExpr>(At);
    v->Hops = Level() - S.Level;
    v->Index = S.Index;
    v->ByRef = S.ByRef;
    v->ReadOnly = S.ReadOnly;
    v->Type = S.Type;
    return v;
}

// The program's own scopes are not consulted, so call Lookup first if a script name is to hide an
// outside one. The first table with a match wins, and K stays None when nothing matches.
OutsideName TScriptCompiler::ResolveOutside(const QString &Text) const
{
    const QString upper = Text.toUpper();
    OutsideName n;
    auto ext = m_externals.find(upper);
    const TScriptBindings *shared = m_engine.Shared.get();
    if (ext != m_externals.end()) {
        n.K = OutsideName::Value;
        n.Constant = ext.value();
    } else if (auto member = shared ? shared->EnumMembers.constFind(upper) : QHash<QString, qint64>::const_iterator();
               shared && member != shared->EnumMembers.constEnd()) {
        n.K = OutsideName::Value;
        n.Constant = TScriptValue(member.value());
    } else if (FindBuiltinConstant(upper, n.Constant)) {
        n.K = OutsideName::Value;
    } else if ((n.Def = FindBuiltin(upper))) {
        n.K = OutsideName::Builtin;
    } else if (FindExceptionClass(upper, n.ClassName)) {
        n.K = OutsideName::ExceptionClass;
    }
    return n;
}

// Decides what may be passed by reference. A read-only variable has a place in memory but is
// refused through IsAssignable.
bool TScriptCompiler::IsAddressable(const Expr &E)
{
    return (dynamic_cast<const VarExpr *>(&E) || dynamic_cast<const IndexExpr *>(&E)) && E.IsAssignable();
}

void TScriptCompiler::CheckHeight(const Expr &E) const
{
    if (E.Height > kMaxExprHeight)
        Fail(SrcPos{E.Line, E.Col}, QStringLiteral("Expression too complex (more than %1 levels)").arg(kMaxExprHeight));
}

// Operands may contain null pointers for parts a node can do without; the entries of More must not
// be null. A node without operands gets height 1.
void TScriptCompiler::Grow(Expr &E, std::initializer_list<const Expr *> Operands, const std::vector<ExprPtr> *More) const
{
    int h = 0;
    for (const Expr *o : Operands)
        if (o)
            h = std::max(h, o->Height);
    if (More)
        for (const ExprPtr &o : *More)
            h = std::max(h, o->Height);
    E.Height = h + 1;
    CheckHeight(E);
}

namespace {
int ArgsHeight(const std::vector<ExprPtr> &Args)
{
    int h = 0;
    for (const ExprPtr &a : Args)
        h = std::max(h, a->Height);
    return h;
}
} // namespace

// The parameter list must be complete before a call is built. A recursive call meets this because
// the parameters are added before the body is read.
ExprPtr TScriptCompiler::MakeCall(SrcPos At, const Symbol &S, std::vector<ExprPtr> Args) const
{
    const Routine &r = *S.R;
    if (Args.size() != r.Params.size())
        Fail(At, QStringLiteral("%1 takes %2 argument(s), %3 given").arg(r.Name).arg(r.Params.size()).arg(Args.size()));
    for (size_t i = 0; i < Args.size(); ++i)
        if (r.Params[i].ByRef && !IsAddressable(*Args[i]))
            Fail(SrcPos{Args[i]->Line, Args[i]->Col}, QStringLiteral("Variable required"));
    auto c = Make<CallExpr>(At);
    c->Target = S.R;
    // Counts the frames from the caller to the one the routine was declared in. The main program
    // calling a level 1 routine gives 0 - 0 = 0; that routine calling itself gives 1 - 0 = 1.
    c->Hops = Level() - (r.Level - 1);
    c->Height = ArgsHeight(Args) + 1;
    c->Args = std::move(Args);
    CheckHeight(*c);
    return c;
}

ExprPtr TScriptCompiler::MakeBuiltin(SrcPos At, const BuiltinDef *Def, const QString &Text, std::vector<ExprPtr> Args) const
{
    const int n = int(Args.size());
    if (n < Def->MinArgs || n > Def->MaxArgs)
        Fail(At, QStringLiteral("Wrong number of arguments for %1").arg(Text));
    // Bit i of RefMask marks argument i as passed by reference: a mask of 5 asks for a variable in
    // the first and third places.
    for (int i = 0; i < n; ++i)
        if ((Def->RefMask & (1u << i)) && !IsAddressable(*Args[size_t(i)]))
            Fail(SrcPos{Args[size_t(i)]->Line, Args[size_t(i)]->Col}, QStringLiteral("Variable required"));
    if (!Def->Fn) {
        // Inc(x [, n]) and Dec(x [, n]) count as `x := x + n` does: a result beyond 64 bits
        // becomes a float, which a variable of an integer type refuses.
        auto u = Make<UpdateExpr>(At);
        u->Kind = dynamic_cast<const VarExpr *>(Args[0].get()) ? UpdateExpr::TargetKind::Variable
                                                                : UpdateExpr::TargetKind::Element;
        // Any definition without Fn whose name is not Inc is treated as Dec, so a new built-in
        // without a function needs its own case here.
        u->O = QLatin1String(Def->Name) == QLatin1String("Inc") ? Op::Add : Op::Sub;
        u->Height = ArgsHeight(Args) + 1;
        u->Target = std::move(Args[0]);
        if (n > 1)
            u->Value = std::move(Args[1]);
        CheckHeight(*u);
        return u;
    }
    auto c = Make<BuiltinExpr>(At);
    c->Def = Def;
    c->Height = ArgsHeight(Args) + 1;
    c->Args = std::move(Args);
    CheckHeight(*c);
    return c;
}

ExprPtr TScriptCompiler::MakeExceptionCreate(SrcPos At, const QString &ClassName, std::vector<ExprPtr> Args) const
{
    if (Args.size() > 1)
        Fail(At, QStringLiteral("Wrong number of arguments for %1").arg(ClassName));
    auto e = Make<ExceptionCreateExpr>(At);
    e->ClassName = ClassName;
    e->Height = ArgsHeight(Args) + 1;
    // Message stays null when the script gives no text.
    if (!Args.empty())
        e->Message = std::move(Args[0]);
    return e;
}

// A node that throws while being evaluated is kept as it was, so code that never runs does not
// stop the compile. The folded node keeps the position for later messages, but not the height,
// since its operands are gone.
ExprPtr TScriptCompiler::Fold(ExprPtr E)
{
    if (!E->IsConstant() || dynamic_cast<ConstExpr *>(E.get()))
        return E;
    try {
        auto c = std::make_unique<ConstExpr>(E->Eval(m_foldCtx));
        c->Line = E->Line;
        c->Col = E->Col;
        return c;
    } catch (...) {
        return E; // reported when it runs, with its position
    }
}

// The error also covers an expression made of constants whose evaluation threw, because Fold hands
// that back unchanged.
TScriptValue TScriptCompiler::ConstantValue(ExprPtr E, SrcPos At)
{
    E = Fold(std::move(E));
    auto *c = dynamic_cast<ConstExpr *>(E.get());
    if (!c)
        Fail(At, QStringLiteral("Constant expression expected"));
    return c->Value;
}

qint64 TScriptCompiler::ConstantInt(ExprPtr E, SrcPos At)
{
    return ConstantAs(VarType::Integer, ConstantValue(std::move(E), At), At).RawInt();
}

// Coerce knows no source position, so its exception is turned into a compile error at At.
// Exceptions not derived from Exception pass through.
TScriptValue TScriptCompiler::ConstantAs(VarType Type, TScriptValue Value, SrcPos At)
{
    try {
        return Coerce(Type, std::move(Value));
    } catch (const Exception &e) {
        Fail(At, e.Message());
    }
}

ExprPtr TScriptCompiler::Binary(SrcPos At, Op O, ExprPtr L, ExprPtr R)
{
    // Taken before the operands are moved into the node, after which L and R are null.
    const int h = std::max(L->Height, R->Height) + 1;
    ExprPtr e;
    if (O == Op::And || O == Op::Or) {
        auto n = Make<LogicExpr>(At);
        n->IsAnd = O == Op::And;
        n->L = std::move(L);
        n->R = std::move(R);
        e = std::move(n);
    } else {
        auto n = Make<BinaryExpr>(At);
        n->O = O;
        n->L = std::move(L);
        n->R = std::move(R);
        n->Plain();
        e = std::move(n);
    }
    e->Height = h;
    CheckHeight(*e);
    // Folding at each step keeps constant parts small: in x + 2 * 3 the product is already 6 when
    // the sum is built. In (x + 1) + 2 nothing folds, since both sums contain x.
    return Fold(std::move(e));
}

ExprPtr TScriptCompiler::Unary(SrcPos At, Op O, ExprPtr E)
{
    auto e = Make<UnaryExpr>(At);
    e->O = O;
    e->Height = E->Height + 1;
    e->E = std::move(E);
    CheckHeight(*e);
    return Fold(std::move(e));
}

} // namespace ScriptAst
