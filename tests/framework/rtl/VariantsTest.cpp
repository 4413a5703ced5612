// Variants: unassigned and null, conversions, and the operator rules the logic language and the
// scripts share, under two pinned locales.
#include "Exception.h"
#include "NumberFormat.h"
#include "PinnedLocales.h"
#include "Variants.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace {

// Runs the action and returns the message of the Exception it throws. If nothing is thrown, the
// placeholder text comes back, so a comparison with an expected message fails readably; exceptions
// of other types pass through to the test.
QString Message(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

QVariant Date(int y, int m, int d) { return VarFromDateTime(EncodeDate(y, m, d)); }

} // namespace

TEST(Variants, UnassignedAndNullAreDistinct)
{
    const QVariant empty, null = VarNull();
    EXPECT_TRUE(VarIsEmpty(empty));
    EXPECT_FALSE(VarIsNull(empty));
    EXPECT_TRUE(VarIsNull(null));
    EXPECT_FALSE(VarIsEmpty(null));
    EXPECT_TRUE(VarIsClear(empty) && VarIsClear(null));
    // An empty string is a value in its own right, so the variant that holds it does not count as
    // clear.
    EXPECT_FALSE(VarIsClear(QVariant(QString())));
    EXPECT_EQ(VarKindOf(empty), TVarKind::Empty);
    EXPECT_EQ(VarKindOf(null), TVarKind::Null);
    EXPECT_EQ(VarToStr(empty), QString());
    EXPECT_EQ(VarToStr(null), QString());
    // The two differ as soon as a number is wanted: unassigned counts as 0, while null refuses the
    // conversion. As text both are empty.
    EXPECT_EQ(VarToFloat(empty), 0);
    EXPECT_EQ(Message([&] { VarToFloat(null); }), QStringLiteral("Could not convert variant of type (Null) into type (Double)"));
}

