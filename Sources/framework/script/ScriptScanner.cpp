/*
 * Cuts script source into names, numbers, strings and punctuation with one cursor, i, that moves
 * past whatever has been accepted. ScanToken picks the helper from the character at the cursor and
 * the syntax's rules, then stores the result in a token whose Line and Col the caller has already
 * set. Advance is what updates line and lineStart here; the other methods count no line ends.
 * Errors leave as exceptions through Fail, with the cursor staying where scanning stopped. The
 * source is held by reference, so it must outlive the scanner.
 */
#include "ScriptScanner.h"
#include "ScriptError.h"

void TScriptScanner::Fail(const QString &Message, int Line, int Col)
{
    throw EScriptError(Message, QStringLiteral("Exception"), Line, Col);
}

bool TScriptScanner::IsHex(QChar c)
{
    return c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

bool TScriptScanner::Advance()
{
    // Reads without a bounds check, so the caller must make sure that i < n.
    const QChar c = s[i++];
    if (c == QLatin1Char('\r')) {
        // Taking the LF together with its CR keeps the count right: in "a\r\nb" with i = 1, i
        // becomes 3, line goes up by one, and b is at column 1.
        if (At(i) == QLatin1Char('\n'))
            ++i;
    } else if (c != QLatin1Char('\n')) {
        return false;
    }
    ++line;
    lineStart = i;
    return true;
}

QString TScriptScanner::Identifier(TCharTest IdentChar)
{
    const int start = i;
    while (i < n && IdentChar(s[i]))
        ++i;
    return s.mid(start, i - start);
}

TScriptScanner::TNumber TScriptScanner::Decimal(TCharTest NotAfter, int Line, int Col)
{
    const int start = i;
    while (i < n && s[i].isDigit())
        ++i;
    bool isFloat = false;
    // A dot counts as a fraction only when a digit follows, so in "1..5" the number ends after 1
    // and the dots remain for punctuation.
    if (At(i) == QLatin1Char('.') && At(i + 1).isDigit()) {
        isFloat = true;
        ++i;
        while (i < n && s[i].isDigit())
            ++i;
    }
    // Looks ahead for a digit before taking the exponent. In "2e+" nothing is consumed past the 2,
    // and the e is left for the NotAfter test.
    if ((At(i) == QLatin1Char('e') || At(i) == QLatin1Char('E'))
        && (At(i + 1).isDigit() || ((At(i + 1) == QLatin1Char('+') || At(i + 1) == QLatin1Char('-')) && At(i + 2).isDigit()))) {
        isFloat = true;
        // Skips the e together with the sign or first digit; the condition above has already
        // proved that a digit is among what was seen.
        i += 2;
        while (i < n && s[i].isDigit())
            ++i;
    }
    if (i < n && NotAfter(s[i]))
        Fail(QStringLiteral("Syntax error in number"), Line, Col);
    const QString text = s.mid(start, i - start);
    TNumber number;
    bool ok = false;
    // An integer too big for qint64 falls through to the float conversion: 9223372036854775807
    // stays an integer, 9223372036854775808 becomes a float.
    if (!isFloat) {
        number.Int = text.toLongLong(&ok);
        if (ok)
            return number;
    }
    number.IsFloat = true;
    number.Float = text.toDouble(&ok);
    if (!ok)
        Fail(QStringLiteral("Syntax error in number"), Line, Col);
    return number;
}

qint64 TScriptScanner::Hex(int PrefixLength, TCharTest NotAfter, int Line, int Col)
{
    i += PrefixLength;
    const int digits = i;
    while (i < n && IsHex(s[i]))
        ++i;
    // With a null NotAfter, a prefix without digits is accepted and gives 0.
    if (NotAfter && (i == digits || (i < n && NotAfter(s[i]))))
        Fail(QStringLiteral("Syntax error in number"), Line, Col);
    // The limit counts digits, leading zeros included, and keeps the value within 64 bits.
    if (i - digits > 16)
        Fail(QStringLiteral("Integer constant too large"), Line, Col);
    // Converted as unsigned first, so all 64 bits can be used: FFFFFFFFFFFFFFFF gives -1.
    return qint64(s.mid(digits, i - digits).toULongLong(nullptr, 16));
}

QString TScriptScanner::Quoted(QChar Quote, TQuoting Rule, int Line, int Col)
{
    QString text;
    ++i;
    for (;;) {
        if (i >= n || s[i] == QLatin1Char('\r') || s[i] == QLatin1Char('\n'))
            Fail(QStringLiteral("Unterminated string"), Line, Col);
        const QChar c = s[i++];
        if (c == Quote) {
            // In 'it''s' the second quote is followed by another, so one quote is added and
            // scanning goes on; the last quote has no twin and ends the string.
            if (Rule == TQuoting::Doubled && At(i) == Quote) {
                text += Quote;
                ++i;
                continue;
            }
            return text;
        }
        if (Rule == TQuoting::Backslash && c == QLatin1Char('\\')) {
            // Escape reads its character unchecked, so a backslash that ends the source has to be
            // caught here.
            if (i >= n)
                Fail(QStringLiteral("Unterminated string"), Line, Col);
            Escape(text);
            continue;
        }
        text += c;
    }
}

// The character after a backslash; errors name the backslash's column.
void TScriptScanner::Escape(QString &Text)
{
    const QChar e = s[i++];
    switch (e.unicode()) {
    case 'n': Text += QLatin1Char('\n'); return;
    case 'r': Text += QLatin1Char('\r'); return;
    case 't': Text += QLatin1Char('\t'); return;
    case '0': Text += QChar(0); return;
    case 'x':
    case 'u': {
        // Takes exactly two or four digits and leaves the rest as text: \x414 gives A followed by
        // 4.
        const int want = e == QLatin1Char('x') ? 2 : 4;
        const int start = i;
        while (i < n && i - start < want && IsHex(s[i]))
            ++i;
        // start is two places past the backslash, so its 1-based column is start - lineStart - 1.
        if (i - start != want)
            Fail(QStringLiteral("Invalid escape sequence"), line, start - lineStart - 1);
        Text += QChar(char16_t(s.mid(start, want).toUShort(nullptr, 16)));
        return;
    }
    case '\\':
    case '\'':
    case '"': Text += e; return;
    default: Fail(QStringLiteral("Invalid escape sequence '\\%1'").arg(e), line, i - lineStart - 1);
    }
}

// Needs i < n. The order of the tests matters: a hex prefix such as 0x begins with a digit and
// must be tried before Decimal, and .5 must be seen as a number before the dot can match as
// punctuation.
void TScriptScanner::ScanToken(TScriptToken &T, const TTokenRules &Rules)
{
    const QChar c = s[i];
    if (Rules.IdentStart(c)) {
        T.K = TScriptToken::Ident;
        T.Text = Identifier(Rules.IdentChar);
        T.Upper = T.Text.toUpper();
        return;
    }
    if (const int prefix = Rules.HexPrefix(s, i)) {
        T.K = TScriptToken::IntLit;
        T.Int = Hex(prefix, Rules.IdentChar, T.Line, T.Col);
        return;
    }
    if (c.isDigit() || (c == QLatin1Char('.') && At(i + 1).isDigit())) {
        const TNumber number = Decimal(Rules.IdentChar, T.Line, T.Col);
        T.K = number.IsFloat ? TScriptToken::FloatLit : TScriptToken::IntLit;
        T.Int = number.Int;
        T.Float = number.Float;
        return;
    }
    if (Rules.OpensString(c)) {
        T.K = TScriptToken::StrLit;
        T.Text = Quoted(c, Rules.Quoting, T.Line, T.Col);
        return;
    }
    const QLatin1String punct = Punctuation(Rules.Punctuation);
    if (punct.isEmpty())
        Fail(QStringLiteral("Illegal character '%1'").arg(c), T.Line, T.Col);
    T.K = TScriptToken::Punct;
    T.Text = punct;
}

QLatin1String TScriptScanner::Punctuation(std::span<const char *const> Table)
{
    // The first match wins, which is why longer entries must come first: with "<" ahead of "<=",
    // the latter would be split in two.
    for (const char *p : Table) {
        const QLatin1String punct(p);
        if (QStringView(s).mid(i).startsWith(punct)) {
            i += int(punct.size());
            // The result points into the table's own characters; ScanToken copies them into the
            // token's text.
            return punct;
        }
    }
    return QLatin1String();
}
