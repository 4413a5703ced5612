/*
 * Turns script source in either of two C-like syntaxes into a Program by recursive descent, with
 * the token list as input and a TScriptCompiler as the store of scopes, slots and routines. A
 * first pass over the tokens declares the routine headings, then a second pass parses routines and
 * main statements in source order. Statements call into expressions, expressions climb a
 * precedence table, and names are resolved while they are parsed, so a variable has to be declared
 * before its use. One flag selects the syntax and its keyword set. Errors leave by exception, so
 * no partial Program is returned.
 */
#include "CParser.h"
#include "CLexer.h"
#include "ScriptCompiler.h"
#include "ScriptError.h"
#include <QSet>

using namespace ScriptAst;

namespace {

using Tok = TScriptToken;

// Words that cannot serve as names in C++Script. The match is case-sensitive, so `If` is an
// ordinary identifier. Words with no translation, such as `goto` or `struct`, are reserved too,
// which lets the parser answer with a message of its own instead of taking them for a name.
const QSet<QString> &CKeywords()
{
    static const QSet<QString> words = {
        QStringLiteral("if"), QStringLiteral("else"), QStringLiteral("while"), QStringLiteral("do"),
        QStringLiteral("for"), QStringLiteral("switch"), QStringLiteral("case"), QStringLiteral("default"),
        QStringLiteral("break"), QStringLiteral("continue"), QStringLiteral("return"), QStringLiteral("try"),
        QStringLiteral("catch"), QStringLiteral("finally"), QStringLiteral("throw"), QStringLiteral("true"),
        QStringLiteral("false"), QStringLiteral("null"), QStringLiteral("new"), QStringLiteral("void"),
        QStringLiteral("int"), QStringLiteral("long"), QStringLiteral("short"), QStringLiteral("byte"),
        QStringLiteral("float"), QStringLiteral("double"), QStringLiteral("bool"), QStringLiteral("char"),
        QStringLiteral("string"), QStringLiteral("variant"), QStringLiteral("const"), QStringLiteral("class"),
        QStringLiteral("struct"), QStringLiteral("union"), QStringLiteral("enum"), QStringLiteral("template"),
        QStringLiteral("typedef"), QStringLiteral("namespace"), QStringLiteral("goto"), QStringLiteral("delete"),
        QStringLiteral("sizeof"), QStringLiteral("this"), QStringLiteral("unsigned"), QStringLiteral("signed"),
    };
    return words;
}

// Reserved words of JScript. The C type words are absent, so `int` or `string` can name a JScript
// variable, while `var`, `let` and `function` are reserved here and not in C++Script.
const QSet<QString> &JsKeywords()
{
    static const QSet<QString> words = {
        QStringLiteral("if"), QStringLiteral("else"), QStringLiteral("while"), QStringLiteral("do"),
        QStringLiteral("for"), QStringLiteral("switch"), QStringLiteral("case"), QStringLiteral("default"),
        QStringLiteral("break"), QStringLiteral("continue"), QStringLiteral("return"), QStringLiteral("try"),
        QStringLiteral("catch"), QStringLiteral("finally"), QStringLiteral("throw"), QStringLiteral("true"),
        QStringLiteral("false"), QStringLiteral("null"), QStringLiteral("undefined"), QStringLiteral("new"),
        QStringLiteral("var"), QStringLiteral("let"), QStringLiteral("const"), QStringLiteral("function"),
        QStringLiteral("class"), QStringLiteral("typeof"), QStringLiteral("delete"), QStringLiteral("this"),
        QStringLiteral("instanceof"), QStringLiteral("in"), QStringLiteral("void"), QStringLiteral("import"),
        QStringLiteral("export"), QStringLiteral("with"), QStringLiteral("yield"),
    };
    return words;
}

// The C type keywords; `void` answers true with Void set.
bool CTypeKeyword(const QString &Text, VarType &Type, bool &Void)
{
    // The four integer words share one VarType, so `byte` and `long` are the same type from here
    // on, and `char` is the same as `string`. `void` maps to Variant merely to have an entry;
    // callers have to look at Void to tell it from `variant`. For an unknown word Type and Void
    // are left unset.
    static const QHash<QString, VarType> types = {
        {QStringLiteral("int"), VarType::IntegerTrunc},   {QStringLiteral("long"), VarType::IntegerTrunc},
        {QStringLiteral("short"), VarType::IntegerTrunc}, {QStringLiteral("byte"), VarType::IntegerTrunc},
        {QStringLiteral("float"), VarType::Float},   {QStringLiteral("double"), VarType::Float},
        {QStringLiteral("bool"), VarType::Boolean},  {QStringLiteral("char"), VarType::String},
        {QStringLiteral("string"), VarType::String}, {QStringLiteral("variant"), VarType::Variant},
        {QStringLiteral("void"), VarType::Variant},
    };
    auto it = types.find(Text);
    if (it == types.end())
        return false;
    Type = it.value();
    Void = Text == QLatin1String("void");
    return true;
}

// The compound assignments and the operator each applies.
bool CompoundOperator(const Tok &t, Op &o)
{
    // Unlike the binary table, this one has no logical forms: `&=` and `|=` carry the same Op
    // values as plain `&` and `|`. On a false answer o stays untouched, so it may be read only
    // after true.
    static const QHash<QString, Op> ops = {
        {QStringLiteral("+="), Op::Add}, {QStringLiteral("-="), Op::Sub},  {QStringLiteral("*="), Op::Mul},
        {QStringLiteral("/="), Op::Divide}, {QStringLiteral("%="), Op::Mod}, {QStringLiteral("&="), Op::And},
        {QStringLiteral("|="), Op::Or},  {QStringLiteral("^="), Op::Xor},  {QStringLiteral("<<="), Op::Shl},
        {QStringLiteral(">>="), Op::Sar},
    };
    if (t.K != Tok::Punct)
        return false;
    auto it = ops.find(t.Text);
    if (it == ops.end())
        return false;
    o = it.value();
    return true;
}

// Tells ParseBinary which node to build. It is needed because `||` and `|` both carry Op::Or, and
// `&&` and `&` both carry Op::And, so the Op alone cannot separate them. For the two logical kinds
// ParseBinary ignores the Op.
enum class BinKind { Plain, LogicAnd, LogicOr };

// Binary operators from loosest (1) to tightest (10).
bool BinaryOperator(const Tok &t, int &Prec, Op &O, BinKind &Kind)
{
    struct Entry
    {
        int Prec;
        Op O;
        BinKind Kind;
    };
    // Levels follow C, including that `&` is looser than `==`: `a & b == c` groups as `a & (b ==
    // c)`, since 5 is below 6. `===` and `!==` give the same Op as `==` and `!=`, so the strict
    // forms behave no differently after parsing. A new operator needs a level between 1 and 10, or
    // ParseExpr's starting level has to change with it.
    static const QHash<QString, Entry> ops = {
        {QStringLiteral("||"), {1, Op::Or, BinKind::LogicOr}},   {QStringLiteral("&&"), {2, Op::And, BinKind::LogicAnd}},
        {QStringLiteral("|"), {3, Op::Or, BinKind::Plain}},      {QStringLiteral("^"), {4, Op::Xor, BinKind::Plain}},
        {QStringLiteral("&"), {5, Op::And, BinKind::Plain}},     {QStringLiteral("=="), {6, Op::Eq, BinKind::Plain}},
        {QStringLiteral("!="), {6, Op::Ne, BinKind::Plain}},     {QStringLiteral("==="), {6, Op::Eq, BinKind::Plain}},
        {QStringLiteral("!=="), {6, Op::Ne, BinKind::Plain}},    {QStringLiteral("<"), {7, Op::Lt, BinKind::Plain}},
        {QStringLiteral(">"), {7, Op::Gt, BinKind::Plain}},      {QStringLiteral("<="), {7, Op::Le, BinKind::Plain}},
        {QStringLiteral(">="), {7, Op::Ge, BinKind::Plain}},     {QStringLiteral("<<"), {8, Op::Shl, BinKind::Plain}},
        {QStringLiteral(">>"), {8, Op::Sar, BinKind::Plain}},    {QStringLiteral("+"), {9, Op::Add, BinKind::Plain}},
        {QStringLiteral("-"), {9, Op::Sub, BinKind::Plain}},     {QStringLiteral("*"), {10, Op::Mul, BinKind::Plain}},
        {QStringLiteral("/"), {10, Op::Divide, BinKind::Plain}}, {QStringLiteral("%"), {10, Op::Mod, BinKind::Plain}},
        {QStringLiteral("\\"), {10, Op::IntDiv, BinKind::Plain}},
    };
    if (t.K != Tok::Punct)
        return false;
    auto it = ops.find(t.Text);
    if (it == ops.end())
        return false;
    Prec = it->Prec;
    O = it->O;
    Kind = it->Kind;
    return true;
}

// Holds the state of one compilation: construct it, call Run once and drop it. The parse methods
// share the convention that Cur() is the first token of their construct on entry and the first
// token after it on return. Methods starting with At or Is look without moving, those starting
// with Accept move on a match, and those starting with Expect move or raise an error.
class Parser
{
public:
    Parser(const QString &source, const TScriptEnginePrivate &engine, bool jscript)
        : c(engine, true), js(jscript), keywords(jscript ? JsKeywords() : CKeywords())
    {
        // The whole source is tokenized before parsing starts, so a bad character or unterminated
        // string near the end is reported ahead of a syntax error near the beginning.
        toks = CTokenize(source);
    }

