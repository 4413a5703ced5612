#pragma once
// The keyed containers of the charts and the SVG pictures: an open-addressing hash dictionary
// (linear probing over a power-of-two bucket array, at most three quarters full, removal by
// backward shifting), a hash table that adds change events, update brackets and access by ordinal
// position, string-keyed tables with unique names, string-list exchange and iterators, and a list
// that copies another.
//
// Enumeration follows the bucket order, which the hash (32-bit FNV-1a over the key's UTF-16
// code units as little-endian bytes), the capacities and the sequence of insertions and removals
// fix exactly: the style cascade of the pictures depends on it, so no Qt or std container orders
// these entries. Containers hold references and never free what they store. One thread at a time;
// nothing global.
//
// Errors: "Argument out of range" (EArgumentOutOfRangeException), "Duplicates not allowed",
// "Item not found" and "List index out of bounds (%d)" (EListError), "Table is empty"
// (EGHashtableError), "Cannot assign a %s to a %s" (EConvertError).
#include "BinaryStream.h"
#include "Exception.h"
#include "Filer.h"
#include "Persistent.h"
#include "Strings.h"
#include <QList>
#include <QString>
#include <QHash>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

class EArgumentOutOfRangeException : public Exception
{
public:
    using Exception::Exception;
};

class EGHashtableError : public Exception
{
public:
    using Exception::Exception;
};

enum class TCXNotification { cnAdded, cnExtracted, cnRemoved };

// FNV-1a over the UTF-16 code units as little-endian bytes; "" gives 2166136261.
quint32 CXStringHash(const QString &Key);

// The hash and equality of keys; strings by ordinal equality and CXStringHash.
template <class TKey>
struct TCXKeyTraits
{
    static quint32 Hash(const TKey &Key) { return quint32(qHash(Key)); }
    static bool Equals(const TKey &A, const TKey &B) { return A == B; }
};
template <>
struct TCXKeyTraits<QString>
{
    static quint32 Hash(const QString &Key) { return CXStringHash(Key); }
    static bool Equals(const QString &A, const QString &B) { return A == B; }
};

// The non-template base that gives the containers their place among the persistent objects.
class TCXEnumerableBase : public TPersistent
{
    Q_OBJECT
public:
    using TPersistent::TPersistent;

protected:
    [[noreturn]] void CannotAssign(const QObject *Source) const;
};

template <class TKey, class TValue>
class TCXDictionary : public TCXEnumerableBase
{
public:
    struct TItem
    {
        int HashCode = -1;
        TKey Key{};
        TValue Value{};
    };
    using TPair = std::pair<TKey, TValue>;
    using TKeyNotify = std::function<void(QObject *Sender, const TKey &Key, TCXNotification Action)>;
    using TValueNotify = std::function<void(QObject *Sender, const TValue &Value, TCXNotification Action)>;

    explicit TCXDictionary(int ACapacity = 0)
    {
        if (ACapacity < 0)
            throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
        ResizeBuckets(ACapacity);
    }
    ~TCXDictionary() override
    {
        // A derived table has gone already; its events are not fired from here.
        ClearEntries();
    }

    int Count() const { return m_count; }
    int Capacity() const { return int(m_items.size()); }
    int GrowThreshold() const { return m_growThreshold; }
    const std::vector<TItem> &Buckets() const { return m_items; }

