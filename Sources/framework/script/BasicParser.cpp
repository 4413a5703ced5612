/*
 * Turns Basic source into a syntax tree by recursive descent. The text is tokenized up front; a
 * first walk over the tokens declares the routines, then the cursor goes back to the start and a
 * second walk builds the statements. Statement methods call the expression methods, which form a
 * ladder with one method per precedence level. Names, scopes, slots and constants are kept by the
 * TScriptCompiler member, so scopes and routines have to be opened and closed in step with the
 * text. The methods share the cursor `k` and the stack of open loops, and the first error ends the
 * parse by raising.
 */
#include "BasicParser.h"
#include "BasicLexer.h"
#include "ScriptCompiler.h"
#include "ScriptError.h"
#include <QSet>

using namespace ScriptAst;

namespace {

using Tok = TScriptToken;

// Names that ExpectIdent refuses, so a script cannot declare them. Words of unsupported constructs
// (GOTO, CLASS, EACH) are listed too, which lets the parser answer them with a message of their
// own. After a dot they are ordinary member names, because ParseDesignator does not consult this
// set.
const QSet<QString> &Keywords()
{
    static const QSet<QString> words = {
        QStringLiteral("IF"), QStringLiteral("THEN"), QStringLiteral("ELSE"), QStringLiteral("ELSEIF"),
        QStringLiteral("END"), QStringLiteral("FOR"), QStringLiteral("TO"), QStringLiteral("STEP"),
        QStringLiteral("NEXT"), QStringLiteral("DO"), QStringLiteral("LOOP"), QStringLiteral("WHILE"),
        QStringLiteral("UNTIL"), QStringLiteral("WEND"), QStringLiteral("SELECT"), QStringLiteral("CASE"),
        QStringLiteral("EXIT"), QStringLiteral("CONTINUE"), QStringLiteral("SUB"), QStringLiteral("FUNCTION"),
        QStringLiteral("DIM"), QStringLiteral("CONST"), QStringLiteral("AS"), QStringLiteral("BYVAL"),
        QStringLiteral("BYREF"), QStringLiteral("CALL"), QStringLiteral("RETURN"), QStringLiteral("TRY"),
        QStringLiteral("CATCH"), QStringLiteral("FINALLY"), QStringLiteral("THROW"), QStringLiteral("NEW"),
        QStringLiteral("NOT"), QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("XOR"),
        QStringLiteral("ANDALSO"), QStringLiteral("ORELSE"), QStringLiteral("MOD"), QStringLiteral("TRUE"),
        QStringLiteral("FALSE"), QStringLiteral("NOTHING"), QStringLiteral("GOTO"), QStringLiteral("GOSUB"),
        QStringLiteral("ON"), QStringLiteral("SET"), QStringLiteral("CLASS"), QStringLiteral("STRUCTURE"),
        QStringLiteral("TYPE"), QStringLiteral("EACH"), QStringLiteral("IS"),
    };
    return words;
}

// The type names of Basic beside the runtime's own.
VarType BasicType(const TScriptCompiler &c, const QString &Upper)
{
    // Asked before the runtime's names, so an entry here wins over the same name there. The keys
    // are upper case and the look-up is exact, hence the caller passes the token's Upper.
    static const QHash<QString, VarType> types = {
        {QStringLiteral("LONG"), VarType::Integer},  {QStringLiteral("SHORT"), VarType::Integer},
        {QStringLiteral("DECIMAL"), VarType::Float}, {QStringLiteral("DATE"), VarType::Date},
        {QStringLiteral("OBJECT"), VarType::Object},
    };
    auto it = types.find(Upper);
    return it != types.end() ? it.value() : c.TypeOfName(Upper);
}

// Many methods keep a `const Tok &` while the cursor moves on. That works because the references
// point into `toks`, which is filled in the constructor and not changed afterwards; inserting or
// removing tokens during the parse would leave them dangling.
class Parser
{
public:
    Parser(const QString &source, const TScriptEnginePrivate &engine) : c(engine, false)
    {
        // The tokenizer ends its list with the end token even for empty source, so Cur() has
        // something to return from the start. A lexical error raises here, before any parsing.
        toks = BasicTokenize(source);
    }

    std::unique_ptr<Program> Run()
    {
        c.BeginProgram();
        // Must come before the first statement is parsed: it makes a routine known to calls that
        // stand above it in the text. It also puts the cursor back to 0.
        PreDeclareRoutines();
        auto main = Make<CompoundStmt>(Cur());
        for (;;) {
            SkipSeparators();
            if (Cur().K == Tok::Eof)
                break;
            if (IsKw("SUB") || IsKw("FUNCTION")) {
                // Adds nothing to the main body; the routine's own body goes to the compiler
                // through EndRoutine.
                ParseRoutine();
            } else if (StmtPtr s = ParseStatement()) {
                main->Body.push_back(std::move(s));
            }
            EndOfStatement();
        }
        return c.EndProgram(std::move(main));
    }

private:
    // ---- tokens