    std::unique_ptr<Program> Run()
    {
        c.BeginProgram();
        // Must come after BeginProgram and before any statement is parsed, so that main code can
        // call a routine whose text stands further down. It leaves the position at the first token
        // again.
        PreDeclareRoutines();
        auto main = Make<CompoundStmt>(Cur());
        while (Cur().K != Tok::Eof) {
            // Tested before ParseStatement because `int f(` would otherwise be read as a
            // declaration of `f`. A finished routine is handed to the compiler through EndRoutine,
            // so nothing is added to the main body for it.
            if (AtRoutine()) {
                ParseRoutine();
                continue;
            }
            if (StmtPtr s = ParseStatement())
                main->Body.push_back(std::move(s));
        }
        return c.EndProgram(std::move(main));
    }

private:
    // ---- tokens

    const Tok &Cur() const { return toks[k]; }
    // A look beyond the end gives the last token instead of reading outside the list, so callers
    // can test two tokens ahead without checking the length.
    const Tok &Peek(size_t ahead = 1) const { return toks[std::min(k + ahead, toks.size() - 1)]; }
    // Stays on the last token when there is no other. The loops that stop at Eof therefore depend
    // on the token list being non-empty and ending with an Eof token.
    void Next()
    {
        if (k + 1 < toks.size())
            ++k;
    }
    bool IsP(const char *p) const { return Cur().Is(p); }
    // Compares the text and does not ask the keyword set of the current syntax. A word reserved in
    // just one syntax has to be guarded by js at the call, as AtDeclaration does for `var`.
    bool IsKw(const char *w) const { return Cur().K == Tok::Ident && Cur().Text == QLatin1String(w); }
    bool IsKeyword(const Tok &t) const { return t.K == Tok::Ident && keywords.contains(t.Text); }
    bool AcceptP(const char *p)
    {
        if (!IsP(p))
            return false;
        Next();
        return true;
    }
    bool AcceptKw(const char *w)
    {
        if (!IsKw(w))
            return false;
        Next();
        return true;
    }
    [[noreturn]] static void Fail(const Tok &t, const QString &msg) { TScriptCompiler::Fail(PosOf(t), msg); }
    [[noreturn]] void FailExpected(const QString &what) const
    {
        Fail(Cur(), QStringLiteral("%1 expected but %2 found").arg(what, Cur().Described()));
    }
    void ExpectP(const char *p)
    {
        if (!AcceptP(p))
            FailExpected(QLatin1Char('\'') + QLatin1String(p) + QLatin1Char('\''));
    }
    void ExpectKw(const char *w)
    {
        if (!AcceptKw(w))
            FailExpected(QLatin1Char('\'') + QLatin1String(w) + QLatin1Char('\''));
    }
    // The reference returned points into toks and stays valid after Next(), because the list is
    // not changed once the constructor has filled it. Many methods rely on this to keep the start
    // token for positions and messages.
    const Tok &ExpectIdent()
    {
        if (Cur().K != Tok::Ident || IsKeyword(Cur()))
            FailExpected(QStringLiteral("Identifier"));
        const Tok &t = Cur();
        Next();
        return t;
    }
    // A statement ends with ';'; in JScript also at a line end, before '}' and at the end.
    void EndStatement()
    {
        if (AcceptP(";"))
            return;
        if (js && (Cur().LineBefore || IsP("}") || Cur().K == Tok::Eof))
            return;
        FailExpected(QStringLiteral("';'"));
    }
    template<class N, class... A>
    std::unique_ptr<N> Make(const Tok &t, A &&...a)
    {
        return TScriptCompiler::Make<N>(PosOf(t), std::forward<A>(a)...);
    }

