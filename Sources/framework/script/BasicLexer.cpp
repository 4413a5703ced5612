/*
 * Cuts Basic source into a list of tokens in one pass from front to back. Run skips blanks, deals
 * itself with whatever depends on line structure (line ends, ':' and comments) and hands the rest
 * to the inherited scanner together with kRules, the table of Basic's spelling rules. The position
 * `i` is shared with that scanner, so blanks must be skipped before a token's line and column are
 * noted.
 */
#include "BasicLexer.h"
#include "ScriptScanner.h"

namespace {

bool IsIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
bool IsLineEnd(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

const char *const kPunctuation[] = {"<>", "<=", ">=", "=", "<", ">", "+", "-", "*", "/", "\\", "^",
                                    "&", "(", ")", ",", ".", "[", "]", "{", "}", "#", "?", "!", ";"};

// &H or &h before a hex digit.
int HexPrefix(const QString &s, int k)
{
    // `&HFF` gives 2, the length of the prefix, while `&Hz` gives 0 and the & stays an operator.
    // The size test comes first so that s[k + 2] exists.
    return s[k] == QLatin1Char('&') && k + 2 < s.size() && (s[k + 1] == QLatin1Char('H') || s[k + 1] == QLatin1Char('h'))
            && TScriptScanner::IsHex(s[k + 2])
        ? 2
        : 0;
}
bool OpensString(QChar c) { return c == QLatin1Char('"'); }

const TScriptScanner::TTokenRules kRules = {IsIdentStart, IsIdentChar, HexPrefix, OpensString,
                                            TScriptScanner::TQuoting::Doubled, kPunctuation};

class Lexer : TScriptScanner
{
public:
    explicit Lexer(const QString &src) : TScriptScanner(src) {}

    std::vector<TScriptToken> Run()
    {
        std::vector<TScriptToken> out;
        for (;;) {
            SkipBlanks();
            TScriptToken t;
            t.Line = line;
            t.Col = Col();
            if (i >= n) {
                // `A=1` without a final newline still gets a LineEnd before the end token; empty
                // source yields the end token alone.
                if (!out.empty() && out.back().K != TScriptToken::LineEnd)
                    out.push_back(LineEndToken(t.Line, t.Col, QStringLiteral("\n")));
                out.push_back(t);
                return out;
            }
            const QChar c = s[i];
            if (IsLineEnd(c)) {
                Advance();
                out.push_back(LineEndToken(t.Line, t.Col, QStringLiteral("\n")));
                continue;
            }
            if (c == QLatin1Char(':')) {
                ++i;
                out.push_back(LineEndToken(t.Line, t.Col, QStringLiteral(":")));
                continue;
            }
            if (c == QLatin1Char('\'')) {
                SkipToLineEnd();
                continue;
            }
            ScanToken(t, kRules);
            // `Rem` opens a comment where a statement starts.
            if (t.K == TScriptToken::Ident && t.Upper == QLatin1String("REM")
                && (out.empty() || out.back().K == TScriptToken::LineEnd)) {
                // Just the word has been scanned so far, so an unpaired quote in the comment is
                // skipped as text.
                SkipToLineEnd();
                continue;
            }
            out.push_back(std::move(t));
        }
    }

private:
    static TScriptToken LineEndToken(int line, int col, const QString &text)
    {
        TScriptToken t;
        t.K = TScriptToken::LineEnd;
        t.Line = line;
        t.Col = col;
        t.Text = text;
        return t;
    }

    void SkipToLineEnd()
    {
        while (i < n && !IsLineEnd(s[i]))
            ++i;
    }

    // Blanks within a line, and a line continued by " _" at its end.
    void SkipBlanks()
    {
        while (i < n) {
            const QChar c = s[i];
            if (c.isSpace() && !IsLineEnd(c)) {
                ++i;
                continue;
            }
            // A blank before and no name character after are required, so `a_` and `_x` remain
            // names.
            if (c == QLatin1Char('_') && (i == 0 || s[i - 1].isSpace()) && !IsIdentChar(At(i + 1))) {
                int j = i + 1;
                while (j < n && s[j].isSpace() && !IsLineEnd(s[j]))
                    ++j;
                if (j >= n || IsLineEnd(s[j])) {
                    // Jumping past the line end here emits no LineEnd, which is what joins the two
                    // lines.
                    i = j;
                    if (i < n)
                        Advance();
                    continue;
                }
            }
            return;
        }
    }
};

} // namespace

std::vector<TScriptToken> BasicTokenize(const QString &Source) { return Lexer(Source).Run(); }
