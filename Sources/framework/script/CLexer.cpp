#include "CLexer.h"
#include "ScriptError.h"

namespace {

bool IsIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$'); }
bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }
bool IsHex(QChar c)
{
    return c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Longest first.
const char *const kPunctuation[] = {
    "===", "!==", "<<=", ">>=", "==", "!=", "<=", ">=", "&&", "||", "++", "--", "+=", "-=", "*=", "/=",
    "%=", "&=", "|=", "^=", "<<", ">>", "->", "::", "=>", "+", "-", "*", "/", "%", "<", ">", "=", "!",
    "&", "|", "^", "~", "?", ":", ";", ",", ".", "(", ")", "[", "]", "{", "}", "#", "@", "\\",
};

class Lexer
{
public:
    explicit Lexer(const QString &src) : s(src), n(int(src.size())) {}

    std::vector<TScriptToken> Run()
    {
        std::vector<TScriptToken> out;
        for (;;) {
            const bool lineBefore = SkipBlanks();
            TScriptToken t;
            t.Line = line;
            t.Col = i - lineStart + 1;
            t.LineBefore = lineBefore || out.empty();
            if (i >= n) {
                out.push_back(t);
                return out;
            }
            Next(t);
            out.push_back(std::move(t));
        }
    }

private:
    [[noreturn]] static void Fail(const QString &msg, int l, int c)
    {
        throw EScriptError(msg, QStringLiteral("Exception"), l, c);
    }

    QChar At(int k) const { return k < n ? s[k] : QChar(); }

    // One character; CR, LF and CR LF each end one line. True at a line end.
    bool Advance()
    {
        const QChar c = s[i++];
        if (c == QLatin1Char('\r')) {
            if (At(i) == QLatin1Char('\n'))
                ++i;
        } else if (c != QLatin1Char('\n')) {
            return false;
        }
        ++line;
        lineStart = i;
        return true;
    }

    bool SkipBlanks()
    {
        bool lineEnd = false;
        while (i < n) {
            const QChar c = s[i];
            if (c.isSpace()) {
                lineEnd |= Advance();
            } else if (c == QLatin1Char('/') && At(i + 1) == QLatin1Char('/')) {
                while (i < n && s[i] != QLatin1Char('\r') && s[i] != QLatin1Char('\n'))
                    ++i;
            } else if (c == QLatin1Char('/') && At(i + 1) == QLatin1Char('*')) {
                const int l = line, col = i - lineStart + 1;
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
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            String(t, c);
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
        if (s[i] == QLatin1Char('0') && (At(i + 1) == QLatin1Char('x') || At(i + 1) == QLatin1Char('X'))) {
            i += 2;
            const int digits = i;
            while (i < n && IsHex(s[i]))
                ++i;
            if (i == digits || (i < n && IsIdentChar(s[i])))
                Fail(QStringLiteral("Syntax error in number"), t.Line, t.Col);
            if (i - digits > 16)
                Fail(QStringLiteral("Integer constant too large"), t.Line, t.Col);
            t.K = TScriptToken::IntLit;
            t.Int = qint64(s.mid(digits, i - digits).toULongLong(nullptr, 16));
            return;
        }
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

    void String(TScriptToken &t, QChar quote)
    {
        t.K = TScriptToken::StrLit;
        ++i;
        for (;;) {
            if (i >= n || s[i] == QLatin1Char('\r') || s[i] == QLatin1Char('\n'))
                Fail(QStringLiteral("Unterminated string"), t.Line, t.Col);
            const QChar c = s[i++];
            if (c == quote)
                return;
            if (c != QLatin1Char('\\')) {
                t.Text += c;
                continue;
            }
            if (i >= n)
                Fail(QStringLiteral("Unterminated string"), t.Line, t.Col);
            const QChar e = s[i++];
            switch (e.unicode()) {
            case 'n': t.Text += QLatin1Char('\n'); break;
            case 'r': t.Text += QLatin1Char('\r'); break;
            case 't': t.Text += QLatin1Char('\t'); break;
            case '0': t.Text += QChar(0); break;
            case 'x':
            case 'u': {
                const int want = e == QLatin1Char('x') ? 2 : 4;
                const int start = i;
                while (i < n && i - start < want && IsHex(s[i]))
                    ++i;
                if (i - start != want)
                    Fail(QStringLiteral("Invalid escape sequence"), line, start - lineStart - 1);
                t.Text += QChar(char16_t(s.mid(start, want).toUShort(nullptr, 16)));
                break;
            }
            case '\\':
            case '\'':
            case '"': t.Text += e; break;
            default: Fail(QStringLiteral("Invalid escape sequence '\\%1'").arg(e), line, i - lineStart - 1);
            }
        }
    }

    const QString &s;
    const int n;
    int i = 0;
    int line = 1;
    int lineStart = 0;
};

} // namespace

std::vector<TScriptToken> CTokenize(const QString &Source) { return Lexer(Source).Run(); }
