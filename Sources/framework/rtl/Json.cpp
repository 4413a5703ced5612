/*
 * Parses UTF-8 JSON into a tree of TJsonValue, writes such a tree back without blanks, and finds a
 * value inside it by path. A value carries its kind, a text for numbers and strings, and child
 * items; an object keeps its member names in a second list with matching indexes. Reading is a
 * recursive descent over bytes with one shared position, which on failure becomes the reported
 * error offset. Writing walks the tree recursively into a byte array, either as UTF-8 or with
 * strings escaped to ASCII. Numbers stay text throughout, so they are written back with the digits
 * they were read with.
 */
#include "Json.h"

#include <QLocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

// ---------------------------------------------------------------------------------------------
// Values

TJsonValue TJsonValue::Bool(bool Value)
{
    TJsonValue v;
    v.m_kind = Value ? TKind::True : TKind::False;
    return v;
}

TJsonValue TJsonValue::NumberText(QString Text)
{
    // The text is stored unchecked and WriteValue emits it as it is, so the caller must pass a
    // valid JSON number. In return, digits beyond double precision and forms such as "1.10"
    // survive a round trip.
    TJsonValue v;
    v.m_kind = TKind::Number;
    v.m_text = std::move(Text);
    return v;
}

TJsonValue TJsonValue::Number(qint64 Value)
{
    return NumberText(QString::number(Value));
}

TJsonValue TJsonValue::Number(double Value)
{
    // NaN and the infinities have no JSON number form, so a default-constructed value is returned
    // instead.
    if (!std::isfinite(Value))
        return TJsonValue();
    // Uses the fewest digits that read back as the same double, so 0.1 becomes "0.1" and not a
    // long expansion.
    return NumberText(QString::number(Value, 'g', QLocale::FloatingPointShortest));
}

TJsonValue TJsonValue::String(QString Value)
{
    TJsonValue v;
    v.m_kind = TKind::String;
    v.m_text = std::move(Value);
    return v;
}

TJsonValue TJsonValue::Array()
{
    TJsonValue v;
    v.m_kind = TKind::Array;
    return v;
}

TJsonValue TJsonValue::Object()
{
    TJsonValue v;
    v.m_kind = TKind::Object;
    return v;
}

// Gives strings without quotes or escapes, unlike JsonToString; arrays and objects come out as
// compact JSON text.
QString TJsonValue::ValueText() const
{
    switch (m_kind) {
    case TKind::Null: return QStringLiteral("null");
    case TKind::False: return QStringLiteral("false");
    case TKind::True: return QStringLiteral("true");
    case TKind::Number:
    case TKind::String: return m_text;
    case TKind::Array:
    case TKind::Object: return JsonToString(*this);
    }
    return QString();
}

// Converts numbers only: a string holding "5" reports false. Whatever the conversion leaves in d
// on failure is replaced by 0.0.
double TJsonValue::ToDouble(bool *Ok) const
{
    bool ok = false;
    double d = m_kind == TKind::Number ? m_text.toDouble(&ok) : 0.0;
    if (Ok)
        *Ok = ok;
    return ok ? d : 0.0;
}

qint64 TJsonValue::ToInt64(bool *Ok) const
{
    bool ok = false;
    qint64 i = 0;
    if (m_kind == TKind::Number) {
        // Integer parsing comes first because it is exact over the whole 64-bit range, while a
        // double is exact only up to 2^53.
        i = m_text.toLongLong(&ok);
        if (!ok) {
            // 1e3 or 2.0: whole numbers written otherwise
            double d = m_text.toDouble(&ok);
            // Accepts a whole number in range: "1e3" gives 1000, "2.5" fails the floor test. The
            // upper bound is exclusive because 2^63 is a double but does not fit qint64, and
            // casting it would be undefined.
            ok = ok && std::floor(d) == d && d >= -9.2233720368547758e18 && d < 9.2233720368547758e18;
            i = ok ? qint64(d) : 0;
        }
    }
    if (Ok)
        *Ok = ok;
    return i;
}

