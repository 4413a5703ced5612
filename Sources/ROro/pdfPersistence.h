#pragma once
// Settings persistence of the PDF library: an object and everything it owns written as one JSON
// document (the library's own writer and reader), driven by its published properties, and read
// back into an existing object or into a new object of the class the document names.
//
// Forms: an object is {"$type": "<class>", <property>: <value>, ...} with its properties sorted
// by name without regard to case; string, integer and double lists, object lists, dictionaries,
// collections and string lists are arrays; bitmaps are their PNG bytes in hexadecimal; colours
// "#RRGGBB" (alpha not kept, read back opaque) or "gcNull" for 0; enumerations and sets their
// ordinal value; events the name of the root object's published method (null without a root).
//
// Safety: a document can only create classes of the class registry that derive from the base
// the caller asks for; malformed documents raise the reader's exceptions and leave the object
// with the properties read before the failure. Numbers are always written and read with "."
// whatever the locale, and no process-wide format is touched, so other threads are unaffected.
//
// Threads: a save or load runs on the caller's thread. The process-wide settings below
// (type member name, exclude list, IO reference, root object) are guarded for reading and
// writing, but they are shared by every save and load of the process.
#include "Exception.h"
#include "Persistent.h"
#include "pdfJSONReader.h"
#include "pdfJSONWriter.h"
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TComponent;
class TRttiProperty;

// The property kinds the walk tells its hooks.
enum TTypeKind {
    tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod, tkWChar, tkLString,
    tkWString, tkVariant, tkArray, tkRecord, tkInterface, tkInt64, tkDynArray, tkUString, tkClassRef, tkPointer,
    tkProcedure, tkMRecord
};

class EXReaderException : public Exception
{
public:
    using Exception::Exception;
};

using TpdfExcludePropertyListArray = QStringList;
using TpdfObjectExcludePropertyListArray = QStringList;
using TpdfObjectArray = QList<QObject *>;

// Hooks a caller may give (nothing in the system implements them); asked for with dynamic_cast.
class IpdfPersistenceIOReference
{
public:
    virtual ~IpdfPersistenceIOReference() = default;
    virtual QObject *CreatePersistentObject(const QString &AClassName, const QMetaObject *ABaseClass) = 0;
    virtual bool IsReferenceClass(const QMetaObject *AClass) = 0;
    virtual QString GetReferenceId(QObject *AObject) = 0;
    virtual QObject *ResolveReferenceId(const QString &AId) = 0;
    virtual void NotifyItemAdded(QObject *AItem, QObject *AContainer) = 0;
};
class IpdfPersistenceObjectFactory
{
public:
    virtual ~IpdfPersistenceObjectFactory() = default;
    virtual QObject *CreatePersistentObject(const QString &AClassName, const QMetaObject *ABaseClass) = 0;
};
class IpdfPersistencePropertyFilter
{
public:
    virtual ~IpdfPersistencePropertyFilter() = default;
    virtual bool CanWriteProperty(QObject *AObject, const QString &APropertyName, TTypeKind APropertyKind) = 0;
    virtual bool CanReadProperty(QObject *AObject, const QString &APropertyName, TTypeKind APropertyKind) = 0;
};
class IpdfPersistenceItemClass
{
public:
    virtual ~IpdfPersistenceItemClass() = default;
    virtual const QMetaObject *GetListItemClass() = 0;
};

// Generic containers the walk knows by their generic name (Q_CLASSINFO "GenericName"): arrays of
// strings, integers, doubles and owned objects, and an ordered dictionary of owned objects.
class TpdfStringList : public TPersistent
{
    Q_OBJECT
    Q_CLASSINFO("GenericName", "TList<System.string>")
public:
    Q_INVOKABLE explicit TpdfStringList(QObject *Owner = nullptr) : TPersistent(Owner) {}
    QStringList Items;
};
class TpdfIntegerList : public TPersistent
{
    Q_OBJECT
    Q_CLASSINFO("GenericName", "TList<System.Integer>")
public:
    Q_INVOKABLE explicit TpdfIntegerList(QObject *Owner = nullptr) : TPersistent(Owner) {}
    QList<qint32> Items;
};
class TpdfDoubleList : public TPersistent
{
    Q_OBJECT
    Q_CLASSINFO("GenericName", "TList<System.Double>")
public:
    Q_INVOKABLE explicit TpdfDoubleList(QObject *Owner = nullptr) : TPersistent(Owner) {}
    QList<double> Items;
};
class TpdfObjectList : public TPersistent
{
    Q_OBJECT
    Q_CLASSINFO("GenericName", "TObjectList<System.TObject>")
public:
    Q_INVOKABLE explicit TpdfObjectList(QObject *Owner = nullptr) : TPersistent(Owner) {}
    ~TpdfObjectList() override { Clear(); }
    int Count() const { return int(m_items.size()); }
    QObject *Items(int Index) const { return m_items.at(Index); }
    // Takes ownership (nullptr is kept as an empty slot).
    void Add(QObject *Item) { m_items.append(Item); }
    void Clear();

private:
    QList<QObject *> m_items;
};
class TpdfObjectDictionary : public TPersistent
{
    Q_OBJECT
    Q_CLASSINFO("GenericName", "TObjectDictionary<System.string,System.TObject>")
public:
    Q_INVOKABLE explicit TpdfObjectDictionary(QObject *Owner = nullptr) : TPersistent(Owner) {}
    ~TpdfObjectDictionary() override { Clear(); }
    int Count() const { return int(m_pairs.size()); }
    const QString &Keys(int Index) const { return m_pairs.at(Index).first; }
    QObject *Values(int Index) const { return m_pairs.at(Index).second; }
    // Takes ownership of Value; a key given again replaces (and frees) the value it had.
    void Add(const QString &Key, QObject *Value);
    void Clear();

private:
    QList<QPair<QString, QObject *>> m_pairs;
};