    void Add(const TKey &Key, const TValue &Value)
    {
        if (m_count >= m_growThreshold)
            GrowBuckets();
        const int hc = HashOf(Key);
        const int index = FindBucket(Key, hc);
        if (index >= 0)
            throw EListError(QStringLiteral("Duplicates not allowed"));
        InsertEntry(hc, ~index, Key, Value);
    }
    void AddOrSetValue(const TKey &Key, const TValue &Value)
    {
        if (m_count >= m_growThreshold)
            GrowBuckets();
        const int hc = HashOf(Key);
        const int index = FindBucket(Key, hc);
        if (index >= 0)
            ReplaceValue(index, Value);
        else
            InsertEntry(hc, ~index, Key, Value);
    }
    TValue Remove(const TKey &Key) { return RemoveEntry(Key, HashOf(Key), TCXNotification::cnRemoved); }
    TPair ExtractPair(const TKey &Key)
    {
        const int hc = HashOf(Key);
        if (FindBucket(Key, hc) < 0)
            return {Key, TValue{}};
        return {Key, RemoveEntry(Key, hc, TCXNotification::cnExtracted)};
    }
    virtual void Clear()
    {
        std::vector<TItem> old;
        old.swap(m_items);
        m_count = 0;
        m_growThreshold = 0;
        BucketsRebuilt();
        for (const TItem &item : old)
            if (item.HashCode != -1) {
                NotifyKey(item.Key, TCXNotification::cnRemoved);
                NotifyValue(item.Value, TCXNotification::cnRemoved);
            }
    }
    void TrimExcess() { ResizeBuckets(m_count + 1); }
    bool TryGetValue(const TKey &Key, TValue &Value) const
    {
        const int index = FindBucket(Key, HashOf(Key));
        if (index < 0) {
            Value = TValue{};
            return false;
        }
        Value = m_items[size_t(index)].Value;
        return true;
    }
    bool ContainsKey(const TKey &Key) const { return FindBucket(Key, HashOf(Key)) >= 0; }
    bool ContainsValue(const TValue &Value) const
    {
        for (const TItem &item : m_items)
            if (item.HashCode != -1 && item.Value == Value)
                return true;
        return false;
    }
    // The value of Key; EListError "Item not found" when absent.
    TValue GetItem(const TKey &Key) const
    {
        const int index = FindBucket(Key, HashOf(Key));
        if (index < 0)
            throw EListError(QStringLiteral("Item not found"));
        return m_items[size_t(index)].Value;
    }
    // Replaces the value of a present key in place; an absent key raises "Item not found".
    void SetItem(const TKey &Key, const TValue &Value)
    {
        const int index = FindBucket(Key, HashOf(Key));
        if (index < 0)
            throw EListError(QStringLiteral("Item not found"));
        const TValue old = m_items[size_t(index)].Value;
        m_items[size_t(index)].Value = Value;
        NotifyValue(old, TCXNotification::cnRemoved);
        NotifyValue(Value, TCXNotification::cnAdded);
    }

    // The entries, keys and values in enumeration (bucket) order.
    QList<TPair> ToArray() const
    {
        QList<TPair> out;
        out.reserve(m_count);
        for (const TItem &item : m_items)
            if (item.HashCode != -1)
                out.append({item.Key, item.Value});
        return out;
    }
    QList<TKey> Keys() const
    {
        QList<TKey> out;
        out.reserve(m_count);
        for (const TItem &item : m_items)
            if (item.HashCode != -1)
                out.append(item.Key);
        return out;
    }
    QList<TValue> Values() const
    {
        QList<TValue> out;
        out.reserve(m_count);
        for (const TItem &item : m_items)
            if (item.HashCode != -1)
                out.append(item.Value);
        return out;
    }

    // From a dictionary of the same types: Clear, then Add of each pair in its order.
    void Assign(const TPersistent *Source) override
    {
        if (auto *d = dynamic_cast<const TCXDictionary *>(Source)) {
            if (d == this)
                return;
            Clear();
            for (const TPair &p : d->ToArray())
                Add(p.first, p.second);
            return;
        }
        CannotAssign(Source);
    }

