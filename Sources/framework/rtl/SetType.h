#pragma once
// TSet<E>: a set over the members of an enumeration, stored as one bit per ordinal value. Some
// sets of the system have more than 32 members, which rules out Q_FLAG; this one holds up to
// Capacity members (128 unless said otherwise).
//
// The enumeration must be registered with Q_ENUM or Q_ENUM_NS and its members must have the
// values 0, 1, 2... (the default for an enum without explicit values). A set property is a plain
// Q_PROPERTY of the set type:
//
//     namespace XDemo { Q_NAMESPACE
//     enum class TXColorPart { cpRed, cpGreen, cpBlue }; Q_ENUM_NS(TXColorPart) }
//     using TXColorParts = TSet<XDemo::TXColorPart>;
//     Q_PROPERTY(TXColorParts Parts READ Parts WRITE SetParts)
//
// Its text is "[cpRed, cpBlue]" (members in ordinal order, "[]" when empty). Code that does not
// know the C++ type (the project stream, the script engine) converts any registered set through
// SetToText / SetFromText, or through QVariant::toString() and QVariant::convert(), since a
// registered set type also registers QMetaType converters to and from QString.
//
// Registration: each library's registration function calls RegisterSetType<E>() for its set
// types. As a safety net a set type also registers itself when its first value is made, so a set
// property of a living object is always known.
#include "Exception.h"
#include <QList>
#include <QMetaEnum>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>

// Type-erased description of one set type, as the registry keeps it.
struct TSetTypeInfo
{
    QMetaType SetType;
    QMetaEnum ElementEnum;
    int Capacity = 0;
    QList<int> (*ToOrdinals)(const void *Set) = nullptr;
    void (*FromOrdinals)(void *Set, const QList<int> &Ordinals) = nullptr;
};

// Registers a set type (idempotent, thread-safe). Raises EConvertError when an element value is
// negative or not below the capacity.
void RegisterSetTypeInfo(const TSetTypeInfo &Info);
// The description of a registered set type, or nullptr.
const TSetTypeInfo *FindSetType(QMetaType Type);
inline bool IsSetType(QMetaType Type) { return FindSetType(Type) != nullptr; }

// "[a, b]" of a variant holding a registered set. Raises EConvertError for any other variant.
QString SetToText(const QVariant &Value);
// A variant of the set type Type read from "[a, b]": names compared without regard to case,
// blanks around names ignored. Raises EConvertError for an unknown name or a malformed text.
QVariant SetFromText(QMetaType Type, const QString &Text);
// The member ordinals of a variant holding a registered set, ascending.
QList<int> SetOrdinals(const QVariant &Value);
QVariant SetFromOrdinals(QMetaType Type, const QList<int> &Ordinals);

template <typename E, int Capacity = 128>
class TSet
{
    static_assert(std::is_enum_v<E>, "TSet is a set over an enumeration");
    static_assert(Capacity > 0 && Capacity % 64 == 0, "capacity is a multiple of 64");

public:
    using Element = E;
    static constexpr int MaxMembers = Capacity;

    TSet() { EnsureRegistered(); }
    TSet(std::initializer_list<E> Members) : TSet()
    {
        for (E m : Members)
            Include(m);
    }

    bool Contains(E Member) const
    {
        const int o = Ordinal(Member);
        return o >= 0 && o < Capacity && (m_words[o / 64] >> (o % 64)) & 1u;
    }
    TSet &Include(E Member)
    {
        const int o = CheckedOrdinal(Member);
        m_words[o / 64] |= std::uint64_t(1) << (o % 64);
        return *this;
    }
    TSet &Exclude(E Member)
    {
        const int o = CheckedOrdinal(Member);
        m_words[o / 64] &= ~(std::uint64_t(1) << (o % 64));
        return *this;
    }

    bool IsEmpty() const
    {
        for (std::uint64_t w : m_words)
            if (w)
                return false;
        return true;
    }
    int Count() const
    {
        int n = 0;
        for (std::uint64_t w : m_words)
            n += std::popcount(w);
        return n;
    }

    QList<int> Ordinals() const
    {
        QList<int> result;
        for (int i = 0; i < Capacity; ++i)
            if ((m_words[i / 64] >> (i % 64)) & 1u)
                result.append(i);
        return result;
    }
    static TSet FromOrdinals(const QList<int> &Ordinals)
    {
        TSet s;
        for (int o : Ordinals)
            s.Include(E(o));
        return s;
    }

    // Pascal's set operators: + union, - difference, * intersection, <= subset.
    friend TSet operator+(TSet a, const TSet &b)
    {
        for (int i = 0; i < Words; ++i)
            a.m_words[i] |= b.m_words[i];
        return a;
    }
    friend TSet operator-(TSet a, const TSet &b)
    {
        for (int i = 0; i < Words; ++i)
            a.m_words[i] &= ~b.m_words[i];
        return a;
    }
    friend TSet operator*(TSet a, const TSet &b)
    {
        for (int i = 0; i < Words; ++i)
            a.m_words[i] &= b.m_words[i];
        return a;
    }
    friend bool operator<=(const TSet &a, const TSet &b) { return (a - b).IsEmpty(); }
    friend bool operator==(const TSet &a, const TSet &b) { return a.m_words == b.m_words; }
    friend bool operator!=(const TSet &a, const TSet &b) { return !(a == b); }

    QString ToText() const { return SetToText(QVariant::fromValue(*this)); }
    static TSet FromText(const QString &Text)
    {
        return SetFromText(QMetaType::fromType<TSet>(), Text).template value<TSet>();
    }

    // Makes the set known to the registry and to QMetaType's converters.
    static void Register()
    {
        TSetTypeInfo info;
        info.SetType = QMetaType::fromType<TSet>();
        info.ElementEnum = QMetaEnum::fromType<E>();
        info.Capacity = Capacity;
        info.ToOrdinals = [](const void *s) { return static_cast<const TSet *>(s)->Ordinals(); };
        info.FromOrdinals = [](void *s, const QList<int> &o) { *static_cast<TSet *>(s) = FromOrdinals(o); };
        RegisterSetTypeInfo(info);
    }

private:
    static constexpr int Words = Capacity / 64;
    static int Ordinal(E Member) { return int(static_cast<std::underlying_type_t<E>>(Member)); }
    static int CheckedOrdinal(E Member)
    {
        const int o = Ordinal(Member);
        if (o < 0 || o >= Capacity)
            throw EConvertError(QStringLiteral("Set member %1 is out of range").arg(o));
        return o;
    }
    static void EnsureRegistered()
    {
        static const bool registered = (Register(), true);
        (void)registered;
    }

    std::array<std::uint64_t, Words> m_words{};
};

template <typename E, int Capacity = 128>
void RegisterSetType()
{
    TSet<E, Capacity>::Register();
}
