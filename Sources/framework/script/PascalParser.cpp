#include "PascalParser.h"
#include "PascalLexer.h"
#include "ScriptBuiltins.h"
#include "ScriptEnginePrivate.h"
#include "ScriptError.h"
#include <QObject>
#include <QSet>
#include <optional>

using namespace ScriptAst;

namespace {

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

struct TypeSpec
{
    VarType Type = VarType::Variant;
    std::shared_ptr<ArraySpec> Array;
};

struct FrameBuilder
{
    int Level = 0;
    int SlotCount = 0;
    int RefCount = 0;
    std::vector<SlotInit> *Inits = nullptr;
    Routine *R = nullptr; // nullptr for the main program
};

const std::atomic<bool> kNeverStopped{false};

class Parser
{
public:
    Parser(const QString &source, const TScriptEnginePrivate &engine) : eng(engine)
    {
        toks = PascalTokenize(source);
        foldCtx.StopFlag = &kNeverStopped;
    }

    std::unique_ptr<Program> Run()
    {
        prog = std::make_unique<Program>();
        scopes.emplace_back();
        frames.push_back(FrameBuilder{0, 0, 0, &prog->GlobalInits, nullptr});
        DeclareExternals();
        DeclareHostVariables();
        if (Is(TPasTok::Program)) {
            Next();
            ExpectIdent();
            Expect(TPasTok::Semi);
        }
        if (Is(TPasTok::Uses)) {
            Next();
            ExpectIdent();
            while (Accept(TPasTok::Comma))
                ExpectIdent();
            Expect(TPasTok::Semi);
        }
        ParseDeclarations();
        const TPasToken &begin = Cur();
        Expect(TPasTok::Begin);
        prog->Main = std::make_unique<CompoundStmt>();
        Place(*prog->Main, begin);
        ParseStatementList(prog->Main->Body, {TPasTok::End});
        Expect(TPasTok::End);
        Expect(TPasTok::Dot);
        for (const auto &r : prog->Routines)
            if (!r->Body)
                Fail(r->Line, r->Col, QStringLiteral("Unsatisfied forward declaration: '%1'").arg(r->Name));
        prog->GlobalCount = frames.back().SlotCount;
        return std::move(prog);
    }

private:
    // ---- tokens

    const TPasToken &Cur() const { return toks[k]; }
    const TPasToken &Peek(size_t ahead = 1) const { return toks[std::min(k + ahead, toks.size() - 1)]; }
    bool Is(TPasTok t) const { return toks[k].Kind == t; }
    bool IsWord(const char *upper) const { return Is(TPasTok::Ident) && Cur().Upper == QLatin1String(upper); }
    void Next()
    {
        if (k + 1 < toks.size())
            ++k;
    }
    bool Accept(TPasTok t)
    {
        if (!Is(t))
            return false;
        Next();
        return true;
    }

    [[noreturn]] static void Fail(int line, int col, const QString &msg)
    {
        throw EScriptError(msg, QStringLiteral("Exception"), line, col);
    }
    [[noreturn]] void Fail(const TPasToken &t, const QString &msg) const { Fail(t.Line, t.Col, msg); }
    [[noreturn]] void FailExpected(const QString &what) const
    {
        Fail(Cur(), QStringLiteral("%1 expected but %2 found").arg(what, Found()));
    }
    QString Found() const
    {
        if (Is(TPasTok::Ident))
            return QLatin1Char('\'') + Cur().Text + QLatin1Char('\'');
        return PascalTokenName(Cur().Kind);
    }
    void Expect(TPasTok t)
    {
        if (!Accept(t))
            FailExpected(PascalTokenName(t));
    }
    const TPasToken &ExpectIdent()
    {
        if (!Is(TPasTok::Ident))
            FailExpected(QStringLiteral("Identifier"));
        const TPasToken &t = Cur();
        Next();
        return t;
    }
    template<class N>
    static N &Place(N &n, const TPasToken &t)
    {
        n.Line = t.Line;
        n.Col = t.Col;
        return n;
    }
    // ---- names

    int Level() const { return frames.back().Level; }

    const Symbol *Lookup(const QString &upper) const
    {
        for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
            auto f = it->find(upper);
            if (f != it->end())
                return &f.value();
        }
        return nullptr;
    }