    TKeyNotify OnKeyNotify;
    TValueNotify OnValueNotify;

protected:
    static int HashOf(const TKey &Key)
    {
        return int(((TCXKeyTraits<TKey>::Hash(Key) & 0x7FFFFFFFu) + 1) & 0x7FFFFFFFu);
    }
    // The bucket holding Key, or the complement of the empty bucket where it would go; the
    // lowest int with no buckets.
    int FindBucket(const TKey &Key, int HashCode) const
    {
        if (m_items.empty())
            return std::numeric_limits<int>::min();
        const int mask = int(m_items.size()) - 1;
        int i = HashCode & mask;
        for (;;) {
            const TItem &item = m_items[size_t(i)];
            if (item.HashCode == -1)
                return ~i;
            if (item.HashCode == HashCode && TCXKeyTraits<TKey>::Equals(item.Key, Key))
                return i;
            i = (i + 1) & mask;
        }
    }
    void ResizeBuckets(int ACapacity)
    {
        if (ACapacity < m_count)
            throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
        if (ACapacity == 0) {
            RebuildBuckets(0);
            return;
        }
        int capacity = 4;
        while (capacity < ACapacity) {
            if (capacity >= (1 << 30))
                throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
            capacity *= 2;
        }
        RebuildBuckets(capacity);
    }
    void GrowBuckets()
    {
        if (Capacity() >= (1 << 30))
            throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
        RebuildBuckets(m_items.empty() ? 4 : Capacity() * 2);
    }
    void RebuildBuckets(int NewCapacity)
    {
        if (NewCapacity == Capacity())
            return;
        std::vector<TItem> old(static_cast<size_t>(NewCapacity), TItem{});
        old.swap(m_items);
        m_growThreshold = NewCapacity / 2 + NewCapacity / 4;
        for (TItem &item : old)
            if (item.HashCode != -1)
                m_items[size_t(~FindBucket(item.Key, item.HashCode))] = std::move(item);
        BucketsRebuilt();
    }

    virtual void InsertEntry(int HashCode, int Index, const TKey &Key, const TValue &Value)
    {
        TItem &item = m_items[size_t(Index)];
        item.HashCode = HashCode;
        item.Key = Key;
        item.Value = Value;
        ++m_count;
        NotifyKey(Key, TCXNotification::cnAdded);
        NotifyValue(Value, TCXNotification::cnAdded);
    }
    virtual void ReplaceValue(int Index, const TValue &Value)
    {
        const TValue old = m_items[size_t(Index)].Value;
        m_items[size_t(Index)].Value = Value;
        NotifyValue(old, TCXNotification::cnRemoved);
        NotifyValue(Value, TCXNotification::cnAdded);
    }
    virtual TValue RemoveEntry(const TKey &Key, int HashCode, TCXNotification Action)
    {
        const int found = FindBucket(Key, HashCode);
        if (found < 0)
            return TValue{};
        const int mask = Capacity() - 1;
        int gap = found;
        m_items[size_t(gap)].HashCode = -1;
        const TValue result = m_items[size_t(gap)].Value;
        for (int i = (gap + 1) & mask; m_items[size_t(i)].HashCode != -1; i = (i + 1) & mask) {
            const int home = m_items[size_t(i)].HashCode & mask;
            if (!InCyclicRange(gap, home, i)) {
                m_items[size_t(gap)] = std::move(m_items[size_t(i)]);
                m_items[size_t(i)].HashCode = -1;
                gap = i;
            }
        }
        m_items[size_t(gap)] = TItem{};
        --m_count;
        NotifyKey(Key, Action);
        NotifyValue(result, Action);
        return result;
    }
    virtual void NotifyKey(const TKey &Key, TCXNotification Action)
    {
        if (OnKeyNotify)
            OnKeyNotify(this, Key, Action);
    }
    virtual void NotifyValue(const TValue &Value, TCXNotification Action)
    {
        if (OnValueNotify)
            OnValueNotify(this, Value, Action);
    }
    // The bucket array was replaced.
    virtual void BucketsRebuilt() {}

private:
    static bool InCyclicRange(int Bottom, int Item, int TopInc)
    {
        return (Bottom < Item && Item <= TopInc) || (TopInc < Bottom && Bottom < Item) || (Item <= TopInc && TopInc < Bottom);
    }
    // Clears without the virtual notices of a derived class (used while destroying).
    void ClearEntries()
    {
        std::vector<TItem> old;
        old.swap(m_items);
        m_count = 0;
        m_growThreshold = 0;
        for (const TItem &item : old)
            if (item.HashCode != -1) {
                if (OnKeyNotify)
                    OnKeyNotify(this, item.Key, TCXNotification::cnRemoved);
                if (OnValueNotify)
                    OnValueNotify(this, item.Value, TCXNotification::cnRemoved);
            }
    }

    std::vector<TItem> m_items;
    int m_count = 0;
    int m_growThreshold = 0;
};