    const Tok &Cur() const { return toks[k]; }
    // Looking past the end yields the last token, the end token, so callers can look ahead without
    // a bounds check.
    const Tok &Peek(size_t ahead = 1) const { return toks[std::min(k + ahead, toks.size() - 1)]; }
    // Stays on the end token once it is reached, so Cur() remains valid however often this is
    // called.
    void Next()
    {
        if (k + 1 < toks.size())
            ++k;
    }
    bool IsP(const char *p) const { return Cur().Is(p); }
    static bool IsWord(const Tok &t, const char *upper) { return t.K == Tok::Ident && t.Upper == QLatin1String(upper); }
    bool IsKw(const char *upper) const { return IsWord(Cur(), upper); }
    bool IsKeyword(const Tok &t) const { return t.K == Tok::Ident && Keywords().contains(t.Upper); }
    bool AcceptP(const char *p)
    {
        if (!IsP(p))
            return false;
        Next();
        return true;
    }
    bool AcceptKw(const char *upper)
    {
        if (!IsKw(upper))
            return false;
        Next();
        return true;
    }
    // Raises and does not come back. Several methods rely on [[noreturn]]: they end in Fail with
    // no return statement after it, or place it in a switch case with no break.
    [[noreturn]] static void Fail(const Tok &t, const QString &msg) { TScriptCompiler::Fail(PosOf(t), msg); }
    [[noreturn]] void FailExpected(const QString &what) const
    {
        Fail(Cur(), QStringLiteral("%1 expected but %2 found").arg(what, Cur().Described()));
    }
    static QString Quoted(const char *words)
    {
        // "END IF" is written End If
        QStringList parts = QString::fromLatin1(words).split(QLatin1Char(' '));
        for (QString &p : parts)
            p = p.left(1) + p.mid(1).toLower();
        return QLatin1Char('\'') + parts.join(QLatin1Char(' ')) + QLatin1Char('\'');
    }
    void ExpectP(const char *p)
    {
        if (!AcceptP(p))
            FailExpected(QLatin1Char('\'') + QLatin1String(p) + QLatin1Char('\''));
    }
    void ExpectKw(const char *upper)
    {
        if (!AcceptKw(upper))
            FailExpected(Quoted(upper));
    }
    // The reference returned is to the token just passed, not to the new current one, and stays
    // usable for its text and position.
    const Tok &ExpectIdent()
    {
        if (Cur().K != Tok::Ident || IsKeyword(Cur()))
            FailExpected(QStringLiteral("Identifier"));
        const Tok &t = Cur();
        Next();
        return t;
    }
    bool AtSeparator() const { return Cur().K == Tok::LineEnd || Cur().K == Tok::Eof; }
    // A ':' ends a statement but not a line. ParseIf depends on the difference: `If a Then : b`
    // counts as a one-line If, since something other than a line end follows Then.
    bool AtLineEnd() const { return (Cur().K == Tok::LineEnd && Cur().Text != QLatin1String(":")) || Cur().K == Tok::Eof; }
    void SkipSeparators()
    {
        while (Cur().K == Tok::LineEnd)
            Next();
    }
    // Checks without consuming. The separator is left for the SkipSeparators call, or the loop
    // over ':', that starts the next round.
    void EndOfStatement()
    {
        if (!AtSeparator())
            FailExpected(QStringLiteral("End of statement"));
    }
    // Words like "END IF" or "ELSE" at the current token.
    bool At(const char *words) const
    {
        // Word number i is compared with the token i places ahead. "END IF" thus needs END and IF
        // side by side; with a line end between them the second comparison meets a LineEnd token
        // and fails.
        const QStringList parts = QString::fromLatin1(words).split(QLatin1Char(' '));
        for (int i = 0; i < parts.size(); ++i)
            if (!IsWord(Peek(size_t(i)), parts[i].toLatin1().constData()))
                return false;
        return true;
    }
    bool AtAny(std::initializer_list<const char *> words) const
    {
        for (const char *w : words)
            if (At(w))
                return true;
        return false;
    }
    void ExpectWords(const char *words)
    {
        if (!At(words))
            FailExpected(Quoted(words));
        // One step per word, counted as blanks plus one: "END IF" holds one blank, so the loop
        // runs for i = 1 and i = 0 and passes two tokens.
        for (qsizetype i = QString::fromLatin1(words).count(QLatin1Char(' ')); i >= 0; --i)
            Next();
    }
    template<class N, class... A>
    std::unique_ptr<N> Make(const Tok &t, A &&...a)
    {
        // The position comes from the token given, not from the cursor, so a node can be made
        // after its tokens have been passed and still point at its start.
        return TScriptCompiler::Make<N>(PosOf(t), std::forward<A>(a)...);
    }

    // ---- blocks

    // Statements, each on its own line or after ':', up to one of the ending words.
    std::unique_ptr<CompoundStmt> ParseBlock(std::initializer_list<const char *> ends)
    {
        // The ending words are left unread: the caller has to look at which one stopped the block
        // and consume it. Names declared inside go into a scope that is closed again before
        // returning.
        auto block = Make<CompoundStmt>(Cur());
        c.PushScope();
        for (;;) {
            SkipSeparators();
            // Running out of text is reported with the last entry of `ends`, so that entry decides
            // the message: {"ELSEIF", "ELSE", "END IF"} reports that 'End If' was expected.
            if (Cur().K == Tok::Eof)
                FailExpected(Quoted(*(ends.end() - 1)));
            if (AtAny(ends))
                break;
            if (IsKw("SUB") || IsKw("FUNCTION"))
                Fail(Cur(), QStringLiteral("Nested routines are not supported"));
            if (StmtPtr s = ParseStatement())
                block->Body.push_back(std::move(s));
            EndOfStatement();
        }
        c.PopScope();
        return block;
    }

    // The statements of a one-line If: up to the line end (or Else, for the Then part).
    std::unique_ptr<CompoundStmt> ParseLineStatements(bool stopAtElse)
    {
        // Unlike ParseBlock this opens no scope, so a Dim here declares its name in the
        // surrounding one. The line end is not consumed; the caller's EndOfStatement still has to
        // see it.
        auto block = Make<CompoundStmt>(Cur());
        for (;;) {
            while (Cur().K == Tok::LineEnd && Cur().Text == QLatin1String(":"))
                Next();
            // An Else goes to the nearest If. In `If a Then If b Then x Else y` the inner call
            // stops here first, and the inner ParseIf takes the Else before the outer one can look
            // at it.
            if (AtLineEnd() || (stopAtElse && IsKw("ELSE")))
                return block;
            if (StmtPtr s = ParseStatement())
                block->Body.push_back(std::move(s));
            if (!AtSeparator() && !(stopAtElse && IsKw("ELSE")))
                FailExpected(QStringLiteral("End of statement"));
        }
    }

    // ---- routines

