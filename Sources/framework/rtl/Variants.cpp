/*
 * Reads, converts, compares and computes with QVariants by sorting their Qt types into a few kinds
 * (VarKindOf). Numeric work goes through one path: TryNum or Num turns an operand into a TNum, the
 * operator works on it as a qint64 or a double, and IntResult or FloatResult packs the answer as
 * the narrowest fitting integer, a double or a date. Num throws for Null, so the arithmetic,
 * logical and shift operators answer Null before they call it. The Try functions report unreadable
 * input with false, while their counterparts throw. The date type's converters are registered with
 * Qt on first use of DateTimeTypeId.
 */
#include "Variants.h"

#include "Exception.h"
#include "NumberFormat.h"
#include "Rounding.h"

#include <cmath>
#include <limits>

namespace {

// For a value that cannot be read as the target at all; a readable one that is out of range goes
// to Overflow. Because it does not return, callers such as VarToDateTime can end on it without a
// result.
[[noreturn]] void CannotConvert(const QVariant &v, const char *target)
{
    throw EVariantError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                            .arg(VarTypeName(v), QLatin1String(target)));
}

[[noreturn]] void Overflow(const QVariant &v, const char *target)
{
    throw EVariantError(QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
                            .arg(VarTypeName(v), QLatin1String(target)));
}

// Decides whether an integer operand may keep a result at 32 bits. UInt is absent although it is
// 32 bits wide: its upper half does not fit an int, so arithmetic with it gives a 64-bit result.
bool IsInt32Type(int typeId)
{
    switch (typeId) {
    case QMetaType::Int: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::SChar: case QMetaType::Char: case QMetaType::UChar:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// The integer held by an Integer-kind variant; false for a quint64 beyond the qint64 range.
bool IntOf(const QVariant &v, qint64 &value)
{
    switch (v.typeId()) {
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const quint64 u = v.toULongLong();
        // The test is made unsigned, before the cast: 9223372036854775808 would otherwise turn
        // into a negative qint64.
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return false;
        value = qint64(u);
        return true;
    }
    case QMetaType::UInt:
        value = qint64(v.toUInt());
        return true;
    default:
        value = v.toLongLong();
        return true;
    }
}

// A number as the operators see it.
struct TNum
{
    // Selects the valid member: i when true, f when false.
    bool isInt = true;
    // Meaningful for integers alone; Narrow judges a float by its rounded value instead.
    bool int32 = true;
    // Marks f as the day count of a date, so that a sum or difference can become a date again.
    bool date = false;
    qint64 i = 0;
    double f = 0;

    // An integer beyond 2^53 may lose its low digits here.
    double AsDouble() const { return isInt ? double(i) : f; }
};

TNum IntNum(qint64 i, bool int32) { TNum n; n.i = i; n.int32 = int32; return n; }
TNum FloatNum(double f, bool date = false) { TNum n; n.isInt = false; n.int32 = false; n.f = f; n.date = date; return n; }

// Reads a text as a number with the value rule: integer syntax, then a float, then the
// Boolean words.
bool TextToNum(QStringView text, TNum &n, const TFormatSettings &s)
{
    qint64 i;
    if (TryStrToInt64(text, i)) {
        // A text has no width of its own, so its value decides: "2147483647" counts as 32-bit,
        // "2147483648" as 64-bit.
        n = IntNum(i, i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max());
        return true;
    }
    double f;
    if (TryValueTextToFloat(text, f, s)) {
        n = FloatNum(f);
        return true;
    }
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        n = IntNum(1, true);
        return true;
    }
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        n = IntNum(0, true);
        return true;
    }
    return false;
}

