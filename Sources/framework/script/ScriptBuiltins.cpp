// The built-in routines. Each takes its arguments by position; `var` arguments arrive as the
// caller's storage. Conversions and formatting are the run-time library's (Variants.h, NumberFormat.h,
// DateUtils.h).
#include "ScriptBuiltins.h"
#include "DateUtils.h"
#include "NumberFormat.h"
#include "Variants.h"
#include "ScriptEnginePrivate.h"
#include "ScriptError.h"
#include <QDate>
#include <QHash>
#include <chrono>
#include <cmath>
#include <limits>

namespace ScriptAst {

namespace {

using Args = TScriptValue *const *;
// The function's second parameter must be called a for this to work. It yields the argument itself
// and not a copy, so assigning to ARG(i) writes into the caller's variable when the table marks
// that argument as `var`.
#define ARG(i) (*a[i])

// ClassName becomes the class a script's handlers are matched against (see IsExceptionKindOf). It
// does not return, so a function may end in a call to it without a return statement, as fLow and
// fHigh do.
[[noreturn]] void Fail(const QString &Message, const char *ClassName = "Exception")
{
    throw EScriptError(Message, QLatin1String(ClassName));
}

qint64 ToSize(qsizetype n) { return qint64(n); }

// Every result that can leave the range of a float passes through here, so that a script sees an
// error and not an infinity or NaN: Sqrt(-1) gives NaN and Exp(1000) an infinity, and both end in
// FloatFault, which does not return.
double CheckedFloat(double v)
{
    if (!std::isfinite(v)) [[unlikely]]
        FloatFault(v);
    return v;
}

// The logarithms have a pole at 0.
double LogArgument(double x)
{
    // std::log(0) is an infinity, which CheckedFloat could not tell from an overflow; catching 0
    // first gives the error its own class. A negative argument passes through, and its NaN is
    // caught by CheckedFloat afterwards.
    if (x == 0)
        Fail(QStringLiteral("Floating point division by zero"), "EZeroDivide");
    return x;
}

qint64 RoundChecked(double v, bool truncate)
{
    // 9.2e18 lies just below 2^63 (about 9.223e18). Converting a float beyond the integer's range,
    // or a NaN, is undefined in C++, so the test has to come before the cast.
    if (!std::isfinite(v) || std::fabs(v) > 9.2e18)
        Fail(QStringLiteral("Invalid floating point operation"), "EInvalidOp");
    // Under the default rounding mode nearbyint takes halves to the even neighbour: 2.5 gives 2
    // and 3.5 gives 4, while truncation gives 2 and 3.
    return qint64(truncate ? std::trunc(v) : std::nearbyint(v));
}

// Builds the argument list for Format. An array supplies one argument per item, an unassigned
// value none, and any other value counts as a list of one, so a single argument needs no brackets
// in the script.
QVariantList FormatArgs(const TScriptValue &v)
{
    QVariantList list;
    if (const TScriptArray *arr = v.Array()) {
        for (const TScriptValue &item : arr->Items)
            list.append(item.ToVariant());
    } else if (!v.IsUnassigned()) {
        list.append(v.ToVariant());
    }
    return list;
}

// A date the routines can take apart: one they cannot (beyond a million years, a float's
// infinity) is an error, not the starting day of the calendar.
TDateTime DateOf(const TScriptValue &v)
{
    // A date value already holds the number a TDateTime is made of and is taken as it is;
    // everything else, text included, goes through the variant conversion.
    const TDateTime d = v.kind() == TScriptValue::vkDate ? TDateTime(v.RawFloat()) : VarToDateTime(v.ToVariant());
    if (!IsDecodable(d))
        Fail(QStringLiteral("%1 is not a valid date").arg(v.ToString()), "EConvertError");
    return d;
}

// Marks the number as a date, so that the script gets a date value and not a plain float.
TScriptValue FromDate(TDateTime d) { return TScriptValue::MakeDate(d.Value); }

// ---- strings

TScriptValue fIntToStr(RunContext &, Args a, int) { return QString::number(ARG(0).ToInt()); }
TScriptValue fIntToHex(RunContext &, Args a, int n)
{
    // The digit count is clamped before it is narrowed to int: -3 becomes 0 and 500 becomes 64.
    // Without the second argument it is 0.
    return IntToHex(ARG(0).ToInt(), n > 1 ? int(std::clamp<qint64>(ARG(1).ToInt(), 0, 64)) : 0);
}
TScriptValue fStrToInt(RunContext &, Args a, int) { return StrToInt64(ARG(0).ToString()); }
TScriptValue fStrToIntDef(RunContext &, Args a, int)
{
    qint64 v = 0;
    // The default is converted only when the text does not parse.
    return TryStrToInt64(ARG(0).ToString(), v) ? v : ARG(1).ToInt();
}
TScriptValue fFloatToStr(RunContext &, Args a, int) { return FloatToStr(ARG(0).ToFloat()); }
TScriptValue fStrToFloat(RunContext &, Args a, int) { return StrToFloat(ARG(0).ToString()); }
TScriptValue fStrToFloatDef(RunContext &, Args a, int)
{
    double v = 0;
    return TryStrToFloat(ARG(0).ToString(), v) ? v : ARG(1).ToFloat();
}
TScriptValue fFormatFloat(RunContext &, Args a, int) { return FormatFloat(ARG(0).ToString(), ARG(1).ToFloat()); }
TScriptValue fFormat(RunContext &, Args a, int) { return Format(ARG(0).ToString(), FormatArgs(ARG(1))); }
TScriptValue fBoolToStr(RunContext &, Args a, int n)
{
    // The language's classic default is the numeric text of True (-1).
    if (n > 1 && ARG(1).ToBool())
        return BoolToStr(ARG(0).ToBool());
    return ARG(0).ToBool() ? QStringLiteral("-1") : QStringLiteral("0");
}
TScriptValue fStrToBool(RunContext &, Args a, int)
{
    return StrToBool(ARG(0).ToString());
}
TScriptValue fVarToStr(RunContext &, Args a, int) { return ARG(0).ToString(); }

// Positions count from 1, and without a count the rest of the text is taken. Arguments out of
// range shorten the result or empty it; they raise no error.
TScriptValue fCopy(RunContext &, Args a, int n)
{
    const QString s = ARG(0).ToString();
    qint64 index = ARG(1).ToInt();
    qint64 count = n > 2 ? ARG(2).ToInt() : ToSize(s.size());
    // A start before the text is moved to 1 without shortening the count: Copy('abcdef', -2, 3)
    // gives 'abc'.
    if (index < 1)
        index = 1;
    // Past this test index lies in 1..size and count is positive, which the arithmetic below
    // relies on. An empty text leaves here too, as index is at least 1.
    if (index > s.size() || count <= 0)
        return QString();
    // Cuts the count to what is left: with 6 characters, index 5 and count 10 it becomes min(10, 6
    // - 5 + 1) = 2. This also keeps a huge count from being narrowed wrongly in the cast.
    count = std::min<qint64>(count, ToSize(s.size()) - index + 1);
    return s.mid(qsizetype(index - 1), qsizetype(count));
}
// The answer is a position from 1 in the whole text, wherever the search began, and 0 when nothing
// is found.
TScriptValue fPos(RunContext &, Args a, int n)
{
    const QString sub = ARG(0).ToString(), s = ARG(1).ToString();
    const qint64 from = n > 2 ? std::max<qint64>(ARG(2).ToInt(), 1) : 1;
    // indexOf finds an empty text at the place it starts from; here an empty search text counts as
    // not found.
    if (sub.isEmpty() || from > s.size())
        return qint64(0);
    // indexOf counts from 0 and answers -1 for no match, so adding 1 gives both the position and
    // the 0. Pos('b', 'abcb', 3) searches from offset 2, finds offset 3 and answers 4.
    return ToSize(s.indexOf(sub, qsizetype(from - 1)) + 1);
}
TScriptValue fLength(RunContext &, Args a, int)
{
    // An array answers its number of items; any other value answers the length of its text in
    // UTF-16 units.
    if (const TScriptArray *arr = ARG(0).Array())
        return ToSize(qsizetype(arr->Items.size()));
    return ToSize(ARG(0).ToString().size());
}
TScriptValue fUpperCase(RunContext &, Args a, int) { return ARG(0).ToString().toUpper(); }
TScriptValue fLowerCase(RunContext &, Args a, int) { return ARG(0).ToString().toLower(); }
TScriptValue fTrim(RunContext &, Args a, int) { return ARG(0).ToString().trimmed(); }
// Everything up to U+0020 counts as blank, control characters included. fTrimRight uses the same
// test from the other end.
TScriptValue fTrimLeft(RunContext &, Args a, int)
{
    QString s = ARG(0).ToString();
    qsizetype i = 0;
    while (i < s.size() && s[i].unicode() <= ' ')
        ++i;
    return s.mid(i);
}
TScriptValue fTrimRight(RunContext &, Args a, int)
{
    QString s = ARG(0).ToString();
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].unicode() <= ' ')
        --n;
    return s.left(n);
}
// Changes the caller's variable (argument 0, marked R0 in the table). An index outside the text or
// a count below 1 removes nothing.
TScriptValue fDelete(RunContext &, Args a, int)
{
    QString s = ARG(0).ToString();
    const qint64 index = ARG(1).ToInt(), count = ARG(2).ToInt();
    // The count is cut to the characters from index on: index 2 and count 100 in 'abcd' remove
    // min(100, 4 - 2 + 1) = 3 and leave 'a'.
    if (index >= 1 && index <= s.size() && count > 0)
        s.remove(qsizetype(index - 1), qsizetype(std::min<qint64>(count, ToSize(s.size()) - index + 1)));
    // Stored even when nothing was removed, so a variable that held another type holds its text
    // afterwards.
    ARG(0) = TScriptValue(std::move(s));
    return TScriptValue();
}
// The text to insert comes first and the variable that is changed second, hence R1 in the table.
TScriptValue fInsert(RunContext &, Args a, int)
{
    QString s = ARG(1).ToString();
    // An index out of range is moved to the nearest end; size + 1 appends. For 'abc' an index of
    // 99 becomes 4, which inserts at offset 3, behind the last character.
    qint64 index = std::clamp<qint64>(ARG(2).ToInt(), 1, ToSize(s.size()) + 1);
    s.insert(qsizetype(index - 1), ARG(0).ToString());
    ARG(1) = TScriptValue(std::move(s));
    return TScriptValue();
}
TScriptValue fStringReplace(RunContext &, Args a, int n)
{
    qint64 flags = 0;
    // The flags come as a set of numbers or as one number. Their bits are those of the constants
    // in ConstantMap: [rfReplaceAll, rfIgnoreCase] gives 1 | 2 = 3. Left out, they are 0: the
    // first match only, case-sensitive.
    if (n > 3) {
        if (const TScriptArray *arr = ARG(3).Array())
            for (const TScriptValue &f : arr->Items)
                flags |= f.ToInt();
        else
            flags = ARG(3).ToInt();
    }
    QString s = ARG(0).ToString();
    const QString from = ARG(1).ToString(), to = ARG(2).ToString();
    // QString::replace would match an empty search text between all the characters; here it leaves
    // the text as it is.
    if (from.isEmpty())
        return s;
    const Qt::CaseSensitivity cs = (flags & 2) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (flags & 1)
        return s.replace(from, to, cs);
    const qsizetype i = s.indexOf(from, 0, cs);
    if (i >= 0)
        s.replace(i, from.size(), to);
    return s;
}
// Repeats the first UTF-16 unit of the text and ignores what follows it. An empty text or a count
// below 1 gives an empty text.
TScriptValue fStringOfChar(RunContext &, Args a, int)
{
    const QString c = ARG(0).ToString();
    const qint64 count = ARG(1).ToInt();
    if (c.isEmpty() || count <= 0)
        return QString();
    // Refuses the length before anything is allocated, so that a mistaken count ends in a script
    // error and not in exhausted memory.
    if (count > 100'000'000)
        Fail(QStringLiteral("String too long"), "ERangeError");
    return QString(qsizetype(count), c[0]);
}
TScriptValue fQuotedStr(RunContext &, Args a, int)
{
    QString s = ARG(0).ToString();
    // The quotes inside are doubled before the outer ones are added, or those would be doubled
    // too: it's becomes 'it''s'.
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}
// Only the sign of the answer has a meaning: below 0, 0 or above 0 as the first text sorts before,
// with or after the second.
TScriptValue fCompareText(RunContext &, Args a, int)
{
    return qint64(QString::compare(ARG(0).ToString(), ARG(1).ToString(), Qt::CaseInsensitive));
}
TScriptValue fCompareStr(RunContext &, Args a, int)
{
    return qint64(QString::compare(ARG(0).ToString(), ARG(1).ToString(), Qt::CaseSensitive));
}
TScriptValue fSameText(RunContext &, Args a, int)
{
    return QString::compare(ARG(0).ToString(), ARG(1).ToString(), Qt::CaseInsensitive) == 0;
}
// QString::left answers the whole text for a negative count, so the count is raised to 0 first and
// the result is empty.
TScriptValue fLeftStr(RunContext &, Args a, int) { return ARG(0).ToString().left(qsizetype(std::max<qint64>(ARG(1).ToInt(), 0))); }
TScriptValue fRightStr(RunContext &, Args a, int) { return ARG(0).ToString().right(qsizetype(std::max<qint64>(ARG(1).ToInt(), 0))); }
TScriptValue fChr(RunContext &, Args a, int)
{
    const qint64 code = ARG(0).ToInt();
    // The result is a single UTF-16 unit. A code above 0xFFFF would need two of them and is
    // refused rather than cut.
    if (code < 0 || code > 0xFFFF)
        Fail(QStringLiteral("Character code %1 out of range").arg(code), "ERangeError");
    return QString(QChar(char16_t(code)));
}
TScriptValue fOrd(RunContext &, Args a, int)
{
    const TScriptValue &v = ARG(0);
    if (v.IsString()) {
        // Counts UTF-16 units, so an empty text is an error, and so is a character that takes a
        // surrogate pair.
        if (v.RawString().size() != 1)
            Fail(QStringLiteral("Ord needs a single character"));
        return qint64(v.RawString()[0].unicode());
    }
    if (v.IsBoolean())
        return qint64(v.RawBool() ? 1 : 0);
    return v.ToInt();
}
TScriptValue fSetLength(RunContext &, Args a, int)
{
    const qint64 n = ARG(1).ToInt();
    // Checked before any of the branches allocates. The limit is the one array declarations have,
    // and it holds for strings here as well.
    if (n < 0 || n > kMaxArrayItems)
        Fail(QStringLiteral("Invalid length %1").arg(n), "ERangeError");
    if (TScriptArray *arr = ARG(0).Array()) {
        // Resized in place: items below the new length stay, and added ones start as
        // default-constructed values.
        arr->Items.resize(size_t(n));
    } else if (ARG(0).IsString()) {
        QString s = ARG(0).RawString();
        // A longer string is filled up with spaces, a shorter one loses its end.
        s.resize(qsizetype(n), QLatin1Char(' '));
        ARG(0) = TScriptValue(std::move(s));
    } else {
        // A variable that holds neither an array nor a string, such as a Variant not yet assigned,
        // gets a new array in place of its value.
        auto arr2 = std::make_shared<TScriptArray>();
        arr2->Items.resize(size_t(n));
        ARG(0) = TScriptValue::MakeArray(std::move(arr2));
    }
    return TScriptValue();
}

