// The "PascalScript" language: statements, operators, routines, exceptions and built-ins.
#include "ScriptError.h"
#include "ScriptFixtures.h"
#include "ScriptValue.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

namespace {

// Runs PascalScript programs and compares what they leave in R, as text, with the expected result.
// Program wraps declarations and statements into a full source, and RunText runs it; the
// expression table goes through both, one test for each row. Tests about errors, positions or
// values kept between runs use the engine itself, since they need its error details or several
// calls on one instance. An engine must have compiled successfully before it is run.
QString RunText(const QString &source)
{
    TTestScript s(source);
    return TScriptValue::FromVariant(s.RunR()).ToString();
}

struct Case
{
    // Becomes part of the test name, so it has to be unique in the table and made of characters
    // that GoogleTest accepts there.
    const char *Name;
    const char *Body; // statements of the main block; `R` is a Variant
    const char *Expected;
};

// R is declared first, so decls can open with a var section of its own or with routines. One arg
// call fills both places in a single pass, which leaves percent signs in a body, such as those of
// the Format row, untouched.
QString Program(const QString &decls, const QString &body)
{
    return QStringLiteral("var R;\n%1\nbegin\n%2\nend.").arg(decls, body);
}

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the raw
// bytes of the struct.
void PrintTo(const Case &c, std::ostream *os) { *os << c.Name; }

// Adds nothing to its base; TEST_P needs a fixture class that carries the parameter type.
class ExpressionTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(ExpressionTest, Evaluates)
{
    EXPECT_EQ(RunText(Program(QString(), QString::fromUtf8(GetParam().Body))), QString::fromUtf8(GetParam().Expected));
}

// Some rows traced: Precedence is 2 + 12 - ((10 div 3) mod 2) = 14 - 1 = 13.
// AdditiveLevelOperators is 28 or 1 = 29, then 29 xor 3 = 30. -1 shr 60 moves zeros into 64 bits
// and leaves four ones, 15. The remainder takes the sign of the dividend, so -7 mod 3 is -1.
// Integer overflow goes on as a float instead of wrapping. Round takes halves to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4. ConversionRoutines joins 255 + 16 + 12 = 283 and
// "2.5".
const Case kExpressions[] = {
    {"Precedence", "R := 2 + 3 * 4 - 10 div 3 mod 2", "13"},
    {"AdditiveLevelOperators", "R := (7 shl 2) or 1 xor 3", "30"},
    {"RelationalBindsLoosest", "R := (1 < 2) and not (3 > 4)", "True"},
    {"HexLiteralStaysPositive", "R := $FFFF0000", "4294901760"},
    {"Int64Arithmetic", "R := 3000000000 * 4", "12000000000"},
    {"Int64OverflowGivesFloat", "R := 9223372036854775807 + 1", "9.22337203685478E18"},
    {"BitwiseNotOnInteger", "R := not 5", "-6"},
    {"LogicalNotOnBoolean", "R := not True", "False"},
    {"BitwiseAndOnIntegers", "R := 12 and 10", "8"},
    {"ShrIsLogical", "R := -1 shr 60", "15"},
    {"RealDivision", "R := 7 / 2", "3.5"},
    {"FloatText", "R := 0.1 + 0.2", "0.3"},
    {"ModNegative", "R := -7 mod 3", "-1"},
    {"CharCodesBesideStrings", "R := IntToStr(Length('a'#13#10'b')) + #65#$42", "4AB"},
    {"QuoteInString", "R := 'It''s'", "It's"},
    {"StringCompare", "R := ('abc' < 'abd') and ('b' > 'a') and ('x' = 'x')", "True"},
    {"NumericTextCompare", "R := '10' = 10", "True"},
    {"NullPropagates", "R := VarIsNull(Null + 1) and VarIsEmpty(Unassigned) and not VarIsNull(Unassigned)", "True"},
    {"VarToStrOfNull", "R := '[' + VarToStr(Null) + ']'", "[]"},
    {"NullEquality", "R := (Null = Null) and not (Null = 0)", "True"},
    {"InSet", "R := (5 in [1, 3..6]) and not ('b' in ['a', 'c'])", "True"},
    {"ShortCircuitAnd", "R := False and (1 div 0 = 1)", "False"},
    {"CaseInsensitiveNames", "r := TRUE; R := r AND tRuE", "True"},
    {"Format", "R := Format('%d-%s-%.2f-%5s-%x', [5, 'x', 1.5, 'ab', 255])", "5-x-1.50-   ab-FF"},
    {"StringRoutines", "R := UpperCase(Trim('  ab ')) + Copy('hello', 2, 3) + IntToStr(Pos('l', 'hello'))", "ABell3"},
    {"ConversionRoutines", "R := IntToStr(StrToInt('$FF') + StrToInt('0x10') + StrToInt(' 12')) + FloatToStr(StrToFloat('2.5'))", "2832.5"},
    {"StrToIntDef", "R := StrToIntDef('z1', -1)", "-1"},
    {"FloatToStrRules", "R := FloatToStr(1E20) + ' ' + FloatToStr(0.00001) + ' ' + FloatToStr(1/3)", "1E20 0.00001 0.333333333333333"},
    {"Rounding", "R := IntToStr(Round(2.5)) + IntToStr(Round(3.5)) + IntToStr(Trunc(-2.7))", "24-2"},
    {"StringReplace", "R := StringReplace('aXbxc', 'x', '-', [rfReplaceAll, rfIgnoreCase])", "a-b-c"},
    {"BoolToStr", "R := BoolToStr(True) + BoolToStr(False, True)", "-1False"},
    {"FormatDateTime", "R := FormatDateTime('yyyy-mm-dd hh:nn:ss', EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 0))", "2024-02-29 13:05:09"},
    {"DateArithmetic", "R := FormatDateTime('yyyy-mm-dd', EncodeDate(2023, 12, 31) + 1)", "2024-01-01"},
    {"MaxMinAbs", "R := IntToStr(Max(3, 9) - Min(3, 9) + Abs(-4))", "10"},
    {"ChrOrd", "R := Chr(Ord('a') + 1)", "b"},
};

// The lambda names each test after its row, so a failure shows as Precedence, for example, and not
// as an index.
INSTANTIATE_TEST_SUITE_P(Pascal, ExpressionTest, ::testing::ValuesIn(kExpressions),
                         [](const auto &info) { return std::string(info.param.Name); });

TEST(PascalStatements, ControlFlow)
{
    // continue leaves out 3 and break ends the loop at 8. The downward loop then appends 3, 2 and
    // 1 to 25, which makes 25321. That is below 100000, so the while body does not run at all,
    // whereas repeat runs its body before the first test and stops at 25326 = 7 * 3618.
    EXPECT_EQ(RunText(Program("var i, s: Integer;", R"(
        s := 0;
        for i := 1 to 10 do begin
          if i = 3 then continue;
          if i = 8 then break;
          s := s + i;
        end;
        for i := 3 downto 1 do s := s * 10 + i;
        while s > 100000 do s := s div 10;
        repeat s := s + 1 until s mod 7 = 0;
        R := s;)")),
              QStringLiteral("25326")); // 1+2+4+5+6+7 = 25; 25321 -> until a multiple of 7

    // One value, a list and a range each select a branch: 0 gives z, 1 and 2 give a, 3 to 5 give
    // b, and 6 to 12 fall to the else as seven dots. The second case selects by string and has no
    // else.
    EXPECT_EQ(RunText(Program("var i: Integer; t: String;", R"(
        t := '';
        for i := 0 to 12 do
          case i of
            0: t := t + 'z';
            1, 2: t := t + 'a';
            3..5: t := t + 'b';
          else
            t := t + '.';
          end;
        case 'two' of 'one': t := t + '1'; 'two': t := t + '2' end;
        R := t;)")),
              QStringLiteral("zaabbb.......2"));
}

TEST(PascalStatements, RoutinesParametersAndRecursion)
{
    // The routines cover different ways to return a value. Fact assigns to Result or to its own
    // name, where Fact with an argument is a recursive call, and Exit(i) sets the result and
    // leaves the loop and the function together. Swap takes both names of its var group by
    // reference, and Inner is nested in Bump but changes the global G.
    const QString decls = QStringLiteral(R"(
        var G: Integer;
        function Fact(N: Integer): Integer;
        begin
          if N <= 1 then Result := 1 else Fact := N * Fact(N - 1);
        end;
        procedure Swap(var A, B: Integer);
        var T: Integer;
        begin T := A; A := B; B := T; end;
        function Sum(const Items: array of Integer): Integer;
        var i: Integer;
        begin
          Result := 0;
          for i := Low(Items) to High(Items) do Result := Result + Items[i];
        end;
        function FirstOver(Limit: Integer): Integer;
        var i: Integer;
        begin
          for i := 1 to 100 do if i * i > Limit then Exit(i);
          Result := -1;
        end;
        procedure Bump;
          procedure Inner; begin G := G + 10; end;
        begin Inner; Inner; G := G + 1; end;)");
    // 20! is the largest factorial that fits a signed 64-bit integer. Bump adds 10 twice through
    // Inner and then 1, so G is 21.
    EXPECT_EQ(RunText(Program(decls, R"(
        G := 0; Bump;
        R := IntToStr(Fact(20)) + ' ' + IntToStr(G);)")),
              QStringLiteral("2432902008176640000 21"));
    // The added var section comes after the routines, which is allowed. FirstOver(50) returns 8,
    // because 7 * 7 = 49 is not over the limit and 64 is.
    EXPECT_EQ(RunText(Program(decls + QStringLiteral(" var a, b: Integer;"), QStringLiteral(R"(
        a := 1; b := 2; Swap(a, b);
        R := IntToStr(a) + IntToStr(b) + ' ' + IntToStr(Sum([1, 2, 3])) + ' ' + IntToStr(FirstOver(50));)"))),
              QStringLiteral("21 6 8"));
}

TEST(PascalStatements, StaticArraysAndStrings)
{
    // Assigning an array copies it: B[1] := 100 must leave A[1] at 1. The sum is 1 + 25 + 7 + 5 =
    // 38, with M read once as [2][1] and once as [1, 2]. Strings count from 1, so Delete turns
    // 'Jello' into 'Jllo' and Insert puts the 'e' back. The closing "1004" is B[1] = 100 followed
    // by 5 - 1 = 4.
    EXPECT_EQ(RunText(Program("var A: array[1..5] of Integer; M: array[0..2, 0..2] of Integer; B: array[1..5] of Integer;"
                              " i, j: Integer; s: String;",
                              R"(
        for i := 1 to 5 do A[i] := i * i;
        B := A; B[1] := 100;
        for i := 0 to 2 do for j := 0 to 2 do M[i, j] := i * 3 + j;
        s := 'hello'; s[1] := 'J'; Delete(s, 2, 1); Insert('e', s, 2);
        R := IntToStr(A[1] + A[5] + M[2][1] + M[1, 2]) + s + IntToStr(B[1]) + IntToStr(High(A) - Low(A));)")),
              QStringLiteral("38Jello1004"));
}

TEST(PascalStatements, ExceptionsAreCaughtByClassAndRaisedAgain)
{
    // Five cases add to t in turn. A handler for a base class sees the message and class; handlers
    // are tried in order and one of another class is passed over; finally runs before the outer
    // except takes the error; an exception that matches no handler goes on to the outer try; and a
    // bare raise sends the current exception on with its message unchanged. The word 'wrong' in
    // the result would mean that a handler caught a class it does not name.
    EXPECT_EQ(RunText(Program("var t: String;", R"(
        t := '';
        try
          raise Exception.Create('boom');
        except
          on E: Exception do t := t + E.Message + ':' + E.ClassName;
        end;
        try
          R := 1 div 0;
        except
          on E: EConvertError do t := t + 'wrong';
          on E: EDivByZero do t := t + ' ' + E.ClassName;
        end;
        try
          try
            StrToInt('abc');
          finally
            t := t + ' finally';
          end;
        except
          t := t + ' ' + ExceptionMessage;
        end;
        try
          try
            raise EConvertError.Create('inner');
          except
            on E: EDivByZero do t := t + 'wrong';
          end;
        except
          on E: Exception do t := t + ' passed:' + E.Message;
        end;
        try
          try raise Exception.Create('again'); except t := t + ' re'; raise; end;
        except
          on E: Exception do t := t + ':' + E.Message;
        end;
        R := t;)")),
              QStringLiteral("boom:Exception EDivByZero finally 'abc' is not a valid integer value passed:inner re:again"));
}

TEST(PascalStatements, UnhandledErrorReachesTheCallerWithItsPosition)
{
    TTestScript s(QStringLiteral("procedure Fail;\nbegin\n  raise Exception.Create('bad thing');\nend;\nbegin\n  Fail;\nend."));
    try {
        s.Engine.Run();
        FAIL() << "no error";
    } catch (const EScriptError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("bad thing"));
        EXPECT_EQ(e.ClassName(), QStringLiteral("Exception"));
        EXPECT_EQ(e.Pos(), QStringLiteral("3:3"));
    }
    TTestScript d(QStringLiteral("var a, b: Integer;\nbegin\n  b := 0;\n  try a := 1; finally b := 1; end;\n  a := a div b - 1;\n  a := 10 div (a * 0);\nend."));
    try {
        d.Engine.Run();
        FAIL() << "no error";
    } catch (const EScriptError &e) {
        EXPECT_EQ(e.ClassName(), QStringLiteral("EDivByZero"));
        EXPECT_EQ(e.Pos(), QStringLiteral("6:3"));
    }
}

TEST(PascalStatements, RunawayRecursionIsAnError)
{
    // F has no end case, so the call depth grows until the engine stops it. The test wants a
    // script error that the host can catch, not an exhausted process stack.
    TTestScript s(QStringLiteral("function F(N: Integer): Integer; begin Result := F(N + 1); end;\nbegin F(0); end."));
    EXPECT_THROW(s.Engine.Run(), EScriptError);
}

TEST(PascalSource, LineEndsAndComments)
{
    // CR only, LF only and CR LF; all three comment forms; the position counts lines of each kind.
    TTestScript s(QStringLiteral("var R;\r{ brace\r comment }\n(* paren\r\n comment *)\r\nbegin // line comment\r  R := 'ok';\nend."));
    EXPECT_EQ(s.RunR().toString(), QStringLiteral("ok"));

    TScriptEngine e;
    e.SetLines(QStringLiteral("begin\r\r  x := 1;\nend."));
    EXPECT_FALSE(e.Compile());
    EXPECT_EQ(e.ErrorPos(), QStringLiteral("3:3"));
}

TEST(PascalSource, DefaultProgramCompiles)
{
    TScriptEngine e;
    e.SetLines(QStringLiteral("Begin\r\rEnd."));
    // ASSERT ends the test here on failure, because running an engine that has not compiled
    // throws.
    ASSERT_TRUE(e.Compile()) << e.ErrorMsg().toStdString();
    EXPECT_TRUE(e.Run());
}

TEST(PascalSource, CompileErrorsGivePositionAndMessage)
{
    struct Err
    {
        const char *Source;
        const char *Pos;
        const char *Message;
    };
    // A missing ';' is reported at the token found instead, on the next line. A wrong argument is
    // reported at its operator, so in P(1 + 2) the '+' is 3:7. Input that ends too soon is
    // reported just behind the last character, 2:4. In the unterminated string row x is undeclared
    // as well, but the string error is the one given.
    const Err errors[] = {
        {"begin\n  Foo := 1;\nend.", "2:3", "Unknown identifier 'Foo'"},
        {"var a: Integer;\nbegin\n  a := 1\n  a := 2;\nend.", "4:3", "';' expected but 'a' found"},
        {"begin\n  if then;\nend.", "2:6", "Expression expected but 'then' found"},
        {"begin\n  x := 'abc;\nend.", "2:8", "Unterminated string"},
        {"begin\n  break;\nend.", "2:3", "break outside a loop"},
        {"var a: Integer;\nbegin\n  a;\nend.", "3:3", "Statement expected but expression found"},
        {"procedure P(var X: Integer); begin end;\nbegin\n  P(1 + 2);\nend.", "3:7", "Variable required"},
        {"begin\nend", "2:4", "'.' expected but end of file found"},
        {"{ never closed\nbegin end.", "1:1", "Unterminated comment"},
        {"const C = 1;\nbegin\n  C := 2;\nend.", "3:3", "Left side cannot be assigned to"},
    };
    for (const Err &err : errors) {
        TScriptEngine e;
        e.SetLines(QString::fromUtf8(err.Source));
        EXPECT_FALSE(e.Compile()) << err.Source;
        EXPECT_EQ(e.ErrorPos(), QLatin1String(err.Pos)) << err.Source;
        EXPECT_EQ(e.ErrorMsg(), QLatin1String(err.Message)) << err.Source;
        // A failed Compile must not leave the engine marked as ready to run.
        EXPECT_FALSE(e.IsCompiled());
    }
}

TEST(PascalSource, AnUnknownSyntaxIsRefusedClearly)
{
    TScriptEngine e;
    // The unknown name comes to light in Compile, which reports it at 1:1, since it belongs to no
    // place in the source.
    e.SetSyntaxName(QStringLiteral("LogoScript"));
    e.SetLines(QStringLiteral("var a = 1;"));
    EXPECT_FALSE(e.Compile());
    EXPECT_EQ(e.ErrorPos(), QStringLiteral("1:1"));
    EXPECT_EQ(e.ErrorMsg(), QStringLiteral("Unknown syntax \"LogoScript\""));
    // Running after a failed compile throws; it does not quietly do nothing.
    EXPECT_THROW(e.Run(), EScriptError);
}

TEST(PascalHost, GlobalsPersistBetweenRunsAndRoutinesAreCallable)
{
    TScriptEngine e;
    // Start comes from the host and must be known before Compile, because Add refers to it without
    // declaring it.
    e.AddVariable(QStringLiteral("Start"), 40);
    e.SetLines(QStringLiteral("var Count: Integer;\n"
                              "function Add(A, B: Integer): Integer; begin Result := A + B + Start; end;\n"
                              "begin Count := Count + 1; end."));
    ASSERT_TRUE(e.Compile());
    e.Run();
    e.Run();
    // The host's names ignore case as the program's do: "count" finds Count and "ADD" finds Add.
    // Count has no initialiser, starts at 0 and gains 1 in each of the two runs.
    EXPECT_EQ(e.Variable(QStringLiteral("count")).toInt(), 2);
    EXPECT_EQ(e.CallFunction(QStringLiteral("ADD"), {1, 2}).toInt(), 43);
    // The new value takes effect at the next call without compiling again: 1 + 2 + 40 = 43 before,
    // 3 after.
    e.SetVariable(QStringLiteral("Start"), 0);
    EXPECT_EQ(e.CallFunction(QStringLiteral("Add"), {1, 2}).toInt(), 3);
    // One argument for two parameters is refused, so the missing one is not filled with a default.
    EXPECT_THROW(e.CallFunction(QStringLiteral("Add"), {1}), EScriptError);
    ASSERT_TRUE(e.Compile()); // compiling again starts the globals afresh
    EXPECT_EQ(e.Variable(QStringLiteral("Count")).toInt(), 0);
}

} // namespace
