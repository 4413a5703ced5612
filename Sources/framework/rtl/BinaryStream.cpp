/*
 * Converts the published state of objects to a compact binary stream and back. TWriter appends to
 * m_out, putting a type tag before each value; TReader moves m_pos through m_data and raises
 * EReadError as soon as the bytes do not fit. An object is a run of name and value pairs closed by
 * an end mark: WritePropertiesAt flattens sub-objects into dotted names, and ReadPropertyAt
 * follows the dots back to the sub-object. The TTextValue methods carry the same values without
 * needing an object. Nothing separates one pair from the next, so a read must consume exactly what
 * the matching write produced.
 */
#include "BinaryStream.h"
#include "Collection.h"
#include "Component.h"
#include "EnumText.h"
#include "Filer.h"
#include "Persistent.h"
#include "PropertyDefaults.h"
#include "Rtti.h"
#include "SetType.h"
#include "StreamError.h"
#include "Strings.h"
#include "TextWriter.h"
#include <QBuffer>
#include <QtEndian>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Deepest nesting of lists, collections and owned sub-objects the stream accepts.
constexpr int MaxDepth = 200;

// The single text raised by TReader::Invalid, whatever was wrong with the value.
const QString InvalidValue = QStringLiteral("Invalid property value");

// True for an empty text too. WriteString uses it to choose between the forms with one byte per
// character and UTF-8.
bool IsAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Tells WritePropertiesAt to fetch the value with toULongLong, so that the upper half of a 64-bit
// unsigned range keeps its bits.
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

// Checks a number from the stream against the width of the property's type, before it is
// converted. An 8-bit unsigned type takes 0 to (1 << 8) - 1 = 255, a 16-bit signed one -32768 to
// 32767. The tests for 64 bits come before the shifts, because shifting a qint64 by 64 is
// undefined.
bool FitsIntegerType(QMetaType Type, qint64 Value)
{
    const qsizetype bits = Type.sizeOf() * 8;
    switch (Type.id()) {
    case QMetaType::UInt: case QMetaType::ULong: case QMetaType::UShort: case QMetaType::UChar:
        return Value >= 0 && (bits >= 64 || Value <= (qint64(1) << bits) - 1);
    case QMetaType::ULongLong:
        return true; // a bit pattern
    default:
        if (bits >= 64)
            return true;
        return Value >= -(qint64(1) << (bits - 1)) && Value <= (qint64(1) << (bits - 1)) - 1;
    }
}

} // namespace

// Builds the 80-bit extended format: eight bytes of mantissa, then two bytes with the sign in the
// top bit and the exponent biased by 16383, all little-endian. Unlike in a double, the leading 1
// of the mantissa is stored. For 1.0, frexp gives 0.5 and e = 1, so the mantissa is
// 0x8000000000000000 and the exponent 1 - 1 + 16383 = 16383.
void DoubleToExtended(double Value, quint8 (&Out)[10])
{
    quint64 mantissa = 0;
    quint16 exponent = 0;
    // Taken with signbit and not by comparing with zero, so that -0.0 keeps its sign; its mantissa
    // and exponent stay 0.
    const bool negative = std::signbit(Value);
    if (std::isnan(Value)) {
        exponent = 0x7FFF;
        mantissa = 0xC000000000000000ULL;
    } else if (std::isinf(Value)) {
        exponent = 0x7FFF;
        mantissa = 0x8000000000000000ULL;
    } else if (Value != 0) {
        int e = 0;
        const double m = std::frexp(std::fabs(Value), &e); // [0.5, 1): 53 bits fit 64 exactly
        mantissa = quint64(std::ldexp(m, 64));
        exponent = quint16(e - 1 + 16383);
    }
    qToLittleEndian(mantissa, Out);
    qToLittleEndian(quint16(exponent | (negative ? 0x8000 : 0)), Out + 8);
}

// The inverse of DoubleToExtended. The mantissa counts as a 64-bit integer, hence the extra 63 in
// the shift: for 1.0 it is 2^63 scaled by 16383 - 16383 - 63 = -63, which gives 1. A mantissa with
// more than 53 significant bits is rounded, and a value beyond the range of double becomes
// infinity.
double ExtendedToDouble(const quint8 (&In)[10])
{
    const quint64 mantissa = qFromLittleEndian<quint64>(In);
    const quint16 se = qFromLittleEndian<quint16>(In + 8);
    const bool negative = se & 0x8000;
    const int exponent = se & 0x7FFF;
    double v;
    // Shifting left by one drops the stored leading 1, so what is left is the fraction: zero means
    // infinity, anything else NaN.
    if (exponent == 0x7FFF)
        v = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    else if (mantissa == 0)
        v = 0;
    else
        v = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return negative ? -v : v;
}

// ---- TWriter

void TWriter::WriteSignature() { m_out.append("TPF0", 4); }