// ---- numbers

// Integer results that do not fit in 64 bits become floats, as those of the operators do.
TScriptValue fAbs(RunContext &, Args a, int)
{
    if (ARG(0).IsInteger()) {
        const qint64 x = ARG(0).RawInt();
        // The lowest integer has no positive counterpart in 64 bits: -2^63 would need 2^63, one
        // more than the highest. It is converted first and negated as a float.
        if (x == std::numeric_limits<qint64>::min())
            return -double(x);
        return x < 0 ? -x : x;
    }
    return std::fabs(ARG(0).ToFloat());
}
TScriptValue fSqr(RunContext &, Args a, int)
{
    if (ARG(0).IsInteger()) {
        const qint64 x = ARG(0).RawInt();
        qint64 r;
        // The builtin reports whether the exact product fits. 3037000499 squared still does and
        // stays an integer; 3037000500 squared is above 2^63 - 1 and is computed again as a float.
        if (!__builtin_mul_overflow(x, x, &r))
            return r;
        return double(x) * double(x);
    }
    const double x = ARG(0).ToFloat();
    return CheckedFloat(x * x);
}
TScriptValue fSqrt(RunContext &, Args a, int) { return CheckedFloat(std::sqrt(ARG(0).ToFloat())); }
TScriptValue fSin(RunContext &, Args a, int) { return CheckedFloat(std::sin(ARG(0).ToFloat())); }
TScriptValue fCos(RunContext &, Args a, int) { return CheckedFloat(std::cos(ARG(0).ToFloat())); }
TScriptValue fTan(RunContext &, Args a, int) { return CheckedFloat(std::tan(ARG(0).ToFloat())); }
TScriptValue fArcTan(RunContext &, Args a, int) { return std::atan(ARG(0).ToFloat()); }
TScriptValue fExp(RunContext &, Args a, int) { return CheckedFloat(std::exp(ARG(0).ToFloat())); }
TScriptValue fLn(RunContext &, Args a, int) { return CheckedFloat(std::log(LogArgument(ARG(0).ToFloat()))); }
TScriptValue fLog10(RunContext &, Args a, int) { return CheckedFloat(std::log10(LogArgument(ARG(0).ToFloat()))); }
TScriptValue fPower(RunContext &, Args a, int) { return FloatPower(ARG(0).ToFloat(), ARG(1).ToFloat()); }
// An integer is handed back untouched: on the way through a float it would lose digits above 2^53.
TScriptValue fRound(RunContext &, Args a, int) { return ARG(0).IsInteger() ? ARG(0) : RoundChecked(ARG(0).ToFloat(), false); }
TScriptValue fTrunc(RunContext &, Args a, int) { return ARG(0).IsInteger() ? ARG(0) : RoundChecked(ARG(0).ToFloat(), true); }
// std::ceil has already made the value whole, so RoundChecked only tests the range and converts.
// fFloor works the same way.
TScriptValue fCeil(RunContext &, Args a, int) { return RoundChecked(std::ceil(ARG(0).ToFloat()), true); }
TScriptValue fFloor(RunContext &, Args a, int) { return RoundChecked(std::floor(ARG(0).ToFloat()), true); }
TScriptValue fInt(RunContext &, Args a, int) { return std::trunc(ARG(0).ToFloat()); }
// The fraction keeps the sign of the number: -2.75 - (-2) gives -0.75.
TScriptValue fFrac(RunContext &, Args a, int)
{
    const double x = ARG(0).ToFloat();
    return x - std::trunc(x);
}
// The lowest bit is right for negative numbers too: -3 & 1 is 1, whereas -3 % 2 would be -1.
TScriptValue fOdd(RunContext &, Args a, int) { return (ARG(0).ToInt() & 1) != 0; }
TScriptValue fMax(RunContext &, Args a, int)
{
    // Two integers are compared as integers, which is exact and gives an integer. In a mixed pair
    // both sides become floats, so Max(3, 2.5) answers the float 3.
    if (ARG(0).IsInteger() && ARG(1).IsInteger())
        return std::max(ARG(0).RawInt(), ARG(1).RawInt());
    return std::max(ARG(0).ToFloat(), ARG(1).ToFloat());
}
TScriptValue fMin(RunContext &, Args a, int)
{
    if (ARG(0).IsInteger() && ARG(1).IsInteger())
        return std::min(ARG(0).RawInt(), ARG(1).RawInt());
    return std::min(ARG(0).ToFloat(), ARG(1).ToFloat());
}
// Without an argument a float from 0 up to but not including 1; with one an integer from 0 to
// range - 1, so Random(6) gives 0 to 5.
TScriptValue fRandom(RunContext &Ctx, Args a, int n)
{
    if (n == 0)
        return std::uniform_real_distribution<double>(0.0, 1.0)(Ctx.Random());
    const qint64 range = ARG(0).ToInt();
    // The distribution requires its upper bound not to lie below the lower one, so a range of 0 or
    // less is answered before it is built.
    if (range <= 0)
        return qint64(0);
    return std::uniform_int_distribution<qint64>(0, range - 1)(Ctx.Random());
}
TScriptValue fRandomize(RunContext &Ctx, Args, int)
{
    // RunContext::Random seeds the generator on first use, so a script needs no Randomize to get a
    // random seed; this call replaces the seed in the middle of a run.
    Ctx.Random().seed(std::random_device{}());
    return TScriptValue();
}

