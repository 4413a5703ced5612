// The "BasicScript" syntax: what it does apart from the other syntaxes, and its compile errors.
#include "ScriptError.h"
#include "ScriptFixtures.h"
#include "ScriptValue.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

namespace {

// Runs a script on an engine of its own and returns its global R as text. A failed compile comes
// back as text too, such as "compile error 2:7 ...", so a test comparing results shows the
// position and message in its failure output.
QString RunR(const QString &source, const QList<QPair<QString, QObject *>> &objects = {})
{
    TScriptEngine e;
    for (const auto &[name, obj] : objects)
        e.AddObject(name, obj);
    e.SetSyntaxName(QStringLiteral("BasicScript"));
    e.SetLines(source);
    // The two-argument form of arg fills both places in one pass, so a percent sign inside the
    // error message is not taken for a placeholder.
    if (!e.Compile())
        return QStringLiteral("compile error %1 %2").arg(e.ErrorPos(), e.ErrorMsg());
    e.Run();
    return TScriptValue::FromVariant(e.Variable(QStringLiteral("R"))).ToString();
}

TEST(BasicSyntax, CountedLoopsFollowTheirStep)
{
    // i takes 10, 7, 4 and 1; the next value, -2, is past the bound and ends the loop, and i still
    // holds it afterwards.
    EXPECT_EQ(RunR(QStringLiteral("Dim R, i\nFor i = 10 To 1 Step -3\n  R = R & i & \" \"\nNext\nR = R & \"after \" & i")),
              QStringLiteral("10 7 4 1 after -2"));
    // the bounds and the step are read once; a float step counts in floats; an empty range runs nothing
    EXPECT_EQ(RunR(QStringLiteral("Dim R, i, n : n = 3\nFor i = 1 To n : n = 10 : R = R & i : Next\n"
                                  "For i = 0 To 1 Step 0.25 : R = R & \"|\" & i : Next\n"
                                  "For i = 5 To 1 : R = R & \"never\" : Next")),
              QStringLiteral("123|0|0.25|0.5|0.75|1"));
}

TEST(BasicSyntax, IfFormsAndDoLoops)
{
    // Both statements after a one-line Then belong to the condition: i = 1 gives "one-" with no
    // "!", i = 2 gives "two+!". The tail "3015" is 3 from Do While, 0 from Do Until, and 15 from
    // the last loop, which tests only after adding (5, 10, 15).
    EXPECT_EQ(RunR(QStringLiteral(R"(Dim R As String, i As Integer
For i = 1 To 4
  If i = 1 Then
    R = R & "one"
  ElseIf i = 2 Then
    R = R & "two"
  Else
    R = R & "many"
  End If
  If i Mod 2 = 0 Then R = R & "+" : R = R & "!" Else R = R & "-"
Next
i = 0
Do While i < 3
  i = i + 1
Loop
R = R & i
Do Until i = 0 : i = i - 1 : Loop
R = R & i
Do
  i = i + 5
Loop While i < 12
R = R & i)")),
              QStringLiteral("one-two+!many-many+!3015"));
}

TEST(BasicSyntax, RoutinesPassByValueUnlessByRef)
{
    // x is a copy, so a stays 1, while y is b itself and becomes 11; Exit Sub leaves before y = 0.
    // Inside Twice its own name reads the result so far, 4, instead of calling it again, hence 8.
    EXPECT_EQ(RunR(QStringLiteral(R"(Dim R, a, b
a = 1 : b = 1
Bump a, b
R = a & " " & b & " " & Twice(4) & " " & Early(True) & Early(False)
Sub Bump(x, ByRef y)
  x = x + 10
  y = y + 10
  Exit Sub
  y = 0
End Sub
Function Twice(n)
  Twice = n
  Twice = Twice * 2
End Function
Function Early(b As Boolean) As String
  If b Then Return "yes"
  Early = "no"
End Function)")),
              QStringLiteral("1 11 8 yesno"));
}

TEST(BasicSyntax, NamesIgnoreCaseAndLinesContinue)
{
    // Declared outside the engine's scope in RunR, so it outlives the script and can be inspected
    // afterwards.
    TTestControl gauge;
    // r is 1 + 2 + 3 = 6 across the continued lines, the gauge gets 12, and only if it reads back
    // as 12 does r become 600. The script declares r, yet RunR finds it as R.
    EXPECT_EQ(RunR(QStringLiteral("DIM r AS INTEGER\nr = 1 + _\n    2 _\n  + 3\nGAUGE1.VALUE = R * 2 ' a comment\n"
                                  "rem a whole line\nIf gauge1.value = 12 AndAlso Not False Then r = r * 100"),
                   {{QStringLiteral("Gauge1"), &gauge}}),
              QStringLiteral("600"));
    EXPECT_EQ(gauge.Value(), 12);
    // Nothing is no object; the variant Null stays Null
    EXPECT_EQ(RunR(QStringLiteral("Dim R, o\no = Nothing\nR = (o Is Nothing)")).left(13), QStringLiteral("compile error"));
    EXPECT_EQ(RunR(QStringLiteral("Dim R, o\no = Nothing\nR = (o = Nothing) & VarIsNull(Null) & Assigned(o)")),
              QStringLiteral("TrueTrueFalse"));
}

TEST(BasicSyntax, CompileErrorsNameThePositionWhatWasExpectedAndWhatWasFound)
{
    struct Err
    {
        const char *Source;
        // Line and column, both counted from 1: in "a = 1 2" on the second line the stray 2 stands
        // at 2:7.
        const char *Pos;
        // Compared as UTF-8, since one expected text holds an ellipsis character.
        const char *Message;
    };
    const Err errors[] = {
        {"Dim a\nIf a Then\n  a = 1\n", "4:1", "'End If' expected but end of file found"},
        {"Dim a\na = 1 2", "2:7", "End of statement expected but integer constant found"},
        {"Dim a\nFor a = 1 To 3\nNext b", "3:6", "'Next a' expected but 'Next b' found"},
        {"Dim a\nExit For", "2:1", "'Exit For' outside a For loop"},
        {"Dim a\nDo\n  Exit For\nLoop", "3:3", "'Exit For' outside a For loop"},
        {"Sub P\n  Exit Function\nEnd Sub", "2:3", "'Exit Function' outside a Function"},
        {"GoTo Done", "1:1", "'GoTo' is not supported"},
        {"On Error Resume Next", "1:1", "'On Error' and 'On … GoTo' are not supported"},
        {"Class A\nEnd Class", "1:1", "Classes and structures are not supported"},
        {"Dim s\ns = \"abc", "2:5", "Unterminated string"},
        {"Dim a\na = Foo(1)", "2:5", "Unknown identifier 'Foo'"},
        {"Sub P(ByRef x)\nEnd Sub\nP 1 + 2", "3:5", "Variable required"},
        {"Const C = 1\nC = 2", "2:1", "Left side cannot be assigned to"},
        {"Dim e\nTry\nCatch e As EBogus\nEnd Try", "3:12", "Unknown exception class 'EBogus'"},
        {"Dim o\no = New Collection()", "2:9", "'New' is supported only for exception classes"},
        {"Sub P\n  Sub Q\n  End Sub\nEnd Sub", "2:3", "Nested routines are not supported"},
        {"Dim a\nSelect Case a\n  a = 1\nEnd Select", "3:3", "'End Select' expected but 'a' found"},
    };
    for (const Err &err : errors) {
        // A new engine for each row keeps one failed compile from affecting the next.
        TScriptEngine e;
        e.SetSyntaxName(QStringLiteral("BasicScript"));
        e.SetLines(QString::fromUtf8(err.Source));
        EXPECT_FALSE(e.Compile()) << err.Source;
        EXPECT_EQ(e.ErrorPos(), QLatin1String(err.Pos)) << err.Source;
        EXPECT_EQ(e.ErrorMsg(), QString::fromUtf8(err.Message)) << err.Source;
    }
}

} // namespace
