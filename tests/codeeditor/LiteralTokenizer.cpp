/*
 * Plain reference versions of the line tokenizer and the line-start scan, which the tests compare
 * with the ones in use. Both work on a copy of the text, cut off what has been dealt with and
 * search the rest again at each step. The tokenizer hands its pieces to AddToken, while the scan
 * paints nothing and yields only the state in which a line begins. In both, a TXStyle carries open
 * comments and quotes from one piece of text to the next.
 */
#include "LiteralTokenizer.h"
#include "Strings.h"
#include "XMemoSyntaxStyler.h"

// Walks through W with P, a position counted from 1. Symbols, quote marks and keywords are cut out
// at P, while plain and quoted characters stay in W and P steps over them. State is read and
// changed, so segments must come in text order.
void LiteralTokenizeLine(TXRunState &Run, const QString &Segment, TXStyle &State)
{
    const TXTokenizerContext &ctx = *Run.Context;
    const TXMemoSyntaxStyler *styler = ctx.ActiveStyler();
    // The token takes State as it is at the call, so flags have to be set before put and cleared
    // after it.
    auto put = [&](const QString &T) { AddToken(Run, T, State); };
    if (!styler || (State.isURL && ctx.UrlAware) || State.isHighlight) {
        put(Segment);
        return;
    }
    const QString sym = ctx.SymbolSet;
    QString W = Segment;
    int P = 1;
    bool WordStart = true;
    bool Handled = false;
    // Turns the position counted from 1 into Qt's index from 0; i must lie between 1 and W.size().
    auto at = [&](int i) { return W.at(i - 1); };
    const TXElementStyles *styles = styler->AllStyles();
    while (!W.isEmpty() && P <= W.size()) {
        // After a handled step WordStart keeps the value that step gave it, which is how a symbol
        // or a closing quote decides about the word behind it.
        if (!Handled)
            WordStart = P == 1 || at(P) == u' ' || sym.isEmpty() || sym.contains(at(P));
        Handled = false;
        if (!State.isBracket && styler->HasMultiLineComments()) {
            if (State.isComment) {
                int N = 0;
                // P is 1 whenever a comment is open, so W holds only text not yet put. For " c *)
                // then" E is 4 and N is 2: 5 characters go out and " then" remains.
                const int E = styler->FindCommentEnd(W, N);
                if (E < 1) {
                    put(W);
                    return;
                }
                put(W.left(E + N - 1));
                W.remove(0, E + N - 1);
                State.isComment = false;
                if (W.isEmpty())
                    return;
            } else {
                int N = 0;
                // Finds the first marker in all of W, including the characters P has passed, so it
                // counts only when that first one is at P.
                const int O = styler->FindCommentStart(W, N);
                if (O == P) {
                    const QString T = W.mid(O - 1, N);
                    // Also drops the passed characters before the marker, which were put already;
                    // P must therefore go back to 1.
                    W.remove(0, O + N - 1);
                    P = 1;
                    State.isComment = true;
                    put(T);
                    if (W.isEmpty())
                        return;
                    Handled = true;
                }
            }
        }
        if (!Handled && !State.isComment) {
            const QString lc = styler->LineComment();
            // This search also begins at the front of W. In "s := '//'; // note" the quoted marker
            // stays in W, so after the quote lcPos is 2 while P is 4, and the later marker does
            // not match.
            const int lcPos = lc.isEmpty() ? 0 : int(W.indexOf(lc)) + 1;
            if (!State.isBracket && lcPos > 0 && lcPos == P) {
                State.isComment = true;
                put(W.mid(P - 1));
                // Tells the caller to clear isComment at the end of the line, since it stays set
                // in State.
                Run.LineComment = true;
                return;
            } else if (State.isBracket && !State.StartBracket.isNull()) {
                const QChar C = at(P);
                // The literal character and the one after it go out unexamined, so a quote behind
                // it does not close the text.
                if (C == Run.Literal) {
                    put(C);
                    W.remove(P - 1, 1);
                    if (P > W.size())
                        return;
                    put(at(P));
                    W.remove(P - 1, 1);
                    if (P > W.size())
                        return;
                    Handled = true;
                    continue;
                } else if (C == State.EndBracket) {
                    // Put before isBracket is cleared, so the closing quote still has the look of
                    // the quoted text.
                    put(C);
                    W.remove(P - 1, 1);
                    State.isBracket = false;
                    // Keeps "then" in "'abc'then" from counting as a keyword.
                    WordStart = false;
                    Handled = true;
                    continue;
                } else {
                    put(C);
                    ++P;
                    if (P > W.size()) {
                        // A quote that a space would close is closed by the end of the segment
                        // too, and does not carry on.
                        if (State.EndBracket == u' ') {
                            State.isBracket = false;
                            State.StartBracket = State.EndBracket = QChar();
                        }
                        return;
                    }
                    Handled = true;
                    continue;
                }
            } else {
                State.StartBracket = State.EndBracket = QChar();
                for (int i = 0; i < styles->Count(); ++i) {
                    const TXElementStyle *s = styles->Items(i);
                    if (s->StyleType() != TStyleType::stBracket)
                        continue;
                    // Written for each bracket style tried, so without a match State keeps the
                    // last one's characters and index.
                    State.EndBracket = s->BracketEnd();
                    State.StartBracket = s->BracketStart();
                    State.index = i;
                    // A style without an end character never opens a quote, as nothing could close
                    // it.
                    if (!s->BracketEnd().isNull() && at(P) == s->BracketStart()) {
                        State.isBracket = true;
                        break;
                    }
                }
                if (State.isBracket) {
                    put(at(P));
                    W.remove(P - 1, 1);
                    continue;
                }
            }
        }
        if (W.isEmpty() || P > W.size())
            return;
        if (!Handled) {
            for (int i = 0; i < styles->Count(); ++i) {
                const TXElementStyle *s = styles->Items(i);
                if (s->StyleType() == TStyleType::stSymbol && s->Symbols().contains(at(P))) {
                    State.isdelimiter = true;
                    State.index = i;
                    put(at(P));
                    W.remove(P - 1, 1);
                    // The word right after a symbol may be a keyword; without this "begin" in "x
                    // begin" would be missed.
                    WordStart = true;
                    Handled = true;
                    break;
                }
            }
            if (Handled)
                continue;
        }
        if (!Handled) {
            if (W.isEmpty() || P > W.size())
                return;
            // Q stops behind the word: for "begin end" P is 1 and Q is 6, which gives 5
            // characters.
            int Q = P + 1;
            while (Q <= W.size() && at(Q) != u' ' && at(Q) != u';' && at(Q) != u':' && !sym.contains(at(Q)))
                ++Q;
            const QString Word = W.mid(P - 1, Q - P);
            if (!Word.isEmpty() && WordStart) {
                const QString Key = ctx.CaseSensitive ? Word : Word.toLower();
                for (int i = 0; i < styles->Count(); ++i) {
                    const TXElementStyle *s = styles->Items(i);
                    if (s->StyleType() != TStyleType::stKeyword)
                        continue;
                    // Changes the styler's own list, so the rule still applies after this call.
                    s->KeyWords()->SetCaseSensitive(ctx.CaseSensitive);
                    if (s->KeyWords()->IndexOf(Key) >= 0) {
                        State.iskeyWord = true;
                        State.index = i;
                        put(Word);
                        W.remove(P - 1, Word.size());
                        Handled = true;
                        break;
                    }
                }
            }
        }
        if (!Handled) {
            // Only one character goes out, not the whole word; the next turn tries again at the
            // following one, with WordStart normally false.
            put(at(P));
            ++P;
        }
    }
}

