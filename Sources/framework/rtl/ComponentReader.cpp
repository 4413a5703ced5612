/*
 * Builds live components from a parsed text tree. Reader creates the root, walks the blocks depth
 * first, and for each line finds the property by its dotted path, converts the value to the
 * property's type and writes it. References to other objects wait in a list until the whole tree
 * has been walked; once they are set, each created component that is still alive gets Loaded().
 * Resolved paths and converted enumeration members are kept in tables, which a later reading of
 * the same tree can use as a TReadPlan. A value that does not fit its property ends the reading
 * with an EReadError naming object and line.
 */
#include "ComponentReader.h"
#include "BinaryStream.h"
#include "ClassRegistry.h"
#include "Collection.h"
#include "Component.h"
#include "EnumText.h"
#include "Filer.h"
#include "Rtti.h"
#include "SetType.h"
#include "StreamError.h"
#include "StreamTree.h"
#include "Strings.h"
#include <QBuffer>
#include <QHash>
#include <QPointer>
#include "GuardedPtr.h"
#include <QStringList>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

const QString InvalidValue = QStringLiteral("Invalid property value");

// "OnClick", "onChange": the lines of event bindings, which the reader skips.
bool IsEventName(QStringView Name)
{
    // The size test comes first because Name[2] needs a third character. "OnClick" passes,
    // "Online" does not, since its third letter is lower case. ApplyLine asks this only after no
    // property of that name was found, so a real property called "OnTop" is still applied.
    return Name.size() > 2 && Name.startsWith(QLatin1StringView("on"), Qt::CaseInsensitive) && Name[2].isUpper();
}

bool SameWord(const QString &a, QLatin1StringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Whether an integer of the text fits the property's integer type (a conversion would wrap).
bool FitsIntegerType(QMetaType Type, qint64 Value)
{
    const qsizetype bits = Type.sizeOf() * 8;
    switch (Type.id()) {
    case QMetaType::UInt: case QMetaType::ULong: case QMetaType::UShort: case QMetaType::UChar:
        // The 64-bit test must precede the shift, as shifting a qint64 by 64 is undefined and the
        // size of ULong differs between platforms. A 2-byte UShort has 16 bits and takes 0 to
        // 65535.
        return Value >= 0 && (bits >= 64 || Value <= (qint64(1) << bits) - 1);
    case QMetaType::ULongLong:
        return Value >= 0;
    default:
        if (bits >= 64)
            return true;
        // One bit is the sign: with 8 bits the shift is by 7 and the range is -128 to 127.
        return Value >= -(qint64(1) << (bits - 1)) && Value <= (qint64(1) << (bits - 1)) - 1;
    }
}

// A class (or a value type) with a name of the text, known by where the text holds it: the
// tree outlives the reader and its strings do not change, so equal places mean equal names.
struct TNameKey
{
    const void *Scope; // the class of a path's first owner, or the type of a member
    const QChar *Name;
    qsizetype Size;
    // Compares addresses, not characters. The same spelling held at two addresses makes two keys,
    // which costs a second resolution but gives the same result.
    bool operator==(const TNameKey &o) const { return Scope == o.Scope && Name == o.Name && Size == o.Size; }
    friend size_t qHash(const TNameKey &k, size_t seed = 0) { return qHashMulti(seed, k.Scope, k.Name, k.Size); }
};
// One part of a resolved path: the class its owner had and the property found there.
struct TPathStep
{
    // Compared with the actual class of the object met on the way before Prop is used on it,
    // because the same path can lead to a sub-object of another class in another object.
    const QMetaObject *Class;
    TRttiProperty Prop;
};

} // namespace

// What one reading learned, for use by later ones. The keys hold addresses inside the tree's
// strings, so a plan belongs to the tree it was learned from and is meaningful only while that
// tree exists unchanged.
struct TReadPlan
{
    // One step per part of the path: "A.B" gives two, the first with the class of the line's
    // target, the second with the class of the sub-object found under A.
    QHash<TNameKey, std::vector<TPathStep>> Resolved;
    // The key's scope is the enumeration type, so two types that share a member name keep separate
    // entries.
    QHash<TNameKey, QVariant> Members; // enumeration members, converted
};

