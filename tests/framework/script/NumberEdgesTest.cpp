// Numbers at their edges, in every syntax: integer division and truncation, 64-bit overflow,
// float errors; and the errors of unknown members.
#include "ScriptError.h"
#include "ScriptFixtures.h"
#include "ScriptValue.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <cmath>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs small programs in the script engine and compares what they leave in R, or the error that
// ended them, with expected text. Outcome compiles and runs one source with a fixed set of host
// names. Caught writes the same assignment with a handler around it in the requested syntax and
// passes it to Outcome, so one table of expressions can serve all the syntaxes in this list. Cases
// that need statements of their own bring whole sources and call Outcome directly. The test of
// huge arrays uses neither helper: it compiles in child processes that report through a pipe.
const char *const kSyntaxes[] = {"PascalScript", "C++Script", "BasicScript", "JScript"};

// Runs Source in Syntax with the host variables Zero (0.0) and Big (1E308) and the object Ctl;
// R's value, or "compile error ..." / "ClassName: message" of an error the program left.
QVariant Outcome(const char *Syntax, const QString &Source)
{
    // Reached on each call of Outcome, so the registration has to bear being repeated within one
    // process.
    RegisterTestModules();
    // Declared before the engine and so destroyed after it: the pointer given to AddObject stays
    // valid for the engine's whole life.
    TTestControl ctl;
    TScriptEngine e;
    e.AddRTTI();
    // The programs use Ctl, Zero and Big without declaring them, and an unknown name is a compile
    // error, so they are added before Compile.
    e.AddObject(QStringLiteral("Ctl"), &ctl);
    e.AddVariable(QStringLiteral("Zero"), 0.0);
    e.AddVariable(QStringLiteral("Big"), 1e308);
    e.SetSyntaxName(QLatin1String(Syntax));
    e.SetLines(Source);
    if (!e.Compile())
        return QStringLiteral("compile error %1 %2").arg(e.ErrorPos(), e.ErrorMsg());
    try {
        e.Run();
    } catch (const EScriptError &err) {
        // An error that no handler took comes back with a colon and its message, so it cannot
        // equal the bare class name that Caught stores by default.
        return err.ClassName() + QStringLiteral(": ") + err.Message();
    }
    // The value keeps its own type here; callers turn it into text before they compare.
    return e.Variable(QStringLiteral("R"));
}

// R := Expression in Syntax, with Fmt = 'yyyy-mm-dd'. An error of Class that the program catches
// (JScript: any error) becomes R: its class name, or with Full "ClassName: message".
QString Caught(const char *Syntax, const QString &Expression, const char *Class = "EMathError", bool Full = false)
{
    // cls goes into the handler of three syntaxes. JScript's catch names no class, so there the
    // class shows just in the text stored in R.
    const QString s = QLatin1String(Syntax), cls = QLatin1String(Class);
    // Written once in the C-like form and then adapted: Pascal gets single quotes for the double
    // ones, Basic gets & for +. With Full, Pascal thus receives e.ClassName + ': ' + e.Message.
    // Its handler declares E and the text says e, which Pascal treats as the same name.
    const QString text = Full ? QStringLiteral("e.ClassName + \": \" + e.Message") : QStringLiteral("e.ClassName");
    QString source;
    if (s == QLatin1String("PascalScript"))
        source = QStringLiteral("var R, Fmt; begin Fmt := 'yyyy-mm-dd'; try R := %1; except on E: %2 do R := %3; end; end.")
                     .arg(Expression, cls, QString(text).replace(QLatin1Char('"'), QLatin1Char('\'')));
    else if (s == QLatin1String("C++Script"))
        source = QStringLiteral("variant R, Fmt = \"yyyy-mm-dd\"; try { R = %1; } catch (%2 e) { R = %3; }").arg(Expression, cls, text);
    else if (s == QLatin1String("BasicScript"))
        source = QStringLiteral("Dim R, Fmt\nFmt = \"yyyy-mm-dd\"\nTry\n  R = %1\nCatch e As %2\n  R = %3\nEnd Try")
                     .arg(Expression, cls, QString(text).replace(QLatin1Char('+'), QLatin1Char('&')));
    else
        source = QStringLiteral("var R, Fmt = \"yyyy-mm-dd\"\ntry { R = %1 } catch (e) { R = %2 }").arg(Expression, text);
    // Numbers become text too, so a table can mix results and class names in one column: Power(2,
    // 10) is compared as "1024".
    return TScriptValue::FromVariant(Outcome(Syntax, source)).ToString();
}