// Scans the members in order with an exact, case-sensitive comparison, so the first of several
// equal names is found. The cost grows with the number of members. The pointer refers into m_items
// and must not be kept across an added member.
const TJsonValue *TJsonValue::Find(QStringView Name) const
{
    if (m_kind != TKind::Object)
        return nullptr;
    for (size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i] == Name)
            return &m_items[i];
    return nullptr;
}

TJsonValue *TJsonValue::Find(QStringView Name)
{
    // Shares the const search; casting const away is legitimate because this overload runs on a
    // non-const object.
    return const_cast<TJsonValue *>(std::as_const(*this).Find(Name));
}

// Takes the value by move and returns the stored element, so that nested content can be filled in
// place. A later Append may move the elements and invalidate the reference.
TJsonValue &TJsonValue::Append(TJsonValue Value)
{
    Q_ASSERT(m_kind == TKind::Array);
    m_items.push_back(std::move(Value));
    return m_items.back();
}

// Both lists must grow together, as index i links a name with its value. Duplicate names are not
// checked: both are kept and written, while Find returns the first. The returned reference is
// subject to the same limit as that of Append.
TJsonValue &TJsonValue::AddMember(QString Name, TJsonValue Value)
{
    Q_ASSERT(m_kind == TKind::Object);
    m_names.push_back(std::move(Name));
    m_items.push_back(std::move(Value));
    return m_items.back();
}

void TJsonValue::Reserve(qsizetype Count)
{
    m_items.reserve(size_t(Count));
    // Only objects use the name list, so the kind must be set before the call for it to be
    // reserved too.
    if (m_kind == TKind::Object)
        m_names.reserve(size_t(Count));
}

bool operator==(const TJsonValue &A, const TJsonValue &B)
{
    // Compares the stored form, not the meaning: the numbers 1 and 1.0 differ by their text, and
    // objects with the same members in another order are unequal.
    return A.m_kind == B.m_kind && A.m_text == B.m_text && A.m_names == B.m_names && A.m_items == B.m_items;
}

// ---------------------------------------------------------------------------------------------
// Reading

class TJsonReader
{
public:
    // One reader serves one text, as the position and the reason are state. It borrows both the
    // bytes and the options, so they must outlive it.
    TJsonReader(QByteArrayView Text, const TJsonReadOptions &Options)
        : m_p(reinterpret_cast<const unsigned char *>(Text.data())), m_n(Text.size()), m_options(Options)
    {
    }

    // Returns the offset reached, or a negative number on failure. With WholeText off, the offset
    // lies past any blanks after the value, where a following value would start: for {"a":1} 2 it
    // is 8.
    qsizetype Read(TJsonValue &Value, QString *Reason)
    {
        // Checked before any parsing, so an oversized text costs nothing; the reported offset is
        // the limit itself.
        if (m_n > m_options.MaxBytes) {
            m_pos = m_options.MaxBytes;
            return Failed(Value, Reason, QStringLiteral("Text too long"));
        }
        // Skips a UTF-8 byte order mark. Offsets still count its three bytes.
        if (m_n >= 3 && m_p[0] == 0xEF && m_p[1] == 0xBB && m_p[2] == 0xBF)
            m_pos = 3;
        SkipBlanks();
        if (m_options.ObjectOnly && (m_pos >= m_n || m_p[m_pos] != '{'))
            return Failed(Value, Reason, m_pos >= m_n ? QStringLiteral("Unexpected end of text")
                                                      : QStringLiteral("Object expected"));
        if (!ReadValue(Value, 0))
            return Failed(Value, Reason, m_reason);
        SkipBlanks();
        if (m_options.WholeText && m_pos < m_n)
            return Failed(Value, Reason, QStringLiteral("Unexpected character after the value"));
        return m_pos;
    }

private:
    qsizetype Failed(TJsonValue &Value, QString *Reason, const QString &Why)
    {
        // Drops a partly built tree, so the caller never sees half a value.
        Value = TJsonValue();
        if (Reason)
            *Reason = Why;
        // The extra 1 keeps a failure at offset 0 distinct from a success: offset 0 gives -1 and
        // offset 7 gives -8. The caller gets the offset back as -result - 1.
        return -(m_pos + 1);
    }