// The common reader behind the conversions and operators. Empty reads as 0 and a Boolean as 0 or
// 1; Null, unreadable text and types Qt cannot turn into a double give false and leave n as it
// was.
bool TryNum(const QVariant &v, TNum &n, const TFormatSettings &s)
{
    // The common cases first, read straight from the variant's storage.
    if (v.typeId() == QMetaType::Int) {
        n = IntNum(*static_cast<const int *>(v.constData()), true);
        return true;
    }
    if (v.typeId() == QMetaType::Double) {
        n = FloatNum(*static_cast<const double *>(v.constData()));
        return true;
    }
    switch (VarKindOf(v)) {
    case TVarKind::Empty:
        n = IntNum(0, true);
        return true;
    case TVarKind::Boolean:
        n = IntNum(v.toBool() ? 1 : 0, true);
        return true;
    case TVarKind::Integer: {
        qint64 i;
        // An unsigned value above the qint64 range goes on as a double, which gives up exact low
        // digits instead of failing.
        if (IntOf(v, i))
            n = IntNum(i, IsInt32Type(v.typeId()));
        else
            n = FloatNum(double(v.toULongLong()));
        return true;
    }
    case TVarKind::Float:
        n = FloatNum(v.typeId() == QMetaType::Float ? double(v.toFloat()) : v.toDouble());
        return true;
    case TVarKind::DateTime:
        // VarToDateTime does not come back to TryNum for a value of this kind, so the two
        // functions cannot call each other without end.
        n = FloatNum(VarToDateTime(v, s).Value, true);
        return true;
    case TVarKind::String:
        return TextToNum(v.toString(), n, s);
    case TVarKind::Other: {
        bool ok = false;
        const double f = v.toDouble(&ok);
        if (ok)
            n = FloatNum(f);
        return ok;
    }
    case TVarKind::Null:
    default:
        return false;
    }
}

// The throwing form of TryNum for the operators, reading text with the global format settings. The
// two tests repeated from TryNum spare ints and doubles the call to FormatSettings. Null throws
// here, so callers must deal with it first.
TNum Num(const QVariant &v)
{
    TNum n;
    if (v.typeId() == QMetaType::Int)
        return IntNum(*static_cast<const int *>(v.constData()), true);
    if (v.typeId() == QMetaType::Double)
        return FloatNum(*static_cast<const double *>(v.constData()));
    if (!TryNum(v, n, FormatSettings()))
        CannotConvert(v, "Double");
    return n;
}

