#pragma once
// Published properties by name: the layer that the project stream, the script engine, property
// references and the inspectors use to reach any object's state without knowing its C++ type.
//
// Published properties are the Q_PROPERTYs of TPersistent descendants. The rules:
// - Names are compared without regard to case; paths are dotted ("Font.Size", "Position.X").
// - QObject's own members are hidden: objectName is published as Name (TComponent), and
//   QObject's properties are never listed.
// - A property published again under another spelling in a descendant (Q_PROPERTY "position"
//   beside an inherited "Position") is one property: it keeps its ancestor's place in the list and
//   carries the most derived spelling and declaration.
// - Lists are in declaration order, ancestors first.
// - The kind of a property follows from its type (ClassifyPropertyType): a pointer to a TComponent
//   descendant is a reference (not owned; cleared when the target goes), a pointer to any other
//   TPersistent is an owned sub-object, TXLangEvent is an event, a registered TSet is a set, a
//   Q_ENUM type is an enumeration.
//
// Thread safety: everything here may be called from any thread; the per-class tables are built
// once under a lock and never change. Reading or writing a property runs the object's accessor on
// the calling thread (controls in a window are reached through the dispatcher by the callers).
#include <QList>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QString>
#include <QVariant>

class QObject;

enum class TPropertyKind {
    pkUnknown,     // not reachable by name (pointers to plain QObjects, unregistered types)
    pkInteger,     // int, unsigned, qint64... (colours are unsigned 32-bit integers)
    pkFloat,       // double, float
    pkString,      // QString, QChar
    pkBoolean,     // bool
    pkEnumeration, // a Q_ENUM / Q_ENUM_NS type, written by member name
    pkSet,         // a registered TSet<E>, written "[a, b]"
    pkPersistent,  // pointer to a TPersistent that is not a TComponent: an owned sub-object
    pkReference,   // pointer to a TComponent descendant: a reference to another object
    pkVariant,     // QVariant
    pkEvent,       // TXLangEvent
    pkBinary,      // QByteArray
    pkOther,       // any other value type (QDateTime, QPointF, QStringList...)
};

// The one classification of property types; ClearReferencesTo, the stream and the inspectors
// rely on it.
TPropertyKind ClassifyPropertyType(QMetaType Type);
QString PropertyKindName(TPropertyKind Kind);

// One published property of a class. Cheap to copy; invalid when default constructed.
class TRttiProperty
{
public:
    TRttiProperty() = default;
    explicit TRttiProperty(const QMetaProperty &Property);

    bool IsValid() const { return m_prop.isValid(); }
    explicit operator bool() const { return IsValid(); }

    // The most derived spelling.
    QString Name() const { return QString::fromLatin1(m_prop.name()); }
    const char *RawName() const { return m_prop.name(); }
    TPropertyKind Kind() const;
    QMetaType Type() const { return m_prop.metaType(); }
    QMetaProperty MetaProperty() const { return m_prop; }
    // The class whose declaration (most derived spelling) is used.
    const QMetaObject *DeclaringClass() const { return m_prop.enclosingMetaObject(); }

    bool IsReadable() const { return m_prop.isReadable(); }
    bool IsWritable() const { return m_prop.isWritable(); }
    // STORED (true unless declared otherwise; events are declared STORED false).
    bool IsStored() const { return m_prop.isStored(); }
    bool IsObject() const { return Kind() == TPropertyKind::pkPersistent || Kind() == TPropertyKind::pkReference; }

    // The member enumeration of an enumeration or set property; invalid otherwise.
    QMetaEnum EnumType() const;
    // The class an object-valued property points to; nullptr otherwise.
    const QMetaObject *ObjectClass() const { return m_prop.metaType().metaObject(); }