namespace {

// Where a line applies, for error texts.
struct TLineContext
{
    // Both members are references, so a context must not outlive the strings it was made from.
    // Code that needs the place later, such as TPendingReference, copies the name.
    const QString &ObjectName;
    const TTextProperty &Line;
};

// Serves one reading: the created components, the waiting references and the name table fill up as
// it goes and are not reset.
class Reader
{
public:
    Reader(const TReadOptions &options) : m_options(options), m_tree(StreamTree()) {}

    TComponent *Read(const TTextObject &tree)
    {
        // Holds the root until the reading has succeeded. An exception from any later step
        // destroys the root, and with it the components it owns.
        std::unique_ptr<TComponent> root(Create(tree, nullptr));
        // Must be set before ReadBlock: with a stream tree, Create makes m_root the owner of the
        // nested objects.
        m_root = root.get();
        ReadBlock(tree, m_root);
        // Has to follow the whole walk, since a line may name an object whose block comes later in
        // the text.
        ResolveReferences();
        // Runs in order of creation, so an enclosing object is told before the ones nested in it.
        // The pointers are guarded because a Loaded() may destroy other components of the list.
        for (const TGuardedPtr<TComponent> &c : std::as_const(m_created)) {
            if (!c)
                continue;
            try {
                c->Loaded();
            } catch (const EReadError &) {
                throw;
            } catch (const Exception &e) {
                throw EReadError::Make(e.Message(), 0, c->objectName());
            }
        }
        return root.release();
    }

private:
    // Being noreturn, it may end functions that return a value, as ValueOf and Coerced do.
    [[noreturn]] static void Fail(const TLineContext &at, const QString &reason)
    {
        throw EReadError::Make(reason, at.Line.Line, at.ObjectName, at.Line.Name);
    }

    static QString DisplayName(const TTextObject &t) { return t.Name.isEmpty() ? t.ClassName : t.Name; }

    TComponent *Create(const TTextObject &t, TComponent *enclosing)
    {
        const QString display = DisplayName(t);
        // Looked up ahead of the creation so that an unknown class gets a message of its own,
        // apart from whatever a constructor may raise.
        if (!FindClass(t.ClassName))
            throw EReadError::Make(QStringLiteral("Class %1 not found").arg(t.ClassName), t.Line, display);
        // Nested blocks are owned by the enclosing object, or by the root when the control layer
        // nests by visual parent.
        TComponent *owner = enclosing ? (m_tree ? m_root : enclosing) : nullptr;
        TComponent *c = nullptr;
        try {
            c = CreateComponent(t.ClassName, owner);
        } catch (const Exception &e) {
            throw EReadError::Make(e.Message(), t.Line, display);
        }
        // Only the root needs guarding here: it has no owner, and Read does not hold it until this
        // method returns. A nested component was given an owner and goes with that.
        std::unique_ptr<TComponent> guard(enclosing ? nullptr : c);
        // The flags are set before the name and the stream parent, so code reacting to those
        // already sees a component being read. With csLoading on an owner, TComponent::NotifyAll
        // also spares the siblings the news of each insertion.
        if (m_options.Loading)
            c->SetState(TComponentStateFlag::csLoading);
        c->SetState(TComponentStateFlag::csReading);
        if (m_options.Designing)
            c->SetState(TComponentStateFlag::csDesigning);
        m_created.append(c);
        try {
            // TComponent::SetName refuses a name already borne under the same owner. With a stream
            // tree the root owns all nested objects, so their names must differ across the whole
            // text; without one, only within each enclosing object.
            if (!t.Name.isEmpty())
                c->SetName(t.Name);
            if (enclosing && m_tree)
                m_tree->SetStreamParent(c, enclosing, m_root);
        } catch (const Exception &e) {
            throw EReadError::Make(e.Message(), t.Line, display);
        }
        guard.release();
        return c;
    }

    // Applies an object's own lines before its first child is created, and finishes each child
    // with everything below it before creating the next.
    void ReadBlock(const TTextObject &t, TComponent *obj)
    {
        // Kept in a local because the contexts made below only refer to it.
        const QString display = DisplayName(t);
        for (const TTextProperty &p : t.Properties)
            ApplyLine(obj, TLineContext{display, p});
        for (const TTextObject &child : t.Children)
            ReadBlock(child, Create(child, obj));
    }