template <class TKey, class TValue>
class TCXHashTable : public TCXDictionary<TKey, TValue>
{
    using TBase = TCXDictionary<TKey, TValue>;

public:
    using TNotifyEvent = std::function<void(QObject *Sender)>;
    explicit TCXHashTable(int ACapacity = 0) : TBase(ACapacity) {}
    ~TCXHashTable() override
    {
        // Destruction fires no event.
        ++m_updating;
        this->OnKeyNotify = nullptr;
        this->OnValueNotify = nullptr;
    }

    virtual void BeginUpdate() { ++m_updating; }
    virtual void EndUpdate()
    {
        if (--m_updating == 0)
            NotifyChange();
    }
    bool Empty() const { return this->Count() == 0; }
    bool ContainsItem(const TValue &Value) const { return this->ContainsValue(Value); }
    bool ContainsKey(const TKey &Key) const { return TBase::ContainsKey(Key); }
    bool ContainsKey(const TKey &Key, TValue &FoundItem) const
    {
        FoundItem = TValue{};
        return this->TryGetValue(Key, FoundItem);
    }
    TValue Get(const TKey &Key) const { return this->GetItem(Key); }
    TValue Put(const TKey &Key, const TValue &Value)
    {
        TValue previous{};
        this->TryGetValue(Key, previous);
        this->AddOrSetValue(Key, Value);
        return previous;
    }
    void PutItem(const TKey &Key, const TValue &Value) { this->AddOrSetValue(Key, Value); }
    void Clear() override
    {
        BeginUpdate();
        struct TEnd
        {
            TCXHashTable *Table;
            ~TEnd() { Table->EndUpdate(); }
        } end{this};
        TBase::Clear();
    }

    // Older streams carry three settings the table no longer has: they are read and dropped, and
    // never written.
    void DefineProperties(TFiler *Filer) override
    {
        TBase::DefineProperties(Filer);
        Filer->DefineProperty(QStringLiteral("LoadFactor"), [](TReader &Reader) { Reader.ReadFloat(); }, nullptr, false);
        Filer->DefineProperty(QStringLiteral("HashType"), [](TReader &Reader) { Reader.ReadInt64(); }, nullptr, false);
        Filer->DefineProperty(QStringLiteral("Capacity"), [](TReader &Reader) { Reader.ReadInt64(); }, nullptr, false);
    }

    TValue GetItemByIndex(int Index) const { return EntryAt(Index).Value; }
    TKey GetKeyByIndex(int Index) const { return EntryAt(Index).Key; }

    TNotifyEvent OnChange;

protected:
    virtual void NotifyChange()
    {
        if (m_updating <= 0 && OnChange)
            OnChange(this);
    }
    void InsertEntry(int HashCode, int Index, const TKey &Key, const TValue &Value) override
    {
        TBase::InsertEntry(HashCode, Index, Key, Value);
        NotifyChange();
    }
    void ReplaceValue(int Index, const TValue &Value) override
    {
        TBase::ReplaceValue(Index, Value);
        NotifyChange();
    }
    TValue RemoveEntry(const TKey &Key, int HashCode, TCXNotification Action) override
    {
        if (this->Count() == 0)
            throw EGHashtableError(QStringLiteral("Table is empty"));
        const TValue result = TBase::RemoveEntry(Key, HashCode, Action);
        NotifyChange();
        return result;
    }
    void NotifyKey(const TKey &Key, TCXNotification Action) override
    {
        m_cachedIndex = -1;
        if (m_updating <= 0)
            TBase::NotifyKey(Key, Action);
    }
    void NotifyValue(const TValue &Value, TCXNotification Action) override
    {
        if (m_updating <= 0)
            TBase::NotifyValue(Value, Action);
    }
    void BucketsRebuilt() override { m_cachedIndex = -1; }

private:
    const typename TBase::TItem &EntryAt(int Index) const
    {
        if (Index < 0 || Index >= this->Count())
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
        const auto &items = this->Buckets();
        auto next = [&](int b) {
            do
                ++b;
            while (items[size_t(b)].HashCode == -1);
            return b;
        };
        auto previous = [&](int b) {
            do
                --b;
            while (items[size_t(b)].HashCode == -1);
            return b;
        };
        if (m_cachedIndex == -1) {
            m_cachedIndex = 0;
            m_cachedItemIndex = next(-1);
        }
        if (Index == m_cachedIndex + 1) {
            m_cachedItemIndex = next(m_cachedItemIndex);
        } else if (Index == m_cachedIndex - 1) {
            m_cachedItemIndex = previous(m_cachedItemIndex);
        } else if (Index != m_cachedIndex) {
            m_cachedItemIndex = next(-1);
            for (int i = 0; i < Index; ++i)
                m_cachedItemIndex = next(m_cachedItemIndex);
        }
        m_cachedIndex = Index;
        return items[size_t(m_cachedItemIndex)];
    }

