/*
 * Works out which comment or quoted text is still open where a line begins, by replaying the lines
 * above it. GetLineStartStyle takes the nearest cached state above, cuts each following line with
 * SplitWords, passes over what IsURL calls a link and lets CommentMarkerStarts and the bracket
 * loop switch the flags of one running TXStyle. That state flows from piece to piece and from line
 * to line and is written back to the cache on the way. Cached entries are taken as they are, so
 * whoever changes the text has to drop the entries below the change.
 */
#include "LineStartStyle.h"
#include "Strings.h"
#include "XMemoSyntaxStyler.h"
#include <QStringView>
#include <array>
#include <vector>

namespace {

// Does the styler's FindCommentStart (Start) or FindCommentEnd answer 1 for W? The block marker
// starting W wins; otherwise the first stComment marker starting W, unless it is W's only
// character (the search's bound is the length of W, and a position must lie strictly below it).
bool CommentMarkerStarts(const TXMemoSyntaxStyler &Styler, QStringView W, bool Start, int &Len)
{
    const QString multi = Start ? Styler.MultiCommentLeft() : Styler.MultiCommentRight();
    if (!multi.isEmpty() && W.startsWith(multi)) {
        Len = int(multi.size());
        return true;
    }
    if (W.size() <= 1)
        return false;
    for (TCollectionItem *item : Styler.AllStyles()->ItemList()) {
        auto *s = static_cast<TXElementStyle *>(item);
        if (s->StyleType() != TStyleType::stComment)
            continue;
        const QString marker = Start ? s->CommentLeft() : s->CommentRight();
        if (!marker.isEmpty() && W.startsWith(marker)) {
            Len = int(marker.size());
            return true;
        }
    }
    return false;
}

} // namespace

void SplitWords(const QString &S, bool UrlAware, QChar QuoteChar, QStringList &List)
{
    List.clear();
    if (!UrlAware) {
        // An empty S gives one empty piece here, but no piece on the link-aware path; the caller
        // has to pass over empty pieces.
        List.append(S);
        return;
    }
    QString piece;
    int kind = -1; // -1 none yet, 0 other characters, 1 link delimiters
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar c = S.at(i);
        if (!QuoteChar.isNull() && c == QuoteChar) {
            piece += c;
            if (i + 1 < S.size())
                piece += S.at(++i);
            continue;
        }
        const int k = UrlDelimiters.contains(c) ? 1 : 0;
        if (kind >= 0 && k != kind && !piece.isEmpty()) {
            List.append(piece);
            piece.clear();
        }
        kind = k;
        piece += c;
    }
    if (!piece.isEmpty())
        List.append(piece);
}

bool IsURL(const QString &S)
{
    static const std::array<QLatin1StringView, 7> prefixes{
        QLatin1StringView("http://"), QLatin1StringView("mailto:"), QLatin1StringView("www."),
        QLatin1StringView("https://"), QLatin1StringView("ftp://"), QLatin1StringView("nntp://"),
        QLatin1StringView("file://")};
    for (QLatin1StringView p : prefixes) {
        if (S.size() < p.size())
            continue;
        bool same = true;
        for (qsizetype i = 0; i < p.size() && same; ++i) {
            QChar c = S.at(i);
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
            same = c == QChar(p.at(i));
        }
        if (same)
            return true;
    }
    return false;
}