// Widens instead of wrapping: the 32-bit sum 2147483647 + 1 comes back as the Int64 2147483648.
// With int32 false even a small value stays Int64.
QVariant IntResult(qint64 value, bool int32)
{
    if (int32 && value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        return QVariant(int(value));
    return QVariant(qlonglong(value));
}

QVariant FloatResult(double value, bool date)
{
    return date ? VarFromDateTime(TDateTime(value)) : QVariant(value);
}

// Rounds a float to the nearest integer, halves to the even neighbour: 2.5 gives 2 and 3.5 gives
// 4. The source variant serves the error message alone.
qint64 ToInteger(const TNum &n, const QVariant &source)
{
    if (n.isInt)
        return n.i;
    const double r = RoundHalfEven(n.f);
    // Written as a negated range so that NaN, for which every comparison is false, also overflows.
    // The upper bound is exclusive because it is 2^63, one more than the largest qint64, and a
    // double cannot hold that largest value exactly.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        Overflow(source, "Int64");
    return qint64(r);
}

// Whether an operand taken as an integer keeps results at 32 bits: ints do, and floats whose
// rounded value fits.
bool Narrow(const TNum &n, qint64 value)
{
    // The value must be what ToInteger returned for n. An Int64 variant holding 5 is not narrow,
    // because its type counts, while the double 5.0 is.
    return n.isInt ? n.int32 : value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

// Booleans for the logical operators: Booleans themselves and the Boolean words.
bool LogicalOperand(const QVariant &v, bool &value)
{
    // Other texts, "1" included, are refused here and so take the integer path. On false the
    // output stays untouched, which Bitwise relies on for Empty.
    switch (VarKindOf(v)) {
    case TVarKind::Boolean:
        value = v.toBool();
        return true;
    case TVarKind::String: {
        const QString text = v.toString();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            value = true;
            return true;
        }
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            value = false;
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

enum class TOp { Add, Sub, Mul };

QVariant Arithmetic(TOp op, const QVariant &a, const QVariant &b)
{
    // Texts take part as numbers, so "3" times 2 gives 6. An unreadable one throws.
    const TNum x = Num(a), y = Num(b);
    if (x.isInt && y.isInt) {
        qint64 r;
        bool overflow = false;
        switch (op) {
        case TOp::Add: overflow = __builtin_add_overflow(x.i, y.i, &r); break;
        case TOp::Sub: overflow = __builtin_sub_overflow(x.i, y.i, &r); break;
        case TOp::Mul: overflow = __builtin_mul_overflow(x.i, y.i, &r); break;
        }
        // An overflow of 64 bits is not an error: the same operation is done again below in
        // doubles, so the result keeps its size but may lose its last digits.
        if (!overflow)
            return IntResult(r, x.int32 && y.int32);
    }
    const double p = x.AsDouble(), q = y.AsDouble();
    switch (op) {
    case TOp::Add:
        // One date is enough to make the sum a date: a date plus 1.5 is the date a day and a half
        // later.
        return FloatResult(p + q, x.date || y.date);
    case TOp::Sub:
        // A date less a number is a date, but a date less a date is a plain number of days.
        return FloatResult(p - q, x.date && !y.date);
    case TOp::Mul:
    default:
        return QVariant(p * q);
    }
}

enum class TBitOp { And, Or, Xor };

// Works on truth values when both operands are logical, and otherwise on the bits of both as
// integers. True and 6 therefore gives 1 & 6 = 0, an integer, while True and "true" gives the
// Boolean True.
QVariant Bitwise(TBitOp op, const QVariant &a, const QVariant &b)
{
    if (VarIsNull(a) || VarIsNull(b))
        return VarNull();
    // Empty beside a Boolean counts as False.
    bool p = false, q = false;
    // LogicalOperand leaves p at false for Empty, which is the value wanted here. Empty beside the
    // text "true" does not qualify: both become integers, and "or" gives 0 | 1 = 1.
    const bool pLogical = LogicalOperand(a, p) || (VarIsEmpty(a) && VarKindOf(b) == TVarKind::Boolean);
    const bool qLogical = LogicalOperand(b, q) || (VarIsEmpty(b) && VarKindOf(a) == TVarKind::Boolean);
    if (pLogical && qLogical) {
        switch (op) {
        case TBitOp::And: return QVariant(p && q);
        case TBitOp::Or: return QVariant(p || q);
        case TBitOp::Xor: default: return QVariant(p != q);
        }
    }
    const TNum x = Num(a), y = Num(b);
    const qint64 i = ToInteger(x, a), j = ToInteger(y, b);
    qint64 r;
    switch (op) {
    case TBitOp::And: r = i & j; break;
    case TBitOp::Or: r = i | j; break;
    case TBitOp::Xor: default: r = i ^ j; break;
    }
    // Two operands within the int range give a result within it, so narrow operands keep an
    // Integer here.
    return IntResult(r, Narrow(x, i) && Narrow(y, j));
}

TVariantRelationship FromOrder(int order)
{
    return order < 0 ? TVariantRelationship::vrLessThan
                     : (order > 0 ? TVariantRelationship::vrGreaterThan : TVariantRelationship::vrEqual);
}

TVariantRelationship CompareNums(const TNum &x, const TNum &y)
{
    // Two integers are compared exactly. Through doubles, large neighbours such as
    // 9007199254740992 and 9007199254740993 would come out equal.
    if (x.isInt && y.isInt)
        return FromOrder(x.i < y.i ? -1 : (x.i > y.i ? 1 : 0));
    const double p = x.AsDouble(), q = y.AsDouble();
    // NaN is neither less nor greater, so without this test it would be reported as equal to
    // everything.
    if (std::isnan(p) || std::isnan(q))
        return TVariantRelationship::vrNotEqual;
    return FromOrder(p < q ? -1 : (p > q ? 1 : 0));
}

TVariantRelationship CompareTexts(const QString &p, const QString &q)
{
    return FromOrder(QString::compare(p, q, Qt::CaseSensitive));
}

// The neutral value of a kind, standing in for Empty beside it.
QVariant NeutralOf(TVarKind kind)
{
    // No result may be of kind Empty, because VarCompareValue calls itself with it and would not
    // end. The 0 also stands beside dates, as day 0.
    switch (kind) {
    case TVarKind::String: return QVariant(QString());
    case TVarKind::Boolean: return QVariant(false);
    default: return QVariant(0);
    }
}

} // namespace

int DateTimeTypeId()
{
    // The static initialiser runs once, even when several threads arrive together, so the
    // converters are registered a single time.
    static const int id = [] {
        const int typeId = qMetaTypeId<TDateTime>();
        // Let Qt's own conversions (QVariant::toString(), toDouble()) agree with ours.
        QMetaType::registerConverter<TDateTime, QString>([](const TDateTime &d) { return DateTimeToStr(d); });
        QMetaType::registerConverter<TDateTime, double>([](const TDateTime &d) { return d.Value; });
        QMetaType::registerConverter<TDateTime, QDateTime>([](const TDateTime &d) { return DateTimeToQDateTime(d); });
        return typeId;
    }();
    return id;
}

// Works by type, not content: the text "5" is a String, and a null QString is still a String, not
// Null. The id of TDateTime is known only at run time, so it cannot be a case label and is tested
// in the default branch.
TVarKind VarKindOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return TVarKind::Empty;
    case QMetaType::Nullptr:
        return TVarKind::Null;
    case QMetaType::Bool:
        return TVarKind::Boolean;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
        return TVarKind::Integer;
    case QMetaType::Double: case QMetaType::Float:
        return TVarKind::Float;
    case QMetaType::QString: case QMetaType::QByteArray: case QMetaType::QChar:
        return TVarKind::String;
    case QMetaType::QDateTime: case QMetaType::QDate: case QMetaType::QTime:
        return TVarKind::DateTime;
    default:
        return v.typeId() == DateTimeTypeId() ? TVarKind::DateTime : TVarKind::Other;
    }
}

QVariant VarFromDateTime(TDateTime value)
{
    DateTimeTypeId(); // registers the conversions before the first value exists
    return QVariant::fromValue(value);
}

QVariant VarNull()
{
    // A variant holding nullptr has the type id Nullptr, which keeps Null apart from Empty, the
    // variant without a type.
    return QVariant::fromValue(nullptr);
}

bool VarIsStr(const QVariant &v) { return VarKindOf(v) == TVarKind::String; }
bool VarIsFloat(const QVariant &v) { return VarKindOf(v) == TVarKind::Float; }
bool VarIsDateTime(const QVariant &v) { return VarKindOf(v) == TVarKind::DateTime; }

bool VarIsOrdinal(const QVariant &v)
{
    const TVarKind k = VarKindOf(v);
    return k == TVarKind::Integer || k == TVarKind::Boolean;
}

// Leaves out Booleans, dates and numeric text, although TryNum reads them all as numbers.
// VarToDateTime depends on this to refuse a Boolean.
bool VarIsNumeric(const QVariant &v)
{
    const TVarKind k = VarKindOf(v);
    return k == TVarKind::Integer || k == TVarKind::Float;
}

// Supplies the type names in the conversion errors; a type without a name here appears under its
// Qt meta-type name.
QString VarTypeName(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType: return QStringLiteral("Empty");
    case QMetaType::Nullptr: return QStringLiteral("Null");
    case QMetaType::Bool: return QStringLiteral("Boolean");
    case QMetaType::Int: return QStringLiteral("Integer");
    case QMetaType::UInt: return QStringLiteral("Cardinal");
    case QMetaType::LongLong: case QMetaType::Long: return QStringLiteral("Int64");
    case QMetaType::ULongLong: case QMetaType::ULong: return QStringLiteral("UInt64");
    case QMetaType::Short: return QStringLiteral("Smallint");
    case QMetaType::UShort: return QStringLiteral("Word");
    case QMetaType::SChar: case QMetaType::Char: return QStringLiteral("ShortInt");
    case QMetaType::UChar: return QStringLiteral("Byte");
    case QMetaType::Float: return QStringLiteral("Single");
    case QMetaType::Double: return QStringLiteral("Double");
    case QMetaType::QString: case QMetaType::QByteArray: case QMetaType::QChar: return QStringLiteral("String");
    case QMetaType::QDateTime: case QMetaType::QDate: case QMetaType::QTime: return QStringLiteral("Date");
    default:
        if (v.typeId() == DateTimeTypeId())
            return QStringLiteral("Date");
        return QString::fromLatin1(v.metaType().name());
    }
}