// A text behind one length byte, used for names and set members, so at most 255 bytes of UTF-8 are
// kept. An empty text is a single zero byte.
void TWriter::WriteStr(const QString &Value)
{
    QByteArray bytes = Value.toUtf8();
    if (bytes.size() > 255) {
        // bytes[n] is the first byte that would be dropped. While it is a continuation byte
        // (10xxxxxx) the cut lies inside a character and moves back. With 128 two-byte characters
        // (256 bytes), byte 255 is a continuation, so n becomes 254 and 127 whole characters
        // remain.
        qsizetype n = 255;
        while (n > 0 && (quint8(bytes[n]) & 0xC0) == 0x80) // never cut inside a character
            --n;
        bytes.truncate(n);
    }
    m_out.append(char(bytes.size()));
    m_out.append(bytes);
}

// Four bytes, little-endian. TReader::ReadLength accepts lengths up to INT_MAX.
void TWriter::WriteLength(quint32 Length)
{
    quint8 b[4];
    qToLittleEndian(Length, b);
    WriteRaw(b, 4);
}

// Picks the narrowest form that holds the value: 127 takes one byte after the tag, 128 takes two,
// 40000 four and 3000000000 eight. The declared width of the property is therefore not in the
// stream; the reader checks the range against the property instead.
void TWriter::WriteInteger(qint64 Value)
{
    if (Value >= -128 && Value <= 127) {
        WriteValue(TValueType::vaInt8);
        m_out.append(char(qint8(Value)));
    } else if (Value >= -32768 && Value <= 32767) {
        WriteValue(TValueType::vaInt16);
        quint8 b[2];
        qToLittleEndian(qint16(Value), b);
        WriteRaw(b, 2);
    } else if (Value >= INT_MIN && Value <= INT_MAX) {
        WriteValue(TValueType::vaInt32);
        quint8 b[4];
        qToLittleEndian(qint32(Value), b);
        WriteRaw(b, 4);
    } else {
        WriteValue(TValueType::vaInt64);
        quint8 b[8];
        qToLittleEndian(Value, b);
        WriteRaw(b, 8);
    }
}

// Used for double properties and for the floats of a TTextValue. The ten-byte form holds a double
// exactly.
void TWriter::WriteFloat(double Value)
{
    WriteValue(TValueType::vaExtended);
    quint8 b[10];
    DoubleToExtended(Value, b);
    WriteRaw(b, 10);
}

void TWriter::WriteSingle(float Value)
{
    WriteValue(TValueType::vaSingle);
    quint8 b[4];
    qToLittleEndian(Value, b);
    WriteRaw(b, 4);
}

// Keeps the eight bytes of the double as they are; WriteVariant uses this form, while double
// properties go through WriteFloat.
void TWriter::WriteDouble(double Value)
{
    WriteValue(TValueType::vaDouble);
    quint8 b[8];
    qToLittleEndian(Value, b);
    WriteRaw(b, 8);
}

// ASCII text of up to 255 characters gets a one-byte length, longer ASCII a four-byte one, and a
// text with any other character goes out as UTF-8. In the UTF-8 form the length counts bytes, not
// characters.
void TWriter::WriteString(const QString &Value)
{
    if (IsAscii(Value)) {
        const QByteArray bytes = Value.toLatin1();
        if (bytes.size() <= 255) {
            WriteValue(TValueType::vaString);
            m_out.append(char(bytes.size()));
        } else {
            WriteValue(TValueType::vaLString);
            WriteLength(quint32(bytes.size()));
        }
        m_out.append(bytes);
        return;
    }
    const QByteArray bytes = Value.toUtf8();
    WriteValue(TValueType::vaUTF8String);
    WriteLength(quint32(bytes.size()));
    m_out.append(bytes);
}

// Four words have tags of their own and are stored without their text. The comparison ignores
// case, so "TRUE" comes back from ReadIdent as "True". Any other name goes through WriteStr and
// its limit of 255 bytes.
void TWriter::WriteIdent(const QString &Value)
{
    if (Value.compare(QLatin1StringView("False"), Qt::CaseInsensitive) == 0)
        WriteValue(TValueType::vaFalse);
    else if (Value.compare(QLatin1StringView("True"), Qt::CaseInsensitive) == 0)
        WriteValue(TValueType::vaTrue);
    else if (Value.compare(QLatin1StringView("nil"), Qt::CaseInsensitive) == 0)
        WriteValue(TValueType::vaNil);
    else if (Value.compare(QLatin1StringView("Null"), Qt::CaseInsensitive) == 0)
        WriteValue(TValueType::vaNull);
    else {
        WriteValue(TValueType::vaIdent);
        WriteStr(Value);
    }
}

void TWriter::WriteBinary(const QByteArray &Data)
{
    WriteValue(TValueType::vaBinary);
    WriteLength(quint32(Data.size()));
    m_out.append(Data);
}

