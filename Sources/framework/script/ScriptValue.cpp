#include "ScriptValue.h"
#include "Exception.h"
#include "ScriptConvert.h"
#include <QDateTime>
#include <cmath>

TScriptValue TScriptValue::MakeNull()
{
    TScriptValue v;
    v.m_kind = vkNull;
    return v;
}

TScriptValue TScriptValue::MakeDate(double days)
{
    TScriptValue v(days);
    v.m_kind = vkDate;
    return v;
}

TScriptValue TScriptValue::MakeObject(QObject *obj)
{
    TScriptValue v;
    v.m_kind = vkObject;
    v.m_obj = obj;
    return v;
}

TScriptValue TScriptValue::MakeArray(std::shared_ptr<TScriptArray> arr)
{
    TScriptValue v;
    v.m_kind = vkArray;
    v.m_ref = std::move(arr);
    return v;
}

TScriptValue TScriptValue::MakeError(const QString &className, const QString &message)
{
    TScriptValue v;
    v.m_kind = vkError;
    v.m_ref = std::make_shared<TScriptErrorInfo>(TScriptErrorInfo{className, message});
    return v;
}

QString TScriptValue::KindName() const
{
    switch (m_kind) {
    case vkUnassigned: return QStringLiteral("Empty");
    case vkNull: return QStringLiteral("Null");
    case vkBoolean: return QStringLiteral("Boolean");
    case vkInteger: return QStringLiteral("Int64");
    case vkFloat: return QStringLiteral("Double");
    case vkDate: return QStringLiteral("Date");
    case vkString: return QStringLiteral("String");
    case vkObject: return QStringLiteral("Object");
    case vkArray: return QStringLiteral("Array");
    case vkError: return QStringLiteral("Exception");
    }
    return QString();
}

namespace {
[[noreturn]] void CannotConvert(const TScriptValue &v, const char *to)
{
    throw EConvertError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                            .arg(v.KindName(), QLatin1String(to)));
}
} // namespace

bool TScriptValue::ToBool() const
{
    switch (m_kind) {
    case vkBoolean: return m_u.b;
    case vkInteger: return m_u.i != 0;
    case vkFloat:
    case vkDate: return m_u.d != 0;
    case vkUnassigned: return false;
    case vkString: {
        bool b = false;
        if (ScriptConvert::TryStrToBool(m_s, b))
            return b;
        break;
    }
    default: break;
    }
    CannotConvert(*this, "Boolean");
}

qint64 TScriptValue::ToInt() const
{
    switch (m_kind) {
    case vkInteger: return m_u.i;
    case vkBoolean: return m_u.b ? -1 : 0;
    case vkFloat:
    case vkDate:
        if (!std::isfinite(m_u.d) || std::fabs(m_u.d) > 9.2e18)
            CannotConvert(*this, "Int64");
        return qint64(std::nearbyint(m_u.d)); // the current rounding mode: halves to even
    case vkUnassigned: return 0;
    case vkString: {
        qint64 i = 0;
        if (ScriptConvert::TryStrToInt(m_s, i))
            return i;
        double d = 0;
        if (ScriptConvert::TryStrToFloat(m_s, d) && std::fabs(d) < 9.2e18)
            return qint64(std::nearbyint(d));
        break;
    }
    default: break;
    }
    CannotConvert(*this, "Int64");
}

double TScriptValue::ToFloat() const
{
    switch (m_kind) {
    case vkFloat:
    case vkDate: return m_u.d;
    case vkInteger: return double(m_u.i);
    case vkBoolean: return m_u.b ? -1.0 : 0.0;
    case vkUnassigned: return 0.0;
    case vkString: {
        double d = 0;
        if (ScriptConvert::TryStrToFloat(m_s, d))
            return d;
        qint64 i = 0;
        if (ScriptConvert::TryStrToInt(m_s, i))
            return double(i);
        break;
    }
    default: break;
    }
    CannotConvert(*this, "Double");
}

