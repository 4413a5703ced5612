#include "DbField.h"
#include "DateUtils.h"
#include "Exception.h"
#include "Variants.h"

#include <QDateTime>
#include <QLocale>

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
    return QStringLiteral("ftUnknown");
}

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

QDateTime ToDateTime(const QVariant &Value)
{
    if (Value.typeId() == QMetaType::QDateTime)
        return Value.toDateTime();
    if (Value.typeId() == QMetaType::QDate)
        return Value.toDate().startOfDay();
    if (VarIsStr(Value)) {
        const QString text = Value.toString().trimmed();
        QDateTime dt = QDateTime::fromString(text, kDateTimeForm);
        if (!dt.isValid())
            dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(text, Qt::ISODate);
            if (d.isValid())
                dt = d.startOfDay();
        }
        if (!dt.isValid()) {
            const QTime t = QTime::fromString(text, Qt::ISODateWithMs);
            if (t.isValid())
                dt = QDateTime(QDate(1899, 12, 30), t);
        }
        if (dt.isValid())
            return dt;
    }
    return DateTimeToQDateTime(VarToDateTime(Value));
}

} // namespace

QVariant ConvertToField(const QVariant &Value, TFieldType Type)
{
    if (VarIsClear(Value))
        return Value;
    switch (Type) {
    case TFieldType::ftString:
    case TFieldType::ftMemo: return DbText(Value);
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftLargeint:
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
    case TFieldType::ftDate: return ToDateTime(Value).date();
    case TFieldType::ftTime: return ToDateTime(Value).time();
    case TFieldType::ftDateTime: return ToDateTime(Value);
    case TFieldType::ftBlob:
        return Value.typeId() == QMetaType::QByteArray ? Value : QVariant(VarToStr(Value).toUtf8());
    case TFieldType::ftUnknown: return Value;
    }
    return Value;
}

QString DbText(const QVariant &Value)
{
    if (Value.typeId() == DateTimeTypeId())
        return DateTimeToQDateTime(Value.value<TDateTime>()).toString(kDateTimeForm);
    switch (Value.typeId()) {
    case QMetaType::QDateTime: return Value.toDateTime().toString(kDateTimeForm);
    case QMetaType::QDate: return Value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime: return Value.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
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