TXStyle LiteralLineStartStyle(const TXLineStartContext &Context, const TStrings &Lines, int Line,
                              IXLineStyleCache &Cache)
{
    TXStyle state;
    state.index = -1;
    const TXMemoSyntaxStyler *styler = Context.UseStyler ? Context.Styler : nullptr;
    if (!styler || Lines.Count() == 0)
        return state;
    int start = 0;
    // Begins at Line - 1, so an entry for Line itself is not used but worked out again.
    for (int l = Line - 1; l >= 0; --l) {
        TXStyle cached;
        if (Cache.GetLineStyle(l, cached)) {
            start = l;
            state = cached;
            break;
        }
    }
    const QChar quote = styler->Literal().isEmpty() ? QChar() : styler->Literal().at(0);
    for (int l = start; l < Line; ++l) {
        // The cache describes how a line begins, so the state is kept before the line's text
        // changes it.
        const TXStyle atStart = state;
        const QString text = Lines.Get(l);
        if (!text.isEmpty()) {
            QStringList pieces;
            SplitWords(text, Context.UrlAware, quote, pieces);
            bool lineComment = false;
            for (QString W : pieces) {
                state.isURL = Context.UrlAware && IsURL(W);
                if (lineComment || state.isURL || !styler->HasMultiLineComments() || W.isEmpty())
                    continue;
                QString prev;
                while (!W.isEmpty()) {
                    int len = 0;
                    if (!state.isComment && !state.isBracket && styler->FindCommentStart(W, len) == 1) {
                        state.isComment = true;
                        W.remove(0, len);
                    }
                    // Tested right after the start marker was cut off, so "{}" opens and closes in
                    // the same turn.
                    if (state.isComment && !state.isBracket && styler->FindCommentEnd(W, len) == 1) {
                        state.isComment = false;
                        W.remove(0, len);
                    }
                    if (!state.isComment && !state.isBracket && !styler->LineComment().isEmpty()
                        && W.startsWith(styler->LineComment())) {
                        // isComment stays false here, because a line comment must not carry into
                        // the next line; the flag skips the line's other pieces.
                        lineComment = true;
                        break;
                    }
                    if (!state.isComment) {
                        for (int i = 0; i < styler->AllStyles()->Count(); ++i) {
                            const TXElementStyle *s = styler->AllStyles()->Items(i);
                            if (s->StyleType() != TStyleType::stBracket || s->BracketStart().isNull()
                                || s->BracketEnd().isNull())
                                continue;
                            if (!state.isBracket) {
                                state.StartBracket = s->BracketStart();
                                state.EndBracket = s->BracketEnd();
                                state.index = i;
                            } else if (!quote.isNull() && W.startsWith(quote)) {
                                // Drops the literal character together with the one after it, so
                                // an escaped quote does not end the text.
                                W.remove(0, 2);
                            }
                            if ((W.startsWith(s->BracketStart()) || W.startsWith(s->BracketEnd()))
                                && prev != styler->EscapeChar()) {
                                // The same step opens and closes; leaving the loop keeps a second
                                // style from switching it back on the same character.
                                state.isBracket = !state.isBracket;
                                break;
                            }
                        }
                    }
                    if (!W.isEmpty()) {
                        prev = W.left(1);
                        W.remove(0, 1);
                    }
                }
            }
        }
        TXStyle existing;
        if (l % 20 == 0 && !Cache.GetLineStyle(l, existing)) {
            TXStyle noted = atStart;
            // The noted state is that of the line's start except for index, which is taken from
            // its end.
            noted.index = state.index;
            Cache.SetLineStyle(l, noted);
        }
    }
    // The asked line is noted whatever its number, so a question for the line below reads just one
    // line.
    Cache.SetLineStyle(Line, state);
    return state;
}
