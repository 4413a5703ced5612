#pragma once
// What the lexers of the four syntaxes scan alike: a cursor over the source that counts CR, LF and
// CR LF each as one line end, and numbers, identifiers, punctuation and quoted strings by rules that
// each syntax gives as parameters. A lexer derives from it and keeps only what its syntax alone has
// (comments, blanks, keywords, Pascal's #nn codes, Basic's line tokens).
//
// Errors are EScriptError with the line and column given, in the texts "Syntax error in number",
// "Integer constant too large", "Unterminated string", "Invalid escape sequence" and
// "Illegal character 'c'". Not thread-safe; one scanner per source.
#include "ScriptToken.h"
#include <QString>
#include <span>

class TScriptScanner
{
public:
    using TCharTest = bool (*)(QChar);

    // A number as scanned: an integer when it has neither fraction nor exponent and fits 64 bits,
    // otherwise a float.
    struct TNumber
    {
        bool IsFloat = false;
        qint64 Int = 0;
        double Float = 0;
    };

    // How a string's closing quote is written inside it: doubled ('it''s', "a""b"), or after a
    // backslash, which also introduces \n \r \t \0 \xHH \uHHHH \\ \' \".
    enum class TQuoting { Doubled, Backslash };

    // What the token syntaxes (C-like and Basic) scan differently: which characters make names, the
    // length of a hex prefix standing at a position (0 for none), which characters open a string and
    // how it quotes, and the punctuation, longest entries first.
    struct TTokenRules
    {
        TCharTest IdentStart;
        TCharTest IdentChar;
        int (*HexPrefix)(const QString &Source, int Pos);
        TCharTest OpensString;
        TQuoting Quoting;
        std::span<const char *const> Punctuation;
    };

    [[noreturn]] static void Fail(const QString &Message, int Line, int Col);
    static bool IsHex(QChar c);

protected:
    explicit TScriptScanner(const QString &Source) : s(Source), n(int(Source.size())) {}

    QChar At(int k) const { return k < n ? s[k] : QChar(); }
    int Col() const { return i - lineStart + 1; }

    // Moves over one character; true when it ended a line.
    bool Advance();

    // The identifier that starts here: its first character was tested by the caller.
    QString Identifier(TCharTest IdentChar);

    // Digits, an optional fraction (a dot followed by a digit) and an optional exponent. A character
    // for which NotAfter is true right after it is "Syntax error in number" at Line:Col.
    TNumber Decimal(TCharTest NotAfter, int Line, int Col);

    // The hex digits after a prefix of PrefixLength characters. With NotAfter, a character it
    // accepts right after the digits, or no digit at all, is "Syntax error in number"; more than 16
    // digits are "Integer constant too large".
    qint64 Hex(int PrefixLength, TCharTest NotAfter, int Line, int Col);

    // The string whose opening Quote is here, up to its closing quote; "Unterminated string" at
    // Line:Col when a line or the source ends first.
    QString Quoted(QChar Quote, TQuoting Rule, int Line, int Col);

    // The name, number, string or punctuation that starts here, by Rules, into T (whose position is
    // set); "Illegal character 'c'" when nothing does.
    void ScanToken(TScriptToken &T, const TTokenRules &Rules);

    // The longest entry of Table (longest entries first) that stands here, moved over; empty when
    // none does.
    QLatin1String Punctuation(std::span<const char *const> Table);

    const QString &s;
    const int n;
    int i = 0;
    int line = 1;
    int lineStart = 0;

private:
    void Escape(QString &Text);
};