// An empty name marks the end of the set, so an empty member must be skipped: written out, it
// would end the set early and the members after it would be read as the next property.
void TWriter::WriteSet(const QStringList &Members)
{
    WriteValue(TValueType::vaSet);
    for (const QString &m : Members)
        if (!m.isEmpty())
            WriteStr(m);
    WriteStr(QString());
}

void TWriter::WriteStringList(const QStringList &Items)
{
    WriteListBegin();
    for (const QString &s : Items)
        WriteString(s);
    WriteListEnd();
}

// Chooses the form by the type the variant holds. Integers do not keep their width: a short comes
// back from ReadVariant as an int, and a float as a double. Types without a case are stored as
// their text. An invalid variant would end up there as an empty string, which is why
// WritePropertiesAt leaves out an invalid pkVariant before calling this.
void TWriter::WriteVariant(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Nullptr:
        WriteValue(TValueType::vaNull);
        return;
    case QMetaType::Bool:
        WriteBoolean(v.toBool());
        return;
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Long: case QMetaType::Short:
    case QMetaType::SChar: case QMetaType::Char: case QMetaType::UInt: case QMetaType::UShort:
    case QMetaType::UChar: case QMetaType::ULong: case QMetaType::ULongLong:
        WriteInteger(v.toLongLong());
        return;
    case QMetaType::Float:
        WriteSingle(v.toFloat());
        return;
    case QMetaType::Double:
        WriteDouble(v.toDouble());
        return;
    case QMetaType::QStringList:
        WriteStringList(v.toStringList());
        return;
    case QMetaType::QByteArray:
        WriteBinary(v.toByteArray());
        return;
    default:
        WriteString(v.toString());
        return;
    }
}

// The counterpart of ReadTextValue: writes a parsed value with the same tags as a property of an
// object, calling itself for lists and for the properties of collection items.
void TWriter::WriteTextValue(const TTextValue &v)
{
    switch (v.Kind) {
    case TTextValueKind::Integer:
        WriteInteger(v.Integer);
        return;
    case TTextValueKind::Float:
        WriteFloat(v.Float);
        return;
    case TTextValueKind::String:
        WriteString(v.Text);
        return;
    case TTextValueKind::Ident:
        WriteIdent(v.Text);
        return;
    case TTextValueKind::Set: {
        QStringList names;
        // A set is stored as names, so a member given as a number becomes its decimal text.
        for (const TTextValue &m : v.Items)
            names.append(m.Kind == TTextValueKind::Ident ? m.Text : QString::number(m.Integer));
        WriteSet(names);
        return;
    }
    case TTextValueKind::List:
        WriteListBegin();
        for (const TTextValue &item : v.Items)
            WriteTextValue(item);
        WriteListEnd();
        return;
    case TTextValueKind::Collection:
        WriteValue(TValueType::vaCollection);
        for (const TTextCollectionItem &item : v.Collection) {
            WriteListBegin();
            for (const TTextProperty &p : item.Properties) {
                WriteStr(p.Name);
                WriteTextValue(p.Value);
            }
            WriteListEnd();
        }
        // Closes the collection itself; the end mark inside the loop closes one item.
        WriteListEnd();
        return;
    case TTextValueKind::Binary:
        WriteBinary(v.Binary);
        return;
    }
}

void TWriter::WriteProperties(QObject *Obj) { WritePropertiesAt(Obj, QString(), 0); }

// The vaCollection tag opens the collection, so there is no WriteListBegin to match the last
// WriteListEnd. Each item is a list of its own properties.
void TWriter::WriteCollection(TCollection *Collection)
{
    WriteValue(TValueType::vaCollection);
    for (TCollectionItem *item : Collection->ItemList()) {
        WriteListBegin();
        WriteProperties(item);
        WriteListEnd();
    }
    WriteListEnd();
}

