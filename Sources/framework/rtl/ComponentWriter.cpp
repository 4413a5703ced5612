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

class Writer
{
public:
    Writer(QString &out, TComponent *root) : w(out), m_root(root), m_tree(StreamTree()) {}

    void WriteObject(TComponent *obj)
    {
        w.BeginObject(obj->objectName(), QString::fromLatin1(obj->metaObject()->className()));
        WriteProperties(obj, QString(), 0, WriteTableOf(obj->metaObject()));
        const QList<TComponent *> children = m_tree ? m_tree->StreamChildren(obj, m_root) : obj->ComponentList();
        for (TComponent *child : children)
            if (child)
                WriteObject(child);
        w.EndObject();
    }

private:
    // Owner is the table of the object whose line block this is: its sub-object defaults hold for
    // the properties of its sub-objects.
    void WriteProperties(QObject *obj, const QString &prefix, int depth, const TWriteTable &owner)
    {
        for (const TWriteEntry &e : WriteTableOf(obj->metaObject()).Entries) {
            if (e.Condition && !e.Condition(obj))
                continue;
            const QVariant value = e.Prop.GetValue(obj);
            switch (e.Kind) {
            case TPropertyKind::pkPersistent: {
                QObject *sub = value.value<QObject *>();
                if (!sub || depth >= MaxSubObjectDepth)
                    continue;
                if (auto *collection = qobject_cast<TCollection *>(sub)) {
                    w.BeginProperty(prefix + e.Name);
                    w.BeginCollection();
                    for (TCollectionItem *item : collection->ItemList()) {
                        w.BeginItem();
                        WriteProperties(item, QString(), depth + 1, WriteTableOf(item->metaObject()));
                        w.EndItem();
                    }
                    w.EndCollection();
                    w.EndProperty();
                } else if (auto *strings = qobject_cast<TStrings *>(sub)) {
                    QStringList lines;
                    lines.reserve(strings->Count());
                    for (int i = 0; i < strings->Count(); ++i)
                        lines.append(strings->Get(i));
                    w.BeginProperty(prefix + e.Name);
                    w.WriteStringList(lines);
                    w.EndProperty();
                } else {
                    WriteProperties(sub, prefix + e.Name + u'.', depth + 1, owner);
                }
                continue;
            }
            case TPropertyKind::pkReference: {
                const QObject *target = value.value<QObject *>();
                if (!target || target->objectName().isEmpty())
                    continue;
                w.BeginProperty(prefix + e.Name);
                w.WriteIdent(target->objectName());
                w.EndProperty();
                continue;
            }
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
            if (const std::optional<QVariant> def = DefaultFor(e, prefix, owner); def && PropertyValuesEqual(e.Prop, value, *def))
                continue;
            w.BeginProperty(prefix + e.Name);
            WriteValue(e, value);
            w.EndProperty();
        }
        if (auto *persistent = qobject_cast<TPersistent *>(obj))
            WriteDefinedProperties(persistent, prefix);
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
                w.BeginProperty(prefix + d.Name);
                w.WriteBinary(bytes);
                w.EndProperty();
                continue;
            }
            TWriter binary(bytes);
            d.Write(binary);
            TReader reader(bytes);
            const TTextValue value = reader.ReadTextValue();
            w.BeginProperty(prefix + d.Name);
            w.WriteValue(value);
            w.EndProperty();
        }
    }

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
    TComponent *m_root;
    const IStreamTree *m_tree;
};

} // namespace

QString ComponentToText(TComponent *Root)
{
    QString out;
    if (!Root)
        return out;
    const bool wasWriting = Root->InState(TComponentStateFlag::csWriting);
    Root->SetState(TComponentStateFlag::csWriting, true);
    try {
        Writer(out, Root).WriteObject(Root);
    } catch (...) {
        Root->SetState(TComponentStateFlag::csWriting, wasWriting);
        throw;
    }
    Root->SetState(TComponentStateFlag::csWriting, wasWriting);
    return out;
}