    // Applies one "Path = value" line to target, following the dotted path through owned
    // sub-objects.
    void ApplyLine(QObject *target, const TLineContext &at)
    {
        // Most lines repeat a path already resolved for an object of the same class: its
        // properties are taken from the table while every owner on the way is of the class it
        // was then.
        const TNameKey key{target->metaObject(), at.Line.Name.constData(), at.Line.Name.size()};
        // This reading's own table is asked before the plan, so a path that had to be resolved
        // afresh here takes precedence over the plan's entry.
        const std::vector<TPathStep> *known = nullptr;
        if (const auto it = m_resolved.constFind(key); it != m_resolved.constEnd())
            known = &*it;
        else if (m_plan)
            if (const auto planned = m_plan->Resolved.constFind(key); planned != m_plan->Resolved.constEnd())
                known = &*planned;
        if (known) {
            const std::vector<TPathStep> &steps = *known;
            QObject *owner = target;
            size_t i = 0;
            // Follows the recorded steps up to the last owner. For a path of two parts it runs
            // once, checks the sub-object against steps[1].Class and leaves i at 1, which passes
            // the test below. A path of one part skips the loop, its class being part of the key.
            // After a break i + 1 is still short of the size, and the path is resolved afresh.
            for (; i + 1 < steps.size(); ++i) {
                owner = steps[i].Prop.GetObject(owner);
                if (!owner || owner->metaObject() != steps[i + 1].Class)
                    break;
            }
            if (i + 1 == steps.size()) {
                // Copied: applying a collection's lines may grow the table.
                const TRttiProperty prop = steps.back().Prop;
                Apply(owner, prop, at);
                return;
            }
        }
        // A copy: reading a collection below applies lines of its own, which may grow the cache.
        const QStringList parts = PathParts(at.Line.Name);
        QObject *owner = target;
        TRttiProperty prop;
        std::vector<TPathStep> steps;
        for (qsizetype i = 0;; ++i) {
            const QString &part = parts[i];
            const bool last = i + 1 == parts.size();
            prop = FindProperty(owner->metaObject(), part);
            // Only the last part may be an event or a property the object defines itself; a
            // missing part earlier in the path is an error. Such lines return before the table is
            // filled, so they are looked up again each time.
            if (!prop) {
                if (last && IsEventName(part))
                    return;
                if (last && ApplyDefined(owner, part, at))
                    return;
                Fail(at, QStringLiteral("Property %1 does not exist").arg(at.Line.Name));
            }
            steps.push_back({owner->metaObject(), prop});
            if (last)
                break;
            // A path may pass through owned sub-objects only. One that tries to go through a
            // reference into another component is refused.
            if (prop.Kind() != TPropertyKind::pkPersistent || !prop.IsReadable())
                Fail(at, QStringLiteral("Invalid property path"));
            owner = prop.GetObject(owner);
            if (!owner)
                Fail(at, QStringLiteral("Invalid property path"));
        }
        // Stored before the value is applied, since applying a collection comes back into this
        // method. An entry whose classes no longer matched is replaced.
        m_resolved.insert(key, std::move(steps));
        Apply(owner, prop, at);
    }

    // A path split at its dots, once per spelling of a text.
    const QStringList &PathParts(const QString &path)
    {
        // Found by its characters, unlike the tables keyed by TNameKey, so equal spellings at
        // different addresses share one split. The reference returned may not survive a later
        // insertion.
        auto it = m_pathParts.constFind(path);
        if (it == m_pathParts.constEnd())
            it = m_pathParts.insert(path, path.split(u'.'));
        return *it;
    }

