// Source text is outside input: a program nested beyond the limit, in any syntax, is a compile
// error at the token where the limit is passed, never a crash of the compiling thread.
#include "ScriptEngine.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

namespace {

// Feeds generated and short faulty programs to the compiler and checks whether it takes them and
// where it reports an error. The depth tests build their sources with Repeat: 20000 levels must be
// refused, 200 and 250 must compile and leave the right value in x, and 257 must be refused again.
// The later tests use short programs with unsupported constructs or constants of the wrong type.
// They share one order of calls: set the source, Compile, then either Run and read the variable or
// look at ErrorPos and ErrorMsg.
struct Deep
{
    const char *Syntax;
    QString Source;
};

QString Repeat(const char *text, int n) { return QString::fromLatin1(text).repeated(n); }

// The rows reach different recursive paths of the parsers: parentheses, prefix operators, blocks,
// statements without blocks, array types, array literals and calls. The Abs( and Do rows are not
// closed, so the depth error has to come before the missing end is noticed.
std::vector<Deep> DeepPrograms()
{
    // Eighty times the 250 levels that must still compile.
    const int n = 20000;
    return {
        {"PascalScript", "var x; begin x := " + Repeat("(", n) + "1" + Repeat(")", n) + "; end."},
        {"PascalScript", "var x; begin x := " + Repeat("-", n) + "1; end."},
        {"PascalScript", "var x; begin " + Repeat("begin ", n) + "x := 1" + Repeat(" end", n) + " end."},
        {"PascalScript", "var x; begin " + Repeat("if x then ", n) + "x := 1; end."},
        {"PascalScript", "var x: " + Repeat("array of ", n) + "Integer; begin end."},
        {"PascalScript", "var x; begin x := [" + Repeat("[", n) + Repeat("]", n) + "]; end."},
        {"C++Script", "variant x = " + Repeat("(", n) + "1" + Repeat(")", n) + ";"},
        {"C++Script", "variant x; " + Repeat("{ ", n) + Repeat("}", n)},
        {"C++Script", "variant x; " + Repeat("if (x) ", n) + "x = 1;"},
        {"C++Script", "variant x = " + Repeat("!-~", n) + "1;"},
        {"C++Script", "variant y, x = " + Repeat("y ? 1 : ", n) + "1;"},
        {"JScript", "var x = " + Repeat("(", n) + "1" + Repeat(")", n)},
        {"JScript", "var x = " + Repeat("[", n) + Repeat("]", n)},
        {"JScript", "var x; " + Repeat("while (x) ", n) + "x = 1"},
        {"JScript", "var x = " + Repeat("Abs(", n)},
        {"BasicScript", "Dim x\nx = " + Repeat("(", n) + "1" + Repeat(")", n)},
        {"BasicScript", "Dim x : x = " + Repeat("Not ", n) + "1"},
        {"BasicScript", "Dim x : x = " + Repeat("- ", n) + "1"},
        {"BasicScript", "Dim x : x = 2 ^ " + Repeat("-", n) + "1"},
        {"BasicScript", "Dim x : " + Repeat("If x Then ", n) + "x = 1"},
        {"BasicScript", "Dim x\n" + Repeat("Do\n", n)},
    };
}

TEST(ScriptNesting, TooDeepIsACompileErrorInEverySyntax)
{
    for (const Deep &d : DeepPrograms()) {
        TScriptEngine e;
        e.SetSyntaxName(QLatin1String(d.Syntax));
        e.SetLines(d.Source);
        EXPECT_FALSE(e.Compile()) << d.Syntax << " " << d.Source.left(40).toStdString();
        // The start of the message is what counts; text after it may change.
        EXPECT_TRUE(e.ErrorMsg().startsWith(QLatin1String("Nested too deeply"))) << e.ErrorMsg().toStdString();
        // the position is that of a token inside the text
        EXPECT_FALSE(e.ErrorPos().startsWith(QLatin1String("0"))) << e.ErrorPos().toStdString();
    }
}

TEST(ScriptNesting, ALongOperatorChainIsRefusedBeyondTheTreeLimit)
{
    // Chains build deep trees without nesting in the text: a long one is refused, a usual one runs.
    TScriptEngine e;
    // SetSyntaxName is not called, so this Pascal source relies on the syntax a new engine starts
    // with. The message differs from the one for nesting, which tells the two limits apart.
    e.SetLines("var x, y; begin y := 1; x := y" + Repeat(" + y", 20000) + "; end.");
    EXPECT_FALSE(e.Compile());
    EXPECT_TRUE(e.ErrorMsg().startsWith(QLatin1String("Expression too complex"))) << e.ErrorMsg().toStdString();
    // The same engine is used again, so a refused source must leave it able to take another one.
    // The sum is y plus 500 more of them, each 1, hence 501.
    e.SetLines("var x, y; begin y := 1; x := y" + Repeat(" + y", 500) + "; end.");
    ASSERT_TRUE(e.Compile()) << e.ErrorMsg().toStdString();
    e.Run();
    EXPECT_EQ(e.Variable(QStringLiteral("x")).toInt(), 501);
}

TEST(ScriptNesting, NestingUpToTheLimitCompiles)
{
    TScriptEngine e;
    e.SetLines("var x; begin x := " + Repeat("(", 200) + "7" + Repeat(")", 200) + "; end.");
    // ASSERT, not EXPECT: without a compiled program there is nothing to run.
    ASSERT_TRUE(e.Compile()) << e.ErrorMsg().toStdString();
    e.Run();
    EXPECT_EQ(e.Variable(QStringLiteral("x")).toInt(), 7);
}

// The limit counts one level per parenthesis, prefix operator, statement or block, the same in
// every syntax.
TEST(ScriptNesting, EverySyntaxTakesTheSameDepth)
{
    auto parens = [](int n) { return Repeat("(", n) + "1" + Repeat(")", n); };
    // Blocks is a finished program with 250 blocks around the assignment of 1. Both kinds of
    // source leave 1 in x, so the loop below needs a single expected value.
    const struct
    {
        const char *Syntax;
        QString Assign; // %1: the expression
        QString Blocks;
    } syntaxes[] = {
        {"PascalScript", "var x; begin x := %1; end.", "var x; begin " + Repeat("begin ", 250) + "x := 1" + Repeat(" end", 250) + " end."},
        {"C++Script", "variant x = %1;", "variant x; " + Repeat("{ ", 250) + "x = 1;" + Repeat(" }", 250)},
        {"JScript", "var x = %1", "var x\n" + Repeat("{ ", 250) + "x = 1" + Repeat(" }", 250)},
        {"BasicScript", "Dim x\nx = %1", "Dim x\n" + Repeat("If True Then\n", 250) + "x = 1\n" + Repeat("End If\n", 250)},
    };
    for (const auto &s : syntaxes) {
        // The space in "- " keeps two signs from being read as the -- operator of the C-like
        // syntaxes. 250 is even, so the signs cancel out and x is 1; an odd count would give -1.
        for (const QString &source : {s.Assign.arg(parens(250)), s.Assign.arg(Repeat("- ", 250) + "1"), s.Blocks}) {
            TScriptEngine e;
            e.SetSyntaxName(QLatin1String(s.Syntax));
            e.SetLines(source);
            ASSERT_TRUE(e.Compile()) << s.Syntax << " " << source.left(30).toStdString() << ": " << e.ErrorMsg().toStdString();
            e.Run();
            EXPECT_EQ(e.Variable(QStringLiteral("x")).toInt(), 1) << s.Syntax;
        }
        TScriptEngine e;
        e.SetSyntaxName(QLatin1String(s.Syntax));
        // Seven above the depth accepted in the loop, which leaves room for the levels that the
        // surrounding statement and block take up themselves.
        e.SetLines(s.Assign.arg(parens(257)));
        EXPECT_FALSE(e.Compile()) << s.Syntax;
        EXPECT_TRUE(e.ErrorMsg().startsWith(QLatin1String("Nested too deeply"))) << s.Syntax << " " << e.ErrorMsg().toStdString();
    }
}

} // namespace