    bool Fail(const char *Why)
    {
        m_reason = QString::fromLatin1(Why);
        return false;
    }

    bool FailUnexpected() { return Fail(m_pos >= m_n ? "Unexpected end of text" : "Unexpected character"); }

    void SkipBlanks()
    {
        while (m_pos < m_n) {
            unsigned char c = m_p[m_pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            ++m_pos;
        }
    }

    bool Literal(const char *Word, qsizetype Length)
    {
        // Advances byte by byte, so an error points at the first wrong letter: "trux" fails at
        // offset 3.
        for (qsizetype i = 0; i < Length; ++i, ++m_pos)
            if (m_pos >= m_n || m_p[m_pos] != static_cast<unsigned char>(Word[i]))
                return FailUnexpected();
        return true;
    }

    // Picks the kind from the first byte and leaves m_pos just past the value. Value must be
    // fresh, since children are appended to it and nothing is cleared here. Depth counts the
    // containers around this value, starting at 0.
    bool ReadValue(TJsonValue &Value, int Depth)
    {
        if (m_pos >= m_n)
            return FailUnexpected();
        switch (m_p[m_pos]) {
        case '{': return ReadObject(Value, Depth + 1);
        case '[': return ReadArray(Value, Depth + 1);
        case '"':
            Value.m_kind = TJsonValue::TKind::String;
            return ReadString(Value.m_text);
        case 't':
            Value.m_kind = TJsonValue::TKind::True;
            return Literal("true", 4);
        case 'f':
            Value.m_kind = TJsonValue::TKind::False;
            return Literal("false", 5);
        case 'n':
            Value.m_kind = TJsonValue::TKind::Null;
            return Literal("null", 4);
        // Every other byte goes to ReadNumber, which refuses it unless it is a digit or a minus
        // sign. A stray ']' after a comma is caught this way.
        default:
            return ReadNumber(Value);
        }
    }

    bool ReadObject(TJsonValue &Value, int Depth)
    {
        // Limits the recursion, and with it the stack used by hostile or broken nesting. With
        // MaxDepth 1, [1] is accepted and [[1]] fails at the inner bracket.
        if (Depth > m_options.MaxDepth)
            return Fail("Nesting too deep");
        Value.m_kind = TJsonValue::TKind::Object;
        ++m_pos; // {
        SkipBlanks();
        if (m_pos < m_n && m_p[m_pos] == '}') {
            ++m_pos;
            return true;
        }
        for (;;) {
            // Also reached after a comma, so a trailing comma as in {"a":1,} is refused at the
            // closing brace.
            if (m_pos >= m_n || m_p[m_pos] != '"')
                return FailUnexpected();
            QString name;
            if (!ReadString(name))
                return false;
            SkipBlanks();
            if (m_pos >= m_n || m_p[m_pos] != ':')
                return FailUnexpected();
            ++m_pos;
            SkipBlanks();
            // The name and an empty value are added as a pair before the value is read, which
            // keeps the two lists equally long. The reference from back() holds during the nested
            // read, because that read only grows the child's own lists.
            Value.m_names.push_back(std::move(name));
            Value.m_items.emplace_back();
            if (!ReadValue(Value.m_items.back(), Depth))
                return false;
            SkipBlanks();
            if (m_pos < m_n && m_p[m_pos] == ',') {
                ++m_pos;
                SkipBlanks();
                continue;
            }
            if (m_pos < m_n && m_p[m_pos] == '}') {
                ++m_pos;
                return true;
            }
            return FailUnexpected();
        }
    }

    bool ReadArray(TJsonValue &Value, int Depth)
    {
        if (Depth > m_options.MaxDepth)
            return Fail("Nesting too deep");
        Value.m_kind = TJsonValue::TKind::Array;
        ++m_pos; // [
        SkipBlanks();
        // The empty array is handled ahead of the loop, because the loop expects a value at each
        // turn.
        if (m_pos < m_n && m_p[m_pos] == ']') {
            ++m_pos;
            return true;
        }
        for (;;) {
            Value.m_items.emplace_back();
            if (!ReadValue(Value.m_items.back(), Depth))
                return false;
            SkipBlanks();
            if (m_pos < m_n && m_p[m_pos] == ',') {
                ++m_pos;
                SkipBlanks();
                continue;
            }
            if (m_pos < m_n && m_p[m_pos] == ']') {
                ++m_pos;
                return true;
            }
            return FailUnexpected();
        }
    }

    bool IsDigit(qsizetype At) const { return At < m_n && m_p[At] >= '0' && m_p[At] <= '9'; }

    // Checks the JSON number grammar while advancing, then stores the matched characters without
    // converting them, so size and precision do not matter here. ReadValue has made sure that a
    // first byte exists.
    bool ReadNumber(TJsonValue &Value)
    {
        qsizetype start = m_pos;
        if (m_p[m_pos] == '-')
            ++m_pos;
        if (!IsDigit(m_pos))
            return FailUnexpected();
        // A leading zero ends the integer part. In [01] the number read is 0, and the array then
        // refuses the 1.
        if (m_p[m_pos] == '0') {
            ++m_pos;
        } else {
            while (IsDigit(m_pos))
                ++m_pos;
        }
        if (m_pos < m_n && m_p[m_pos] == '.') {
            ++m_pos;
            if (!IsDigit(m_pos))
                return FailUnexpected();
            while (IsDigit(m_pos))
                ++m_pos;
        }
        if (m_pos < m_n && (m_p[m_pos] == 'e' || m_p[m_pos] == 'E')) {
            ++m_pos;
            if (m_pos < m_n && (m_p[m_pos] == '+' || m_p[m_pos] == '-'))
                ++m_pos;
            if (!IsDigit(m_pos))
                return FailUnexpected();
            while (IsDigit(m_pos))
                ++m_pos;
        }
        Value.m_kind = TJsonValue::TKind::Number;
        // Only ASCII bytes can have been matched, so the Latin-1 conversion is exact.
        Value.m_text = QString::fromLatin1(reinterpret_cast<const char *>(m_p + start), m_pos - start);
        return true;
    }

    static int HexValue(unsigned char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Four hexadecimal digits at m_pos.
    bool ReadHex4(char16_t &Unit)
    {
        // Builds the unit from the highest digit down: "00e9" gives 0x00E9. On a bad digit or the
        // end of the text, m_pos stays at the failing place.
        int v = 0;
        for (int i = 0; i < 4; ++i, ++m_pos) {
            int h = m_pos < m_n ? HexValue(m_p[m_pos]) : -1;
            if (h < 0)
                return FailUnexpected();
            v = v * 16 + h;
        }
        Unit = char16_t(v);
        return true;
    }

    // One UTF-8 sequence at m_pos whose first byte is 0x80 or more, appended to Out.
    bool ReadUtf8(QString &Out)
    {
        unsigned char c = m_p[m_pos];
        char32_t cp;
        int extra;
        unsigned char lo = 0x80, hi = 0xBF; // range of the second byte
        // Sequences start at 0xC2, because 0xC0 and 0xC1 could only encode ASCII in two bytes. The
        // narrowed second-byte ranges below refuse overlong forms, surrogates and code points
        // above 0x10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1F;
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0F;
            extra = 2;
            if (c == 0xE0)
                lo = 0xA0; // overlong
            else if (c == 0xED)
                hi = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07;
            extra = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return Fail("Invalid UTF-8");
        }
        ++m_pos;
        for (int i = 0; i < extra; ++i, ++m_pos) {
            if (m_pos >= m_n)
                return Fail("Unexpected end of text");
            unsigned char b = m_p[m_pos];
            if (b < (i == 0 ? lo : 0x80) || b > (i == 0 ? hi : 0xBF))
                return Fail("Invalid UTF-8");
            // Each continuation byte adds six bits. For E2 82 AC, cp goes from 2 to 0x82 to
            // 0x20AC, the euro sign.
            cp = (cp << 6) | (b & 0x3F);
        }
        // QString holds UTF-16, so larger code points are split in two: 0x1F600 less 0x10000 is
        // 0xF600, giving 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            Out.append(QChar(char16_t(0xD800 + ((cp - 0x10000) >> 10))));
            Out.append(QChar(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF))));
        } else {
            Out.append(QChar(char16_t(cp)));
        }
        return true;
    }

    bool ReadString(QString &Out)
    {
        ++m_pos; // opening quote
        // The common case: plain ASCII up to the closing quote.
        qsizetype start = m_pos;
        while (m_pos < m_n) {
            unsigned char c = m_p[m_pos];
            if (c == '"') {
                Out = QString::fromLatin1(reinterpret_cast<const char *>(m_p + start), m_pos - start);
                ++m_pos;
                return true;
            }
            // Stops at an escape, a control character or a non-ASCII byte. What was scanned so far
            // becomes the start of Out, and the slower loop below goes on from the same position.
            if (c == '\\' || c < 0x20 || c >= 0x80)
                break;
            ++m_pos;
        }
        Out = QString::fromLatin1(reinterpret_cast<const char *>(m_p + start), m_pos - start);
        while (m_pos < m_n) {
            unsigned char c = m_p[m_pos];
            if (c == '"') {
                ++m_pos;
                return true;
            }
            // JSON requires control characters to be escaped, so a raw line break inside a string
            // is an error.
            if (c < 0x20)
                return Fail("Control character in a string");
            if (c >= 0x80) {
                if (!ReadUtf8(Out))
                    return false;
                continue;
            }
            if (c != '\\') {
                Out.append(QLatin1Char(char(c)));
                ++m_pos;
                continue;
            }
            ++m_pos;
            if (m_pos >= m_n)
                return FailUnexpected();
            switch (m_p[m_pos]) {
            case '"': Out.append(u'"'); break;
            case '\\': Out.append(u'\\'); break;
            case '/': Out.append(u'/'); break;
            case 'b': Out.append(u'\b'); break;
            case 'f': Out.append(u'\f'); break;
            case 'n': Out.append(u'\n'); break;
            case 'r': Out.append(u'\r'); break;
            case 't': Out.append(u'\t'); break;
            case 'u': {
                ++m_pos;
                char16_t unit;
                if (!ReadHex4(unit))
                    return false;
                Out.append(QChar(unit));
                // ReadHex4 has already moved past its digits, so the step after the switch must be
                // skipped.
                continue;
            }
            default: return Fail("Unknown escape");
            }
            ++m_pos;
        }
        return FailUnexpected();
    }

    // The input bytes are unsigned, so that comparisons such as c >= 0x80 hold whatever the sign
    // of char.
    const unsigned char *m_p;
    qsizetype m_n;
    qsizetype m_pos = 0;
    const TJsonReadOptions &m_options;
    QString m_reason;
};

