#pragma once
// The styling state at the start of a line: what block comments and quoted text opened on the
// lines above carry into it. The editor paints from the first visible line down and asks for
// that line's start state; the scan starts at the nearest line above with a cached state (or at
// line 0), walks the lines in between and caches the state of every 20th line it passes and of
// the asked line, so that scrolling through a long text rescans at most a few lines.
//
// The scan's rules: a line is cut into link candidates (SplitWords); links, and everything after
// a line comment, are skipped; a comment opener or closer counts where it starts the remaining
// text of a piece; quote characters of the styler's quote styles enter and leave quoted text
// unless the character before them is the styler's escape character. Linear in the text scanned.
#include "XStyle.h"
#include <QString>
#include <QStringList>

class TStrings;
class TXMemoSyntaxStyler;

// The cached start states of lines (the line store's line properties in the editor).
class IXLineStyleCache
{
public:
    virtual ~IXLineStyleCache() = default;
    // True, with State, when the line has a cached state.
    virtual bool GetLineStyle(int Line, TXStyle &State) const = 0;
    virtual void SetLineStyle(int Line, const TXStyle &State) = 0;
};

struct TXLineStartContext
{
    const TXMemoSyntaxStyler *Styler = nullptr;
    bool UseStyler = true;
    bool UrlAware = true;
};

// The state at the start of Line of Lines. SymbolSet (when given) receives the styler's symbol
// characters (empty without a styler in use).
TXStyle GetLineStartStyle(const TXLineStartContext &Context, const TStrings &Lines, int Line, IXLineStyleCache &Cache,
                          QString *SymbolSet = nullptr);

// Cuts S into link candidates: runs of link delimiters (space, double quote, single quote, comma)
// and runs of other characters; QuoteChar (when not U+0000) and the character after it stay in
// the current piece. Without UrlAware, S is the one piece. Empty pieces are not added.
void SplitWords(const QString &S, bool UrlAware, QChar QuoteChar, QStringList &List);
// S starts with "http://", "mailto:", "www.", "https://", "ftp://", "nntp://" or "file://"
// (letters A to Z compared without regard to case).
bool IsURL(const QString &S);
// The characters that end a link word.
inline const QString UrlDelimiters = QStringLiteral(" \"',");
