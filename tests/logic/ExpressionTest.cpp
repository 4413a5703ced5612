// Brackets fold their operands strictly from left to right with the operations of the operator
// elements.
#include "FormatSettings.h"
#include "PathData.h"
#include "PathShape.h"
#include "LogicFixtures.h"
#include "Variants.h"

#include <gtest/gtest.h>

namespace {

// text is a line of tokens for EvaluateText. expected also fixes the type of the result: 20.0 asks
// for a floating-point value, 7 for an integer.
struct Case
{
    const char *text;
    QVariant expected;
};

TEST(LangExpression, FoldsLeftToRightWithEveryOperation)
{
    // Each operand is combined at once with the value so far. "2 + 3 * 4" goes 2, 5, 20, and "2 +
    // 1 1" goes 2, 3, 4 because the plus is still pending. In "5 setbit 33" the bit number becomes
    // 33 - 32 = 1, and 5 with bit 1 set is 7.
    const Case cases[] = {
        {"", QStringLiteral("0")},               // an empty bracket keeps its initial text
        {"2 + 3 * 4", 20.0},                     // no precedence
        {"2 1", 1.0},                            // the second operand replaces the first
        {"2 + 1 1", 4.0},                        // the pending operation applies again
        {"10 / 4", 2.5},
        {"7 - 10", -3.0},
        {"2 * ( 1 + 2 )", 6.0},                  // a closed bracket is the next operand
        {"5 setbit 1", 7},
        {"7 resetbit 0", 6},
        {"6 getbit 2", 1},
        {"5 setbit 33", 7},                      // bit numbers wrap at 32
        {"6 getbit 34", 1},
        {"'ab' + 'cd'", QStringLiteral("abcd")},
        {"3 > 2", true},
        {"3 < 2", false},
        {"2 = 2", true},
        {"2 <> 2", false},
        {"2 <= 2", true},
        {"1 >= 2", false},
        {"True and False", false},
        {"True or False", true},
        {"3 not True", false},                   // not takes only its right side
        {"'Pump7' startwith 'pUMP'", true},
        {"'Pump7' startwith 'Valve'", false},
        {"justtext 'a1b-2.c,3'", QStringLiteral("abc")},
        {"justnumber 'a1b-2.c,3'", QStringLiteral("1-2.,3")},
        {"totext 5", QStringLiteral("5")},
        {"tonumber '3.5'", 3.5},
    };
    for (const Case &c : cases) {
        const QVariant result = EvaluateText(QString::fromLatin1(c.text));
        EXPECT_TRUE(VarSameValue(result, c.expected)) << c.text << " gave " << VarToStr(result).toStdString();
        // The kind is compared besides the value, so a result that equals the expected value but
        // has another kind still fails.
        EXPECT_EQ(VarKindOf(result), VarKindOf(c.expected)) << c.text << " gave type "
                                                            << VarTypeName(result).toStdString();
    }
}

TEST(LangExpression, ToNumberReadsAPointUnderACommaLocale)
{
    TFormatSettings comma;
    // The point is made the thousand separator here, so reading '3.5' by these settings alone
    // would not treat it as a decimal point. Both spellings must give 3.5.
    comma.DecimalSeparator = QLatin1Char(',');
    comma.ThousandSeparator = QLatin1Char('.');
    TFormatSettingsPin pin(comma);
    EXPECT_DOUBLE_EQ(EvaluateText(QStringLiteral("tonumber '3.5'")).toDouble(), 3.5);
    EXPECT_DOUBLE_EQ(EvaluateText(QStringLiteral("tonumber '3,5'")).toDouble(), 3.5);
}

TEST(LangExpression, OperatorTextsAndNames)
{
    EXPECT_EQ(MathOperationGlyphText(TXMathOperations::moOr), QStringLiteral(" 0r "));
    EXPECT_EQ(MathOperationName(TXMathOperations::moOr), QStringLiteral("or"));
    // Name and glyph text are independent of each other: boNot has an empty name, while moEmpty
    // has a name but an empty glyph text.
    EXPECT_EQ(MathOperationName(TXMathOperations::boNot), QString());
    EXPECT_EQ(MathOperationName(TXMathOperations::moEmpty), QStringLiteral("Empty"));
    EXPECT_EQ(MathOperationGlyphText(TXMathOperations::moEmpty), QString());

    TXLangOperator op;
    EXPECT_EQ(op.MathOperation(), TXMathOperations::moPlus);
    op.SetMathOperation(TXMathOperations::moSetBit);
    op.SetMathOperation(TXMathOperations::moEmpty); // ignored
    EXPECT_EQ(op.MathOperation(), TXMathOperations::moSetBit);
    EXPECT_EQ(op.GetValue().toString(), QStringLiteral("Set Bit"));
    EXPECT_FALSE(op.OperandPath()->Data()->IsEmpty());
}

TEST(LangExpression, ConstantsReadTheirTypeAndShowTheirText)
{
    TXLangConstant c;
    c.SetConstantValue(QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(c.GetValue().toDouble(), 12.5);
    // Outside the designer a change of type leaves the text alone; the same 12.5 is now shown in
    // quotes as a string.
    c.SetValueType(TXValueType::vString);
    EXPECT_EQ(c.GetPrefixString(), QStringLiteral("\"12.5\""));
    c.SetConstantValue(QString(60, QLatin1Char('x')));
    // The short info cuts the text after 50 of its 60 characters, puts the dots inside the quotes
    // and adds the type.
    EXPECT_EQ(c.IDGetShortInfo(), QLatin1Char('"') + QString(50, QLatin1Char('x')) + QStringLiteral("...\" (String)"));
    c.SetValueType(TXValueType::vSpecialChars);
    // The parts are joined by the plus sign: #65 is the character with code 65, "A", and \N is a
    // line feed.
    c.SetConstantValue(QStringLiteral("#65+\\N"));
    c.IRAfterRun(); // decoded once per run start
    EXPECT_EQ(c.ConstantValue(), QStringLiteral("A\n"));
}

TEST(LangExpression, DesignedConstantTakesTheTypeOfItsText)
{
    TXLangConstant c;
    // In the designing state a new text also sets the type, so "True" turns the constant into a
    // boolean without a call of SetValueType.
    c.SetState(TComponentStateFlag::csDesigning);
    c.SetConstantValue(QStringLiteral("True"));
    EXPECT_EQ(c.ValueType(), TXValueType::vBoolean);
    c.SetValueType(TXValueType::vHexadecimal); // the text does not fit: the sample replaces it
    EXPECT_EQ(c.ConstantValue(), QStringLiteral("0xAB"));
    // 0xAB is 10 * 16 + 11 = 171.
    EXPECT_DOUBLE_EQ(c.GetValue().toDouble(), 171.0);
}

} // namespace
