/*
 * Turns the text of a Pascal script into a vector of tokens in a single pass, and supplies
 * printable names for token kinds. The scan loop alternates between skipping blanks and comments
 * and reading one token, until the text runs out. Both steps move one cursor, index plus line,
 * which is inherited from the scanner base and also feeds the positions in error messages. A
 * single keyword table serves two directions: upper-cased text to kind while scanning, and kind to
 * text when a message has to name a keyword.
 */
#include "PascalLexer.h"
#include "ScriptScanner.h"
#include <QHash>

namespace {

// Keys are upper case because look-ups use the upper-cased identifier. Words such as FORWARD,
// RECORD, ON, BREAK and EXIT are deliberately absent from the map: they arrive as plain
// identifiers and the parser recognises them by text where they matter. The map is built once, on
// the first call.
const QHash<QString, TPasTok> &Keywords()
{
    static const QHash<QString, TPasTok> map = {
        {QStringLiteral("AND"), TPasTok::And}, {QStringLiteral("ARRAY"), TPasTok::Array},
        {QStringLiteral("BEGIN"), TPasTok::Begin}, {QStringLiteral("CASE"), TPasTok::Case},
        {QStringLiteral("CONST"), TPasTok::Const}, {QStringLiteral("DIV"), TPasTok::Div},
        {QStringLiteral("DO"), TPasTok::Do}, {QStringLiteral("DOWNTO"), TPasTok::Downto},
        {QStringLiteral("ELSE"), TPasTok::Else}, {QStringLiteral("END"), TPasTok::End},
        {QStringLiteral("EXCEPT"), TPasTok::Except}, {QStringLiteral("FINALLY"), TPasTok::Finally},
        {QStringLiteral("FOR"), TPasTok::For}, {QStringLiteral("FUNCTION"), TPasTok::Function},
        {QStringLiteral("IF"), TPasTok::If}, {QStringLiteral("IN"), TPasTok::In},
        {QStringLiteral("IS"), TPasTok::Is}, {QStringLiteral("MOD"), TPasTok::Mod},
        {QStringLiteral("NIL"), TPasTok::Nil}, {QStringLiteral("NOT"), TPasTok::Not},
        {QStringLiteral("OF"), TPasTok::Of}, {QStringLiteral("OR"), TPasTok::Or},
        {QStringLiteral("PROCEDURE"), TPasTok::Procedure}, {QStringLiteral("PROGRAM"), TPasTok::Program},
        {QStringLiteral("RAISE"), TPasTok::Raise}, {QStringLiteral("REPEAT"), TPasTok::Repeat},
        {QStringLiteral("SHL"), TPasTok::Shl}, {QStringLiteral("SHR"), TPasTok::Shr},
        {QStringLiteral("THEN"), TPasTok::Then}, {QStringLiteral("TO"), TPasTok::To},
        {QStringLiteral("TRY"), TPasTok::Try}, {QStringLiteral("TYPE"), TPasTok::Type},
        {QStringLiteral("UNTIL"), TPasTok::Until}, {QStringLiteral("USES"), TPasTok::Uses},
        {QStringLiteral("VAR"), TPasTok::Var}, {QStringLiteral("WHILE"), TPasTok::While},
        {QStringLiteral("WITH"), TPasTok::With}, {QStringLiteral("XOR"), TPasTok::Xor},
        {QStringLiteral("OUT"), TPasTok::Out},
    };
    return map;
}

bool IsIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

class Lexer : TScriptScanner
{
public:
    explicit Lexer(const QString &src) : TScriptScanner(src) {}