    void Declare(const TPasToken &t, Symbol s)
    {
        if (scopes.back().contains(t.Upper))
            Fail(t, QStringLiteral("Identifier redeclared: '%1'").arg(t.Text));
        scopes.back().insert(t.Upper, std::move(s));
    }

    int NewSlot(const TypeSpec &type, const TScriptValue *initial = nullptr)
    {
        FrameBuilder &f = frames.back();
        SlotInit init;
        init.Index = f.SlotCount++;
        init.Type = type.Type;
        init.Array = type.Array;
        if (initial) {
            init.Initial = *initial;
            init.HasInitial = true;
        }
        f.Inits->push_back(std::move(init));
        return f.SlotCount - 1;
    }

    void DeclareExternals()
    {
        // Objects first, then the members of the enumerations their classes and the registered
        // classes publish; the first spelling of a name wins.
        for (const auto &[name, obj] : eng.Objects) {
            if (!obj)
                continue;
            const QString upper = name.toUpper();
            if (!externals.contains(upper))
                externals.insert(upper, TScriptValue::MakeObject(obj.data()));
            classNames.insert(QString::fromLatin1(obj->metaObject()->className()).toUpper());
        }
        auto addEnums = [&](const QMetaObject *mo) {
            for (const auto &[key, value] : ScriptObjects::EnumerationMembers(mo)) {
                const QString upper = key.toUpper();
                if (!externals.contains(upper))
                    externals.insert(upper, TScriptValue(value));
            }
        };
        for (const auto &[name, obj] : eng.Objects)
            if (obj)
                addEnums(obj->metaObject());
        for (const auto &cls : eng.Classes) {
            addEnums(cls->MetaObject());
            classNames.insert(cls->Name().toUpper());
        }
    }

    void DeclareHostVariables()
    {
        for (const auto &[name, value] : eng.Variables) {
            const TScriptValue v = TScriptValue::FromVariant(value);
            Symbol s;
            s.Level = 0;
            s.Index = NewSlot(TypeSpec{}, &v);
            scopes.back().insert(name.toUpper(), s);
            prog->GlobalNames.insert(name.toUpper(), s.Index);
        }
    }

    // ---- declarations

    void ParseDeclarations()
    {
        for (;;) {
            if (Accept(TPasTok::Var))
                ParseVarSection();
            else if (Accept(TPasTok::Const))
                ParseConstSection();
            else if (Is(TPasTok::Procedure) || Is(TPasTok::Function))
                ParseRoutine();
            else if (Is(TPasTok::Type))
                Fail(Cur(), QStringLiteral("Type declarations are not supported"));
            else
                return;
        }
    }

    TypeSpec ParseType()
    {
        TypeSpec spec;
        if (Accept(TPasTok::Array)) {
            auto arr = std::make_shared<ArraySpec>();
            if (Accept(TPasTok::LBrack)) {
                do {
                    const TPasToken &at = Cur();
                    const qint64 lo = ConstantValue(ParseSimple(), at).ToInt();
                    Expect(TPasTok::DotDot);
                    const qint64 hi = ConstantValue(ParseSimple(), at).ToInt();
                    if (hi < lo || hi - lo >= 10'000'000)
                        Fail(at, QStringLiteral("Invalid array bounds %1..%2").arg(lo).arg(hi));
                    arr->Dims.emplace_back(lo, hi);
                } while (Accept(TPasTok::Comma));
                Expect(TPasTok::RBrack);
            }
            Expect(TPasTok::Of);
            const TypeSpec element = ParseType();
            if (element.Array)
                Fail(Cur(), QStringLiteral("Write arrays of arrays as array[a..b, c..d]"));
            arr->Element = element.Type;
            spec.Array = std::move(arr);
            return spec;
        }
        const TPasToken &t = ExpectIdent();
        spec.Type = TypeOfName(t.Upper);
        return spec;
    }

