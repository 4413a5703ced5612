// The "C++Script" and "JScript" syntaxes: what they do apart from the other syntaxes, and their
// compile errors.
#include "ScriptError.h"
#include "ScriptFixtures.h"
#include "ScriptValue.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

namespace {

// Compiles and runs Source in Syntax; the text of the global R.
QString RunR(const char *syntax, const QString &source, const QList<QPair<QString, QObject *>> &objects = {})
{
    // Each call has an engine of its own, so no globals carry over between sources. Objects and
    // the syntax name are set before Compile, which needs both to read the program.
    TScriptEngine e;
    for (const auto &[name, obj] : objects)
        e.AddObject(name, obj);
    e.SetSyntaxName(QLatin1String(syntax));
    e.SetLines(source);
    // A compile error comes back as ordinary text, for example "compile error 2:1 Unknown
    // identifier 'r'", so a test can compare it like a result. A run-time error is not caught here
    // and reaches the calling test as an exception.
    if (!e.Compile())
        return QStringLiteral("compile error %1 %2").arg(e.ErrorPos(), e.ErrorMsg());
    e.Run();
    return TScriptValue::FromVariant(e.Variable(QStringLiteral("R"))).ToString();
}

TEST(CLikeSyntax, SwitchFallsThroughAndContinueRunsTheStep)
{
    // Both syntaxes run the same source; replace turns "var " into "variant " when the syntax name
    // starts with 'C'. The break in the first program must leave the switch but not the for, or
    // the later rounds would be missing. In the second, i takes 0, 3, 6 and 9: the even ones are
    // skipped after n++ has counted them, so R gets "39" and n is 4.
    for (const char *syntax : {"C++Script", "JScript"}) {
        // 1 falls into 2 and stops at its break; 3 runs the default and falls off the end
        EXPECT_EQ(RunR(syntax, QStringLiteral(R"(
            var R = "";
            for (var i = 1; i <= 3; i++)
              switch (i) {
                case 1: R += "one ";
                case 2: R += "two "; break;
                default: R += "other ";
              })").replace(QLatin1String("var "), QLatin1String(syntax[0] == 'C' ? "variant " : "var "))),
                  QStringLiteral("one two two other "))
            << syntax;
        // continue skips the rest of the body but still steps: without the step this never ends
        EXPECT_EQ(RunR(syntax, QStringLiteral(R"(
            var R = "", n = 0;
            for (var i = 0; i < 10; i += 3) { n++; if (i % 2 == 0) continue; R += IntToStr(i); }
            R += ":" + IntToStr(n);)").replace(QLatin1String("var "), QLatin1String(syntax[0] == 'C' ? "variant " : "var "))),
                  QStringLiteral("39:4"))
            << syntax;
    }
}

TEST(CLikeSyntax, OperatorsOfTheCFamily)
{
    // c goes 10, 7, 14, 4 and then 4 << 3 = 32. After the first line a is 7, so f is "big".
    // Indexing with [] counts from 0, which makes h "ac", while Pos counts from 1 and finds "c" at
    // 3.
    const QString body = QStringLiteral(R"(
        a = 5; b = a++ + ++a;        // 5 + 7
        c = 10; c -= 3; c *= 2; c %= 5; c <<= 3;   // 32
        d = (6 & 3) | (1 << 4) ^ 1;  // 2 | 17 = 19
        e = ~0;
        f = a > 6 ? "big" : "small";
        g = !0 && (1 || Foo());      // Boolean, and the right side is never run
        s = "abc"; h = s[0] + s[2];  // strings count from 0 with []
        R = IntToStr(b) + " " + IntToStr(c) + " " + IntToStr(d) + " " + IntToStr(e) + " " + f + " " +
            BoolToStr(g, true) + " " + h + " " + IntToStr(Pos("c", s));)");
    // If || did run its right side, the division by zero in Foo would end the program with an
    // error instead of this result.
    EXPECT_EQ(RunR("C++Script", QStringLiteral("variant R, a, b, c, d, e, f, g, s, h;\nint Foo() { R = 1 / 0; return 1; }\n") + body),
              QStringLiteral("12 32 19 -1 big True ac 3"));
    // The lines of this header end without semicolons, so the line break has to end the
    // declaration before the function starts.
    EXPECT_EQ(RunR("JScript", QStringLiteral("var R, a, b, c, d, e, f, g, s, h\nfunction Foo() { R = 1 / 0; return 1 }\n") + body),
              QStringLiteral("12 32 19 -1 big True ac 3"));
}

TEST(CLikeSyntax, CompoundAssignmentEvaluatesItsTargetOnce)
{
    // Next both counts its calls and moves the index on. Evaluated once per statement, the targets
    // are a[0], giving 10 + 5 = 15, and a[1], giving 21, with calls at 2. A second evaluation
    // would raise calls and read one element but write another. The same operators then work on
    // object properties: Value goes 0, 2, 20.
    TTestControl ctl;
    EXPECT_EQ(RunR("JScript", QStringLiteral(R"(
        var R, a = [10, 20, 30], i = 0, calls = 0
        function Next() { calls++; return i++ }
        a[Next()] += 5
        a[Next()]++
        Ctl.Position.X += 1.5
        Ctl.Value += 2
        Ctl.Value *= 10
        R = IntToStr(a[0]) + " " + IntToStr(a[1]) + " " + IntToStr(calls) + " " + FloatToStr(Ctl.Position.X))"),
                   {{QStringLiteral("Ctl"), &ctl}}),
              QStringLiteral("15 21 2 1.5"));
    EXPECT_EQ(ctl.Value(), 20);
}

TEST(CLikeSyntax, JScriptNamesAreCaseSensitiveButOutsideNamesAreNot)
{
    TTestControl gauge;
    gauge.SetValue(7);
    // The variables a and A must stay apart: 7 + 1 * 10 + 2 = 19, and R begins with "12". The
    // bound object, its properties and the built-in routines are written in several spellings on
    // purpose, since they come from outside the program.
    EXPECT_EQ(RunR("JScript", QStringLiteral(R"(
        var R, a = 1, A = 2
        gauge1.value = gauge1.VALUE + a * 10 + A
        R = inttostr(a) + InTtOsTr(A) + " " + IntToStr(Gauge1.Value))"),
                   {{QStringLiteral("Gauge1"), &gauge}}),
              QStringLiteral("12 19"));
    EXPECT_EQ(gauge.Value(), 19);
    // the program's own names: R is not r, and keywords are lower case
    EXPECT_EQ(RunR("JScript", QStringLiteral("var R = 1\nr = 2")), QStringLiteral("compile error 2:1 Unknown identifier 'r'"));
    // With a capital letter If is no keyword, so it is looked up as a name and reported where it
    // starts, at column 8.
    EXPECT_EQ(RunR("C++Script", QStringLiteral("int R; If (R) R = 1;")),
              QStringLiteral("compile error 1:8 Unknown identifier 'If'"));
}

TEST(CLikeSyntax, GlobalsKeepTheirValuesAndDeclarationsInBlocksStartAfresh)
{
    TScriptEngine e;
    e.SetSyntaxName(QStringLiteral("C++Script"));
    // fresh must begin at 0 on each pass of the loop, so one run appends "11"; if it kept its
    // value the text would be "12".
    e.SetLines(QStringLiteral(R"(
        int Runs = 0; string Trail;
        Runs++;
        for (int i = 0; i < 2; i++) { int fresh; fresh++; Trail += IntToStr(fresh); }
        int Twice(int x) { return x * 2; })"));
    ASSERT_TRUE(e.Compile()) << e.ErrorMsg().toStdString();
    e.Run();
    // The second run must not repeat the initialisers of the globals: Runs goes on from 1 to 2 and
    // Trail grows from "11" to "1111".
    e.Run();
    EXPECT_EQ(e.Variable(QStringLiteral("Runs")).toInt(), 2);
    EXPECT_EQ(e.Variable(QStringLiteral("Trail")).toString(), QStringLiteral("1111"));
    // A routine can be called from the host after the runs, with its arguments in a list.
    EXPECT_EQ(e.CallFunction(QStringLiteral("Twice"), {21}).toInt(), 42);
}

TEST(CLikeSyntax, CompileErrorsNameThePositionWhatWasExpectedAndWhatWasFound)
{
    // Pos is written as line:column, both counted from 1.
    struct Err
    {
        const char *Syntax;
        const char *Source;
        const char *Pos;
        const char *Message;
    };
    const Err errors[] = {
        {"C++Script", "int a = 1\nint b;", "2:1", "';' expected but 'int' found"},
        {"C++Script", "int a;\nif (a > ) a = 1;", "2:9", "Expression expected but ')' found"},
        {"C++Script", "#include \"x.h\"\nint a;", "1:1", "'#include' is not supported"},
        {"C++Script", "class A { };", "1:1", "Classes are not supported"},
        {"C++Script", "struct P { int x; };", "1:1", "Structs are not supported"},
        {"C++Script", "template <class T> void f() {}", "1:1", "Templates are not supported"},
        {"C++Script", "int *p;", "1:5", "Pointers and references are not supported"},
        {"C++Script", "string s = \"abc;", "1:12", "Unterminated string"},
        {"C++Script", "int a;\n/* never closed", "2:1", "Unterminated comment"},
        {"C++Script", "break;", "1:1", "break outside a loop"},
        {"C++Script", "void f() { return 1; }", "1:19", "A void function cannot return a value"},
        {"C++Script", "int f(int &x) { return x; }\nf(1 + 2);", "2:5", "Variable required"},
        {"C++Script", "int a; a + 1;", "1:8", "Statement expected but expression found"},
        {"C++Script", "try { } int a;", "1:9", "'catch' or 'finally' expected but 'int' found"},
        {"C++Script", "try { } catch (EBogus e) { }", "1:16", "Unknown exception class 'EBogus'"},
        {"C++Script", "int a = 0x;", "1:9", "Syntax error in number"},
        {"C++Script", "const int N = 1; N = 2;", "1:18", "Left side cannot be assigned to"},
        {"JScript", "var o = { a: 1 }", "1:9", "Object literals are not supported"},
        {"JScript", "var f = function (x) { return x }", "1:9", "Function values are not supported"},
        {"JScript", "var e = new Date()", "1:13", "'new' is supported only for exception classes"},
        {"JScript", "class A {}", "1:1", "Classes are not supported"},
        {"JScript", "var a = 1 var b = 2", "1:11", "';' expected but 'var' found"},
        {"JScript", "var a\nfunction f() {\n  a = 1\n", "4:1", "'}' expected but end of file found"},
        {"JScript", "var a = 'x\\q'", "1:11", "Invalid escape sequence '\\q'"},
    };
    // A new engine for each source keeps one error from showing up in the next check, and the
    // source is printed on failure because the rows have no names.
    for (const Err &err : errors) {
        TScriptEngine e;
        e.SetSyntaxName(QLatin1String(err.Syntax));
        e.SetLines(QString::fromUtf8(err.Source));
        EXPECT_FALSE(e.Compile()) << err.Source;
        EXPECT_EQ(e.ErrorPos(), QLatin1String(err.Pos)) << err.Source;
        EXPECT_EQ(e.ErrorMsg(), QLatin1String(err.Message)) << err.Source;
    }
}

} // namespace
