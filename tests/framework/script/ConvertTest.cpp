// The conversion and formatting rules the runtime relies on.
#include "Exception.h"
#include "ScriptConvert.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

namespace {

// Checks the ScriptConvert functions directly, without an engine, by comparing fixed inputs with
// the exact text or number expected. The Try functions report bad input through their return value
// and fill an out parameter, while StrToInt and Format throw EConvertError. The tests share no
// state and can run in any order.
TEST(ScriptConvert, FloatToStr)
{
    // Text carries at most 15 significant digits, so 2/3 ends in a rounded 7. The 15-digit integer
    // still prints in full, while 1e15 switches to the exponent form.
    const std::pair<double, const char *> cases[] = {
        {0, "0"}, {1, "1"}, {-2.5, "-2.5"}, {0.1, "0.1"}, {1e15, "1E15"}, {123456789012345, "123456789012345"},
        {0.0001, "0.0001"}, {0.00001, "1E-5"}, {1.5e-7, "1.5E-7"}, {2.0 / 3.0, "0.666666666666667"},
    };
    for (const auto &[v, text] : cases)
        EXPECT_EQ(ScriptConvert::FloatToStr(v), QLatin1String(text)) << v;
}

TEST(ScriptConvert, IntegerSyntax)
{
    // Hexadecimal may start with $, 0x or x, the sign stands before the prefix, and outer blanks
    // are ignored. Sixteen F digits fill the 64 bits and so read as -1.
    const std::pair<const char *, qint64> good[] = {
        {"12", 12}, {" -7 ", -7}, {"$FF", 255}, {"0x10", 16}, {"x1f", 31}, {"-$10", -16}, {"$FFFFFFFFFFFFFFFF", -1},
    };
    for (const auto &[text, v] : good) {
        qint64 out = 0;
        EXPECT_TRUE(ScriptConvert::TryStrToInt(QLatin1String(text), out)) << text;
        EXPECT_EQ(out, v) << text;
    }
    // A lone prefix and trailing letters are refused, and so is the last number, whose 20 digits
    // exceed 64 bits.
    for (const char *bad : {"", "1.5", "$", "abc", "12a", "99999999999999999999"}) {
        qint64 out = 0;
        EXPECT_FALSE(ScriptConvert::TryStrToInt(QLatin1String(bad), out)) << bad;
    }
    EXPECT_THROW(ScriptConvert::StrToInt(QStringLiteral("abc")), EConvertError);
}

TEST(ScriptConvert, FormatAndFormatFloat)
{
    EXPECT_EQ(ScriptConvert::Format(QStringLiteral("%-4d|%3d|%.3d|%u"), {1, 22, 5, 7}), QStringLiteral("1   | 22|005|7"));
    // %1:s and %0:s pick arguments by index, starting from 0, so "1.5" and "1234567.891" are
    // joined in swapped order.
    EXPECT_EQ(ScriptConvert::Format(QStringLiteral("%n|%e|%g|%%|%1:s%0:s"), {1234567.891, 1.5, 0.5}),
              QStringLiteral("1,234,567.89|1.50000000000000E+000|0.5|%|1.51234567.891"));
    // %d refuses a fractional value instead of rounding it.
    EXPECT_THROW(ScriptConvert::Format(QStringLiteral("%d"), {1.5}), EConvertError);
    EXPECT_THROW(ScriptConvert::Format(QStringLiteral("%d %d"), {1}), EConvertError);
    EXPECT_EQ(ScriptConvert::FormatFloat(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1,234.50"));
    EXPECT_EQ(ScriptConvert::FormatFloat(QStringLiteral("0.###"), 2.5), QStringLiteral("2.5"));
    EXPECT_EQ(ScriptConvert::FormatFloat(QStringLiteral("000"), -7), QStringLiteral("-007"));
    EXPECT_EQ(ScriptConvert::FormatFloat(QStringLiteral("0.0 'kg'"), 3.14159), QStringLiteral("3.1 kg"));
}

TEST(ScriptConvert, DatesRoundTrip)
{
    const QDateTime dt(QDate(2024, 2, 29), QTime(23, 59, 58, 500));
    const double days = ScriptConvert::DateTimeToDays(dt);
    EXPECT_EQ(ScriptConvert::DaysToDateTime(days), dt);
    // Day 0 is 30 December 1899 and the fraction is the time of day, so noon on that date is 0.5.
    EXPECT_EQ(ScriptConvert::DateTimeToDays(QDateTime(QDate(1899, 12, 30), QTime(12, 0))), 0.5);
    EXPECT_EQ(ScriptConvert::FormatDateTime(QStringLiteral("dddd d mmm yy h:nn am/pm"), days),
              QStringLiteral("Thursday 29 Feb 24 11:59 pm"));
    double parsed = 0;
    EXPECT_TRUE(ScriptConvert::TryStrToDateTime(QStringLiteral("2024-02-29 23:59:58.500"), parsed));
    EXPECT_DOUBLE_EQ(parsed, days);
}

} // namespace
