// Programs reaching objects: published properties with dotted sub-objects, enumeration members,
// methods registered by binding modules (with ancestor names) and published methods.
#include "Rtti.h"
#include "ScriptError.h"
#include "ScriptValue.h"
#include "Exception.h"
#include "ScriptFixtures.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

namespace {

TEST(ScriptBinding, PropertiesWithSubObjectPaths)
{
    TTestControl ctl;
    ctl.setObjectName(QStringLiteral("Ctl"));
    ctl.SetValue(7);
    // Mixed spellings such as ctl.position.y and ctl.VALUE must reach the same members. Value
    // starts at 7 and becomes 8 before it is read into Text, hence 'abc8'; X is 12.5, so Y is 25.
    // R is True only when the enumeration compares equal to its member name and Data reads back as
    // Null.
    TTestScript s(QStringLiteral(R"(var R;
        begin
          Ctl.Position.X := 12.5;
          ctl.position.y := Ctl.Position.X * 2;
          Ctl.Value := Ctl.Value + 1;
          Ctl.Text := 'abc' + IntToStr(ctl.VALUE);
          Ctl.Kind := tkThird;
          Ctl.Data := Null;
          R := (Ctl.Kind = tkThird) and VarIsNull(Ctl.Data);
        end.)"),
                  {{QStringLiteral("Ctl"), &ctl}});
    EXPECT_EQ(s.RunR(), QVariant(true));
    EXPECT_EQ(ctl.Position()->X(), 12.5);
    EXPECT_EQ(ctl.Position()->Y(), 25.0);
    EXPECT_EQ(ctl.Value(), 8);
    EXPECT_EQ(ctl.Text(), QStringLiteral("abc8"));
    EXPECT_EQ(ctl.Kind(), TTestControl::tkThird);
}

// What a program writes and reads back is what the object model's own conversions give, for
// each plain property type and every kind of value (the interpreter takes shorter roads for
// some of them).
TEST(ScriptBinding, PropertiesConvertAsTheObjectModelDoes)
{
    // The kind goes in front of the text so that a number 12 and a string '12' do not compare as
    // equal.
    auto describe = [](const QVariant &v) {
        const TScriptValue x = TScriptValue::FromVariant(v);
        return x.KindName() + QLatin1Char(' ') + x.ToString();
    };
    // A script value, given as a Pascal expression.
    auto valueOf = [](const QString &Expression) {
        // The value comes out of a program of its own, so the object model is given the same kind
        // of value that the interpreter makes of the literal. EXPECT_TRUE is used because
        // ASSERT_TRUE cannot stand in a lambda that returns a value.
        TScriptEngine e;
        e.SetLines(QStringLiteral("var R; begin R := %1; end.").arg(Expression));
        EXPECT_TRUE(e.Compile()) << Expression.toStdString();
        e.Run();
        return e.Variable(QStringLiteral("R"));
    };
    const char *const properties[] = {"Value", "Big", "Flag", "Text", "Position.X"};
    // The numbers sit at the edges of conversion: 2147483648 is one past the signed 32-bit range,
    // 9223372036854775807 is the signed 64-bit maximum and 1E300 fits no integer type. With five
    // properties this gives 65 pairs.
    const char *const values[] = {"3", "-2.5", "2.5", "2147483648", "9223372036854775807", "1E300", "'12'",
                                  "'abc'", "''", "True", "False", "Null", "Unassigned"};
    for (const char *property : properties) {
        for (const char *value : values) {
            const QString path = QLatin1String(property);
            // through the program
            TTestControl ctl;
            // Write and read back share one try, so a failure of either ends as 'error ' plus the
            // class name in R. The control is new for each pair, so a refused write cannot leave
            // an earlier value to be read. Passing both texts to one arg call fills the places in
            // a single pass.
            TTestScript s(QStringLiteral("var R; begin try Ctl.%1 := %2; R := Ctl.%1; "
                                         "except on E: Exception do R := 'error ' + E.ClassName; end; end.")
                              .arg(path, QLatin1String(value)),
                          {{QStringLiteral("Ctl"), &ctl}});
            const QVariant got = s.RunR();
            // through the object model
            TTestControl model;
            // FindProperty is asked about one meta-object and a plain name, so the path is
            // resolved by hand here: for "Position.X" the target is the sub-object and the name is
            // "X", while "Value" stays on the control itself.
            QObject *target = path.startsWith(QLatin1String("Position.")) ? static_cast<QObject *>(model.Position()) : &model;
            const TRttiProperty prop = FindProperty(target->metaObject(), path.section(QLatin1Char('.'), -1));
            QString expected;
            try {
                prop.SetValue(target, valueOf(QLatin1String(value)));
                expected = describe(prop.GetValue(target));
            } catch (const EConvertError &) {
                // This has the shape describe gives to the script's result: the kind "String", a
                // space, then the text 'error EConvertError' that the handler put into R. An
                // exception of a class not listed here would leave the test body and fail it.
                expected = QStringLiteral("String error EConvertError");
            } catch (const EPropertyError &) {
                expected = QStringLiteral("String error EPropertyError");
            } catch (const EVariantError &) {
                expected = QStringLiteral("String error EVariantError");
            }
            EXPECT_EQ(describe(got), expected) << property << " := " << value;
        }
    }
    // A nil object on the way of a path is an error of the member after it.
    TTestControl ctl;
    // Reading NoPoint alone is not what fails: the expected message names 'X', the member looked
    // up on the nil reference.
    TTestScript s(QStringLiteral("var R; begin try R := Ctl.NoPoint.X; except on E: Exception do "
                                 "R := E.ClassName + ' ' + E.Message; end; end."),
                  {{QStringLiteral("Ctl"), &ctl}});
    EXPECT_EQ(s.RunR().toString(), QStringLiteral("EAccessViolation Object reference is nil ('X')"));
}

TEST(ScriptBinding, PropertyErrorsAreCatchable)
{
    TTestControl ctl;
    // Each failing statement has its own try, so the program goes on and t collects the results in
    // order. The first and last add the class name, the two between them the message, which covers
    // an unknown name on writing and on reading, a read-only property and a text that is no
    // integer.
    TTestScript s(QStringLiteral(R"(var R, t;
        begin
          t := '';
          try Ctl.Missing := 1; except on E: Exception do t := t + E.ClassName + ';'; end;
          try Ctl.ReadOnly := 1; except on E: Exception do t := t + E.Message + ';'; end;
          try t := t + Ctl.Nothing; except on E: Exception do t := t + E.Message + ';'; end;
          try Ctl.Value := 'abc'; except on E: Exception do t := t + E.ClassName; end;
          R := t;
        end.)"),
                  {{QStringLiteral("Ctl"), &ctl}});
    EXPECT_EQ(s.RunR().toString(), QStringLiteral("EPropertyError;Property ReadOnly is read-only;"
                                                  "Unknown property 'Nothing' of class TTestControl;EConvertError"));
}

TEST(ScriptBinding, RegisteredMethodsThroughModulesAndAncestorNames)
{
    // The checks below use fixed indexes, so entries from an earlier test would shift them.
    TestCalls().clear();
    TTestControl ctl;
    ctl.setObjectName(QStringLiteral("Ctl"));
    TTestDerived der;
    der.setObjectName(QStringLiteral("Der"));
    // The logged order starts SetPair, Swap, Extra, Reset. Swap must write back into the script's
    // own variables, which turns 'left' and 'right' into "rightleft", and Der.Value is set to 5
    // first so that the final 0 shows that Reset ran on Der.
    TTestScript s(QStringLiteral(R"(var R, a, b;
        begin
          Ctl.SetPair(2, 3, 'pair');
          a := 'left'; b := 'right';
          Ctl.Swap(a, b);
          Der.Value := 5;
          Der.Extra;
          Der.Reset;
          R := IntToStr(Ctl.Twice(21)) + ' ' + Ctl.Describe + ' ' + a + b + ' ' + IntToStr(Der.Value);
        end.)"),
                  {{QStringLiteral("Ctl"), &ctl}, {QStringLiteral("Der"), &der}});
    EXPECT_EQ(s.RunR().toString(), QStringLiteral("42 Ctl=5 rightleft 0"));
    EXPECT_EQ(ctl.Text(), QStringLiteral("pair"));
    EXPECT_EQ(der.ExtraCalls, 1);
    // The handler sees the class that registered the method, the upper-cased name and the
    // arguments by position (a String parameter converted to text).
    ASSERT_GE(TestCalls().size(), 5);
    EXPECT_EQ(TestCalls()[0].ClassName, QStringLiteral("TTestControl"));
    EXPECT_EQ(TestCalls()[0].Method, QStringLiteral("SETPAIR"));
    EXPECT_EQ(TestCalls()[0].Params, (QVariantList{2, 3, QStringLiteral("pair")}));
    // Index 1 is Swap, so Extra is at 2. It carries the derived class name because that class
    // registered it, unlike Reset after it, which was also called on Der.
    EXPECT_EQ(TestCalls()[2].ClassName, QStringLiteral("TTestDerived"));
    EXPECT_EQ(TestCalls()[2].Method, QStringLiteral("EXTRA"));
    EXPECT_EQ(TestCalls()[3].ClassName, QStringLiteral("TTestControl")); // Reset inherited by name
    EXPECT_EQ(TestCalls()[3].Method, QStringLiteral("RESET"));
}

TEST(ScriptBinding, PublishedMethodsWithAndWithoutParentheses)
{
    TTestControl ctl;
    // Eof is called again on each pass and turns true after three Starts, so n is 3 and Add(3, 10)
    // gives 13. The call with parentheses after the loop brings StartCount to 4. Join receives the
    // integer 5 where its result needs text.
    TTestScript s(QStringLiteral(R"(var R, n;
        begin
          n := 0;
          while not Ctl.Eof do begin
            Ctl.Start;
            n := n + 1;
          end;
          Ctl.start();
          R := IntToStr(Ctl.Add(n, 10)) + ' ' + Ctl.Join('a', 5);
        end.)"),
                  {{QStringLiteral("Ctl"), &ctl}});
    EXPECT_EQ(s.RunR().toString(), QStringLiteral("13 a|5"));
    EXPECT_EQ(ctl.StartCount, 4);
}

TEST(ScriptBinding, ArgumentCountsAreChecked)
{
    TTestControl ctl;
    TTestScript s(QStringLiteral("begin Ctl.Twice(1, 2); end."), {{QStringLiteral("Ctl"), &ctl}});
    try {
        s.Engine.Run();
        // FAIL records the failure and returns from the test, so the handler below sees only what
        // Run threw.
        FAIL() << "no error";
    } catch (const EScriptError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TTestControl.Twice takes 1 argument(s), 2 given"));
    }
}

TEST(ScriptBinding, ADestroyedObjectReadsNil)
{
    // Made on the heap so that it can be destroyed after it is bound and before the program runs.
    auto *ctl = new TTestControl;
    TTestScript s(QStringLiteral("var R; begin R := Assigned(Ctl); Ctl.Value := 1; end."), {{QStringLiteral("Ctl"), ctl}});
    delete ctl;
    try {
        s.Engine.Run();
        FAIL() << "no error";
    } catch (const EScriptError &e) {
        EXPECT_EQ(e.ClassName(), QStringLiteral("EAccessViolation"));
    }
    // The first statement ran before the error and its result is still readable after the failed
    // run. Comparing with a Boolean false also tells it from an R that was never assigned.
    EXPECT_EQ(s.Engine.Variable(QStringLiteral("R")), QVariant(false));
}

TEST(ScriptBinding, SignatureForms)
{
    struct Sig
    {
        const char *Text;
        bool IsFunction;
        const char *Name;
        int Params;
        const char *ResultType;
    };
    // A name without a keyword counts as a procedure, a function without a type returns Variant,
    // and a procedure has an empty result type. Names sharing one type count singly: A, B, S and D
    // make 4.
    const Sig sigs[] = {
        {"Function  GetComName", true, "GETCOMNAME", 0, "Variant"},
        {"function ExecSQL", true, "EXECSQL", 0, "Variant"},
        {"procedure Run;", false, "RUN", 0, ""},
        {"Refresh", false, "REFRESH", 0, ""},
        {"procedure SetSProperty(PropertyName:Variant;Value:Variant)", false, "SETSPROPERTY", 2, ""},
        {"function Mix(A, B : Integer; var S: String; const D: Double): Boolean;", true, "MIX", 4, "Boolean"},
    };
    for (const Sig &sig : sigs) {
        const TScriptSignature parsed = ParseScriptSignature(QLatin1String(sig.Text));
        EXPECT_EQ(parsed.IsFunction, sig.IsFunction) << sig.Text;
        EXPECT_EQ(parsed.UpperName, QLatin1String(sig.Name)) << sig.Text;
        EXPECT_EQ(int(parsed.Params.size()), sig.Params) << sig.Text;
        EXPECT_EQ(parsed.ResultType, QLatin1String(sig.ResultType)) << sig.Text;
    }
    // Index 1 is B and index 2 is S, so this shows that var applies to its own group and does not
    // reach back to the names before it.
    const TScriptSignature mix = ParseScriptSignature(QStringLiteral("function Mix(A, B : Integer; var S: String): Boolean"));
    EXPECT_FALSE(mix.Params[1].ByRef);
    EXPECT_TRUE(mix.Params[2].ByRef);
    EXPECT_EQ(mix.Params[2].TypeName, QStringLiteral("String"));
    // The three refusals are a keyword with no name after it, a procedure with a result type, and
    // an unknown first word followed by another. A single word such as "Refresh" is accepted
    // above.
    EXPECT_THROW(ParseScriptSignature(QStringLiteral("procedure")), EScriptError);
    EXPECT_THROW(ParseScriptSignature(QStringLiteral("procedure P: Integer")), EScriptError);
    EXPECT_THROW(ParseScriptSignature(QStringLiteral("method P")), EScriptError);
}

} // namespace