TEST(ScriptNumbers, FloatOperationsWithoutAResultRaiseMathErrors)
{
    // Class holds the printed value in the last two rows, which have a result. Zero divided by
    // zero is EInvalidOp, another number divided by zero EZeroDivide. The overflow rows pass the
    // largest double, about 1.8E308: Big + Big would be 2E308, and so would Big / 0.5, while Big *
    // 0.5 still fits.
    const struct
    {
        const char *Expression;
        const char *Class;
    } cases[] = {
        {"0 / 0", "EInvalidOp"},         {"Zero / Zero", "EInvalidOp"},    {"Sqrt(-1)", "EInvalidOp"},
        {"1 / 0", "EZeroDivide"},        {"1.5 / Zero", "EZeroDivide"},    {"Ln(0)", "EZeroDivide"},
        {"Log10(0)", "EZeroDivide"},     {"Power(0, -1)", "EZeroDivide"},  {"1E308 * 10", "EOverflow"},
        {"Big * Big", "EOverflow"},      {"Big + Big", "EOverflow"},       {"-Big - Big", "EOverflow"},
        {"Big / 0.5", "EOverflow"},      {"Power(10, 400)", "EOverflow"},  {"Exp(1000)", "EOverflow"},
        {"Sqr(Big)", "EOverflow"},       {"Big * 0.5", "5E307"},           {"Power(2, 10)", "1024"},
    };
    for (const char *syntax : kSyntaxes)
        for (const auto &c : cases)
            EXPECT_EQ(Caught(syntax, QLatin1String(c.Expression)), QLatin1String(c.Class)) << syntax << " " << c.Expression;
}

TEST(ScriptNumbers, BackslashIsTheExactIntegerQuotientInTheCLikeSyntaxesAndBasic)
{
    const struct
    {
        const char *Expression;
        const char *Result;
    } cases[] = {
        {"7 \\ 2", "3"},
        {"-7 \\ 2", "-3"},
        {"9007199254740993 \\ 1", "9007199254740993"},
        {"1 + 9 \\ 2", "5"},
        {"7 \\ 0", "EDivByZero"},
        {"7 / 2", "3.5"}, // / stays real division
    };
    for (const char *syntax : {"C++Script", "JScript", "BasicScript"})
        for (const auto &c : cases)
            EXPECT_EQ(Caught(syntax, QLatin1String(c.Expression)), QLatin1String(c.Result)) << syntax << " " << c.Expression;
    // As tight as * in the C-like syntaxes; Basic's own order puts it below * and /.
    EXPECT_EQ(Caught("C++Script", QStringLiteral("7 \\ 2 * 3")), QStringLiteral("9"));
    EXPECT_EQ(Caught("JScript", QStringLiteral("2 * 7 \\ 2")), QStringLiteral("7"));
    EXPECT_EQ(Caught("BasicScript", QStringLiteral("7 \\ 2 * 3")), QStringLiteral("1"));
    // Pascal's operator for this is div, which must be just as exact beyond 2^53.
    EXPECT_EQ(Caught("PascalScript", QStringLiteral("9007199254740993 div 1")), QStringLiteral("9007199254740993"));
}