    // ---- types and declarations

    bool IsTypeAt(const Tok &t) const
    {
        if (t.K != Tok::Ident)
            return false;
        VarType type;
        bool isVoid;
        if (CTypeKeyword(t.Text, type, isVoid))
            return true;
        // An engine type name counts as a type only while no script symbol has that name: after a
        // variable is declared with the same name, the word means the variable.
        return !IsKeyword(t) && !c.Lookup(t.Text) && c.IsTypeName(t.Upper);
    }

    bool AtDeclaration() const
    {
        if (js)
            return IsKw("var") || IsKw("let") || IsKw("const");
        if (IsKw("const"))
            return true;
        // For an engine type the next token decides: `T x` is a declaration, while `T(x)` and
        // `T.x` go on as expressions. `*` and `&` are let through so that ParseDeclaration can
        // report pointers and references by name rather than leave a vaguer expression error.
        if (!IsTypeAt(Cur()))
            return false;
        VarType type;
        bool isVoid;
        // A type keyword always starts one; an engine type name only before a name.
        return CTypeKeyword(Cur().Text, type, isVoid) || Peek().K == Tok::Ident || Peek().Is("*") || Peek().Is("&");
    }

    // A C type; Void tells `void`.
    TypeSpec ParseCType(bool *Void = nullptr)
    {
        const Tok &t = Cur();
        VarType type;
        bool isVoid = false;
        if (t.K == Tok::Ident && CTypeKeyword(t.Text, type, isVoid)) {
            Next();
        } else if (IsTypeAt(t)) {
            Next();
            type = c.TypeOfName(t.Upper);
        } else {
            FailExpected(QStringLiteral("Type name"));
        }
        // A caller that passes no pointer wants the type of a value, so `void x;` or a `void`
        // parameter with a name is refused here. Only ParseRoutineHeader passes one, to learn
        // whether the routine returns a value.
        if (Void)
            *Void = isVoid;
        else if (isVoid)
            Fail(t, QStringLiteral("'void' is not a type of a value"));
        return TypeSpec{type, nullptr};
    }

    // Reads one type followed by one or more names and collects what the compiler emits for them
    // in a block. That block opens no scope, so the names belong to the scope around the
    // declaration. With inForInit the closing `;` is left for ParseFor, which expects it itself.
    StmtPtr ParseDeclaration(bool inForInit = false)
    {
        const Tok &start = Cur();
        bool isConst = false, frameScope = false;
        TypeSpec type;
        if (js) {
            isConst = IsKw("const");
            frameScope = IsKw("var");
            Next();
        } else {
            isConst = AcceptKw("const");
            type = ParseCType();
        }
        auto block = Make<CompoundStmt>(start);
        do {
            if (IsP("*") || IsP("&"))
                Fail(Cur(), QStringLiteral("Pointers and references are not supported"));
            const Tok &name = ExpectIdent();
            // Each name starts from a fresh copy of the common type, so in `int a[3], b;` the
            // array part stays with `a` and `b` is a plain integer.
            TypeSpec t = type;
            if (!js && IsP("[")) {
                auto arr = std::make_shared<ArraySpec>();
                arr->Element = type.Type;
                while (AcceptP("[")) {
                    const Tok &at = Cur();
                    // The size has to be a constant, and each dimension is checked by itself
                    // against the limit. Bounds are stored as first and last index: `int a[3][4]`
                    // gives the pairs (0, 2) and (0, 3). A size of 0 is refused, as it would give
                    // a last index of -1.
                    const qint64 size = c.ConstantInt(ParseExpr(), PosOf(at));
                    if (size < 1 || size > kMaxArrayItems)
                        Fail(at, QStringLiteral("Invalid array size %1").arg(size));
                    arr->Dims.emplace_back(0, size - 1);
                    ExpectP("]");
                }
                t.Array = std::move(arr);
            }
            ExprPtr init;
            if (AcceptP("="))
                init = ParseExpr();
            else if (isConst)
                FailExpected(QStringLiteral("'='"));
            // The name is declared after its initializer has been parsed, so in `int x = x + 1;`
            // the right-hand `x` is looked up before the new one exists and can mean just an outer
            // `x`.
            c.Declaration(PosOf(name), name.Text, t, std::move(init), isConst, frameScope, block->Body);
        } while (AcceptP(","));
        if (!inForInit)
            EndStatement();
        return block;
    }