    void PreDeclareRoutines()
    {
        // SUB and FUNCTION open a header only where a statement starts. The flag keeps the same
        // words in `End Sub` or `Exit Function` from being read as one.
        bool statementStart = true;
        while (Cur().K != Tok::Eof) {
            if (statementStart && (IsKw("SUB") || IsKw("FUNCTION"))) {
                ParseRoutineHeader();
                // Closes the routine that ParseRoutineHeader opened, with no body yet.
                // ParseRoutine reads the same header again on the second walk, so DeclareRoutine
                // meets a top-level routine twice.
                c.EndRoutine(nullptr);
                statementStart = false;
                continue;
            }
            statementStart = Cur().K == Tok::LineEnd;
            Next();
        }
        k = 0;
    }

    // Runs in both walks, with the cursor on SUB or FUNCTION. It returns with the routine begun,
    // and the caller must close it with EndRoutine, after the body if one is read.
    Routine *ParseRoutineHeader()
    {
        const bool isFunction = IsKw("FUNCTION");
        Next();
        const Tok &name = ExpectIdent();
        Routine *r = c.DeclareRoutine(PosOf(name), name.Text, isFunction);
        c.BeginRoutine(r);
        // `Sub A` and `Sub A()` both end up with no parameters: either the first test fails, or
        // the second consumes the closing parenthesis and skips the loop.
        if (AcceptP("(") && !AcceptP(")")) {
            do {
                bool byRef = false;
                if (AcceptKw("BYREF"))
                    byRef = true;
                else
                    AcceptKw("BYVAL");
                const Tok &param = ExpectIdent();
                TypeSpec type;
                const bool array = AcceptP("(");
                if (array)
                    ExpectP(")");
                if (AcceptKw("AS"))
                    type = ParseType();
                // An array parameter is written `a() As Long`. Its type has to be read to move the
                // cursor past it, but is then replaced by the default TypeSpec.
                if (array)
                    type = TypeSpec{};
                c.AddParam(PosOf(param), param.Text, byRef, false, type);
            } while (AcceptP(","));
            ExpectP(")");
        }
        if (isFunction) {
            TypeSpec result;
            if (AcceptKw("AS"))
                result = ParseType();
            c.SetResult(result);
        }
        return r;
    }

    void ParseRoutine()
    {
        // Noted before the header is read, because that moves the cursor off the word that tells
        // the two kinds apart.
        const bool isFunction = IsKw("FUNCTION");
        ParseRoutineHeader();
        EndOfStatement();
        // The body starts with an empty loop stack, so an Exit or Continue in it can name only
        // loops of the routine itself. The caller's stack is put back afterwards.
        auto savedLoops = std::move(loops);
        loops.clear();
        auto body = ParseBlock({isFunction ? "END FUNCTION" : "END SUB"});
        ExpectWords(isFunction ? "END FUNCTION" : "END SUB");
        loops = std::move(savedLoops);
        c.EndRoutine(std::move(body));
    }

    TypeSpec ParseType()
    {
        // In `As New T` the New is passed over and leaves no trace in the result, so it creates no
        // object.
        AcceptKw("NEW");
        const Tok &t = Cur();
        if (t.K != Tok::Ident)
            FailExpected(QStringLiteral("Type name"));
        Next();
        return TypeSpec{BasicType(c, t.Upper), nullptr};
    }

    // ---- statements

    StmtPtr ParseStatement()
    {
        const Tok &t = Cur();
        // Must live until the statement is finished. Blocks inside the statement come back here
        // through ParseBlock, so one such object is held for each open level.
        const auto nest = c.Nest(PosOf(t));
        if (t.K == Tok::Ident && IsKeyword(t)) {
            const QString &w = t.Upper;
            if (w == QLatin1String("DIM"))
                return ParseDim();
            if (w == QLatin1String("CONST"))
                return ParseConst();
            if (w == QLatin1String("IF"))
                return ParseIf();
            if (w == QLatin1String("FOR"))
                return ParseFor();
            if (w == QLatin1String("DO"))
                return ParseDo();
            if (w == QLatin1String("WHILE"))
                return ParseWhile();
            if (w == QLatin1String("SELECT"))
                return ParseSelect();
            if (w == QLatin1String("TRY"))
                return ParseTry();
            if (w == QLatin1String("EXIT") || w == QLatin1String("CONTINUE"))
                return ParseExit();
            if (w == QLatin1String("RETURN"))
                return ParseReturn();
            if (w == QLatin1String("THROW")) {
                Next();
                auto s = Make<RaiseStmt>(t);
                // Else ends a Throw as well as a separator does, for `If a Then Throw Else b`. A
                // bare Throw leaves Value as the node was created.
                if (!AtSeparator() && !IsKw("ELSE"))
                    s->Value = ParseExpr();
                return s;
            }
            if (w == QLatin1String("CALL")) {
                Next();
                const Tok &at = Cur();
                // Calls the designator parser directly, so arguments after Call need parentheses:
                // in `Call A 1` the 1 is left over and EndOfStatement refuses it.
                ExprPtr e = ParseDesignator();
                if (!e->IsCall())
                    Fail(at, QStringLiteral("Call needs a routine or a method"));
                auto s = Make<ExprStmt>(t);
                s->E = std::move(e);
                return s;
            }
            // The one keyword that leaves this block without returning or raising; the statement
            // after it is then parsed like any other assignment or call.
            if (w == QLatin1String("SET"))
                Next(); // `Set x = obj` is an assignment
            else if (w == QLatin1String("GOTO") || w == QLatin1String("GOSUB"))
                Fail(t, QStringLiteral("'%1' is not supported").arg(t.Text));
            else if (w == QLatin1String("ON"))
                Fail(t, QStringLiteral("'On Error' and 'On … GoTo' are not supported"));
            else if (w == QLatin1String("CLASS") || w == QLatin1String("STRUCTURE") || w == QLatin1String("TYPE"))
                Fail(t, QStringLiteral("Classes and structures are not supported"));
            else
                Fail(t, QStringLiteral("Statement expected but %1 found").arg(t.Described()));
        }
        return ParseAssignmentOrCall();
    }

