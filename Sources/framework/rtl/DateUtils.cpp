/*
 * Converts between a day-count double, calendar and clock fields, and text. Decoding goes through
 * Split, which rounds to the millisecond, so the date and the time taken from one value agree;
 * CivilFromDays then turns the day number into year, month and day. Formatting fills a TFormatter
 * with those fields and walks the pattern, descending into the settings' own formats. Reading
 * moves a TScanner over the text and ends in the same range checks that encoding uses. The Try
 * functions write their result only on success, while the plain ones throw EConvertError instead.
 */
#include "DateUtils.h"

#include "Exception.h"

#include <cmath>

bool IsDecodable(TDateTime value)
{
    // The bound keeps Split's arithmetic in range: 1e9 days are 8.64e16 milliseconds, which a
    // qint64 holds, and the decoded year fits an int.
    return std::isfinite(value.Value) && std::fabs(value.Value) <= 1e9;
}

namespace {

// 1899-12-30 counted from 1970-01-01.
constexpr qint64 kEpochShift = -25569;

// Days since 1970-01-01 of a civil date (proleptic Gregorian), and back.
qint64 DaysFromCivil(qint64 y, int m, int d)
{
    // January and February count as the last months of the year before, so the leap day falls at
    // the very end of the counted year and shifts no other month.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are moved down first to get the floor; yoe
    // then stays within 0 to 399.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    // Day of the year counted from 1 March. Five months from March on hold 153 days, and the
    // integer division spreads them: April gives (153 + 2) / 5 = 31, the length of March.
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1899-12-30 this is 4 * 146097 + 109511 - 719468 = -25569, the value of kEpochShift.
    return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil, using the same 400-year eras and years that begin in March.
void CivilFromDays(qint64 z, int &year, int &month, int &day)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last term holds back the final day of an
    // era: 146096 becomes 146096 - 100 + 4 - 1 = 145999, which gives year 399 and not 400.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = yoe + era * 400;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    // mp counts from March = 0, so 10 and 11 are January and February, which belong to the next
    // calendar year; the line below adds that year back.
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(y + (month <= 2));
}

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The month must be 1 to 12, because it indexes the table unchecked.
int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Whole days and milliseconds of the day of a value.
void Split(TDateTime value, qint64 &days, qint64 &msec)
{
    const double v = value.Value;
    if (!IsDecodable(value)) {
        days = 0;
        msec = 0;
        return;
    }
    // The whole value is rounded before it is divided, so a time within half a millisecond of
    // midnight carries into the next day and never shows as 24:00.
    if (v >= 0) {
        const qint64 total = std::llround(v * double(kMSecsPerDay));
        days = total / kMSecsPerDay;
        msec = total % kMSecsPerDay;
        return;
    }
    // Below zero the whole part and the fraction are taken apart, as the fraction counts forward
    // from midnight: -1.25 gives day -1 and 0.25 * 86400000 = 21600000 ms, 06:00.
    days = qint64(std::trunc(v));
    msec = std::llround(std::fabs(v - double(days)) * double(kMSecsPerDay));
    if (msec >= kMSecsPerDay) {
        msec -= kMSecsPerDay;
        --days;
    }
}

// Joins a whole day and a fraction of a day. Before day 0 the time is subtracted to move away from
// zero: day -1 with 0.25 gives -1.25, which Split takes apart again.
TDateTime Combine(double date, double time)
{
    return TDateTime(date < 0 ? date - time : date + time);
}

QString Pad(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// --- formatting ----------------------------------------------------------------------------

struct TFormatter
{
    // Held by reference, so the settings must outlive the formatter; FormatDateTime uses it only
    // within one call.
    const TFormatSettings &s;
    // weekDay is 0 for Sunday, one less than DayOfWeek returns, because it indexes the day name
    // arrays.
    int year, month, day, hour, minute, second, msec, weekDay;
    bool timeIsZero;

    // Writes one pattern to out. Specifiers that stand for a settings format call this again with
    // depth + 1 and write nothing from depth 2 on, so a format that refers to itself still ends.
    void Append(QString &out, QStringView pattern, int depth) const
    {
        // Looked up over the whole pattern in advance, since the marker usually follows the hour
        // it changes. Each nested format decides this for itself.
        const bool twelveHour = pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
                                || pattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive)
                                || pattern.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
        QChar lastSpecifier;
        const qsizetype n = pattern.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = pattern[i];
            const QChar lower = c.toLower();
            qsizetype run = 1;
            // Letters of either case form one run, so "Mm" is the same as "mm".
            while (i + run < n && pattern[i + run].toLower() == lower)
                ++run;
            switch (lower.unicode()) {
            case '"':
            case '\'': {
                // A quote that is not closed takes the rest of the pattern as literal text. The
                // continue skips the end of the loop, so quoted text between an hour and an "m"
                // leaves the "m" meaning minutes.
                qsizetype j = i + 1;
                while (j < n && pattern[j] != c)
                    ++j;
                out += pattern.mid(i + 1, j - i - 1);
                i = j + 1;
                continue;
            }
            case 'c':
                if (depth < 2) {
                    Append(out, s.ShortDateFormat, depth + 1);
                    if (!timeIsZero) {
                        out += QLatin1Char(' ');
                        Append(out, s.LongTimeFormat, depth + 1);
                    }
                }
                run = 1;
                break;
            case 'd':
                switch (run) {
                case 1: out += QString::number(day); break;
                case 2: out += Pad(day, 2); break;
                case 3: out += s.ShortDayNames[size_t(weekDay)]; break;
                case 4: out += s.LongDayNames[size_t(weekDay)]; break;
                case 5: if (depth < 2) Append(out, s.ShortDateFormat, depth + 1); break;
                // A longer run is cut to six letters and the rest is read as a new specifier:
                // seven "d" give the long date, then the day number.
                default: run = 6; if (depth < 2) Append(out, s.LongDateFormat, depth + 1); break;
                }
                break;
            case 'm':
                // One or two "m" are minutes while the last specifier letter was "h". Separators
                // do not reset that, so "hh:mm" works, but a second "mm" after it is the month
                // again, as is a run of three or more.
                if (lastSpecifier == QLatin1Char('h') && run <= 2) {
                    out += run == 1 ? QString::number(minute) : Pad(minute, 2);
                } else {
                    switch (run) {
                    case 1: out += QString::number(month); break;
                    case 2: out += Pad(month, 2); break;
                    case 3: out += s.ShortMonthNames[size_t(month - 1)]; break;
                    default: run = 4; out += s.LongMonthNames[size_t(month - 1)]; break;
                    }
                }
                break;
            case 'y':
                out += run <= 2 ? Pad(year % 100, 2) : Pad(year, 4);
                break;
            case 'h': {
                run = std::min<qsizetype>(run, 2);
                int h = hour;
                if (twelveHour) {
                    // Hours 0 and 12 both show as 12, and 13 shows as 1.
                    h = hour % 12;
                    if (h == 0)
                        h = 12;
                }
                out += run == 1 ? QString::number(h) : Pad(h, 2);
                break;
            }
            case 'n':
                run = std::min<qsizetype>(run, 2);
                out += run == 1 ? QString::number(minute) : Pad(minute, 2);
                break;
            case 's':
                run = std::min<qsizetype>(run, 2);
                out += run == 1 ? QString::number(second) : Pad(second, 2);
                break;
            case 'z':
                run = run >= 3 ? 3 : 1;
                out += run == 1 ? QString::number(msec) : Pad(msec, 3);
                break;
            case 't':
                run = std::min<qsizetype>(run, 2);
                if (depth < 2)
                    Append(out, run == 1 ? s.ShortTimeFormat : s.LongTimeFormat, depth + 1);
                break;
            case 'a':
                if (pattern.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
                    // The marker is cut from the pattern itself, which keeps the case it was
                    // written in: the first two characters before noon, the two after the slash
                    // from noon on.
                    const QStringView marker = pattern.mid(hour < 12 ? i : i + 3, 2);
                    out += marker;
                    run = 5;
                } else if (pattern.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
                    out += pattern[hour < 12 ? i : i + 2];
                    run = 3;
                } else if (pattern.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
                    out += hour < 12 ? s.TimeAMString : s.TimePMString;
                    run = 4;
                } else {
                    // An "a" that starts no marker is copied as it stands.
                    out += c;
                    run = 1;
                }
                break;
            case '/':
                out += s.DateSeparator;
                run = 1;
                break;
            case ':':
                out += s.TimeSeparator;
                run = 1;
                break;
            default:
                out += pattern.mid(i, run);
                break;
            }
            // "a" is left out so that a marker between hour and minutes does not turn the minutes
            // into a month. Other letters count, copied ones too.
            if (lower.isLetter() && lower != QLatin1Char('a'))
                lastSpecifier = lower;
            // Each case has set run to the number of characters it used, which may be less or more
            // than the run found.
            i += run;
        }
    }
};

