/*
 * Maps Qt value types to field types and turns variants into the value or the text a field of a
 * given type holds. ConvertToField dispatches on the field type: texts go through DbText, dates
 * and times through ClockOf, which hands strings to ClockFromText. Dates and times are handled as
 * clock readings, not moments; a UTC label keeps the local zone from shifting them. What DbText
 * writes for a date and time, ClockFromText reads back to the millisecond. The functions share
 * only a constant format string, so they can be called in any order.
 */
#include "DbField.h"
#include "DateUtils.h"
#include "Exception.h"
#include "Variants.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>

QString FieldTypeName(TFieldType Type)
{
    switch (Type) {
    case TFieldType::ftUnknown: return QStringLiteral("ftUnknown");
    case TFieldType::ftString: return QStringLiteral("ftString");
    case TFieldType::ftSmallint: return QStringLiteral("ftSmallint");
    case TFieldType::ftInteger: return QStringLiteral("ftInteger");
    case TFieldType::ftWord: return QStringLiteral("ftWord");
    case TFieldType::ftBoolean: return QStringLiteral("ftBoolean");
    case TFieldType::ftFloat: return QStringLiteral("ftFloat");
    case TFieldType::ftBCD: return QStringLiteral("ftBCD");
    case TFieldType::ftDate: return QStringLiteral("ftDate");
    case TFieldType::ftTime: return QStringLiteral("ftTime");
    case TFieldType::ftDateTime: return QStringLiteral("ftDateTime");
    case TFieldType::ftBlob: return QStringLiteral("ftBlob");
    case TFieldType::ftMemo: return QStringLiteral("ftMemo");
    case TFieldType::ftLargeint: return QStringLiteral("ftLargeint");
    case TFieldType::ftLongWord: return QStringLiteral("ftLongWord");
    }
    // The switch has no default, so a compiler can warn when an enumerator is added without a
    // name; a value outside the enumeration ends here.
    return QStringLiteral("ftUnknown");
}

// The answer is never ftBCD or ftMemo, because a metatype alone cannot tell a decimal from a text
// or a long text from a short one.
TFieldType FieldTypeOf(QMetaType Type)
{
    switch (Type.id()) {
    case QMetaType::QString:
    case QMetaType::QChar: return TFieldType::ftString;
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar: return TFieldType::ftSmallint;
    case QMetaType::UShort:
    case QMetaType::UChar: return TFieldType::ftWord;
    case QMetaType::Int: return TFieldType::ftInteger;
    case QMetaType::UInt: return TFieldType::ftLongWord;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    // A C++ long has 32 bits on some platforms and 64 on others, so both long types take the
    // 64-bit field type.
    case QMetaType::Long:
    case QMetaType::ULong: return TFieldType::ftLargeint;
    case QMetaType::Bool: return TFieldType::ftBoolean;
    case QMetaType::Double:
    case QMetaType::Float: return TFieldType::ftFloat;
    case QMetaType::QDate: return TFieldType::ftDate;
    case QMetaType::QTime: return TFieldType::ftTime;
    case QMetaType::QDateTime: return TFieldType::ftDateTime;
    case QMetaType::QByteArray: return TFieldType::ftBlob;
    default: return TFieldType::ftUnknown;
    }
}

