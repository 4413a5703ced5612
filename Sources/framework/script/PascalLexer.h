#pragma once
// Tokens of the "PascalScript" syntax. Line ends may be CR, LF or CR LF; comments are //, { } and
// (* *); identifiers and keywords ignore case (the upper-cased text is kept for look-ups).
#include <QString>
#include <vector>

enum class TPasTok : unsigned char {
    Eof, Ident, Int, Float, Str,
    Plus, Minus, Star, Slash, Assign, Eq, Ne, Lt, Gt, Le, Ge,
    LParen, RParen, LBrack, RBrack, Comma, Semi, Colon, Dot, DotDot, Caret, At,
    // keywords
    And, Array, Begin, Case, Const, Div, Do, Downto, Else, End, Except, Finally, For, Function,
    If, In, Is, Mod, Nil, Not, Of, Or, Procedure, Program, Raise, Repeat, Shl, Shr, Then, To,
    Try, Type, Until, Uses, Var, While, With, Xor, Out
};

struct TPasToken
{
    TPasTok Kind = TPasTok::Eof;
    int Line = 1;
    int Col = 1;
    QString Text;  // the source text of identifiers; the value of string literals
    QString Upper; // identifiers and keywords, upper-cased
    qint64 Int = 0;
    double Float = 0;
};

// Splits Source into tokens ending with Eof. Raises EScriptError with the position on a bad
// character, an unterminated string or comment, or a malformed number.
std::vector<TPasToken> PascalTokenize(const QString &Source);

QString PascalTokenName(TPasTok Kind);
