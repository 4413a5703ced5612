// A project with one script object per syntax, run through the real run phases: the start
// command runs the Pascal script, and each script runs the next through the script binding, so
// every syntax writes its own target the same way; a syntax error in each syntax is reported on
// the scheme's error alarm with its position, and the script then does nothing.
#include "CoreRegistries.h"
#include "EventFixtures.h"
#include "TestSupport.h"
#include "XScript.h"

#include <gtest/gtest.h>

namespace {

// A string of the project text: quoted parts joined by #10 at the line ends.
QString StreamString(const QString &Text)
{
    // Each line is quoted on its own and the line break goes between the parts as #10, since a
    // quoted part cannot span lines. Quotes inside the text are doubled. For example, x := 'a';
    // followed by a line with end. becomes 'x := ''a'';'#10'end.' and an empty line becomes a bare
    // pair of quotes.
    QStringList lines = Text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = QLatin1Char('\'') + QString(line).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    return lines.join(QStringLiteral("#10"));
}

QString ScriptText(const QString &Name, const char *Language, const QString &Code, const QStringList &Refs)
{
    QString refs;
    // The reference's name joins the script's and the target's, so two scripts can reach the same
    // object without a name clash: ScriptCpp and ScriptBas both refer to ScriptPas, through
    // ScriptCppScriptPasRef and ScriptBasScriptPasRef.
    for (const QString &r : Refs)
        refs += ObjectText(Name + r + QStringLiteral("Ref"), QStringLiteral("TXObjectRef"), {QStringLiteral("RefObject = ") + r});
    return ObjectText(Name, QStringLiteral("TXScript"),
                      {QStringLiteral("ScriptLanguage = %1").arg(QLatin1String(Language)),
                       QStringLiteral("ScriptCode = ") + StreamString(Code)},
                      refs);
}

// No value is stored for the target, so a valid Value after the run can only come from a script.
// The syntax error test relies on this.
QString Target(const QString &Name) { return ObjectText(Name, QStringLiteral("TLinkedValue"), {}); }

class ScriptSyntaxesProject : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterEventFixtures(); }
};

// Only ScriptPas has a start command. The rest is a chain, ScriptPas to ScriptCpp to ScriptBas to
// ScriptJs, so a script that fails also leaves the targets of those behind it unwritten. Each
// script lists its own target and the next script as references; ScriptPas uses its own name
// without listing it.
TEST_F(ScriptSyntaxesProject, EverySyntaxWritesTheSameValues)
{
    // The loops all add the odd squares up to 10 but reach them differently: a mod test in Pascal,
    // continue on even numbers in the C++ syntax, Step 2 with the power operator in Basic, and a
    // do loop in JavaScript that stops when i becomes 11. Basic also joins a number to text
    // without IntToStr.
    const QString body =
        Target(QStringLiteral("V1")) + Target(QStringLiteral("V2")) + Target(QStringLiteral("V3")) + Target(QStringLiteral("V4"))
        + ScriptText(QStringLiteral("ScriptPas"), "slPascal", QStringLiteral(R"(var i, s: Integer;
begin
  s := 0;
  for i := 1 to 10 do if i mod 2 = 1 then s := s + i * i;
  V1.Value := s;
  V1.Text := UpperCase(ScriptPas.GetComName) + ':' + IntToStr(Length('four'));
  ScriptCpp.Run;
end.)"),
                     {QStringLiteral("V1"), QStringLiteral("ScriptCpp")})
        + ScriptText(QStringLiteral("ScriptCpp"), "clCPP", QStringLiteral(R"(int s = 0;
for (int i = 1; i <= 10; i++) { if (i % 2 == 0) continue; s += i * i; }
V2.Value = s;
V2.Text = UpperCase(ScriptPas.GetComName()) + ":" + IntToStr(Length("four"));
ScriptBas.Run();)"),
                     {QStringLiteral("V2"), QStringLiteral("ScriptPas"), QStringLiteral("ScriptBas")})
        + ScriptText(QStringLiteral("ScriptBas"), "clBasic", QStringLiteral(R"(Dim s As Integer, i
For i = 1 To 10 Step 2
  s = s + i ^ 2
Next
V3.Value = s
V3.Text = UpperCase(ScriptPas.GetComName) & ":" & Length("four")
Call ScriptJs.Run)"),
                     {QStringLiteral("V3"), QStringLiteral("ScriptPas"), QStringLiteral("ScriptJs")})
        + ScriptText(QStringLiteral("ScriptJs"), "clJavaScript", QStringLiteral(R"(var s = 0, i = 1
do { s += i * i; i += 2 } while (i <= 10)
V4.Value = s
V4.Text = UpperCase(ScriptPas.GetComName()) + ":" + IntToStr(Length("four")))"),
                     {QStringLiteral("V4"), QStringLiteral("ScriptPas")})
        + EventCommandText(QStringLiteral("StartCmd"), QStringLiteral("OnStart"), QStringLiteral("ScriptPas"),
                           QStringLiteral("Run"));
    // The checks below read the targets without waiting, so they count on the whole chain having
    // ended once the project is constructed.
    TRunningProject run(SchemeText(body));
    EXPECT_EQ(run.Errors(), QStringList());
    for (const char *name : {"V1", "V2", "V3", "V4"}) {
        auto *v = run.Get<TLinkedValue>(QLatin1String(name));
        ASSERT_TRUE(v) << name;
        EXPECT_EQ(v->Value().toInt(), 165) << name; // 1 + 9 + 25 + 49 + 81
        // GetComName is asked of ScriptPas in all four scripts, so each gets StartCmd, the command
        // that started the chain, even where another script made the call. The 4 is the length of
        // "four".
        EXPECT_EQ(v->Text(), QStringLiteral("STARTCMD:4")) << name;
    }
}