    int m_updating = 0;
    mutable int m_cachedIndex = -1;
    mutable int m_cachedItemIndex = -1;
};

// Walks the keys (or values) of a table in bucket order; the table must outlive it.
template <class TElement>
class TCXTableIterator
{
public:
    TCXTableIterator(std::function<int()> Count, std::function<int()> BucketCount,
                     std::function<bool(int)> Occupied, std::function<TElement(int)> ElementAt)
        : m_count(std::move(Count)), m_bucketCount(std::move(BucketCount)), m_occupied(std::move(Occupied)),
          m_elementAt(std::move(ElementAt))
    {
    }

    int Count() const { return m_count(); }
    int GetCount() const { return m_count(); }
    bool HasMoreElements() const { return m_returned < m_count(); }
    TElement NextElement()
    {
        for (int i = m_index + 1; i < m_bucketCount(); ++i)
            if (m_occupied(i)) {
                m_index = i;
                ++m_returned;
                return m_elementAt(i);
            }
        return TElement{};
    }
    TElement CurrentElement() const
    {
        return m_index >= 0 && m_index < m_bucketCount() ? m_elementAt(m_index) : TElement{};
    }
    void Reset()
    {
        m_index = -1;
        m_returned = 0;
    }

private:
    std::function<int()> m_count, m_bucketCount;
    std::function<bool(int)> m_occupied;
    std::function<TElement(int)> m_elementAt;
    int m_index = -1;
    int m_returned = 0;
};
using IStringIterator = TCXTableIterator<QString>;
using IObjectIterator = TCXTableIterator<QObject *>;

template <class TValue>
class TCXStringHashTable : public TCXHashTable<QString, TValue>
{
    using TBase = TCXHashTable<QString, TValue>;

public:
    using TBase::TBase;

    // A key not yet in the table, made from aName with Append (single blanks).
    QString GetUniqueName(const QString &aName, const QString &Append) const
    {
        QString candidate = aName;
        int n = 0;
        while (this->ContainsKey(candidate)) {
            const qsizetype at = Append.isEmpty() ? -1 : candidate.indexOf(Append);
            if (at >= 0) {
                ++n;
                candidate = candidate.left(at) + Append + QStringLiteral(" (") + QString::number(n) + u')';
            } else {
                candidate = candidate + u' ' + Append;
            }
        }
        return candidate;
    }

    std::shared_ptr<IStringIterator> Indices() const
    {
        return std::make_shared<IStringIterator>(
            [this] { return this->Count(); }, [this] { return this->Capacity(); },
            [this](int i) { return this->Buckets()[size_t(i)].HashCode != -1; },
            [this](int i) { return this->Buckets()[size_t(i)].Key; });
    }

    // From a string list: each line a key with an empty value, in one update.
    void Assign(const TPersistent *Source) override
    {
        if (auto *strings = qobject_cast<const TStrings *>(Source)) {
            this->BeginUpdate();
            struct TEnd
            {
                TBase *Table;
                ~TEnd() { Table->EndUpdate(); }
            } end{this};
            this->Clear();
            for (int i = 0; i < strings->Count(); ++i)
                this->Add(strings->Strings(i), ValueOfLine(*strings, i));
            return;
        }
        TBase::Assign(Source);
    }
    // To a string list: the keys in enumeration order (with their objects, for object values).
    void AssignTo(TStrings *Dest) const
    {
        Dest->BeginUpdate();
        struct TEnd
        {
            TStrings *Dest;
            ~TEnd() { Dest->EndUpdate(); }
        } end{Dest};
        Dest->Clear();
        for (const auto &p : this->ToArray())
            AddLine(*Dest, p.first, p.second);
    }

protected:
    virtual TValue ValueOfLine(const TStrings &, int) const { return TValue{}; }
    virtual void AddLine(TStrings &Dest, const QString &Key, const TValue &) const { Dest.Add(Key); }
};