    VarType TypeOfName(const QString &u) const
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
        };
        auto it = kTypes.find(u);
        if (it != kTypes.end())
            return it.value();
        return classNames.contains(u) ? VarType::Object : VarType::Variant;
    }

    void ParseVarSection()
    {
        do {
            std::vector<const TPasToken *> names{&ExpectIdent()};
            while (Accept(TPasTok::Comma))
                names.push_back(&ExpectIdent());
            TypeSpec type;
            if (Accept(TPasTok::Colon))
                type = ParseType();
            std::optional<TScriptValue> initial;
            if (Accept(TPasTok::Eq)) {
                const TPasToken &at = Cur();
                if (names.size() > 1 || type.Array)
                    Fail(at, QStringLiteral("Only a single simple variable can be initialised"));
                initial = Coerce(type.Type, ConstantValue(ParseExpr(), at));
            }
            for (const TPasToken *n : names) {
                Symbol s;
                s.Level = Level();
                s.Type = type.Type;
                s.Index = NewSlot(type, initial ? &*initial : nullptr);
                Declare(*n, s);
                if (Level() == 0)
                    prog->GlobalNames.insert(n->Upper, s.Index);
            }
            Expect(TPasTok::Semi);
        } while (Is(TPasTok::Ident));
    }

    void ParseConstSection()
    {
        do {
            const TPasToken &name = ExpectIdent();
            VarType type = VarType::Variant;
            if (Accept(TPasTok::Colon))
                type = ParseType().Type;
            Expect(TPasTok::Eq);
            const TPasToken &at = Cur();
            Symbol s;
            s.K = Symbol::Const;
            s.Value = Coerce(type, ConstantValue(ParseExpr(), at));
            Declare(name, s);
            Expect(TPasTok::Semi);
        } while (Is(TPasTok::Ident));
    }

    void ParseRoutine()
    {
        const bool isFunction = Is(TPasTok::Function);
        Next();
        const TPasToken &name = ExpectIdent();
        Routine *r = nullptr;
        auto found = scopes.back().find(name.Upper);
        if (found != scopes.back().end()) {
            if (found->K != Symbol::Proc || found->R->Body || found->R->IsFunction != isFunction)
                Fail(name, QStringLiteral("Identifier redeclared: '%1'").arg(name.Text));
            r = found->R; // the body of a `forward` declaration
        } else {
            auto owned = std::make_unique<Routine>();
            r = owned.get();
            r->Name = name.Text;
            r->IsFunction = isFunction;
            r->Level = Level() + 1;
            r->Line = name.Line;
            r->Col = name.Col;
            prog->Routines.push_back(std::move(owned));
            Symbol s;
            s.K = Symbol::Proc;
            s.Level = Level();
            s.R = r;
            Declare(name, s);
            if (Level() == 0)
                prog->TopRoutines.insert(name.Upper, r);
        }
        r->Params.clear();
        r->Inits.clear();
        scopes.emplace_back();
        frames.push_back(FrameBuilder{r->Level, 0, 0, &r->Inits, r});
        if (Accept(TPasTok::LParen)) {
            while (!Is(TPasTok::RParen)) {
                bool byRef = false, readOnly = false;
                if (Accept(TPasTok::Var) || Accept(TPasTok::Out))
                    byRef = true;
                else if (Accept(TPasTok::Const))
                    readOnly = true;
                std::vector<const TPasToken *> names{&ExpectIdent()};
                while (Accept(TPasTok::Comma))
                    names.push_back(&ExpectIdent());
                TypeSpec type;
                if (Accept(TPasTok::Colon))
                    type = ParseType();
                for (const TPasToken *n : names) {
                    Symbol s;
                    s.Level = r->Level;
                    s.ByRef = byRef;
                    s.ReadOnly = readOnly;
                    s.Type = type.Type;
                    s.Index = byRef ? frames.back().RefCount++ : frames.back().SlotCount++;
                    Declare(*n, s);
                    r->Params.push_back(ParamInfo{byRef, type.Type, s.Index});
                }
                if (!Accept(TPasTok::Semi))
                    break;
            }
            Expect(TPasTok::RParen);
        }
        if (isFunction) {
            TypeSpec type;
            if (Accept(TPasTok::Colon))
                type = ParseType();
            r->ResultType = type.Type;
            Symbol s;
            s.Level = r->Level;
            s.Type = type.Type;
            s.Index = NewSlot(type);
            r->ResultSlot = s.Index;
            scopes.back().insert(QStringLiteral("RESULT"), s);
        }
        Expect(TPasTok::Semi);
        if (IsWord("FORWARD")) {
            Next();
            Expect(TPasTok::Semi);
            scopes.pop_back();
            frames.pop_back();
            return;
        }
        ParseDeclarations();
        const TPasToken &begin = Cur();
        Expect(TPasTok::Begin);
        auto body = std::make_unique<CompoundStmt>();
        Place(*body, begin);
        const int savedLoops = loopDepth;
        loopDepth = 0;
        ParseStatementList(body->Body, {TPasTok::End});
        loopDepth = savedLoops;
        Expect(TPasTok::End);
        Expect(TPasTok::Semi);
        r->Body = std::move(body);
        r->SlotCount = frames.back().SlotCount;
        r->RefCount = frames.back().RefCount;
        scopes.pop_back();
        frames.pop_back();
    }

    // ---- statements

    void ParseStatementList(std::vector<StmtPtr> &out, std::initializer_list<TPasTok> terminators)
    {
        auto atEnd = [&] {
            for (TPasTok t : terminators)
                if (Is(t))
                    return true;
            return false;
        };
        while (!atEnd()) {
            if (StmtPtr s = ParseStatement())
                out.push_back(std::move(s));
            if (Accept(TPasTok::Semi))
                continue;
            if (!atEnd())
                FailExpected(PascalTokenName(TPasTok::Semi));
        }
    }

    StmtPtr ParseStatement()
    {
        const TPasToken &t = Cur();
        switch (t.Kind) {
        case TPasTok::Begin: {
            Next();
            auto c = Make<CompoundStmt>(t);
            ParseStatementList(c->Body, {TPasTok::End});
            Expect(TPasTok::End);
            return c;
        }
        case TPasTok::If: {
            Next();
            auto s = Make<IfStmt>(t);
            s->Cond = ParseExpr();
            Expect(TPasTok::Then);
            s->Then = ParseStatement();
            if (Accept(TPasTok::Else))
                s->Else = ParseStatement();
            return s;
        }
        case TPasTok::While: {
            Next();
            auto s = Make<WhileStmt>(t);
            s->Cond = ParseExpr();
            Expect(TPasTok::Do);
            s->Body = ParseLoopBody();
            return s;
        }
        case TPasTok::Repeat: {
            Next();
            auto s = Make<RepeatStmt>(t);
            ++loopDepth;
            ParseStatementList(s->Body.Body, {TPasTok::Until});
            --loopDepth;
            Expect(TPasTok::Until);
            s->Cond = ParseExpr();
            return s;
        }
        case TPasTok::For: return ParseFor();
        case TPasTok::Case: return ParseCase();
        case TPasTok::Try: return ParseTry();
        case TPasTok::Raise: {
            Next();
            auto s = Make<RaiseStmt>(t);
            if (!Is(TPasTok::Semi) && !Is(TPasTok::End) && !Is(TPasTok::Else) && !Is(TPasTok::Until)
                && !Is(TPasTok::Except) && !Is(TPasTok::Finally))
                s->Value = ParseExpr();
            return s;
        }
        case TPasTok::With: Fail(t, QStringLiteral("'with' is not supported"));
        case TPasTok::Semi:
        case TPasTok::End:
        case TPasTok::Else:
        case TPasTok::Until:
        case TPasTok::Except:
        case TPasTok::Finally: return nullptr;
        case TPasTok::Ident: break;
        default: Fail(t, QStringLiteral("Statement expected but %1 found").arg(Found()));
        }
        if (!Lookup(t.Upper)) {
            if (t.Upper == QLatin1String("BREAK") || t.Upper == QLatin1String("CONTINUE")) {
                if (loopDepth == 0)
                    Fail(t, QStringLiteral("%1 outside a loop").arg(t.Text));
                Next();
                auto s = Make<FlowStmt>(t);
                s->Kind = t.Upper == QLatin1String("BREAK") ? Flow::Break : Flow::Continue;
                return s;
            }
            if (t.Upper == QLatin1String("EXIT")) {
                Next();
                auto s = Make<FlowStmt>(t);
                s->Kind = Flow::Exit;
                if (Accept(TPasTok::LParen)) {
                    Routine *r = frames.back().R;
                    if (!r || !r->IsFunction)
                        Fail(t, QStringLiteral("Exit with a value is allowed only in a function"));
                    s->Result = ResultVar(*r, t);
                    s->Value = ParseExpr();
                    Expect(TPasTok::RParen);
                }
                return s;
            }
        }
        // The function's own name on the left of := is its result.
        if (Peek().Kind == TPasTok::Assign) {
            const Symbol *sym = Lookup(t.Upper);
            if (sym && sym->K == Symbol::Proc && sym->R->IsFunction && InsideOf(sym->R)) {
                Next();
                Next();
                auto s = Make<AssignStmt>(t);
                s->Target = ResultVar(*sym->R, t);
                s->Value = ParseExpr();
                return s;
            }
        }
        ExprPtr target = ParseDesignator();
        if (Is(TPasTok::Assign)) {
            const TPasToken &at = Cur();
            Next();
            if (!target->IsAssignable())
                Fail(t, QStringLiteral("Left side cannot be assigned to"));
            auto s = Make<AssignStmt>(at);
            Place(*s, t);
            s->Target = std::move(target);
            s->Value = ParseExpr();
            return s;
        }
        if (!target->IsCall())
            Fail(t, QStringLiteral("Statement expected but expression found"));
        auto s = Make<ExprStmt>(t);
        s->E = std::move(target);
        return s;
    }

    bool InsideOf(const Routine *r) const
    {
        for (const FrameBuilder &f : frames)
            if (f.R == r)
                return true;
        return false;
    }

    std::unique_ptr<VarExpr> ResultVar(const Routine &r, const TPasToken &at)
    {
        auto v = Make<VarExpr>(at);
        v->Hops = Level() - r.Level;
        v->Index = r.ResultSlot;
        v->Type = r.ResultType;
        return v;
    }

    StmtPtr ParseLoopBody()
    {
        ++loopDepth;
        StmtPtr body = ParseStatement();
        --loopDepth;
        return body;
    }

    StmtPtr ParseFor()
    {
        const TPasToken &t = Cur();
        Next();
        const TPasToken &name = ExpectIdent();
        const Symbol *sym = Lookup(name.Upper);
        if (!sym)
            Fail(name, QStringLiteral("Unknown identifier '%1'").arg(name.Text));
        if (sym->K != Symbol::Var || sym->ReadOnly)
            Fail(name, QStringLiteral("For loop control variable must be a variable"));
        auto s = Make<ForStmt>(t);
        s->Var = VarFromSymbol(*sym, name);
        Expect(TPasTok::Assign);
        s->From = ParseExpr();
        if (Accept(TPasTok::Downto))
            s->Down = true;
        else
            Expect(TPasTok::To);
        s->To = ParseExpr();
        Expect(TPasTok::Do);
        s->Body = ParseLoopBody();
        return s;
    }

    StmtPtr ParseCase()
    {
        const TPasToken &t = Cur();
        Next();
        auto s = Make<CaseStmt>(t);
        s->Selector = ParseExpr();
        Expect(TPasTok::Of);
        while (!Is(TPasTok::Else) && !Is(TPasTok::End)) {
            CaseBranch b;
            do {
                const TPasToken &at = Cur();
                TScriptValue lo = ConstantValue(ParseSimple(), at);
                TScriptValue hi = lo;
                if (Accept(TPasTok::DotDot))
                    hi = ConstantValue(ParseSimple(), at);
                b.Ranges.emplace_back(std::move(lo), std::move(hi));
            } while (Accept(TPasTok::Comma));
            Expect(TPasTok::Colon);
            b.Body = ParseStatement();
            s->Branches.push_back(std::move(b));
            if (!Accept(TPasTok::Semi) && !Is(TPasTok::Else) && !Is(TPasTok::End))
                FailExpected(PascalTokenName(TPasTok::Semi));
        }
        if (Is(TPasTok::Else)) {
            auto e = Make<CompoundStmt>(Cur());
            Next();
            ParseStatementList(e->Body, {TPasTok::End});
            s->Else = std::move(e);
        }
        Expect(TPasTok::End);
        return s;
    }

    StmtPtr ParseTry()
    {
        const TPasToken &t = Cur();
        Next();
        CompoundStmt body;
        Place(body, t);
        ParseStatementList(body.Body, {TPasTok::Except, TPasTok::Finally});
        if (Accept(TPasTok::Finally)) {
            auto s = Make<TryFinallyStmt>(t);
            s->Body.Body = std::move(body.Body);
            ParseStatementList(s->Finally.Body, {TPasTok::End});
            Expect(TPasTok::End);
            return s;
        }
        Expect(TPasTok::Except);
        auto s = Make<TryExceptStmt>(t);
        s->Body.Body = std::move(body.Body);
        if (!IsWord("ON")) {
            auto all = Make<CompoundStmt>(Cur());
            ParseStatementList(all->Body, {TPasTok::End});
            s->Else = std::move(all);
            Expect(TPasTok::End);
            return s;
        }
        while (IsWord("ON")) {
            Next();
            ExceptHandler h;
            const TPasToken &first = ExpectIdent();
            const TPasToken *cls = &first;
            const TPasToken *var = nullptr;
            if (Accept(TPasTok::Colon)) {
                var = &first;
                cls = &ExpectIdent();
            }
            h.ClassUpper = cls->Upper;
            Expect(TPasTok::Do);
            if (var) {
                Symbol sym;
                sym.Level = Level();
                sym.Index = NewSlot(TypeSpec{});
                h.VarIndex = sym.Index;
                scopes.emplace_back();
                scopes.back().insert(var->Upper, sym);
                h.Body = ParseStatement();
                scopes.pop_back();
            } else {
                h.Body = ParseStatement();
            }
            s->Handlers.push_back(std::move(h));
            if (!Accept(TPasTok::Semi))
                break;
        }
        if (Is(TPasTok::Else)) {
            auto e = Make<CompoundStmt>(Cur());
            Next();
            ParseStatementList(e->Body, {TPasTok::End});
            s->Else = std::move(e);
        }
        Expect(TPasTok::End);
        return s;
    }

    // ---- expressions

    ExprPtr Fold(ExprPtr e)
    {
        if (!e->IsConstant() || dynamic_cast<ConstExpr *>(e.get()))
            return e;
        try {
            auto c = std::make_unique<ConstExpr>(e->Eval(foldCtx));
            c->Line = e->Line;
            c->Col = e->Col;
            return c;
        } catch (...) {
            return e; // reported when it runs, with its position
        }
    }

    TScriptValue ConstantValue(ExprPtr e, const TPasToken &at)
    {
        e = Fold(std::move(e));
        auto *c = dynamic_cast<ConstExpr *>(e.get());
        if (!c)
            Fail(at, QStringLiteral("Constant expression expected"));
        return c->Value;
    }

    ExprPtr Binary(const TPasToken &at, Op o, ExprPtr l, ExprPtr r)
    {
        if (o == Op::And || o == Op::Or) {
            auto e = Make<LogicExpr>(at);
            e->IsAnd = o == Op::And;
            e->L = std::move(l);
            e->R = std::move(r);
            return Fold(std::move(e));
        }
        auto e = Make<BinaryExpr>(at);
        e->O = o;
        e->L = std::move(l);
        e->R = std::move(r);
        return Fold(std::move(e));
    }

    ExprPtr ParseExpr()
    {
        ExprPtr l = ParseSimple();
        const TPasToken &at = Cur();
        Op o;
        switch (at.Kind) {
        case TPasTok::Eq: o = Op::Eq; break;
        case TPasTok::Ne: o = Op::Ne; break;
        case TPasTok::Lt: o = Op::Lt; break;
        case TPasTok::Gt: o = Op::Gt; break;
        case TPasTok::Le: o = Op::Le; break;
        case TPasTok::Ge: o = Op::Ge; break;
        case TPasTok::In: {
            Next();
            auto e = Make<InExpr>(at);
            e->L = std::move(l);
            e->R = ParseSimple();
            return e;
        }
        case TPasTok::Is: Fail(at, QStringLiteral("'is' is not supported"));
        default: return l;
        }
        Next();
        return Binary(at, o, std::move(l), ParseSimple());
    }

    // Level 0 holds the additive operators, level 1 the multiplicative ones.
    static bool LevelOperator(int level, TPasTok t, Op &o)
    {
        switch (t) {
        case TPasTok::Plus: o = Op::Add; return level == 0;
        case TPasTok::Minus: o = Op::Sub; return level == 0;
        case TPasTok::Or: o = Op::Or; return level == 0;
        case TPasTok::Xor: o = Op::Xor; return level == 0;
        case TPasTok::Star: o = Op::Mul; return level == 1;
        case TPasTok::Slash: o = Op::Divide; return level == 1;
        case TPasTok::Div: o = Op::IntDiv; return level == 1;
        case TPasTok::Mod: o = Op::Mod; return level == 1;
        case TPasTok::And: o = Op::And; return level == 1;
        case TPasTok::Shl: o = Op::Shl; return level == 1;
        case TPasTok::Shr: o = Op::Shr; return level == 1;
        default: return false;
        }
    }

    ExprPtr ParseLevel(int level)
    {
        auto operand = [&] { return level == 0 ? ParseLevel(1) : ParseFactor(); };
        ExprPtr l = operand();
        Op o;
        while (LevelOperator(level, Cur().Kind, o)) {
            const TPasToken &at = Cur();
            Next();
            l = Binary(at, o, std::move(l), operand());
        }
        return l;
    }

    ExprPtr ParseSimple() { return ParseLevel(0); }

    ExprPtr ParseFactor()
    {
        const TPasToken &at = Cur();
        Op o;
        switch (at.Kind) {
        case TPasTok::Not: o = Op::Not; break;
        case TPasTok::Minus: o = Op::Neg; break;
        case TPasTok::Plus: o = Op::Plus; break;
        default: return ParseDesignator();
        }
        Next();
        auto e = Make<UnaryExpr>(at);
        e->O = o;
        e->E = ParseFactor();
        return Fold(std::move(e));
    }

    std::vector<ExprPtr> ParseArgs()
    {
        std::vector<ExprPtr> args;
        if (!Accept(TPasTok::LParen))
            return args;
        if (!Is(TPasTok::RParen)) {
            do
                args.push_back(ParseExpr());
            while (Accept(TPasTok::Comma));
        }
        Expect(TPasTok::RParen);
        return args;
    }

    std::unique_ptr<VarExpr> VarFromSymbol(const Symbol &s, const TPasToken &at)
    {
        auto v = Make<VarExpr>(at);
        v->Hops = Level() - s.Level;
        v->Index = s.Index;
        v->ByRef = s.ByRef;
        v->ReadOnly = s.ReadOnly;
        v->Type = s.Type;
        return v;
    }

    static bool IsAddressable(const Expr &e)
    {
        return (dynamic_cast<const VarExpr *>(&e) || dynamic_cast<const IndexExpr *>(&e)) && e.IsAssignable();
    }

    ExprPtr ParsePrimary()
    {
        const TPasToken &t = Cur();
        switch (t.Kind) {
        case TPasTok::Int: Next(); return Make<ConstExpr>(t, TScriptValue(t.Int));
        case TPasTok::Float: Next(); return Make<ConstExpr>(t, TScriptValue(t.Float));
        case TPasTok::Str: Next(); return Make<ConstExpr>(t, TScriptValue(t.Text));
        case TPasTok::Nil: Next(); return Make<ConstExpr>(t, TScriptValue::MakeObject(nullptr));
        case TPasTok::LParen: {
            Next();
            ExprPtr e = ParseExpr();
            Expect(TPasTok::RParen);
            return e;
        }
        case TPasTok::LBrack: {
            Next();
            auto s = Make<SetExpr>(t);
            if (!Is(TPasTok::RBrack)) {
                do {
                    SetElement el;
                    el.Lo = ParseExpr();
                    if (Accept(TPasTok::DotDot))
                        el.Hi = ParseExpr();
                    s->Elements.push_back(std::move(el));
                } while (Accept(TPasTok::Comma));
            }
            Expect(TPasTok::RBrack);
            return s;
        }
        case TPasTok::Ident: break;
        default: Fail(t, QStringLiteral("Expression expected but %1 found").arg(Found()));
        }
        Next();
        if (const Symbol *s = Lookup(t.Upper)) {
            switch (s->K) {
            case Symbol::Var: return VarFromSymbol(*s, t);
            case Symbol::Const: return Make<ConstExpr>(t, s->Value);
            case Symbol::Proc: {
                auto c = Make<CallExpr>(t);
                c->Target = s->R;
                c->Hops = Level() - (s->R->Level - 1);
                c->Args = ParseArgs();
                if (c->Args.size() != s->R->Params.size())
                    Fail(t, QStringLiteral("%1 takes %2 argument(s), %3 given")
                                .arg(s->R->Name).arg(s->R->Params.size()).arg(c->Args.size()));
                for (size_t i = 0; i < c->Args.size(); ++i)
                    if (s->R->Params[i].ByRef && !IsAddressable(*c->Args[i]))
                        Fail(c->Args[i]->Line, c->Args[i]->Col, QStringLiteral("Variable required"));
                return c;
            }
            }
        }
        auto ext = externals.find(t.Upper);
        if (ext != externals.end())
            return Make<ConstExpr>(t, ext.value());
        TScriptValue constant;
        if (FindBuiltinConstant(t.Upper, constant))
            return Make<ConstExpr>(t, constant);
        if (const BuiltinDef *def = FindBuiltin(t.Upper)) {
            auto c = Make<BuiltinExpr>(t);
            c->Def = def;
            c->Args = ParseArgs();
            const int n = int(c->Args.size());
            if (n < def->MinArgs || n > def->MaxArgs)
                Fail(t, QStringLiteral("Wrong number of arguments for %1").arg(t.Text));
            for (int i = 0; i < n; ++i)
                if ((def->RefMask & (1u << i)) && !IsAddressable(*c->Args[size_t(i)]))
                    Fail(c->Args[size_t(i)]->Line, c->Args[size_t(i)]->Col, QStringLiteral("Variable required"));
            return c;
        }
        QString exceptionClass;
        if (FindExceptionClass(t.Upper, exceptionClass)) {
            Expect(TPasTok::Dot);
            const TPasToken &create = ExpectIdent();
            if (create.Upper != QLatin1String("CREATE"))
                Fail(create, QStringLiteral("'Create' expected"));
            auto e = Make<ExceptionCreateExpr>(t);
            e->ClassName = exceptionClass;
            std::vector<ExprPtr> args = ParseArgs();
            if (args.size() > 1)
                Fail(create, QStringLiteral("Wrong number of arguments for Create"));
            if (!args.empty())
                e->Message = std::move(args[0]);
            return e;
        }
        Fail(t, QStringLiteral("Unknown identifier '%1'").arg(t.Text));
    }

    ExprPtr ParseDesignator()
    {
        ExprPtr e = ParsePrimary();
        for (;;) {
            const TPasToken &at = Cur();
            if (Accept(TPasTok::Dot)) {
                const TPasToken &name = ExpectIdent();
                if (Is(TPasTok::LParen)) {
                    auto m = Make<MethodCallExpr>(name);
                    m->Base = std::move(e);
                    m->Name = name.Text;
                    m->Upper = name.Upper;
                    m->Args = ParseArgs();
                    e = std::move(m);
                } else {
                    auto m = Make<MemberExpr>(name);
                    m->Base = std::move(e);
                    m->Name = name.Text;
                    m->Upper = name.Upper;
                    e = std::move(m);
                }
            } else if (Accept(TPasTok::LBrack)) {
                do {
                    auto ix = Make<IndexExpr>(at);
                    ix->Base = std::move(e);
                    ix->Index = ParseExpr();
                    e = std::move(ix);
                } while (Accept(TPasTok::Comma));
                Expect(TPasTok::RBrack);
            } else {
                return e;
            }
        }
    }

    template<class N, class... A>
    std::unique_ptr<N> Make(const TPasToken &t, A &&...a)
    {
        auto n = std::make_unique<N>(std::forward<A>(a)...);
        Place(*n, t);
        return n;
    }

    const TScriptEnginePrivate &eng;
    std::vector<TPasToken> toks;
    size_t k = 0;
    std::unique_ptr<Program> prog;
    std::vector<QHash<QString, Symbol>> scopes;
    std::vector<FrameBuilder> frames;
    QHash<QString, TScriptValue> externals;
    QSet<QString> classNames;
    int loopDepth = 0;
    RunContext foldCtx;
};

} // namespace

std::unique_ptr<Program> CompilePascal(const QString &Source, const TScriptEnginePrivate &Engine)
{
    return Parser(Source, Engine).Run();
}