qsizetype JsonRead(QByteArrayView Utf8, TJsonValue &Value, const TJsonReadOptions &Options, QString *Reason)
{
    // Clears the target first, because the reader appends to the value it is given.
    Value = TJsonValue();
    return TJsonReader(Utf8, Options).Read(Value, Reason);
}

qsizetype JsonRead(const QString &Text, TJsonValue &Value, const TJsonReadOptions &Options, QString *Reason)
{
    // The temporary UTF-8 array lives until the call returns, which is as long as the reader needs
    // it. The offset returned counts UTF-8 bytes, not QString characters: an "é" before it counts
    // as two.
    return JsonRead(QByteArrayView(Text.toUtf8()), Value, Options, Reason);
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

const char kHex[] = "0123456789abcdef";

template <typename Out>
void AppendU(Out &o, char16_t u)
{
    char buf[6] = {'\\', 'u', kHex[(u >> 12) & 0xF], kHex[(u >> 8) & 0xF], kHex[(u >> 4) & 0xF], kHex[u & 0xF]};
    o.append(buf, 6);
}

// Out is a QByteArray (UTF-8) for the compact writer, or a QByteArray holding only ASCII for
// the ASCII writer.
void WriteString(QByteArray &o, QStringView s, bool Ascii)
{
    o.append('"');
    // Characters needing no escape are collected as a run and converted together. For a"b the run
    // "a" is flushed at the quote, the escape is written, and the next run starts at "b".
    qsizetype runStart = 0;
    auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            o.append(s.mid(runStart, end - runStart).toUtf8());
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        char16_t c = s[i].unicode();
        const char *esc = nullptr;
        if (c == '"')
            esc = "\\\"";
        else if (c == '\\')
            esc = "\\\\";
        else if (!Ascii && c < 0x20) {
            switch (c) {
            case '\b': esc = "\\b"; break;
            case '\f': esc = "\\f"; break;
            case '\n': esc = "\\n"; break;
            case '\r': esc = "\\r"; break;
            case '\t': esc = "\\t"; break;
            default: break;
            }
        }
        bool asU = c < 0x20 ? esc == nullptr : (Ascii && c > 127);
        if (!esc && !asU && QChar::isSurrogate(c)) {
            // A whole pair goes out as UTF-8; a lone half has no UTF-8 form and stays an escape.
            if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                // Steps over the low half too, so both halves stay in one run and toUtf8 can
                // combine them.
                ++i;
                continue;
            }
            asU = true;
        }
        if (!esc && !asU)
            continue;
        flushRun(i);
        runStart = i + 1;
        if (esc)
            o.append(esc);
        else
            AppendU(o, c); // a surrogate pair goes out as its two halves
    }
    // Writes what follows the last escape, or the whole text when nothing had to be escaped.
    flushRun(s.size());
    o.append('"');
}