class TpdfWriter;
class TpdfReader;
using TpdfWriterCustomWritePropertyEvent = std::function<void(QObject *AObject, const QString &APropertyName,
                                                              TTypeKind APropertyKind, TpdfJSONWriter *AWriter,
                                                              bool &ACanWrite)>;
using TpdfReaderCustomReadPropertyEvent = std::function<void(QObject *AObject, const QString &APropertyName,
                                                             TTypeKind APropertyKind, TpdfJSONReader *AReader,
                                                             bool &ACanRead)>;
using TpdfWriterCustomIsAssignablePropertyEvent =
    std::function<void(QObject *AObject, const QString &APropertyName, bool &AIsAssignable)>;

class TpdfPersistence
{
public:
    // The process-wide settings.
    static QString TypePropertyName();
    static void SetTypePropertyName(const QString &Value);
    static TpdfExcludePropertyListArray GlobalExcludeProperties();
    static void SetGlobalExcludeProperties(const TpdfExcludePropertyListArray &Value);
    static QObject *GlobalIOReference();
    static void SetGlobalIOReference(QObject *Value);
    static QObject *GlobalRootObject();
    static void SetGlobalRootObject(QObject *Value);
    static TpdfWriterCustomWritePropertyEvent GlobalOnCustomWriteProperty;
    static TpdfReaderCustomReadPropertyEvent GlobalOnCustomReadProperty;

    // The JSON text is written at the stream's position.
    static void SaveSettingsToStream(QObject *AObject, QIODevice *AStream);
    // Writes the file only when the whole save succeeded.
    static void SaveSettingsToFile(QObject *AObject, const QString &AFileName);
    // Reads the stream from its start.
    static void LoadSettingsFromStream(QObject *AObject, QIODevice *AStream);
    static void LoadSettingsFromFile(QObject *AObject, const QString &AFileName);
    // A new object of the registered class AClassName, which must derive from BaseClass (when
    // given); EXReaderException "Type "X" not found", "... does not inherit from ...", "... not
    // supported". The caller owns it.
    static QObject *CreateObject(const QString &AClassName, const QMetaObject *BaseClass);

    static void GetEnumValues(QStringList &AValues, const TRttiProperty &APropInfo);
    static QString GetPropInfoName(const TRttiProperty &APropInfo);
    static TTypeKind GetPropInfoType(const TRttiProperty &APropInfo);
    static QString GetPropInfoTypeName(const QObject *AObject, const TRttiProperty &APropInfo);
    static const QMetaObject *GetPropInfoDataTypeInfoClassType(const TRttiProperty &APropInfo);

    static bool IsWriteOnly(const TRttiProperty &APropInfo);
    static bool IsReadOnly(const TRttiProperty &APropInfo);
    static bool IsAssignableProperty(QObject *AObject, const TRttiProperty &APropInfo);
    static bool IsColor(const QString &APropertyName);
    static bool IsStrokeKind(const QString &APropertyName);
    static bool IsFillKind(const QString &APropertyName);
    static bool IsDate(const QString &APropertyName);
    static bool IsDateTime(const QString &APropertyName);
    static bool IsTime(const QString &APropertyName);
    static bool IsGenericList(const QMetaObject *AClass, const QString &AType = {});
    static bool IsGenericDictionary(const QMetaObject *AClass);
    static bool IsCollection(const QMetaObject *AClass);
    static bool IsComponent(const QMetaObject *AClass);
    static bool IsControl(const QMetaObject *AClass);
    static bool IsList(const QMetaObject *AClass);
    static bool IsDescendingClass(const QMetaObject *AClass, const QStringList &AClassParentList);
    static bool IsBitmap(const QMetaObject *AClass);
    static bool IsStrings(const QMetaObject *AClass);
};