    StmtPtr ParseAssignmentOrCall()
    {
        const Tok &t = Cur();
        if (t.K == Tok::Ident) {
            const Symbol *s = c.Lookup(t.Text);
            // The function's own name on the left of = is its result.
            if (s && s->K == Symbol::Proc && s->R->IsFunction && c.InsideOf(s->R) && Peek().Is("=")) {
                // The first step passes the name, the second the '='. In `F = F + 1` inside F,
                // both names mean the result variable: the left one here, the right one in
                // ParsePrimary, because no parenthesis follows it.
                Next();
                Next();
                auto a = Make<AssignStmt>(t);
                a->Target = c.ResultVar(*s->R, PosOf(t));
                a->Value = ParseExpr();
                return a;
            }
            // A routine called without parentheses: `Name a, b`.
            const bool routine = s && s->K == Symbol::Proc;
            // Outside names are looked up only when the script has no symbol of that name, so a
            // script variable or routine hides a builtin of the same name.
            const OutsideName outside = s ? OutsideName{} : c.ResolveOutside(t.Text);
            // A following "(", "=" or "." goes to ParseDesignator instead. Anything else starts
            // the arguments, so `A -1` with A a routine is a call with -1 and not a subtraction.
            if ((routine || outside.K == OutsideName::Builtin) && !Peek().Is("(") && !Peek().Is("=") && !Peek().Is(".")) {
                Next();
                std::vector<ExprPtr> args = ParseBareArgs();
                auto st = Make<ExprStmt>(t);
                st->E = routine ? c.MakeCall(PosOf(t), *s, std::move(args))
                                : c.MakeBuiltin(PosOf(t), outside.Def, t.Text, std::move(args));
                return st;
            }
        }
        ExprPtr target = ParseDesignator();
        if (IsP("=")) {
            Next();
            if (!target->IsAssignable())
                Fail(t, QStringLiteral("Left side cannot be assigned to"));
            auto a = Make<AssignStmt>(t);
            a->Target = std::move(target);
            a->Value = ParseExpr();
            return a;
        }
        if (!AtSeparator() && !IsKw("ELSE")) {
            // `Obj.Method a, b`
            auto *member = dynamic_cast<MemberExpr *>(target.get());
            if (!member)
                FailExpected(QStringLiteral("End of statement"));
            auto m = Make<MethodCallExpr>(t);
            // Make put the node at the start of the statement; it is moved to the member's
            // position, where the method is named.
            m->Line = member->Line;
            m->Col = member->Col;
            m->Base = std::move(member->Base);
            m->Name = member->Name;
            m->Upper = member->Upper;
            m->Args = ParseBareArgs();
            // Comes after the base and the arguments are in place, because it is given both.
            // `member` points into the old target, which the next line frees, so it cannot be used
            // from there on.
            c.Grow(*m, {m->Base.get()}, &m->Args);
            target = std::move(m);
        }
        if (!target->IsCall())
            Fail(t, QStringLiteral("Statement expected but expression found"));
        auto st = Make<ExprStmt>(t);
        st->E = std::move(target);
        return st;
    }

    std::vector<ExprPtr> ParseBareArgs()
    {
        std::vector<ExprPtr> args;
        // Else counts as the end here too, so the routine call in `If a Then A Else B` gets an
        // empty list instead of an attempt to parse Else as an expression.
        if (AtSeparator() || IsKw("ELSE"))
            return args;
        do
            args.push_back(ParseExpr());
        while (AcceptP(","));
        return args;
    }

    StmtPtr ParseDim()
    {
        const Tok &t = Cur();
        Next();
        // `Dim a, b` declares several names but must return one statement, so whatever the
        // declarations add is gathered in this block.
        auto block = Make<CompoundStmt>(t);
        do {
            const Tok &name = ExpectIdent();
            TypeSpec type;
            std::shared_ptr<ArraySpec> arr;
            if (AcceptP("(")) {
                arr = std::make_shared<ArraySpec>();
                if (!IsP(")")) {
                    do {
                        const Tok &at = Cur();
                        // The number written is the upper bound and the lower one is 0: `Dim a(5)`
                        // stores the pair (0, 5). The bound must be a constant, from 0 to below
                        // kMaxArrayItems, tested for each dimension separately. `Dim a()` leaves
                        // the list of dimensions empty.
                        const qint64 hi = c.ConstantInt(ParseExpr(), PosOf(at));
                        if (hi < 0 || hi >= kMaxArrayItems)
                            Fail(at, QStringLiteral("Invalid array bound %1").arg(hi));
                        arr->Dims.emplace_back(0, hi);
                    } while (AcceptP(","));
                }
                ExpectP(")");
            }
            if (AcceptKw("AS"))
                type = ParseType();
            // The As part stands after the parentheses, so the element type is known only now. The
            // variable itself becomes a Variant that carries the array description.
            if (arr) {
                arr->Element = type.Type;
                type = TypeSpec{VarType::Variant, arr};
            }
            ExprPtr init;
            if (AcceptP("="))
                init = ParseExpr();
            // The initial value has been parsed before the name is declared, so in `Dim x = x` the
            // right side cannot mean the new variable.
            c.Declaration(PosOf(name), name.Text, type, std::move(init), false, false, block->Body);
        } while (AcceptP(","));
        return block;
    }

    StmtPtr ParseConst()
    {
        const Tok &t = Cur();
        Next();
        // Stays empty. A constant exists only as a symbol, and ParsePrimary puts its value
        // wherever the name is used.
        auto block = Make<CompoundStmt>(t);
        do {
            const Tok &name = ExpectIdent();
            TypeSpec type;
            if (AcceptKw("AS"))
                type = ParseType();
            ExpectP("=");
            const Tok &at = Cur();
            Symbol s;
            s.K = Symbol::Const;
            s.Value = c.ConstantAs(type.Type, c.ConstantValue(ParseExpr(), PosOf(at)), PosOf(at));
            // Each name is declared before the next one is read, so `Const A = 2, B = A` gives B
            // the value 2.
            c.Declare(PosOf(name), name.Text, std::move(s));
        } while (AcceptP(","));
        return block;
    }