TXStyle GetLineStartStyle(const TXLineStartContext &Context, const TStrings &Lines, int Line, IXLineStyleCache &Cache,
                          QString *SymbolSet)
{
    TXStyle state;
    state.index = -1;
    if (SymbolSet)
        SymbolSet->clear();
    const TXMemoSyntaxStyler *styler = Context.UseStyler ? Context.Styler : nullptr;
    if (!styler)
        return state;
    if (SymbolSet)
        *SymbolSet = styler->SymbolSet();
    const int count = Lines.Count();
    if (count == 0)
        return state;

    int start = 0;
    // Line's own entry is not looked at. The entry found is the state before line l, so the scan
    // has to begin with l itself, not with the line after it.
    for (int l = std::min(Line, count) - 1; l >= 0; --l) {
        TXStyle cached;
        if (Cache.GetLineStyle(l, cached)) {
            start = l;
            state = cached;
            break;
        }
    }

    const bool multiComments = styler->HasMultiLineComments();
    const QString lineComment = styler->LineComment();
    const QChar quote = styler->Literal().isEmpty() ? QChar() : styler->Literal().at(0);
    const QString escape = styler->EscapeChar();
    struct TBracket
    {
        int Index;
        QChar Start, End;
    };
    std::vector<TBracket> brackets;
    for (int i = 0; i < styler->AllStyles()->Count(); ++i) {
        const TXElementStyle *s = styler->AllStyles()->Items(i);
        // i is kept with the characters because state.index counts in AllStyles, not in this
        // shorter list.
        if (s->StyleType() == TStyleType::stBracket && !s->BracketStart().isNull() && !s->BracketEnd().isNull())
            brackets.push_back({i, s->BracketStart(), s->BracketEnd()});
    }

    QStringList pieces;
    for (int l = start; l < std::min(Line, count); ++l) {
        // Copied before the line is scanned, as the cache holds states of line starts and state
        // moves on.
        const TXStyle atStart = state;
        const QString text = Lines.Get(l);
        if (!text.isEmpty()) {
            SplitWords(text, Context.UrlAware, quote, pieces);
            bool inLineComment = false;
            for (const QString &piece : pieces) {
                state.isURL = Context.UrlAware && IsURL(piece);
                // A link is passed over even inside a comment, so a closer within it does not
                // count. Without multi-line comments, brackets are not followed either.
                if (inLineComment || state.isURL || !multiComments || piece.isEmpty())
                    continue;
                // W is the piece from index i on: every step removes from its front.
                QStringView w(piece);
                QChar prev;
                bool hasPrev = false;
                int len = 0;
                while (!w.isEmpty()) {
                    if (!state.isComment && !state.isBracket && CommentMarkerStarts(*styler, w, true, len)) {
                        state.isComment = true;
                        w = w.mid(len);
                    }
                    if (state.isComment && !state.isBracket && CommentMarkerStarts(*styler, w, false, len)) {
                        state.isComment = false;
                        w = w.mid(len);
                    }
                    if (!state.isComment && !state.isBracket && !lineComment.isEmpty() && w.startsWith(lineComment)) {
                        inLineComment = true;
                        break;
                    }
                    if (!state.isComment) {
                        for (const TBracket &b : brackets) {
                            if (!state.isBracket) {
                                // Filled in before the test, so that on a match state already
                                // describes the bracket being opened.
                                state.StartBracket = b.Start;
                                state.EndBracket = b.End;
                                state.index = b.Index;
                            } else if (!quote.isNull() && !w.isEmpty() && w.front() == quote) {
                                // The quote character goes together with the one after it, so a
                                // closer right behind it does not count; w may be empty
                                // afterwards, which is why the test below asks again.
                                w = w.mid(std::min<qsizetype>(2, w.size()));
                            }
                            // prev is one character, so an escape text that is empty or longer
                            // than one never matches.
                            const bool escaped = hasPrev && QString(prev) == escape;
                            if (!w.isEmpty() && (w.front() == b.Start || w.front() == b.End) && !escaped) {
                                state.isBracket = !state.isBracket;
                                break;
                            }
                        }
                    }
                    if (!w.isEmpty()) {
                        prev = w.front();
                        hasPrev = true;
                        w = w.mid(1);
                    }
                }
            }
        }
        if (l % 20 == 0) {
            TXStyle existing;
            if (!Cache.GetLineStyle(l, existing)) {
                TXStyle noted = atStart;
                noted.index = state.index;
                Cache.SetLineStyle(l, noted);
            }
        }
    }
    // Line may equal count: the state after the last line is returned, but there is no line to
    // cache it for.
    if (Line >= 0 && Line < count)
        Cache.SetLineStyle(Line, state);
    return state;
}