TEST(ScriptNumbers, CScriptIntegersTruncateWhatTheyTakePascalAndBasicRound)
{
    // The declared type of the target decides: 7 / 2 stays 3.5 in a double and becomes 3 in a
    // C++Script int, also when it passes through a parameter or a return value. Pascal and Basic
    // round halves to the even neighbour, so 3.5 gives 4 but 2.5 gives 2.
    const struct
    {
        const char *Syntax;
        const char *Source;
        const char *Result;
    } cases[] = {
        {"C++Script", "int R = 7; R /= 2;", "3"},
        {"C++Script", "int R = -7; R /= 2;", "-3"},
        {"C++Script", "int R = 2.7;", "2"},
        {"C++Script", "int R; R = -2.7;", "-2"},
        {"C++Script", "int R; int f(int x) { return x; } R = f(2.7);", "2"},
        {"C++Script", "int R; int f() { return 9.9; } R = f();", "9"},
        {"C++Script", "int R; double d = 2.5; R = d * 3;", "7"},
        {"C++Script", "double R = 7; R /= 2;", "3.5"},
        // a binary search whose midpoints must be whole: three turns
        {"C++Script",
         "int R = 0; int a[8]; for (int i = 0; i < 8; i++) a[i] = i * 10; int lo = 0, hi = 7;\n"
         "while (lo < hi && R < 100) { R++; int mid = (lo + hi) / 2; if (a[mid] < 55) lo = mid + 1; else hi = mid; }",
         "3"},
        {"PascalScript", "var R: Integer; begin R := 7 / 2; end.", "4"},
        {"PascalScript", "var R: Integer; begin R := 5 / 2; end.", "2"},
        {"BasicScript", "Dim R As Integer\nR = 7 / 2", "4"},
    };
    // The binary search looks for 55 among 0, 10 to 70. Its midpoints are 3 (3.5 cut), 5 (5.5 cut)
    // and 6, which moves lo to 4, lo to 6 and hi to 6; R has then counted three turns. The test R
    // < 100 ends the loop should the midpoints fail to close in.
    for (const auto &c : cases)
        EXPECT_EQ(TScriptValue::FromVariant(Outcome(c.Syntax, QLatin1String(c.Source))).ToString(),
                  QLatin1String(c.Result))
            << c.Syntax << " " << c.Source;
}

TEST(ScriptNumbers, SixtyFourBitResultsThatDoNotFitBecomeFloats)
{
    // Variants take the float; a variable of an integer type refuses it, as after `a := a + 1`.
    const struct
    {
        // The smallest integer is spelled -9223372036854775807 - 1, because 9223372036854775808 as
        // a literal is already a float. JScript has no typed variable to overflow, so its program
        // appends the two class names as plain text and one expected string fits all four.
        const char *Syntax;
        const char *Source;
    } programs[] = {
        {"PascalScript", "var R, v, w; a: Int64; begin v := 9223372036854775807; Inc(v); w := -9223372036854775807 - 1; "
                         "Dec(w, 2); R := VarToStr(v) + ' ' + VarToStr(w) + ' ' + VarToStr(Abs(-9223372036854775807 - 1)) "
                         "+ ' ' + VarToStr(Sqr(4000000000)) + ' ' + VarToStr(Sqr(3037000499)); a := 9223372036854775807; "
                         "try Inc(a); except on E: EVariantError do R := R + ' ' + E.ClassName; end; "
                         "try a := a + 1; except on E: EVariantError do R := R + ' ' + E.ClassName; end; end."},
        {"C++Script", "variant R, v = 9223372036854775807, w = -9223372036854775807 - 1; long a = 9223372036854775807;\n"
                      "Inc(v); Dec(w, 2); R = VarToStr(v) + \" \" + VarToStr(w) + \" \" + VarToStr(Abs(-9223372036854775807 - 1))"
                      " + \" \" + VarToStr(Sqr(4000000000)) + \" \" + VarToStr(Sqr(3037000499));\n"
                      "try { Inc(a); } catch (EVariantError e) { R = R + \" \" + e.ClassName; }\n"
                      "try { a = a + 1; } catch (EVariantError e) { R = R + \" \" + e.ClassName; }"},
        {"BasicScript", "Dim R, v, w, a As Long\nv = 9223372036854775807 : Inc(v) : w = -9223372036854775807 - 1 : Dec(w, 2)\n"
                        "R = VarToStr(v) & \" \" & VarToStr(w) & \" \" & VarToStr(Abs(-9223372036854775807 - 1)) & \" \" & "
                        "VarToStr(Sqr(4000000000)) & \" \" & VarToStr(Sqr(3037000499))\na = 9223372036854775807\n"
                        "Try\n  Inc(a)\nCatch e As EVariantError\n  R = R & \" \" & e.ClassName\nEnd Try\n"
                        "Try\n  a = a + 1\nCatch e As EVariantError\n  R = R & \" \" & e.ClassName\nEnd Try"},
        {"JScript", "var v = 9223372036854775807, w = -9223372036854775807 - 1\nInc(v)\nDec(w, 2)\n"
                    "var R = VarToStr(v) + \" \" + VarToStr(w) + \" \" + VarToStr(Abs(-9223372036854775807 - 1)) + \" \" + "
                    "VarToStr(Sqr(4000000000)) + \" \" + VarToStr(Sqr(3037000499)) + \" EVariantError EVariantError\""},
    };
    // In order: the largest integer plus 1, the smallest minus 2, the absolute value of the
    // smallest, then two squares. 4000000000 squared is 1.6E19 and leaves the 64-bit range;
    // 3037000499 squared is 9223372030926249001, still below 9223372036854775807, so it stays an
    // exact integer. The class names come from Inc(a) and from a + 1.
    for (const auto &p : programs)
        EXPECT_EQ(Outcome(p.Syntax, QLatin1String(p.Source)).toString(),
                  QStringLiteral("9.22337203685478E18 -9.22337203685478E18 9.22337203685478E18 1.6E19 "
                                 "9223372030926249001 EVariantError EVariantError"))
            << p.Syntax;
}

