// Date-times as days since 1899-12-30: encoding, patterns and reading under two pinned locales.
#include "DateUtils.h"
#include "Exception.h"
#include "PinnedLocales.h"

#include <gtest/gtest.h>

// The whole part of a value counts days and the fraction is the time of day. The count passes
// through 31 December 1899 as day 1, so 1 January 1900 is day 2.
TEST(DateUtils, DaysCountFrom30December1899)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30).Value, 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1).Value, 2);
    EXPECT_EQ(EncodeDate(2024, 1, 2).Value, 45293);
    EXPECT_EQ(EncodeDate(1899, 12, 29).Value, -1);
    EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0).Value, 0.5);
    // The fraction runs forward within its day even when the day is negative: -1.25 is day -1, 29
    // December, at a quarter past its midnight, 06:00. Plain subtraction from day zero would give
    // 28 December at 18:00.
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0).Value, -1.25);

    int y, m, d, h, n, s, z;
    DecodeDate(TDateTime(-1.25), y, m, d);
    DecodeTime(TDateTime(-1.25), h, n, s, z);
    EXPECT_EQ(QDate(y, m, d), QDate(1899, 12, 29));
    EXPECT_EQ(QTime(h, n, s, z), QTime(6, 0));
    // The missing billionth of a day is about 0.09 milliseconds, too little to show, so the time
    // rounds up to midnight. The date has to carry with it, from day 45657 to 45658.
    DecodeDate(TDateTime(45657.999999999), y, m, d); // rounds to the next midnight
    EXPECT_EQ(QDate(y, m, d), QDate(2025, 1, 1));

    // Weekdays are numbered from 1 for Sunday to 7 for Saturday.
    EXPECT_EQ(DayOfWeek(TDateTime(0)), 7);      // a Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 1)), 2); // a Monday
    EXPECT_EQ(DateOf(TDateTime(45293.75)).Value, 45293);
    EXPECT_DOUBLE_EQ(TimeOf(TDateTime(45293.75)).Value, 0.75);

    TDateTime out;
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, out));
    EXPECT_TRUE(TryEncodeDate(2024, 2, 29, out));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, out));
    EXPECT_THROW(EncodeDate(2024, 13, 1), EConvertError);

    // A millisecond is about 1.16e-8 of a day, which a double holds only approximately, so the way
    // back must round to the nearest millisecond for the two moments to be equal.
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9, 123));
    EXPECT_EQ(DateTimeToQDateTime(DateTimeFromQDateTime(moment)), moment);
}

TEST(DateUtils, PatternsUnderBothLocales)
{
    // The single-digit day and month, the afternoon hour and the 45 milliseconds make padding and
    // the 12-hour clock visible.
    const TDateTime t = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    // A slash in a pattern stands for the locale's date separator, so "d/m/yy" gives 5.3.24 under
    // the comma locale, while quoted text is copied as it is. An am/pm marker turns the hour
    // before it to the 12-hour clock: 14 becomes 2.
    struct { const char *pattern; const char *dot; const char *comma; } cases[] = {
        {"c", "05/03/2024 14:07:09", "05.03.2024 14:07:09"},
        {"dd.mm.yyyy dddd", "05.03.2024 Tuesday", "05.03.2024 Dienstag"},
        {"d/m/yy", "5/3/24", "5.3.24"},
        {"ddd, mmm d", "Tue, Mar 5", "Di, Mär 5"},
        {"ddddd", "05/03/2024", "05.03.2024"},
        {"dddddd", "Tuesday, 5 March 2024", "Dienstag, 5. März 2024"},
        {" hh.mm.zzz ", " 14.07.045 ", " 14.07.045 "},      // "mm" after "hh" is minutes
        {"hh:mm:ss", "14:07:09", "14:07:09"},
        {"h:nn am/pm", "2:07 pm", "2:07 pm"},
        {"h:nn AMPM", "2:07 PM", "2:07 PM"},
        {"h a/p", "2 p", "2 p"},
        {"t|tt", "14:07|14:07:09", "14:07|14:07:09"},
        {"yyyy-mm-dd'T'hh:nn:ss.zzz", "2024-03-05T14:07:09.045", "2024-03-05T14:07:09.045"},
        {"\"Day\" d", "Day 5", "Day 5"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.pattern), t, DotLocale()), QString::fromUtf8(c.dot)) << c.pattern;
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.pattern), t, CommaLocale()), QString::fromUtf8(c.comma)) << c.pattern;
    }
    // Hour 0 is written as 12 on the 12-hour clock.
    EXPECT_EQ(FormatDateTime(QStringLiteral("h:nn am/pm"), EncodeTime(0, 30, 0, 0), DotLocale()), QStringLiteral("12:30 am"));

    // The general text leaves out a midnight time, and the date of a pure time of day.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 12, 31), CommaLocale()), QStringLiteral("31.12.2024"));
    EXPECT_EQ(DateTimeToStr(EncodeTime(12, 30, 0, 0), CommaLocale()), QStringLiteral("12:30:00"));
    // Day zero at midnight meets both omissions at once; the date is then kept, so the text is
    // never empty.
    EXPECT_EQ(DateTimeToStr(TDateTime(0), DotLocale()), QStringLiteral("30/12/1899"));
    EXPECT_EQ(DateToStr(t, DotLocale()), QStringLiteral("05/03/2024"));
    EXPECT_EQ(TimeToStr(t, DotLocale()), QStringLiteral("14:07:09"));
}