    // ---- routines

    bool AtRoutine() const
    {
        // In C++Script three tokens decide: a type, a name and `(`. So `int f(5);` is taken for a
        // routine heading and not for a variable with a constructor-style value. In JScript a
        // `function` without a name does not match and is refused later by ParseStatement or
        // ParsePrimary.
        if (js)
            return IsKw("function") && Peek().K == Tok::Ident && Peek(2).Is("(");
        return IsTypeAt(Cur()) && Peek().K == Tok::Ident && !IsKeyword(Peek()) && Peek(2).Is("(");
    }

    // Routines are visible in the whole program: their headings are declared before the rest.
    void PreDeclareRoutines()
    {
        // Counts braces so that headings are taken at the top level alone; inside a body, at depth
        // 1 or more, tokens are skipped. After a heading is read the loop goes on at its `{`,
        // which raises the depth for the body that follows.
        int depth = 0;
        while (Cur().K != Tok::Eof) {
            if (depth == 0 && AtRoutine()) {
                ParseRoutineHeader();
                // Closes the routine that the heading opened, with no body yet. The main pass
                // reads the same heading again, so DeclareRoutine gets a routine at least twice
                // and has to accept the repeat.
                c.EndRoutine(nullptr);
                continue;
            }
            if (IsP("{"))
                ++depth;
            else if (IsP("}") && depth > 0)
                --depth;
            Next();
        }
        // Back to the first token: the main pass parses the same list from the start.
        k = 0;
    }

    // Declares the routine, opens it in the compiler and adds its parameters. It returns with the
    // routine still open, so each caller has to finish with EndRoutine, passing either a body or
    // nullptr. JScript has no result type or `void`, so there a routine is always a function with
    // a default TypeSpec as result.
    Routine *ParseRoutineHeader()
    {
        bool isFunction = true;
        TypeSpec result;
        if (js) {
            Next();
        } else {
            bool isVoid = false;
            result = ParseCType(&isVoid);
            isFunction = !isVoid;
        }
        const Tok &name = ExpectIdent();
        Routine *r = c.DeclareRoutine(PosOf(name), name.Text, isFunction);
        c.BeginRoutine(r);
        ExpectP("(");
        // `f(void)` is the C spelling of an empty parameter list. The look at `)` keeps `f(void
        // x)` out of this branch, so that ParseCType can refuse it.
        if (!js && IsKw("void") && Peek().Is(")"))
            Next();
        else if (!IsP(")")) {
            do {
                bool readOnly = false, byRef = false;
                TypeSpec type;
                if (!js) {
                    readOnly = AcceptKw("const");
                    type = ParseCType();
                    if (IsP("*"))
                        Fail(Cur(), QStringLiteral("Pointers and references are not supported"));
                    byRef = AcceptP("&");
                }
                const Tok &param = ExpectIdent();
                if (!js && AcceptP("[")) {
                    ExpectP("]");
                    type = TypeSpec{}; // an array argument
                }
                // `const` matters for value parameters alone: `const int a` is passed on as
                // read-only, while `const int &a` is passed on as by-reference and not read-only.
                c.AddParam(PosOf(param), param.Text, byRef, readOnly && !byRef, type);
            } while (AcceptP(","));
        }
        ExpectP(")");
        if (isFunction)
            c.SetResult(result);
        return r;
    }

    void ParseRoutine()
    {
        ParseRoutineHeader();
        // The prototype form exists in C++Script alone; in JScript a `;` here runs into the
        // missing `{` error.
        if (!js && AcceptP(";")) { // a prototype
            c.EndRoutine(nullptr);
            return;
        }
        const Tok &open = Cur();
        ExpectP("{");
        auto body = Make<CompoundStmt>(open);
        const int savedSwitches = switches;
        // Counting restarts at zero for the body, so a `break` in it has to find a switch or loop
        // of its own routine.
        switches = 0;
        while (!IsP("}")) {
            if (Cur().K == Tok::Eof)
                FailExpected(QStringLiteral("'}'"));
            if (StmtPtr s = ParseStatement())
                body->Body.push_back(std::move(s));
        }
        Next();
        switches = savedSwitches;
        c.EndRoutine(std::move(body));
    }

    // ---- statements

    StmtPtr ParseBlock()
    {
        const Tok &t = Cur();
        ExpectP("{");
        auto block = Make<CompoundStmt>(t);
        // Names declared between the braces go out of scope at the matching PopScope. The pair
        // also holds for an empty block.
        c.PushScope();
        while (!IsP("}")) {
            if (Cur().K == Tok::Eof)
                FailExpected(QStringLiteral("'}'"));
            if (StmtPtr s = ParseStatement())
                block->Body.push_back(std::move(s));
        }
        Next();
        c.PopScope();
        return block;
    }

    // Raises the loop count just for the body, so `break` and `continue` are accepted there but
    // not in code parsed after the loop. Conditions and `for` parts are parsed outside this count.
    StmtPtr ParseLoopBody()
    {
        ++c.LoopDepth();
        StmtPtr body = ParseStatement();
        --c.LoopDepth();
        return body;
    }

    [[noreturn]] void Unsupported(const Tok &t)
    {
        const QString w = t.Text;
        if (w == QLatin1String("class"))
            Fail(t, QStringLiteral("Classes are not supported"));
        if (w == QLatin1String("struct") || w == QLatin1String("union"))
            Fail(t, QStringLiteral("Structs are not supported"));
        if (w == QLatin1String("template"))
            Fail(t, QStringLiteral("Templates are not supported"));
        if (w == QLatin1String("function"))
            Fail(t, QStringLiteral("Nested functions and function values are not supported"));
        Fail(t, QStringLiteral("'%1' is not supported").arg(w));
    }