TEST(ScriptMembers, UnknownPropertiesAreEPropertyErrorsToReadAndToWrite)
{
    // Each program first writes the unknown property and then reads it, and joins the two messages
    // with a bar. The sources must compile: the name is looked up while the program runs, which is
    // why a handler can take the error.
    const struct
    {
        const char *Syntax;
        const char *Source;
    } programs[] = {
        {"PascalScript", "var R; begin try Ctl.Vaule := 1; except on E: EPropertyError do R := E.Message; end; "
                         "try Ctl.Text := Ctl.Vaule; except on E: EPropertyError do R := R + '|' + E.Message; end; end."},
        {"C++Script", "variant R; try { Ctl.Vaule = 1; } catch (EPropertyError e) { R = e.Message; }\n"
                      "try { Ctl.Text = Ctl.Vaule; } catch (EPropertyError e) { R = R + \"|\" + e.Message; }"},
        {"BasicScript", "Dim R\nTry\n  Ctl.Vaule = 1\nCatch e As EPropertyError\n  R = e.Message\nEnd Try\n"
                        "Try\n  Ctl.Text = Ctl.Vaule\nCatch e As EPropertyError\n  R = R & \"|\" & e.Message\nEnd Try"},
        {"JScript", "var R\ntry { Ctl.Vaule = 1 } catch (e) { R = e.ClassName + \" \" + e.Message }\n"
                    "try { Ctl.Text = Ctl.Vaule } catch (e) { R = R + \"|\" + e.ClassName + \" \" + e.Message }"},
    };
    const QString message = QStringLiteral("Unknown property 'Vaule' of class TTestControl");
    for (const auto &p : programs) {
        // The other three show the class by the handler they name. JScript's catch takes any
        // error, so its program writes the class name before each message, and the expected text
        // does the same.
        const bool js = QLatin1String(p.Syntax) == QLatin1String("JScript");
        const QString one = js ? QStringLiteral("EPropertyError ") + message : message;
        EXPECT_EQ(Outcome(p.Syntax, QLatin1String(p.Source)).toString(), one + QLatin1Char('|') + one) << p.Syntax;
    }
}