TEST(DateUtils, ReadingFollowsTheShortDateOrderAndSeparators)
{
    // A date without a year takes the current one, so the "24.12" row needs it from the clock.
    int thisYear, m, d;
    DecodeDate(Today(), thisYear, m, d);
    struct { const char *text; bool dotOk; bool commaOk; QDate date; } dates[] = {
        {"31/12/2024", true, false, QDate(2024, 12, 31)},
        {"31.12.2024", false, true, QDate(2024, 12, 31)},
        {" 1.2.2024 ", false, true, QDate(2024, 2, 1)},
        {"31.12.24", false, true, QDate(2024, 12, 31)},
        {"24.12", false, true, QDate(thisYear, 12, 24)},
        {"29.02.2023", false, false, QDate()},
        {"13.13.2024", false, false, QDate()},
        {"yesterday", false, false, QDate()},
        {"31.12.2024 x", false, false, QDate()},
        {"", false, false, QDate()},
    };
    for (const auto &c : dates) {
        TDateTime v;
        EXPECT_EQ(TryStrToDate(QString::fromUtf8(c.text), v, DotLocale()), c.dotOk) << c.text;
        EXPECT_EQ(TryStrToDate(QString::fromUtf8(c.text), v, CommaLocale()), c.commaOk) << c.text;
        // Both reads share v. For "31/12/2024" the comma read fails after the dot read succeeded,
        // so this check also relies on a failed read leaving v alone.
        if (c.commaOk || c.dotOk)
            EXPECT_EQ(DateTimeToQDateTime(v).date(), c.date) << c.text;
    }
    // Only the short date pattern changes here, which shows that the field order comes from it:
    // 2024/3/5 is now read year first.
    TFormatSettings ymd = DotLocale();
    ymd.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    TDateTime v;
    ASSERT_TRUE(TryStrToDate(u"2024/3/5", v, ymd));
    EXPECT_EQ(DateTimeToQDateTime(v).date(), QDate(2024, 3, 5));

    // An hour alone is no time unless an am/pm marker follows, and with a marker it must fit the
    // 12-hour clock: "1 pm" is 13:00, "13 pm" is refused.
    struct { const char *text; bool ok; QTime time; } times[] = {
        {"12:30", true, QTime(12, 30)},
        {"12:30:45", true, QTime(12, 30, 45)},
        {"12:30:45.5", true, QTime(12, 30, 45, 500)},
        {"1 pm", true, QTime(13, 0)},
        {"12:15 AM", true, QTime(0, 15)},
        {"24:00", false, QTime()},
        {"12", false, QTime()},
        {"12:60", false, QTime()},
        {"13 pm", false, QTime()},
    };
    for (const auto &c : times) {
        EXPECT_EQ(TryStrToTime(QString::fromUtf8(c.text), v, DotLocale()), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(DateTimeToQDateTime(v).time(), c.time) << c.text;
    }

    ASSERT_TRUE(TryStrToDateTime(u"31.12.2024 12:30", v, CommaLocale()));
    EXPECT_EQ(DateTimeToQDateTime(v), QDateTime(QDate(2024, 12, 31), QTime(12, 30)));
    // A time without a date falls on day zero, so 06:00 is exactly 0.25.
    ASSERT_TRUE(TryStrToDateTime(u"06:00", v, CommaLocale()));
    EXPECT_DOUBLE_EQ(v.Value, 0.25);

    // The exception is caught by hand because its message, which quotes the rejected text, is
    // checked too.
    try {
        StrToDate(QStringLiteral("yesterday"), CommaLocale());
        ADD_FAILURE();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'yesterday' is not a valid date"));
    }
    EXPECT_THROW(StrToTime(QStringLiteral("noon"), CommaLocale()), EConvertError);
}