TEST_F(ScriptSyntaxesProject, ASyntaxErrorIsReportedWithItsPositionAndTheScriptDoesNothing)
{
    // Every script begins with a valid assignment to V1 ahead of its error. If anything before the
    // error were executed, V1 would hold 1 at the end.
    const QString body =
        Target(QStringLiteral("V1"))
        + ScriptText(QStringLiteral("Script1"), "slPascal", QStringLiteral("begin\n  V1.Value := 1;\n  V1.Value := * 2;\nend."), {QStringLiteral("V1")})
        + ScriptText(QStringLiteral("Script2"), "clCPP", QStringLiteral("V1.Value = 1;\nint a = (2;"), {QStringLiteral("V1")})
        + ScriptText(QStringLiteral("Script3"), "clBasic", QStringLiteral("V1.Value = 1\nIf V1.Value Then\n  V1.Value = 2\n"), {QStringLiteral("V1")})
        + ScriptText(QStringLiteral("Script4"), "clJavaScript", QStringLiteral("V1.Value = 1\nvar a = 1 +\n"), {QStringLiteral("V1")})
        + EventCommandText(QStringLiteral("StartCmd"), QStringLiteral("OnStart"), QStringLiteral("Script1"),
                           QStringLiteral("Run"));
    TRunningProject run(SchemeText(body));
    EXPECT_EQ(run.Errors(), (QStringList{
                                QStringLiteral("Script1: Pos(3:15)  Expression expected but '*' found"),
                                QStringLiteral("Script2: Pos(2:11)  ')' expected but ';' found"),
                                QStringLiteral("Script3: Pos(4:1)  'End If' expected but end of file found"),
                                QStringLiteral("Script4: Pos(3:1)  Expression expected but end of file found"),
                            }));
    for (const char *name : {"Script1", "Script2", "Script3", "Script4"}) {
        auto *script = run.Get<TXScript>(QLatin1String(name));
        ASSERT_TRUE(script);
        EXPECT_TRUE(script->CompileError()) << name;
        // For Script2 to Script4 this is the first attempt to run them; it must leave V1 untouched
        // despite their valid first statement.
        script->Run();
    }
    EXPECT_FALSE(run.Get<TLinkedValue>(QStringLiteral("V1"))->Value().isValid());
}

} // namespace