// Recurses through children in stored order, so members come out as they were added, duplicates
// included. Its depth is that of the tree; the reader's MaxDepth does not limit trees built by
// hand.
void WriteValue(QByteArray &o, const TJsonValue &v, bool Ascii)
{
    switch (v.Kind()) {
    case TJsonValue::TKind::Null: o.append("null"); break;
    case TJsonValue::TKind::False: o.append("false"); break;
    case TJsonValue::TKind::True: o.append("true"); break;
    case TJsonValue::TKind::Number: o.append(v.Text().toLatin1()); break;
    case TJsonValue::TKind::String: WriteString(o, v.Text(), Ascii); break;
    case TJsonValue::TKind::Array:
        o.append('[');
        for (qsizetype i = 0; i < v.Count(); ++i) {
            if (i)
                o.append(',');
            WriteValue(o, v.At(i), Ascii);
        }
        o.append(']');
        break;
    case TJsonValue::TKind::Object:
        o.append('{');
        for (qsizetype i = 0; i < v.Count(); ++i) {
            if (i)
                o.append(',');
            WriteString(o, v.NameAt(i), Ascii);
            o.append(':');
            WriteValue(o, v.At(i), Ascii);
        }
        o.append('}');
        break;
    }
}

} // namespace

QByteArray JsonToBytes(const TJsonValue &Value)
{
    QByteArray o;
    WriteValue(o, Value, false);
    return o;
}