template <class TValue>
class TCXStringObjectHashTable : public TCXStringHashTable<TValue *>
{
    using TBase = TCXStringHashTable<TValue *>;

public:
    using TBase::TBase;

    std::shared_ptr<IObjectIterator> Elements() const
    {
        return std::make_shared<IObjectIterator>(
            [this] { return this->Count(); }, [this] { return this->Capacity(); },
            [this](int i) { return this->Buckets()[size_t(i)].HashCode != -1; },
            [this](int i) -> QObject * { return this->Buckets()[size_t(i)].Value; });
    }

protected:
    TValue *ValueOfLine(const TStrings &Strings, int Line) const override
    {
        return qobject_cast<TValue *>(Strings.Objects(Line));
    }
    void AddLine(TStrings &Dest, const QString &Key, TValue *const &Value) const override
    {
        Dest.AddObject(Key, Value);
    }
};

// A list that copies another: Assign empties it and appends Source's items, each reported.
template <class T>
class TCXAssignList
{
public:
    using TNotify = std::function<void(TCXAssignList *Sender, const T &Item, TCXNotification Action)>;
    virtual ~TCXAssignList() = default;

    int Count() const { return int(m_items.size()); }
    const T &Items(int Index) const
    {
        if (Index < 0 || Index >= Count())
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
        return m_items[Index];
    }
    int Add(const T &Item)
    {
        m_items.append(Item);
        Notify(Item, TCXNotification::cnAdded);
        return Count() - 1;
    }
    int IndexOf(const T &Item) const { return int(m_items.indexOf(Item)); }
    int Remove(const T &Item)
    {
        const int i = IndexOf(Item);
        if (i >= 0) {
            const T item = m_items.takeAt(i);
            Notify(item, TCXNotification::cnRemoved);
        }
        return i;
    }
    T Extract(const T &Item)
    {
        const int i = IndexOf(Item);
        if (i < 0)
            return T{};
        const T item = m_items.takeAt(i);
        Notify(item, TCXNotification::cnExtracted);
        return item;
    }
    void Clear()
    {
        while (!m_items.isEmpty()) {
            const T item = m_items.takeFirst();
            Notify(item, TCXNotification::cnRemoved);
        }
    }
    virtual void Assign(const TCXAssignList &Source)
    {
        if (&Source == this)
            return;
        Clear();
        for (const T &item : Source.m_items)
            Add(item);
    }
    typename QList<T>::const_iterator begin() const { return m_items.begin(); }
    typename QList<T>::const_iterator end() const { return m_items.end(); }

    TNotify OnNotify;

private:
    void Notify(const T &Item, TCXNotification Action)
    {
        if (OnNotify)
            OnNotify(this, Item, Action);
    }
    QList<T> m_items;
};

// The SVG engine's types as the containers meet them: the tables hold them by reference only.
class TSVGStyle;
class TSVGElement;
class TSVGGraphicElement;
class ISVGViewer;

// The cast a table makes when a found element must be of a narrower class.
class EInvalidCast : public Exception
{
public:
    using Exception::Exception;
};

// An id table of elements that hands a found element out as a drawable one, checking its class.
template <class TElement, class TGraphicElement>
class TCXElementTable : public TCXStringObjectHashTable<TElement>
{
public:
    using TCXStringObjectHashTable<TElement>::TCXStringObjectHashTable;

    // False (Element unchanged) when Key is absent; raises EInvalidCast "Invalid class typecast"
    // when the element found is not a TGraphicElement.
    bool TryGetGraphicElement(const QString &Key, TGraphicElement *&Element) const
    {
        TElement *found = nullptr;
        if (!this->TryGetValue(Key, found))
            return false;
        auto *graphic = qobject_cast<TGraphicElement *>(found);
        if (found && !graphic)
            throw EInvalidCast(QStringLiteral("Invalid class typecast"));
        Element = graphic;
        return true;
    }
};
using TSVGElementTable = TCXElementTable<TSVGElement, TSVGGraphicElement>;