// Writes the pairs for Obj, with Prefix ("Font." for example) before each name. It writes no end
// mark: a sub-object's pairs belong to the same run as its owner's, and WriteCollection closes the
// run of an item. Whatever is left out here stays unmentioned in the stream, so reading leaves
// that property of the target as it was.
void TWriter::WritePropertiesAt(QObject *Obj, const QString &Prefix, int Depth)
{
    const QMetaObject *cls = Obj->metaObject();
    const bool isComponent = qobject_cast<TComponent *>(Obj) != nullptr;
    for (const TRttiProperty &p : GetPropertyList(cls)) {
        if (!p.IsReadable() || !p.IsStored())
            continue;
        const TPropertyKind kind = p.Kind();
        if (kind == TPropertyKind::pkEvent || kind == TPropertyKind::pkUnknown)
            continue;
        const QString name = p.Name();
        // The test is limited to components: a Name property of another object, such as a
        // collection item, is written like the rest.
        if (isComponent && name.compare(QLatin1StringView("Name"), Qt::CaseInsensitive) == 0)
            continue;
        if (const TStoredCondition cond = FindStoredCondition(cls, name); cond && !cond(Obj))
            continue;
        const QVariant value = p.GetValue(Obj);
        if (kind == TPropertyKind::pkPersistent) {
            QObject *sub = value.value<QObject *>();
            // The depth limit also ends the recursion when sub-objects refer to each other in a
            // circle: at depth 200 a further sub-object is left out without an error.
            if (!sub || Depth >= MaxDepth)
                continue;
            // Collections and string lists are single values under one name, and are written even
            // when empty. They must be tested before the general case, which would write their
            // properties under dotted names.
            if (auto *collection = qobject_cast<TCollection *>(sub)) {
                WriteStr(Prefix + name);
                WriteCollection(collection);
            } else if (auto *strings = qobject_cast<TStrings *>(sub)) {
                QStringList lines;
                for (int i = 0; i < strings->Count(); ++i)
                    lines.append(strings->Get(i));
                WriteStr(Prefix + name);
                WriteStringList(lines);
            } else {
                WritePropertiesAt(sub, Prefix + name + u'.', Depth + 1);
            }
            continue;
        }
        // A reference is stored as the name of its target, so a target without a name cannot be
        // expressed and is left out, like a null one.
        if (kind == TPropertyKind::pkReference) {
            const QObject *target = value.value<QObject *>();
            if (!target || target->objectName().isEmpty())
                continue;
            WriteStr(Prefix + name);
            WriteIdent(target->objectName());
            continue;
        }
        if (kind == TPropertyKind::pkVariant && !value.isValid())
            continue;
        // Such a value has no form in the stream, neither as a list of strings nor as text.
        if (kind == TPropertyKind::pkOther && value.metaType() != QMetaType::fromType<QStringList>()
            && !value.canConvert<QString>())
            continue;
        // The default is brought to the property's type first, so that the two sides of the
        // comparison do not differ in type alone. When that fails, the default is compared as it
        // was registered. A property without a registered default is always written.
        if (std::optional<QVariant> def = FindPropertyDefault(cls, name)) {
            QVariant d = *def;
            try {
                d = p.Coerce(d);
            } catch (const Exception &) {
            }
            if (PropertyValuesEqual(p, value, d))
                continue;
        }
        // The name goes out only after the last reason to skip the property: a name without a
        // value would make the reader take the next name for the value.
        WriteStr(Prefix + name);
        switch (kind) {
        case TPropertyKind::pkInteger:
            // An unsigned 64-bit value travels as the signed number with the same bits.
            // 18446744073709551615 becomes -1 and takes one byte; for a ULongLong property
            // FitsIntegerType accepts it and ReadPropertyAt casts it back to the full value.
            WriteInteger(IsUnsigned(value.metaType()) ? qint64(value.toULongLong()) : value.toLongLong());
            break;
        case TPropertyKind::pkFloat:
            if (value.metaType().id() == QMetaType::Float)
                WriteSingle(value.toFloat());
            else
                WriteFloat(value.toDouble());
            break;
        case TPropertyKind::pkString:
            WriteString(value.toString());
            break;
        case TPropertyKind::pkBoolean:
            WriteBoolean(value.toBool());
            break;
        // A value that has no key in the enumeration is written as a number, and ReadPropertyAt
        // takes either form.
        case TPropertyKind::pkEnumeration: {
            const int n = EnumVariantValue(value);
            if (const char *key = p.EnumType().valueToKey(n))
                WriteIdent(QString::fromLatin1(key));
            else
                WriteInteger(n);
            break;
        }
        case TPropertyKind::pkSet: {
            QStringList members;
            for (int o : SetOrdinals(value)) {
                const char *key = p.EnumType().valueToKey(o);
                members += key ? QString::fromLatin1(key) : QString::number(o);
            }
            WriteSet(members);
            break;
        }
        case TPropertyKind::pkBinary:
            WriteBinary(value.toByteArray());
            break;
        default:
            WriteVariant(value);
            break;
        }
    }
    // Properties that an object defines in code follow the published ones. Their name comes first
    // here, so d.Write has to produce the value, and the matching d.Read has to consume all of it.
    if (auto *persistent = qobject_cast<TPersistent *>(Obj)) {
        for (const TDefinedProperty &d : DefinedPropertiesOf(persistent)) {
            if (!d.Writes())
                continue;
            WriteStr(Prefix + d.Name);
            if (d.Binary) {
                // Collected in memory first, because the length stands before the data and is not
                // known until WriteStream has finished.
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                d.WriteStream(buffer);
                WriteBinary(bytes);
            } else {
                d.Write(*this);
            }
        }
    }
}

// ---- TReader

void TReader::Invalid() { throw EReadError(InvalidValue, 0); }