    StmtPtr ParseIf()
    {
        const Tok &t = Cur();
        Next();
        auto s = Make<IfStmt>(t);
        s->Cond = ParseExpr();
        ExpectKw("THEN");
        // Anything but a line end after Then makes this the one-line form, which takes no End If.
        if (!AtLineEnd()) {
            s->Then = ParseLineStatements(true);
            if (AcceptKw("ELSE"))
                s->Else = ParseLineStatements(false);
            return s;
        }
        s->Then = ParseBlock({"ELSEIF", "ELSE", "END IF"});
        // Each ElseIf becomes an If in the Else of the one before: `If a … ElseIf b … Else` is
        // If(a, Else: If(b, Else: …)). `last` is the innermost of them, the one that receives the
        // next part, and a single End If closes the whole chain.
        IfStmt *last = s.get();
        while (IsKw("ELSEIF")) {
            const Tok &at = Cur();
            Next();
            auto elseIf = Make<IfStmt>(at);
            elseIf->Cond = ParseExpr();
            ExpectKw("THEN");
            elseIf->Then = ParseBlock({"ELSEIF", "ELSE", "END IF"});
            // Taken before ownership moves away. The pointer stays good because moving a
            // unique_ptr does not move the node.
            IfStmt *next = elseIf.get();
            last->Else = std::move(elseIf);
            last = next;
        }
        if (AcceptKw("ELSE"))
            last->Else = ParseBlock({"END IF"});
        ExpectWords("END IF");
        return s;
    }

    // Keeps a loop on the stack while its body is parsed. The destructor removes it also when an
    // error is raised in the body. ParseExit compares `kind` with a token's Upper, so it must be
    // the upper-case keyword.
    struct LoopScope
    {
        std::vector<QString> &Loops;
        LoopScope(std::vector<QString> &loops, const char *kind) : Loops(loops) { Loops.emplace_back(QLatin1String(kind)); }
        ~LoopScope() { Loops.pop_back(); }
    };

    StmtPtr ParseFor()
    {
        const Tok &t = Cur();
        Next();
        if (IsKw("EACH"))
            Fail(Cur(), QStringLiteral("'For Each' is not supported"));
        const Tok &name = ExpectIdent();
        const Symbol *sym = c.Lookup(name.Text);
        // The loop variable has to be declared beforehand; For does not create it. Constants,
        // routines and read-only variables are refused by the next test.
        if (!sym)
            Fail(name, QStringLiteral("Unknown identifier '%1'").arg(name.Text));
        if (sym->K != Symbol::Var || sym->ReadOnly)
            Fail(name, QStringLiteral("For loop control variable must be a variable"));
        auto s = Make<StepForStmt>(t);
        s->Var = c.VarFromSymbol(*sym, PosOf(name));
        ExpectP("=");
        s->From = ParseExpr();
        ExpectKw("TO");
        s->To = ParseExpr();
        if (AcceptKw("STEP"))
            s->Step = ParseExpr();
        {
            LoopScope loop(loops, "FOR");
            s->Body = ParseBlock({"NEXT"});
        }
        ExpectKw("NEXT");
        // The name after Next is optional. It is compared in upper case, so `For i` may be closed
        // by `Next I`.
        if (Cur().K == Tok::Ident && !IsKeyword(Cur())) {
            if (Cur().Upper != name.Upper)
                Fail(Cur(), QStringLiteral("'Next %1' expected but 'Next %2' found").arg(name.Text, Cur().Text));
            Next();
        }
        return s;
    }

    // `While c` or `Until c` after Do or Loop.
    bool ParseLoopCondition(ExprPtr &cond, bool &until)
    {
        if (AcceptKw("WHILE"))
            until = false;
        else if (AcceptKw("UNTIL"))
            until = true;
        else
            return false;
        // Reached only after While or Until. Otherwise `cond` and `until` are left as the caller
        // had them, which is how Do without a condition is told apart.
        cond = ParseExpr();
        return true;
    }

    StmtPtr ParseDo()
    {
        const Tok &t = Cur();
        Next();
        auto s = Make<DoLoopStmt>(t);
        ParseLoopCondition(s->PreCond, s->PreUntil);
        {
            LoopScope loop(loops, "DO");
            s->Body = ParseBlock({"LOOP"});
        }
        ExpectKw("LOOP");
        ExprPtr post;
        bool until = false;
        if (ParseLoopCondition(post, until)) {
            // The second condition goes into locals first, so that a loop with one at both ends
            // can be refused before the node is changed.
            if (s->PreCond)
                Fail(t, QStringLiteral("A Do loop has its condition either after Do or after Loop"));
            s->PostCond = std::move(post);
            s->PostUntil = until;
        }
        return s;
    }

    StmtPtr ParseWhile()
    {
        const Tok &t = Cur();
        Next();
        auto s = Make<WhileStmt>(t);
        s->Cond = ParseExpr();
        {
            // Both `While … Wend` and `While … End While` are of kind WHILE. A `Do While` loop is
            // of kind DO and is left with `Exit Do`.
            LoopScope loop(loops, "WHILE");
            s->Body = ParseBlock({"END WHILE", "WEND"});
        }
        // ParseBlock comes back only at one of the two closers, so if Wend is not here, End While
        // is.
        if (!AcceptKw("WEND"))
            ExpectWords("END WHILE");
        return s;
    }

