#pragma once
// The component text as a neutral tree: object blocks with their property lines and nested
// blocks, each value kept in the form the text gives it (no class is looked up here). The
// reader turns the tree into objects; tools (repair, diff, the fuzzer) can use it on its own.
//
// The parser never trusts its input: nesting is limited, numbers and character codes are range
// checked, and everything it allocates is bounded by the length of the text.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <vector>

enum class TTextValueKind {
    Integer,    // 12, -3, $FF00FF00
    Float,      // 1.5, -2E-7
    String,     // 'It''s'#13#10'two lines' + 'more'
    Ident,      // True, tgUint16, Label1 (a reference), Font.Family is not a value
    Set,        // [a, b]
    List,       // ( 'a' 'b' 3 )
    Collection, // < item ... end >
    Binary,     // { 00FF }
};

struct TTextProperty;

struct TTextCollectionItem
{
    std::vector<TTextProperty> Properties;
    int Line = 0;
};

struct TTextValue
{
    TTextValueKind Kind = TTextValueKind::Ident;
    int Line = 0;
    qint64 Integer = 0;
    double Float = 0;
    QString Text;     // String: the decoded text; Ident: the name; numbers: the text as written
    QByteArray Binary;
    std::vector<TTextValue> Items;                // List elements, Set members
    std::vector<TTextCollectionItem> Collection;  // Collection items
};

struct TTextProperty
{
    QString Name; // may be a dotted path: Font.Size
    TTextValue Value;
    int Line = 0;
};

struct TTextObject
{
    QString Name;
    QString ClassName;
    int Line = 0;
    std::vector<TTextProperty> Properties;
    std::vector<TTextObject> Children;
};

namespace TextParser {

// Deepest nesting of object blocks and collections the parser accepts.
constexpr int MaxDepth = 200;
// Longest text the parser accepts (characters).
constexpr qsizetype MaxTextLength = qsizetype(256) * 1024 * 1024;

// Parses one object block (with everything nested in it); only blanks may follow it.
// Raises EReadError naming the line (and the object and property where there is one).
TTextObject Parse(QStringView Text);

} // namespace TextParser