// Checks the bounds and moves the position for the reads that consume data; on failure m_pos stays
// where it was. The result points into the stream's own bytes and has no terminating zero, so
// callers use it together with Size.
const char *TReader::Take(qsizetype Size)
{
    if (Size < 0 || Size > BytesLeft())
        Invalid();
    const char *p = m_data.data() + m_pos;
    m_pos += Size;
    return p;
}

template <class T>
T TReader::ReadLE()
{
    return qFromLittleEndian<T>(Take(sizeof(T)));
}

// Has its own message, so that data in another format can be told from a damaged value. The
// position moves only when the signature matches.
void TReader::ReadSignature()
{
    if (BytesLeft() < 4 || std::memcmp(m_data.data() + m_pos, "TPF0", 4) != 0)
        throw EReadError(QStringLiteral("Invalid stream format"), 0);
    m_pos += 4;
}

QString TReader::ReadStr()
{
    const quint8 n = ReadLE<quint8>();
    const char *p = Take(n);
    return QString::fromUtf8(p, n);
}

// Consumes the tag. Bytes above vaDouble are refused before the cast, so the callers' switches see
// no number beyond it.
TValueType TReader::ReadValue()
{
    const quint8 v = ReadLE<quint8>();
    if (v > quint8(TValueType::vaDouble))
        Invalid();
    return TValueType(v);
}

// Looks at the next byte without consuming it. Running out of data raises an error instead of
// answering true or false, so the loops built on it cannot run on past a truncated list.
bool TReader::EndOfList() const
{
    if (BytesLeft() < 1)
        Invalid();
    return quint8(m_data[m_pos]) == quint8(TValueType::vaNull);
}

// Peeks at the tag. The typed reads consume the tag themselves, so code that chooses between them
// must look with this and not with ReadValue.
TValueType TReader::NextValue() const
{
    if (BytesLeft() < 1)
        Invalid();
    const quint8 v = quint8(m_data[m_pos]);
    if (v > quint8(TValueType::vaDouble))
        Invalid();
    return TValueType(v);
}

void TReader::CheckValue(TValueType Expected)
{
    if (ReadValue() != Expected)
        Invalid();
}

// Reads a count of units and checks that the rest of the stream can hold them, before a caller
// allocates anything. Three UTF-16 units need 3 * 2 = 6 bytes. The product is computed in 64 bits,
// where a 32-bit count cannot overflow it.
quint32 TReader::ReadLength(qsizetype UnitSize)
{
    const quint32 n = ReadLE<quint32>();
    if (qint64(n) * UnitSize > BytesLeft() || n > quint32(INT_MAX))
        Invalid();
    return n;
}

qint64 TReader::ReadInteger()
{
    switch (ReadValue()) {
    case TValueType::vaInt8: return ReadLE<qint8>();
    case TValueType::vaInt16: return ReadLE<qint16>();
    case TValueType::vaInt32: return ReadLE<qint32>();
    case TValueType::vaInt64: return ReadLE<qint64>();
    default: Invalid();
    }
}

// Accepts every float form and the integer ones, so a whole number is valid for a float property.
// It peeks first because ReadInteger wants to read the tag itself.
double TReader::ReadFloat()
{
    switch (const TValueType kind = NextValue()) {
    case TValueType::vaExtended: {
        ReadValue();
        quint8 b[10];
        std::memcpy(b, Take(10), 10);
        return ExtendedToDouble(b);
    }
    case TValueType::vaSingle:
        ReadValue();
        return ReadLE<float>();
    case TValueType::vaDouble: case TValueType::vaDate:
        ReadValue();
        return ReadLE<double>();
    case TValueType::vaCurrency:
        ReadValue();
        // Currency is an integer count of ten-thousandths: 12345 means 1.2345.
        return double(ReadLE<qint64>()) / 10000.0;
    default:
        if (kind == TValueType::vaInt8 || kind == TValueType::vaInt16 || kind == TValueType::vaInt32
            || kind == TValueType::vaInt64)
            return double(ReadInteger());
        Invalid();
    }
}

// Reads the three forms WriteString produces and also vaWString, which TWriter's string methods do
// not write. The one-byte forms are taken as Latin-1, so bytes from 0x80 up are accepted as well.
QString TReader::ReadString()
{
    switch (ReadValue()) {
    case TValueType::vaString: {
        const quint8 n = ReadLE<quint8>();
        const char *p = Take(n);
        return QString::fromLatin1(p, n);
    }
    case TValueType::vaLString: {
        const quint32 n = ReadLength(1);
        const char *p = Take(n);
        return QString::fromLatin1(p, n);
    }
    case TValueType::vaUTF8String: {
        const quint32 n = ReadLength(1);
        const char *p = Take(n);
        return QString::fromUtf8(p, n);
    }
    case TValueType::vaWString: {
        // The length counts 16-bit units, not bytes. They are read one at a time as little-endian,
        // since the data may start at an odd address.
        const quint32 n = ReadLength(2);
        const char *p = Take(qsizetype(n) * 2);
        QString s(qsizetype(n), Qt::Uninitialized);
        for (quint32 i = 0; i < n; ++i)
            s[i] = QChar(qFromLittleEndian<quint16>(p + 2 * i));
        return s;
    }
    default:
        Invalid();
    }
}