// What a value cannot be is an error the program can catch, in every syntax: an argument beyond
// the integer a method takes, a date part beyond an int, a date the calendar cannot hold, a
// method the object does not have. Nothing is cut to a value that looks right.
TEST(ScriptEdges, ValuesOutOfRangeAreErrorsNotWrappedOrZero)
{
    // The large date parts are chosen to look right if cut to 32 bits: 4294969322 is 2^32 + 2026
    // and 4294967308 is 2^32 + 12, which would pass as the year 2026 and as twelve o'clock.
    // 3000000000 lies above 2147483647, the largest value Add takes. A fraction is rounded, not
    // refused: 2.6 becomes 3, and 3 + 1 is 4.
    const struct
    {
        const char *Expression;
        const char *Outcome;
    } cases[] = {
        {"Ctl.Add(3000000000, 1)", "EConvertError: Argument 1 of Add does not convert: '3000000000'"},
        {"Ctl.Add(1, -3000000000)", "EConvertError: Argument 2 of Add does not convert: '-3000000000'"},
        {"Ctl.Add(1E300, 1)", "EConvertError: Argument 1 of Add does not convert: '1e+300'"},
        {"Ctl.Add(2147483647, 0)", "2147483647"},
        {"Ctl.Add(2.6, 1)", "4"},
        {"EncodeDate(4294969322, 1, 1)", "EConvertError: Invalid argument to date encode"},
        {"EncodeTime(4294967308, 0, 0, 0)", "EConvertError: Invalid argument to time encode"},
        {"FormatDateTime(Fmt, EncodeDate(2026, 3, 29))", "2026-03-29"},
        {"FormatDateTime(Fmt, 1E300)", "EConvertError: 1E300 is not a valid date"},
        {"FormatDateTime(Fmt, -1E18)", "EConvertError: -1E18 is not a valid date"},
        {"DateToStr(1E300)", "EConvertError: 1E300 is not a valid date"},
        {"DayOfWeek(-1E18)", "EConvertError: -1E18 is not a valid date"},
        {"Ctl.Vaule(1)", "EPropertyError: Unknown method 'Vaule' of class TTestControl"},
    };
    // The handler names Exception because the rows raise errors of different classes; Full adds
    // the message, which says which argument or value was refused.
    for (const char *syntax : kSyntaxes)
        for (const auto &c : cases)
            EXPECT_EQ(Caught(syntax, QLatin1String(c.Expression), "Exception", true), QString::fromLatin1(c.Outcome)) << syntax << " " << c.Expression;
}

// A set property takes its members' ordinals: one beyond an int is refused, not cut to one the
// set has (4294967298 was taken as mkThird).
TEST(ScriptEdges, SetOrdinalsBeyondAnIntAreRefused)
{
    // 4294967298 is 2^32 + 2, so its low 32 bits are the valid ordinal 2. Each program first
    // stores [1] and reads it back into R; the 1 in front of the expected message shows that an
    // ordinary ordinal still goes through.
    const struct
    {
        const char *Syntax;
        const char *Source;
    } programs[] = {
        {"PascalScript", "var R; begin Ctl.Marks := [1]; R := Ctl.Marks[0]; try Ctl.Marks := [4294967298]; "
                         "except on E: EConvertError do R := IntToStr(R) + ' ' + E.Message; end; end."},
        {"C++Script", "variant R; Ctl.Marks = [1]; R = Ctl.Marks[0];\n"
                      "try { Ctl.Marks = [4294967298]; } catch (EConvertError e) { R = IntToStr(R) + \" \" + e.Message; }"},
        {"JScript", "var R\nCtl.Marks = [1]\nR = Ctl.Marks[0]\n"
                    "try { Ctl.Marks = [4294967298] } catch (e) { R = IntToStr(R) + \" \" + e.Message }"},
    };
    for (const auto &p : programs)
        EXPECT_EQ(Outcome(p.Syntax, QLatin1String(p.Source)).toString(),
                  QStringLiteral("1 Invalid value for property Marks: '4294967298'"))
            << p.Syntax;
}

// DecodeDate refuses the same dates.
TEST(ScriptEdges, DecodeDateRefusesWhatItCannotTakeApart)
{
    // R takes the year just when the call returns, so a DecodeDate that let the value through
    // would leave a number in R in place of the message.
    EXPECT_EQ(Outcome("PascalScript", QStringLiteral("var R, y, m, d; begin try DecodeDate(1E300, y, m, d); R := y; "
                                                     "except on E: EConvertError do R := E.Message; end; end."))
                  .toString(),
              QStringLiteral("1E300 is not a valid date"));
}