// ---- dates and time

TScriptValue fNow(RunContext &, Args, int) { return FromDate(Now()); }
TScriptValue fDate(RunContext &, Args, int) { return FromDate(Today()); }
TScriptValue fTime(RunContext &, Args, int) { return FromDate(CurrentTime()); }
TScriptValue fDateToStr(RunContext &, Args a, int) { return DateToStr(DateOf(ARG(0))); }
TScriptValue fTimeToStr(RunContext &, Args a, int) { return TimeToStr(DateOf(ARG(0))); }
TScriptValue fDateTimeToStr(RunContext &, Args a, int) { return DateTimeToStr(DateOf(ARG(0))); }
TScriptValue fStrToDate(RunContext &, Args a, int) { return FromDate(StrToDate(ARG(0).ToString())); }
TScriptValue fStrToTime(RunContext &, Args a, int) { return FromDate(StrToTime(ARG(0).ToString())); }
TScriptValue fStrToDateTime(RunContext &, Args a, int) { return FromDate(StrToDateTime(ARG(0).ToString())); }
TScriptValue fFormatDateTime(RunContext &, Args a, int) { return FormatDateTime(ARG(0).ToString(), DateOf(ARG(1))); }
// A part of a date or time: one beyond an int's range stays out of range, for the encoding to
// refuse as it refuses any part it cannot take (it is not cut to one it can).
int DatePart(const TScriptValue &v)
{
    // A plain cast would turn 4294967297 into 1, a valid month or day; clamped, it becomes
    // 2147483647.
    return int(std::clamp<qint64>(v.ToInt(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
TScriptValue fEncodeDate(RunContext &, Args a, int)
{
    return FromDate(EncodeDate(DatePart(ARG(0)), DatePart(ARG(1)), DatePart(ARG(2))));
}
TScriptValue fEncodeTime(RunContext &, Args a, int)
{
    return FromDate(EncodeTime(DatePart(ARG(0)), DatePart(ARG(1)), DatePart(ARG(2)), DatePart(ARG(3))));
}
// The parts are decoded into locals first. A value that is no valid date raises in DateOf before
// any of the `var` arguments is written, and the date is read in full even if one of them is the
// same variable.
TScriptValue fDecodeDate(RunContext &, Args a, int)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(DateOf(ARG(0)), y, m, d);
    ARG(1) = qint64(y);
    ARG(2) = qint64(m);
    ARG(3) = qint64(d);
    return TScriptValue();
}
TScriptValue fDecodeTime(RunContext &, Args a, int)
{
    int h = 0, m = 0, sec = 0, ms = 0;
    DecodeTime(DateOf(ARG(0)), h, m, sec, ms);
    ARG(1) = qint64(h);
    ARG(2) = qint64(m);
    ARG(3) = qint64(sec);
    ARG(4) = qint64(ms);
    return TScriptValue();
}
TScriptValue fDayOfWeek(RunContext &, Args a, int)
{
    return qint64(DayOfWeek(DateOf(ARG(0))));
}
// Milliseconds on a clock that does not follow changes of the system time. Its starting point is
// arbitrary, so just the difference between two calls has a meaning.
TScriptValue fGetTickCount(RunContext &, Args, int)
{
    using namespace std::chrono;
    return qint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// ---- variants, arrays and the run

TScriptValue fVarIsNull(RunContext &, Args a, int) { return ARG(0).IsNull(); }
TScriptValue fVarIsEmpty(RunContext &, Args a, int) { return ARG(0).IsUnassigned(); }
// Scripts compare the answer with the VAR... constants in ConstantMap, so the numbers there and
// here must agree. An integer answers 20 (VARINT64) whatever its size, and an array's 0x200C
// contains the VARARRAY bit 0x2000. A new kind of value needs its own case, or it answers 0 like
// an unassigned one.
TScriptValue fVarType(RunContext &, Args a, int)
{
    switch (ARG(0).kind()) {
    case TScriptValue::vkUnassigned: return qint64(0);
    case TScriptValue::vkNull: return qint64(1);
    case TScriptValue::vkFloat: return qint64(5);
    case TScriptValue::vkDate: return qint64(7);
    case TScriptValue::vkObject: return qint64(9);
    case TScriptValue::vkError: return qint64(10);
    case TScriptValue::vkBoolean: return qint64(11);
    case TScriptValue::vkInteger: return qint64(20);
    case TScriptValue::vkString: return qint64(0x102);
    case TScriptValue::vkArray: return qint64(0x200C);
    }
    return qint64(0);
}
TScriptValue fAssigned(RunContext &, Args a, int)
{
    const TScriptValue &v = ARG(0);
    // An object value may hold nil, so its pointer decides and not its kind.
    if (v.kind() == TScriptValue::vkObject)
        return v.ToObject() != nullptr;
    return !v.IsUnassigned() && !v.IsNull();
}
TScriptValue fLow(RunContext &, Args a, int)
{
    if (const TScriptArray *arr = ARG(0).Array())
        return arr->Low;
    if (ARG(0).IsString())
        return qint64(1);
    Fail(QStringLiteral("Low needs an array"));
}
TScriptValue fHigh(RunContext &, Args a, int)
{
    // The last valid index: with Low 0 and 3 items it is 2. An empty array answers Low - 1, so a
    // loop from Low to High takes no turn.
    if (const TScriptArray *arr = ARG(0).Array())
        return arr->Low + qint64(arr->Items.size()) - 1;
    if (ARG(0).IsString())
        return ToSize(ARG(0).RawString().size());
    Fail(QStringLiteral("High needs an array"));
}
TScriptValue fSleep(RunContext &Ctx, Args a, int)
{
    Ctx.Engine->Sleep(Ctx, ARG(0).ToInt());
    return TScriptValue();
}
TScriptValue fExceptionMessage(RunContext &Ctx, Args, int)
{
    // The innermost running handler is the last entry; outside any handler the answer is an empty
    // text. Each entry of Handled has to hold an exception value, as its Error() is followed
    // without a test.
    return Ctx.Handled.empty() ? QString() : Ctx.Handled.back().Error.Error()->Message;
}

// Bit i of a table entry's mask marks argument i as `var`; DecodeDate's R1 | R2 | R3 is 2 + 4 + 8
// = 14.
constexpr unsigned R0 = 1u, R1 = 2u, R2 = 4u, R3 = 8u, R4 = 16u;

// Each row holds the name, the fewest and the most arguments, the mask of `var` arguments and the
// function. The functions read arguments up to the fewest count without looking at n and test n
// before an optional one, so the counts here must match the code: fCopy reads ARG(2) only when n >
// 2.
const BuiltinDef kBuiltins[] = {
    // strings and conversions
    {"IntToStr", 1, 1, 0, fIntToStr},
    {"IntToHex", 1, 2, 0, fIntToHex},
    {"StrToInt", 1, 1, 0, fStrToInt},
    {"StrToInt64", 1, 1, 0, fStrToInt},
    {"StrToIntDef", 2, 2, 0, fStrToIntDef},
    {"FloatToStr", 1, 1, 0, fFloatToStr},
    {"StrToFloat", 1, 1, 0, fStrToFloat},
    {"StrToFloatDef", 2, 2, 0, fStrToFloatDef},
    {"FormatFloat", 2, 2, 0, fFormatFloat},
    {"Format", 2, 2, 0, fFormat},
    {"BoolToStr", 1, 2, 0, fBoolToStr},
    {"StrToBool", 1, 1, 0, fStrToBool},
    {"VarToStr", 1, 1, 0, fVarToStr},
    {"Copy", 2, 3, 0, fCopy},
    {"Pos", 2, 3, 0, fPos},
    {"Length", 1, 1, 0, fLength},
    {"UpperCase", 1, 1, 0, fUpperCase},
    {"LowerCase", 1, 1, 0, fLowerCase},
    {"AnsiUpperCase", 1, 1, 0, fUpperCase},
    {"AnsiLowerCase", 1, 1, 0, fLowerCase},
    {"Trim", 1, 1, 0, fTrim},
    {"TrimLeft", 1, 1, 0, fTrimLeft},
    {"TrimRight", 1, 1, 0, fTrimRight},
    {"Delete", 3, 3, R0, fDelete},
    {"Insert", 3, 3, R1, fInsert},
    {"StringReplace", 3, 4, 0, fStringReplace},
    {"StringOfChar", 2, 2, 0, fStringOfChar},
    {"QuotedStr", 1, 1, 0, fQuotedStr},
    {"CompareText", 2, 2, 0, fCompareText},
    {"CompareStr", 2, 2, 0, fCompareStr},
    {"SameText", 2, 2, 0, fSameText},
    {"LeftStr", 2, 2, 0, fLeftStr},
    {"RightStr", 2, 2, 0, fRightStr},
    {"Chr", 1, 1, 0, fChr},
    {"Ord", 1, 1, 0, fOrd},
    {"SetLength", 2, 2, R0, fSetLength},
    // numbers
    {"Abs", 1, 1, 0, fAbs},
    {"Sqr", 1, 1, 0, fSqr},
    {"Sqrt", 1, 1, 0, fSqrt},
    {"Sin", 1, 1, 0, fSin},
    {"Cos", 1, 1, 0, fCos},
    {"Tan", 1, 1, 0, fTan},
    {"ArcTan", 1, 1, 0, fArcTan},
    {"Exp", 1, 1, 0, fExp},
    {"Ln", 1, 1, 0, fLn},
    {"Log10", 1, 1, 0, fLog10},
    {"Power", 2, 2, 0, fPower},
    {"Round", 1, 1, 0, fRound},
    {"Trunc", 1, 1, 0, fTrunc},
    {"Ceil", 1, 1, 0, fCeil},
    {"Floor", 1, 1, 0, fFloor},
    {"Int", 1, 1, 0, fInt},
    {"Frac", 1, 1, 0, fFrac},
    {"Odd", 1, 1, 0, fOdd},
    {"Max", 2, 2, 0, fMax},
    {"Min", 2, 2, 0, fMin},
    {"Random", 0, 1, 0, fRandom},
    {"Randomize", 0, 0, 0, fRandomize},
    // Inc and Dec are built as `x := x + n` (ScriptCompiler::MakeBuiltin); no routine of their own
    {"Inc", 1, 2, R0, nullptr},
    {"Dec", 1, 2, R0, nullptr},
    // dates and time
    {"Now", 0, 0, 0, fNow},
    {"Date", 0, 0, 0, fDate},
    {"Time", 0, 0, 0, fTime},
    {"DateToStr", 1, 1, 0, fDateToStr},
    {"TimeToStr", 1, 1, 0, fTimeToStr},
    {"DateTimeToStr", 1, 1, 0, fDateTimeToStr},
    {"StrToDate", 1, 1, 0, fStrToDate},
    {"StrToTime", 1, 1, 0, fStrToTime},
    {"StrToDateTime", 1, 1, 0, fStrToDateTime},
    {"FormatDateTime", 2, 2, 0, fFormatDateTime},
    {"EncodeDate", 3, 3, 0, fEncodeDate},
    {"EncodeTime", 4, 4, 0, fEncodeTime},
    {"DecodeDate", 4, 4, R1 | R2 | R3, fDecodeDate},
    {"DecodeTime", 5, 5, R1 | R2 | R3 | R4, fDecodeTime},
    {"DayOfWeek", 1, 1, 0, fDayOfWeek},
    {"GetTickCount", 0, 0, 0, fGetTickCount},
    // variants, arrays, the run
    {"VarIsNull", 1, 1, 0, fVarIsNull},
    {"VarIsEmpty", 1, 1, 0, fVarIsEmpty},
    {"VarType", 1, 1, 0, fVarType},
    {"Assigned", 1, 1, 0, fAssigned},
    {"Low", 1, 1, 0, fLow},
    {"High", 1, 1, 0, fHigh},
    {"Sleep", 1, 1, 0, fSleep},
    {"ExceptionMessage", 0, 0, 0, fExceptionMessage},
};

// Filled on the first call, which C++ guards against several threads at once. The pointers stay
// valid because the table is a static array. Keys are upper-cased, and of two rows with one name
// the later would win.
const QHash<QString, const BuiltinDef *> &BuiltinMap()
{
    static const QHash<QString, const BuiltinDef *> map = [] {
        QHash<QString, const BuiltinDef *> m;
        for (const BuiltinDef &d : kBuiltins)
            m.insert(QString::fromLatin1(d.Name).toUpper(), &d);
        return m;
    }();
    return map;
}

// The keys must be written in upper case, as lookups use the name as passed in. RFREPLACEALL and
// RFIGNORECASE are the bits fStringReplace tests. MAXINT is the 32-bit limit, although integers
// hold 64 bits.
const QHash<QString, TScriptValue> &ConstantMap()
{
    static const QHash<QString, TScriptValue> map = {
        {QStringLiteral("TRUE"), TScriptValue(true)},
        {QStringLiteral("FALSE"), TScriptValue(false)},
        {QStringLiteral("NULL"), TScriptValue::MakeNull()},
        {QStringLiteral("UNASSIGNED"), TScriptValue()},
        {QStringLiteral("PI"), TScriptValue(M_PI)},
        {QStringLiteral("MAXINT"), TScriptValue(qint64(2147483647))},
        {QStringLiteral("RFREPLACEALL"), TScriptValue(qint64(1))},
        {QStringLiteral("RFIGNORECASE"), TScriptValue(qint64(2))},
        {QStringLiteral("VAREMPTY"), TScriptValue(qint64(0))},
        {QStringLiteral("VARNULL"), TScriptValue(qint64(1))},
        {QStringLiteral("VARINTEGER"), TScriptValue(qint64(3))},
        {QStringLiteral("VARDOUBLE"), TScriptValue(qint64(5))},
        {QStringLiteral("VARDATE"), TScriptValue(qint64(7))},
        {QStringLiteral("VARDISPATCH"), TScriptValue(qint64(9))},
        {QStringLiteral("VARBOOLEAN"), TScriptValue(qint64(11))},
        {QStringLiteral("VARINT64"), TScriptValue(qint64(20))},
        {QStringLiteral("VARSTRING"), TScriptValue(qint64(0x100))},
        {QStringLiteral("VARUSTRING"), TScriptValue(qint64(0x102))},
        {QStringLiteral("VARARRAY"), TScriptValue(qint64(0x2000))},
    };
    return map;
}

// Each class with its ancestor; all descend from Exception.
const std::pair<const char *, const char *> kExceptionClasses[] = {
    {"Exception", ""}, {"EAbort", "Exception"}, {"EConvertError", "Exception"}, {"EMathError", "Exception"},
    {"EDivByZero", "EMathError"}, {"EZeroDivide", "EMathError"}, {"EInvalidOp", "EMathError"},
    {"EOverflow", "EMathError"},
    {"ERangeError", "Exception"}, {"EVariantError", "Exception"}, {"EPropertyError", "Exception"},
    {"EListError", "Exception"}, {"EComponentError", "Exception"}, {"EAccessViolation", "Exception"},
    {"EOutOfMemory", "Exception"}, {"EStackOverflow", "Exception"},
};

} // namespace

// Takes the name already upper-cased and answers nullptr for an unknown one. Inc and Dec are found
// as well, but their rows carry no function to call.
const BuiltinDef *FindBuiltin(const QString &Upper) { return BuiltinMap().value(Upper, nullptr); }

// Value is left as it was when the name is unknown.
bool FindBuiltinConstant(const QString &Upper, TScriptValue &Value)
{
    auto it = ConstantMap().find(Upper);
    if (it == ConstantMap().end())
        return false;
    Value = it.value();
    return true;
}

// Hands back the table's own spelling, so that a script writing econverterror still gets an
// exception of class EConvertError. Name stays unchanged when the class is unknown.
bool FindExceptionClass(const QString &Upper, QString &Name)
{
    for (const auto &[c, ancestor] : kExceptionClasses) {
        if (Upper == QString::fromLatin1(c).toUpper()) {
            Name = QString::fromLatin1(c);
            return true;
        }
    }
    return false;
}

bool IsExceptionKindOf(const QString &Upper, const QString &HandlerUpper)
{
    // Answered without the table, so that a handler for Exception also catches a class the table
    // does not list.
    if (HandlerUpper == QLatin1String("EXCEPTION"))
        return true;
    QString cls = Upper;
    // Climbs from the class to its ancestors: EZERODIVIDE, then EMATHERROR, then EXCEPTION, whose
    // ancestor is empty and ends the loop. A handler for EMATHERROR therefore matches on the
    // second turn. The guard bounds the climb at 8 levels, even if an entry led back to itself.
    for (int guard = 0; !cls.isEmpty() && guard < 8; ++guard) {
        if (cls == HandlerUpper)
            return true;
        // Stays empty for a class the table does not list, so such a class matches a handler of
        // its own name and goes no further.
        QString next;
        for (const auto &[c, ancestor] : kExceptionClasses)
            if (cls == QString::fromLatin1(c).toUpper())
                next = QString::fromLatin1(ancestor).toUpper();
        cls = next;
    }
    return false;
}

// The names as spelled in the table and in its order, Inc and Dec included; constants and
// exception classes are not among them.
QStringList BuiltinNames()
{
    QStringList names;
    for (const BuiltinDef &d : kBuiltins)
        names << QString::fromLatin1(d.Name);
    return names;
}

} // namespace ScriptAst
