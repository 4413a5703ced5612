#pragma once
// JSON documents whose objects keep their members in document order.
//
// Messages between peers are told apart by their first member, and a number travels back out as
// it came in, so a document keeps what the text said:
// - objects keep every member in document order, duplicates included; look-up by name finds the
//   first member of that name (names compare exactly);
// - a number keeps its written text ("1e3" stays "1e3", "1.50" stays "1.50");
// - strings are UTF-16 (QString); a lone surrogate written as an escape is kept as it is.
//
// Reading (JsonRead) follows RFC 8259 on UTF-8 bytes: no comments, no trailing commas, no single
// quotes, no leading zeros or "+", no control characters inside strings, valid UTF-8 only; a
// leading byte-order mark is skipped. Nesting is bounded (512 arrays and objects deep), and so is
// the size of the text. A failure answers minus the 1-based byte position where the text stops
// being JSON: `{"t":}` gives -6, an unfinished text gives minus (its length + 1).
//
// Writing: JsonToBytes writes compact UTF-8 (no blanks; quote, backslash and characters below 32
// escaped); JsonToAscii writes compact ASCII in which every character below 32 or above 127 is
// "\u" and four lower-case hexadecimal digits (characters beyond the first plane as a surrogate
// pair).
//
// Paths (JsonFindPath, TJsonPathParser): member names joined by ".", array elements as "[n]",
// and names in brackets and quotes: a.b[0].c, ['x'], ["x y"].b. The empty path is the root.
//
// Values are plain data: a document may be read on any thread; one that is changed needs the
// caller's own guard.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <vector>

class TJsonValue
{
public:
    enum class TKind : quint8 { Null, False, True, Number, String, Array, Object };

    TJsonValue() = default; // null
    static TJsonValue Bool(bool Value);
    // A number from its JSON text, kept as given (the caller vouches that it is a JSON number).
    static TJsonValue NumberText(QString Text);
    // Integers as digits; a double in its shortest exact form (not finite: null, as JSON has
    // no such number).
    static TJsonValue Number(qint64 Value);
    static TJsonValue Number(double Value);
    static TJsonValue String(QString Value);
    static TJsonValue Array();
    static TJsonValue Object();

    TKind Kind() const { return m_kind; }
    bool IsNull() const { return m_kind == TKind::Null; }
    bool IsBool() const { return m_kind == TKind::False || m_kind == TKind::True; }
    bool IsNumber() const { return m_kind == TKind::Number; }
    bool IsString() const { return m_kind == TKind::String; }
    bool IsArray() const { return m_kind == TKind::Array; }
    bool IsObject() const { return m_kind == TKind::Object; }
    // A string, a number, true or false.
    bool IsScalar() const { return IsString() || IsNumber() || IsBool(); }

    bool AsBool() const { return m_kind == TKind::True; }
    // A string's content or a number's written text; empty for the other kinds.
    const QString &Text() const { return m_text; }
    // The text a value reads as: a string's content, a number as written, "true", "false",
    // "null"; arrays and objects as compact JSON.
    QString ValueText() const;
    // A number's value (false in *Ok when the value is no number or does not fit).
    double ToDouble(bool *Ok = nullptr) const;
    qint64 ToInt64(bool *Ok = nullptr) const;

    // Elements of an array, members of an object (0 for the other kinds).
    qsizetype Count() const { return qsizetype(m_items.size()); }
    const TJsonValue &At(qsizetype Index) const { return m_items[size_t(Index)]; }
    TJsonValue &At(qsizetype Index) { return m_items[size_t(Index)]; }
    // The name of member Index of an object.
    const QString &NameAt(qsizetype Index) const { return m_names[size_t(Index)]; }
    // The first member of that name, or null when the value is no object or has none.
    const TJsonValue *Find(QStringView Name) const;
    TJsonValue *Find(QStringView Name);
    // Array: adds an element; object: adds a member (also when one of that name exists).
    // Return the added value.
    TJsonValue &Append(TJsonValue Value);
    TJsonValue &AddMember(QString Name, TJsonValue Value);
    void Reserve(qsizetype Count);

    // Same kind, same texts, same elements and members in the same order.
    friend bool operator==(const TJsonValue &A, const TJsonValue &B);

private:
    friend class TJsonReader;
    TKind m_kind = TKind::Null;
    QString m_text;
    std::vector<TJsonValue> m_items;
    std::vector<QString> m_names; // objects only, parallel to m_items
};

inline constexpr int kJsonMaxDepth = 512;
inline constexpr qsizetype kJsonMaxBytes = qsizetype(64) * 1024 * 1024;

struct TJsonReadOptions
{
    // Only blanks may follow the value; otherwise reading stops after it.
    bool WholeText = true;
    // The value must be an object (a message).
    bool ObjectOnly = false;
    int MaxDepth = kJsonMaxDepth;
    qsizetype MaxBytes = kJsonMaxBytes;
};

// Reads one JSON value. Answers the number of bytes read (the value and the blanks around it)
// when it succeeds; otherwise minus the 1-based position of the byte where the text stops being
// JSON, leaves Value null and, when Reason is given, says why there ("Unexpected character",
// "Nesting too deep", ...).
qsizetype JsonRead(QByteArrayView Utf8, TJsonValue &Value, const TJsonReadOptions &Options = {},
                   QString *Reason = nullptr);
// The same for a text, read as its UTF-8 bytes.
qsizetype JsonRead(const QString &Text, TJsonValue &Value, const TJsonReadOptions &Options = {},
                   QString *Reason = nullptr);

QByteArray JsonToBytes(const TJsonValue &Value);
QString JsonToString(const TJsonValue &Value);
QString JsonToAscii(const TJsonValue &Value);
// A string as a quoted JSON string, compact (the same escapes as JsonToBytes).
QString JsonQuote(QStringView Text);

// Splits a path into its steps, one at a time.
class TJsonPathParser
{
public:
    enum class TToken { Eof, Name, ArrayIndex, Error };

    explicit TJsonPathParser(QStringView Path) : m_path(Path) {}
    // The next step; after Eof or Error it keeps answering that.
    TToken Next();
    const QString &TokenName() const { return m_name; }
    qsizetype TokenIndex() const { return m_index; }

private:
    TToken Fail();
    TToken ReadBracket();
    QStringView m_path;
    qsizetype m_pos = 0;
    bool m_error = false;
    QString m_name;
    qsizetype m_index = 0;
};

// The value the path leads to, or null when it leads nowhere (a missing member, an index out of
// range, a step into a value of the wrong kind, a path that does not parse).
const TJsonValue *JsonFindPath(const TJsonValue &Root, QStringView Path);