// >> in C++Script and JScript keeps the sign, as in C and JavaScript; Pascal's shr shifts zeros
// in; the counts are taken as before.
TEST(ScriptEdges, CLikeShiftRightIsArithmeticPascalShrIsLogical)
{
    // -16 >> 2 is -4 with the sign kept. The count is taken modulo 64, so -16 >> 66 shifts by 2
    // and gives -4 again, and -1 >> 63 stays -1. Pascal's shr works on the 64-bit pattern: (2^64 -
    // 16) / 4 is 2^62 - 4, or 4611686018427387900.
    const struct
    {
        const char *Syntax;
        const char *Source;
        const char *Result;
    } programs[] = {
        {"C++Script", "string R; int x = -8; x >>= 1; R = IntToStr(-16 >> 2) + \" \" + IntToStr(x) + \" \" + "
                      "IntToStr(16 >> 2) + \" \" + IntToStr(-1 >> 63) + \" \" + IntToStr(-16 >> 66);",
         "-4 -4 4 -1 -4"},
        {"JScript", "var x = -8\nx >>= 1\nvar R = IntToStr(-16 >> 2) + \" \" + IntToStr(x) + \" \" + IntToStr(16 >> 2)",
         "-4 -4 4"},
        {"PascalScript", "var R: String; begin R := IntToStr(-16 shr 2) + ' ' + IntToStr(16 shr 2); end.",
         "4611686018427387900 4"},
    };
    for (const auto &p : programs)
        EXPECT_EQ(Outcome(p.Syntax, QLatin1String(p.Source)).toString(), QLatin1String(p.Result)) << p.Syntax;
}

// A declaration of more items than an array may hold, counted over all its dimensions, is a
// compile error at the declaration: nothing is allocated for it. The compiles run in a child
// process whose address space is capped at 1 GB, so an allocation would fail there, not here.
TEST(ScriptEdges, HugeArrayDeclarationsAreCompileErrorsWithoutAllocating)
{
    // The product of the dimensions is what counts: 4000 items in each of two dimensions are
    // refused as 16,000,000. Pos is that of the array's name, as 2:10 for m after two spaces and
    // the word double.
    const struct
    {
        const char *Syntax;
        const char *Source;
        const char *Pos;
    } programs[] = {
        {"PascalScript", "var a: array[0..99999, 0..99999] of Integer;\nbegin end.", "1:5"},
        {"PascalScript", "procedure P;\nvar a: array[1..4000, 1..4000] of Double;\nbegin end;\nbegin end.", "2:5"},
        {"C++Script", "int a[100000][100000];", "1:5"},
        {"C++Script", "void f() {\n  double m[10][1000][1000][1000];\n}", "2:10"},
        {"BasicScript", "Dim a(99999, 99999)", "1:5"},
    };
    // Each program gets a child of its own, so one that dies does not keep the rest from being
    // checked.
    for (const auto &p : programs) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) // they reserve far more
            // Set after the fork, so the cap binds the child alone. It covers the whole address
            // space, including what the process had mapped before.
            const rlimit cap{1'000'000'000, 1'000'000'000};
            setrlimit(RLIMIT_AS, &cap);
#endif
            TScriptEngine e;
            e.SetSyntaxName(QLatin1String(p.Syntax));
            e.SetLines(QLatin1String(p.Source));
            // A check made in the child would not reach the test's results, which live in the
            // parent's memory, so the child sends text. "compiled" begins like no expected answer
            // and fails the comparison there.
            const QByteArray out =
                (e.Compile() ? QStringLiteral("compiled") : e.ErrorPos() + QLatin1Char(' ') + e.ErrorMsg()).toUtf8();
            // The result is not acted on: if the write fails, the parent reads too little and its
            // comparison fails.
            [[maybe_unused]] const ssize_t written = write(fds[1], out.constData(), size_t(out.size()));
            // _exit ends the child without exit handlers or a flush of buffers copied from the
            // parent. A return would let it carry on with the rest of the test run as a second
            // process.
            _exit(0);
        }
        // The parent must close its copy of the write end: while one is open, read does not report
        // the end of the data, and the loop below would wait forever.
        close(fds[1]);
        QByteArray said;
        char buffer[512];
        // read may deliver the text in pieces; 0 means the child has closed its end, a negative
        // value an error, and both stop the loop.
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, qsizetype(n));
        close(fds[0]);
        int status = 0;
        // Waiting after the pipe is drained means the child cannot hang on a full pipe while the
        // parent waits for it. The call also collects the ended child.
        waitpid(child, &status, 0);
        // WIFEXITED is false for a child killed by a signal, such as the abort that follows an
        // uncaught failure to allocate under the cap.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << p.Syntax << " " << p.Source;
        // The position and the start of the message are fixed; what follows "Invalid array size"
        // is not compared, but is printed on failure.
        EXPECT_TRUE(said.startsWith(QByteArray(p.Pos) + " Invalid array size "))
            << p.Syntax << " " << p.Source << ": " << said.toStdString();
    }
}

} // namespace