    // A line the object defines itself: its value goes to the property's reader in binary form.
    bool ApplyDefined(QObject *owner, const QString &name, const TLineContext &at)
    {
        // Returns false when the object defines no such property, and ApplyLine then reports it as
        // missing. A binary property gets the bytes as a stream; for others the value is written
        // with a TWriter and read back by the property's own reader.
        const std::vector<TDefinedProperty> defined = DefinedPropertiesOf(qobject_cast<TPersistent *>(owner));
        const TDefinedProperty *d = FindDefinedProperty(defined, name);
        if (!d)
            return false;
        QByteArray bytes;
        try {
            if (d->Binary) {
                if (at.Line.Value.Kind != TTextValueKind::Binary)
                    Fail(at, InvalidValue);
                bytes = at.Line.Value.Binary;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::ReadOnly);
                d->ReadStream(buffer);
                return true;
            }
            TWriter writer(bytes);
            writer.WriteTextValue(at.Line.Value);
            TReader reader(bytes);
            d->Read(reader);
        } catch (const EReadError &e) {
            // An error that already names an object or a line, such as one from Fail above, passes
            // unchanged. One without a place gets that of this line.
            if (!e.ObjectName().isEmpty() || e.Line() > 0)
                throw;
            Fail(at, e.Message());
        } catch (const Exception &e) {
            Fail(at, e.Message());
        }
        return true;
    }

    void Apply(QObject *owner, const TRttiProperty &prop, const TLineContext &at)
    {
        const TTextValue &v = at.Line.Value;
        QVariant value;
        switch (prop.Kind()) {
        case TPropertyKind::pkEvent:
            return;
        case TPropertyKind::pkReference:
            if (v.Kind != TTextValueKind::Ident)
                Fail(at, InvalidValue);
            if (SameWord(v.Text, QLatin1StringView("nil"))) {
                void *none = nullptr;
                // Builds a null pointer of the property's own pointer type; the variant takes its
                // content from the address given.
                value = QVariant(prop.Type(), &none);
                break;
            }
            // Only noted here, as the object named may not exist yet. ResolveReferences does the
            // writing.
            m_references.push_back({QPointer<QObject>(owner), prop, v.Text, at.ObjectName, at.Line});
            return;
        case TPropertyKind::pkPersistent:
            // Owned sub-objects take a collection or lines; any other is written as the paths of
            // its properties, never as a value.
            ApplyToSubObject(prop.GetObject(owner), at);
            return;
        case TPropertyKind::pkEnumeration:
            if (v.Kind == TTextValueKind::Ident) {
                // A member name converts the same way on every line that has it.
                const TNameKey key{prop.Type().iface(), v.Text.constData(), v.Text.size()};
                if (m_plan)
                    if (const auto planned = m_plan->Members.constFind(key); planned != m_plan->Members.constEnd()) {
                        Write(owner, prop, *planned, at);
                        return;
                    }
                auto it = m_members.constFind(key);
                // Coerced throws before the insertion when the name is no member, so the table
                // holds only conversions that succeeded.
                if (it == m_members.constEnd())
                    it = m_members.insert(key, Coerced(prop, QVariant(v.Text), at));
                Write(owner, prop, *it, at);
                return;
            }
            value = ValueOf(prop, v, at);
            break;
        default:
            value = ValueOf(prop, v, at);
            break;
        }
        // Conversion and writing are separate steps because they fail differently: a value that
        // cannot be converted is reported as invalid, while an exception from the write keeps its
        // own message.
        Write(owner, prop, Coerced(prop, value, at), at);
    }

    static QVariant Coerced(const TRttiProperty &prop, const QVariant &value, const TLineContext &at)
    {
        try {
            return prop.Coerce(value);
        } catch (const Exception &) {
            Fail(at, InvalidValue);
        }
    }

    static void Write(QObject *owner, const TRttiProperty &prop, const QVariant &coerced, const TLineContext &at)
    {
        try {
            // Expects a value already of the property's type, which lets members from the tables
            // be written without another conversion.
            prop.SetCoercedValue(owner, coerced);
        } catch (const Exception &e) {
            Fail(at, e.Message());
        }
    }

    void ApplyToSubObject(QObject *sub, const TLineContext &at)
    {
        const TTextValue &v = at.Line.Value;
        // Both the object and the form of the value must match. A list given to a collection, a
        // collection given to strings, or a null sub-object ends at Fail below.
        if (auto *collection = qobject_cast<TCollection *>(sub); collection && v.Kind == TTextValueKind::Collection) {
            ReadCollection(collection, at);
            return;
        }
        if (auto *strings = qobject_cast<TStrings *>(sub); strings && v.Kind == TTextValueKind::List) {
            // Gathered before Clear, so a list with an entry that is not a string fails while the
            // present lines are still in place.
            const QStringList lines = StringsOf(v, at);
            strings->BeginUpdate();
            try {
                strings->Clear();
                strings->AddStrings(lines);
            } catch (const Exception &e) {
                // Closes the bracket before Fail throws, since the EndUpdate below is then not
                // reached.
                strings->EndUpdate();
                Fail(at, e.Message());
            }
            strings->EndUpdate();
            return;
        }
        Fail(at, InvalidValue);
    }

