/*
 * Turns C-style script source into a token list. The Run loop skips blanks and comments, stamps
 * the token's position, then has the inherited scanner read it under kRules, the table holding
 * this syntax's character tests and punctuation. Cursor and line state live in the base class, so
 * a Lexer serves one pass over one source.
 */
#include "CLexer.h"
#include "ScriptScanner.h"

namespace {

bool IsIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$'); }
bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Longest first.
const char *const kPunctuation[] = {
    "===", "!==", "<<=", ">>=", "==", "!=", "<=", ">=", "&&", "||", "++", "--", "+=", "-=", "*=", "/=",
    "%=", "&=", "|=", "^=", "<<", ">>", "->", "::", "=>", "+", "-", "*", "/", "%", "<", ">", "=", "!",
    "&", "|", "^", "~", "?", ":", ";", ",", ".", "(", ")", "[", "]", "{", "}", "#", "@", "\\",
};

// 0x or 0X.
int HexPrefix(const QString &s, int k)
{
    // Yields the prefix length: 2 for "0x1F", 0 for "01F" or a lone "0" at the end. s[k] is read
    // unchecked, so k must be a valid index.
    return s[k] == QLatin1Char('0') && k + 1 < s.size() && (s[k + 1] == QLatin1Char('x') || s[k + 1] == QLatin1Char('X')) ? 2 : 0;
}
bool OpensString(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); }

const TScriptScanner::TTokenRules kRules = {IsIdentStart, IsIdentChar, HexPrefix, OpensString,
                                            TScriptScanner::TQuoting::Backslash, kPunctuation};

class Lexer : TScriptScanner
{
public:
    explicit Lexer(const QString &src) : TScriptScanner(src) {}

    std::vector<TScriptToken> Run()
    {
        std::vector<TScriptToken> out;
        for (;;) {
            const bool lineBefore = SkipBlanks();
            TScriptToken t;
            t.Line = line;
            t.Col = Col();
            // The first token counts as starting a line even with no line break before it.
            t.LineBefore = lineBefore || out.empty();
            if (i >= n) {
                // The end token carries only a position and line flag, so even empty source gives
                // one token.
                out.push_back(t);
                return out;
            }
            ScanToken(t, kRules);
            out.push_back(std::move(t));
        }
    }

private:
    bool SkipBlanks()
    {
        bool lineEnd = false;
        while (i < n) {
            const QChar c = s[i];
            if (c.isSpace()) {
                lineEnd |= Advance();
            } else if (c == QLatin1Char('/') && At(i + 1) == QLatin1Char('/')) {
                // Stops at the line break, leaving it for the isSpace branch so that Advance
                // reports it.
                while (i < n && s[i] != QLatin1Char('\r') && s[i] != QLatin1Char('\n'))
                    ++i;
            } else if (c == QLatin1Char('/') && At(i + 1) == QLatin1Char('*')) {
                // Kept so the error points at the comment's opening rather than the end of the
                // source.
                const int l = line, col = Col();
                i += 2;
                while (i < n && !(s[i] == QLatin1Char('*') && At(i + 1) == QLatin1Char('/')))
                    lineEnd |= Advance();
                if (i >= n)
                    Fail(QStringLiteral("Unterminated comment"), l, col);
                i += 2;
            } else {
                break;
            }
        }
        return lineEnd;
    }
};

} // namespace

std::vector<TScriptToken> CTokenize(const QString &Source) { return Lexer(Source).Run(); }
