// Number and string literals through the four syntaxes: each case is compiled as the value of R and
// gives R's type and value, or the compile error's position and text. The table holds what the
// lexers have always given, so a change to how any of them scans literals shows here.
#include "ScriptError.h"
#include "ScriptEngine.h"
#include "ScriptValue.h"
#include <gtest/gtest.h>

namespace {

// Turns one literal into one line of text and compares that text with a table, for four script
// syntaxes. Outcome wraps the literal in a small program that assigns it to R, compiles and runs
// it, and returns "error position message", "run message" or "type value". The test calls it four
// times for each row and compares whole strings, so type, value, error position and wording are
// fixed together. The wrapping programs and the table therefore depend on each other: a character
// added before %1 moves the columns of the expected errors.
QString Outcome(const QString &Syntax, const QString &Literal)
{
    QString source;
    // The literal starts at 1:19 in the Pascal program, at 1:16 in the C++Script one and at 2:5 in
    // the other two; the table's columns count from there. For 1. in Pascal the point stands at
    // column 20, so the semicolon that is refused is reported at 1:21.
    if (Syntax == QLatin1String("PascalScript"))
        source = QStringLiteral("var R; begin R := %1; end.");
    else if (Syntax == QLatin1String("C++Script"))
        source = QStringLiteral("variant R; R = %1;");
    else if (Syntax == QLatin1String("BasicScript"))
        source = QStringLiteral("Dim R\nR = %1");
    else
        source = QStringLiteral("var R\nR = %1");
    // A new engine for each call, so no variable, source or error message of an earlier literal
    // can reach the next result.
    TScriptEngine e;
    e.SetSyntaxName(Syntax);
    e.SetLines(source.arg(Literal));
    // Position and message go in with one two-argument arg, so a message that quotes script text
    // with a percent sign and a digit would not be taken for a placeholder. A failed compile
    // returns here, before Run.
    if (!e.Compile())
        return QStringLiteral("error %1 %2").arg(e.ErrorPos(), e.ErrorMsg());
    // No row of the table expects text that starts with "run", so an error raised while the
    // assignment executes shows as a mismatch instead of leaving the test as an exception.
    try {
        e.Run();
    } catch (const EScriptError &err) {
        return QStringLiteral("run ") + err.Message();
    }
    // The type name is kept because the value text alone does not tell an integer from a float:
    // 1e3 gives "double 1000", and 1000 by itself would read the same for a qlonglong. Backslashes
    // are encoded as well, so \x41 left as it stands in a Basic string appears as %5Cx41.
    const QVariant v = e.Variable(QStringLiteral("R"));
    // Control and non-ASCII characters of a string value are shown percent-encoded.
    return QString::fromLatin1(v.typeName()) + QLatin1Char(' ')
        + QString::fromLatin1(TScriptValue::FromVariant(v).ToString().toUtf8().toPercentEncoding(" .-+#'\"$&:"));
}

// A new row needs its outcome in all four columns: a column left out would be null and compare as
// an empty string, which Outcome cannot return because its results hold at least a word and a
// space.
TEST(ScriptLiterals, EverySyntaxScansNumbersAndStringsAsItAlwaysHas)
{
    // Hexadecimal and decimal overflow differ. A hex number that fills 64 bits is read as signed,
    // so 0xFFFFFFFFFFFFFFFF is -1; a longer one is an error even when its value is small, as with
    // 0x00000000000000001. A decimal above 9223372036854775807 becomes a double instead, and
    // 1e400, too large for a double, is a syntax error. -9223372036854775808 is a double too, for
    // its digits pass the integer limit before the minus is applied.
    const struct
    {
        // Literal carries C++ escapes on top of the script's own: a doubled backslash in the table
        // is one backslash in the script, while the single one in the "a\nb" row puts a real line
        // break into the script's string.
        const char *Literal, *Pascal, *CScript, *Basic, *JScript;
    } cases[] = {
        {"0", "qlonglong 0", "qlonglong 0", "qlonglong 0", "qlonglong 0"},
        {"42", "qlonglong 42", "qlonglong 42", "qlonglong 42", "qlonglong 42"},
        {"007", "qlonglong 7", "qlonglong 7", "qlonglong 7", "qlonglong 7"},
        {"9223372036854775807", "qlonglong 9223372036854775807", "qlonglong 9223372036854775807", "qlonglong 9223372036854775807", "qlonglong 9223372036854775807"},
        {"9223372036854775808", "double 9.22337203685478E18", "double 9.22337203685478E18", "double 9.22337203685478E18", "double 9.22337203685478E18"},
        {"-9223372036854775808", "double -9.22337203685478E18", "double -9.22337203685478E18", "double -9.22337203685478E18", "double -9.22337203685478E18"},
        {"1.5", "double 1.5", "double 1.5", "double 1.5", "double 1.5"},
        {".5", "error 1:19 Expression expected but '.' found", "double 0.5", "double 0.5", "double 0.5"},
        {"1.", "error 1:21 Identifier expected but ';' found", "error 1:18 Identifier expected but ';' found", "error 2:7 Identifier expected but end of line found", "error 2:7 Identifier expected but end of file found"},
        {"1e3", "double 1000", "double 1000", "double 1000", "double 1000"},
        {"1E+3", "double 1000", "double 1000", "double 1000", "double 1000"},
        {"1e-3", "double 0.001", "double 0.001", "double 0.001", "double 0.001"},
        {"1e", "error 1:19 Syntax error in number", "error 1:16 Syntax error in number", "error 2:5 Syntax error in number", "error 2:5 Syntax error in number"},
        {"1e+", "error 1:19 Syntax error in number", "error 1:16 Syntax error in number", "error 2:5 Syntax error in number", "error 2:5 Syntax error in number"},
        {"12abc", "error 1:19 Syntax error in number", "error 1:16 Syntax error in number", "error 2:5 Syntax error in number", "error 2:5 Syntax error in number"},
        {"1_0", "error 1:19 Syntax error in number", "error 1:16 Syntax error in number", "error 2:5 Syntax error in number", "error 2:5 Syntax error in number"},
        {"1$", "error 1:20 Illegal character '$'", "error 1:16 Syntax error in number", "error 2:6 Illegal character '$'", "error 2:5 Syntax error in number"},
        {"1.5.2", "error 1:23 Identifier expected but integer constant found", "error 1:19 ';' expected but real constant found", "error 2:8 End of statement expected but real constant found", "error 2:8 ';' expected but real constant found"},
        {"1e400", "error 1:19 Syntax error in number", "error 1:16 Syntax error in number", "error 2:5 Syntax error in number", "error 2:5 Syntax error in number"},
        {"0x1F", "error 1:19 Syntax error in number", "qlonglong 31", "error 2:5 Syntax error in number", "qlonglong 31"},
        {"0XfF", "error 1:19 Syntax error in number", "qlonglong 255", "error 2:5 Syntax error in number", "qlonglong 255"},
        {"0xFFFFFFFFFFFFFFFF", "error 1:19 Syntax error in number", "qlonglong -1", "error 2:5 Syntax error in number", "qlonglong -1"},
        {"0x10000000000000000", "error 1:19 Syntax error in number", "error 1:16 Integer constant too large", "error 2:5 Syntax error in number", "error 2:5 Integer constant too large"},
        {"0x00000000000000001", "error 1:19 Syntax error in number", "error 1:16 Integer constant too large", "error 2:5 Syntax error in number", "error 2:5 Integer constant too large"},
        {"0x", "error 1:19 Syntax error in number", "error 1:16 Syntax error in number", "error 2:5 Syntax error in number", "error 2:5 Syntax error in number"},
        {"0x1G", "error 1:19 Syntax error in number", "error 1:16 Syntax error in number", "error 2:5 Syntax error in number", "error 2:5 Syntax error in number"},
        {"$1F", "qlonglong 31", "error 1:16 Unknown identifier '$1F'", "error 2:5 Illegal character '$'", "error 2:5 Unknown identifier '$1F'"},
        {"$FFFFFFFFFFFFFFFF", "qlonglong -1", "error 1:16 Unknown identifier '$FFFFFFFFFFFFFFFF'", "error 2:5 Illegal character '$'", "error 2:5 Unknown identifier '$FFFFFFFFFFFFFFFF'"},
        {"$10000000000000000", "error 1:19 Integer constant too large", "error 1:16 Unknown identifier '$10000000000000000'", "error 2:5 Illegal character '$'", "error 2:5 Unknown identifier '$10000000000000000'"},
        {"$", "error 1:19 Illegal character '$'", "error 1:16 Unknown identifier '$'", "error 2:5 Illegal character '$'", "error 2:5 Unknown identifier '$'"},
        {"$1G", "error 1:21 ';' expected but 'G' found", "error 1:16 Unknown identifier '$1G'", "error 2:5 Illegal character '$'", "error 2:5 Unknown identifier '$1G'"},
        {"&H1F", "error 1:19 Illegal character '&'", "error 1:16 Expression expected but '&' found", "qlonglong 31", "error 2:5 Expression expected but '&' found"},
        {"&hff", "error 1:19 Illegal character '&'", "error 1:16 Expression expected but '&' found", "qlonglong 255", "error 2:5 Expression expected but '&' found"},
        {"&HFFFFFFFFFFFFFFFF", "error 1:19 Illegal character '&'", "error 1:16 Expression expected but '&' found", "qlonglong -1", "error 2:5 Expression expected but '&' found"},
        {"&H10000000000000000", "error 1:19 Illegal character '&'", "error 1:16 Expression expected but '&' found", "error 2:5 Integer constant too large", "error 2:5 Expression expected but '&' found"},
        {"&H1G", "error 1:19 Illegal character '&'", "error 1:16 Expression expected but '&' found", "error 2:5 Syntax error in number", "error 2:5 Expression expected but '&' found"},
        {"&H", "error 1:19 Illegal character '&'", "error 1:16 Expression expected but '&' found", "error 2:5 Expression expected but '&' found", "error 2:5 Expression expected but '&' found"},
        {"'abc'", "QString abc", "QString abc", "error 2:10 Expression expected but end of line found", "QString abc"},
        {"'it''s'", "QString it's", "error 1:20 ';' expected but string constant found", "error 2:12 Expression expected but end of line found", "error 2:9 ';' expected but string constant found"},
        {"'abc", "error 1:19 Unterminated string", "error 1:16 Unterminated string", "error 2:9 Expression expected but end of line found", "error 2:5 Unterminated string"},
        {"'a'#13#10'b'", "QString a%0D%0Ab", "error 1:19 ';' expected but '#' found", "error 2:17 Expression expected but end of line found", "error 2:8 ';' expected but '#' found"},
        {"#65", "QString A", "error 1:16 Expression expected but '#' found", "error 2:5 Expression expected but '#' found", "error 2:5 Expression expected but '#' found"},
        {"#$41", "QString A", "error 1:16 Expression expected but '#' found", "error 2:6 Illegal character '$'", "error 2:5 Expression expected but '#' found"},
        {"#1114112", "error 1:19 Invalid character code", "error 1:16 Expression expected but '#' found", "error 2:5 Expression expected but '#' found", "error 2:5 Expression expected but '#' found"},
        {"#$110000", "error 1:19 Invalid character code", "error 1:16 Expression expected but '#' found", "error 2:6 Illegal character '$'", "error 2:5 Expression expected but '#' found"},
        {"\"abc\"", "error 1:19 Illegal character '\"'", "QString abc", "QString abc", "QString abc"},
        {"\"a\"\"b\"", "error 1:19 Illegal character '\"'", "error 1:19 ';' expected but string constant found", "QString a\"b", "error 2:8 ';' expected but string constant found"},
        {"\"abc", "error 1:19 Illegal character '\"'", "error 1:16 Unterminated string", "error 2:5 Unterminated string", "error 2:5 Unterminated string"},
        {"\"a\nb\"", "error 1:19 Illegal character '\"'", "error 1:16 Unterminated string", "error 2:5 Unterminated string", "error 2:5 Unterminated string"},
        {"\"\\x41\"", "error 1:19 Illegal character '\"'", "QString A", "QString %5Cx41", "QString A"},
        {"\"\\u00e4\"", "error 1:19 Illegal character '\"'", "QString %C3%A4", "QString %5Cu00e4", "QString %C3%A4"},
        {"\"\\x4\"", "error 1:19 Illegal character '\"'", "error 1:17 Invalid escape sequence", "QString %5Cx4", "error 2:6 Invalid escape sequence"},
        {"\"\\u12\"", "error 1:19 Illegal character '\"'", "error 1:17 Invalid escape sequence", "QString %5Cu12", "error 2:6 Invalid escape sequence"},
        {"\"\\q\"", "error 1:19 Illegal character '\"'", "error 1:17 Invalid escape sequence '\\q'", "QString %5Cq", "error 2:6 Invalid escape sequence '\\q'"},
        {"'a\\'b'", "error 1:24 Unterminated string", "QString a'b", "error 2:11 Expression expected but end of line found", "QString a'b"},
        {"\"a\\", "error 1:19 Illegal character '\"'", "error 1:18 Invalid escape sequence '\\;'", "error 2:5 Unterminated string", "error 2:5 Unterminated string"},
        {"''", "QString ", "QString ", "error 2:7 Expression expected but end of line found", "QString "},
        {"\"\"", "error 1:19 Illegal character '\"'", "QString ", "QString ", "QString "},
        {"'multi\nline'", "error 1:19 Unterminated string", "error 1:16 Unterminated string", "error 2:11 Expression expected but end of line found", "error 2:5 Unterminated string"},
        {"\"tab\\tend\"", "error 1:19 Illegal character '\"'", "QString tab%09end", "QString tab%5Ctend", "QString tab%09end"},
        {"\"nul\\0end\"", "error 1:19 Illegal character '\"'", "QString nul%00end", "QString nul%5C0end", "QString nul%00end"},
        {"12\u00b2", "error 1:21 Illegal character '\u00b2'", "error 1:16 Syntax error in number", "error 2:5 Syntax error in number", "error 2:5 Syntax error in number"},
        {"1.5e3x", "error 1:19 Syntax error in number", "error 1:16 Syntax error in number", "error 2:5 Syntax error in number", "error 2:5 Syntax error in number"},
        {"$ff$", "error 1:22 Illegal character '$'", "error 1:16 Unknown identifier '$ff$'", "error 2:5 Illegal character '$'", "error 2:5 Unknown identifier '$ff$'"},
        {"0x1$", "error 1:19 Syntax error in number", "error 1:16 Syntax error in number", "error 2:5 Syntax error in number", "error 2:5 Syntax error in number"},
        {"&H1$", "error 1:19 Illegal character '&'", "error 1:16 Expression expected but '&' found", "error 2:8 Illegal character '$'", "error 2:5 Expression expected but '&' found"},
        {"\"x\\ny\"", "error 1:19 Illegal character '\"'", "QString x%0Ay", "QString x%5Cny", "QString x%0Ay"},
    };
    // The checks are EXPECT, so one run lists each row and syntax that differs, with its literal,
    // and does not stop at the first.
    for (const auto &c : cases) {
        // Read as UTF-8 because the table holds non-ASCII text, such as the superscript two after
        // 12. Pascal refuses that character by itself at 1:21; the other syntaxes take it as part
        // of a malformed number.
        const QString literal = QString::fromUtf8(c.Literal);
        // In Pascal $ opens a hexadecimal number, # a character code, and a doubled quote stands
        // for one, so 'a'#13#10'b' is a single string with a line break in it. The backslash is an
        // ordinary character: 'a\'b' closes right after it, and the quote at column 24 opens a
        // string that has no end. Character codes stop before 1114112, which is $110000.
        EXPECT_EQ(Outcome(QStringLiteral("PascalScript"), literal), QString::fromUtf8(c.Pascal)) << c.Literal;
        // In C++Script $ can be part of a name, so $1F is an unknown identifier and 1$ a malformed
        // number. Both quote characters open strings with backslash escapes. Two strings side by
        // side are not joined: "a""b" fails at column 19, where the second one starts, 16 + 3.
        EXPECT_EQ(Outcome(QStringLiteral("C++Script"), literal), QString::fromUtf8(c.CScript)) << c.Literal;
        // In Basic a single quote starts a comment, so R = 'abc' has no expression and the error
        // stands just past its nine characters, at 2:10. Hexadecimal numbers begin with &H; with
        // nothing after it the & is read as an operator, whereas &H1G is a malformed number.
        // Backslashes stay in strings as they are, and a doubled quote gives one.
        EXPECT_EQ(Outcome(QStringLiteral("BasicScript"), literal), QString::fromUtf8(c.Basic)) << c.Literal;
        // Where a literal is valid, JScript gives the same type and value as C++Script. Errors
        // differ in position and at times in the token named: after 1. it meets the end of the
        // file, C++Script a semicolon.
        EXPECT_EQ(Outcome(QStringLiteral("JScript"), literal), QString::fromUtf8(c.JScript)) << c.Literal;
    }
}

} // namespace
