/*
 * Saves the published properties of an object tree as JSON and loads them back into objects. The
 * static entry points copy the process-wide references into a TpdfWriter or TpdfReader, which then
 * recurses: WriteValue and ReadInto choose the form by the object's class, WriteObject and
 * ReadObjectBody walk the members, and WriteProperty and ReadProperty handle one value by its
 * kind. The two sides mirror each other, so a change of form on one side needs the same change on
 * the other. References by id are collected while reading and set by SolveReferences, which has to
 * run after the read.
 */
#include "pdfPersistence.h"
#include "AtomicFile.h"
#include "Bitmap.h"
#include "ClassRegistry.h"
#include "Collection.h"
#include "Component.h"
#include "Font.h"
#include "PropertyTypeName.h"
#include "Rtti.h"
#include "SetType.h"
#include "Strings.h"
#include "XLangEvent.h"
#include "pdfGraphicsTypes.h"
#include "pdfTypes.h"
#include "pdfUtils.h"
#include <QBuffer>
#include <QFile>
#include <QMetaClassInfo>
#include <algorithm>
#include <mutex>

namespace {

// Held by the accessors for a single read or write of the variables below and released before they
// return; a handler called during a walk can therefore use the accessors without a deadlock.
std::mutex SettingsLock;
QString TypeName = QStringLiteral("$type");
TpdfExcludePropertyListArray ExcludeList;
QPointer<QObject> IOReferenceObject;
QPointer<QObject> RootObjectValue;

template <class I> I *Hook(QObject *Object)
{
    // The cast asks the object's real class whether it also implements the interface, which needs
    // no Qt declaration on the interface. A null object or a class without it gives nullptr, and
    // callers then take their default path.
    return Object ? dynamic_cast<I *>(Object) : nullptr;
}

QString GenericNameOf(const QMetaObject *Class)
{
    // Qt searches base classes for the entry as well, so a class without its own entry answers
    // with an inherited one before its plain class name is used.
    const int Index = Class->indexOfClassInfo("GenericName");
    return Index >= 0 ? QString::fromLatin1(Class->classInfo(Index).value()) : QString::fromLatin1(Class->className());
}

// Published properties sorted by name without regard to case (a prefix first).
QList<TRttiProperty> SortedProperties(const QObject *Object)
{
    QList<TRttiProperty> List = GetPropertyList(Object->metaObject());
    // Sorting makes the member order in the document independent of the declaration order. Names
    // that differ in case alone keep the order of GetPropertyList.
    std::stable_sort(List.begin(), List.end(), [](const TRttiProperty &A, const TRttiProperty &B) {
        return QString::compare(A.Name(), B.Name(), Qt::CaseInsensitive) < 0;
    });
    return List;
}

bool IsColorProperty(const QObject *Object, const TRttiProperty &Prop)
{
    // A colour is an integer to Qt's type system, so the registered type name is what tells it
    // from a plain number; see RegisterPdfPersistentClasses.
    return TpdfPersistence::GetPropInfoType(Prop) == tkInteger
        && TpdfPersistence::IsColor(PropertyTypeName(Object, Prop));
}

bool Selected(QObject *Object, const TRttiProperty &Prop, bool Writing)
{
    // A filter on the object decides alone: the exclude list is not consulted for it. Without a
    // filter the list works in both directions, so an excluded property is left out when writing
    // and skipped when reading.
    if (auto *Filter = Hook<IpdfPersistencePropertyFilter>(Object)) {
        const TTypeKind Kind = TpdfPersistence::GetPropInfoType(Prop);
        return Writing ? Filter->CanWriteProperty(Object, Prop.Name(), Kind)
                       : Filter->CanReadProperty(Object, Prop.Name(), Kind);
    }
    return TpdfUtils::IndexOfTextInArray(Prop.Name(), TpdfPersistence::GlobalExcludeProperties()) < 0;
}

qint64 SetBits(const QVariant &Value)
{
    qint64 Bits = 0;
    // Ordinal n becomes bit n, so the set {0, 2, 5} is stored as 1 + 4 + 32 = 37, and SetFromBits
    // turns 37 back into those ordinals. Bit 63 is the sign of the number and stays unused.
    for (int Ordinal : SetOrdinals(Value))
        if (Ordinal >= 0 && Ordinal < 63)
            Bits |= qint64(1) << Ordinal;
    return Bits;
}

QVariant SetFromBits(QMetaType Type, qint64 Bits)
{
    QList<int> Ordinals;
    for (int I = 0; I < 63; ++I)
        if (Bits & (qint64(1) << I))
            Ordinals.append(I);
    return SetFromOrdinals(Type, Ordinals);
}

void RequireNull(TpdfJSONReader *Reader)
{
    Reader->ReadNull();
}

} // namespace

// --- containers ---------------------------------------------------------------------------------

void TpdfObjectList::Clear()
{
    // The list owns its items. It is emptied before the first delete, so an item's destructor that
    // looks at the list finds it empty rather than half destroyed.
    const QList<QObject *> Items = std::exchange(m_items, {});
    for (QObject *Item : Items)
        delete Item;
}

void TpdfObjectDictionary::Add(const QString &Key, QObject *Value)
{
    for (auto &Pair : m_pairs)
        if (Pair.first == Key) {
            // A repeated key keeps its place in the order and takes the new value; the old one is
            // owned here and is deleted. Keys are compared exactly, with case.
            delete std::exchange(Pair.second, Value);
            return;
        }
    m_pairs.append({Key, Value});
}

