// Reading value texts: type detection, conversion by type, the special-characters notation.
#include "../framework/rtl/PinnedLocales.h"
#include "DateUtils.h"
#include "Exception.h"
#include "TestSupport.h"
#include "ValueConversion.h"
#include "Variants.h"

#include <gtest/gtest.h>

// Texts go through the conversion functions and the returned variants are compared, first for
// detection and conversion apart, then for the two chained the way a designer's input is typed.
// The remaining tests take the boolean helpers and the special-characters notation by themselves.
// Tests that read numbers, dates or times hold a format pin for their whole body, because
// separators decide how such a text is read. Variants are compared by value, so a test that cares
// about the stored type asks for it separately.
TEST(ValueConversion, DetectValueTypeTable)
{
    TFormatSettingsPin pin(DotLocale());
    // Near misses stand beside accepted spellings. Upper case 0x1F is hexadecimal but 0x1f is a
    // string; 12:30 counts as a number and needs its seconds, as in 12:30:45, to be a time; 1,5 is
    // a number even under the dot locale, while two dots in 1.000.000 make a string.
    const struct
    {
        const char *text;
        TXValueType type;
    } cases[] = {
        {"0x1F", TXValueType::vHexadecimal},   {"0x1f", TXValueType::vString},
        {"#13+#10", TXValueType::vSpecialChars}, {"\\N+\\R", TXValueType::vSpecialChars},
        {"$0D", TXValueType::vSpecialChars},   {"-12.5", TXValueType::vNumber},
        {"12:30", TXValueType::vNumber},       {"  42  ", TXValueType::vNumber},
        {"1,5", TXValueType::vNumber},         {"+-1", TXValueType::vString},
        {"42kg", TXValueType::vString},        {"", TXValueType::vString},
        {"01.02.2024", TXValueType::vDate},    {"12:30:45", TXValueType::vTime},
        {"true", TXValueType::vBoolean},       {"FALSE", TXValueType::vBoolean},
        {"1.000.000", TXValueType::vString},   {"hello", TXValueType::vString},
    };
    // EXPECT lets the loop go on after a mismatch, and the streamed text tells which row failed.
    for (const auto &c : cases)
        EXPECT_EQ(DetectValueType(QString::fromLatin1(c.text)), c.type) << c.text;
    // The text of a typed value is what is looked at.
    EXPECT_EQ(DetectValueType(12.5), TXValueType::vNumber);
}

TEST(ValueConversion, ValueTypeNames)
{
    EXPECT_EQ(ValueTypeName(TXValueType::vSpecialChars), QStringLiteral("Special Chars"));
    EXPECT_EQ(ValueTypeName(TXValueType::vNumber), QStringLiteral("Number"));
    // Detection can return vHexadecimal, yet that type has an empty name, so code that prints the
    // name must cope with empty text.
    EXPECT_TRUE(ValueTypeName(TXValueType::vHexadecimal).isEmpty());
}

TEST(ValueConversion, ConvertReadsEachTypeAndFallsBackToZero)
{
    TFormatSettingsPin pin(CommaLocale());
    // "." is a decimal separator in every locale, the locale's own one too.
    EXPECT_EQ(ConvertToValueType(QStringLiteral("3.5"), TXValueType::vNumber), QVariant(3.5));
    // Both separators give 3.5 under the comma locale, so texts saved with a dot still read there.
    EXPECT_EQ(ConvertToValueType(QStringLiteral("3,5"), TXValueType::vNumber), QVariant(3.5));
    EXPECT_EQ(ConvertToValueType(QStringLiteral("TRUE"), TXValueType::vBoolean), QVariant(true));
    // The day comes first here: 01/02/2024 is 1 February, not 2 January.
    EXPECT_EQ(VarToDateTime(ConvertToValueType(QStringLiteral("01/02/2024"), TXValueType::vDate)),
              EncodeDate(2024, 2, 1));
    EXPECT_EQ(VarToDateTime(ConvertToValueType(QStringLiteral("12:30:45"), TXValueType::vTime)),
              EncodeTime(12, 30, 45, 0));
    // The digits give 1 * 16 + 15 = 31.
    EXPECT_EQ(ConvertToValueType(QStringLiteral("0x1F"), TXValueType::vHexadecimal), QVariant(31.0));
    // Detection takes a text such as $0D for special characters, so a $ text becomes a number when
    // the caller names vHexadecimal itself: 15 * 16 + 15 = 255.
    EXPECT_EQ(ConvertToValueType(QStringLiteral("$FF"), TXValueType::vHexadecimal), QVariant(255.0));

    // Unreadable text gives the type's zero, with the type kept.
    const QVariant number = ConvertToValueType(QStringLiteral("abc"), TXValueType::vNumber);
    // Comparing variants converts between numeric types, so an integer zero would pass a plain
    // comparison; the type id shows that the result is still a double.
    EXPECT_EQ(number.typeId(), QMetaType::Double);
    EXPECT_EQ(number.toDouble(), 0.0);
    const QVariant flag = ConvertToValueType(QStringLiteral("maybe"), TXValueType::vBoolean);
    EXPECT_EQ(flag.typeId(), QMetaType::Bool);
    EXPECT_FALSE(flag.toBool());
    // Dates and times share one fallback, TDateTime(0), so a caller can't tell unreadable text
    // from a real zero by the result.
    for (TXValueType t : {TXValueType::vDate, TXValueType::vTime}) {
        const QVariant date = ConvertToValueType(QStringLiteral("not a date"), t);
        EXPECT_TRUE(VarIsDateTime(date));
        EXPECT_EQ(VarToDateTime(date), TDateTime(0));
    }
    // Hexadecimal is the exception to the zero fallback: bad digits throw, and a caller that
    // passes free text with this type has to be ready for it.
    EXPECT_THROW(ConvertToValueType(QStringLiteral("0xZZ"), TXValueType::vHexadecimal), EConvertError);

    // Strings and special characters stay text; an empty text is unassigned.
    EXPECT_EQ(ConvertToValueType(QStringLiteral("#13"), TXValueType::vSpecialChars), QVariant(QStringLiteral("#13")));
    EXPECT_TRUE(VarIsEmpty(ConvertToValueType(QString(), TXValueType::vString)));
}