    // Reads the value. Raises EPropertyError when Instance is null or the property not readable.
    QVariant GetValue(const QObject *Instance) const;
    // The object an object-valued property holds (nullptr for none).
    QObject *GetObject(const QObject *Instance) const;
    // Converts Value (Coerce) and writes it. A read-only owned sub-object is assigned in place
    // (TPersistent::Assign); an owned string list (TStrings) also takes a QStringList, or a
    // QString that it splits into lines. Raises EPropertyError (read-only, wrong object class) or
    // EConvertError (a value that does not convert).
    void SetValue(QObject *Instance, const QVariant &Value) const;
    // Writes a value Coerce gave, as SetValue does after converting it.
    void SetCoercedValue(QObject *Instance, const QVariant &Value) const;
    // Value converted to this property's type, as SetValue would write it: enumerations take a
    // member name or an integer, sets a "[a, b]" text or a list of names, references and
    // sub-objects an object of the right class (or none), Booleans true/false/1/0, numbers
    // anything that converts exactly. Raises as SetValue.
    QVariant Coerce(const QVariant &Value) const;

    friend bool operator==(const TRttiProperty &a, const TRttiProperty &b)
    {
        return a.m_prop.enclosingMetaObject() == b.m_prop.enclosingMetaObject()
            && a.m_prop.propertyIndex() == b.m_prop.propertyIndex();
    }

private:
    QMetaProperty m_prop;
    TPropertyKind m_kind = TPropertyKind::pkUnknown;
};

// The published properties of a class, ancestors first, each property once (see above).
const QList<TRttiProperty> &GetPropertyList(const QMetaObject *Class);
// The properties that Class itself declares (re-published spellings included), in order.
const QList<TRttiProperty> &GetOwnPropertyList(const QMetaObject *Class);
// The property of that name (any case) of Class, or an invalid one.
TRttiProperty FindProperty(const QMetaObject *Class, const QString &Name);

// The property Name (any case, no path) of Obj's class; invalid when Obj is null or has none.
TRttiProperty GetRttiProperty(const QObject *Obj, const QString &Name);
// Follows a dotted path from Root: every part but the last must name an object-valued property
// (sub-object or reference) whose value becomes the new owner. Returns the last part's property
// and stores its owner in *Owner (when Owner is given). Invalid result, and *Owner null, when
// Root is null, Path is empty, a part is unknown or not an object, or an object on the way is
// null.
TRttiProperty ResolvePropertyPath(QObject *Root, const QString &Path, QObject **Owner = nullptr);
// The property inspector's filter: readable or writable, and a kind that can be shown and edited
// (not unknown, not an event).
bool IsInspectableProperty(const TRttiProperty &Prop);
// Whether Value stands for a number the integer type Type holds (true for any other type): a
// text must be a whole number (digits, or a fraction-free decimal form; Value becomes that
// number), a number must lie in the type's range. QVariant's own conversion cuts a text or a
// number to the type's width and calls it converted.
bool FitsInteger(QVariant &Value, QMetaType Type);
// The same for a row that would go under a row of level ParentLevel (0: the grid itself, 1: a
// top-level row...): object-valued properties open at most two levels of rows, so they are taken
// only under the grid or a top-level row.
bool IsInspectableProperty(const TRttiProperty &Prop, int ParentLevel);

// Value of the property at Path (dotted, any case). Raises EPropertyError "Property X does not
// exist" for an unknown name, and EPropertyError for a null object on the way.
QVariant GetPropValue(QObject *Obj, const QString &Path);
// Writes the property at Path (see TRttiProperty::SetValue).
void SetPropValue(QObject *Obj, const QString &Path, const QVariant &Value);
bool HasProperty(QObject *Obj, const QString &Path);

// Text of enumeration and set values ("tgUint16", "[a, b]"), and back, for any property of
// those kinds. Raises EPropertyError for other kinds, EConvertError for a bad text.
QString GetEnumOrSetText(QObject *Obj, const QString &Path);
void SetEnumOrSetText(QObject *Obj, const QString &Path, const QString &Text);
