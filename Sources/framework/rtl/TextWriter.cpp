/*
 * Writes component text by appending to a string that the caller provides. The calls have to
 * follow the structure of the text: an object is begun, each property is begun, given one value
 * and ended, and the object is closed; the begin and end calls move a shared indentation level and
 * must pair up. WriteTree, WriteObject and WriteValue make the same calls from a parsed tree.
 * Strings are first cut into quoted pieces, which the value writers then lay out over lines.
 */
#include "TextWriter.h"
#include "NumberFormat.h"

namespace {

// Longest quoted piece before a string is continued on the next line with "+".
constexpr int PieceLength = 64;
// Bytes per line of a binary value.
constexpr int BinaryLineBytes = 32;

// The string split into quoted pieces: printable ASCII stays quoted ("'" doubled), every other
// character is a #code (the code point, so the text is plain ASCII). A piece ends after about
// PieceLength characters or after a line feed, so that multi-line texts read as lines.
QStringList QuotedPieces(QStringView v)
{
    QStringList pieces;
    QString cur;
    bool inQuote = false;
    const auto closeQuote = [&] {
        if (inQuote) {
            cur += u'\'';
            inQuote = false;
        }
    };
    for (qsizetype i = 0; i < v.size();) {
        const QChar c = v[i];
        char32_t code = c.unicode();
        qsizetype units = 1;
        // A surrogate pair is taken in one step, so it becomes one code (U+1F600 gives #128512)
        // and no piece can end between its halves. A lone surrogate is written as its own code.
        if (c.isHighSurrogate() && i + 1 < v.size() && v[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, v[i + 1]);
            units = 2;
        }
        if (code >= 32 && code <= 126) {
            if (!inQuote) {
                cur += u'\'';
                inQuote = true;
            }
            cur += c;
            if (c == u'\'')
                cur += u'\'';
        } else {
            // A code stands outside the quotes, so an open run is closed first: a, line feed, b
            // becomes 'a'#10 and 'b'.
            closeQuote();
            cur += u'#';
            cur += QString::number(quint32(code));
        }
        i += units;
        // The length is that of the written piece, with quotes and codes. Nothing is cut after the
        // last character, or a text ending in a line feed would get an empty piece behind it.
        if ((cur.size() >= PieceLength || code == u'\n') && i < v.size()) {
            closeQuote();
            pieces += cur;
            cur.clear();
        }
    }
    closeQuote();
    // An empty string still gives one piece, so callers can rely on the list having a first
    // element.
    if (!cur.isEmpty() || pieces.isEmpty())
        pieces += cur.isEmpty() ? QStringLiteral("''") : cur;
    return pieces;
}

} // namespace

namespace {

// A whole number gets ".0" so that it reads back as a float (a variant keeps its type).
QString AsFloatText(QString text)
{
    // Anything besides digits and minus signs shows already that this is no integer: 5 becomes
    // 5.0, while 2.5, 1E20 and -INF stay as they are.
    for (QChar c : text)
        if (!c.isDigit() && c != u'-')
            return text;
    return text + QStringLiteral(".0");
}

} // namespace

QString TTextWriter::FloatText(double Value) { return AsFloatText(FloatToStreamText(Value)); }

QString TTextWriter::FloatText(float Value) { return AsFloatText(FloatToStreamText(Value)); }

QString TTextWriter::QuotedString(QStringView Value)
{
    return QuotedPieces(Value).join(QString());
}

void TTextWriter::Indent(int Level)
{
    m_out.append(QString(qsizetype(Level) * 2, u' '));
}

void TTextWriter::BeginObject(const QString &Name, const QString &ClassName)
{
    Indent(m_level);
    m_out += QStringLiteral("object ");
    // Without a name the colon goes too, and the parser then takes the single word as the class.
    if (!Name.isEmpty()) {
        m_out += Name;
        m_out += QStringLiteral(": ");
    }
    m_out += ClassName;
    m_out += u'\n';
    ++m_level;
}

void TTextWriter::EndObject()
{
    // Lowered before the indentation, so that "end" lines up with its "object".
    --m_level;
    Indent(m_level);
    m_out += QStringLiteral("end\n");
}

void TTextWriter::BeginProperty(QStringView Name)
{
    Indent(m_level);
    m_out += Name;
    m_out += QStringLiteral(" = ");
}

void TTextWriter::WriteInteger(qint64 Value) { m_out += QString::number(Value); }

void TTextWriter::WriteUInteger(quint64 Value) { m_out += QString::number(Value); }

void TTextWriter::WriteFloat(double Value) { m_out += FloatText(Value); }

void TTextWriter::WriteFloat(float Value) { m_out += FloatText(Value); }

void TTextWriter::WriteString(QStringView Value) { WriteStringAt(Value, m_level + 1, true); }