// --- reading -------------------------------------------------------------------------------

struct TScanner
{
    QStringView text;
    qsizetype pos = 0;

    void SkipBlanks()
    {
        while (pos < text.size() && text[pos] == QLatin1Char(' '))
            ++pos;
    }
    bool AtEnd() const { return pos >= text.size(); }
    // Moves on only when the character matches, so callers can try one alternative after another.
    bool Take(QChar c)
    {
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    // Up to 'maxDigits' decimal digits; digits counts them.
    bool Number(int &value, int &digits, int maxDigits = 9)
    {
        value = 0;
        digits = 0;
        // The default limit of nine digits keeps the value within an int; further digits stay
        // unread for the caller to trip over.
        while (pos < text.size() && digits < maxDigits && text[pos].unicode() >= '0' && text[pos].unicode() <= '9') {
            value = value * 10 + (text[pos].unicode() - '0');
            ++pos;
            ++digits;
        }
        return digits > 0;
    }
    bool TakeWord(const QString &word)
    {
        // An empty word never matches; otherwise an empty AM or PM text in the settings would be
        // found in every time.
        if (word.isEmpty() || text.mid(pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        pos += word.size();
        return true;
    }
};

enum class TDateOrder { DMY, MDY, YMD };

// The first "d", "m" or "y" in the format decides: "dd.MM.yyyy" gives DMY. Without such a letter
// the order is MDY.
TDateOrder OrderOf(const QString &shortDateFormat)
{
    for (QChar c : shortDateFormat) {
        switch (c.toLower().unicode()) {
        case 'd': return TDateOrder::DMY;
        case 'm': return TDateOrder::MDY;
        case 'y': return TDateOrder::YMD;
        default: break;
        }
    }
    return TDateOrder::MDY;
}

// Reads a date at the scanner's position and leaves what follows to the caller. On failure value
// is untouched, but the scanner may have moved.
bool ScanDate(TScanner &sc, TDateTime &value, const TFormatSettings &s)
{
    sc.SkipBlanks();
    int n[3], digits[3];
    int count = 0;
    if (!sc.Number(n[0], digits[0]))
        return false;
    count = 1;
    // A separator after the first or second number must be followed by another number, or the text
    // is no date.
    while (count < 3 && sc.Take(s.DateSeparator)) {
        if (!sc.Number(n[count], digits[count]))
            return false;
        ++count;
    }
    if (count < 2)
        return false;
    int year, month, day, yearDigits;
    int currentYear, m0, d0;
    DecodeDate(Today(), currentYear, m0, d0);
    const TDateOrder order = OrderOf(s.ShortDateFormat);
    // With two numbers the year is the current one, and only DMY puts the day first. Giving
    // yearDigits as 4 keeps the century step below away from it.
    if (count == 2) {
        year = currentYear;
        yearDigits = 4;
        if (order == TDateOrder::DMY)
            day = n[0], month = n[1];
        else
            month = n[0], day = n[1];
    } else {
        switch (order) {
        case TDateOrder::DMY: day = n[0], month = n[1], year = n[2], yearDigits = digits[2]; break;
        case TDateOrder::MDY: month = n[0], day = n[1], year = n[2], yearDigits = digits[2]; break;
        default: year = n[0], month = n[1], day = n[2], yearDigits = digits[0]; break;
        }
    }
    // The digit count matters as well as the value: "0050" stays the year 50. With a window of 50
    // in 2024, base is 1974, so 80 becomes 1980, while 30 becomes 1930, lies before base and moves
    // to 2030.
    if (year <= 99 && yearDigits <= 2) {
        const int base = currentYear - s.TwoDigitYearCenturyWindow;
        year += base / 100 * 100;
        if (s.TwoDigitYearCenturyWindow > 0 && year < base)
            year += 100;
    }
    // A separator right after the last number ("31.12.2024." in a "." locale) is accepted.
    sc.Take(s.DateSeparator);
    // Days that do not exist, such as 31 April, are refused here.
    return TryEncodeDate(year, month, day, value);
}

bool ScanTime(TScanner &sc, TDateTime &value, const TFormatSettings &s)
{
    sc.SkipBlanks();
    int hour = 0, minute = 0, second = 0, msec = 0, digits;
    // At most two digits are read, so "1230" leaves "30" behind and fails as a bare hour without a
    // marker.
    if (!sc.Number(hour, digits, 2))
        return false;
    bool hasMinute = false;
    if (sc.Take(s.TimeSeparator)) {
        if (!sc.Number(minute, digits, 2))
            return false;
        hasMinute = true;
        if (sc.Take(s.TimeSeparator)) {
            if (!sc.Number(second, digits, 2))
                return false;
            if (sc.Take(QLatin1Char('.')) || sc.Take(s.DecimalSeparator)) {
                if (!sc.Number(msec, digits, 3))
                    return false;
                // The digits are a decimal fraction of a second, so short ones are scaled up: ".5"
                // is 500 ms and ".05" is 50 ms.
                for (; digits < 3; ++digits)
                    msec *= 10;
            }
        }
    }
    sc.SkipBlanks();
    int marker = 0; // 1 am, 2 pm
    // "AM" is tried before "A", which would match too and leave the "M" unread.
    if (sc.TakeWord(s.TimeAMString) || sc.TakeWord(QStringLiteral("AM")) || sc.TakeWord(QStringLiteral("A")))
        marker = 1;
    else if (sc.TakeWord(s.TimePMString) || sc.TakeWord(QStringLiteral("PM")) || sc.TakeWord(QStringLiteral("P")))
        marker = 2;
    // A bare number is too vague for a time: "3" is refused, "3 PM" is accepted.
    if (!hasMinute && marker == 0)
        return false;
    // With a marker only hours 1 to 12 are valid. 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes
    // 15.
    if (marker != 0) {
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + (marker == 2 ? 12 : 0);
    }
    return TryEncodeTime(hour, minute, second, msec, value);
}

[[noreturn]] void NotValid(const QString &text, const char *what)
{
    throw EConvertError(QLatin1Char('\'') + text + QLatin1String("' is not a valid ") + QLatin1String(what));
}

} // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime &result)
{
    // The month is checked before DaysInMonth runs, as that uses it as an index.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    result = TDateTime(double(DaysFromCivil(year, month, day) - kEpochShift));
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    result = TDateTime(double(((hour * 60 + minute) * 60 + second) * 1000 + msec) / double(kMSecsPerDay));
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return result;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime result;
    if (!TryEncodeTime(hour, minute, second, msec, result))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return result;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    // Combine is needed because a plain sum would give the wrong time of day for dates before
    // 1899-12-30.
    return Combine(EncodeDate(year, month, day).Value, EncodeTime(hour, minute, second, msec).Value);
}

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    qint64 days, msec;
    Split(value, days, msec);
    // Split counts days from 1899-12-30 and CivilFromDays from 1970-01-01, hence the shift.
    CivilFromDays(days + kEpochShift, year, month, day);
}

void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec)
{
    qint64 days, ms;
    Split(value, days, ms);
    msec = int(ms % 1000);
    ms /= 1000;
    second = int(ms % 60);
    ms /= 60;
    minute = int(ms % 60);
    hour = int(ms / 60);
}