// Undoes WriteIdent: the four words with their own tags come back in one fixed spelling.
QString TReader::ReadIdent()
{
    switch (ReadValue()) {
    case TValueType::vaIdent: return ReadStr();
    case TValueType::vaFalse: return QStringLiteral("False");
    case TValueType::vaTrue: return QStringLiteral("True");
    case TValueType::vaNil: return QStringLiteral("nil");
    case TValueType::vaNull: return QStringLiteral("Null");
    default: Invalid();
    }
}

bool TReader::ReadBoolean()
{
    switch (ReadValue()) {
    case TValueType::vaTrue: return true;
    case TValueType::vaFalse: return false;
    default: Invalid();
    }
}

QByteArray TReader::ReadBinary()
{
    CheckValue(TValueType::vaBinary);
    const quint32 n = ReadLength(1);
    const char *p = Take(n);
    return QByteArray(p, n);
}

QStringList TReader::ReadSet()
{
    CheckValue(TValueType::vaSet);
    QStringList members;
    for (;;) { // each member takes at least its length byte: bounded by the stream
        const QString m = ReadStr();
        if (m.isEmpty())
            return members;
        members.append(m);
    }
}

// Only for lists of strings: an item of another kind raises an error in ReadString.
QStringList TReader::ReadStringList()
{
    ReadListBegin();
    QStringList items;
    while (!EndOfList())
        items.append(ReadString());
    ReadListEnd();
    return items;
}

// The tag alone decides the type of the result. Integers of up to 32 bits become int, wider ones
// qlonglong, and every float form double. A list must hold strings; identifiers, sets and
// collections are refused.
QVariant TReader::ReadVariant()
{
    switch (NextValue()) {
    case TValueType::vaNull: ReadValue(); return QVariant::fromValue(nullptr);
    case TValueType::vaFalse: case TValueType::vaTrue: return QVariant(ReadBoolean());
    case TValueType::vaInt8: case TValueType::vaInt16: case TValueType::vaInt32: {
        const qint64 n = ReadInteger();
        return QVariant(int(n));
    }
    case TValueType::vaInt64: return QVariant(qlonglong(ReadInteger()));
    case TValueType::vaExtended: case TValueType::vaSingle: case TValueType::vaDouble: case TValueType::vaDate:
    case TValueType::vaCurrency:
        return QVariant(ReadFloat());
    case TValueType::vaString: case TValueType::vaLString: case TValueType::vaUTF8String:
    case TValueType::vaWString:
        return QVariant(ReadString());
    case TValueType::vaBinary: return QVariant(ReadBinary());
    case TValueType::vaList: return QVariant(ReadStringList());
    default: Invalid();
    }
}

TTextValue TReader::ReadTextValue() { return ReadTextValueAt(0); }

// Reads any value without knowing the property it belongs to. Depth grows with each list or
// collection, and the limit protects the stack: nesting costs so few bytes that a short stream
// could otherwise recurse very deeply.
TTextValue TReader::ReadTextValueAt(int Depth)
{
    if (Depth > MaxDepth)
        Invalid();
    TTextValue v;
    switch (NextValue()) {
    case TValueType::vaInt8: case TValueType::vaInt16: case TValueType::vaInt32: case TValueType::vaInt64:
        v.Kind = TTextValueKind::Integer;
        v.Integer = ReadInteger();
        v.Text = QString::number(v.Integer);
        return v;
    case TValueType::vaExtended: case TValueType::vaSingle: case TValueType::vaDouble: case TValueType::vaDate:
    case TValueType::vaCurrency:
        v.Kind = TTextValueKind::Float;
        v.Float = ReadFloat();
        if (!std::isfinite(v.Float)) { // the text writes these as names
            v.Kind = TTextValueKind::Ident;
            v.Text = std::isnan(v.Float) ? QStringLiteral("NAN") : QStringLiteral("INF");
            // Negative infinity is refused, because the names used here have no form with a sign.
            if (std::isinf(v.Float) && v.Float < 0)
                Invalid();
            return v;
        }
        v.Text = TTextWriter::FloatText(v.Float);
        return v;
    case TValueType::vaString: case TValueType::vaLString: case TValueType::vaUTF8String:
    case TValueType::vaWString:
        v.Kind = TTextValueKind::String;
        v.Text = ReadString();
        return v;
    case TValueType::vaIdent: case TValueType::vaFalse: case TValueType::vaTrue: case TValueType::vaNil:
    case TValueType::vaNull:
        v.Kind = TTextValueKind::Ident;
        v.Text = ReadIdent();
        return v;
    case TValueType::vaBinary:
        v.Kind = TTextValueKind::Binary;
        v.Binary = ReadBinary();
        return v;
    case TValueType::vaSet:
        v.Kind = TTextValueKind::Set;
        // Members stay names even when they are decimal numbers, and WriteTextValue writes the
        // same texts back.
        for (const QString &m : ReadSet()) {
            TTextValue item;
            item.Kind = TTextValueKind::Ident;
            item.Text = m;
            v.Items.push_back(std::move(item));
        }
        return v;
    case TValueType::vaList:
        v.Kind = TTextValueKind::List;
        ReadListBegin();
        while (!EndOfList())
            v.Items.push_back(ReadTextValueAt(Depth + 1));
        ReadListEnd();
        return v;
    case TValueType::vaCollection:
        v.Kind = TTextValueKind::Collection;
        ReadValue();
        while (!EndOfList()) {
            // An item may have an integer before its list. It is read to reach the list and then
            // dropped: the items keep the order they have in the stream.
            const TValueType k = NextValue();
            if (k == TValueType::vaInt8 || k == TValueType::vaInt16 || k == TValueType::vaInt32)
                ReadInteger(); // an item's order index
            ReadListBegin();
            TTextCollectionItem item;
            while (!EndOfList()) {
                TTextProperty p;
                p.Name = ReadStr();
                p.Value = ReadTextValueAt(Depth + 1);
                item.Properties.push_back(std::move(p));
            }
            ReadListEnd();
            v.Collection.push_back(std::move(item));
        }
        ReadListEnd();
        return v;
    }
    Invalid();
}

