#include "BasicLexer.h"
#include "ScriptError.h"

namespace {

bool IsIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
bool IsHex(QChar c)
{
    return c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}
bool IsLineEnd(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

const char *const kPunctuation[] = {"<>", "<=", ">=", "=", "<", ">", "+", "-", "*", "/", "\\", "^",
                                    "&", "(", ")", ",", ".", "[", "]", "{", "}", "#", "?", "!", ";"};

class Lexer
{
public:
    explicit Lexer(const QString &src) : s(src), n(int(src.size())) {}

    std::vector<TScriptToken> Run()
    {
        std::vector<TScriptToken> out;
        for (;;) {
            SkipBlanks();
            TScriptToken t;
            t.Line = line;
            t.Col = i - lineStart + 1;
            if (i >= n) {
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
            Next(t);
            // `Rem` opens a comment where a statement starts.
            if (t.K == TScriptToken::Ident && t.Upper == QLatin1String("REM")
                && (out.empty() || out.back().K == TScriptToken::LineEnd)) {
                SkipToLineEnd();
                continue;
            }
            out.push_back(std::move(t));
        }
    }

private:
    [[noreturn]] static void Fail(const QString &msg, int l, int c)
    {
        throw EScriptError(msg, QStringLiteral("Exception"), l, c);
    }

    static TScriptToken LineEndToken(int line, int col, const QString &text)
    {
        TScriptToken t;
        t.K = TScriptToken::LineEnd;
        t.Line = line;
        t.Col = col;
        t.Text = text;
        return t;
    }

    QChar At(int k) const { return k < n ? s[k] : QChar(); }

    void Advance()
    {
        const QChar c = s[i++];
        if (c == QLatin1Char('\r')) {
            if (At(i) == QLatin1Char('\n'))
                ++i;
        } else if (c != QLatin1Char('\n')) {
            return;
        }
        ++line;
        lineStart = i;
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
            if (c == QLatin1Char('_') && (i == 0 || s[i - 1].isSpace()) && !IsIdentChar(At(i + 1))) {
                int j = i + 1;
                while (j < n && s[j].isSpace() && !IsLineEnd(s[j]))
                    ++j;
                if (j >= n || IsLineEnd(s[j])) {
                    i = j;
                    if (i < n)
                        Advance();
                    continue;
                }
            }
            return;
        }
    }

    void Next(TScriptToken &t)
    {
        const QChar c = s[i];
        if (IsIdentStart(c)) {
            const int start = i;
            while (i < n && IsIdentChar(s[i]))
                ++i;
            t.K = TScriptToken::Ident;
            t.Text = s.mid(start, i - start);
            t.Upper = t.Text.toUpper();
            return;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && At(i + 1).isDigit())) {
            Number(t);
            return;
        }
        if (c == QLatin1Char('&') && (At(i + 1) == QLatin1Char('H') || At(i + 1) == QLatin1Char('h')) && IsHex(At(i + 2))) {
            i += 2;
            const int digits = i;
            while (i < n && IsHex(s[i]))
                ++i;
            if (i < n && IsIdentChar(s[i]))
                Fail(QStringLiteral("Syntax error in number"), t.Line, t.Col);
            if (i - digits > 16)
                Fail(QStringLiteral("Integer constant too large"), t.Line, t.Col);
            t.K = TScriptToken::IntLit;
            t.Int = qint64(s.mid(digits, i - digits).toULongLong(nullptr, 16));
            return;
        }
        if (c == QLatin1Char('"')) {
            String(t);
            return;
        }
        for (const char *p : kPunctuation) {
            const QLatin1String punct(p);
            if (QStringView(s).mid(i).startsWith(punct)) {
                t.K = TScriptToken::Punct;
                t.Text = punct;
                i += int(punct.size());
                return;
            }
        }
        Fail(QStringLiteral("Illegal character '%1'").arg(c), t.Line, t.Col);
    }

    void Number(TScriptToken &t)
    {
        const int start = i;
        while (i < n && s[i].isDigit())
            ++i;
        bool isFloat = false;
        if (At(i) == QLatin1Char('.') && At(i + 1).isDigit()) {
            isFloat = true;
            ++i;
            while (i < n && s[i].isDigit())
                ++i;
        }
        if ((At(i) == QLatin1Char('e') || At(i) == QLatin1Char('E'))
            && (At(i + 1).isDigit() || ((At(i + 1) == QLatin1Char('+') || At(i + 1) == QLatin1Char('-')) && At(i + 2).isDigit()))) {
            isFloat = true;
            i += 2;
            while (i < n && s[i].isDigit())
                ++i;
        }
        if (i < n && IsIdentChar(s[i]))
            Fail(QStringLiteral("Syntax error in number"), t.Line, t.Col);
        const QString text = s.mid(start, i - start);
        bool ok = false;
        if (!isFloat) {
            t.Int = text.toLongLong(&ok);
            if (ok) {
                t.K = TScriptToken::IntLit;
                return;
            }
        }
        t.K = TScriptToken::FloatLit;
        t.Float = text.toDouble(&ok);
        if (!ok)
            Fail(QStringLiteral("Syntax error in number"), t.Line, t.Col);
    }

    // "…" with "" for a quote inside.
    void String(TScriptToken &t)
    {
        t.K = TScriptToken::StrLit;
        ++i;
        for (;;) {
            if (i >= n || IsLineEnd(s[i]))
                Fail(QStringLiteral("Unterminated string"), t.Line, t.Col);
            if (s[i] == QLatin1Char('"')) {
                if (At(i + 1) == QLatin1Char('"')) {
                    t.Text += QLatin1Char('"');
                    i += 2;
                    continue;
                }
                ++i;
                return;
            }
            t.Text += s[i++];
        }
    }

    const QString &s;
    const int n;
    int i = 0;
    int line = 1;
    int lineStart = 0;
};

} // namespace

std::vector<TScriptToken> BasicTokenize(const QString &Source) { return Lexer(Source).Run(); }
