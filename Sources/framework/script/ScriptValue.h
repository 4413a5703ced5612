#pragma once
// TScriptValue: the one value type of the script runtime. A variant that keeps the scalar kinds
// in place (so arithmetic allocates nothing) and shares strings, arrays, objects and exception
// data. Unassigned and Null are distinct; an object value is weak (a destroyed object reads nil).
#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class TScriptValue;

struct TScriptArray
{
    qint64 Low = 0;
    std::vector<TScriptValue> Items;
};

// What a script exception carries: its class name (`Exception`, `EConvertError`...) and message.
struct TScriptErrorInfo
{
    QString ClassName;
    QString Message;
};

class TScriptValue
{
public:
    enum Kind : quint8 {
        vkUnassigned, vkNull, vkBoolean, vkInteger, vkFloat, vkDate, vkString, vkObject, vkArray, vkError
    };

    TScriptValue() { m_u.i = 0; }
    TScriptValue(bool b) : m_kind(vkBoolean) { m_u.b = b; }
    TScriptValue(int i) : m_kind(vkInteger) { m_u.i = i; }
    TScriptValue(qint64 i) : m_kind(vkInteger) { m_u.i = i; }
    TScriptValue(double d) : m_kind(vkFloat) { m_u.d = d; }
    TScriptValue(const QString &s) : m_kind(vkString), m_s(s) { m_u.i = 0; }
    TScriptValue(QString &&s) : m_kind(vkString), m_s(std::move(s)) { m_u.i = 0; }
    TScriptValue(const char *) = delete; // say QStringLiteral, never a bare char*

    static TScriptValue MakeNull();
    static TScriptValue MakeDate(double days);
    static TScriptValue MakeObject(QObject *obj);
    static TScriptValue MakeArray(std::shared_ptr<TScriptArray> arr);
    static TScriptValue MakeError(const QString &className, const QString &message);

    Kind kind() const { return m_kind; }
    bool IsUnassigned() const { return m_kind == vkUnassigned; }
    bool IsNull() const { return m_kind == vkNull; }
    bool IsInteger() const { return m_kind == vkInteger; }
    bool IsNumeric() const { return m_kind == vkInteger || m_kind == vkFloat || m_kind == vkDate; }
    bool IsString() const { return m_kind == vkString; }
    bool IsBoolean() const { return m_kind == vkBoolean; }

    // Raw access for the interpreter's fast paths; valid only for the matching kind.
    qint64 RawInt() const { return m_u.i; }
    double RawFloat() const { return m_u.d; }
    bool RawBool() const { return m_u.b; }
    const QString &RawString() const { return m_s; }

    // Conversions with the run-time's variant rules (Variants.h); a value that does not convert
    // raises EVariantError or EConvertError.
    bool ToBool() const;
    qint64 ToInt() const;
    double ToFloat() const;
    QString ToString() const; // VarToStr: Null and Unassigned give ""
    QObject *ToObject() const; // nil gives nullptr; a non-object raises
    TScriptArray *Array() const; // nullptr for a non-array
    const TScriptErrorInfo *Error() const; // nullptr for a non-exception

    // A deep copy of an array (arrays have value semantics on assignment); other kinds unchanged.
    TScriptValue Copied() const;

    QString KindName() const;

    // Bridges to objects.
    QVariant ToVariant() const;
    static TScriptValue FromVariant(const QVariant &v);

private:
    void CheckScalar(const char *to) const;

    Kind m_kind = vkUnassigned;
    union {
        bool b;
        qint64 i;
        double d;
    } m_u;
    QString m_s;
    QPointer<QObject> m_obj;
    std::shared_ptr<void> m_ref; // TScriptArray for vkArray, TScriptErrorInfo for vkError
};