    std::vector<TPasToken> Run()
    {
        std::vector<TPasToken> out;
        for (;;) {
            SkipBlanks();
            TPasToken t;
            // The position is taken after the blanks and before Next moves the cursor, so it marks
            // the first character of the token.
            t.Line = line;
            t.Col = Col();
            // The default Kind is Eof, so t needs no further filling. Because it is pushed even
            // for empty text, the result holds at least one token, and the parser depends on that.
            if (i >= n) {
                out.push_back(t);
                return out;
            }
            Next(t);
            out.push_back(std::move(t));
        }
    }

private:
    void SkipBlanks()
    {
        while (i < n) {
            const QChar c = s[i];
            if (c.isSpace()) {
                // Line ends count as blanks and go through Advance. A bare ++i is used only for
                // characters that cannot be a line end.
                Advance();
            } else if (c == QLatin1Char('/') && At(i + 1) == QLatin1Char('/')) {
                // Stops in front of the line end, which the next round takes as a blank.
                while (i < n && s[i] != QLatin1Char('\r') && s[i] != QLatin1Char('\n'))
                    ++i;
            } else if (c == QLatin1Char('{')) {
                // The start is remembered so that a missing end is reported where the comment
                // opens, not at the end of the text.
                const int l = line, col = Col();
                while (i < n && s[i] != QLatin1Char('}'))
                    Advance();
                if (i >= n)
                    Fail(QStringLiteral("Unterminated comment"), l, col);
                // Comments do not nest: in "{ a { b } c" the comment ends at the first closing
                // brace and c is read as a token.
                ++i;
            } else if (c == QLatin1Char('(') && At(i + 1) == QLatin1Char('*')) {
                const int l = line, col = Col();
                // Both opening characters are skipped before the search, so the star in "(*)"
                // cannot also serve as the start of the closing pair.
                i += 2;
                while (i < n && !(s[i] == QLatin1Char('*') && At(i + 1) == QLatin1Char(')')))
                    Advance();
                if (i >= n)
                    Fail(QStringLiteral("Unterminated comment"), l, col);
                i += 2;
            } else {
                return;
            }
        }
    }

    // Expects i < n and a cursor that stands on neither a blank nor a comment. The first character
    // selects the branch, and each branch either consumes input or raises an error, so Run cannot
    // loop without progress.
    void Next(TPasToken &t)
    {
        const QChar c = s[i];
        if (IsIdentStart(c)) {
            t.Text = Identifier(IsIdentChar);
            t.Upper = t.Text.toUpper();
            // Keywords keep Text and Upper as well; a word that is not in the table falls back to
            // Ident.
            t.Kind = Keywords().value(t.Upper, TPasTok::Ident);
            return;
        }
        // A '$' with no hex digit behind it is not a number and ends up as an illegal character
        // below.
        if (c == QLatin1Char('$') && IsHex(At(i + 1))) {
            t.Kind = TPasTok::Int;
            t.Int = Hex(1, nullptr, t.Line, t.Col);
            return;
        }
        if (c.isDigit()) {
            const TNumber number = Decimal(IsIdentStart, t.Line, t.Col);
            // Both values are copied, but Kind tells which of the two counts.
            t.Kind = number.IsFloat ? TPasTok::Float : TPasTok::Int;
            t.Int = number.Int;
            t.Float = number.Float;
            return;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
            String(t);
            return;
        }
        // Two-character operators are tried before their one-character beginnings; otherwise ":="
        // would come out as Colon followed by Eq.
        const QChar d = At(i + 1);
        auto two = [&](TPasTok k) { t.Kind = k; i += 2; };
        auto one = [&](TPasTok k) { t.Kind = k; i += 1; };
        switch (c.unicode()) {
        case ':': d == QLatin1Char('=') ? two(TPasTok::Assign) : one(TPasTok::Colon); return;
        case '<':
            if (d == QLatin1Char('>')) two(TPasTok::Ne);
            else if (d == QLatin1Char('=')) two(TPasTok::Le);
            else one(TPasTok::Lt);
            return;
        case '>': d == QLatin1Char('=') ? two(TPasTok::Ge) : one(TPasTok::Gt); return;
        case '.': d == QLatin1Char('.') ? two(TPasTok::DotDot) : one(TPasTok::Dot); return;
        case '+': one(TPasTok::Plus); return;
        case '-': one(TPasTok::Minus); return;
        case '*': one(TPasTok::Star); return;
        case '/': one(TPasTok::Slash); return;
        case '=': one(TPasTok::Eq); return;
        case '(': one(TPasTok::LParen); return;
        case ')': one(TPasTok::RParen); return;
        case '[': one(TPasTok::LBrack); return;
        case ']': one(TPasTok::RBrack); return;
        case ',': one(TPasTok::Comma); return;
        case ';': one(TPasTok::Semi); return;
        case '^': one(TPasTok::Caret); return;
        case '@': one(TPasTok::At); return;
        default: break;
        }
        Fail(QStringLiteral("Illegal character '%1'").arg(c), t.Line, t.Col);
    }

