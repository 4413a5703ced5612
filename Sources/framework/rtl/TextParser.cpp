/*
 * Turns component text into a tree of objects, properties and typed values in one forward pass by
 * recursive descent. ParseRoot reads the outermost block, ParseObject its property lines and
 * nested blocks, and ParseValue picks a reader by the first character of the value;
 * ParseCollection comes back to ParseValue for the properties of its items. The readers share one
 * position, one line counter and the names of the current object and property. Fail puts the line
 * and the names into the exception, so a reader must leave them right for its caller.
 */
#include "TextParser.h"
#include "NumberFormat.h"
#include "StreamError.h"
#include <QHash>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

bool IsIdentStart(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_';
}

bool IsIdentChar(QChar c)
{
    // The dot counts as part of a name, so Font.Size is read as one identifier. ParseNumber relies
    // on it too: in 1.2.3 the second dot is what gets the number refused.
    const char16_t u = c.unicode();
    return IsIdentStart(c) || (u >= u'0' && u <= u'9') || u == u'.';
}

bool IsDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    // The null character that Peek gives at the end of the text also ends up here, so callers can
    // test the sign of the result instead of checking bounds first.
    return -1;
}

// Keywords are ASCII: compared letter by letter, without Qt's full case folding (every line of
// a text is checked for "end" and "object").
bool SameWord(QStringView word, QLatin1StringView keyword)
{
    if (word.size() != keyword.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        char16_t a = word[i].unicode();
        // Going through uchar keeps a byte above 127 from being sign extended where char is
        // signed.
        char16_t b = char16_t(uchar(keyword[i].toLatin1()));
        if (a >= u'A' && a <= u'Z')
            a = char16_t(a + 32);
        if (b >= u'A' && b <= u'Z')
            b = char16_t(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

// Decimal digits with an optional sign, the way QString::toLongLong reads them; false beyond
// the range of qint64.
bool DecimalToInt64(QStringView text, qint64 &value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // An empty text or a lone sign is no number.
    if (i == text.size())
        return false;
    quint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        // A character below '0' wraps to a huge unsigned value, so the one test against 9 refuses
        // characters on both sides of the digits. The range test has to come before the
        // multiplication, because a magnitude that had wrapped would look valid again.
        const unsigned digit = unsigned(text[i].unicode()) - u'0';
        if (digit > 9 || magnitude > (std::numeric_limits<quint64>::max() - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    // The negative side reaches one further: 9223372036854775808 is accepted with a minus sign and
    // refused without one.
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    if (magnitude > limit)
        return false;
    // The negation is done on the unsigned value, since the magnitude 2^63 has no positive qint64
    // to negate.
    value = negative ? qint64(~magnitude + 1) : qint64(magnitude);
    return true;
}

// A decimal whose digits make an integer of at most 2^53 and whose power of ten is at most 22
// either way is one product or quotient of two exact doubles, rounded once: the value a full
// conversion gives (the fast path of decimal reading). False for any other; the full
// conversion takes those. Text is a number the parser has checked.
bool ExactDecimal(QStringView text, double &value)
{
    static constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr quint64 MaxExact = quint64(1) << 53;
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    quint64 digits = 0;
    int scale = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            // Tested before the next digit goes in: with at most 900719925474098 so far, ten times
            // that plus 9 still stays below 2^53. Zeros at the end count as digits too, so a long
            // run of them can also send a number to the full conversion.
            if (digits > (MaxExact - 9) / 10)
                return false;
            digits = digits * 10 + quint64(c - u'0');
            // Each digit behind the point lowers the power of ten by one. For -2.5E3 the digits
            // make 25 and the scale goes to -1, the exponent lifts it to 2, and 25 * 100 gives
            // -2500 with the sign.
            scale -= point ? 1 : 0;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (i < text.size()) {
        if (text[i] != u'e' && text[i] != u'E')
            return false;
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
            negativeExponent = text[i++] == u'-';
        int exponent = 0;
        for (; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            // The bound on the exponent is there to keep the int from overflowing; anything near
            // it is far outside the 22 allowed below.
            if (c < u'0' || c > u'9' || exponent > 1000)
                return false;
            exponent = exponent * 10 + (c - u'0');
        }
        scale += negativeExponent ? -exponent : exponent;
    }
    if (scale < -22 || scale > 22)
        return false;
    // A negative scale divides, because 1e-1 and its like have no exact double, while the positive
    // powers in the table do.
    const double magnitude = scale < 0 ? double(digits) / Powers[-scale] : double(digits) * Powers[scale];
    // The sign goes on last, so that -0.0 keeps its negative zero.
    value = negative ? -magnitude : magnitude;
    return true;
}

class Parser
{
public:
    explicit Parser(QStringView text) : s(text) {}

    TTextObject ParseRoot()
    {
        if (s.size() > TextParser::MaxTextLength)
            Fail(QStringLiteral("Text too long"));
        // A byte order mark is skipped at the very start only; SkipBlanks does not count it as a
        // blank.
        if (!s.isEmpty() && s.front() == QChar(0xFEFF))
            ++pos;
        TTextObject root;
        // The root counts as depth 1, so MaxDepth is the number of levels including the root.
        ParseObject(1, root);
        SkipBlanks();
        if (!AtEnd()) {
            objectName.clear();
            Fail(QStringLiteral("End of text expected"));
        }
        return root;
    }

private:
    [[noreturn]] void Fail(const QString &reason, int atLine = 0)
    {
        throw EReadError::Make(reason, atLine > 0 ? atLine : line, objectName, propertyName);
    }

    bool AtEnd() const { return pos >= s.size(); }
    // Past the end this gives the null character, which matches no token, so callers can compare
    // without a bounds check. A null character inside the text looks the same here; AtEnd is what
    // tells the two apart.
    QChar Peek() const { return pos < s.size() ? s[pos] : QChar(); }

    void SkipBlanks()
    {
        while (pos < s.size()) {
            const char16_t c = s[pos].unicode();
            if (c == u'\n') {
                ++line;
            } else if (c == u'\r') {
                // A carriage return counts as a line only when no line feed follows, so that CR LF
                // makes one line and not two.
                if (pos + 1 >= s.size() || s[pos + 1] != u'\n')
                    ++line;
            } else if (c != u' ' && c != u'\t' && c != u'\f' && c != u'\v') {
                return;
            }
            ++pos;
        }
    }

    // Reads an identifier (dots allowed, for property paths) at the current position; empty
    // when none starts here.
    QStringView ReadIdent()
    {
        if (!IsIdentStart(Peek()))
            return {};
        // The result is a view into the text and stays valid when the position is set back.
        const qsizetype start = pos;
        while (pos < s.size() && IsIdentChar(s[pos]))
            ++pos;
        return s.sliced(start, pos - start);
    }

    QStringView RequireIdent(const QString &what)
    {
        SkipBlanks();
        const QStringView ident = ReadIdent();
        if (ident.isEmpty())
            Fail(what + QStringLiteral(" expected"));
        return ident;
    }

    // True when the next thing after blanks is "="; the position stays behind the blanks.
    bool EqualsFollows()
    {
        SkipBlanks();
        return Peek() == u'=';
    }

    void ParseObject(int depth, TTextObject &obj)
    {
        if (depth > TextParser::MaxDepth)
            Fail(QStringLiteral("Objects nested too deeply"));
        SkipBlanks();
        // Taken after the blanks, so it is the line of the word "object" itself.
        obj.Line = line;
        const QStringView keyword = ReadIdent();
        if (!SameWord(keyword, QLatin1StringView("object")))
            Fail(QStringLiteral("'object' expected"));
        const QStringView first = RequireIdent(QStringLiteral("Object name"));
        SkipBlanks();
        // Only the colon tells what the first word was: "object Label1: TLabel" has a name and a
        // class, "object TLabel" a class alone.
        if (Peek() == u':') {
            ++pos;
            obj.Name = first.toString();
            obj.ClassName = Intern(RequireIdent(QStringLiteral("Class name")));
        } else {
            obj.ClassName = Intern(first);
        }

        const QString outerObject = objectName;
        // An object without a name goes by its class in error messages.
        objectName = obj.Name.isEmpty() ? obj.ClassName : obj.Name;
        propertyName.clear();
        // The lines gather on a stack that every object of the text shares (a nested block takes
        // its own off before this one goes on) and move to the object at its end, in one
        // allocation of their number.
        const size_t firstLine = lines.size();
        for (;;) {
            SkipBlanks();
            if (AtEnd())
                Fail(QStringLiteral("'end' expected"));
            const qsizetype wordPos = pos;
            const int wordLine = line;
            const QStringView word = ReadIdent();
            if (word.isEmpty())
                Fail(QStringLiteral("Property name expected"));
            // A keyword followed by "=" is an ordinary property, so "end = 5" does not close the
            // block. This is why the test for "=" comes before both keyword tests.
            const bool assignment = EqualsFollows();
            if (!assignment && SameWord(word, QLatin1StringView("end")))
                break;
            if (!assignment && SameWord(word, QLatin1StringView("object"))) {
                // The nested call reads the word "object" itself. The line goes back together with
                // the position, because looking for "=" may have crossed line breaks.
                pos = wordPos;
                line = wordLine;
                obj.Children.emplace_back();
                // The reference to the new child stays valid during the call, which adds to the
                // child's own Children and not to this vector.
                ParseObject(depth + 1, obj.Children.back());
                continue;
            }
            // The reference holds until the value is read: ParseValue puts the properties of
            // collection items into the items, not on this stack. Anything that pushed to the
            // stack in between could move the property away.
            TTextProperty &prop = lines.emplace_back();
            prop.Name = Intern(word);
            prop.Line = wordLine;
            // Set before the check for "=", so that the error can name the property.
            propertyName = prop.Name;
            if (!assignment)
                Fail(QStringLiteral("'=' expected"));
            ++pos;
            ParseValue(depth, prop.Value);
            propertyName.clear();
        }
        // An index was kept instead of an iterator because the stack may have been reallocated
        // since. With 3 lines of the parent below and 2 of this object on top, elements 3 and 4
        // are moved out and the parent finds its 3 again.
        const auto own = lines.begin() + std::ptrdiff_t(firstLine);
        obj.Properties.reserve(size_t(lines.end() - own));
        obj.Properties.insert(obj.Properties.end(), std::make_move_iterator(own), std::make_move_iterator(lines.end()));
        lines.erase(own, lines.end());
        // Later errors in the enclosing block have to name that block again.
        objectName = outerObject;
    }

    void ParseValue(int depth, TTextValue &v)
    {
        SkipBlanks();
        // The line where the value starts, which differs from the line of the property when the
        // value is on the next one.
        v.Line = line;
        if (AtEnd())
            Fail(QStringLiteral("Value expected"));
        const QChar c = Peek();
        switch (c.unicode()) {
        case u'\'':
        case u'#':
            ParseString(v);
            return;
        case u'[':
            ParseSet(v);
            return;
        case u'(':
            ParseList(v);
            return;
        case u'<':
            // Collections are the one kind of value that can nest, so they alone need the depth.
            ParseCollection(depth, v);
            return;
        case u'{':
            ParseBinary(v);
            return;
        default:
            break;
        }
        if (IsDigit(c) || c == u'-' || c == u'+' || c == u'$') {
            ParseNumber(v);
        } else if (IsIdentStart(c)) {
            // True, False and a plain INF without a sign all arrive here as identifiers; what they
            // mean is left to the user of the tree.
            v.Kind = TTextValueKind::Ident;
            v.Text = Intern(ReadIdent());
        } else {
            Fail(QStringLiteral("Invalid property value"));
        }
    }

    // A scalar: what a list may hold.
    void ParseScalar(TTextValue &v, const QString &what)
    {
        SkipBlanks();
        v.Line = line;
        const QChar c = Peek();
        if (c == u'\'' || c == u'#')
            ParseString(v);
        else if (IsDigit(c) || c == u'-' || c == u'+' || c == u'$')
            ParseNumber(v);
        else if (IsIdentStart(c))
            v.Text = Intern(ReadIdent()), v.Kind = TTextValueKind::Ident;
        else
            Fail(what);
    }

    void ParseString(TTextValue &v)
    {
        v.Kind = TTextValueKind::String;
        for (;;) {
            ReadStringPart(v.Text);
            // "+" at the end of a line continues the string on the next one.
            SkipBlanks();
            // The blanks are already passed when this returns. In a list the plus sign decides how
            // many items there are: 'a' + 'b' is one item, 'a' 'b' are two.
            if (Peek() != u'+')
                return;
            ++pos;
            SkipBlanks();
            if (Peek() != u'\'' && Peek() != u'#')
                Fail(QStringLiteral("String expected after '+'"));
        }
    }

    void ReadStringPart(QString &out)
    {
        while (pos < s.size()) {
            // Quoted runs and codes that touch each other form one part, as in 'a'#13#10'b'; the
            // first other character, a blank included, ends it.
            const QChar c = s[pos];
            if (c == u'\'') {
                ++pos;
                for (;;) {
                    qsizetype run = pos;
                    // A line break stops the run as well, so a missing quote is reported on its
                    // own line instead of swallowing the text after it. It also means that
                    // SkipBlanks sees every line break and can do all the counting.
                    while (run < s.size() && s[run] != u'\'' && s[run] != u'\n' && s[run] != u'\r')
                        ++run;
                    out.append(s.sliced(pos, run - pos));
                    pos = run;
                    if (AtEnd() || s[pos] != u'\'')
                        Fail(QStringLiteral("Unterminated string"));
                    // Two quotes stand for one: 'It''s' gives the run "It", then a quote, then the
                    // run "s", and the quote after that closes.
                    if (pos + 1 < s.size() && s[pos + 1] == u'\'') {
                        out.append(u'\'');
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
            } else if (c == u'#') {
                ++pos;
                AppendCode(out, ReadCharCode());
            } else {
                return;
            }
        }
    }

    char32_t ReadCharCode()
    {
        const bool hex = Peek() == u'$';
        if (hex)
            ++pos;
        char32_t code = 0;
        int digits = 0;
        while (pos < s.size()) {
            const int d = hex ? HexDigit(s[pos]) : (IsDigit(s[pos]) ? s[pos].unicode() - u'0' : -1);
            if (d < 0)
                break;
            code = code * (hex ? 16 : 10) + char32_t(d);
            // Checked at each digit, so the code cannot overflow however many digits follow: the
            // largest value let through, times 16 plus 15, still fits in 32 bits.
            if (code > 0x10FFFF)
                Fail(QStringLiteral("Invalid character code"));
            ++digits;
            ++pos;
        }
        if (digits == 0)
            Fail(QStringLiteral("Invalid character code"));
        return code;
    }

    static void AppendCode(QString &out, char32_t code)
    {
        // Codes up to $FFFF are UTF-16 units (a lone surrogate round-trips); above, code points.
        if (code <= 0xFFFF) {
            out.append(QChar(char16_t(code)));
        } else {
            // The offset is split into two halves of ten bits. For $1F600 it is $F600, which gives
            // the units $D83D and $DE00.
            const char32_t u = code - 0x10000;
            out.append(QChar(char16_t(0xD800 + (u >> 10))));
            out.append(QChar(char16_t(0xDC00 + (u & 0x3FF))));
        }
    }

    void ParseNumber(TTextValue &v)
    {
        const qsizetype start = pos;
        bool negative = false;
        if (Peek() == u'-' || Peek() == u'+') {
            negative = Peek() == u'-';
            ++pos;
        }
        if (Peek() == u'$') {
            ++pos;
            quint64 value = 0;
            int digits = 0;
            while (pos < s.size() && HexDigit(s[pos]) >= 0) {
                // Sixteen digits fill a quint64. Zeros in front count as well.
                if (++digits > 16)
                    Fail(QStringLiteral("Invalid integer value"));
                value = (value << 4) | quint64(HexDigit(s[pos]));
                ++pos;
            }
            // A letter or a dot right behind the digits makes the whole number invalid; otherwise
            // $FFG would be read as $FF and G taken for the next property.
            if (digits == 0 || IsIdentChar(Peek()))
                Fail(QStringLiteral("Invalid integer value"));
            v.Kind = TTextValueKind::Integer;
            // All 64 bits are kept, so $FFFFFFFFFFFFFFFF becomes -1. The minus is applied to the
            // unsigned value, where wrapping is well defined.
            v.Integer = negative ? qint64(0 - value) : qint64(value);
            v.Text = s.sliced(start, pos - start).toString();
            return;
        }
        if (IsIdentStart(Peek())) {
            // -INF: the writer's text for negative infinity.
            const QStringView word = ReadIdent();
            if (!SameWord(word, QLatin1StringView("INF")))
                Fail(QStringLiteral("Invalid number"));
            v.Kind = TTextValueKind::Float;
            v.Float = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
            v.Text = s.sliced(start, pos - start).toString();
            return;
        }
        const auto digitRun = [this] {
            const qsizetype from = pos;
            while (pos < s.size() && IsDigit(s[pos]))
                ++pos;
            return pos - from;
        };
        bool isFloat = false;
        // Digits are required before the point but not after it: "5." is a float, "-.5" is an
        // error.
        if (digitRun() == 0)
            Fail(QStringLiteral("Invalid number"));
        if (Peek() == u'.') {
            ++pos;
            isFloat = true;
            digitRun();
        }
        if (Peek() == u'e' || Peek() == u'E') {
            ++pos;
            isFloat = true;
            if (Peek() == u'-' || Peek() == u'+')
                ++pos;
            if (digitRun() == 0)
                Fail(QStringLiteral("Invalid number"));
        }
        if (IsIdentChar(Peek()))
            Fail(QStringLiteral("Invalid number"));
        const QStringView text = s.sliced(start, pos - start);
        v.Text = Intern(text);
        // A whole number beyond qint64 goes on as a Float, with its exact digits still in Text. A
        // point or an exponent makes a Float even of a whole value, as in 1E3.
        if (!isFloat && DecimalToInt64(text, v.Integer)) {
            v.Kind = TTextValueKind::Integer;
            return;
        }
        // Locale-independent: the text form always uses ".".
        if (!ExactDecimal(text, v.Float) && !TryStreamTextToFloat(text, v.Float))
            Fail(QStringLiteral("Invalid number"));
        v.Kind = TTextValueKind::Float;
    }

    void ParseSet(TTextValue &v)
    {
        v.Kind = TTextValueKind::Set;
        ++pos;
        SkipBlanks();
        // The empty set is handled apart, because the loop wants a member after every comma and so
        // refuses "[a,]".
        if (Peek() == u']') {
            ++pos;
            return;
        }
        for (;;) {
            TTextValue &member = v.Items.emplace_back();
            SkipBlanks();
            member.Line = line;
            if (IsIdentStart(Peek())) {
                member.Kind = TTextValueKind::Ident;
                member.Text = Intern(ReadIdent());
            } else if (IsDigit(Peek()) || Peek() == u'-' || Peek() == u'$') {
                ParseNumber(member);
                // ParseNumber also accepts fractions, which cannot be set members.
                if (member.Kind != TTextValueKind::Integer)
                    Fail(QStringLiteral("Invalid set member"));
            } else {
                Fail(QStringLiteral("Invalid set member"));
            }
            SkipBlanks();
            if (Peek() == u',') {
                ++pos;
                continue;
            }
            if (Peek() == u']') {
                ++pos;
                return;
            }
            Fail(QStringLiteral("']' expected"));
        }
    }

    void ParseList(TTextValue &v)
    {
        v.Kind = TTextValueKind::List;
        ++pos;
        for (;;) {
            SkipBlanks();
            if (Peek() == u')') {
                ++pos;
                return;
            }
            if (AtEnd())
                Fail(QStringLiteral("')' expected"));
            // Items are scalars, so a list cannot hold another list or a collection and adds
            // nothing to the depth.
            ParseScalar(v.Items.emplace_back(), QStringLiteral("Invalid list item"));
        }
    }

    void ParseCollection(int depth, TTextValue &v)
    {
        // Collections and object blocks draw on the same limit, since both add to the recursion. A
        // collection in an object at depth 3 has its item properties read at depth 4.
        if (depth + 1 > TextParser::MaxDepth)
            Fail(QStringLiteral("Collections nested too deeply"));
        v.Kind = TTextValueKind::Collection;
        ++pos;
        // Nested collections build on these: inside Form1.Columns[0] the third item of Items is
        // named Form1.Columns[0].Items[2].
        const QString outerObject = objectName;
        const QString outerProperty = propertyName;
        for (;;) {
            SkipBlanks();
            if (Peek() == u'>') {
                ++pos;
                break;
            }
            const QStringView word = ReadIdent();
            if (!SameWord(word, QLatin1StringView("item")))
                Fail(AtEnd() ? QStringLiteral("'>' expected") : QStringLiteral("'item' expected"));
            TTextCollectionItem &item = v.Collection.emplace_back();
            item.Line = line;
            // An item has no name; errors inside it name its place: Obj.Items[2].Caption.
            objectName = outerObject + u'.' + outerProperty + u'[' + QString::number(v.Collection.size() - 1) + u']';
            for (;;) {
                propertyName.clear();
                SkipBlanks();
                if (AtEnd())
                    Fail(QStringLiteral("'end' expected"));
                const int wordLine = line;
                const QStringView name = ReadIdent();
                if (name.isEmpty())
                    Fail(QStringLiteral("Property name expected"));
                const bool assignment = EqualsFollows();
                // Items hold properties only. A nested "object" block is not recognised here and
                // ends in the error about the missing "=".
                if (!assignment && SameWord(name, QLatin1StringView("end")))
                    break;
                TTextProperty &prop = item.Properties.emplace_back();
                prop.Name = Intern(name);
                prop.Line = wordLine;
                propertyName = prop.Name;
                if (!assignment)
                    Fail(QStringLiteral("'=' expected"));
                ++pos;
                ParseValue(depth + 1, prop.Value);
            }
            // Put back after each item, so that the next one starts from the same path and does
            // not add to that of the last.
            objectName = outerObject;
            propertyName = outerProperty;
        }
    }

    void ParseBinary(TTextValue &v)
    {
        v.Kind = TTextValueKind::Binary;
        ++pos;
        for (;;) {
            SkipBlanks();
            if (Peek() == u'}') {
                ++pos;
                return;
            }
            // The two digits of a byte must touch, while blanks may stand between bytes: "00 FF"
            // is two bytes, "0 0" is an error. At the end of the text both are -1, so an unclosed
            // block fails here.
            const int hi = HexDigit(Peek());
            const int lo = pos + 1 < s.size() ? HexDigit(s[pos + 1]) : -1;
            if (hi < 0 || lo < 0)
                Fail(QStringLiteral("Invalid binary value"));
            v.Binary.append(char((hi << 4) | lo));
            pos += 2;
        }
    }

    // Property paths, class names, enumeration members and many numbers repeat through a text:
    // each spelling is allocated once and shared by every line that has it.
    QString Intern(QStringView text)
    {
        if (auto it = interned.constFind(text); it != interned.constEnd())
            return *it;
        // The key is the view passed in, so only slices of s may come here; a view of a temporary
        // string would dangle in the table.
        return *interned.insert(text, text.toString());
    }

    // Not owned: the text has to outlive the parser. The finished tree holds strings of its own
    // and does not need it.
    QStringView s;
    QHash<QStringView, QString> interned; // keys point into s
    std::vector<TTextProperty> lines;     // the lines of the objects being read, innermost last
    qsizetype pos = 0;
    // Counted in SkipBlanks alone, so code that moves the position over a line break in another
    // way has to adjust it too.
    int line = 1;
    QString objectName;
    QString propertyName;
};

} // namespace

TTextObject TextParser::Parse(QStringView Text)
{
    // A new parser for each call, so nothing carries over from one text to the next. On an error
    // the exception leaves and no partial tree is returned.
    return Parser(Text).ParseRoot();
}