// A value does not state its total size, so skipping means decoding it in full. A malformed value
// raises an error here too.
void TReader::SkipValue() { (void)ReadTextValue(); }

void TReader::ReadProperties(QObject *Obj) { ReadPropertiesAt(Obj, 0); }

// Stops in front of the end mark and leaves it to the caller, as ReadCollectionAt does with its
// ReadListEnd after each item.
void TReader::ReadPropertiesAt(QObject *Obj, int Depth)
{
    while (!EndOfList())
        ReadPropertyAt(Obj, Depth);
}

void TReader::ReadCollection(TCollection *Collection) { ReadCollectionAt(Collection, 0); }

// Replaces the contents of the collection. The tag is checked before Clear, so a value of the
// wrong kind leaves the old items alone; an error further on leaves the items read so far. Both
// ways out call EndUpdate to match BeginUpdate.
void TReader::ReadCollectionAt(TCollection *Collection, int Depth)
{
    if (Depth > MaxDepth)
        Invalid();
    CheckValue(TValueType::vaCollection);
    Collection->BeginUpdate();
    try {
        Collection->Clear();
        while (!EndOfList()) {
            const TValueType k = NextValue();
            if (k == TValueType::vaInt8 || k == TValueType::vaInt16 || k == TValueType::vaInt32)
                ReadInteger();
            ReadListBegin();
            // The item joins the collection first and is filled in place, so its setters run while
            // it already belongs to the collection.
            TCollectionItem *item = Collection->Add();
            ReadPropertiesAt(item, Depth + 1);
            ReadListEnd();
        }
        ReadListEnd();
    } catch (...) {
        Collection->EndUpdate();
        throw;
    }
    // Outside the try block, so an exception from EndUpdate itself does not lead to a second call.
    Collection->EndUpdate();
}

void TReader::ReadProperty(QObject *Obj) { ReadPropertyAt(Obj, 0); }