    // Chooses the statement by its first token, trying keywords, then declarations, then
    // assignments and calls. The result is null for a lone `;`: statement lists drop it, while
    // `if` branches and loop bodies store the null, so code that walks the tree has to expect an
    // empty body.
    StmtPtr ParseStatement()
    {
        const Tok &t = Cur();
        // Held until the method returns, so it counts how deeply statements are nested and not how
        // many there are.
        const auto nest = c.Nest(PosOf(t));
        if (t.K == Tok::Punct) {
            if (AcceptP(";"))
                return nullptr;
            if (IsP("{"))
                return ParseBlock();
            if (IsP("#"))
                Fail(t, Peek().Text == QLatin1String("include") ? QStringLiteral("'#include' is not supported")
                                                                : QStringLiteral("Preprocessor directives are not supported"));
        }
        if (IsKeyword(t)) {
            const QString &w = t.Text;
            if (w == QLatin1String("if"))
                return ParseIf();
            if (w == QLatin1String("while")) {
                Next();
                auto s = Make<WhileStmt>(t);
                s->Cond = ParseCondition();
                s->Body = ParseLoopBody();
                return s;
            }
            if (w == QLatin1String("do")) {
                Next();
                auto s = Make<DoLoopStmt>(t);
                s->Body = ParseLoopBody();
                ExpectKw("while");
                s->PostCond = ParseCondition();
                EndStatement();
                return s;
            }
            if (w == QLatin1String("for"))
                return ParseFor();
            if (w == QLatin1String("switch"))
                return ParseSwitch();
            if (w == QLatin1String("break") || w == QLatin1String("continue")) {
                const bool isBreak = w == QLatin1String("break");
                // A switch is enough for `break`, but `continue` needs a loop. Inside a switch
                // with no loop around it, LoopDepth is 0 and switches is 1, so `break` passes and
                // `continue` fails.
                if (c.LoopDepth() == 0 && (!isBreak || switches == 0))
                    Fail(t, QStringLiteral("%1 outside a loop").arg(w));
                Next();
                EndStatement();
                auto s = Make<FlowStmt>(t);
                s->Kind = isBreak ? Flow::Break : Flow::Continue;
                return s;
            }
            if (w == QLatin1String("return"))
                return ParseReturn();
            if (w == QLatin1String("try"))
                return ParseTry();
            if (w == QLatin1String("throw")) {
                Next();
                auto s = Make<RaiseStmt>(t);
                // Without a value the node keeps Value empty, the bare `throw;` form. In JScript
                // the value has to begin on the same line, since a line end closes the statement.
                if (!IsP(";") && !IsP("}") && Cur().K != Tok::Eof && !(js && Cur().LineBefore))
                    s->Value = ParseExpr();
                EndStatement();
                return s;
            }
            if (AtDeclaration())
                return ParseDeclaration();
            // One list serves both syntaxes, because the code is reached only for words reserved
            // in the current one: `struct` is an ordinary name in JScript, as `with` is in
            // C++Script. Keywords that can begin an expression, such as `new` or `true`, are not
            // listed and fall through to ParseSimpleStatement.
            static const QSet<QString> unsupported = {
                QStringLiteral("class"), QStringLiteral("struct"), QStringLiteral("union"), QStringLiteral("enum"),
                QStringLiteral("template"), QStringLiteral("typedef"), QStringLiteral("namespace"),
                QStringLiteral("goto"), QStringLiteral("function"), QStringLiteral("import"), QStringLiteral("export"),
                QStringLiteral("with"), QStringLiteral("unsigned"), QStringLiteral("signed"),
            };
            if (unsupported.contains(w))
                Unsupported(t);
        } else if (AtDeclaration()) {
            return ParseDeclaration();
        }
        StmtPtr s = ParseSimpleStatement();
        EndStatement();
        return s;
    }

    ExprPtr ParseCondition()
    {
        ExpectP("(");
        ExprPtr e = ParseExpr();
        ExpectP(")");
        return e;
    }

    StmtPtr ParseIf()
    {
        const Tok &t = Cur();
        Next();
        auto s = Make<IfStmt>(t);
        s->Cond = ParseCondition();
        s->Then = ParseStatement();
        // The innermost `if` sees `else` first and takes it: in `if (a) if (b) x(); else y();` the
        // `else` belongs to `b`.
        if (AcceptKw("else"))
            s->Else = ParseStatement();
        return s;
    }

    // An assignment, a compound assignment, an increment or a call.
    StmtPtr ParseSimpleStatement()
    {
        const Tok &t = Cur();
        ExprPtr target = ParseExpr();
        // Assignment is parsed here and not in ParseExpr, so it is a statement and has no value.
        // `if (a = 1)` fails at the `=`, where `)` is expected, and `a = b = 1;` fails at the
        // second `=`.
        if (IsP("=")) {
            Next();
            if (!target->IsAssignable())
                Fail(t, QStringLiteral("Left side cannot be assigned to"));
            auto s = Make<AssignStmt>(t);
            s->Target = std::move(target);
            s->Value = ParseExpr();
            return s;
        }
        Op o;
        if (CompoundOperator(Cur(), o)) {
            Next();
            ExprPtr value = ParseExpr();
            auto s = Make<ExprStmt>(t);
            // A compound assignment becomes the same node as `++`, wrapped in a statement.
            // MakeUpdate checks the target, so there is no IsAssignable test in this branch.
            s->E = MakeUpdate(t, std::move(target), o, std::move(value), true);
            return s;
        }
        if (!target->IsCall())
            Fail(t, QStringLiteral("Statement expected but expression found"));
        auto s = Make<ExprStmt>(t);
        s->E = std::move(target);
        return s;
    }