// --- conversions ---------------------------------------------------------------------------

QString VarToStr(const QVariant &v, const TFormatSettings &settings)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        // Null becomes an empty text without an error, so VarConcat can join it to anything.
        return QString();
    case QMetaType::Bool:
        return BoolToStr(v.toBool());
    case QMetaType::Int:
        return QString::number(*static_cast<const int *>(v.constData()));
    case QMetaType::Double:
        return FloatToStr(*static_cast<const double *>(v.constData()), settings);
    case QMetaType::Float:
        return FloatToStr(v.toFloat(), settings);
    case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::ULong: case QMetaType::UShort:
    case QMetaType::UChar:
        return QString::number(v.toULongLong());
    case QMetaType::LongLong: case QMetaType::Long: case QMetaType::Short: case QMetaType::SChar:
    case QMetaType::Char:
        return QString::number(v.toLongLong());
    default:
        // Dates of every supported type go through TDateTime, so they get the same text for the
        // same settings.
        if (VarKindOf(v) == TVarKind::DateTime)
            return DateTimeToStr(VarToDateTime(v, settings), settings);
        return v.toString();
    }
}

bool TryVarToFloat(const QVariant &v, double &value, const TFormatSettings &settings)
{
    TNum n;
    if (!TryNum(v, n, settings))
        return false;
    value = n.AsDouble();
    return true;
}