// Goes through the UTF-8 writer, so a lone surrogate has already become an escape and is not lost
// in the conversion.
QString JsonToString(const TJsonValue &Value)
{
    return QString::fromUtf8(JsonToBytes(Value));
}

QString JsonToAscii(const TJsonValue &Value)
{
    QByteArray o;
    WriteValue(o, Value, true);
    return QString::fromLatin1(o);
}

// Quotes and escapes a text as JsonToString would a string value, without building one.
QString JsonQuote(QStringView Text)
{
    QByteArray o;
    WriteString(o, Text, false);
    return QString::fromUtf8(o);
}

// ---------------------------------------------------------------------------------------------
// Paths

TJsonPathParser::TToken TJsonPathParser::Fail()
{
    // Errors are sticky: once this is set, Next keeps returning Error.
    m_error = true;
    return TToken::Error;
}

// Returns one step per call and leaves its name or index in the parser. The path a.b[0]['x.y']
// gives the names a and b, the index 0 and the name x.y. An empty path is at its end at once.
TJsonPathParser::TToken TJsonPathParser::Next()
{
    if (m_error)
        return TToken::Error;
    if (m_pos >= m_path.size())
        return TToken::Eof;
    QChar c = m_path[m_pos];
    if (c == u'[')
        return ReadBracket();
    // Only the first name may stand without a dot, so "[0]a" is refused here.
    if (m_pos > 0) {
        // after a step: "." and a name, or a bracket
        if (c != u'.')
            return Fail();
        ++m_pos;
    }
    qsizetype start = m_pos;
    while (m_pos < m_path.size() && m_path[m_pos] != u'.' && m_path[m_pos] != u'[')
        ++m_pos;
    // Refuses an empty name, as in "a..b", ".a" or a path ending in a dot.
    if (m_pos == start)
        return Fail();
    m_name = m_path.mid(start, m_pos - start).toString();
    return TToken::Name;
}