    void ReadCollection(TCollection *collection, const TLineContext &at)
    {
        const std::vector<TTextCollectionItem> &items = at.Line.Value.Collection;
        // Holds back the change notices of the clearing, the additions and the item properties
        // until the matching EndUpdate.
        collection->BeginUpdate();
        try {
            // The items of the text replace those already present, including ones a constructor
            // made; an empty collection in the text leaves none.
            collection->Clear();
            for (size_t i = 0; i < items.size(); ++i) {
                TCollectionItem *item = collection->Add();
                // An item has no name of its own; errors name its place: Obj.Items[2].Caption.
                const QString place = at.ObjectName + u'.' + at.Line.Name + u'[' + QString::number(i) + u']';
                // An item is a target like a component, so its lines may have dotted paths,
                // references and collections of their own. A collection inside an item extends the
                // place: Obj.Items[2].Parts[0].
                for (const TTextProperty &p : items[i].Properties)
                    ApplyLine(item, TLineContext{place, p});
            }
        } catch (...) {
            // The update count must come down again on failure; the exception goes on unchanged
            // and already names the item.
            collection->EndUpdate();
            throw;
        }
        collection->EndUpdate();
    }

    // Picks the conversion by the property's kind and accepts only matching forms of text. Each
    // case that finds no match breaks out to the Fail at the end. The result may still need
    // Coerced to reach the exact type.
    QVariant ValueOf(const TRttiProperty &prop, const TTextValue &v, const TLineContext &at)
    {
        switch (prop.Kind()) {
        case TPropertyKind::pkInteger:
            if (v.Kind == TTextValueKind::Integer) {
                // A hexadecimal text is a bit pattern: $FFFFFFFFFFFFFFFF is the largest unsigned.
                if (v.Integer < 0 && v.Text.contains(u'$') && prop.Type().id() == QMetaType::ULongLong)
                    return QVariant(quint64(v.Integer));
                if (FitsIntegerType(prop.Type(), v.Integer))
                    return QVariant(qlonglong(v.Integer));
                break;
            }
            if (v.Kind == TTextValueKind::Float) { // beyond qint64: only an unsigned may hold it
                bool ok = false;
                // Converts from the text, not the double, which would lose the low digits.
                // 18446744073709551615 is taken exactly; 1.5 or 1e3 leaves ok false and is
                // refused.
                const quint64 u = v.Text.toULongLong(&ok);
                if (ok && prop.Type().id() == QMetaType::ULongLong)
                    return QVariant(u);
            }
            break;
        case TPropertyKind::pkFloat:
            if (v.Kind == TTextValueKind::Float)
                return QVariant(v.Float);
            if (v.Kind == TTextValueKind::Integer)
                return QVariant(double(v.Integer));
            if (v.Kind == TTextValueKind::Ident) {
                if (SameWord(v.Text, QLatin1StringView("NAN")))
                    return QVariant(std::numeric_limits<double>::quiet_NaN());
                if (SameWord(v.Text, QLatin1StringView("INF")))
                    return QVariant(std::numeric_limits<double>::infinity());
            }
            break;
        case TPropertyKind::pkString:
            if (v.Kind == TTextValueKind::String) {
                if (prop.Type().id() == QMetaType::QChar) {
                    // Exactly one UTF-16 unit fits a QChar, so an empty text is refused, and so is
                    // a character that needs a surrogate pair.
                    if (v.Text.size() != 1)
                        break;
                    return QVariant(v.Text.front());
                }
                return QVariant(v.Text);
            }
            break;
        case TPropertyKind::pkBoolean:
            if (v.Kind == TTextValueKind::Ident) {
                if (SameWord(v.Text, QLatin1StringView("True")))
                    return QVariant(true);
                if (SameWord(v.Text, QLatin1StringView("False")))
                    return QVariant(false);
            }
            break;
        case TPropertyKind::pkEnumeration:
            if (v.Kind == TTextValueKind::Ident)
                return QVariant(v.Text);
            // The range is checked before the cast, which could otherwise turn a large number into
            // a valid ordinal.
            if (v.Kind == TTextValueKind::Integer && v.Integer >= INT_MIN && v.Integer <= INT_MAX)
                return QVariant(int(v.Integer));
            break;
        case TPropertyKind::pkSet:
            if (v.Kind == TTextValueKind::Set) {
                const QMetaEnum en = prop.EnumType();
                QList<int> ordinals;
                try {
                    for (const TTextValue &m : v.Items) {
                        if (m.Kind == TTextValueKind::Ident)
                            ordinals.append(EnumValueOfName(en, m.Text));
                        else if (m.Integer >= 0 && m.Integer < 4096)
                            ordinals.append(int(m.Integer));
                        else
                            Fail(at, InvalidValue);
                    }
                    return SetFromOrdinals(prop.Type(), ordinals);
                } catch (const EReadError &) {
                    // The Fail inside the loop throws an EReadError that has its place already;
                    // other exceptions, such as one raised over a member name, become an invalid
                    // value at this line.
                    throw;
                } catch (const Exception &) {
                    Fail(at, InvalidValue);
                }
            }
            break;
        case TPropertyKind::pkBinary:
            if (v.Kind == TTextValueKind::Binary)
                return QVariant(v.Binary);
            break;
        case TPropertyKind::pkVariant:
            return VariantOf(v, at);
        case TPropertyKind::pkOther:
            if (prop.Type() == QMetaType::fromType<QStringList>() && v.Kind == TTextValueKind::List)
                return QVariant(StringsOf(v, at));
            if (v.Kind == TTextValueKind::String)
                return QVariant(v.Text); // value types that convert from text
            break;
        default:
            break;
        }
        Fail(at, InvalidValue);
    }

