#pragma once
// TScriptValue: the one value type of the script runtime. A variant that keeps the scalar kinds
// in place (so arithmetic allocates nothing) and shares strings, arrays, objects and exception
// data. Unassigned and Null are distinct; an object value is weak (a destroyed object reads nil).
#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>
#include <new>
#include <vector>

class TScriptValue;

struct TScriptArray
{
    // Array values nest at most this many levels (an array of arrays is two): a program, a file
    // or a host builds the nests, and copying, converting or freeing one walks it.
    static constexpr int MaxDepth = 512;

    qint64 Low = 0;
    std::vector<TScriptValue> Items;

    TScriptArray() = default;
    TScriptArray(const TScriptArray &) = delete;
    TScriptArray &operator=(const TScriptArray &) = delete;
    ~TScriptArray(); // frees the arrays nested in it one after another, not one inside another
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
    // The scalar kinds come first: a value of one of them is plain bytes (copied, moved and
    // destroyed without a branch into the heavy kinds' code).
    enum Kind : quint8 {
        vkUnassigned, vkNull, vkBoolean, vkInteger, vkFloat, vkDate, vkString, vkObject, vkArray, vkError
    };

    TScriptValue() noexcept { m_u.i = 0; }
    TScriptValue(bool b) noexcept : m_kind(vkBoolean) { m_u.i = 0; m_u.b = b; }
    TScriptValue(int i) noexcept : m_kind(vkInteger) { m_u.i = i; }
    TScriptValue(qint64 i) noexcept : m_kind(vkInteger) { m_u.i = i; }
    TScriptValue(double d) noexcept : m_kind(vkFloat) { m_u.d = d; }
    TScriptValue(const QString &s) : m_kind(vkString) { new (&m_u.s) QString(s); }
    TScriptValue(QString &&s) noexcept : m_kind(vkString) { new (&m_u.s) QString(std::move(s)); }
    TScriptValue(const char *) = delete; // say QStringLiteral, never a bare char*

    TScriptValue(const TScriptValue &o) : m_kind(o.m_kind)
    {
        if (o.IsScalar())
            m_u.i = o.m_u.i;
        else
            CopyHeavy(o);
    }
    TScriptValue(TScriptValue &&o) noexcept : m_kind(o.m_kind)
    {
        if (o.IsScalar())
            m_u.i = o.m_u.i;
        else
            MoveHeavy(std::move(o));
    }
    TScriptValue &operator=(const TScriptValue &o)
    {
        if (IsScalar() && o.IsScalar()) {
            m_kind = o.m_kind;
            m_u.i = o.m_u.i;
        } else if (this != &o) {
            *this = TScriptValue(o);
        }
        return *this;
    }
    TScriptValue &operator=(TScriptValue &&o) noexcept
    {
        if (IsScalar()) {
            m_kind = o.m_kind;
            if (o.IsScalar())
                m_u.i = o.m_u.i;
            else
                MoveHeavy(std::move(o));
        } else if (this != &o) {
            // o may live inside what this value holds (an element of its array): take it first.
            TScriptValue keep(std::move(o));
            DestroyHeavy();
            m_kind = keep.m_kind;
            if (keep.IsScalar())
                m_u.i = keep.m_u.i;
            else
                MoveHeavy(std::move(keep));
        }
        return *this;
    }
    ~TScriptValue()
    {
        if (!IsScalar())
            DestroyHeavy();
    }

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
    bool IsScalar() const { return m_kind < vkString; }

    // Raw access for the interpreter's fast paths; valid only for the matching kind.
    qint64 RawInt() const { return m_u.i; }
    double RawFloat() const { return m_u.d; }
    bool RawBool() const { return m_u.b; }
    const QString &RawString() const { return m_u.s; }
    // The object of an object value without copying the weak reference (nullptr when it went).
    QObject *RawObject() const { return m_u.obj.data(); }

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
    // Levels, when given, receives how many levels of arrays the copy has (0: no array). An
    // array nested deeper than TScriptArray::MaxDepth, or than the thread's stack can walk,
    // raises EStackOverflow, here and in the conversions to and from variants.
    TScriptValue Copied(int *Levels = nullptr) const;
    // Raises EStackOverflow "Stack overflow: arrays nested too deeply".
    [[noreturn]] static void NestedTooDeeply();

    QString KindName() const;

    // Bridges to objects.
    QVariant ToVariant() const;
    static TScriptValue FromVariant(const QVariant &v);

private:
    friend struct TScriptArray;
    TScriptValue CopyArray(int Level, int &Levels) const;
    // The walks over nested arrays recurse through these small frames alone, not through the
    // conversions of every other kind.
    QVariant ArrayToVariant(int Level) const;
    static TScriptValue ArrayFromList(const QVariantList &List, int Level);
    void CheckScalar(const char *to) const;
    void CopyHeavy(const TScriptValue &o);
    void MoveHeavy(TScriptValue &&o) noexcept; // leaves o unassigned
    void DestroyHeavy() noexcept;
    Kind m_kind = vkUnassigned;
    union U {
        U() {}
        ~U() {}
        bool b;
        qint64 i;
        double d;
        QString s;                  // vkString
        QPointer<QObject> obj;      // vkObject: weak, a destroyed object reads nil
        std::shared_ptr<void> ref;  // TScriptArray for vkArray, TScriptErrorInfo for vkError
    } m_u;
};