    // A run of quoted parts and #nn character codes forms one string constant.
    void String(TPasToken &t)
    {
        t.Kind = TPasTok::Str;
        // For example 'a'#13#10'b' gives one token with four characters. Any other character, a
        // blank included, ends the constant, so 'a' 'b' are two tokens.
        for (;;) {
            if (At(i) == QLatin1Char('\'')) {
                t.Text += Quoted(QLatin1Char('\''), TQuoting::Doubled, t.Line, t.Col);
            } else if (At(i) == QLatin1Char('#')) {
                ++i;
                // Here start is the index just behind '#'. In the hex form that is the '$', hence
                // the offset of one: for #$0D the slice is "0D" and the code is 13.
                const int start = i;
                bool ok = false;
                uint code = 0;
                if (At(i) == QLatin1Char('$')) {
                    ++i;
                    while (i < n && IsHex(s[i]))
                        ++i;
                    code = s.mid(start + 1, i - start - 1).toUInt(&ok, 16);
                } else {
                    while (i < n && s[i].isDigit())
                        ++i;
                    code = s.mid(start, i - start).toUInt(&ok, 10);
                }
                // A '#' without digits leaves an empty slice, for which toUInt clears ok, as it
                // does for a number too large for uint. 0x10FFFF is the last Unicode code point.
                if (!ok || code > 0x10FFFF)
                    Fail(QStringLiteral("Invalid character code"), t.Line, t.Col);
                // Code points above 0xFFFF take two UTF-16 units, so the conversion goes through
                // fromUcs4 and not through a single QChar.
                t.Text += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
            } else {
                return;
            }
        }
    }
};

} // namespace

std::vector<TPasToken> PascalTokenize(const QString &Source) { return Lexer(Source).Run(); }

// The names are worded to fit into the parser's messages, for example "';' expected but 'end'
// found".
QString PascalTokenName(TPasTok Kind)
{
    switch (Kind) {
    case TPasTok::Eof: return QStringLiteral("end of file");
    case TPasTok::Ident: return QStringLiteral("identifier");
    case TPasTok::Int: return QStringLiteral("integer constant");
    case TPasTok::Float: return QStringLiteral("real constant");
    case TPasTok::Str: return QStringLiteral("string constant");
    case TPasTok::Plus: return QStringLiteral("'+'");
    case TPasTok::Minus: return QStringLiteral("'-'");
    case TPasTok::Star: return QStringLiteral("'*'");
    case TPasTok::Slash: return QStringLiteral("'/'");
    case TPasTok::Assign: return QStringLiteral("':='");
    case TPasTok::Eq: return QStringLiteral("'='");
    case TPasTok::Ne: return QStringLiteral("'<>'");
    case TPasTok::Lt: return QStringLiteral("'<'");
    case TPasTok::Gt: return QStringLiteral("'>'");
    case TPasTok::Le: return QStringLiteral("'<='");
    case TPasTok::Ge: return QStringLiteral("'>='");
    case TPasTok::LParen: return QStringLiteral("'('");
    case TPasTok::RParen: return QStringLiteral("')'");
    case TPasTok::LBrack: return QStringLiteral("'['");
    case TPasTok::RBrack: return QStringLiteral("']'");
    case TPasTok::Comma: return QStringLiteral("','");
    case TPasTok::Semi: return QStringLiteral("';'");
    case TPasTok::Colon: return QStringLiteral("':'");
    case TPasTok::Dot: return QStringLiteral("'.'");
    case TPasTok::DotDot: return QStringLiteral("'..'");
    case TPasTok::Caret: return QStringLiteral("'^'");
    case TPasTok::At: return QStringLiteral("'@'");
    default: break;
    }
    // Keywords have no case above and are found by walking the table by value. Each kind occurs
    // there once, so the unordered walk gives a definite answer.
    for (auto it = Keywords().cbegin(); it != Keywords().cend(); ++it)
        if (it.value() == Kind)
            return QLatin1Char('\'') + it.key().toLower() + QLatin1Char('\'');
    return QStringLiteral("token");
}