// In a list the first piece starts where the item is already indented, so the caller passes false;
// after "Name = " a string of several pieces begins on a line of its own.
void TTextWriter::WriteStringAt(QStringView Value, int ContinuationLevel, bool BreakBeforeFirst)
{
    const QStringList pieces = QuotedPieces(Value);
    if (pieces.size() == 1) {
        m_out += pieces.front();
        return;
    }
    // Takes away the blank that BeginProperty left after "=", which would otherwise end the line.
    if (BreakBeforeFirst && m_out.endsWith(u' '))
        m_out.chop(1);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0 || BreakBeforeFirst) {
            m_out += u'\n';
            Indent(ContinuationLevel);
        }
        m_out += pieces[i];
        // The plus sign joins the lines into one string; in a list, pieces without it would be
        // read as separate items.
        if (i + 1 < pieces.size())
            m_out += QStringLiteral(" +");
    }
}

void TTextWriter::WriteIdent(QStringView Value) { m_out += Value; }

void TTextWriter::WriteSet(const QStringList &Members)
{
    m_out += u'[';
    m_out += Members.join(QStringLiteral(", "));
    m_out += u']';
}

void TTextWriter::WriteStringList(const QStringList &Items)
{
    m_out += u'(';
    for (const QString &item : Items) {
        m_out += u'\n';
        Indent(m_level + 1);
        WriteStringAt(item, m_level + 1, false);
    }
    m_out += u')';
}

void TTextWriter::WriteBinary(const QByteArray &Data)
{
    m_out += u'{';
    for (qsizetype i = 0; i < Data.size(); i += BinaryLineBytes) {
        m_out += u'\n';
        Indent(m_level + 1);
        // Whole bytes are cut before the conversion, so the two digits of a byte stay together as
        // the parser needs. 40 bytes give a line of 64 digits and one of 16.
        m_out += QString::fromLatin1(Data.mid(i, BinaryLineBytes).toHex().toUpper());
    }
    m_out += u'}';
}

void TTextWriter::BeginCollection() { m_out += u'<'; }

void TTextWriter::BeginItem()
{
    m_out += u'\n';
    Indent(m_level + 1);
    m_out += QStringLiteral("item\n");
    // The "item" line stands one level in and its properties two, hence the step of 2, which
    // EndItem takes back.
    m_level += 2;
}

void TTextWriter::EndItem()
{
    m_level -= 2;
    Indent(m_level + 1);
    // No line break here: either the next item starts with one, or ">" follows directly as "end>".
    m_out += QStringLiteral("end");
}

void TTextWriter::EndCollection() { m_out += u'>'; }

void TTextWriter::WriteValue(const TTextValue &Value)
{
    switch (Value.Kind) {
    // Text decides the form. A tool that changes Integer in a node whose Text holds a "$" has to
    // change Text as well, because Text is what gets written.
    case TTextValueKind::Integer:
        // Keeps the hexadecimal form of colours and masks.
        if (Value.Text.contains(u'$'))
            m_out += Value.Text.startsWith(u'+') ? Value.Text.mid(1) : Value.Text;
        else
            WriteInteger(Value.Integer);
        break;
    case TTextValueKind::Float:
        WriteFloat(Value.Float);
        break;
    case TTextValueKind::String:
        WriteString(Value.Text);
        break;
    case TTextValueKind::Ident:
        WriteIdent(Value.Text);
        break;
    case TTextValueKind::Set: {
        QStringList members;
        for (const TTextValue &m : Value.Items)
            members += m.Kind == TTextValueKind::Ident ? m.Text : QString::number(m.Integer);
        WriteSet(members);
        break;
    }
    case TTextValueKind::List:
        m_out += u'(';
        for (const TTextValue &item : Value.Items) {
            m_out += u'\n';
            Indent(m_level + 1);
            // Strings do not go through WriteValue here, because it would break the line before
            // the first piece although the item is already indented.
            if (item.Kind == TTextValueKind::String)
                WriteStringAt(item.Text, m_level + 1, false);
            else
                WriteValue(item);
        }
        m_out += u')';
        break;
    case TTextValueKind::Collection:
        BeginCollection();
        for (const TTextCollectionItem &item : Value.Collection) {
            BeginItem();
            for (const TTextProperty &p : item.Properties) {
                BeginProperty(p.Name);
                WriteValue(p.Value);
                EndProperty();
            }
            EndItem();
        }
        EndCollection();
        break;
    case TTextValueKind::Binary:
        WriteBinary(Value.Binary);
        break;
    }
}

void TTextWriter::WriteObject(const TTextObject &Object)
{
    BeginObject(Object.Name, Object.ClassName);
    for (const TTextProperty &p : Object.Properties) {
        BeginProperty(p.Name);
        WriteValue(p.Value);
        EndProperty();
    }
    // The tree keeps properties and nested blocks apart, so the properties come out first even
    // where the text that was read had them mixed.
    for (const TTextObject &child : Object.Children)
        WriteObject(child);
    EndObject();
}

QString TTextWriter::WriteTree(const TTextObject &Root)
{
    QString out;
    TTextWriter(out).WriteObject(Root);
    return out;
}