    StmtPtr ParseSelect()
    {
        const Tok &t = Cur();
        Next();
        ExpectKw("CASE");
        auto s = Make<SwitchStmt>(t);
        s->FallThrough = false;
        s->Selector = ParseExpr();
        EndOfStatement();
        // Passes the line ends before the first Case. Any other statement there stops the loop at
        // once and fails in ExpectWords.
        SkipSeparators();
        while (IsKw("CASE")) {
            const Tok &at = Cur();
            Next();
            if (AcceptKw("ELSE")) {
                // Default holds the index of the Case Else body once there is one, and is tested
                // for that. Case Else must therefore be the last part and can appear once.
                if (s->Default >= 0)
                    Fail(at, QStringLiteral("Duplicate Case Else"));
                s->Default = int(s->Body.size());
            } else {
                if (s->Default >= 0)
                    Fail(at, QStringLiteral("Case after Case Else"));
                do {
                    if (IsKw("IS"))
                        Fail(Cur(), QStringLiteral("'Case Is' is not supported"));
                    SwitchLabel l;
                    l.Lo = ParseExpr();
                    if (AcceptKw("TO"))
                        l.Hi = ParseExpr();
                    // The index that the body parsed below is about to get. `Case 1, 3 To 5` as
                    // the second Case adds two labels, both with Target 1, and pushes one body.
                    l.Target = int(s->Body.size());
                    s->Labels.push_back(std::move(l));
                } while (AcceptP(","));
            }
            EndOfStatement();
            s->Body.push_back(ParseBlock({"CASE", "END SELECT"}));
        }
        ExpectWords("END SELECT");
        return s;
    }

    StmtPtr ParseTry()
    {
        const Tok &t = Cur();
        Next();
        EndOfStatement();
        // Kept apart until it is clear what follows: with no Catch it is used as it is, otherwise
        // it becomes the body of the node built in the loop.
        StmtPtr body = ParseBlock({"CATCH", "FINALLY", "END TRY"});
        std::unique_ptr<TryExceptStmt> handled;
        while (IsKw("CATCH")) {
            Next();
            ExceptHandler h;
            // The exception variable belongs to one handler, so each Catch gets a scope of its own
            // around the one ParseBlock opens.
            c.PushScope();
            if (!AtSeparator()) {
                const Tok &var = ExpectIdent();
                if (AcceptKw("AS")) {
                    const Tok &cls = Cur();
                    const OutsideName o = c.ResolveOutside(cls.Text);
                    if (cls.K != Tok::Ident || o.K != OutsideName::ExceptionClass)
                        Fail(cls, QStringLiteral("Unknown exception class '%1'").arg(cls.Text));
                    Next();
                    h.ClassUpper = o.ClassName.toUpper();
                }
                Symbol sym;
                sym.Level = c.Level();
                sym.Index = c.NewSlot(TypeSpec{});
                // The handler and the symbol share one slot number, so the body reads the variable
                // the handler names. A bare `Catch` declares no variable, and one without As
                // leaves ClassUpper unset.
                h.VarIndex = sym.Index;
                c.Declare(PosOf(var), var.Text, sym);
            }
            h.Body = ParseBlock({"CATCH", "FINALLY", "END TRY"});
            c.PopScope();
            // Only the first Catch creates the node and takes the body; later ones just add a
            // handler, in the order of the text.
            if (!handled) {
                handled = Make<TryExceptStmt>(t);
                handled->Body.Body.push_back(std::move(body));
            }
            handled->Handlers.push_back(std::move(h));
        }
        StmtPtr result = handled ? StmtPtr(std::move(handled)) : std::move(body);
        if (AcceptKw("FINALLY")) {
            auto f = Make<TryFinallyStmt>(t);
            // Finally is wrapped around the body together with its handlers, so it also covers
            // what a Catch block raises.
            f->Body.Body.push_back(std::move(result));
            f->Finally.Body.push_back(ParseBlock({"END TRY"}));
            result = std::move(f);
        }
        ExpectWords("END TRY");
        return result;
    }

    StmtPtr ParseExit()
    {
        const Tok &t = Cur();
        const bool isExit = IsKw("EXIT");
        Next();
        const Tok &what = Cur();
        auto s = Make<FlowStmt>(t);
        if (IsKw("SUB") || IsKw("FUNCTION")) {
            Routine *r = c.CurrentRoutine();
            // The word must match the routine it stands in: `Exit Sub` in a Function is refused,
            // as is either form outside a routine and `Continue Sub` anywhere.
            if (!isExit || !r || r->IsFunction != IsKw("FUNCTION"))
                Fail(t, QStringLiteral("'%1 %2' outside a %2").arg(t.Text, what.Text));
            Next();
            s->Kind = Flow::Exit;
            return s;
        }
        if (!IsKw("FOR") && !IsKw("DO") && !IsKw("WHILE"))
            FailExpected(isExit ? QStringLiteral("'For', 'Do', 'While', 'Sub' or 'Function'")
                                : QStringLiteral("'For', 'Do' or 'While'"));
        // Only the innermost loop can be named. In a Do inside a For the stack ends in "DO", so
        // `Exit For` fails there; the node made below records just break or continue, not which
        // loop is meant.
        if (loops.empty() || loops.back() != what.Upper)
            Fail(t, QStringLiteral("'%1 %2' outside a %2 loop").arg(t.Text, what.Text));
        Next();
        s->Kind = isExit ? Flow::Break : Flow::Continue;
        return s;
    }

    StmtPtr ParseReturn()
    {
        const Tok &t = Cur();
        Next();
        auto s = Make<FlowStmt>(t);
        s->Kind = Flow::Exit;
        // A bare Return is accepted everywhere, the main program included; one with a value needs
        // a Function around it. The value is stored with the result variable as its target, the
        // one that assigning to the function's name uses.
        if (!AtSeparator() && !IsKw("ELSE")) {
            Routine *r = c.CurrentRoutine();
            if (!r || !r->IsFunction)
                Fail(Cur(), QStringLiteral("Only a Function can return a value"));
            s->Result = c.ResultVar(*r, PosOf(t));
            s->Value = ParseExpr();
        }
        return s;
    }

    // ---- expressions, from loosest to tightest: Xor; Or OrElse; And AndAlso; Not; comparisons;
    // &; + -; Mod; \; * /; unary - +; ^

    ExprPtr ParseExpr()
    {
        // Parentheses, arguments and subscripts lead back here, so the object is held once for
        // each expression inside another.
        const auto nest = c.Nest(PosOf(Cur()));
        ExprPtr l = ParseOr();
        while (IsKw("XOR")) {
            const Tok &at = Cur();
            Next();
            // Looping instead of recursing makes the operator group from the left: `a Xor b Xor c`
            // is (a Xor b) Xor c. The order in which the two arguments are evaluated does not
            // matter, since ParseOr does not touch `l`.
            l = c.Binary(PosOf(at), Op::Xor, std::move(l), ParseOr());
        }
        return l;
    }