    // `a = 1, b++` in the parts of a `for`.
    StmtPtr ParseSimpleList()
    {
        const Tok &t = Cur();
        StmtPtr first = ParseSimpleStatement();
        // A single part is returned as it is; a block is made just for two or more, holding them
        // in source order.
        if (!IsP(","))
            return first;
        auto list = Make<CompoundStmt>(t);
        list->Body.push_back(std::move(first));
        while (AcceptP(","))
            list->Body.push_back(ParseSimpleStatement());
        return list;
    }

    StmtPtr ParseFor()
    {
        const Tok &t = Cur();
        Next();
        ExpectP("(");
        // Opened before the first part, so a variable declared there is visible in the condition,
        // the step and the body, and its name ends with the loop. Each of the three parts may be
        // missing, as in `for (;;)`, and then stays empty in the node.
        c.PushScope();
        auto s = Make<CForStmt>(t);
        if (!IsP(";"))
            s->Init = AtDeclaration() ? ParseDeclaration(true) : ParseSimpleList();
        ExpectP(";");
        if (!IsP(";"))
            s->Cond = ParseExpr();
        ExpectP(";");
        if (!IsP(")"))
            s->Step = ParseSimpleList();
        ExpectP(")");
        s->Body = ParseLoopBody();
        c.PopScope();
        return s;
    }

    // Keeps the statements of the cases in one flat list and lets each label store the index of
    // the statement after it. For `case 1: case 2: f(); break; default: g();` both labels get 0,
    // and Default gets 2 because two statements stand before it. A label after the last statement
    // gets an index equal to the list's size. The cases share one scope.
    StmtPtr ParseSwitch()
    {
        const Tok &t = Cur();
        Next();
        auto s = Make<SwitchStmt>(t);
        s->Selector = ParseCondition();
        ExpectP("{");
        c.PushScope();
        ++switches;
        while (!IsP("}")) {
            const Tok &at = Cur();
            if (at.K == Tok::Eof)
                FailExpected(QStringLiteral("'}'"));
            if (AcceptKw("case")) {
                SwitchLabel l;
                l.Lo = ParseExpr();
                l.Target = int(s->Body.size());
                ExpectP(":");
                s->Labels.push_back(std::move(l));
            } else if (AcceptKw("default")) {
                if (s->Default >= 0)
                    Fail(at, QStringLiteral("Duplicate default label"));
                ExpectP(":");
                // Read after the `:` and before the next statement is added, so it is the index
                // that statement will get. A lone `;` adds nothing to the list and shifts no
                // index. The duplicate test above relies on Default being negative in a new node.
                s->Default = int(s->Body.size());
            } else if (StmtPtr st = ParseStatement()) {
                s->Body.push_back(std::move(st));
            }
        }
        Next();
        --switches;
        c.PopScope();
        return s;
    }

    StmtPtr ParseReturn()
    {
        const Tok &t = Cur();
        Next();
        auto s = Make<FlowStmt>(t);
        s->Kind = Flow::Exit;
        // A `return` without a value is allowed anywhere, the main program included; a value needs
        // a routine that is a function. In JScript a value on the next line is not part of the
        // `return`.
        if (!IsP(";") && !IsP("}") && Cur().K != Tok::Eof && !(js && Cur().LineBefore)) {
            Routine *r = c.CurrentRoutine();
            if (!r || !r->IsFunction)
                Fail(Cur(), r ? QStringLiteral("A void function cannot return a value")
                              : QStringLiteral("Only a function can return a value"));
            s->Result = c.ResultVar(*r, PosOf(t));
            s->Value = ParseExpr();
        }
        EndStatement();
        return s;
    }

    // Builds nested nodes: with both parts present, the `finally` node encloses the `catch` node,
    // so the cleanup also covers the handlers. Clauses have to come in that order, since `catch`
    // is no longer looked for after `finally`.
    StmtPtr ParseTry()
    {
        const Tok &t = Cur();
        Next();
        StmtPtr body = ParseBlock();
        std::unique_ptr<TryExceptStmt> handled;
        while (IsKw("catch")) {
            Next();
            ExpectP("(");
            ExceptHandler h;
            const Tok *var = &ExpectIdent();
            // Two names mean class and variable, as in `catch (E e)`; a single name is the
            // variable, and ClassUpper keeps its default. JScript accepts just the single name.
            if (!js && Cur().K == Tok::Ident) {
                const OutsideName cls = c.ResolveOutside(var->Text);
                if (cls.K != OutsideName::ExceptionClass)
                    Fail(*var, QStringLiteral("Unknown exception class '%1'").arg(var->Text));
                h.ClassUpper = cls.ClassName.toUpper();
                var = &ExpectIdent();
            }
            ExpectP(")");
            Symbol sym;
            sym.Level = c.Level();
            sym.Index = c.NewSlot(TypeSpec{});
            h.VarIndex = sym.Index;
            // This scope holds the variable alone, so its name is gone after the handler and the
            // next `catch` can use it again. Each handler gets a slot of its own.
            c.PushScope();
            c.Declare(PosOf(*var), var->Text, sym);
            h.Body = ParseBlock();
            c.PopScope();
            // The node is made at the first `catch`, which moves the tried block into it. Later
            // clauses only append handlers, as body is empty by then.
            if (!handled) {
                handled = Make<TryExceptStmt>(t);
                handled->Body.Body.push_back(std::move(body));
            }
            handled->Handlers.push_back(std::move(h));
        }
        StmtPtr result = handled ? StmtPtr(std::move(handled)) : std::move(body);
        if (AcceptKw("finally")) {
            auto f = Make<TryFinallyStmt>(t);
            f->Body.Body.push_back(std::move(result));
            f->Finally.Body.push_back(ParseBlock());
            return f;
        }
        // With neither clause, result is still the plain block from ParseBlock, so the cast gives
        // null and the missing clause is reported.
        if (!dynamic_cast<TryExceptStmt *>(result.get()))
            FailExpected(QStringLiteral("'catch' or 'finally'"));
        return result;
    }