TJsonPathParser::TToken TJsonPathParser::ReadBracket()
{
    ++m_pos; // [
    if (m_pos >= m_path.size())
        return Fail();
    QChar c = m_path[m_pos];
    // The quoted form allows names containing dots or brackets. A backslash makes the next
    // character literal, so \' is a quote and \n is just the letter n.
    if (c == u'\'' || c == u'"') {
        QChar quote = c;
        ++m_pos;
        QString name;
        for (;;) {
            if (m_pos >= m_path.size())
                return Fail();
            QChar d = m_path[m_pos++];
            if (d == quote)
                break;
            if (d == u'\\') {
                if (m_pos >= m_path.size())
                    return Fail();
                d = m_path[m_pos++];
            }
            name.append(d);
        }
        if (m_pos >= m_path.size() || m_path[m_pos] != u']')
            return Fail();
        ++m_pos;
        m_name = name;
        return TToken::Name;
    }
    qsizetype start = m_pos;
    qsizetype index = 0;
    // isDigit accepts digits of other scripts too; the limit of 128 keeps to 0-9, on which the
    // subtraction below relies.
    while (m_pos < m_path.size() && m_path[m_pos].isDigit() && m_path[m_pos].unicode() < 128) {
        // Tested before multiplying: the bound leaves room for index * 10 + 9, so the signed value
        // cannot overflow.
        if (index > (std::numeric_limits<qsizetype>::max() - 9) / 10)
            return Fail();
        index = index * 10 + (m_path[m_pos].unicode() - '0');
        ++m_pos;
    }
    // Refuses "[]", a negative index and a missing closing bracket.
    if (m_pos == start || m_pos >= m_path.size() || m_path[m_pos] != u']')
        return Fail();
    ++m_pos;
    m_index = index;
    return TToken::ArrayIndex;
}

// Walks down from Root one token at a time. The result points into Root's tree, or at Root itself
// for an empty path, so it lasts only as long as that tree is unchanged. Null stands for a
// malformed path as well as for a missing step.
const TJsonValue *JsonFindPath(const TJsonValue &Root, QStringView Path)
{
    TJsonPathParser parser(Path);
    const TJsonValue *v = &Root;
    for (;;) {
        switch (parser.Next()) {
        case TJsonPathParser::TToken::Eof: return v;
        case TJsonPathParser::TToken::Error: return nullptr;
        case TJsonPathParser::TToken::Name:
            // A name step on anything but an object ends here too, as Find gives null for other
            // kinds.
            v = v->Find(parser.TokenName());
            if (!v)
                return nullptr;
            break;
        case TJsonPathParser::TToken::ArrayIndex:
            // Objects hold items as well, so the kind is tested to keep an index from selecting a
            // member by position.
            if (!v->IsArray() || parser.TokenIndex() >= v->Count())
                return nullptr;
            v = &v->At(parser.TokenIndex());
            break;
        }
    }
}