TEST(Variants, TextOfValuesUnderBothLocales)
{
    // Each row gives a value, its text with "." and with "," as the decimal separator, and its
    // type name. A Single is written with its own precision: 0.1f gives "0.1", not the digits it
    // would show after widening to double. Doubles stop at 15 significant digits. A date whose
    // time is midnight shows the date alone, and a time on day 0 shows the time alone.
    struct { QVariant value; const char *dot; const char *comma; const char *type; } cases[] = {
        {QVariant(), "", "", "Empty"},
        {VarNull(), "", "", "Null"},
        {true, "True", "True", "Boolean"},
        {false, "False", "False", "Boolean"},
        {42, "42", "42", "Integer"},
        {QVariant(qlonglong(-9000000000)), "-9000000000", "-9000000000", "Int64"},
        {QVariant(uint(4000000000u)), "4000000000", "4000000000", "Cardinal"},
        {QVariant::fromValue(quint16(7)), "7", "7", "Word"},
        {3.5f, "3.5", "3,5", "Single"},
        {0.1f, "0.1", "0,1", "Single"},
        {12.5, "12.5", "12,5", "Double"},
        {1.0 / 3.0, "0.333333333333333", "0,333333333333333", "Double"},
        {1e300, "1E300", "1E300", "Double"},
        {Date(2024, 12, 31), "31/12/2024", "31.12.2024", "Date"},
        {VarFromDateTime(EncodeDateTime(2024, 12, 31, 8, 5, 0, 0)), "31/12/2024 08:05:00", "31.12.2024 08:05:00", "Date"},
        {VarFromDateTime(EncodeTime(12, 30, 0, 0)), "12:30:00", "12:30:00", "Date"},
        {QDate(2024, 1, 2), "02/01/2024", "02.01.2024", "Date"},
        {QStringLiteral("abc"), "abc", "abc", "String"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(VarToStr(c.value, DotLocale()), QString::fromUtf8(c.dot)) << c.dot;
        EXPECT_EQ(VarToStr(c.value, CommaLocale()), QString::fromUtf8(c.comma)) << c.comma;
        EXPECT_EQ(VarTypeName(c.value), QString::fromUtf8(c.type)) << c.dot;
    }
    // Qt's own conversion of a date-time value agrees.
    TFormatSettingsPin pin(CommaLocale());
    // toString takes no settings, so it can only follow the pinned ones.
    EXPECT_EQ(Date(2024, 12, 31).toString(), QStringLiteral("31.12.2024"));
    // As a number, a date is the count of days since 30 December 1899.
    EXPECT_EQ(Date(2024, 12, 31).toDouble(), 45657);
}

TEST(Variants, Conversions)
{
    // Numbers from texts: integer syntax, then a float with the locale's separator or ".".
    struct { const char *text; double dot; double comma; } numbers[] = {
        {"3.5", 3.5, 3.5}, {"-12", -12, -12}, {"0x1F", 31, 31}, {"$FF", 255, 255}, {"1e3", 1000, 1000},
        {"TRUE", 1, 1}, {"false", 0, 0},
    };
    for (const auto &c : numbers) {
        // "3.5" must give the same number under both locales, although "." separates thousands in
        // the second one.
        EXPECT_DOUBLE_EQ(VarToFloat(QString::fromUtf8(c.text), DotLocale()), c.dot) << c.text;
        EXPECT_DOUBLE_EQ(VarToFloat(QString::fromUtf8(c.text), CommaLocale()), c.comma) << c.text;
    }
    // The comma is a decimal separator under one locale only. Under the other the text is refused,
    // not read as 35 with the comma skipped.
    EXPECT_DOUBLE_EQ(VarToFloat(QStringLiteral("3,5"), CommaLocale()), 3.5);
    EXPECT_EQ(Message([] { VarToFloat(QStringLiteral("3,5"), DotLocale()); }),
              QStringLiteral("Could not convert variant of type (String) into type (Double)"));
    EXPECT_EQ(Message([] { VarToFloat(QStringLiteral("abc"), DotLocale()); }),
              QStringLiteral("Could not convert variant of type (String) into type (Double)"));

    // Integers round halves to even and check their range.
    EXPECT_EQ(VarToInt(2.5), 2);
    EXPECT_EQ(VarToInt(3.5), 4);
    EXPECT_EQ(VarToInt(-2.5), -2);
    EXPECT_EQ(VarToInt(QStringLiteral("0x1F")), 31);
    // The text is read as a float first and then rounded like 2.5 itself.
    EXPECT_EQ(VarToInt(QStringLiteral("2.5")), 2);
    EXPECT_EQ(VarToInt(true), 1);
    // 2^40 does not fit a 32-bit integer, so it has to go through the 64-bit conversion.
    EXPECT_EQ(VarToInt64(QVariant(qlonglong(1) << 40)), qint64(1) << 40);
    // A number outside the range is an overflow, a different message from that for a text which is
    // no number at all.
    EXPECT_EQ(Message([] { VarToInt(3e10); }),
              QStringLiteral("Overflow while converting variant of type (Double) into type (Integer)"));
    // NaN has no integer value and lies in no range, so it is reported in the same way as a number
    // that is too large.
    EXPECT_EQ(Message([] { VarToInt(std::nan("")); }),
              QStringLiteral("Overflow while converting variant of type (Double) into type (Integer)"));
    EXPECT_EQ(Message([] { VarToInt(QStringLiteral("x")); }),
              QStringLiteral("Could not convert variant of type (String) into type (Integer)"));

    // Booleans: the words in any case, or numbers.
    EXPECT_TRUE(VarToBool(QStringLiteral("TRUE")));
    EXPECT_FALSE(VarToBool(QStringLiteral("False")));
    EXPECT_FALSE(VarToBool(QStringLiteral("0")));
    EXPECT_TRUE(VarToBool(QStringLiteral("-1")));
    // The test is whether the number differs from zero, without rounding: VarToInt would round 0.5
    // to 0, but as a Boolean it is True.
    EXPECT_TRUE(VarToBool(0.5));
    EXPECT_FALSE(VarToBool(QVariant()));
    EXPECT_EQ(Message([] { VarToBool(QStringLiteral("yes")); }),
              QStringLiteral("Could not convert variant of type (String) into type (Boolean)"));
    // The same text fails with two different messages: the variant conversion names the types, the
    // string function quotes the text.
    EXPECT_EQ(Message([] { StrToBool(QStringLiteral("yes")); }), QStringLiteral("'yes' is not a valid boolean value"));

    // Date-times from texts, numbers and Qt's date types.
    EXPECT_EQ(VarToDateTime(QStringLiteral("31.12.2024"), CommaLocale()), EncodeDate(2024, 12, 31));
    // The time is the fraction of the day, so 06:00 adds 0.25 to day 45657.
    EXPECT_EQ(VarToDateTime(QStringLiteral("31/12/2024 06:00"), DotLocale()).Value, 45657.25);
    EXPECT_EQ(VarToDateTime(45657.5).Value, 45657.5);
    // 31 December 1899 is day 1, and noon adds 0.5.
    EXPECT_EQ(VarToDateTime(QDateTime(QDate(1899, 12, 31), QTime(12, 0))).Value, 1.5);
    EXPECT_EQ(Message([] { VarToDateTime(QStringLiteral("soon"), DotLocale()); }),
              QStringLiteral("Could not convert variant of type (String) into type (Date)"));
}

TEST(Variants, ArithmeticRules)
{
    // The operators take no settings, so the pin has to come before the table, whose results are
    // computed while it is being built.
    TFormatSettingsPin pin(DotLocale());
    // Two texts are joined, but a text beside a number is read as a number: "12" + 1 is 13.
    // Integers widen instead of wrapping, from Integer to Int64 and from Int64 to Double. VarDiv
    // gives a Double even for 8 / 4. VarIntDiv rounds its operands first, so 7.5 becomes 8 and the
    // result is 4, and it cuts towards zero: -7 by 2 gives -3, with -1 left for VarMod. A date
    // plus a number is a date; the difference of two dates is a Double.
    struct { QVariant result; QVariant expected; } cases[] = {
        {VarAdd(2, 3), 5},
        {VarAdd(QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("ab")},
        {VarAdd(QStringLiteral("12"), 1), 13},
        {VarAdd(QStringLiteral("1.5"), 1), 2.5},
        {VarAdd(2, 1.5), 3.5},
        {VarAdd(true, 1), 2},
        {VarAdd(QVariant(), 1), 1},
        {VarAdd(QVariant(), QStringLiteral("a")), QStringLiteral("a")},
        {VarAdd(std::numeric_limits<int>::max(), 1), qlonglong(2147483648)},
        {VarAdd(std::numeric_limits<qlonglong>::max(), qlonglong(1)), 9223372036854775808.0},
        {VarSub(7, 10), -3},
        {VarMul(2.5, 4), 10.0},
        {VarDiv(10, 4), 2.5},
        {VarDiv(8, 4), 2.0},
        {VarIntDiv(7, 2), 3},
        {VarIntDiv(-7, 2), -3},
        {VarMod(-7, 2), -1},
        {VarIntDiv(7.5, 2), 4},
        {VarNeg(QStringLiteral("2")), -2},
        {VarAdd(Date(2024, 12, 31), 1), Date(2025, 1, 1)},
        {VarSub(Date(2025, 1, 1), Date(2024, 12, 31)), 1.0},
        {VarAnd(true, false), false},
        {VarOr(QStringLiteral("TRUE"), false), true},
        {VarXor(true, true), false},
        {VarAnd(6, 3), 2},
        {VarOr(true, 2), 3},
        {VarAnd(QVariant(), true), false},
        {VarNot(true), false},
        {VarNot(0), -1},
        {VarNot(QStringLiteral("False")), true},
        {VarShl(1, 4), 16},
        {VarShr(-1, 28), 15},
        {VarConcat(QStringLiteral("x"), 2.5), QStringLiteral("x2.5")},
    };
    // Two Booleans combine logically. With an integer the operation works on bits and True counts
    // as 1, so True or 2 gives 3, and not 0 gives -1. VarShr fills with zeros from the left in 32
    // bits: -1 has all 32 set, and shifting by 28 leaves the upper four, 15.
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The type is checked apart from the value, since the rules fix both: 8 / 4 has to be the
        // Double 2.0 and not the Integer 2.
        EXPECT_EQ(cases[i].result.typeId(), cases[i].expected.typeId()) << "case " << i;
        EXPECT_TRUE(VarSameValue(cases[i].result, cases[i].expected))
            << "case " << i << ": " << VarToStr(cases[i].result).toStdString();
    }

    // Null spreads through every operation.
    for (const QVariant &r : {VarAdd(VarNull(), 1), VarMul(2, VarNull()), VarDiv(VarNull(), 0), VarAnd(true, VarNull()),
                              VarNot(VarNull()), VarNeg(VarNull())})
        EXPECT_TRUE(VarIsNull(r));

    EXPECT_EQ(Message([] { VarMul(QStringLiteral("abc"), 2); }),
              QStringLiteral("Could not convert variant of type (String) into type (Double)"));
    // A number other than zero divided by zero and zero divided by zero have different messages.
    // An unassigned divisor counts as 0, but null over 0 gave null above, so null is dealt with
    // before the divisor is looked at.
    EXPECT_EQ(Message([] { VarDiv(1, 0); }), QStringLiteral("Floating point division by zero"));
    EXPECT_EQ(Message([] { VarDiv(-2.5, QVariant()); }), QStringLiteral("Floating point division by zero"));
    EXPECT_EQ(Message([] { VarDiv(0.0, QVariant()); }), QStringLiteral("Invalid floating point operation"));
    EXPECT_EQ(Message([] { VarIntDiv(7, 0); }), QStringLiteral("Division by zero"));
    // The divisor is rounded to an integer first, and 0.2 becomes 0.
    EXPECT_EQ(Message([] { VarMod(7, 0.2); }), QStringLiteral("Division by zero"));
    EXPECT_EQ(Message([] { VarAnd(QStringLiteral("x"), 1); }),
              QStringLiteral("Could not convert variant of type (String) into type (Double)"));

    // A bracket folds strictly left to right: ( 2 + 3 * 4 ) is 20.
    QVariant running = VarAdd(2, 3);
    running = VarMul(running, 4);
    EXPECT_EQ(running, QVariant(20));
}

TEST(Variants, ComparisonRules)
{
    using R = TVariantRelationship;
    const double nan = std::nan("");
    // The last two columns are the results under the "." and the "," settings. Unassigned takes
    // the zero value of the other side: it equals 0, the empty string and False, and is greater
    // than -1. Null equals only null, and NaN not even itself; vrNotEqual means that there is no
    // order between the two. The neighbours of 2^62 differ by 1, which would be lost if they were
    // compared as doubles. Texts compare by character code, so "abc" comes after "ABC".
    struct { QVariant a, b; R dot; R comma; } cases[] = {
        {2, 3, R::vrLessThan, R::vrLessThan},
        {3.5f, 3.5, R::vrEqual, R::vrEqual},
        {qlonglong(1) << 62, (qlonglong(1) << 62) + 1, R::vrLessThan, R::vrLessThan},
        {QStringLiteral("abc"), QStringLiteral("abd"), R::vrLessThan, R::vrLessThan},
        {QStringLiteral("abc"), QStringLiteral("ABC"), R::vrGreaterThan, R::vrGreaterThan},
        {QStringLiteral("10"), 10, R::vrEqual, R::vrEqual},
        {QStringLiteral("10"), 9, R::vrGreaterThan, R::vrGreaterThan},   // as numbers, not as text
        {9, QStringLiteral("10"), R::vrLessThan, R::vrLessThan},
        {QStringLiteral("2,5"), 2.5, R::vrLessThan, R::vrEqual},         // as text ("2,5" < "2.5") where it is no number
        {QStringLiteral("abc"), 5, R::vrGreaterThan, R::vrGreaterThan},
        {QStringLiteral("TRUE"), true, R::vrEqual, R::vrEqual},
        {QStringLiteral("1"), true, R::vrEqual, R::vrEqual},
        {false, true, R::vrLessThan, R::vrLessThan},
        {true, 1, R::vrEqual, R::vrEqual},
        {QVariant(), 0, R::vrEqual, R::vrEqual},
        {QVariant(), QString(), R::vrEqual, R::vrEqual},
        {QVariant(), false, R::vrEqual, R::vrEqual},
        {QVariant(), -1, R::vrGreaterThan, R::vrGreaterThan},
        {QVariant(), QVariant(), R::vrEqual, R::vrEqual},
        {VarNull(), VarNull(), R::vrEqual, R::vrEqual},
        {VarNull(), 0, R::vrNotEqual, R::vrNotEqual},
        {QVariant(), VarNull(), R::vrNotEqual, R::vrNotEqual},
        {nan, nan, R::vrNotEqual, R::vrNotEqual},
        {Date(2024, 1, 1), Date(2024, 1, 2), R::vrLessThan, R::vrLessThan},
        {Date(2024, 12, 31), QStringLiteral("31.12.2024"), R::vrGreaterThan, R::vrEqual}, // "31/12/2024" > "31.12.2024" as text
        {Date(2024, 12, 31), 45657, R::vrEqual, R::vrEqual},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        {
            // The inner block ends this pin before the next one is made, so the two locales don't
            // overlap.
            TFormatSettingsPin pin(DotLocale());
            EXPECT_EQ(VarCompareValue(cases[i].a, cases[i].b), cases[i].dot) << "case " << i;
        }
        TFormatSettingsPin pin(CommaLocale());
        EXPECT_EQ(VarCompareValue(cases[i].a, cases[i].b), cases[i].comma) << "case " << i;
    }
}

TEST(Variants, ValueTypeReadingFailuresHaveTheirFixedResults)
{
    // What reading a constant's text as a number, Boolean, date, time or hexadecimal gives when
    // the text is none: the number 0, False, the date 0 (30 December 1899), and for hexadecimal
    // the run-time's integer error.
    TFormatSettingsPin pin(CommaLocale());
    // The variables start with values other than the fallbacks, so a result left from a successful
    // reading can't be mistaken for a default set here.
    double number = 99;
    EXPECT_FALSE(TryValueTextToFloat(u"12 kg", number));
    bool flag = true;
    EXPECT_FALSE(TryStrToBool(u"maybe", flag));
    TDateTime date(99);
    EXPECT_FALSE(TryStrToDate(u"yesterday", date));
    EXPECT_FALSE(TryStrToTime(u"noon", date));
    // Day 0 at midnight has neither a date nor a time part, and is shown as a date. With a time
    // part, as 12:30 in the table of texts, only the time would be shown.
    EXPECT_EQ(VarToStr(VarFromDateTime(TDateTime(0))), QStringLiteral("30.12.1899"));
    EXPECT_EQ(Message([] { StrToInt64(QStringLiteral("0xZZ")); }), QStringLiteral("'0xZZ' is not a valid integer value"));
    // A is 10 and B is 11, so the value is 10 * 16 + 11.
    EXPECT_EQ(double(StrToInt64(QStringLiteral("0xAB"))), 171.0);
    // and the successful readings, with "." read as the decimal separator in a "," locale
    EXPECT_TRUE(TryValueTextToFloat(u"3.5", number));
    EXPECT_EQ(number, 3.5);
}

TEST(FormatSettings, PinnedSettingsAreSeenEverywhereAndRestored)
{
    // Taken before the first pin, because the settings in force outside the pins depend on the
    // machine.
    const QString before = VarToStr(3.5);
    {
        TFormatSettingsPin pin(CommaLocale());
        EXPECT_EQ(VarToStr(3.5), QStringLiteral("3,5"));
        {
            // Pins nest: when this one goes out of scope, the settings of the enclosing pin come
            // back, not those from the start.
            TFormatSettingsPin inner(DotLocale());
            EXPECT_EQ(VarToStr(3.5), QStringLiteral("3.5"));
        }
        EXPECT_EQ(VarToStr(3.5), QStringLiteral("3,5"));
    }
    EXPECT_EQ(VarToStr(3.5), before);

    // Readers on other threads always see one whole settings object.
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0}, reads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const QString text = FormatFloat(QStringLiteral("#,##0.0"), 1234.5);
                // The text uses both separators. A reader that caught half of one settings object
                // and half of another would produce a mix such as "1,234,5". The settings outside
                // the pins can be seen as well, between two rounds, so they too have to give one
                // of these two forms.
                if (text != QStringLiteral("1,234.5") && text != QStringLiteral("1.234,5"))
                    ++bad;
                ++reads;
            }
        });
    }
    // Runs for at least 200 changes and goes on until 100 readings have been made, so that threads
    // which start late still read while the settings are changing.
    for (int i = 0; i < 200 || reads.load() < 100; ++i) {
        TFormatSettingsPin pin(i % 2 ? DotLocale() : CommaLocale());
        std::this_thread::yield();
    }
    // Must come before the joins, since the readers loop until they see it and the joins would
    // otherwise wait forever.
    stop = true;
    for (auto &r : readers)
        r.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST(FormatSettings, TakenFromQtLocales)
{
    const TFormatSettings de = TFormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.DecimalSeparator, QLatin1Char(','));
    EXPECT_EQ(de.ThousandSeparator, QLatin1Char('.'));
    EXPECT_EQ(de.DateSeparator, QLatin1Char('.'));
    EXPECT_EQ(de.TimeSeparator, QLatin1Char(':'));
    // The month names count from 0, so index 2 is March. The day names start with Sunday, unlike
    // Qt's own numbering, in which Monday is 1 and Sunday 7.
    EXPECT_EQ(de.LongMonthNames[2], QString::fromUtf8("März"));
    EXPECT_EQ(de.LongDayNames[0], QStringLiteral("Sonntag"));
    // Only the day and month are compared, so it makes no difference whether the short format
    // writes the year with two digits or four.
    EXPECT_EQ(FormatDateTime(de.ShortDateFormat, EncodeDate(2024, 3, 5), de).left(6), QStringLiteral("05.03."));
    TDateTime read;
    EXPECT_TRUE(TryStrToDate(u"05.03.2024", read, de));
    EXPECT_EQ(read, EncodeDate(2024, 3, 5));

    const TFormatSettings us = TFormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.DecimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(us.DateSeparator, QLatin1Char('/'));
    // The order of day and month comes from the settings: the same date was "05.03.2024" above.
    // Single digits without a leading zero are accepted.
    EXPECT_TRUE(TryStrToDate(u"3/5/2024", read, us));
    EXPECT_EQ(read, EncodeDate(2024, 3, 5)); // month first
    EXPECT_EQ(FormatDateTime(us.ShortTimeFormat, EncodeTime(14, 7, 0, 0), us), QStringLiteral("2:07 PM"));

    // In the pattern, "m" is the month and "n" the minute, where Qt tells them apart by case. The
    // separators between date parts become "/", whatever character Qt had, so "-" and "." give the
    // same pattern. Single quotes turn into double ones, AP into ampm, and the time zone "t" is
    // dropped together with the blank before it.
    struct { const char *qt; const char *pattern; } formats[] = {
        {"dd.MM.yyyy", "dd/mm/yyyy"},
        {"HH:mm:ss", "hh:nn:ss"},
        {"h:mm AP", "h:nn ampm"},
        {"dddd, d. MMMM yyyy", "dddd, d. mmmm yyyy"},
        {"yyyy-MM-dd 'at' HH:mm t", "yyyy/mm/dd \"at\" hh:nn"},
    };
    for (const auto &f : formats) {
        // Declared inside the loop, so each format starts with null characters and nothing carries
        // over from the one before.
        QChar dateSep, timeSep;
        EXPECT_EQ(QtFormatToPattern(QString::fromUtf8(f.qt), &dateSep, &timeSep), QString::fromUtf8(f.pattern)) << f.qt;
    }
}