void TpdfObjectDictionary::Clear()
{
    const auto Pairs = std::exchange(m_pairs, {});
    for (const auto &Pair : Pairs)
        delete Pair.second;
}

// --- process-wide settings ----------------------------------------------------------------------

TpdfWriterCustomWritePropertyEvent TpdfPersistence::GlobalOnCustomWriteProperty;
TpdfReaderCustomReadPropertyEvent TpdfPersistence::GlobalOnCustomReadProperty;

QString TpdfPersistence::TypePropertyName()
{
    std::lock_guard Guard(SettingsLock);
    return TypeName;
}

void TpdfPersistence::SetTypePropertyName(const QString &Value)
{
    std::lock_guard Guard(SettingsLock);
    TypeName = Value;
}

TpdfExcludePropertyListArray TpdfPersistence::GlobalExcludeProperties()
{
    std::lock_guard Guard(SettingsLock);
    return ExcludeList;
}

void TpdfPersistence::SetGlobalExcludeProperties(const TpdfExcludePropertyListArray &Value)
{
    std::lock_guard Guard(SettingsLock);
    ExcludeList = Value;
}

QObject *TpdfPersistence::GlobalIOReference()
{
    std::lock_guard Guard(SettingsLock);
    return IOReferenceObject;
}

void TpdfPersistence::SetGlobalIOReference(QObject *Value)
{
    std::lock_guard Guard(SettingsLock);
    IOReferenceObject = Value;
}

QObject *TpdfPersistence::GlobalRootObject()
{
    std::lock_guard Guard(SettingsLock);
    return RootObjectValue;
}

void TpdfPersistence::SetGlobalRootObject(QObject *Value)
{
    std::lock_guard Guard(SettingsLock);
    RootObjectValue = Value;
}

// --- entry points -------------------------------------------------------------------------------

void TpdfPersistence::SaveSettingsToStream(QObject *AObject, QIODevice *AStream)
{
    // The text reaches AStream when Writer is destroyed at the end of this function, so a caller
    // can look at the stream after the return, but a handler cannot do so during the walk.
    TpdfWriter Writer(AStream);
    Writer.SetIOReference(GlobalIOReference());
    Writer.SetRootObject(GlobalRootObject());
    Writer.OnCustomWriteProperty = [](QObject *O, const QString &N, TTypeKind K, TpdfJSONWriter *W, bool &Can) {
        if (GlobalOnCustomWriteProperty)
            GlobalOnCustomWriteProperty(O, N, K, W, Can);
    };
    Writer.Write(AObject);
}

void TpdfPersistence::SaveSettingsToFile(QObject *AObject, const QString &AFileName)
{
    QBuffer Buffer;
    Buffer.open(QIODevice::ReadWrite);
    // The document is built in memory first: if the walk raises, SaveFileAtomically is not reached
    // and the target file stays as it was.
    SaveSettingsToStream(AObject, &Buffer);
    SaveFileAtomically(AFileName, Buffer.data());
}

void TpdfPersistence::LoadSettingsFromStream(QObject *AObject, QIODevice *AStream)
{
    AStream->seek(0);
    TpdfReader Reader(AStream);
    Reader.SetIOReference(GlobalIOReference());
    Reader.SetRootObject(GlobalRootObject());
    Reader.OnCustomReadProperty = [](QObject *O, const QString &N, TTypeKind K, TpdfJSONReader *R, bool &Can) {
        if (GlobalOnCustomReadProperty)
            GlobalOnCustomReadProperty(O, N, K, R, Can);
    };
    Reader.Read(AObject);
}

void TpdfPersistence::LoadSettingsFromFile(QObject *AObject, const QString &AFileName)
{
    QFile File(AFileName);
    if (!File.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, File.errorString()));
    QBuffer Buffer;
    Buffer.setData(File.readAll());
    Buffer.open(QIODevice::ReadOnly);
    LoadSettingsFromStream(AObject, &Buffer);
}

QObject *TpdfPersistence::CreateObject(const QString &AClassName, const QMetaObject *BaseClass)
{
    const QMetaObject *Class = FindClass(AClassName);
    if (!Class)
        throw EXReaderException(QStringLiteral("Type \"%1\" not found").arg(AClassName));
    // The class is checked before an object exists, so a type name in a document cannot cause an
    // object outside BaseClass to be constructed here; a null BaseClass lifts the limit.
    if (BaseClass && !Class->inherits(BaseClass))
        throw EXReaderException(QStringLiteral("Type \"%1\" does not inherit from %2")
                                    .arg(AClassName, QString::fromLatin1(BaseClass->className())));
    QObject *Object = CreatePersistent(AClassName, nullptr);
    if (!Object)
        throw EXReaderException(QStringLiteral("Type \"%1\" not supported").arg(AClassName));
    return Object;
}

// --- classifiers --------------------------------------------------------------------------------

void TpdfPersistence::GetEnumValues(QStringList &AValues, const TRttiProperty &APropInfo)
{
    const QMetaEnum Enum = APropInfo.EnumType();
    if (!Enum.isValid())
        return;
    QList<QPair<int, QString>> Members;
    for (int I = 0; I < Enum.keyCount(); ++I)
        Members.append({Enum.value(I), QString::fromLatin1(Enum.key(I))});
    // Members come out by value, not by declaration: A = 2, B = 0, C = 1 gives B, C, A. Members
    // with equal values keep their declared order.
    std::stable_sort(Members.begin(), Members.end(), [](const auto &A, const auto &B) { return A.first < B.first; });
    for (const auto &M : Members)
        AValues.append(M.second);
}