    QStringList StringsOf(const TTextValue &v, const TLineContext &at)
    {
        QStringList list;
        list.reserve(qsizetype(v.Items.size()));
        for (const TTextValue &item : v.Items) {
            if (item.Kind != TTextValueKind::String)
                Fail(at, InvalidValue);
            list.append(item.Text);
        }
        return list;
    }

    // A variant holds what the text shows: numbers, texts, Booleans, Null, lists, binary.
    QVariant VariantOf(const TTextValue &v, const TLineContext &at)
    {
        // A variant property has no type to convert to, so the form of the text alone decides what
        // it holds.
        switch (v.Kind) {
        case TTextValueKind::Integer:
            // The smaller type is preferred: 2147483647 is held as an int, 2147483648 as a
            // qlonglong.
            if (v.Integer >= INT_MIN && v.Integer <= INT_MAX)
                return QVariant(int(v.Integer));
            return QVariant(qlonglong(v.Integer));
        case TTextValueKind::Float:
            return QVariant(v.Float);
        case TTextValueKind::String:
            return QVariant(v.Text);
        case TTextValueKind::Binary:
            return QVariant(v.Binary);
        case TTextValueKind::List:
            return QVariant(StringsOf(v, at));
        case TTextValueKind::Ident:
            if (SameWord(v.Text, QLatin1StringView("True")))
                return QVariant(true);
            if (SameWord(v.Text, QLatin1StringView("False")))
                return QVariant(false);
            if (SameWord(v.Text, QLatin1StringView("Null")))
                return QVariant::fromValue(nullptr);
            if (SameWord(v.Text, QLatin1StringView("NAN")))
                return QVariant(std::numeric_limits<double>::quiet_NaN());
            if (SameWord(v.Text, QLatin1StringView("INF")))
                return QVariant(std::numeric_limits<double>::infinity());
            break;
        default:
            break;
        }
        Fail(at, InvalidValue);
    }

    // A reference names an object of the text ("Label1"), or a path of owned components below
    // one ("Panel1.Label1").
    TComponent *FindReadObject(const QString &name)
    {
        const qsizetype dot = name.indexOf(u'.');
        if (dot < 0)
            return FindReadName(name);
        const QStringList parts = name.split(u'.');
        TComponent *found = FindReadName(parts.front());
        // Each further part is looked up among the components owned by the one before, not among
        // its visual children; the walk stops at the first part not found.
        for (qsizetype i = 1; found && i < parts.size(); ++i)
            found = found->FindComponent(parts[i]);
        return found;
    }

