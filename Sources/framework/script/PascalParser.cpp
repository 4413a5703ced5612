/*
 * Compiles a Pascal script in one pass by recursive descent. The whole source is tokenised first;
 * the parse methods then walk the tokens through a shared index and return syntax tree nodes.
 * Names are resolved while parsing: the compiler object keeps scopes, variable slots, the current
 * routine and the loop depth, and builds and folds expressions. A name therefore has to be
 * declared before it is used, and BeginProgram must come before the declarations, with EndProgram
 * last. The first error is thrown as an exception and ends the compilation.
 */
#include "PascalParser.h"
#include "PascalLexer.h"
#include "ScriptCompiler.h"
#include "ScriptError.h"
#include <optional>

using namespace ScriptAst;

namespace {

// One instance parses one source, since Run uses up the tokens. The token vector does not change
// after the constructor, so the many references and pointers to tokens held across Next stay
// valid.
class Parser
{
public:
    Parser(const QString &source, const TScriptEnginePrivate &engine) : c(engine, false)
    {
        // Tokenising happens before any parsing, so a bad character near the end is reported ahead
        // of a syntax error near the start.
        toks = PascalTokenize(source);
    }

    // Reads an optional program header and uses clause, the declarations and the main block.
    // Parsing stops at the final dot; tokens behind it are not looked at, though they did have to
    // pass the lexer.
    std::unique_ptr<Program> Run()
    {
        c.BeginProgram();
        if (Is(TPasTok::Program)) {
            Next();
            ExpectIdent();
            Expect(TPasTok::Semi);
        }
        // The unit names are checked for form only and then dropped, like the program name above.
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
        auto main = std::make_unique<CompoundStmt>();
        Place(*main, begin);
        // The list leaves its terminator unread, so the caller consumes "end" itself.
        ParseStatementList(main->Body, {TPasTok::End});
        Expect(TPasTok::End);
        Expect(TPasTok::Dot);
        return c.EndProgram(std::move(main));
    }

private:
    // ---- tokens