QString TpdfPersistence::GetPropInfoName(const TRttiProperty &APropInfo)
{
    return APropInfo.Name();
}

TTypeKind TpdfPersistence::GetPropInfoType(const TRttiProperty &APropInfo)
{
    // Several kinds fold into one: booleans count as tkEnumeration and both object kinds as
    // tkClass. WriteProperty and ReadProperty therefore ask Kind() again to tell a boolean from an
    // enumeration.
    switch (APropInfo.Kind()) {
    case TPropertyKind::pkInteger: {
        const int Id = APropInfo.Type().id();
        return Id == QMetaType::LongLong || Id == QMetaType::ULongLong ? tkInt64 : tkInteger;
    }
    case TPropertyKind::pkFloat: return tkFloat;
    case TPropertyKind::pkString: return APropInfo.Type().id() == QMetaType::QChar ? tkWChar : tkUString;
    case TPropertyKind::pkBoolean:
    case TPropertyKind::pkEnumeration: return tkEnumeration;
    case TPropertyKind::pkSet: return tkSet;
    case TPropertyKind::pkPersistent:
    case TPropertyKind::pkReference: return tkClass;
    case TPropertyKind::pkEvent: return tkMethod;
    case TPropertyKind::pkVariant: return tkVariant;
    case TPropertyKind::pkBinary: return tkDynArray;
    case TPropertyKind::pkOther: return tkRecord;
    case TPropertyKind::pkUnknown: break;
    }
    return tkUnknown;
}

QString TpdfPersistence::GetPropInfoTypeName(const QObject *AObject, const TRttiProperty &APropInfo)
{
    return PropertyTypeName(AObject, APropInfo);
}

const QMetaObject *TpdfPersistence::GetPropInfoDataTypeInfoClassType(const TRttiProperty &APropInfo)
{
    return APropInfo.ObjectClass();
}

bool TpdfPersistence::IsWriteOnly(const TRttiProperty &APropInfo)
{
    return !APropInfo.IsReadable();
}

bool TpdfPersistence::IsReadOnly(const TRttiProperty &APropInfo)
{
    return !APropInfo.IsWritable();
}

bool TpdfPersistence::IsAssignableProperty(QObject *AObject, const TRttiProperty &APropInfo)
{
    if (GetPropInfoType(APropInfo) != tkClass)
        return false;
    // Decides whether an object property is by default stored by name instead of by content. A
    // component is, and so is a property that holds nothing, which WriteProperty then stores as an
    // empty string.
    QObject *Value = APropInfo.GetObject(AObject);
    return !Value || IsComponent(Value->metaObject());
}

bool TpdfPersistence::IsColor(const QString &APropertyName)
{
    // The argument is the type name found by PropertyTypeName, not the property's own name.
    return APropertyName == QLatin1String("TAlphaColor") || APropertyName == QLatin1String("TColor")
        || APropertyName == QLatin1String("TGraphicsColor");
}

bool TpdfPersistence::IsStrokeKind(const QString &APropertyName)
{
    return APropertyName == QLatin1String("TpdfGraphicsStrokeKind");
}

bool TpdfPersistence::IsFillKind(const QString &APropertyName)
{
    return APropertyName == QLatin1String("TpdfGraphicsFillKind");
}

bool TpdfPersistence::IsDate(const QString &APropertyName)
{
    return APropertyName == QLatin1String("TDate");
}

bool TpdfPersistence::IsDateTime(const QString &APropertyName)
{
    return APropertyName == QLatin1String("TDateTime");
}

bool TpdfPersistence::IsTime(const QString &APropertyName)
{
    return APropertyName == QLatin1String("TTime");
}

bool TpdfPersistence::IsGenericList(const QMetaObject *AClass, const QString &AType)
{
    for (const QMetaObject *C = AClass; C; C = C->superClass()) {
        const QString Name = GenericNameOf(C);
        // The prefix must match exactly, the element type in any letter case and anywhere in the
        // name: "TList<String>" passes for "string" and for an empty AType, and fails for
        // "Integer".
        if ((Name.startsWith(QLatin1String("TList<")) || Name.startsWith(QLatin1String("TObjectList<")))
            && (AType.isEmpty() || Name.toLower().contains(AType.toLower())))
            return true;
    }
    return false;
}

bool TpdfPersistence::IsGenericDictionary(const QMetaObject *AClass)
{
    for (const QMetaObject *C = AClass; C; C = C->superClass()) {
        const QString Name = GenericNameOf(C);
        if (Name.startsWith(QLatin1String("TDictionary<")) || Name.startsWith(QLatin1String("TObjectDictionary<")))
            return true;
    }
    return false;
}

bool TpdfPersistence::IsDescendingClass(const QMetaObject *AClass, const QStringList &AClassParentList)
{
    // Classes are matched by name along the whole chain, AClass included, so a derived class
    // counts too and a null class gives false. Renaming a listed class breaks the match without a
    // compile error.
    for (const QMetaObject *C = AClass; C; C = C->superClass())
        if (AClassParentList.contains(QString::fromLatin1(C->className())))
            return true;
    return false;
}

bool TpdfPersistence::IsCollection(const QMetaObject *AClass)
{
    return IsDescendingClass(AClass, {QStringLiteral("TCollection")});
}

bool TpdfPersistence::IsComponent(const QMetaObject *AClass)
{
    return IsDescendingClass(AClass, {QStringLiteral("TComponent"), QStringLiteral("TpdfCustomComponent")});
}