QString TScriptValue::ToString() const
{
    switch (m_kind) {
    case vkString: return m_s;
    case vkInteger: return QString::number(m_u.i);
    case vkFloat: return ScriptConvert::FloatToStr(m_u.d);
    case vkDate: return ScriptConvert::DateTimeToStr(m_u.d);
    case vkBoolean: return ScriptConvert::BoolToStr(m_u.b, true);
    case vkUnassigned:
    case vkNull: return QString();
    case vkError: return Error()->Message;
    case vkObject: {
        QObject *o = m_obj.data();
        if (!o)
            return QString();
        return o->objectName();
    }
    default: break;
    }
    CannotConvert(*this, "String");
}

QObject *TScriptValue::ToObject() const
{
    if (m_kind == vkObject)
        return m_obj.data();
    if (m_kind == vkUnassigned || m_kind == vkNull)
        return nullptr;
    CannotConvert(*this, "Object");
}

TScriptArray *TScriptValue::Array() const
{
    return m_kind == vkArray ? static_cast<TScriptArray *>(m_ref.get()) : nullptr;
}

const TScriptErrorInfo *TScriptValue::Error() const
{
    return m_kind == vkError ? static_cast<const TScriptErrorInfo *>(m_ref.get()) : nullptr;
}

TScriptValue TScriptValue::Copied() const
{
    if (m_kind != vkArray)
        return *this;
    auto copy = std::make_shared<TScriptArray>();
    copy->Low = Array()->Low;
    copy->Items.reserve(Array()->Items.size());
    for (const TScriptValue &item : Array()->Items)
        copy->Items.push_back(item.Copied());
    return MakeArray(std::move(copy));
}

QVariant TScriptValue::ToVariant() const
{
    switch (m_kind) {
    case vkUnassigned: return QVariant();
    case vkNull: return ScriptConvert::NullVariant();
    case vkBoolean: return QVariant(m_u.b);
    case vkInteger: return QVariant(m_u.i);
    case vkFloat: return QVariant(m_u.d);
    case vkDate: return QVariant(ScriptConvert::DaysToDateTime(m_u.d));
    case vkString: return QVariant(m_s);
    case vkObject: return QVariant::fromValue(m_obj.data());
    case vkError: return QVariant(Error()->Message);
    case vkArray: {
        QVariantList list;
        for (const TScriptValue &item : Array()->Items)
            list.append(item.ToVariant());
        return list;
    }
    }
    return QVariant();
}

TScriptValue TScriptValue::FromVariant(const QVariant &v)
{
    if (!v.isValid())
        return TScriptValue();
    if (ScriptConvert::IsNullVariant(v))
        return MakeNull();
    const QMetaType type = v.metaType();
    switch (type.id()) {
    case QMetaType::Bool: return TScriptValue(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return TScriptValue(v.toLongLong());
    case QMetaType::ULongLong: return TScriptValue(qint64(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float: return TScriptValue(v.toDouble());
    case QMetaType::QString: return TScriptValue(v.toString());
    case QMetaType::QChar: return TScriptValue(QString(v.toChar()));
    case QMetaType::QDateTime: return MakeDate(ScriptConvert::DateTimeToDays(v.toDateTime()));
    case QMetaType::QDate: return MakeDate(ScriptConvert::DateTimeToDays(QDateTime(v.toDate(), QTime(0, 0))));
    case QMetaType::QTime: return MakeDate(v.toTime().msecsSinceStartOfDay() / 86400000.0);
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        auto arr = std::make_shared<TScriptArray>();
        for (const QVariant &item : v.toList())
            arr->Items.push_back(FromVariant(item));
        return MakeArray(std::move(arr));
    }
    default: break;
    }
    if (type.flags() & QMetaType::PointerToQObject)
        return MakeObject(v.value<QObject *>());
    if (type.flags() & QMetaType::IsEnumeration)
        return TScriptValue(v.toLongLong());
    if (v.canConvert<QString>())
        return TScriptValue(v.toString());
    throw EConvertError(QStringLiteral("Values of type %1 are not available to scripts").arg(QLatin1String(type.name())));
}