namespace {

const QString kDateTimeForm = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");

// A QDateTime in UTC with the given clock time: a zone without transitions keeps every one.
QDateTime Clock(QDate Date, QTime Time)
{
    // UTC is only a label here, nothing is converted. In local time a reading such as 02:30 on the
    // night clocks go forward does not exist and would be moved.
    return QDateTime(Date, Time, Qt::UTC);
}

// A text's date and time of day: DbText's form, the same without milliseconds or with "T", a date
// alone (midnight), a time alone (of 1899-12-30). A text that carries an offset ("Z", "+01:00")
// names a moment, which is put on the local clock.
QDateTime ClockFromText(const QString &Text)
{
    const QDateTime moment = QDateTime::fromString(Text, Qt::ISODateWithMs);
    // With an offset the reading depends on the machine: "2024-01-15T12:00:00Z" becomes 13:00
    // where local time is UTC+1. A text without one is parsed again below, so it never passes
    // through the local zone.
    if (moment.isValid() && moment.timeSpec() != Qt::LocalTime) {
        const QDateTime local = moment.toLocalTime();
        return Clock(local.date(), local.time());
    }
    // indexOf gives -1 for a missing separator, so the maximum is the one that is present: 10 for
    // "2024-01-15 12:30", or -1 when there is neither.
    const qsizetype split = std::max(Text.indexOf(u' '), Text.indexOf(u'T'));
    const QString datePart = split < 0 ? Text : Text.left(split);
    const QString timePart = split < 0 ? QString() : Text.mid(split + 1).trimmed();
    const QDate date = QDate::fromString(datePart, Qt::ISODate);
    auto time = [](const QString &T) {
        for (const char *form : {"hh:mm:ss.zzz", "hh:mm:ss", "hh:mm"}) {
            const QTime t = QTime::fromString(T, QLatin1String(form));
            if (t.isValid())
                return t;
        }
        // The ISO parser also reads fractions that are not three digits long, such as
        // "12:30:15.5".
        return QTime::fromString(T, Qt::ISODateWithMs);
    };
    if (date.isValid() && split < 0)
        return Clock(date, QTime(0, 0));
    if (date.isValid()) {
        // A valid date with an unreadable time is refused rather than taken as midnight, which
        // leaves the text to ClockOf's fallback.
        const QTime t = time(timePart);
        return t.isValid() ? Clock(date, t) : QDateTime();
    }
    const QTime t = split < 0 ? time(Text) : QTime();
    return t.isValid() ? Clock(QDate(1899, 12, 30), t) : QDateTime();
}

// Value's date and time of day (its clock time: a QDateTime's own fields, whatever its zone).
QDateTime ClockOf(const QVariant &Value)
{
    switch (Value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = Value.toDateTime();
        return Clock(dt.date(), dt.time());
    }
    case QMetaType::QDate: return Clock(Value.toDate(), QTime(0, 0));
    // The same day as ClockFromText gives a lone time, so 13:45 as a QTime and as a text yield
    // equal results.
    case QMetaType::QTime: return Clock(QDate(1899, 12, 30), Value.toTime());
    default: break;
    }
    if (Value.typeId() == DateTimeTypeId())
        return DateTimeToWallClock(Value.value<TDateTime>());
    if (VarIsStr(Value)) {
        const QDateTime clock = ClockFromText(Value.toString().trimmed());
        if (clock.isValid())
            return clock;
    }
    // Numbers and texts that ClockFromText refused end up here.
    return DateTimeToWallClock(VarToDateTime(Value));
}

} // namespace

QVariant ConvertToField(const QVariant &Value, TFieldType Type)
{
    // Passed through first, so that a missing value does not become 0, false or an empty text.
    if (VarIsClear(Value))
        return Value;
    switch (Type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo: return DbText(Value);
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftLargeint:
    // One 64-bit conversion serves all integer types; the field's own range is not applied, so
    // 70000 for an ftSmallint stays 70000.
    case TFieldType::ftLongWord: return VarToInt64(Value);
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
        if (VarIsStr(Value)) {
            bool ok = false;
            const double d = Value.toString().trimmed().toDouble(&ok);
            if (ok)
                return d;
        }
        return VarToFloat(Value);
    case TFieldType::ftBoolean: return VarToBool(Value);
    // A lone time converts to 1899-12-30 here, and a lone date to midnight in the ftTime case.
    case TFieldType::ftDate: return ClockOf(Value).date();
    case TFieldType::ftTime: return ClockOf(Value).time();
    // A QDateTime keeps its own time zone, whereas other values come back labelled UTC; rely on
    // the date and time fields, not on the moment.
    case TFieldType::ftDateTime: return Value.typeId() == QMetaType::QDateTime ? Value : QVariant(ClockOf(Value));
    case TFieldType::ftBlob:
        return Value.typeId() == QMetaType::QByteArray ? Value : QVariant(VarToStr(Value).toUtf8());
    case TFieldType::ftUnknown: return Value;
    }
    return Value;
}

QString DbText(const QVariant &Value)
{
    // Tested ahead of the switch, whose default would hand the value to VarToStr instead of giving
    // it the same form as a QDateTime.
    if (Value.typeId() == DateTimeTypeId())
        return DateTimeToWallClock(Value.value<TDateTime>()).toString(kDateTimeForm);
    switch (Value.typeId()) {
    case QMetaType::QDateTime: return Value.toDateTime().toString(kDateTimeForm);
    case QMetaType::QDate: return Value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime: return Value.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    // The shortest digits that still read back as the same double: 0.1 gives "0.1", not a long
    // tail of digits.
    case QMetaType::Double: return QString::number(Value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Float: return QString::number(Value.toFloat(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar: return QString::number(Value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar: return QString::number(Value.toULongLong());
    case QMetaType::QString: return Value.toString();
    default: return VarToStr(Value);
    }
}