    // ---- expressions

    ExprPtr MakeUpdate(const Tok &at, ExprPtr target, Op o, ExprPtr value, bool prefix)
    {
        auto u = Make<UpdateExpr>(at);
        if (dynamic_cast<const VarExpr *>(target.get()))
            u->Kind = UpdateExpr::TargetKind::Variable;
        else if (dynamic_cast<const IndexExpr *>(target.get()))
            u->Kind = UpdateExpr::TargetKind::Element;
        else if (dynamic_cast<const MemberExpr *>(target.get()))
            u->Kind = UpdateExpr::TargetKind::Member;
        else
            Fail(at, QStringLiteral("Left side cannot be assigned to"));
        if (!target->IsAssignable())
            Fail(at, QStringLiteral("Left side cannot be assigned to"));
        // Has to run before the moves below, which empty the local pointers it reads.
        c.Grow(*u, {target.get(), value.get()});
        u->Target = std::move(target);
        u->O = o;
        u->Value = std::move(value);
        u->Prefix = prefix;
        return u;
    }

    // Parses a binary expression and an optional `? :`. Both branches call ParseExpr again, so `a
    // ? b : c ? d : e` groups as `a ? b : (c ? d : e)`. It stops at `=` and `,`, which the callers
    // handle as assignments and separators.
    ExprPtr ParseExpr()
    {
        const Tok &t = Cur();
        const auto nest = c.Nest(PosOf(t));
        ExprPtr cond = ParseBinary(1);
        if (!IsP("?"))
            return cond;
        const Tok &q = Cur();
        Next();
        ExprPtr a = ParseExpr();
        ExpectP(":");
        ExprPtr b = ParseExpr();
        auto e = Make<ConditionalExpr>(q);
        c.Grow(*e, {cond.get(), a.get(), b.get()});
        e->Cond = std::move(cond);
        e->Then = std::move(a);
        e->Else = std::move(b);
        return c.Fold(std::move(e));
    }

    // Precedence climbing: takes operators of at least minPrec and folds them into l from the
    // left. The right side is parsed with prec + 1, which makes equal levels group left. In `a - b
    // - c` the right side starts at level 10 and stops at the second `-` (9), giving `(a - b) -
    // c`. In `a + b * c` the `*` (10) is still taken by the right side, giving `a + (b * c)`.
    ExprPtr ParseBinary(int minPrec)
    {
        ExprPtr l = ParseUnary();
        for (;;) {
            const Tok &at = Cur();
            int prec;
            Op o;
            BinKind kind;
            if (!BinaryOperator(at, prec, o, kind) || prec < minPrec)
                return l;
            Next();
            ExprPtr r = ParseBinary(prec + 1);
            if (kind == BinKind::Plain) {
                l = c.Binary(PosOf(at), o, std::move(l), std::move(r));
            } else {
                auto e = Make<BoolLogicExpr>(at);
                c.Grow(*e, {l.get(), r.get()});
                e->IsAnd = kind == BinKind::LogicAnd;
                e->L = std::move(l);
                e->R = std::move(r);
                l = c.Fold(std::move(e));
            }
        }
    }

    ExprPtr ParseUnary()
    {
        const Tok &t = Cur();
        if (t.K == Tok::Punct && (IsP("!") || IsP("~") || IsP("-") || IsP("+") || IsP("++") || IsP("--"))) {
            // Prefix operators recurse straight into ParseUnary and bypass the guard in ParseExpr,
            // so a long run such as `!!!!x` needs a count here.
            const auto nest = c.Nest(PosOf(t)); // one level per prefix operator
            if (AcceptP("!")) {
                ExprPtr x = ParseUnary();
                auto e = Make<BoolNotExpr>(t);
                c.Grow(*e, {x.get()});
                e->E = std::move(x);
                return c.Fold(std::move(e));
            }
            if (AcceptP("~"))
                return c.Unary(PosOf(t), Op::Not, ParseUnary());
            if (AcceptP("-"))
                return c.Unary(PosOf(t), Op::Neg, ParseUnary());
            if (AcceptP("+"))
                return c.Unary(PosOf(t), Op::Plus, ParseUnary());
            if (IsP("++") || IsP("--")) {
                const bool inc = IsP("++");
                Next();
                return MakeUpdate(t, ParseUnary(), inc ? Op::Add : Op::Sub, nullptr, true);
            }
        }
        // The argument list may be missing after `new`. The result is returned without passing
        // through ParseDesignator, so a member access on it needs parentheses: `(new E("x")).M`.
        if (AcceptKw("new")) {
            const Tok &cls = ExpectIdent();
            const OutsideName o = c.ResolveOutside(cls.Text);
            if (o.K != OutsideName::ExceptionClass)
                Fail(cls, QStringLiteral("'new' is supported only for exception classes"));
            return c.MakeExceptionCreate(PosOf(t), o.ClassName, ParseArgs());
        }
        ExprPtr e = ParseDesignator();
        // In JScript an operator on a new line belongs to the next statement: `x = a`, line end,
        // `++b` is an assignment followed by an increment of `b`.
        if ((IsP("++") || IsP("--")) && !(js && Cur().LineBefore)) {
            const Tok &op = Cur();
            Next();
            return MakeUpdate(op, std::move(e), op.Text == QLatin1String("++") ? Op::Add : Op::Sub, nullptr, false);
        }
        return e;
    }