TEST(ValueConversion, DetectThenConvertTypesDesignTimeValues)
{
    TFormatSettingsPin pin(DotLocale());
    // The same text goes to both steps, so whatever type detection picks decides how the
    // conversion reads it.
    auto typed = [](const char *text) {
        const QString t = QString::fromLatin1(text);
        return ConvertToValueType(t, DetectValueType(t));
    };
    EXPECT_EQ(typed("12.5"), QVariant(12.5));
    EXPECT_EQ(typed("TRUE"), QVariant(true));
    // A trailing digit does not make a number; the text as a whole has to read as one.
    EXPECT_EQ(typed("Pump 1"), QVariant(QStringLiteral("Pump 1")));
}

TEST(ValueConversion, BooleanTexts)
{
    EXPECT_EQ(BooleanTextToVariant(QStringLiteral("tRuE")), QVariant(true));
    EXPECT_EQ(BooleanTextToVariant(QStringLiteral("false")), QVariant(false));
    // Not trimmed, and non-strings pass unchanged.
    EXPECT_EQ(BooleanTextToVariant(QStringLiteral(" true")), QVariant(QStringLiteral(" true")));
    EXPECT_EQ(BooleanTextToVariant(1), QVariant(1));
    EXPECT_TRUE(IsBooleanText(QStringLiteral("False")));
    EXPECT_FALSE(IsBooleanText(QStringLiteral("1")));
    // Starting from false makes the later check prove that the call wrote to flag.
    bool flag = false;
    // The helpers differ on "1": IsBooleanText refuses it while TryTextToBoolean reads it as true,
    // so one can't stand in for the other.
    EXPECT_TRUE(TryTextToBoolean(QStringLiteral("1"), flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(TryTextToBoolean(QStringLiteral("yes"), flag));
}

TEST(ValueConversion, SpecialCharsNotation)
{
    const QString crlf = QStringLiteral("\r\n");
    // Items are split at the plus sign and joined without it; #13 and #10 are decimal character
    // codes for carriage return and line feed.
    EXPECT_EQ(SpecialCharsToVariant(QStringLiteral("#13+#10")), QVariant(crlf));
    // Blanks around the plus sign are dropped and the letter's case does not matter.
    EXPECT_EQ(SpecialCharsToVariant(QStringLiteral("\\r + \\N")), QVariant(crlf));
    EXPECT_EQ(SpecialCharsToVariant(QStringLiteral("$0D")), QVariant(QStringLiteral("\r")));
    EXPECT_EQ(SpecialCharsToVariant(QStringLiteral("A + B")), QVariant(QStringLiteral("AB")));
    // A bare plus sign separates items, so its code, 43, is the way to write the character itself.
    EXPECT_EQ(SpecialCharsToVariant(QStringLiteral("#43")), QVariant(QStringLiteral("+")));
    // A decimal code above 255 is still a character, unlike the hexadecimal codes below.
    EXPECT_EQ(SpecialCharsToVariant(QStringLiteral("#300")), QVariant(QString(QChar(300))));
    // One item that is neither \R nor \N stays literal.
    EXPECT_EQ(SpecialCharsToVariant(QStringLiteral("\\R\\N")), QVariant(QStringLiteral("\\R\\N")));
    // A hexadecimal code of 256 or more makes the result that integer.
    EXPECT_EQ(SpecialCharsToVariant(QStringLiteral("x2000")), QVariant(8192));
    // 1 * 256 + 15 * 16 + 15 = 511, which is past 255 and so comes back as an integer, not as a
    // character.
    EXPECT_EQ(SpecialCharsToVariant(QStringLiteral("$1FF")), QVariant(511));
    // A numeric item that does not read gives back the whole text.
    EXPECT_EQ(SpecialCharsToVariant(QStringLiteral("#abc")), QVariant(QStringLiteral("#abc")));
    // One bad item undoes the good ones too: A is readable, but the result is the whole input and
    // not "A".
    EXPECT_EQ(SpecialCharsToVariant(QStringLiteral("A+#-1")), QVariant(QStringLiteral("A+#-1")));
    // Empty text stays a text here, whereas ConvertToValueType makes it unassigned.
    EXPECT_EQ(SpecialCharsToVariant(QString()), QVariant(QString()));
    // A text that is already a list of lines is left as it is.
    EXPECT_EQ(SpecialCharsToVariant(QStringLiteral("a\nb\n")), QVariant(QStringLiteral("a\nb\n")));
}
