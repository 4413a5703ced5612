#pragma once
// Date-times as the run-time counts them: days since 1899-12-30 00:00 in a double, the time of
// day in the fraction (0.5 = noon). Before that day the fraction still counts forward from
// midnight: -1.25 is 1899-12-29 06:00. Values are local time without a time zone.
//
// Date and time patterns (FormatDateTime, the settings' formats), letters in any case:
//   d dd        day without / with a leading zero      ddd dddd   short / long day name
//   ddddd       the short date format                  dddddd     the long date format
//   m mm        month (minutes right after h or hh)    mmm mmmm   short / long month name
//   yy yyyy     two- / four-digit year
//   h hh        hour (12-hour when an am/pm marker is in the pattern)
//   n nn        minute          s ss    second          z zzz   millisecond
//   t tt        the short / long time format           c       short date, then long time
//                                                              unless the time is midnight
//   am/pm a/p   the marker in the case written          ampm    the settings' AM/PM texts
//   /  :        the settings' date / time separator     '...' "..."  literal text
// Any other character is copied.
#include "FormatSettings.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringView>

struct TDateTime
{
    double Value = 0;

    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double days) : Value(days) {}

    friend constexpr bool operator==(TDateTime a, TDateTime b) { return a.Value == b.Value; }
    friend constexpr bool operator!=(TDateTime a, TDateTime b) { return a.Value != b.Value; }
    friend constexpr bool operator<(TDateTime a, TDateTime b) { return a.Value < b.Value; }
};
Q_DECLARE_METATYPE(TDateTime)

constexpr double kHoursPerDay = 24;
constexpr qint64 kMSecsPerDay = 86400000;

// Encoding fails (EConvertError "Invalid argument to date encode" / "... time encode") for
// days that do not exist and times outside 00:00:00.000 to 23:59:59.999.
bool TryEncodeDate(int year, int month, int day, TDateTime &result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
// Whether the routines below can take value apart: finite and within about a million years
// (1e9 days) of 1899-12-30; any other value decodes as 1899-12-30 00:00.
bool IsDecodable(TDateTime value);
void DecodeDate(TDateTime value, int &year, int &month, int &day);
void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);
TDateTime DateOf(TDateTime value); // midnight of the day
TDateTime TimeOf(TDateTime value); // the time of day alone (date 1899-12-30)

TDateTime Now();
TDateTime Today();
TDateTime CurrentTime();

// The date and time of day of value (whatever its zone: the clock time it shows).
TDateTime DateTimeFromQDateTime(const QDateTime &value);
// The moment the local clock shows value. A time in the hour the clock skips when summer time
// begins (shown on no day) is taken as standard time, so it lands the skipped length later on the
// clock (02:30 becomes 03:30): the result is valid for every valid value.
QDateTime DateTimeToQDateTime(TDateTime value);
// Value's clock time alone, held in a zone without transitions (UTC) so that every value keeps it,
// one in the skipped hour too: for texts and for whoever takes only the date and the time of day.
// Not a moment of the local clock.
QDateTime DateTimeToWallClock(TDateTime value);

QString FormatDateTime(const QString &pattern, TDateTime value, const TFormatSettings &settings = FormatSettings());
QString DateToStr(TDateTime value, const TFormatSettings &settings = FormatSettings());     // short date
QString TimeToStr(TDateTime value, const TFormatSettings &settings = FormatSettings());     // long time
// Short date and long time; the time is left out at midnight, the date when it is 1899-12-30
// (a pure time of day).
QString DateTimeToStr(TDateTime value, const TFormatSettings &settings = FormatSettings());

// Reading follows the order of day, month and year in the short date format and the settings'
// separators: two or three numbers split by the date separator (a missing year is this year,
// a year of one or two digits is placed within TwoDigitYearCenturyWindow years of today);
// a time is hour and minute, optional seconds and milliseconds (after "." or the decimal
// separator), then an optional AM/PM marker (a bare hour is accepted with a marker). Blanks
// around the text are ignored.
bool TryStrToDate(QStringView text, TDateTime &value, const TFormatSettings &settings = FormatSettings());
bool TryStrToTime(QStringView text, TDateTime &value, const TFormatSettings &settings = FormatSettings());
// A date, a time, or a date followed by blanks and a time.
bool TryStrToDateTime(QStringView text, TDateTime &value, const TFormatSettings &settings = FormatSettings());
TDateTime StrToDate(const QString &text, const TFormatSettings &settings = FormatSettings());
TDateTime StrToTime(const QString &text, const TFormatSettings &settings = FormatSettings());
TDateTime StrToDateTime(const QString &text, const TFormatSettings &settings = FormatSettings());