    ExprPtr BoolLogic(const Tok &at, bool isAnd, ExprPtr l, ExprPtr r)
    {
        auto e = Make<BoolLogicExpr>(at);
        // Has to come before the moves below: after them `l` and `r` are empty and would hand over
        // null pointers.
        c.Grow(*e, {l.get(), r.get()});
        e->IsAnd = isAnd;
        e->L = std::move(l);
        e->R = std::move(r);
        return c.Fold(std::move(e));
    }

    ExprPtr ParseOr()
    {
        ExprPtr l = ParseAnd();
        for (;;) {
            // Taken before the operator is accepted, so that the node points at the operator and
            // not at what follows.
            const Tok &at = Cur();
            if (AcceptKw("OR"))
                l = c.Binary(PosOf(at), Op::Or, std::move(l), ParseAnd());
            else if (AcceptKw("ORELSE"))
                l = BoolLogic(at, false, std::move(l), ParseAnd());
            else
                return l;
        }
    }

    ExprPtr ParseAnd()
    {
        ExprPtr l = ParseNot();
        for (;;) {
            const Tok &at = Cur();
            if (AcceptKw("AND"))
                l = c.Binary(PosOf(at), Op::And, std::move(l), ParseNot());
            else if (AcceptKw("ANDALSO"))
                l = BoolLogic(at, true, std::move(l), ParseNot());
            else
                return l;
        }
    }

    ExprPtr ParseNot()
    {
        const Tok &at = Cur();
        if (AcceptKw("NOT")) {
            // `Not Not a` recurses without passing through ParseExpr, so the nesting is noted here
            // as well.
            const auto nest = c.Nest(PosOf(at));
            return c.Unary(PosOf(at), Op::Not, ParseNot());
        }
        return ParseCompare();
    }

    ExprPtr ParseCompare()
    {
        // An '=' that arrives here is a comparison, because the statement methods have consumed
        // the one that assigns: `x = a = b` stores the outcome of a = b. Not stands above this
        // level, so `Not a = b` means Not (a = b).
        ExprPtr l = ParseConcat();
        for (;;) {
            const Tok &at = Cur();
            Op o;
            if (at.Is("="))
                o = Op::Eq;
            else if (at.Is("<>"))
                o = Op::Ne;
            else if (at.Is("<"))
                o = Op::Lt;
            else if (at.Is(">"))
                o = Op::Gt;
            else if (at.Is("<="))
                o = Op::Le;
            else if (at.Is(">="))
                o = Op::Ge;
            else
                return l;
            Next();
            l = c.Binary(PosOf(at), o, std::move(l), ParseConcat());
        }
    }

    ExprPtr ParseConcat()
    {
        // Joins more loosely than + and -, so in `"a" & 1 + 2` the sum is formed first and the
        // text is "a3".
        ExprPtr l = ParseAdd();
        while (IsP("&")) {
            const Tok &at = Cur();
            Next();
            l = c.Binary(PosOf(at), Op::Concat, std::move(l), ParseAdd());
        }
        return l;
    }

    ExprPtr ParseAdd()
    {
        ExprPtr l = ParseMod();
        while (IsP("+") || IsP("-")) {
            const Tok &at = Cur();
            Next();
            // `at` still names the operator although the cursor has moved on. Grouping from the
            // left makes `10 - 3 - 2` equal to 5.
            l = c.Binary(PosOf(at), at.Text == QLatin1String("+") ? Op::Add : Op::Sub, std::move(l), ParseMod());
        }
        return l;
    }

    ExprPtr ParseMod()
    {
        // Stands between + and \, so `10 + 7 Mod 4` is 10 + 3 = 13.
        ExprPtr l = ParseIntDiv();
        while (IsKw("MOD")) {
            const Tok &at = Cur();
            Next();
            l = c.Binary(PosOf(at), Op::Mod, std::move(l), ParseIntDiv());
        }
        return l;
    }

    ExprPtr ParseIntDiv()
    {
        ExprPtr l = ParseMul();
        while (IsP("\\")) {
            const Tok &at = Cur();
            Next();
            l = c.Binary(PosOf(at), Op::IntDiv, std::move(l), ParseMul());
        }
        return l;
    }

    ExprPtr ParseMul()
    {
        // The two operators share a level and group from the left, so `12 / 2 * 3` is 18.
        ExprPtr l = ParseNeg();
        while (IsP("*") || IsP("/")) {
            const Tok &at = Cur();
            Next();
            l = c.Binary(PosOf(at), at.Text == QLatin1String("*") ? Op::Mul : Op::Divide, std::move(l), ParseNeg());
        }
        return l;
    }

    ExprPtr ParseNeg()
    {
        const Tok &at = Cur();
        if (IsP("-") || IsP("+")) {
            const auto nest = c.Nest(PosOf(at));
            // If the sign is not a minus it is a plus, and the comma expression passes it before
            // yielding Op::Plus. Either way one token is consumed.
            const Op o = AcceptP("-") ? Op::Neg : (Next(), Op::Plus);
            return c.Unary(PosOf(at), o, ParseNeg());
        }
        // The sign is handled above and the power below it, so `-2 ^ 2` is -(2 ^ 2) = -4. Powers
        // group from the left: `2 ^ 3 ^ 2` is 8 ^ 2 = 64.
        ExprPtr l = ParseDesignator();
        while (IsP("^")) {
            const Tok &op = Cur();
            Next();
            l = c.Binary(PosOf(op), Op::Power, std::move(l), ParsePowerOperand());
        }
        return l;
    }