    TComponent *FindReadName(const QString &name)
    {
        if (name.isEmpty())
            return nullptr;
        if (m_tree) {
            // Every read object but the root is the root's component: its name index has them.
            if (TComponent *c = m_root->FindComponent(name))
                return c;
            // The root is not in its own name index, so it is compared separately, after the
            // components it owns.
            return m_root->objectName().toLower() == name.toLower() ? m_root : nullptr;
        }
        // Filled at the first look-up, which comes after all blocks were read, so it covers the
        // whole text. Where two enclosing objects own components of the same name, the one created
        // last is found.
        if (m_byName.isEmpty()) {
            for (const TGuardedPtr<TComponent> &c : std::as_const(m_created))
                if (c && !c->objectName().isEmpty())
                    m_byName.insert(c->objectName().toLower(), c);
        }
        return m_byName.value(name.toLower());
    }

    void ResolveReferences()
    {
        for (const TPendingReference &r : m_references) {
            // The owner may be gone by now, for example an item of a collection that a later line
            // cleared.
            if (!r.Owner)
                continue;
            TComponent *target = FindReadObject(r.Name);
            void *none = nullptr;
            // A name that is not found is no error: the property is set to null and the reading
            // goes on.
            const QVariant value = target ? QVariant::fromValue<QObject *>(target)
                                          : QVariant(r.Prop.Type(), &none);
            const TLineContext at{r.ObjectName, r.Line};
            try {
                r.Prop.SetValue(r.Owner, value);
            } catch (const EConvertError &) {
                Fail(at, InvalidValue); // an object of another class
            } catch (const Exception &e) {
                Fail(at, e.Message());
            }
        }
    }

    // Line refers into the tree, which must therefore last until the references are resolved.
    // ObjectName is a copy because the original is a local of ReadBlock or ReadCollection.
    struct TPendingReference
    {
        QPointer<QObject> Owner;
        TRttiProperty Prop;
        QString Name;
        QString ObjectName;
        const TTextProperty &Line;
    };

    TReadOptions m_options;
    const IStreamTree *m_tree;
    TComponent *m_root = nullptr;
    QList<TGuardedPtr<TComponent>> m_created;
    std::vector<TPendingReference> m_references;
    QHash<QString, TComponent *> m_byName;
    QHash<QString, QStringList> m_pathParts;
    TReadPlan m_learned;
    // This and m_members are other names for the tables inside m_learned. A copied Reader would
    // still refer to the tables of the first one, so a Reader must not be copied or moved.
    QHash<TNameKey, std::vector<TPathStep>> &m_resolved = m_learned.Resolved;
    QHash<TNameKey, QVariant> &m_members = m_learned.Members;
    const TReadPlan *m_plan = nullptr; // an earlier reading's, read only

public:
    // To be called before Read. The plan is only borrowed and must last as long as the reading.
    void UsePlan(const TReadPlan *Plan) { m_plan = Plan; }
    // Moves the tables out, so it belongs after Read has finished.
    TReadPlan TakeLearned() { return std::move(m_learned); }
};

} // namespace

TComponent *ComponentFromTree(const TTextObject &Tree, const TReadOptions &Options)
{
    return Reader(Options).Read(Tree);
}

// Plan must come from an earlier reading of this same Tree. The caller receives the root and has
// to free it.
TComponent *ComponentFromTree(const TTextObject &Tree, const TReadOptions &Options, const TReadPlan *Plan,
                              std::shared_ptr<const TReadPlan> *Learned)
{
    Reader reader(Options);
    reader.UsePlan(Plan);
    TComponent *root = reader.Read(Tree);
    // Learned is filled only when the reading had no plan to start from and succeeded; otherwise
    // it keeps its value. Anything resolved in addition to a given plan is dropped.
    if (!Plan && Learned)
        *Learned = std::make_shared<const TReadPlan>(reader.TakeLearned());
    return root;
}

TComponent *ComponentFromText(QStringView Text, const TReadOptions &Options)
{
    // The parsed tree is a temporary that lives until this full expression ends, long enough for
    // the addresses and line references held by the Reader. No plan is handed out, as its keys
    // would refer to a tree already gone.
    return ComponentFromTree(TextParser::Parse(Text), Options);
}