    std::vector<ExprPtr> ParseArgs()
    {
        std::vector<ExprPtr> args;
        // No parenthesis gives the same empty list as `()`. A caller for which the two differ has
        // to look for `(` first, as ParsePrimary does for script routines. A trailing comma is an
        // error, because an expression has to follow it.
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

    // Applies suffixes from left to right, each new node taking the former one as its Base:
    // `a.b(1)[2]` becomes an index on a method call on `a`. The loop ends at the first token that
    // is not `.` or `[`.
    ExprPtr ParseDesignator()
    {
        ExprPtr e = ParsePrimary();
        for (;;) {
            const Tok &at = Cur();
            if (AcceptP(".")) {
                // Tests the token kind alone and not the keyword set, so a member may have a
                // reserved word as its name, as in `x.delete(1)`.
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
            } else if (AcceptP("[")) {
                // Each index wraps the result so far, so `a[1, 2]` builds the same nodes as
                // `a[1][2]`.
                do {
                    auto ix = Make<IndexExpr>(at);
                    ix->StringBase = 0;
                    ix->Base = std::move(e);
                    ix->Index = ParseExpr();
                    c.Grow(*ix, {ix->Base.get(), ix->Index.get()});
                    e = std::move(ix);
                } while (AcceptP(","));
                ExpectP("]");
            } else {
                return e;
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
                // Parentheses leave no node behind; they only group. So `(a) = 1` has the same
                // target as `a = 1`.
                return e;
            }
            if (AcceptP("[")) {
                auto s = Make<SetExpr>(t);
                const Expr *tallest = nullptr;
                if (!IsP("]")) {
                    do {
                        SetElement el;
                        el.Lo = ParseExpr();
                        // Remembers the element with the greatest Height, the first one on a tie,
                        // since Grow gets one child for the whole list. The pointer stays good
                        // after the element is moved into the list, because the move hands over
                        // the node and does not copy it. An empty list leaves it null.
                        if (!tallest || el.Lo->Height > tallest->Height)
                            tallest = el.Lo.get();
                        s->Elements.push_back(std::move(el));
                    } while (AcceptP(","));
                }
                ExpectP("]");
                c.Grow(*s, {tallest});
                return s;
            }
            if (IsP("{"))
                Fail(t, QStringLiteral("Object literals are not supported"));
            if (IsP("=>"))
                Fail(t, QStringLiteral("Function values are not supported"));
            Fail(t, QStringLiteral("Expression expected but %1 found").arg(t.Described()));
        case Tok::Ident: break;
        default: Fail(t, QStringLiteral("Expression expected but %1 found").arg(t.Described()));
        }
        if (IsKeyword(t)) {
            const QString &w = t.Text;
            Next();
            if (w == QLatin1String("true"))
                return Make<ConstExpr>(t, TScriptValue(true));
            if (w == QLatin1String("false"))
                return Make<ConstExpr>(t, TScriptValue(false));
            if (w == QLatin1String("null"))
                return Make<ConstExpr>(t, TScriptValue::MakeObject(nullptr));
            if (w == QLatin1String("undefined"))
                return Make<ConstExpr>(t, TScriptValue());
            if (w == QLatin1String("function"))
                Fail(t, QStringLiteral("Function values are not supported"));
            static const QSet<QString> unsupported = {QStringLiteral("this"), QStringLiteral("typeof"),
                                                      QStringLiteral("delete"), QStringLiteral("sizeof"),
                                                      QStringLiteral("instanceof"), QStringLiteral("class")};
            if (unsupported.contains(w))
                Unsupported(t);
            Fail(t, QStringLiteral("Expression expected but %1 found").arg(t.Described()));
        }
        // Steps past the name first, so the tests for `(` below look at the token after it.
        Next();
        // Script symbols are looked up before engine names, so a variable or routine of the script
        // hides a builtin, constant or exception class with the same name.
        if (const Symbol *s = c.Lookup(t.Text)) {
            switch (s->K) {
            case Symbol::Var: return c.VarFromSymbol(*s, PosOf(t));
            case Symbol::Const: return Make<ConstExpr>(t, s->Value);
            case Symbol::Proc:
                if (!IsP("("))
                    Fail(t, QStringLiteral("Function values are not supported"));
                return c.MakeCall(PosOf(t), *s, ParseArgs());
            }
        }
        const OutsideName outside = c.ResolveOutside(t.Text);
        switch (outside.K) {
        case OutsideName::Value: return Make<ConstExpr>(t, outside.Constant);
        // A builtin may be written without parentheses and then gets an empty argument list,
        // whereas a script routine needs them.
        case OutsideName::Builtin: return c.MakeBuiltin(PosOf(t), outside.Def, t.Text, ParseArgs());
        case OutsideName::ExceptionClass:
            // Without `new` the parentheses are required, so a bare class name is not accepted as
            // a value.
            if (!IsP("("))
                FailExpected(QStringLiteral("'('"));
            return c.MakeExceptionCreate(PosOf(t), outside.ClassName, ParseArgs());
        case OutsideName::None: break;
        }
        Fail(t, QStringLiteral("Unknown identifier '%1'").arg(t.Text));
    }

    // Keeps scopes, loop depth and the open routine across both passes, which is why the headings
    // declared in the first pass are known in the second.
    TScriptCompiler c;
    const bool js;
    // Refers to one of the two static sets, which outlive the parser.
    const QSet<QString> &keywords;
    // Filled once in the constructor and not changed afterwards; the token references held across
    // the parse methods depend on that.
    std::vector<Tok> toks;
    // Index of the current token. It moves forward through Next() and goes back just once, at the
    // end of PreDeclareRoutines.
    size_t k = 0;
    int switches = 0; // switch statements around the current statement, within its routine
};

} // namespace

// The parser lives for this one call, and the caller owns the Program returned. Lexical and syntax
// errors pass through to the caller as exceptions.
std::unique_ptr<Program> CompileCScript(const QString &Source, const TScriptEnginePrivate &Engine, bool JScript)
{
    return Parser(Source, Engine, JScript).Run();
}