double VarToFloat(const QVariant &v, const TFormatSettings &settings)
{
    if (v.typeId() == QMetaType::Double)
        return v.toDouble();
    double value;
    if (!TryVarToFloat(v, value, settings))
        CannotConvert(v, "Double");
    return value;
}

bool TryVarToInt64(const QVariant &v, qint64 &value, const TFormatSettings &settings)
{
    TNum n;
    if (!TryNum(v, n, settings))
        return false;
    if (n.isInt) {
        value = n.i;
        return true;
    }
    const double r = RoundHalfEven(n.f);
    // The same range test as in ToInteger, but a value out of range, or NaN, gives false instead
    // of an exception.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        return false;
    value = qint64(r);
    return true;
}

qint64 VarToInt64(const QVariant &v, const TFormatSettings &settings)
{
    TNum n;
    if (!TryNum(v, n, settings))
        CannotConvert(v, "Int64");
    return ToInteger(n, v);
}

// Unlike VarToInt64 it tells a value too large for 32 bits from an unreadable one by the error it
// raises: 3000000000 overflows, "abc" cannot be converted.
int VarToInt(const QVariant &v, const TFormatSettings &settings)
{
    if (v.typeId() == QMetaType::Int)
        return v.toInt();
    TNum n;
    if (!TryNum(v, n, settings))
        CannotConvert(v, "Integer");
    if (n.isInt) {
        if (n.i < std::numeric_limits<int>::min() || n.i > std::numeric_limits<int>::max())
            Overflow(v, "Integer");
        return int(n.i);
    }
    const double r = RoundHalfEven(n.f);
    // The range is tested after rounding: 2147483647.4 becomes 2147483647 and fits, but
    // 2147483647.5 rounds to 2147483648 and overflows. Both bounds are exact as doubles, so the
    // upper one can be inclusive, and NaN fails the test too.
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        Overflow(v, "Integer");
    return int(r);
}

// Empty counts as False, but Null has no truth value and gives false as the function's result,
// which makes VarToBool throw.
bool TryVarToBool(const QVariant &v, bool &value, const TFormatSettings &settings)
{
    switch (VarKindOf(v)) {
    case TVarKind::Empty:
        value = false;
        return true;
    case TVarKind::Boolean:
        value = v.toBool();
        return true;
    case TVarKind::String:
        return TryStrToBool(v.toString(), value, settings);
    case TVarKind::Null:
        return false;
    default: {
        TNum n;
        if (!TryNum(v, n, settings))
            return false;
        // No rounding takes place: 0.25 is True here, although VarToInt makes 0 of it.
        value = n.isInt ? n.i != 0 : n.f != 0;
        return true;
    }
    }
}

bool VarToBool(const QVariant &v, const TFormatSettings &settings)
{
    bool value;
    if (!TryVarToBool(v, value, settings))
        CannotConvert(v, "Boolean");
    return value;
}

