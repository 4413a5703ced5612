#pragma once
// The binary component stream: the signature "TPF0", short strings (one length byte, up to 255
// UTF-8 bytes), and values as a kind byte followed by their encoding, all little-endian. A
// property record is the property's name (dotted for owned sub-objects: "Font.Size") as a short
// string and its value; a list of records ends with vaNull.
//
// TWriter appends to a byte array; it takes the smallest integer kind, vaExtended (10 bytes) for
// doubles, vaSingle for singles, and vaString / vaLString for ASCII text, vaUTF8String otherwise.
// TReader reads a byte array it does not own and accepts every kind. The stream is outside input
// (project files embed it): every length, count and kind is checked against the bytes left before
// anything is allocated or read, nesting is bounded, and a bad stream raises EReadError
// "Invalid property value" ("Invalid stream format" for a wrong signature), never reads out of
// bounds. Each object belongs to one thread at a time.
#include "TextParser.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

class QObject;
class TCollection;

enum class TValueType : quint8 {
    vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5, vaString = 6,
    vaIdent = 7, vaFalse = 8, vaTrue = 9, vaBinary = 10, vaSet = 11, vaLString = 12, vaNil = 13,
    vaCollection = 14, vaSingle = 15, vaCurrency = 16, vaDate = 17, vaWString = 18, vaInt64 = 19,
    vaUTF8String = 20, vaDouble = 21,
};

// The 10-byte extended form of a double (exact) and back (rounded to the nearest double).
void DoubleToExtended(double Value, quint8 (&Out)[10]);
double ExtendedToDouble(const quint8 (&In)[10]);

class TWriter
{
public:
    explicit TWriter(QByteArray &Out) : m_out(Out) {}

    void WriteSignature();
    void WriteStr(const QString &Value); // short string, cut at 255 bytes on a character boundary
    void WriteValue(TValueType Value) { m_out.append(char(Value)); }
    void WriteListBegin() { WriteValue(TValueType::vaList); }
    void WriteListEnd() { WriteValue(TValueType::vaNull); }

    void WriteInteger(qint64 Value);
    void WriteFloat(double Value);  // vaExtended
    void WriteSingle(float Value);  // vaSingle
    void WriteDouble(double Value); // vaDouble
    void WriteString(const QString &Value);
    void WriteIdent(const QString &Value);
    void WriteBoolean(bool Value) { WriteValue(Value ? TValueType::vaTrue : TValueType::vaFalse); }
    void WriteBinary(const QByteArray &Data);
    void WriteSet(const QStringList &Members);
    void WriteStringList(const QStringList &Items);
    void WriteVariant(const QVariant &Value);
    // A value of the component text in binary form (the text stream's defined properties).
    void WriteTextValue(const TTextValue &Value);

    // The stored published properties of Obj (as the component text stores them: events never,
    // stored defaults and failing stored conditions left out; owned sub-objects as dotted names,
    // collections and string lists as values), then its defined properties.
    void WriteProperties(QObject *Obj);
    void WriteCollection(TCollection *Collection);

    QByteArray &Buffer() { return m_out; }

private:
    void WritePropertiesAt(QObject *Obj, const QString &Prefix, int Depth);
    void WriteRaw(const void *Data, qsizetype Size) { m_out.append(static_cast<const char *>(Data), Size); }
    void WriteLength(quint32 Length);

    QByteArray &m_out;
};

class TReader
{
public:
    explicit TReader(QByteArrayView Data) : m_data(Data) {}

    qsizetype Position() const { return m_pos; }
    qsizetype BytesLeft() const { return m_data.size() - m_pos; }

    void ReadSignature(); // "Invalid stream format" for any other 4 bytes
    QString ReadStr();
    TValueType ReadValue();
    TValueType NextValue() const; // the next kind without reading it
    // Whether the next byte ends a list. In a list of properties it is otherwise the length of
    // the next name, which may be any byte: it is not taken for a value kind.
    bool EndOfList() const;
    void ReadListBegin() { CheckValue(TValueType::vaList); }
    void ReadListEnd() { CheckValue(TValueType::vaNull); }
    void CheckValue(TValueType Expected);

    qint64 ReadInteger();  // any integer kind
    qint64 ReadInt64() { return ReadInteger(); }
    double ReadFloat();    // any number kind
    QString ReadString();  // any string kind
    QString ReadIdent();   // vaIdent, and True/False/nil/Null as their names
    bool ReadBoolean();
    QByteArray ReadBinary();
    QStringList ReadSet();
    QStringList ReadStringList();
    QVariant ReadVariant(); // any scalar kind, binary, a list of strings
    TTextValue ReadTextValue();
    void SkipValue();

    // Property records into Obj until vaNull (not read). A name that is no published property is
    // offered to Obj's defined properties; else "Property X does not exist".
    void ReadProperties(QObject *Obj);
    void ReadProperty(QObject *Obj);
    void ReadCollection(TCollection *Collection);

    [[noreturn]] static void Invalid();

private:
    const char *Take(qsizetype Size);
    template <class T> T ReadLE();
    quint32 ReadLength(qsizetype UnitSize);
    TTextValue ReadTextValueAt(int Depth);
    void ReadCollectionAt(TCollection *Collection, int Depth);
    void ReadPropertyAt(QObject *Obj, int Depth);
    void ReadPropertiesAt(QObject *Obj, int Depth);

    QByteArrayView m_data;
    qsizetype m_pos = 0;
};
