#pragma once
// The token of the "C++Script", "JScript" and "BasicScript" front-ends. Keywords are identifiers
// that the parser recognises; punctuation keeps its text. Positions are 1-based.
#include <QString>

struct TScriptToken
{
    enum Kind : unsigned char { Eof, Ident, IntLit, FloatLit, StrLit, Punct, LineEnd };
    Kind K = Eof;
    int Line = 1;
    int Col = 1;
    QString Text;  // identifiers and punctuation as written; the value of string literals
    QString Upper; // identifiers, upper-cased
    qint64 Int = 0;
    double Float = 0;
    bool LineBefore = false; // a line end lies between this token and the previous one

    bool Is(const char *Punctuation) const { return K == Punct && Text == QLatin1String(Punctuation); }

    // How an error message names the token: 'name', '+', string constant, end of file...
    QString Described() const
    {
        switch (K) {
        case Eof: return QStringLiteral("end of file");
        case IntLit: return QStringLiteral("integer constant");
        case FloatLit: return QStringLiteral("real constant");
        case StrLit: return QStringLiteral("string constant");
        case LineEnd: return Text == QLatin1String(":") ? QStringLiteral("':'") : QStringLiteral("end of line");
        case Ident:
        case Punct: break;
        }
        return QLatin1Char('\'') + Text + QLatin1Char('\'');
    }
};