    const TPasToken &Cur() const { return toks[k]; }
    // Clamped to the last token, so looking past the end yields Eof.
    const TPasToken &Peek(size_t ahead = 1) const { return toks[std::min(k + ahead, toks.size() - 1)]; }
    bool Is(TPasTok t) const { return toks[k].Kind == t; }
    // Matches words that are special only in certain places. Real keywords have their own kind and
    // never match here.
    bool IsWord(const char *upper) const { return Is(TPasTok::Ident) && Cur().Upper == QLatin1String(upper); }
    void Next()
    {
        // The index stops on the final Eof, which keeps Cur valid. A loop that consumes tokens
        // must therefore recognise Eof or raise an error on it.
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
    // An identifier is shown as spelt in the source; for other tokens only the kind is named, so
    // the number 12 appears as "integer constant".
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

    int Level() const { return c.Level(); }
    const Symbol *Lookup(const TPasToken &t) const { return c.Lookup(t.Text); }
    void Declare(const TPasToken &t, Symbol s) { c.Declare(PosOf(t), t.Text, std::move(s)); }
    int NewSlot(const TypeSpec &type) { return c.NewSlot(type); }

    // ---- declarations

    void ParseDeclarations()
    {
        // Sections may come in any order and repeat. The first token that opens no section ends
        // the loop unread, and the caller checks that it is "begin".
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
        // Held in a local so that it lasts through the recursive call for the element type: a
        // chain of "array of array of" descends fully before the check below refuses it.
        const auto nest = c.Nest(PosOf(Cur()));
        TypeSpec spec;
        if (Accept(TPasTok::Array)) {
            auto arr = std::make_shared<ArraySpec>();
            if (Accept(TPasTok::LBrack)) {
                do {
                    const TPasToken &at = Cur();
                    // ParseSimple is enough because a bound cannot hold a bare comparison, and it
                    // stops at "..". Errors in either bound are reported at the start of the lower
                    // one.
                    const qint64 lo = c.ConstantInt(ParseSimple(), PosOf(at));
                    Expect(TPasTok::DotDot);
                    const qint64 hi = c.ConstantInt(ParseSimple(), PosOf(at));
                    // The item count is hi - lo + 1, so 1..10 has a difference of 9 and ten items,
                    // and a range of exactly kMaxArrayItems items still passes. An empty range
                    // such as 1..0 is refused.
                    if (hi < lo || hi - lo >= kMaxArrayItems)
                        Fail(at, QStringLiteral("Invalid array bounds %1..%2").arg(lo).arg(hi));
                    arr->Dims.emplace_back(lo, hi);
                } while (Accept(TPasTok::Comma));
                Expect(TPasTok::RBrack);
            }
            // Without brackets Dims stays empty, which is how "array of T" differs from an array
            // with bounds.
            Expect(TPasTok::Of);
            const TypeSpec element = ParseType();
            // The spec has room for just one plain element type, so several dimensions must be
            // written in one pair of brackets.
            if (element.Array)
                Fail(Cur(), QStringLiteral("Write arrays of arrays as array[a..b, c..d]"));
            arr->Element = element.Type;
            spec.Array = std::move(arr);
            return spec;
        }
        if (IsWord("RECORD"))
            Fail(Cur(), QStringLiteral("Records are not supported"));
        const TPasToken &t = ExpectIdent();
        spec.Type = TypeOfName(t.Upper);
        return spec;
    }

    VarType TypeOfName(const QString &u) const { return c.TypeOfName(u); }

    // Entered after "var" has been consumed. At least one declaration is required, and the section
    // goes on for as long as an identifier follows a semicolon.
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
                // In "var a, b: Integer = 1" the value would have two owners, so it is refused, as
                // is a value for an array.
                if (names.size() > 1 || type.Array)
                    Fail(at, QStringLiteral("Only a single simple variable can be initialised"));
                initial = c.ConstantAs(type.Type, ConstantValue(ParseExpr(), at), PosOf(at));
            }
            // The names are declared only after the type and the value have been read, so an
            // initialiser cannot refer to the variable it belongs to.
            for (const TPasToken *n : names)
                c.DeclareVariable(PosOf(*n), n->Text, type, initial ? &*initial : nullptr);
            Expect(TPasTok::Semi);
        } while (Is(TPasTok::Ident));
    }

    // Each constant is evaluated and declared before the next one is read, so "A = 2; B = A * 3"
    // works and B becomes 6. Without a written type the constant is a Variant.
    void ParseConstSection()
    {
        do {
            const TPasToken &name = ExpectIdent();
            VarType type = VarType::Variant;
            if (Accept(TPasTok::Colon)) {
                const TPasToken &typeAt = Cur();
                const TypeSpec spec = ParseType();
                if (spec.Array)
                    Fail(typeAt, QStringLiteral("Typed array constants are not supported"));
                type = spec.Type;
            }
            Expect(TPasTok::Eq);
            const TPasToken &at = Cur();
            Symbol s;
            s.K = Symbol::Const;
            s.Value = c.ConstantAs(type, ConstantValue(ParseExpr(), at), PosOf(at));
            Declare(name, s);
            Expect(TPasTok::Semi);
        } while (Is(TPasTok::Ident));
    }

    void ParseRoutine()
    {
        const bool isFunction = Is(TPasTok::Function);
        Next();
        const TPasToken &name = ExpectIdent();
        // The routine is declared before its body is read, which is what lets the body call
        // itself.
        Routine *r = c.DeclareRoutine(PosOf(name), name.Text, isFunction);
        // From here on, parameters, result and locals go to this routine. Both ways out below call
        // EndRoutine, which has to pair with this call.
        c.BeginRoutine(r);
        if (Accept(TPasTok::LParen)) {
            // Each round reads one group, such as "var a, b: Integer", and applies its mode and
            // type to all names in it. "()" is accepted, and so is a semicolon right before the
            // closing parenthesis.
            while (!Is(TPasTok::RParen)) {
                bool byRef = false, readOnly = false;
                // "var" and "out" are treated alike as by-reference; "const" only makes the
                // parameter read-only.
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
                for (const TPasToken *n : names)
                    c.AddParam(PosOf(*n), n->Text, byRef, readOnly, type);
                if (!Accept(TPasTok::Semi))
                    break;
            }
            Expect(TPasTok::RParen);
        }
        // The result is registered after the parameters and before the body, so that statements
        // can assign to Result. A function may leave out its type and then gets the default
        // TypeSpec.
        if (isFunction) {
            TypeSpec type;
            if (Accept(TPasTok::Colon))
                type = ParseType();
            c.SetResult(type, QStringLiteral("Result"));
        }
        Expect(TPasTok::Semi);
        // A forward header is closed with a null body.
        if (IsWord("FORWARD")) {
            Next();
            Expect(TPasTok::Semi);
            c.EndRoutine(nullptr);
            return;
        }
        // Declarations inside a routine are read by the same method as global ones, so routines
        // can be nested.
        ParseDeclarations();
        const TPasToken &begin = Cur();
        Expect(TPasTok::Begin);
        auto body = std::make_unique<CompoundStmt>();
        Place(*body, begin);
        ParseStatementList(body->Body, {TPasTok::End});
        Expect(TPasTok::End);
        Expect(TPasTok::Semi);
        c.EndRoutine(std::move(body));
    }

    // ---- statements

    void ParseStatementList(std::vector<StmtPtr> &out, std::initializer_list<TPasTok> terminators)
    {
        // The terminator is only tested here, because callers with several possible ends, such as
        // try, still need to see which one was found.
        auto atEnd = [&] {
            for (TPasTok t : terminators)
                if (Is(t))
                    return true;
            return false;
        };
        // A null statement is an empty one, as in "a;; b" or after the last semicolon before
        // "end", and is not stored. At the end of the text ParseStatement raises an error, so an
        // unclosed block cannot loop.
        while (!atEnd()) {
            if (StmtPtr s = ParseStatement())
                out.push_back(std::move(s));
            if (Accept(TPasTok::Semi))
                continue;
            // Catches two statements without a separator: "a := 1 b := 2" reports "';' expected
            // but 'b' found". It also stops on a terminator that belongs to another construct, for
            // which ParseStatement returns null without moving.
            if (!atEnd())
                FailExpected(PascalTokenName(TPasTok::Semi));
        }
    }

    // Returns null for an empty statement and leaves the token that ended it unread. Callers store
    // that null as it is, so a branch or a loop body in the tree may be null.
    StmtPtr ParseStatement()
    {
        const TPasToken &t = Cur();
        const auto nest = c.Nest(PosOf(t));
        switch (t.Kind) {
        case TPasTok::Begin: {
            Next();
            auto block = Make<CompoundStmt>(t);
            ParseStatementList(block->Body, {TPasTok::End});
            Expect(TPasTok::End);
            return block;
        }
        case TPasTok::If: {
            Next();
            auto s = Make<IfStmt>(t);
            s->Cond = ParseExpr();
            Expect(TPasTok::Then);
            s->Then = ParseStatement();
            // The innermost open "if" takes the "else", because it is still being parsed: in "if a
            // then if b then x else y" the else belongs to b.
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
            // The body is a statement list and not a single statement, so the depth is raised here
            // and not through ParseLoopBody.
            ++c.LoopDepth();
            ParseStatementList(s->Body.Body, {TPasTok::Until});
            --c.LoopDepth();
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
            // The tokens tested are those that end a statement. When one follows, this is a bare
            // "raise" and Value stays null.
            if (!Is(TPasTok::Semi) && !Is(TPasTok::End) && !Is(TPasTok::Else) && !Is(TPasTok::Until)
                && !Is(TPasTok::Except) && !Is(TPasTok::Finally))
                s->Value = ParseExpr();
            return s;
        }
        case TPasTok::With: Fail(t, QStringLiteral("'with' is not supported"));
        // These tokens can follow a statement but not start one, so the statement is empty and the
        // enclosing construct deals with the token.
        case TPasTok::Semi:
        case TPasTok::End:
        case TPasTok::Else:
        case TPasTok::Until:
        case TPasTok::Except:
        case TPasTok::Finally: return nullptr;
        case TPasTok::Ident: break;
        default: Fail(t, QStringLiteral("Statement expected but %1 found").arg(Found()));
        }
        // Break, Continue and Exit are not keywords. They act as flow statements only when the
        // script has not declared the name itself, so a variable called Exit takes precedence.
        if (!Lookup(t)) {
            if (t.Upper == QLatin1String("BREAK") || t.Upper == QLatin1String("CONTINUE")) {
                if (c.LoopDepth() == 0)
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
                // Exit(5) in a function stores the result variable and the value 5 in the node.
                // Outside any routine CurrentRoutine is null, and the form is refused there as in
                // a procedure.
                if (Accept(TPasTok::LParen)) {
                    Routine *r = c.CurrentRoutine();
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
            // This must come before ParseDesignator, which would turn the name into a call. In a
            // function Twice, "Twice := x * 2" sets the result; where the function is not being
            // compiled, the name takes the ordinary path below. The two Next calls skip the name
            // and the ":=".
            const Symbol *sym = Lookup(t);
            if (sym && sym->K == Symbol::Proc && sym->R->IsFunction && c.InsideOf(sym->R)) {
                Next();
                Next();
                auto s = Make<AssignStmt>(t);
                s->Target = ResultVar(*sym->R, t);
                s->Value = ParseExpr();
                return s;
            }
        }
        // Whether this is an assignment or a call is known only after the whole designator, as in
        // "a.b[1] := 2", so it is parsed first and judged afterwards.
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
        // Without ":=" only a call makes sense as a statement; a variable standing alone is an
        // error.
        if (!target->IsCall())
            Fail(t, QStringLiteral("Statement expected but expression found"));
        auto s = Make<ExprStmt>(t);
        s->E = std::move(target);
        return s;
    }

    std::unique_ptr<VarExpr> ResultVar(const Routine &r, const TPasToken &at) { return c.ResultVar(r, PosOf(at)); }

    StmtPtr ParseLoopBody()
    {
        // The depth is raised only while the body is parsed, which is what makes Break and
        // Continue legal there and refused after the loop.
        ++c.LoopDepth();
        StmtPtr body = ParseStatement();
        --c.LoopDepth();
        return body;
    }

    StmtPtr ParseFor()
    {
        const TPasToken &t = Cur();
        Next();
        const TPasToken &name = ExpectIdent();
        const Symbol *sym = Lookup(name);
        if (!sym)
            Fail(name, QStringLiteral("Unknown identifier '%1'").arg(name.Text));
        // The loop writes to this variable, so constants, routines and read-only parameters are
        // refused.
        if (sym->K != Symbol::Var || sym->ReadOnly)
            Fail(name, QStringLiteral("For loop control variable must be a variable"));
        auto s = Make<ForStmt>(t);
        s->Var = VarFromSymbol(*sym, name);
        Expect(TPasTok::Assign);
        s->From = ParseExpr();
        // One of the two direction words is mandatory; Down keeps its default unless "downto" is
        // found.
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
                // Labels are stored as ranges, a single value being one with equal ends: "1,
                // 5..7:" gives 1..1 and 5..7. Values must be constant. The copy into hi has to
                // happen before lo is moved into the branch.
                TScriptValue lo = ConstantValue(ParseSimple(), at);
                TScriptValue hi = lo;
                if (Accept(TPasTok::DotDot))
                    hi = ConstantValue(ParseSimple(), at);
                b.Ranges.emplace_back(std::move(lo), std::move(hi));
            } while (Accept(TPasTok::Comma));
            Expect(TPasTok::Colon);
            b.Body = ParseStatement();
            s->Branches.push_back(std::move(b));
            // The semicolon may be left out before "else" or "end". It does matter after a branch
            // that is an "if": without it the "else" goes to that if, with it to the case.
            if (!Accept(TPasTok::Semi) && !Is(TPasTok::Else) && !Is(TPasTok::End))
                FailExpected(PascalTokenName(TPasTok::Semi));
        }
        if (Is(TPasTok::Else)) {
            // The else part is a statement list up to "end", so it needs no begin of its own.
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
        // The kind of try statement is known only when "except" or "finally" is reached, so the
        // statements are collected here and then moved into the right node.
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
        // Without an "on" the whole except part handles any exception and is stored as Else. An
        // empty part still gives a non-null Else with no statements, whereas a list of handlers
        // without "else" leaves it null.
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
            // The first name may be the class or a variable: "on EMyError do" against "on E:
            // EMyError do". Only a following colon tells, in which case the name read first
            // becomes the variable.
            const TPasToken &first = ExpectIdent();
            const TPasToken *cls = &first;
            const TPasToken *var = nullptr;
            if (Accept(TPasTok::Colon)) {
                var = &first;
                cls = &ExpectIdent();
            }
            // Just the upper-cased name is kept; the class is not looked up at this point.
            h.ClassUpper = cls->Upper;
            Expect(TPasTok::Do);
            if (var) {
                // The variable gets a slot of its own at the current level, and the handler
                // records its index. The extra scope holds just this name, so it can be seen only
                // in the handler's statement and may hide an outer one.
                Symbol sym;
                sym.Level = Level();
                sym.Index = NewSlot(TypeSpec{});
                h.VarIndex = sym.Index;
                c.PushScope();
                Declare(*var, sym);
                h.Body = ParseStatement();
                c.PopScope();
            } else {
                h.Body = ParseStatement();
            }
            s->Handlers.push_back(std::move(h));
            // A handler without a semicolon must be the last one, so "else" or "end" has to
            // follow.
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

    ExprPtr Fold(ExprPtr e) { return c.Fold(std::move(e)); }
    TScriptValue ConstantValue(ExprPtr e, const TPasToken &at) { return c.ConstantValue(std::move(e), PosOf(at)); }
    ExprPtr Binary(const TPasToken &at, Op o, ExprPtr l, ExprPtr r) { return c.Binary(PosOf(at), o, std::move(l), std::move(r)); }

    // Comparisons bind weakest and do not chain: at most one is read. So "a = 1 and b = 2" is
    // taken as a = (1 and b), and the second "=" is left over as an error for the caller; each
    // comparison needs its own parentheses.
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
            // Grow receives pointers to the operands, so both have to be attached to the node
            // first.
            c.Grow(*e, {e->L.get(), e->R.get()});
            return e;
        }
        case TPasTok::Is: Fail(at, QStringLiteral("'is' is not supported"));
        default: return l;
        }
        // The reference to the operator token was taken before this step, so errors in the
        // operation point at the operator.
        Next();
        return Binary(at, o, std::move(l), ParseSimple());
    }

    // Level 0 holds the additive operators, level 1 the multiplicative ones.
    static bool LevelOperator(int level, TPasTok t, Op &o)
    {
        // The operator is written to o even when the level does not match, so its value counts
        // only if the result is true.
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

    // One method serves both levels: an operand of level 0 is a whole level 1 expression, so 2 + 3
    // * 4 groups as 2 + (3 * 4). The loop puts the result so far on the left, which makes 8 - 3 -
    // 2 equal to (8 - 3) - 2 = 3.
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

    // Prefix operators bind tighter than all binary ones: "not a and b" is (not a) and b, and "-a
    // * b" is (-a) * b. The method calls itself for the operand, so they can be stacked, as in
    // "not not a".
    ExprPtr ParseFactor()
    {
        const TPasToken &at = Cur();
        const auto nest = c.Nest(PosOf(at));
        Op o;
        switch (at.Kind) {
        case TPasTok::Not: o = Op::Not; break;
        case TPasTok::Minus: o = Op::Neg; break;
        case TPasTok::Plus: o = Op::Plus; break;
        default: return ParseDesignator();
        }
        Next();
        return c.Unary(PosOf(at), o, ParseFactor());
    }

    // A missing list and an empty one give the same result, so Foo and Foo() are the same call.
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

    std::unique_ptr<VarExpr> VarFromSymbol(const Symbol &s, const TPasToken &at) { return c.VarFromSymbol(s, PosOf(at)); }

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
            // Parentheses leave no node of their own; they only shape the tree.
            ExprPtr e = ParseExpr();
            Expect(TPasTok::RParen);
            return e;
        }
        case TPasTok::LBrack: {
            Next();
            auto s = Make<SetExpr>(t);
            // Grow takes a fixed list of children, while a set can have any number of them, so
            // only the tallest part is passed on. In [1, 3..5] the first element has no Hi and the
            // second has both ends; for [] the pointer stays null.
            const Expr *tallest = nullptr;
            if (!Is(TPasTok::RBrack)) {
                do {
                    SetElement el;
                    el.Lo = ParseExpr();
                    if (Accept(TPasTok::DotDot))
                        el.Hi = ParseExpr();
                    for (const Expr *part : {el.Lo.get(), el.Hi.get()})
                        if (part && (!tallest || part->Height > tallest->Height))
                            tallest = part;
                    s->Elements.push_back(std::move(el));
                } while (Accept(TPasTok::Comma));
            }
            c.Grow(*s, {tallest});
            Expect(TPasTok::RBrack);
            return s;
        }
        case TPasTok::Ident: break;
        default: Fail(t, QStringLiteral("Expression expected but %1 found").arg(Found()));
        }
        Next();
        // Names declared in the script are tried first and so hide outside names of the same
        // spelling. A routine name becomes a call at once, with or without parentheses.
        if (const Symbol *s = Lookup(t)) {
            switch (s->K) {
            case Symbol::Var: return VarFromSymbol(*s, t);
            case Symbol::Const: return Make<ConstExpr>(t, s->Value);
            case Symbol::Proc: return c.MakeCall(PosOf(t), *s, ParseArgs());
            }
        }
        const OutsideName outside = c.ResolveOutside(t.Text);
        switch (outside.K) {
        case OutsideName::Value: return Make<ConstExpr>(t, outside.Constant);
        case OutsideName::Builtin: return c.MakeBuiltin(PosOf(t), outside.Def, t.Text, ParseArgs());
        // An exception class can be used only to create an object, as in EMyError.Create('text'),
        // with at most one argument.
        case OutsideName::ExceptionClass: {
            Expect(TPasTok::Dot);
            const TPasToken &create = ExpectIdent();
            if (create.Upper != QLatin1String("CREATE"))
                Fail(create, QStringLiteral("'Create' expected"));
            std::vector<ExprPtr> args = ParseArgs();
            if (args.size() > 1)
                Fail(create, QStringLiteral("Wrong number of arguments for Create"));
            return c.MakeExceptionCreate(PosOf(t), outside.ClassName, std::move(args));
        }
        case OutsideName::None: break;
        }
        Fail(t, QStringLiteral("Unknown identifier '%1'").arg(t.Text));
    }

    // Reads a primary and then any run of ".name", ".name(...)" and "[...]". Each suffix wraps
    // what was read so far as its Base, so in a.b[1] the index node is outermost and a is
    // innermost.
    ExprPtr ParseDesignator()
    {
        ExprPtr e = ParsePrimary();
        for (;;) {
            const TPasToken &at = Cur();
            if (Accept(TPasTok::Dot)) {
                const TPasToken &name = ExpectIdent();
                // Only the parenthesis separates a method call from a member access; whether the
                // name exists on the object is not checked here.
                if (Is(TPasTok::LParen)) {
                    auto m = Make<MethodCallExpr>(name);
                    m->Base = std::move(e);
                    m->Name = name.Text;
                    m->Upper = name.Upper;
                    m->Args = ParseArgs();
                    c.Grow(*m, {m->Base.get()}, &m->Args);
                    e = std::move(m);
                } else {
                    auto m = Make<MemberExpr>(name);
                    m->Base = std::move(e);
                    m->Name = name.Text;
                    m->Upper = name.Upper;
                    c.Grow(*m, {m->Base.get()});
                    e = std::move(m);
                }
            } else if (Accept(TPasTok::LBrack)) {
                // Each index makes its own node, so a[1, 2] gives the same tree shape as a[1][2].
                do {
                    auto ix = Make<IndexExpr>(at);
                    ix->Base = std::move(e);
                    ix->Index = ParseExpr();
                    c.Grow(*ix, {ix->Base.get(), ix->Index.get()});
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

    TScriptCompiler c;
    std::vector<TPasToken> toks;
    // Index of the current token, kept below toks.size() by the final Eof and the check in Next.
    size_t k = 0;
};

} // namespace

std::unique_ptr<Program> CompilePascal(const QString &Source, const TScriptEnginePrivate &Engine)
{
    return Parser(Source, Engine).Run();
}