namespace {

// Constructs the language does not have are named where they stand.
TEST(ScriptConstructs, UnsupportedPascalConstructsAreNamed)
{
    // Each position is that of the word that opens the construct: in "const V: array" the word
    // array begins at column 10. Messages are compared whole, since they must name the construct.
    const struct
    {
        const char *Source;
        const char *Pos;
        const char *Message;
    } programs[] = {
        {"const V: array[0..2] of Integer = (1, 2, 3);\nbegin end.", "1:10", "Typed array constants are not supported"},
        {"var r: record a: Integer; end;\nbegin end.", "1:8", "Records are not supported"},
        {"procedure P(x: record a: Integer end); begin end;\nbegin end.", "1:16", "Records are not supported"},
    };
    for (const auto &p : programs) {
        TScriptEngine e;
        e.SetLines(QLatin1String(p.Source));
        EXPECT_FALSE(e.Compile()) << p.Source;
        EXPECT_EQ(e.ErrorPos(), QLatin1String(p.Pos)) << p.Source;
        EXPECT_EQ(e.ErrorMsg(), QLatin1String(p.Message)) << p.Source;
    }
}

// A constant the compiler must convert (an array bound, a typed constant or start value) that
// does not convert is a compile error at its position, in every syntax.
TEST(ScriptConstants, ConstantsThatDoNotConvertAreCompileErrors)
{
    // Pos is not in each case the constant itself. Array sizes, Basic's Const and Pascal's typed
    // constants and start values are reported at the value, as 1:20 for 'abc'. Start values in
    // C++Script and in Basic's Dim are reported at the variable's name, as 1:5 for int b. A range
    // is reported at its first bound, so 1..'x' gives column 14, where the 1 stands.
    const struct
    {
        const char *Syntax;
        const char *Source;
        const char *Pos;
    } programs[] = {
        {"PascalScript", "var a: array[1..'x'] of Integer;\nbegin end.", "1:14"},
        {"PascalScript", "const C: Integer = 'abc';\nbegin end.", "1:20"},
        {"PascalScript", "var V: Double = 'abc';\nbegin end.", "1:17"},
        {"C++Script", "int a['x'];", "1:7"},
        {"C++Script", "int b = \"abc\";", "1:5"},
        {"C++Script", "int a = 1;\nconst int N = \"x\";", "2:11"},
        {"BasicScript", "Dim a(\"x\")", "1:7"},
        {"BasicScript", "Const C As Integer = \"abc\"", "1:22"},
        {"BasicScript", "Dim d As Double = \"x\"", "1:5"},
    };
    for (const auto &p : programs) {
        TScriptEngine e;
        e.SetSyntaxName(QLatin1String(p.Syntax));
        e.SetLines(QLatin1String(p.Source));
        EXPECT_FALSE(e.Compile()) << p.Source;
        EXPECT_EQ(e.ErrorPos(), QLatin1String(p.Pos)) << p.Source << " " << e.ErrorMsg().toStdString();
        // The wording is left open, but there must be some.
        EXPECT_FALSE(e.ErrorMsg().isEmpty());
    }
}

} // namespace
