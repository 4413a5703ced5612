#pragma once
// Formats the component text: object blocks, property lines and every value kind, with the
// layout the reader and people expect (two blanks per level, long strings split with "+",
// binary in lines of hex). It knows nothing of classes; the component writer drives it, and
// WriteTree writes a parsed tree back.
#include "TextParser.h"
#include <QString>
#include <QStringList>

class TTextWriter
{
public:
    // Appends to Out.
    explicit TTextWriter(QString &Out) : m_out(Out) {}

    void BeginObject(const QString &Name, const QString &ClassName);
    void EndObject();

    // A property line is BeginProperty, exactly one value, EndProperty.
    void BeginProperty(QStringView Name);
    void EndProperty() { m_out += u'\n'; }

    void WriteInteger(qint64 Value);
    void WriteUInteger(quint64 Value);
    void WriteFloat(double Value);
    void WriteFloat(float Value); // shortest text of the single, not of its double
    void WriteString(QStringView Value);
    void WriteIdent(QStringView Value);
    void WriteSet(const QStringList &Members);
    void WriteStringList(const QStringList &Items);
    void WriteBinary(const QByteArray &Data);
    void BeginCollection();
    void BeginItem();
    void EndItem();
    void EndCollection();

    // Writes a value of a parsed tree in its own kind.
    void WriteValue(const TTextValue &Value);
    // Writes an object block of a parsed tree, with everything nested in it.
    void WriteObject(const TTextObject &Object);

    // The text of a parsed tree: parsing it gives the same tree again.
    static QString WriteTree(const TTextObject &Root);

    // The text of a float in the stream: shortest text that reads back to the same double,
    // always with "." and never without a fraction or exponent (so it reads back as a float).
    static QString FloatText(double Value);
    static QString FloatText(float Value);
    // A string in the stream's quoting, on one line: 'It''s'#13#10'x'.
    static QString QuotedString(QStringView Value);

private:
    void Indent(int Level);
    // Writes a string; continuation pieces go on new lines at ContinuationLevel.
    void WriteStringAt(QStringView Value, int ContinuationLevel, bool BreakBeforeFirst);

    QString &m_out;
    int m_level = 0;
};