// The remainder is taken twice because it is negative for early days: day -8 gives -2, then 5, and
// so 6, Friday, the same as day -1.
int DayOfWeek(TDateTime value)
{
    qint64 days, msec;
    Split(value, days, msec);
    // 1899-12-30 was a Saturday (7).
    return int(((days + 6) % 7 + 7) % 7) + 1;
}

TDateTime DateOf(TDateTime value)
{
    qint64 days, msec;
    Split(value, days, msec);
    return TDateTime(double(days));
}

// The result is never negative, even for a day before 1899-12-30: -1.25 gives 0.25.
TDateTime TimeOf(TDateTime value)
{
    qint64 days, msec;
    Split(value, days, msec);
    return TDateTime(double(msec) / double(kMSecsPerDay));
}

TDateTime Now()
{
    return DateTimeFromQDateTime(QDateTime::currentDateTime());
}

TDateTime Today()
{
    return DateOf(Now());
}

TDateTime CurrentTime()
{
    return TimeOf(Now());
}

TDateTime DateTimeFromQDateTime(const QDateTime &value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    TDateTime d, t;
    // An invalid date, or a year outside 1 to 9999, gives the zero value.
    if (!TryEncodeDate(date.year(), date.month(), date.day(), d))
        return TDateTime();
    // The result is not checked: if the time is invalid, t stays 0 and the value is midnight of
    // the day.
    TryEncodeTime(time.hour(), time.minute(), time.second(), time.msec(), t);
    return Combine(d.Value, t.Value);
}

