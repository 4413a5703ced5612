#include "ComponentWriter.h"
#include "BinaryStream.h"
#include "Collection.h"
#include "Component.h"
#include "EnumText.h"
#include "Filer.h"
#include "PropertyDefaults.h"
#include "Rtti.h"
#include "SetType.h"
#include "StreamTree.h"
#include "Strings.h"
#include "TextWriter.h"
#include <QBuffer>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

namespace {

// Owned sub-objects nest at most this deep (Font.Size is one level); a deeper chain is a cycle.
constexpr int MaxSubObjectDepth = 16;

struct TWriteEntry
{
    TRttiProperty Prop;
    TPropertyKind Kind = TPropertyKind::pkUnknown;
    QString Name;
    QString Path;                    // Name and ".": the prefix of an owned sub-object's lines
    std::optional<QVariant> Default; // already converted to the property's type
    TStoredCondition Condition;       // empty: always stored
};

struct TWriteTable
{
    std::vector<TWriteEntry> Entries;
    // Defaults the class registered for properties of its owned sub-objects, by lower-case
    // dotted path; they replace the sub-object class's own defaults.
    QHash<QString, QVariant> PathDefaults;
};

// The properties the writer looks at, per class, with their stored defaults: built once, so
// that writing a large project does no per-property look-up of names or defaults.
const TWriteTable &WriteTableOf(const QMetaObject *Class)
{
    static std::shared_mutex lock;
    static QHash<const QMetaObject *, std::shared_ptr<const TWriteTable>> cache;
    {
        std::shared_lock guard(lock);
        auto it = cache.constFind(Class);
        if (it != cache.constEnd())
            return **it;
    }
    auto table = std::make_shared<TWriteTable>();
    const bool isComponent = Class->inherits(&TComponent::staticMetaObject);
    for (const TRttiProperty &p : GetPropertyList(Class)) {
        if (!p.IsReadable() || !p.IsStored())
            continue;
        const TPropertyKind kind = p.Kind();
        if (kind == TPropertyKind::pkEvent || kind == TPropertyKind::pkUnknown)
            continue;
        TWriteEntry e;
        e.Prop = p;
        e.Kind = kind;
        e.Name = p.Name();
        e.Path = e.Name + u'.';
        // A component's name is its block header, not a property line.
        if (isComponent && e.Name.compare(QLatin1StringView("Name"), Qt::CaseInsensitive) == 0)
            continue;
        if (std::optional<QVariant> def = FindPropertyDefault(Class, e.Name)) {
            try {
                e.Default = p.Coerce(*def);
            } catch (const Exception &) {
                e.Default = *def;
            }
        }
        e.Condition = FindStoredCondition(Class, e.Name);
        table->Entries.push_back(std::move(e));
    }
    for (const auto &[path, value] : FindPathDefaults(Class))
        table->PathDefaults.insert(path, value);
    std::unique_lock guard(lock);
    auto it = cache.constFind(Class);
    if (it == cache.constEnd())
        it = cache.insert(Class, std::move(table));
    return **it;
}

bool IsUnsigned(QMetaType Type)
{
    switch (Type.id()) {
    case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::ULong:
    case QMetaType::UShort: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// One piece of the text, as the walk reads it on the objects' thread: everything the text needs,
// held by value, so that the text can be made on any thread.
struct TRecord
{
    enum class TKind : quint8 {
        Object,        // Name: the object's name; Text: its class
        EndObject,
        Value,         // a property line: Entry of Owner's block, at Name (the dotted prefix), Value
        Reference,     // a reference line at Name: Text is the target's name
        Collection,    // a collection's property at Name; its items follow
        Item,
        EndItem,
        EndCollection,
        Strings,       // a string list at Name: Value holds its lines
        Defined,       // a defined property at Name: Defined is its value
        DefinedBinary, // a binary defined property at Name: Value holds its bytes
    };
    TKind Kind = TKind::Object;
    const TWriteEntry *Entry = nullptr;
    const TWriteTable *Owner = nullptr;
    QString Name;
    QString Text;
    QVariant Value;
    std::shared_ptr<const TTextValue> Defined;
};

// Values are the same when they are of one type and equal; floats bit for bit, so that a NaN
// read again is the same.
bool SameValue(const QVariant &A, const QVariant &B)
{
    if (A.metaType() != B.metaType())
        return false;
    switch (A.metaType().id()) {
    case QMetaType::Double: {
        const double a = A.toDouble(), b = B.toDouble();
        return std::memcmp(&a, &b, sizeof a) == 0;
    }
    case QMetaType::Float: {
        const float a = A.toFloat(), b = B.toFloat();
        return std::memcmp(&a, &b, sizeof a) == 0;
    }
    default:
        return A == B;
    }
}

bool SameRecord(const TRecord &A, const TRecord &B)
{
    if (A.Kind != B.Kind || A.Entry != B.Entry || A.Owner != B.Owner || A.Name != B.Name || A.Text != B.Text
        || !SameValue(A.Value, B.Value))
        return false;
    if (A.Kind != TRecord::TKind::Defined)
        return true;
    // A defined value is compared in its text.
    QString a, b;
    TTextWriter(a).WriteValue(*A.Defined);
    TTextWriter(b).WriteValue(*B.Defined);
    return a == b;
}

using TSink = std::function<void(TRecord &&)>;

// Reads what the text of an object and everything nested in it holds, on the objects' thread,
// and hands it on record by record.
class Walker
{
public:
    Walker(const TSink &sink, TComponent *root) : m_sink(sink), m_root(root), m_tree(StreamTree()) {}

    void WriteObject(TComponent *obj)
    {
        Emit(TRecord::TKind::Object, obj->objectName(), QString::fromLatin1(obj->metaObject()->className()));
        WriteProperties(obj, QString(), 0, WriteTableOf(obj->metaObject()));
        const QList<TComponent *> children = m_tree ? m_tree->StreamChildren(obj, m_root) : obj->ComponentList();
        for (TComponent *child : children)
            if (child)
                WriteObject(child);
        Emit(TRecord::TKind::EndObject);
    }

private:
    void Emit(TRecord::TKind kind, const QString &name = {}, const QString &text = {}, const QVariant &value = {})
    {
        TRecord r;
        r.Kind = kind;
        r.Name = name;
        r.Text = text;
        r.Value = value;
        m_sink(std::move(r));
    }

    // Owner is the table of the object whose line block this is: its sub-object defaults hold for
    // the properties of its sub-objects.
    void WriteProperties(QObject *obj, const QString &prefix, int depth, const TWriteTable &owner)
    {
        for (const TWriteEntry &e : WriteTableOf(obj->metaObject()).Entries) {
            if (e.Condition && !e.Condition(obj))
                continue;
            if (e.Kind == TPropertyKind::pkPersistent || e.Kind == TPropertyKind::pkReference) {
                WriteObjectProperty(obj, e, prefix, depth, owner);
                continue;
            }
            QVariant value = e.Prop.GetValue(obj);
            switch (e.Kind) {
            case TPropertyKind::pkVariant:
                if (!value.isValid())
                    continue;
                break;
            case TPropertyKind::pkOther:
                if (value.metaType() != QMetaType::fromType<QStringList>() && !value.canConvert<QString>())
                    continue;
                break;
            default:
                break;
            }
            TRecord r;
            r.Kind = TRecord::TKind::Value;
            r.Entry = &e;
            r.Owner = &owner;
            r.Name = prefix;
            r.Value = std::move(value);
            m_sink(std::move(r));
        }
        if (auto *persistent = qobject_cast<TPersistent *>(obj))
            WriteDefinedProperties(persistent, prefix);
    }

    // An owned sub-object's lines, or a reference's. Read without a variant: every control has a
    // dozen sub-objects.
    void WriteObjectProperty(QObject *obj, const TWriteEntry &e, const QString &prefix, int depth, const TWriteTable &owner)
    {
        QObject *value = e.Prop.GetObject(obj);
        if (!value)
            return;
        if (e.Kind == TPropertyKind::pkReference) {
            if (!value->objectName().isEmpty())
                Emit(TRecord::TKind::Reference, prefix + e.Name, value->objectName());
            return;
        }
        if (depth >= MaxSubObjectDepth)
            return;
        if (auto *collection = qobject_cast<TCollection *>(value)) {
            Emit(TRecord::TKind::Collection, prefix + e.Name);
            for (TCollectionItem *item : collection->ItemList()) {
                Emit(TRecord::TKind::Item);
                WriteProperties(item, QString(), depth + 1, WriteTableOf(item->metaObject()));
                Emit(TRecord::TKind::EndItem);
            }
            Emit(TRecord::TKind::EndCollection);
        } else if (auto *strings = qobject_cast<TStrings *>(value)) {
            QStringList lines;
            lines.reserve(strings->Count());
            for (int i = 0; i < strings->Count(); ++i)
                lines.append(strings->Get(i));
            Emit(TRecord::TKind::Strings, prefix + e.Name, {}, lines);
        } else {
            WriteProperties(value, prefix.isEmpty() ? e.Path : prefix + e.Path, depth + 1, owner);
        }
    }

    // A defined property's value goes through the binary writer and is written in its text form;
    // a binary one as { hex }.
    void WriteDefinedProperties(TPersistent *obj, const QString &prefix)
    {
        for (const TDefinedProperty &d : DefinedPropertiesOf(obj)) {
            if (!d.Writes())
                continue;
            QByteArray bytes;
            if (d.Binary) {
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                d.WriteStream(buffer);
                Emit(TRecord::TKind::DefinedBinary, prefix + d.Name, {}, bytes);
                continue;
            }
            TWriter binary(bytes);
            d.Write(binary);
            TReader reader(bytes);
            TRecord r;
            r.Kind = TRecord::TKind::Defined;
            r.Name = prefix + d.Name;
            r.Defined = std::make_shared<const TTextValue>(reader.ReadTextValue());
            m_sink(std::move(r));
        }
    }

    const TSink &m_sink;
    TComponent *m_root;
    const IStreamTree *m_tree;
};

// Writes the records as text; needs no object, so it runs on any thread.
class Formatter
{
public:
    explicit Formatter(QString &out) : w(out) {}

    void operator()(const TRecord &r)
    {
        switch (r.Kind) {
        case TRecord::TKind::Object:
            w.BeginObject(r.Name, r.Text);
            return;
        case TRecord::TKind::EndObject:
            w.EndObject();
            return;
        case TRecord::TKind::Value:
            if (const std::optional<QVariant> def = DefaultFor(*r.Entry, r.Name, *r.Owner);
                def && PropertyValuesEqual(r.Entry->Prop, r.Value, *def))
                return;
            w.BeginProperty(r.Name + r.Entry->Name);
            WriteValue(*r.Entry, r.Value);
            w.EndProperty();
            return;
        case TRecord::TKind::Reference:
            w.BeginProperty(r.Name);
            w.WriteIdent(r.Text);
            w.EndProperty();
            return;
        case TRecord::TKind::Collection:
            w.BeginProperty(r.Name);
            w.BeginCollection();
            return;
        case TRecord::TKind::Item:
            w.BeginItem();
            return;
        case TRecord::TKind::EndItem:
            w.EndItem();
            return;
        case TRecord::TKind::EndCollection:
            w.EndCollection();
            w.EndProperty();
            return;
        case TRecord::TKind::Strings:
            w.BeginProperty(r.Name);
            w.WriteStringList(r.Value.toStringList());
            w.EndProperty();
            return;
        case TRecord::TKind::Defined:
            w.BeginProperty(r.Name);
            w.WriteValue(*r.Defined);
            w.EndProperty();
            return;
        case TRecord::TKind::DefinedBinary:
            w.BeginProperty(r.Name);
            w.WriteBinary(r.Value.toByteArray());
            w.EndProperty();
            return;
        }
    }

private:
    static std::optional<QVariant> DefaultFor(const TWriteEntry &e, const QString &prefix, const TWriteTable &owner)
    {
        if (prefix.isEmpty() || owner.PathDefaults.isEmpty())
            return e.Default;
        auto it = owner.PathDefaults.constFind((prefix + e.Name).toLower());
        if (it == owner.PathDefaults.constEnd())
            return e.Default;
        try {
            return e.Prop.Coerce(*it);
        } catch (const Exception &) {
            return *it;
        }
    }

    void WriteValue(const TWriteEntry &e, const QVariant &v)
    {
        switch (e.Kind) {
        case TPropertyKind::pkInteger:
            if (IsUnsigned(v.metaType()))
                w.WriteUInteger(v.toULongLong());
            else
                w.WriteInteger(v.toLongLong());
            return;
        case TPropertyKind::pkFloat:
            if (v.metaType().id() == QMetaType::Float)
                w.WriteFloat(v.toFloat());
            else
                w.WriteFloat(v.toDouble());
            return;
        case TPropertyKind::pkString:
            w.WriteString(v.toString());
            return;
        case TPropertyKind::pkBoolean:
            w.WriteIdent(v.toBool() ? u"True" : u"False");
            return;
        case TPropertyKind::pkEnumeration: {
            const QMetaEnum en = e.Prop.EnumType();
            const int n = EnumVariantValue(v);
            if (const char *key = en.valueToKey(n))
                w.WriteIdent(QString::fromLatin1(key));
            else
                w.WriteInteger(n);
            return;
        }
        case TPropertyKind::pkSet: {
            const QMetaEnum en = e.Prop.EnumType();
            QStringList members;
            for (int o : SetOrdinals(v)) {
                const char *key = en.valueToKey(o);
                members += key ? QString::fromLatin1(key) : QString::number(o);
            }
            w.WriteSet(members);
            return;
        }
        case TPropertyKind::pkBinary:
            w.WriteBinary(v.toByteArray());
            return;
        default:
            WriteVariant(v);
            return;
        }
    }

    // A variant (or another value type) in the form of what it holds.
    void WriteVariant(const QVariant &v)
    {
        switch (v.metaType().id()) {
        case QMetaType::Nullptr:
            w.WriteIdent(u"Null");
            return;
        case QMetaType::Bool:
            w.WriteIdent(v.toBool() ? u"True" : u"False");
            return;
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Long: case QMetaType::Short:
        case QMetaType::SChar: case QMetaType::Char:
            w.WriteInteger(v.toLongLong());
            return;
        case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::ULong: case QMetaType::UShort:
        case QMetaType::UChar:
            w.WriteUInteger(v.toULongLong());
            return;
        case QMetaType::Float:
            w.WriteFloat(v.toFloat());
            return;
        case QMetaType::Double:
            w.WriteFloat(v.toDouble());
            return;
        case QMetaType::QStringList:
            w.WriteStringList(v.toStringList());
            return;
        case QMetaType::QByteArray:
            w.WriteBinary(v.toByteArray());
            return;
        default:
            w.WriteString(v.toString());
            return;
        }
    }

    TTextWriter w;
};

// Walks Root with csWriting set on it, as the text of Root is being written.
void WalkWriting(TComponent *Root, const TSink &Sink)
{
    const bool wasWriting = Root->InState(TComponentStateFlag::csWriting);
    Root->SetState(TComponentStateFlag::csWriting, true);
    try {
        Walker(Sink, Root).WriteObject(Root);
    } catch (...) {
        Root->SetState(TComponentStateFlag::csWriting, wasWriting);
        throw;
    }
    Root->SetState(TComponentStateFlag::csWriting, wasWriting);
}

} // namespace

struct TComponentState::TRecords
{
    std::vector<TRecord> List;
};

QString ComponentToText(TComponent *Root)
{
    QString out;
    if (!Root)
        return out;
    Formatter format(out);
    WalkWriting(Root, [&](TRecord &&r) { format(r); });
    return out;
}

TComponentState ComponentState(TComponent *Root)
{
    // Room for as many records as the last state took: states are read again and again of one
    // object.
    static std::atomic<size_t> lastSize{0};
    auto records = std::make_shared<TComponentState::TRecords>();
    records->List.reserve(lastSize.load(std::memory_order_relaxed));
    if (Root)
        WalkWriting(Root, [&](TRecord &&r) { records->List.push_back(std::move(r)); });
    lastSize.store(records->List.size(), std::memory_order_relaxed);
    TComponentState state;
    state.m_records = std::move(records);
    return state;
}

QString TComponentState::Text() const
{
    QString out;
    if (!m_records)
        return out;
    Formatter format(out);
    for (const TRecord &r : m_records->List)
        format(r);
    return out;
}

bool TComponentState::operator==(const TComponentState &Other) const
{
    if (m_records == Other.m_records)
        return true;
    if (!m_records || !Other.m_records || m_records->List.size() != Other.m_records->List.size())
        return false;
    return std::equal(m_records->List.begin(), m_records->List.end(), Other.m_records->List.begin(), SameRecord);
}