// What the writer and the reader share: the IO reference, the root object and the exclude list
// (each set also becomes the process-wide value), and the by-name hook.
class TpdfPersistenceWalk
{
public:
    QObject *IOReference() const { return FIOReference; }
    void SetIOReference(QObject *Value);
    QObject *RootObject() const { return FRootObject; }
    void SetRootObject(QObject *Value);
    const TpdfExcludePropertyListArray &ExcludeProperties() const { return FExcludeProperties; }
    void SetExcludeProperties(const TpdfExcludePropertyListArray &Value);
    TpdfWriterCustomIsAssignablePropertyEvent OnCustomIsAssignableProperty;

protected:
    // Whether an object-valued property is kept by name (IsAssignableProperty and the hook).
    bool StoredByName(QObject *AObject, const TRttiProperty &Prop) const;

    QPointer<QObject> FIOReference;
    QPointer<QObject> FRootObject;
    TpdfExcludePropertyListArray FExcludeProperties;
};

class TpdfWriter : public TpdfPersistenceWalk
{
public:
    explicit TpdfWriter(QIODevice *AStream);
    ~TpdfWriter();
    TpdfJSONWriter *JSONWriter() const { return FWriter.get(); }
    TpdfWriterCustomWritePropertyEvent OnCustomWriteProperty;

    void Write(QObject *AObject);
    void WriteArray(const QString &AName, const TpdfObjectArray &AArray);

private:
    void WriteValue(QObject *AObject);
    void WriteObject(QObject *AObject);
    void WriteProperty(QObject *AObject, const TRttiProperty &Prop);

    std::unique_ptr<TpdfJSONWriter> FWriter;
};

class TpdfReader : public TpdfPersistenceWalk
{
public:
    class TpdfObjectReference
    {
    public:
        QObject *Instance = nullptr;
        QString Prop;
        QString Id;
    };

    explicit TpdfReader(QIODevice *AStream);
    ~TpdfReader();
    TpdfJSONReader *JSONReader() const { return FReader.get(); }
    TpdfReaderCustomReadPropertyEvent OnCustomReadProperty;

    // A new object of the class the document names, derived from AClass; the caller owns it.
    QObject *Read(const QMetaObject *AClass);
    // Reads the document into the existing object.
    void Read(QObject *AObject);
    // The objects of the arrays under AName in the document's object; the caller owns them.
    TpdfObjectArray ReadArray(const QString &AName);
    // Sets the references kept while reading, through the IO reference's resolver.
    void SolveReferences();

private:
    QObject *ReadCreated(const QMetaObject *ABase);
    void ReadInto(QObject *AObject);
    void ReadObjectBody(QObject *AObject);
    void ReadProperty(QObject *AObject, const TRttiProperty &Prop);
    // Reads the type member that must open an object when a type member name is set; its text.
    QString ReadTypeMember();
    const QMetaObject *ItemClassOf(QObject *AContainer) const;

    std::vector<std::unique_ptr<TpdfObjectReference>> FReferences;
    std::unique_ptr<TpdfJSONReader> FReader;
};

// "#RRGGBB" of a colour (alpha left out) and back (alpha 0xFF).
QString pdfColorToHexText(quint32 AColor);
quint32 pdfHexTextToColor(const QString &AText);

// The JSON helper family, on any object with published properties.
QString pdfToJSON(QObject *AObject);
QString pdfToJSON(QObject *AObject, const TpdfObjectExcludePropertyListArray &AExcludedProperties);
// Loads without requiring a type member, the object itself answering the hooks.
void pdfFromJSON(QObject *AObject, const QString &Value);

// The family as members: a class derives from TpdfJSONFamily<itself>.
template <class T>
class TpdfJSONFamily
{
public:
    QString ToJSON() { return pdfToJSON(Self()); }
    QString ToJSON(const TpdfObjectExcludePropertyListArray &AExcluded) { return pdfToJSON(Self(), AExcluded); }
    void FromJSON(const QString &Value) { pdfFromJSON(Self(), Value); }
    void SaveToJSONFile(const QString &AFileName) { TpdfPersistence::SaveSettingsToFile(Self(), AFileName); }
    void LoadFromJSONFile(const QString &AFileName) { TpdfPersistence::LoadSettingsFromFile(Self(), AFileName); }
    void SaveToJSONStream(QIODevice *AStream) { TpdfPersistence::SaveSettingsToStream(Self(), AStream); }
    void LoadFromJSONStream(QIODevice *AStream) { TpdfPersistence::LoadSettingsFromStream(Self(), AStream); }
    QString JSON() { return ToJSON(); }
    void SetJSON(const QString &Value) { FromJSON(Value); }

private:
    QObject *Self() { return static_cast<T *>(this); }
};

// Registers the library's persistent classes with the class registry (RegisterPdfLibServices
// calls it).
void RegisterPdfPersistentClasses();