QDateTime DateTimeToWallClock(TDateTime value)
{
    int y, m, d, h, n, s, z;
    DecodeDate(value, y, m, d);
    DecodeTime(value, h, n, s, z);
    return QDateTime(QDate(y, m, d), QTime(h, n, s, z), Qt::UTC);
}

QDateTime DateTimeToQDateTime(TDateTime value)
{
    const QDateTime clock = DateTimeToWallClock(value);
    QDateTime local(clock.date(), clock.time());
    if (local.isValid() || !clock.isValid())
        return local;
    // skipped by the clock: the offset in force before the change (a day earlier) places it
    const int before = QDateTime(clock.date().addDays(-1), clock.time()).offsetFromUtc();
    // clock is held as UTC, so taking off the earlier offset gives the real moment: 02:30 at one
    // hour ahead of UTC is 01:30 UTC, which the clock, by then two hours ahead, shows as 03:30.
    return QDateTime::fromMSecsSinceEpoch(clock.toMSecsSinceEpoch() - qint64(before) * 1000, Qt::LocalTime);
}

QString FormatDateTime(const QString &pattern, TDateTime value, const TFormatSettings &settings)
{
    qint64 days, msec;
    Split(value, days, msec);
    // Midnight is judged after rounding to milliseconds, so a tiny leftover fraction does not
    // bring the time into the text.
    TFormatter f{settings, 0, 0, 0, 0, 0, 0, 0, 0, msec == 0};
    CivilFromDays(days + kEpochShift, f.year, f.month, f.day);
    DecodeTime(value, f.hour, f.minute, f.second, f.msec);
    f.weekDay = DayOfWeek(value) - 1;
    QString out;
    out.reserve(pattern.size() + 8);
    // An empty pattern is formatted as "c".
    f.Append(out, pattern.isEmpty() ? QStringView(u"c") : QStringView(pattern), 0);
    return out;
}