// Reads one name and its value. The loop resolves the dotted name part by part: for "Font.Size"
// the first pass finds Font and makes its object the owner, the second finds Size there and stops.
// After the loop prop is a property of owner, which need not be Obj.
void TReader::ReadPropertyAt(QObject *Obj, int Depth)
{
    const QString path = ReadStr();
    QObject *owner = Obj;
    TRttiProperty prop;
    qsizetype start = 0;
    for (int level = 0;; ++level) {
        const qsizetype dot = path.indexOf(u'.', start);
        const QString part = dot < 0 ? path.sliced(start) : path.sliced(start, dot - start);
        prop = FindProperty(owner->metaObject(), part);
        if (!prop) {
            // Defined properties are tried only for the last part of the name, and only when no
            // published property has it. The vector is kept in a variable because d points into
            // it.
            if (dot < 0) {
                const std::vector<TDefinedProperty> defined = DefinedPropertiesOf(qobject_cast<TPersistent *>(owner));
                if (const TDefinedProperty *d = FindDefinedProperty(defined, part)) {
                    if (d->Binary) {
                        // The whole block is taken from the stream first, so a ReadStream that
                        // leaves some of it unread does not shift the position for the next
                        // property.
                        QByteArray bytes = ReadBinary();
                        QBuffer buffer(&bytes);
                        buffer.open(QIODevice::ReadOnly);
                        d->ReadStream(buffer);
                    } else {
                        d->Read(*this);
                    }
                    return;
                }
            }
            throw EReadError(QStringLiteral("Property %1 does not exist").arg(path), 0);
        }
        if (dot < 0)
            break;
        if (prop.Kind() != TPropertyKind::pkPersistent || !prop.IsReadable() || level >= MaxDepth)
            Invalid();
        owner = prop.GetObject(owner);
        // Sub-objects are not created here; a name that leads through an empty one is an error.
        if (!owner)
            Invalid();
        start = dot + 1;
    }

    QVariant value;
    switch (prop.Kind()) {
    case TPropertyKind::pkEvent:
        // Events are not set from the stream, but the value must still be consumed to reach the
        // next name.
        SkipValue();
        return;
    // Here the name ends at a sub-object, which has a value of its own only when it is a
    // collection or a string list. Other sub-objects arrive as dotted names, so this one, or an
    // empty reference, is an error.
    case TPropertyKind::pkPersistent: {
        QObject *sub = prop.GetObject(owner);
        if (auto *collection = qobject_cast<TCollection *>(sub)) {
            ReadCollectionAt(collection, Depth + 1);
            return;
        }
        if (auto *strings = qobject_cast<TStrings *>(sub)) {
            // The list is read completely before Clear, so a malformed one leaves the old lines in
            // place.
            const QStringList lines = ReadStringList();
            strings->BeginUpdate();
            try {
                strings->Clear();
                strings->AddStrings(lines);
            } catch (const Exception &e) {
                strings->EndUpdate();
                throw EReadError(e.Message(), 0);
            }
            strings->EndUpdate();
            return;
        }
        Invalid();
    }
    case TPropertyKind::pkReference: {
        // A binary stream is read into one object: there is nothing to resolve a name against,
        // so a named reference stays empty, as one that does not resolve in the text.
        const QString name = ReadIdent();
        Q_UNUSED(name);
        // QVariant copies a value from the address it is given, so this passes the address of a
        // null pointer: the result has the property's own pointer type and holds null.
        void *none = nullptr;
        value = QVariant(prop.Type(), &none);
        break;
    }
    case TPropertyKind::pkInteger: {
        const qint64 n = ReadInteger();
        // Checked before the conversion, so that a number too large for the property, such as 300
        // for an 8-bit unsigned one, is reported and not cut down.
        if (!FitsIntegerType(prop.Type(), n))
            Invalid();
        value = prop.Type().id() == QMetaType::ULongLong ? QVariant(quint64(n)) : QVariant(qlonglong(n));
        break;
    }
    case TPropertyKind::pkFloat:
        value = ReadFloat();
        break;
    case TPropertyKind::pkString: {
        const QString s = ReadString();
        if (prop.Type().id() == QMetaType::QChar) {
            // A QChar is one UTF-16 unit, so an empty text and a character outside the basic plane
            // (two units) are both refused.
            if (s.size() != 1)
                Invalid();
            value = QVariant(s.front());
        } else {
            value = s;
        }
        break;
    }
    case TPropertyKind::pkBoolean:
        value = ReadBoolean();
        break;
    case TPropertyKind::pkEnumeration:
        // A name is passed on as text for Coerce below; a number must fit in an int before it is
        // narrowed.
        if (NextValue() == TValueType::vaIdent) {
            value = ReadIdent();
        } else {
            const qint64 n = ReadInteger();
            if (n < INT_MIN || n > INT_MAX)
                Invalid();
            value = int(n);
        }
        break;
    case TPropertyKind::pkSet: {
        const QMetaEnum en = prop.EnumType();
        QList<int> ordinals;
        try {
            for (const QString &m : ReadSet())
                ordinals.append(EnumValueOfName(en, m));
            // An EReadError from ReadSet passes through unchanged. Other exceptions of this block,
            // such as one for an unknown member, become the general message.
            value = SetFromOrdinals(prop.Type(), ordinals);
        } catch (const EReadError &) {
            throw;
        } catch (const Exception &) {
            Invalid();
        }
        break;
    }
    case TPropertyKind::pkBinary:
        value = ReadBinary();
        break;
    case TPropertyKind::pkVariant:
        value = ReadVariant();
        break;
    case TPropertyKind::pkOther:
        if (prop.Type() == QMetaType::fromType<QStringList>())
            value = ReadStringList();
        else
            value = ReadString();
        break;
    default:
        Invalid();
    }
    // Two separate steps with different messages: a value that cannot be converted is reported as
    // invalid, while an error raised in setting the property keeps its own text. Both reach the
    // caller as EReadError.
    try {
        value = prop.Coerce(value);
    } catch (const Exception &) {
        Invalid();
    }
    try {
        prop.SetValue(owner, value);
    } catch (const Exception &e) {
        throw EReadError(e.Message(), 0);
    }
}