    ExprPtr ParsePowerOperand()
    {
        // Allows a sign straight after ^, as in `2 ^ -1`. It does not take a further ^ itself, so
        // `2 ^ -3 ^ 2` is (2 ^ -3) ^ 2.
        const Tok &at = Cur();
        if (IsP("-") || IsP("+")) {
            const auto nest = c.Nest(PosOf(at));
            const Op o = AcceptP("-") ? Op::Neg : (Next(), Op::Plus);
            return c.Unary(PosOf(at), o, ParsePowerOperand());
        }
        return ParseDesignator();
    }

    std::vector<ExprPtr> ParseArgs()
    {
        std::vector<ExprPtr> args;
        // A missing parenthesis gives the same empty list as `()`. A caller for whom the two
        // differ has to look at the token before calling.
        if (!AcceptP("("))
            return args;
        if (!IsP(")")) {
            do
                args.push_back(ParseExpr());
            while (AcceptP(","));
        }
        ExpectP(")");
        return args;
    }

    ExprPtr ParseDesignator()
    {
        // Each dot wraps what has been read so far, so the last name ends up outermost: `a.b(1).c`
        // is member c of the call b(1) on a. A parenthesis after a member name makes it a method
        // call, not a subscript.
        ExprPtr e = ParsePrimary();
        for (;;) {
            if (!AcceptP("."))
                return e;
            if (Cur().K != Tok::Ident)
                FailExpected(QStringLiteral("Identifier"));
            const Tok &name = Cur();
            Next();
            if (IsP("(")) {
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
        }
    }

    ExprPtr ParsePrimary()
    {
        const Tok &t = Cur();
        switch (t.K) {
        case Tok::IntLit: Next(); return Make<ConstExpr>(t, TScriptValue(t.Int));
        case Tok::FloatLit: Next(); return Make<ConstExpr>(t, TScriptValue(t.Float));
        case Tok::StrLit: Next(); return Make<ConstExpr>(t, TScriptValue(t.Text));
        case Tok::Punct:
            if (AcceptP("(")) {
                ExprPtr e = ParseExpr();
                ExpectP(")");
                return e;
            }
            // Raises, so control does not run on into the next case.
            Fail(t, QStringLiteral("Expression expected but %1 found").arg(t.Described()));
        case Tok::Ident: break;
        default: Fail(t, QStringLiteral("Expression expected but %1 found").arg(t.Described()));
        }
        if (IsKeyword(t)) {
            Next();
            if (t.Upper == QLatin1String("TRUE"))
                return Make<ConstExpr>(t, TScriptValue(true));
            if (t.Upper == QLatin1String("FALSE"))
                return Make<ConstExpr>(t, TScriptValue(false));
            if (t.Upper == QLatin1String("NOTHING"))
                return Make<ConstExpr>(t, TScriptValue::MakeObject(nullptr));
            if (t.Upper == QLatin1String("NEW")) {
                const Tok &cls = ExpectIdent();
                // New takes exception classes only. Its parentheses may be left out, whereas the
                // form without New further down insists on them.
                const OutsideName o = c.ResolveOutside(cls.Text);
                if (o.K != OutsideName::ExceptionClass)
                    Fail(cls, QStringLiteral("'New' is supported only for exception classes"));
                return c.MakeExceptionCreate(PosOf(t), o.ClassName, ParseArgs());
            }
            Fail(t, QStringLiteral("Expression expected but %1 found").arg(t.Described()));
        }
        Next();
        // Symbols of the script come first; the names outside are asked only when there is none.
        if (const Symbol *s = c.Lookup(t.Text)) {
            switch (s->K) {
            case Symbol::Var: {
                ExprPtr e = c.VarFromSymbol(*s, PosOf(t));
                // `A(i, j)` indexes an array variable
                if (AcceptP("(")) {
                    do {
                        // One node per subscript, each taking the one before as its base: `A(i,
                        // j)` becomes (A indexed by i) indexed by j. At least one subscript is
                        // needed, because `A()` makes ParseExpr fail on the closing parenthesis.
                        auto ix = Make<IndexExpr>(t);
                        ix->StringBase = 0;
                        ix->Base = std::move(e);
                        ix->Index = ParseExpr();
                        c.Grow(*ix, {ix->Base.get(), ix->Index.get()});
                        e = std::move(ix);
                    } while (AcceptP(","));
                    ExpectP(")");
                }
                return e;
            }
            case Symbol::Const: return Make<ConstExpr>(t, s->Value);
            case Symbol::Proc:
                // Inside a function its name without arguments is its result.
                if (s->R->IsFunction && c.InsideOf(s->R) && !IsP("("))
                    return c.ResultVar(*s->R, PosOf(t));
                // Inside the function itself this is reached when a parenthesis follows, which
                // makes `F(n - 1)` a recursive call. Elsewhere the parentheses may be missing and
                // the call then has no arguments.
                return c.MakeCall(PosOf(t), *s, ParseArgs());
            }
        }
        const OutsideName outside = c.ResolveOutside(t.Text);
        switch (outside.K) {
        case OutsideName::Value: return Make<ConstExpr>(t, outside.Constant);
        case OutsideName::Builtin: return c.MakeBuiltin(PosOf(t), outside.Def, t.Text, ParseArgs());
        case OutsideName::ExceptionClass:
            if (!IsP("("))
                FailExpected(QStringLiteral("'('"));
            return c.MakeExceptionCreate(PosOf(t), outside.ClassName, ParseArgs());
        case OutsideName::None: break;
        }
        Fail(t, QStringLiteral("Unknown identifier '%1'").arg(t.Text));
    }

    // Holds what is known about names, scopes and the routine being parsed. The expression methods
    // also build most operator nodes through it.
    TScriptCompiler c;
    std::vector<Tok> toks;
    // Index of the current token. It moves forward one token at a time through Next; the one jump
    // is the reset to 0 at the end of PreDeclareRoutines.
    size_t k = 0;
    std::vector<QString> loops; // kinds of the loops around the statement, innermost last
};

} // namespace

// The parser lives for this one call. The caller gets either a complete program, which it owns, or
// an exception for the first error met.
std::unique_ptr<Program> CompileBasic(const QString &Source, const TScriptEnginePrivate &Engine)
{
    return Parser(Source, Engine).Run();
}