QString DateToStr(TDateTime value, const TFormatSettings &settings)
{
    return FormatDateTime(settings.ShortDateFormat, value, settings);
}

QString TimeToStr(TDateTime value, const TFormatSettings &settings)
{
    return FormatDateTime(settings.LongTimeFormat, value, settings);
}

QString DateTimeToStr(TDateTime value, const TFormatSettings &settings)
{
    qint64 days, msec;
    Split(value, days, msec);
    // The zero value itself has no time to show and goes on to "c", which writes its date.
    if (days == 0 && msec != 0)
        return TimeToStr(value, settings);
    return FormatDateTime(QStringLiteral("c"), value, settings);
}

bool TryStrToDate(QStringView text, TDateTime &value, const TFormatSettings &settings)
{
    TScanner sc{text};
    TDateTime result;
    if (!ScanDate(sc, result, settings))
        return false;
    sc.SkipBlanks();
    if (!sc.AtEnd())
        return false;
    // Assigned only once the whole text has been used up, so a failed call leaves the caller's
    // value alone.
    value = result;
    return true;
}

bool TryStrToTime(QStringView text, TDateTime &value, const TFormatSettings &settings)
{
    TScanner sc{text};
    TDateTime result;
    if (!ScanTime(sc, result, settings))
        return false;
    sc.SkipBlanks();
    if (!sc.AtEnd())
        return false;
    value = result;
    return true;
}

bool TryStrToDateTime(QStringView text, TDateTime &value, const TFormatSettings &settings)
{
    TScanner sc{text};
    TDateTime date;
    // A date is tried first. With "." as both separators and the day first, "10.11" is therefore
    // 10 November, while "12.30" has no month 30 and is read again from the start as a time.
    if (ScanDate(sc, date, settings)) {
        sc.SkipBlanks();
        if (sc.AtEnd()) {
            value = date;
            return true;
        }
        TDateTime time;
        // Once a date has been read, the rest must be a time; there is no second try.
        if (!ScanTime(sc, time, settings))
            return false;
        sc.SkipBlanks();
        if (!sc.AtEnd())
            return false;
        value = Combine(date.Value, time.Value);
        return true;
    }
    return TryStrToTime(text, value, settings);
}

TDateTime StrToDate(const QString &text, const TFormatSettings &settings)
{
    TDateTime value;
    if (!TryStrToDate(text, value, settings))
        NotValid(text, "date");
    return value;
}

TDateTime StrToTime(const QString &text, const TFormatSettings &settings)
{
    TDateTime value;
    if (!TryStrToTime(text, value, settings))
        NotValid(text, "time");
    return value;
}

TDateTime StrToDateTime(const QString &text, const TFormatSettings &settings)
{
    TDateTime value;
    if (!TryStrToDateTime(text, value, settings))
        NotValid(text, "date and time");
    return value;
}