TDateTime VarToDateTime(const QVariant &v, const TFormatSettings &settings)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return TDateTime();
    case QMetaType::QDateTime:
        return DateTimeFromQDateTime(v.toDateTime());
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        TDateTime r;
        TryEncodeDate(d.year(), d.month(), d.day(), r);
        return r;
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        TDateTime r;
        TryEncodeTime(t.hour(), t.minute(), t.second(), t.msec(), r);
        return r;
    }
    case QMetaType::QString: {
        TDateTime r;
        const QString text = v.toString();
        // Date syntax goes first; a text it refuses may still be a number, which is then taken as
        // a count of days.
        if (TryStrToDateTime(text, r, settings))
            return r;
        double days;
        if (TryValueTextToFloat(text, days, settings))
            return TDateTime(days);
        CannotConvert(v, "Date");
    }
    default:
        if (v.typeId() == DateTimeTypeId())
            return v.value<TDateTime>();
        // A number is a count of days. Null and Boolean are not numeric, so they end in the
        // conversion error below.
        if (VarIsNumeric(v))
            return TDateTime(VarToFloat(v, settings));
        CannotConvert(v, "Date");
    }
}

QString BoolToStr(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Accepts the two words in any case, then any number, with non-zero as true: "-1" and "0.5" are
// true, "0" is false. On failure the output is left unset by this function.
bool TryStrToBool(QStringView text, bool &value, const TFormatSettings &settings)
{
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    qint64 i;
    if (TryStrToInt64(text, i)) {
        value = i != 0;
        return true;
    }
    double f;
    if (TryValueTextToFloat(text, f, settings)) {
        value = f != 0;
        return true;
    }
    return false;
}

bool StrToBool(const QString &text, const TFormatSettings &settings)
{
    bool value;
    // Raises EConvertError, not the EVariantError that VarToBool raises for the same text.
    if (!TryStrToBool(text, value, settings))
        throw EConvertError(QLatin1Char('\'') + text + QLatin1String("' is not a valid boolean value"));
    return value;
}

// --- operators -----------------------------------------------------------------------------

QVariant VarAdd(const QVariant &a, const QVariant &b)
{
    // Null wins over everything, including text: Null plus "a" is Null, whereas VarConcat gives
    // "a".
    const TVarKind p = VarKindOf(a), q = VarKindOf(b);
    if (p == TVarKind::Null || q == TVarKind::Null)
        return VarNull();
    // Joins when at least one side is text and the other is text or Empty: "1" + "2" is "12". With
    // a number on one side the text is read instead, so "1" + 2 is 3, and Empty + Empty is the
    // integer 0.
    if ((p == TVarKind::String || p == TVarKind::Empty) && (q == TVarKind::String || q == TVarKind::Empty)
        && (p == TVarKind::String || q == TVarKind::String))
        return QVariant(a.toString() + b.toString());
    return Arithmetic(TOp::Add, a, b);
}

QVariant VarSub(const QVariant &a, const QVariant &b)
{
    if (VarIsNull(a) || VarIsNull(b))
        return VarNull();
    return Arithmetic(TOp::Sub, a, b);
}

QVariant VarMul(const QVariant &a, const QVariant &b)
{
    if (VarIsNull(a) || VarIsNull(b))
        return VarNull();
    return Arithmetic(TOp::Mul, a, b);
}

QVariant VarDiv(const QVariant &a, const QVariant &b)
{
    if (VarIsNull(a) || VarIsNull(b))
        return VarNull();
    // Both operands become doubles, so the quotient is a Double even for 4 / 2, and a date loses
    // its date type.
    const double p = Num(a).AsDouble(), q = Num(b).AsDouble();
    if (q == 0) {
        // 0/0 has no value at all; any other number over 0 is a division by zero.
        if (p == 0 || std::isnan(p))
            throw EMathError(QStringLiteral("Invalid floating point operation"));
        throw EMathError(QStringLiteral("Floating point division by zero"));
    }
    return QVariant(p / q);
}

// Rounds both operands to integers first, then cuts the quotient towards zero: 7.6 div 2 is 8 div
// 2 = 4, and -7 div 2 is -3.
QVariant VarIntDiv(const QVariant &a, const QVariant &b)
{
    if (VarIsNull(a) || VarIsNull(b))
        return VarNull();
    const TNum x = Num(a), y = Num(b);
    const qint64 i = ToInteger(x, a), j = ToInteger(y, b);
    // Tested after rounding, so a divisor of 0.4 counts as zero too.
    if (j == 0)
        throw EMathError(QStringLiteral("Division by zero"));
    // This quotient is 2^63, one beyond the qint64 range, and the integer division would be
    // undefined; the double holds it exactly.
    if (i == std::numeric_limits<qint64>::min() && j == -1)
        return QVariant(-double(i));
    return IntResult(i / j, Narrow(x, i) && Narrow(y, j));
}

QVariant VarMod(const QVariant &a, const QVariant &b)
{
    if (VarIsNull(a) || VarIsNull(b))
        return VarNull();
    const TNum x = Num(a), y = Num(b);
    const qint64 i = ToInteger(x, a), j = ToInteger(y, b);
    if (j == 0)
        throw EMathError(QStringLiteral("Division by zero"));
    // The remainder by -1 is 0 for every integer. Answering it here avoids the smallest qint64 %
    // -1, which is undefined because its quotient does not fit.
    if (j == -1)
        return IntResult(0, Narrow(x, i) && Narrow(y, j));
    // The remainder takes the sign of the left operand: -7 mod 3 is -1.
    return IntResult(i % j, Narrow(x, i) && Narrow(y, j));
}

QVariant VarNeg(const QVariant &a)
{
    if (VarIsNull(a))
        return VarNull();
    const TNum x = Num(a);
    // The smallest qint64 has no positive counterpart, so it is negated as a double. The smallest
    // int needs no such care: IntResult widens it to the Int64 2147483648.
    if (x.isInt && x.i != std::numeric_limits<qint64>::min())
        return IntResult(-x.i, x.int32);
    return FloatResult(-x.AsDouble(), x.date);
}

QVariant VarAnd(const QVariant &a, const QVariant &b) { return Bitwise(TBitOp::And, a, b); }
QVariant VarOr(const QVariant &a, const QVariant &b) { return Bitwise(TBitOp::Or, a, b); }
QVariant VarXor(const QVariant &a, const QVariant &b) { return Bitwise(TBitOp::Xor, a, b); }

// Booleans and the Boolean words are inverted logically, everything else bit by bit: not 5 is -6.
// Empty alone is not logical, so it reads as 0 and gives -1.
QVariant VarNot(const QVariant &a)
{
    if (VarIsNull(a))
        return VarNull();
    bool p;
    if (LogicalOperand(a, p))
        return QVariant(!p);
    const TNum x = Num(a);
    const qint64 i = ToInteger(x, a);
    return IntResult(~i, Narrow(x, i));
}

namespace {
// A shift of a's integer by b's (modulo the width): Shift32 for a narrow variant, Shift64 otherwise.
template<class Shift32, class Shift64>
QVariant Shifted(const QVariant &a, const QVariant &b, Shift32 shift32, Shift64 shift64)
{
    if (VarIsNull(a) || VarIsNull(b))
        return VarNull();
    const TNum x = Num(a), y = Num(b);
    const qint64 i = ToInteger(x, a), j = ToInteger(y, b);
    // The left operand alone sets the width. The mask keeps the count below it, since C++ leaves
    // larger or negative shift counts undefined: 1 shl 33 shifts by 33 & 31 = 1 and gives 2.
    // Unlike arithmetic, a narrow result is not widened: 1 shl 31 is -2147483648.
    if (Narrow(x, i))
        return QVariant(int(shift32(i, int(j & 31))));
    return QVariant(qlonglong(shift64(i, int(j & 63))));
}
} // namespace

QVariant VarShl(const QVariant &a, const QVariant &b)
{
    // Shifts unsigned values so that bits pushed past the top simply drop out.
    return Shifted(a, b, [](qint64 i, int n) { return quint32(i) << n; }, [](qint64 i, int n) { return quint64(i) << n; });
}

QVariant VarShr(const QVariant &a, const QVariant &b)
{
    // The unsigned type makes zeros enter at the top: -8 shr 1 as an Integer is 2147483644.
    return Shifted(a, b, [](qint64 i, int n) { return quint32(i) >> n; }, [](qint64 i, int n) { return quint64(i) >> n; });
}

QVariant VarSar(const QVariant &a, const QVariant &b)
{
    // The signed type keeps the sign: -8 sar 1 is -4, where VarShr gives a large positive number.
    return Shifted(a, b, [](qint64 i, int n) { return qint32(i) >> n; }, [](qint64 i, int n) { return i >> n; });
}

QVariant VarConcat(const QVariant &a, const QVariant &b)
{
    // Joins the texts of any kinds, so 1 and 2 give "12", where VarAdd gives 3.
    return QVariant(VarToStr(a) + VarToStr(b));
}

TVariantRelationship VarCompareValue(const QVariant &a, const QVariant &b)
{
    TVarKind p = VarKindOf(a), q = VarKindOf(b);
    // Null equals Null and is unequal to everything else, with no order between them. This must
    // come before the Empty case, which would otherwise put a neutral value beside Null.
    if (p == TVarKind::Null || q == TVarKind::Null)
        return p == q ? TVariantRelationship::vrEqual : TVariantRelationship::vrNotEqual;
    if (p == TVarKind::Empty || q == TVarKind::Empty) {
        if (p == q)
            return TVariantRelationship::vrEqual;
        // Empty equals 0, False and the empty text alike, each time through the neutral value of
        // the other side's kind. Beside the text "0" it stands for an empty text, so it is less,
        // not equal.
        if (p == TVarKind::Empty)
            return VarCompareValue(NeutralOf(q), b);
        return VarCompareValue(a, NeutralOf(p));
    }
    const TFormatSettings &s = FormatSettings();
    if (p == TVarKind::String && q == TVarKind::String)
        return CompareTexts(a.toString(), b.toString());
    if (p == TVarKind::Boolean && q == TVarKind::Boolean)
        return FromOrder(int(a.toBool()) - int(b.toBool()));
    if (p == TVarKind::String || q == TVarKind::String) {
        // From here the text is compared with the other value, whichever side it came from; the
        // order is turned round at the end if the text was b.
        const QVariant &text = p == TVarKind::String ? a : b;
        const QVariant &other = p == TVarKind::String ? b : a;
        const TVarKind otherKind = p == TVarKind::String ? q : p;
        const bool textFirst = p == TVarKind::String;
        TVariantRelationship r;
        // Tells whether the text could be read in the other value's kind; r holds nothing until
        // then.
        bool read = false;
        if (otherKind == TVarKind::Boolean) {
            bool flag;
            if ((read = TryStrToBool(text.toString(), flag, s)))
                r = FromOrder(int(flag) - int(other.toBool()));
        } else if (otherKind == TVarKind::DateTime) {
            TDateTime d;
            // A text that is no date is not tried as a count of days, as VarToDateTime would do,
            // but falls back to comparing texts.
            if ((read = TryStrToDateTime(text.toString(), d, s)))
                r = CompareNums(FloatNum(d.Value), FloatNum(VarToDateTime(other, s).Value));
        } else {
            TNum x, y;
            // Numeric reading makes "10" greater than 9, which a comparison of texts would
            // reverse.
            if ((read = TextToNum(text.toString(), x, s) && TryNum(other, y, s)))
                r = CompareNums(x, y);
        }
        // Covers text such as "abc" beside 5: it is compared with "5" character by character,
        // case-sensitively.
        if (!read)
            r = CompareTexts(text.toString(), VarToStr(other, s));
        // For 9 against "10" the text side gave "greater", so the answer becomes "less". Equal and
        // not equal read the same both ways and stay.
        if (!textFirst) {
            if (r == TVariantRelationship::vrLessThan)
                r = TVariantRelationship::vrGreaterThan;
            else if (r == TVariantRelationship::vrGreaterThan)
                r = TVariantRelationship::vrLessThan;
        }
        return r;
    }
    TNum x, y;
    // Handles the remaining pairs, such as a Boolean and a number, where True equals 1. If either
    // side has no numeric reading, their texts decide.
    if (TryNum(a, x, s) && TryNum(b, y, s))
        return CompareNums(x, y);
    return CompareTexts(VarToStr(a, s), VarToStr(b, s));
}