bool TpdfPersistence::IsControl(const QMetaObject *AClass)
{
    return IsDescendingClass(AClass, {QStringLiteral("TControl")});
}

bool TpdfPersistence::IsList(const QMetaObject *AClass)
{
    return IsDescendingClass(AClass, {QStringLiteral("TList")});
}

bool TpdfPersistence::IsBitmap(const QMetaObject *AClass)
{
    return IsDescendingClass(AClass, {QStringLiteral("TBitmap"), QStringLiteral("TPicture"), QStringLiteral("TpdfBitmap")});
}

bool TpdfPersistence::IsStrings(const QMetaObject *AClass)
{
    return IsDescendingClass(AClass, {QStringLiteral("TStrings")});
}

// --- colours ------------------------------------------------------------------------------------

QString pdfColorToHexText(quint32 AColor)
{
    // The alpha byte is dropped and the digits are padded to six: 0xFF12AB00 becomes "#12AB00" and
    // 0xFF00000A becomes "#00000A".
    return QStringLiteral("#%1").arg(AColor & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

quint32 pdfHexTextToColor(const QString &AText)
{
    // Upper-case digits as the writer makes them; a pair cut short by the end of the text is 0.
    const auto Digit = [](QChar C) { return C.unicode() <= 64 ? int(C.unicode()) - 48 : int(C.unicode()) - 55; };
    const auto Pair = [&](int Position) -> quint32 {
        if (Position + 1 >= AText.size())
            return 0;
        return quint32(16 * Digit(AText.at(Position)) + Digit(AText.at(Position + 1))) & 0xFF;
    };
    // Index 0 holds the "#". "#12AB00" gives the pairs 0x12, 0xAB and 0x00 and so 0xFF12AB00;
    // alpha is set to FF because the text carries none. "#12A" ends inside the second pair and
    // gives 0xFF120000.
    return 0xFF000000u | (Pair(1) << 16) | (Pair(3) << 8) | Pair(5);
}

// --- writer and reader --------------------------------------------------------------------------

void TpdfPersistenceWalk::SetIOReference(QObject *Value)
{
    FIOReference = Value;
    TpdfPersistence::SetGlobalIOReference(Value);
}

void TpdfPersistenceWalk::SetRootObject(QObject *Value)
{
    FRootObject = Value;
    TpdfPersistence::SetGlobalRootObject(Value);
}

void TpdfPersistenceWalk::SetExcludeProperties(const TpdfExcludePropertyListArray &Value)
{
    // Selected reads the process-wide list, so setting the field alone would not filter anything
    // there.
    FExcludeProperties = Value;
    TpdfPersistence::SetGlobalExcludeProperties(Value);
}

bool TpdfPersistenceWalk::StoredByName(QObject *AObject, const TRttiProperty &Prop) const
{
    bool ByName = TpdfPersistence::IsAssignableProperty(AObject, Prop);
    // The handler receives the default answer and may turn it round. Writer and reader both ask
    // here, so a handler has to answer alike on both sides, or a name string meets code that
    // expects an object.
    if (OnCustomIsAssignableProperty)
        OnCustomIsAssignableProperty(AObject, Prop.Name(), ByName);
    return ByName;
}

// --- writer -------------------------------------------------------------------------------------

TpdfWriter::TpdfWriter(QIODevice *AStream) : FWriter(std::make_unique<TpdfJSONWriter>(AStream)) {}

TpdfWriter::~TpdfWriter() = default;

void TpdfWriter::Write(QObject *AObject)
{
    WriteValue(AObject);
}

void TpdfWriter::WriteArray(const QString &AName, const TpdfObjectArray &AArray)
{
    // Wraps the array in an object with one member, as in {"AName":[...]}, the form that ReadArray
    // expects. A null entry is written as null and left out again by ReadArray, so positions can
    // shift.
    FWriter->WriteBeginObject().WriteName(AName).WriteBeginArray();
    for (QObject *Item : AArray)
        Item ? WriteObject(Item) : void(FWriter->WriteNull());
    FWriter->WriteEndArray().WriteEndObject();
}

void TpdfWriter::WriteValue(QObject *AObject)
{
    if (!AObject) {
        FWriter->WriteNull();
        return;
    }
    const QMetaObject *Class = AObject->metaObject();
    const auto Each = [&](const auto &Items, const auto &Write) {
        FWriter->WriteBeginArray();
        for (const auto &Item : Items)
            Write(Item);
        FWriter->WriteEndArray();
    };
    // Items go straight to WriteObject, so an item is written as a full object even if its own
    // class is a list or a reference class.
    const auto WriteItem = [&](QObject *Item) { Item ? WriteObject(Item) : void(FWriter->WriteNull()); };
    // The order of the tests matters: containers and bitmaps come before the reference hook, so
    // they are written by content even when the hook would claim their class, and a plain object
    // is the last resort. ReadInto tests the container classes in the same order.
    if (auto *Strings = qobject_cast<TpdfStringList *>(AObject); Strings && TpdfPersistence::IsGenericList(Class, QStringLiteral("String")))
        Each(Strings->Items, [&](const QString &S) { FWriter->WriteString(S); });
    else if (auto *Ints = qobject_cast<TpdfIntegerList *>(AObject); Ints && TpdfPersistence::IsGenericList(Class, QStringLiteral("Integer")))
        Each(Ints->Items, [&](qint32 V) { FWriter->WriteInteger(V); });
    else if (auto *Doubles = qobject_cast<TpdfDoubleList *>(AObject); Doubles && TpdfPersistence::IsGenericList(Class, QStringLiteral("Double")))
        Each(Doubles->Items, [&](double V) { FWriter->WriteDouble(V); });
    else if (auto *List = qobject_cast<TpdfObjectList *>(AObject)) {
        FWriter->WriteBeginArray();
        for (int I = 0; I < List->Count(); ++I)
            WriteItem(List->Items(I));
        FWriter->WriteEndArray();
    } else if (auto *Dictionary = qobject_cast<TpdfObjectDictionary *>(AObject)) {
        FWriter->WriteBeginArray();
        for (int I = 0; I < Dictionary->Count(); ++I) {
            // Each pair becomes an object of its own, as in [{"a":{...}},{"b":{...}}], which keeps
            // the pairs in order.
            FWriter->WriteBeginObject().WriteName(Dictionary->Keys(I));
            WriteItem(Dictionary->Values(I));
            FWriter->WriteEndObject();
        }
        FWriter->WriteEndArray();
    } else if (auto *Collection = qobject_cast<TCollection *>(AObject)) {
        FWriter->WriteBeginArray();
        for (TCollectionItem *Item : Collection->ItemList())
            WriteItem(Item);
        FWriter->WriteEndArray();
    } else if (auto *Bitmap = qobject_cast<TBitmap *>(AObject)) {
        FWriter->WriteString(TpdfUtils::SaveBitmapToHexStr(Bitmap));
    } else if (auto *StringList = qobject_cast<TStrings *>(AObject)) {
        FWriter->WriteBeginArray();
        for (int I = 0; I < StringList->Count(); ++I)
            FWriter->WriteString(StringList->Strings(I));
        FWriter->WriteEndArray();
    } else if (auto *IO = Hook<IpdfPersistenceIOReference>(FIOReference); IO && IO->IsReferenceClass(Class)) {
        FWriter->WriteString(IO->GetReferenceId(AObject));
    } else {
        WriteObject(AObject);
    }
}

void TpdfWriter::WriteObject(QObject *AObject)
{
    FWriter->WriteBeginObject();
    const QString Type = TpdfPersistence::TypePropertyName();
    // The type has to be the first member, because ReadTypeMember looks at no other place. An
    // empty property name switches it off, and the reading side then needs the same setting.
    if (!Type.isEmpty())
        FWriter->WriteName(Type).WriteString(QString::fromLatin1(AObject->metaObject()->className()));
    for (const TRttiProperty &Prop : SortedProperties(AObject)) {
        if (!Selected(AObject, Prop, true))
            continue;
        // A handler that clears CanWrite either leaves the property out or has written name and
        // value itself; a name without a value makes the JSON writer raise.
        bool CanWrite = true;
        if (OnCustomWriteProperty)
            OnCustomWriteProperty(AObject, Prop.Name(), TpdfPersistence::GetPropInfoType(Prop), FWriter.get(), CanWrite);
        if (CanWrite)
            WriteProperty(AObject, Prop);
    }
    FWriter->WriteEndObject();
}

void TpdfWriter::WriteProperty(QObject *AObject, const TRttiProperty &Prop)
{
    // The name is pending from here on, so each path below has to write exactly one value before
    // the next name or the end of the object.
    FWriter->WriteName(Prop.Name());
    if (!Prop.IsReadable()) {
        FWriter->WriteNull();
        return;
    }
    const TTypeKind Kind = TpdfPersistence::GetPropInfoType(Prop);
    const QVariant Value = Kind == tkClass ? QVariant() : Prop.GetValue(AObject);
    switch (Kind) {
    case tkClass: {
        QObject *Object = Prop.GetObject(AObject);
        if (StoredByName(AObject, Prop)) {
            auto *Component = qobject_cast<TComponent *>(Object);
            FWriter->WriteString(Component ? Component->Name() : QString());
        } else {
            WriteValue(Object);
        }
        break;
    }
    case tkInteger:
        if (IsColorProperty(AObject, Prop)) {
            const quint32 Color = Value.toUInt();
            // Zero needs a text of its own: without alpha it would become "#000000" and read back
            // as opaque black, 0xFF000000.
            FWriter->WriteString(Color == 0 ? QStringLiteral("gcNull") : pdfColorToHexText(Color));
        } else
            FWriter->WriteInteger(Value.toLongLong());
        break;
    case tkInt64:
        FWriter->WriteInteger(Value.toLongLong());
        break;
    case tkWChar:
    case tkUString:
        FWriter->WriteString(Value.toString());
        break;
    case tkEnumeration:
        if (Prop.Kind() == TPropertyKind::pkBoolean)
            FWriter->WriteBoolean(Value.toBool());
        else
            FWriter->WriteInteger(Value.toInt());
        break;
    case tkFloat:
        FWriter->WriteDouble(Value.toDouble());
        break;
    case tkSet:
        FWriter->WriteInteger(SetBits(Value));
        break;
    case tkMethod: {
        // A handler can be stored by name just for methods of the root object, since the reader
        // looks the name up there. Another receiver gives an empty string; an unassigned event or
        // a missing root gives null.
        const TXLangEvent Event = Value.value<TXLangEvent>();
        QObject *Root = TpdfPersistence::GlobalRootObject();
        if (Event.IsAssigned() && Root)
            FWriter->WriteString(Event.Receiver() == Root ? Event.MethodName() : QString());
        else
            FWriter->WriteNull();
        break;
    }
    default:
        FWriter->WriteNull();
    }
    // A font's size is in points here; the mark tells a reader not to convert it from pixels.
    if (Prop.Name() == QLatin1String("Size") && qobject_cast<TFont *>(AObject))
        FWriter->WriteName(QStringLiteral("IsFMX")).WriteBoolean(true);
}

// --- reader -------------------------------------------------------------------------------------

TpdfReader::TpdfReader(QIODevice *AStream) : FReader(std::make_unique<TpdfJSONReader>(AStream)) {}

TpdfReader::~TpdfReader() = default;

QObject *TpdfReader::Read(const QMetaObject *AClass)
{
    return ReadCreated(AClass);
}

void TpdfReader::Read(QObject *AObject)
{
    ReadInto(AObject);
}

TpdfObjectArray TpdfReader::ReadArray(const QString &AName)
{
    TpdfObjectArray Result;
    try {
        FReader->ReadBeginObject();
        while (FReader->HasNext()) {
            if (FReader->ReadName() != AName) {
                FReader->SkipValue();
                continue;
            }
            FReader->ReadBeginArray();
            while (FReader->HasNext()) {
                if (FReader->IsNull())
                    FReader->ReadNull();
                else
                    Result.append(ReadCreated(&QObject::staticMetaObject));
            }
            FReader->ReadEndArray();
        }
        FReader->ReadEndObject();
    } catch (...) {
        // The objects read so far would have no owner after the exception, so they are deleted;
        // after a normal return the caller owns them.
        qDeleteAll(Result);
        throw;
    }
    return Result;
}

void TpdfReader::SolveReferences()
{
    auto *IO = Hook<IpdfPersistenceIOReference>(FIOReference);
    if (!IO)
        return;
    // A target can come later in the document than the property that points at it, so the ids are
    // resolved in a second pass, once the whole tree exists. Without the hook nothing is set.
    for (const auto &Reference : FReferences) {
        const TRttiProperty Prop = GetRttiProperty(Reference->Instance, Reference->Prop);
        QObject *Target = IO->ResolveReferenceId(Reference->Id);
        Prop.SetValue(Reference->Instance, QVariant::fromValue(Target));
    }
}

QString TpdfReader::ReadTypeMember()
{
    const QString Type = TpdfPersistence::TypePropertyName();
    // With the type member switched off, nothing is consumed and ReadCreated falls back on the
    // class it was given.
    if (Type.isEmpty())
        return {};
    if (!FReader->HasNext() || FReader->ReadName() != Type)
        throw EXReaderException(QLatin1Char('"') + Type + QStringLiteral("\" property not found in Object descriptor."));
    return FReader->ReadString();
}

QObject *TpdfReader::ReadCreated(const QMetaObject *ABase)
{
    FReader->ReadBeginObject();
    QString ClassName = ReadTypeMember();
    if (ClassName.isEmpty())
        ClassName = QString::fromLatin1(ABase->className());
    QObject *Object = nullptr;
    // The object factory has the first say, then the reference hook, then the registered classes.
    // CreateObject checks that the class inherits ABase; the hooks receive the class name and
    // ABase without such a check.
    if (auto *Factory = Hook<IpdfPersistenceObjectFactory>(FIOReference))
        Object = Factory->CreatePersistentObject(ClassName, ABase);
    else if (auto *IO = Hook<IpdfPersistenceIOReference>(FIOReference))
        Object = IO->CreatePersistentObject(ClassName, ABase);
    else
        Object = TpdfPersistence::CreateObject(ClassName, ABase);
    try {
        // Object may be null if a hook returned nothing: ReadObjectBody then skips the members,
        // which keeps the reader in step with the document.
        ReadObjectBody(Object);
        FReader->ReadEndObject();
    } catch (...) {
        delete Object;
        throw;
    }
    return Object;
}

const QMetaObject *TpdfReader::ItemClassOf(QObject *AContainer) const
{
    if (auto *ItemClass = Hook<IpdfPersistenceItemClass>(AContainer))
        if (const QMetaObject *Class = ItemClass->GetListItemClass())
            return Class;
    return &QObject::staticMetaObject;
}

void TpdfReader::ReadInto(QObject *AObject)
{
    if (!AObject) {
        FReader->ReadNull();
        return;
    }
    const QMetaObject *Class = AObject->metaObject();
    // Every element of an array that is not null, through Read.
    const auto Elements = [&](const auto &ReadOne) {
        FReader->ReadBeginArray();
        while (FReader->HasNext()) {
            if (FReader->IsNull())
                FReader->ReadNull();
            else
                ReadOne();
        }
        FReader->ReadEndArray();
    };
    if (auto *Strings = qobject_cast<TpdfStringList *>(AObject); Strings && TpdfPersistence::IsGenericList(Class, QStringLiteral("String"))) {
        // Loading replaces the old content instead of adding to it; the same holds for the other
        // lists, the dictionary and the collection below.
        Strings->Items.clear();
        Elements([&] { Strings->Items.append(FReader->ReadString()); });
    } else if (auto *Ints = qobject_cast<TpdfIntegerList *>(AObject); Ints && TpdfPersistence::IsGenericList(Class, QStringLiteral("Integer"))) {
        Ints->Items.clear();
        Elements([&] { Ints->Items.append(FReader->ReadInteger()); });
    } else if (auto *Doubles = qobject_cast<TpdfDoubleList *>(AObject); Doubles && TpdfPersistence::IsGenericList(Class, QStringLiteral("Double"))) {
        Doubles->Items.clear();
        Elements([&] { Doubles->Items.append(FReader->ReadDouble()); });
    } else if (auto *List = qobject_cast<TpdfObjectList *>(AObject)) {
        List->Clear();
        Elements([&] {
            QObject *Item = ReadCreated(ItemClassOf(List));
            // The hook learns of the item before it is in the list, so it must not look for it
            // there.
            if (auto *IO = Hook<IpdfPersistenceIOReference>(FIOReference))
                IO->NotifyItemAdded(Item, List);
            List->Add(Item);
        });
    } else if (auto *Dictionary = qobject_cast<TpdfObjectDictionary *>(AObject)) {
        Dictionary->Clear();
        Elements([&] {
            FReader->ReadBeginObject();
            // One pair per element; when a key comes twice, Add deletes the first object and keeps
            // the second.
            const QString Key = FReader->ReadName();
            Dictionary->Add(Key, ReadCreated(ItemClassOf(Dictionary)));
            FReader->ReadEndObject();
        });
    } else if (auto *Collection = qobject_cast<TCollection *>(AObject)) {
        Collection->Clear();
        Elements([&] {
            // A collection makes its own items, so the item is read into a temporary object and
            // copied over with Assign; the temporary is deleted after that. One that is no
            // TPersistent adds nothing.
            std::unique_ptr<QObject> Standalone(ReadCreated(ItemClassOf(Collection)));
            if (auto *Source = qobject_cast<TPersistent *>(Standalone.get()))
                Collection->Add()->Assign(Source);
        });
    } else if (auto *Bitmap = qobject_cast<TBitmap *>(AObject)) {
        const QString Hex = FReader->ReadString();
        if (!Hex.isEmpty())
            TpdfUtils::LoadBitmapFromHexStr(Hex, Bitmap);
    } else if (auto *StringList = qobject_cast<TStrings *>(AObject)) {
        StringList->Clear();
        Elements([&] { StringList->Add(FReader->ReadString()); });
    } else {
        FReader->ReadBeginObject();
        // The type is read past and not compared: the object exists already and keeps its class.
        ReadTypeMember();
        ReadObjectBody(AObject);
        FReader->ReadEndObject();
    }
}

void TpdfReader::ReadObjectBody(QObject *AObject)
{
    while (FReader->HasNext()) {
        const QString Name = FReader->ReadName();
        const TRttiProperty Prop = AObject ? GetRttiProperty(AObject, Name) : TRttiProperty();
        // Names that the class does not have, or that are filtered out, are skipped with all they
        // contain, so a document with extra members still loads.
        if (!Prop.IsValid() || !Selected(AObject, Prop, false)) {
            FReader->SkipValue();
            continue;
        }
        bool CanRead = true;
        if (OnCustomReadProperty)
            OnCustomReadProperty(AObject, Prop.Name(), TpdfPersistence::GetPropInfoType(Prop), FReader.get(), CanRead);
        // No SkipValue here: a handler that clears CanRead has to have read the value itself, or
        // the next ReadName meets a value in place of a name.
        if (!CanRead)
            continue;
        ReadProperty(AObject, Prop);
        // A size written in pixels (the mark false) becomes points.
        if (Prop.Name() == QLatin1String("Size") && qobject_cast<TFont *>(AObject)
            && FReader->Peek() == TpdfJSONToken::jstoName && FReader->PeekName() == QLatin1String("IsFMX")) {
            // The mark is taken here just when it directly follows Size; elsewhere the loop treats
            // it like any other name. A missing mark leaves the size unchanged.
            FReader->ReadName();
            if (!FReader->ReadBoolean())
                Prop.SetValue(AObject, Prop.GetValue(AObject).toDouble() / 72.0 * 96.0);
        }
    }
}

void TpdfReader::ReadProperty(QObject *AObject, const TRttiProperty &Prop)
{
    const TTypeKind Kind = TpdfPersistence::GetPropInfoType(Prop);
    if (Kind == tkClass) {
        const QMetaObject *Declared = Prop.ObjectClass();
        QObject *Current = Prop.GetObject(AObject);
        const bool Container = Declared
            && (TpdfPersistence::IsGenericList(Declared) || TpdfPersistence::IsGenericDictionary(Declared)
                || TpdfPersistence::IsList(Declared) || TpdfPersistence::IsCollection(Declared)
                || TpdfPersistence::IsBitmap(Declared) || TpdfPersistence::IsStrings(Declared));
        // The declared class decides, because the property may hold no object at the moment.
        if (Container) {
            // A container property that holds no object has its value skipped.
            if (Current)
                ReadInto(Current);
            else
                FReader->SkipValue();
            return;
        }
        auto *IO = Hook<IpdfPersistenceIOReference>(FIOReference);
        if (IO && Declared && IO->IsReferenceClass(Declared)) {
            if (FReader->IsNull()) {
                FReader->ReadNull();
                Prop.SetValue(AObject, QVariant::fromValue<QObject *>(nullptr));
            } else {
                auto Reference = std::make_unique<TpdfObjectReference>();
                Reference->Instance = AObject;
                Reference->Prop = Prop.Name();
                Reference->Id = FReader->ReadString();
                FReferences.push_back(std::move(Reference));
            }
            return;
        }
        if (StoredByName(AObject, Prop)) {
            // The name is read even without a root, so the reader moves past it; the property then
            // keeps its value.
            const QString Name = FReader->ReadString();
            if (auto *Root = qobject_cast<TComponent *>(FRootObject.data()); Root && Prop.IsWritable())
                Prop.SetValue(AObject, QVariant::fromValue<QObject *>(Root->FindComponent(Name)));
        } else {
            ReadInto(Current);
        }
        return;
    }
    if (!Prop.IsReadable()) {
        FReader->ReadNull();
        return;
    }
    QVariant Value;
    switch (Kind) {
    case tkInteger:
        if (IsColorProperty(AObject, Prop)) {
            const QString Text = FReader->ReadString();
            Value = Text == QLatin1String("gcNull") ? 0u : pdfHexTextToColor(Text);
        } else if (Prop.Type().id() == QMetaType::UInt) {
            // An unsigned 32-bit value above the signed range was written as it is.
            const qint64 Whole = FReader->ReadInt64();
            // The range is checked before the cast, which would wrap otherwise: 4294967295 passes,
            // while 4294967296 would turn into 0 and -1 into 4294967295.
            if (Whole < 0 || Whole > 0xFFFFFFFFll)
                throw TpdfJSONReader::EInvalidStateException(TpdfJSONReader::jstInt64);
            Value = quint32(Whole);
        } else
            Value = FReader->ReadInteger();
        break;
    case tkInt64:
        Value = FReader->ReadInt64();
        break;
    case tkWChar:
    case tkUString:
        Value = FReader->ReadString();
        break;
    case tkEnumeration:
        if (Prop.Kind() == TPropertyKind::pkBoolean)
            Value = FReader->ReadBoolean();
        else
            Value = FReader->ReadInteger();
        break;
    case tkFloat:
        Value = FReader->ReadDouble();
        break;
    case tkSet:
        Value = SetFromBits(Prop.Type(), FReader->ReadInt64());
        break;
    case tkMethod: {
        QObject *Root = FRootObject;
        if (FReader->IsNull()) {
            FReader->ReadNull();
            Value = QVariant::fromValue(TXLangEvent());
        } else if (Root) {
            const QString Method = FReader->ReadString();
            TXLangEvent Event;
            try {
                Event = TXLangEvent::ToMethod(Root, Method);
            } catch (const EPropertyError &) {
                // no such method: the handler is cleared
            }
            Value = QVariant::fromValue(Event);
        } else {
            // Without a root no method name can be looked up, so null is the expected value, and
            // the property stays as it is.
            RequireNull(FReader.get());
            return;
        }
        break;
    }
    default:
        RequireNull(FReader.get());
        return;
    }
    // A read-only property still has its value consumed above, so the next member starts at the
    // right place; the value is then dropped.
    if (Prop.IsWritable())
        Prop.SetValue(AObject, Value);
}

// --- the helper family --------------------------------------------------------------------------

QString pdfToJSON(QObject *AObject)
{
    QBuffer Buffer;
    Buffer.open(QIODevice::ReadWrite);
    TpdfPersistence::SaveSettingsToStream(AObject, &Buffer);
    // The writer inside SaveSettingsToStream is gone by now and has delivered its text, so the
    // buffer is complete. Latin-1 fits because the writer escapes its strings to ASCII.
    return QString::fromLatin1(Buffer.data());
}

QString pdfToJSON(QObject *AObject, const TpdfObjectExcludePropertyListArray &AExcludedProperties)
{
    // The list is process-wide, so it is put back both after success and after failure. While it
    // is replaced it applies to other saves and loads as well.
    const TpdfExcludePropertyListArray Was = TpdfPersistence::GlobalExcludeProperties();
    TpdfPersistence::SetGlobalExcludeProperties(AExcludedProperties);
    try {
        const QString Text = pdfToJSON(AObject);
        TpdfPersistence::SetGlobalExcludeProperties(Was);
        return Text;
    } catch (...) {
        TpdfPersistence::SetGlobalExcludeProperties(Was);
        throw;
    }
}

void pdfFromJSON(QObject *AObject, const QString &Value)
{
    const QString WasType = TpdfPersistence::TypePropertyName();
    QObject *WasIO = TpdfPersistence::GlobalIOReference();
    // The text is read without type members: ReadTypeMember consumes nothing, and the class of a
    // new item comes from its container.
    TpdfPersistence::SetTypePropertyName(QString());
    // AObject itself serves as the hook object, so the persistence hooks it implements take part
    // in this load.
    TpdfPersistence::SetGlobalIOReference(AObject);
    const auto Restore = [&] {
        TpdfPersistence::SetTypePropertyName(WasType);
        TpdfPersistence::SetGlobalIOReference(WasIO);
    };
    try {
        QBuffer Buffer;
        Buffer.setData(Value.toLatin1());
        Buffer.open(QIODevice::ReadOnly);
        TpdfPersistence::LoadSettingsFromStream(AObject, &Buffer);
    } catch (...) {
        Restore();
        throw;
    }
    Restore();
}

void RegisterPdfPersistentClasses()
{
    // Call this before loading documents that name these classes, since CreateObject finds a class
    // by its registered name.
    RegisterClasses<TpdfGraphicsFill, TpdfGraphicsStroke, TpdfBitmap, TpdfStringList, TpdfIntegerList,
                    TpdfDoubleList, TpdfObjectList, TpdfObjectDictionary>();
    // Without these names IsColorProperty would see plain integers, and colours would be stored as
    // numbers.
    for (const char *Name : {"Color", "ColorTo", "ColorMirror", "ColorMirrorTo"})
        RegisterPropertyTypeName(&TpdfGraphicsFill::staticMetaObject, Name, QStringLiteral("TAlphaColor"));
    RegisterPropertyTypeName(&TpdfGraphicsStroke::staticMetaObject, "Color", QStringLiteral("TAlphaColor"));
}
