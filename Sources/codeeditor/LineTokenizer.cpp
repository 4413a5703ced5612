/*
 * Cuts the segments of a line into tokens, joins neighbours of equal style into runs and draws
 * them on a grid of fixed character cells. BeginLine has to come first and EndLine last, with
 * TokenizeLine once per segment between them; the TXStyle passed along carries open comments and
 * quoted text into the next segment. Tokens go through AddToken, which holds back the current run
 * until the style changes, to DrawRun, which picks the look, splits the run at the selection and
 * moves X and Column on. The styler's data is gathered in TXTokenizerTables and kept in the
 * context.
 */
#include "LineTokenizer.h"
#include "Rounding.h"
#include "XMemoSyntaxStyler.h"
#include <QStringView>
#include <bitset>
#include <cmath>
#include <vector>

namespace {

// Membership of a small set of characters: a bit per Latin-1 character, a search beyond.
class TCharSet
{
public:
    explicit TCharSet(const QString &Chars) : m_chars(Chars)
    {
        for (QChar c : Chars)
            if (c.unicode() < 256)
                m_low.set(c.unicode());
            else
                m_high += c;
    }
    bool IsEmpty() const { return m_chars.isEmpty(); }
    bool Has(QChar c) const { return c.unicode() < 256 ? m_low.test(c.unicode()) : m_high.contains(c); }

private:
    QString m_chars;
    QString m_high;
    std::bitset<256> m_low;
};

// A comment or line-comment marker whose first occurrence in the working text is asked for.
struct TMarker
{
    QString Text;
    // It occurs wholly inside the kept part of the working text.
    bool InKept = false;
    // First occurrence in the segment at or after SearchFrom (-1: none), for closers.
    qsizetype Found = -1;
    qsizetype SearchFrom = -1;
};

// The working text W of a segment: the characters kept left of the current position (emitted
// single characters and quoted text since the last front deletion) followed by the segment from
// index Rest on. Deleting at the position advances Rest; keeping a character appends it to the
// kept part; a front deletion (a comment) empties the kept part. "First occurrence of a marker in
// W is at the position" is then answered from the kept part's flags, the few characters around
// the boundary and the rest, without searching the emitted text again.
class TWorkingText
{
public:
    // Segment is held by reference and the markers by address, so both must outlive this object
    // and the vectors holding the markers must not grow once it is built.
    TWorkingText(const QString &Segment, std::vector<TMarker *> Markers) : m_seg(Segment), m_markers(std::move(Markers)) {}

    bool AtEnd() const { return m_rest >= m_seg.size(); }
    bool KeptEmpty() const { return m_kept.isEmpty(); }
    // Needs AtEnd to be false.
    QChar Current() const { return m_seg.at(m_rest); }
    qsizetype RestIndex() const { return m_rest; }
    qsizetype RestLength() const { return m_seg.size() - m_rest; }
    QString RestText() const { return m_seg.mid(m_rest); }
    QStringView RestView() const { return QStringView(m_seg).mid(m_rest); }

    // Deletes the character at the position.
    void Delete(qsizetype Count = 1) { m_rest += Count; }
    // Keeps the character at the position and moves past it.
    void Keep()
    {
        m_kept += m_seg.at(m_rest);
        ++m_rest;
        // A marker can become wholly kept only with the character just added, so looking at the
        // end is enough.
        for (TMarker *m : m_markers)
            if (!m->InKept && !m->Text.isEmpty() && m_kept.endsWith(m->Text))
                m->InKept = true;
    }
    // Deletes the kept part and Count characters of the rest.
    void DropFront(qsizetype Count)
    {
        // The flags describe the kept part, so they go with it; a flag left on would hold back
        // markers after the comment.
        m_kept.clear();
        for (TMarker *m : m_markers)
            m->InKept = false;
        m_rest += Count;
    }

    // The marker occurs in W before the position (wholly kept, or across the boundary).
    bool OccursBefore(const TMarker &M) const
    {
        if (M.InKept)
            return true;
        const qsizetype len = M.Text.size();
        const qsizetype k = m_kept.size();
        for (qsizetype i = std::max<qsizetype>(0, k - len + 1); i < k; ++i) {
            const qsizetype fromKept = k - i;
            const qsizetype fromRest = len - fromKept;
            if (m_rest + fromRest > m_seg.size())
                continue;
            if (QStringView(m_kept).mid(i) == QStringView(M.Text).left(fromKept)
                && QStringView(m_seg).mid(m_rest, fromRest) == QStringView(M.Text).mid(fromKept))
                return true;
        }
        return false;
    }
    bool StartsRest(const QString &Text) const { return !Text.isEmpty() && RestView().startsWith(Text); }
    // First occurrence of a closer at or after the position (an index into the segment, -1:
    // none), remembered so that searching the same segment again costs nothing.
    qsizetype NextOccurrence(TMarker &M) const
    {
        if (M.Text.isEmpty())
            return -1;
        // The last answer holds if the search began at or before the position and its hit is not
        // yet passed. Searched from 0 with a hit at 8, it serves position 5; from position 9 the
        // text is searched again.
        if (M.SearchFrom >= 0 && M.SearchFrom <= m_rest && (M.Found < 0 || M.Found >= m_rest))
            return M.Found;
        M.SearchFrom = m_rest;
        M.Found = m_seg.indexOf(M.Text, m_rest);
        return M.Found;
    }

private:
    const QString &m_seg;
    QString m_kept;
    qsizetype m_rest = 0;
    std::vector<TMarker *> m_markers;
};

struct TElementRef
{
    int Index;
    const TXElementStyle *Style;
};

} // namespace

struct TXTokenizerTables
{
    const TXMemoSyntaxStyler *Styler = nullptr;
    // Together with Styler this is the key that TokenizeLine compares to decide whether the tables
    // still fit.
    QString SymbolSetText;
    TCharSet SymbolSet{QString()};
    bool MultiComments = false;
    QString MultiOpen, MultiClose, LineComment;
    QStringList Openers, Closers;
    std::vector<TElementRef> Brackets, Symbols, Keywords;
    // Runs parallel to Symbols: entry i is the character set of Symbols[i].
    std::vector<TCharSet> SymbolSets;
    int MaxKeyLength = 0;
};

namespace {

std::shared_ptr<const TXTokenizerTables> MakeTables(const TXMemoSyntaxStyler *Styler, const QString &SymbolSet)
{
    auto t = std::make_shared<TXTokenizerTables>();
    t->Styler = Styler;
    t->SymbolSetText = SymbolSet;
    t->SymbolSet = TCharSet(SymbolSet);
    t->MultiComments = Styler->HasMultiLineComments();
    t->MultiOpen = Styler->MultiCommentLeft();
    t->MultiClose = Styler->MultiCommentRight();
    t->LineComment = Styler->LineComment();
    const TXElementStyles *styles = Styler->AllStyles();
    for (int i = 0; i < styles->Count(); ++i) {
        const TXElementStyle *s = styles->Items(i);
        switch (s->StyleType()) {
        case TStyleType::stComment:
            t->Openers.append(s->CommentLeft());
            t->Closers.append(s->CommentRight());
            break;
        case TStyleType::stBracket:
            t->Brackets.push_back({i, s});
            break;
        case TStyleType::stSymbol:
            t->Symbols.push_back({i, s});
            t->SymbolSets.emplace_back(s->Symbols());
            break;
        case TStyleType::stKeyword:
            t->Keywords.push_back({i, s});
            t->MaxKeyLength = std::max(t->MaxKeyLength, s->MaxKeyWordLength());
            break;
        }
    }
    return t;
}

} // namespace

void TXRunState::BeginLine(const TXStyle &State)
{
    // The pending run starts empty in the style carried into the line; as DrawRun skips empty
    // text, a change of style at the first token draws nothing. X and the selection fields are not
    // touched here.
    RunStyle = State;
    RunText.clear();
    Column = 0;
    LineComment = false;
    Literal = QChar();
    if (const TXMemoSyntaxStyler *s = Context ? Context->ActiveStyler() : nullptr; s && !s->Literal().isEmpty())
        Literal = s->Literal().at(0);
}

void TokenizeLine(TXRunState &Run, const QString &Segment, TXStyle &State)
{
    const TXTokenizerContext &ctx = *Run.Context;
    const TXMemoSyntaxStyler *styler = ctx.ActiveStyler();
    if (!styler || (State.isURL && ctx.UrlAware) || State.isHighlight) {
        AddToken(Run, Segment, State);
        return;
    }

    // The styler's data, gathered once per context.
    if (!ctx.Tables || ctx.Tables->Styler != styler || ctx.Tables->SymbolSetText != ctx.SymbolSet)
        ctx.Tables = MakeTables(styler, ctx.SymbolSet);
    // The tables are renewed when the styler pointer or the symbol set changes. After a change to
    // the styles inside the same styler, the context's tables have to be dropped for it to take
    // effect.
    const TXTokenizerTables &tables = *ctx.Tables;
    const TCharSet &symbolSet = tables.SymbolSet;
    const bool multiComments = tables.MultiComments;
    TMarker multiOpen{tables.MultiOpen}, multiClose{tables.MultiClose};
    TMarker lineComment{tables.LineComment};
    std::vector<TMarker> openers, closers;
    openers.reserve(tables.Openers.size());
    closers.reserve(tables.Closers.size());
    for (const QString &o : tables.Openers)
        openers.push_back({o});
    for (const QString &c : tables.Closers)
        closers.push_back({c});
    const std::vector<TElementRef> &brackets = tables.Brackets;
    const std::vector<TElementRef> &symbols = tables.Symbols;
    const std::vector<TElementRef> &keywords = tables.Keywords;
    const std::vector<TCharSet> &symbolSets = tables.SymbolSets;
    const int maxKeyLength = tables.MaxKeyLength;
    // Just openers and the line comment are tracked: a closer is searched ahead in the rest, not
    // in what was kept. The addresses are taken after the vectors are full.
    std::vector<TMarker *> tracked{&multiOpen, &lineComment};
    for (TMarker &m : openers)
        tracked.push_back(&m);
    TWorkingText w(Segment, std::move(tracked));

    // FindCommentStart answers the current position: no opener occurs earlier in W, and the
    // block opener, or the first stComment opener (unless it is a single last character), starts
    // the rest.
    auto openerAtPosition = [&](int &Len) {
        if (w.OccursBefore(multiOpen))
            return false;
        for (const TMarker &m : openers)
            if (!m.Text.isEmpty() && w.OccursBefore(m))
                return false;
        if (w.StartsRest(multiOpen.Text)) {
            Len = int(multiOpen.Text.size());
            return true;
        }
        if (w.RestLength() <= 1)
            return false;
        for (const TMarker &m : openers)
            if (w.StartsRest(m.Text)) {
                Len = int(m.Text.size());
                return true;
            }
        return false;
    };
    // FindCommentEnd over W (the kept part is empty inside a comment): 1-based position and length.
    auto findCommentEnd = [&](int &Len) {
        int result = 0;
        // The closers below have to start before the rest's last character, or before the block
        // closer when there is one. In a rest of 3 characters, a } at the end has q = 3, which is
        // not below 3, so it is not found.
        qsizetype best = w.RestLength();
        if (const qsizetype f = w.NextOccurrence(multiClose); f >= 0) {
            result = int(f - w.RestIndex() + 1);
            best = result;
            Len = int(multiClose.Text.size());
        }
        for (TMarker &m : closers) {
            const qsizetype f = w.NextOccurrence(m);
            const qsizetype q = f < 0 ? 0 : f - w.RestIndex() + 1;
            if (q > 0 && q < best) {
                result = int(q);
                best = q;
                Len = int(m.Text.size());
            }
        }
        return result;
    };
    auto emitChar = [&](QChar c) { AddToken(Run, QString(c), State); };

    bool wordStart = true;
    // Set by a branch that has dealt with the current character. It makes the remaining steps of
    // the pass stand aside or, carried into the next pass, keeps the wordStart that the branch
    // left.
    bool handled = false;
    while (!w.AtEnd()) {
        if (!handled) {
            const QChar c = w.Current();
            // c itself is asked here, not the character before it. A word behind a symbol gets its
            // start from the symbol branch, which sets wordStart and preserves it through handled.
            wordStart = w.KeptEmpty() || c == u' ' || symbolSet.IsEmpty() || symbolSet.Has(c);
        }
        handled = false;

        if (!State.isBracket && multiComments) {
            if (State.isComment) {
                Q_ASSERT(w.KeptEmpty());
                int len = 0;
                const int e = findCommentEnd(len);
                if (e < 1) {
                    AddToken(Run, w.RestText(), State);
                    return;
                }
                const QString closed = w.RestView().left(e + len - 1).toString();
                w.Delete(e + len - 1);
                AddToken(Run, closed, State);
                State.isComment = false;
                if (w.AtEnd())
                    return;
            } else {
                int len = 0;
                if (openerAtPosition(len)) {
                    const QString opener = w.RestView().left(len).toString();
                    w.DropFront(len);
                    // Switched on before the opener is added, so that it gets the comment's look;
                    // the closer is sought in the next pass.
                    State.isComment = true;
                    AddToken(Run, opener, State);
                    if (w.AtEnd())
                        return;
                    handled = true;
                }
            }
        }

        if (!handled && !State.isComment) {
            if (!State.isBracket && !lineComment.Text.isEmpty() && !w.OccursBefore(lineComment)
                && w.StartsRest(lineComment.Text)) {
                State.isComment = true;
                AddToken(Run, w.RestText(), State);
                // State.isComment is left on, so this flag is what tells a line comment from an
                // open block comment.
                Run.LineComment = true;
                return;
            }
            if (State.isBracket && !State.StartBracket.isNull()) {
                const QChar c = w.Current();
                if (c == Run.Literal) {
                    emitChar(c);
                    w.Delete();
                    if (w.AtEnd())
                        return;
                    emitChar(w.Current());
                    w.Delete();
                    if (w.AtEnd())
                        return;
                    handled = true;
                    continue;
                }
                if (c == State.EndBracket) {
                    emitChar(c);
                    w.Delete();
                    State.isBracket = false;
                    // The character behind a closing quote does not begin a keyword; handled
                    // carries this past the test at the top of the loop.
                    wordStart = false;
                    handled = true;
                    continue;
                }
                emitChar(c);
                w.Keep();
                if (w.AtEnd()) {
                    // Text that a blank closes also ends with the segment; other quoted text stays
                    // open in State.
                    if (State.EndBracket == u' ') {
                        State.isBracket = false;
                        State.StartBracket = State.EndBracket = QChar();
                    }
                    return;
                }
                handled = true;
                continue;
            }
            State.StartBracket = State.EndBracket = QChar();
            const QChar c = w.Current();
            for (const TElementRef &b : brackets) {
                // Filled in before the test, so that a match leaves its own bracket in State.
                // Without a match the last candidate's values stay while isBracket is off; symbols
                // and keywords set index themselves.
                State.EndBracket = b.Style->BracketEnd();
                State.StartBracket = b.Style->BracketStart();
                State.index = b.Index;
                if (!State.EndBracket.isNull() && c == State.StartBracket) {
                    State.isBracket = true;
                    break;
                }
            }
            if (State.isBracket) {
                emitChar(c);
                w.Delete();
                continue;
            }
        }

        if (w.AtEnd())
            return;

        if (!handled) {
            const QChar c = w.Current();
            for (size_t i = 0; i < symbols.size(); ++i)
                if (symbolSets[i].Has(c)) {
                    // Holds for this one token, since AddToken clears the flag again.
                    State.isdelimiter = true;
                    State.index = symbols[i].Index;
                    emitChar(c);
                    w.Delete();
                    wordStart = true;
                    handled = true;
                    break;
                }
            if (handled)
                continue;
        }

        // Numbers: the editor fills no number sets, so no token is a number.

        if (!handled && wordStart && !keywords.empty()) {
            // Only a word no longer than the longest keyword can be one.
            const QStringView rest = w.RestView();
            // One more than the longest keyword is read, which is enough to tell that a word is
            // too long. With 5 as the longest, begin stops at q = 5 and is looked up, while
            // function stops at q = 6 and is not.
            const qsizetype limit = std::min<qsizetype>(rest.size(), qsizetype(maxKeyLength) + 1);
            qsizetype q = 1;
            while (q < limit) {
                const QChar c = rest.at(q);
                if (c == u' ' || c == u';' || c == u':' || symbolSet.Has(c))
                    break;
                ++q;
            }
            // The lists follow the editor's case rule from now on.
            for (const TElementRef &k : keywords)
                k.Style->KeyWords()->SetCaseSensitive(ctx.CaseSensitive);
            if (q <= maxKeyLength) {
                const QString word = rest.left(q).toString();
                const QString key = ctx.CaseSensitive ? word : word.toLower();
                for (const TElementRef &k : keywords) {
                    if (k.Style->HasKeyWord(key, ctx.CaseSensitive)) {
                        State.iskeyWord = true;
                        State.index = k.Index;
                        AddToken(Run, word, State);
                        w.Delete(q);
                        handled = true;
                        break;
                    }
                }
            }
        }

        if (!handled) {
            emitChar(w.Current());
            // Kept rather than deleted, so that OccursBefore can still see a marker that began
            // here.
            w.Keep();
        }
    }
}

void EndLine(TXRunState &Run)
{
    // The last run has no later token to push it out, so without this call the end of the line
    // would not be drawn. Clearing the text makes a second call draw nothing.
    DrawRun(Run, Run.RunText, Run.RunStyle);
    Run.RunText.clear();
}

void AddToken(TXRunState &Run, const QString &Text, TXStyle &State)
{
    if (SameStyle(State, Run.RunStyle)) {
        Run.RunText += Text;
    } else {
        DrawRun(Run, Run.RunText, Run.RunStyle);
        Run.RunStyle = State;
        Run.RunText = Text;
    }
    ResetTokenFlags(State);
}

bool SameStyle(const TXStyle &A, const TXStyle &B)
{
    return A == B;
}

// Comment, bracket, highlight and index are left alone, as they may span tokens.
void ResetTokenFlags(TXStyle &State)
{
    State.isnumber = false;
    State.iskeyWord = false;
    State.isdelimiter = false;
    State.isURL = false;
}

void ApplyElementColours(const TXRunState &Run, const TXStyle &Style, TXRunLook &Look)
{
    const TXMemoSyntaxStyler *styler = Run.Context->Styler;
    if (const TXElementStyle *e = styler ? styler->AllStyles()->StyleAt(Style.index) : nullptr) {
        Look.TextColor = e->FontColor();
        Look.FontStyle = e->Font()->Style();
        Look.BkColor = e->BGColor();
    } else {
        Look.TextColor = Run.Context->FontColor;
        Look.FontStyle = {};
        Look.BkColor = 0;
    }
}

TXRunLook ChooseRunLook(const TXRunState &Run, const TXStyle &Style)
{
    const TXMemoSyntaxStyler *styler = Run.Context->Styler;
    TXRunLook look;
    look.TextColor = Run.Context->FontColor;
    auto useCharStyle = [&look](const TXCharStyle *s) {
        look.TextColor = s->TextColor();
        look.FontStyle = s->Style();
        look.BkColor = s->BkColor();
    };
    // The order is the precedence: highlight, then comment, then quoted text or the rest; a link
    // is kept out of the comment and quoted branches.
    if (Style.isHighlight && styler) {
        useCharStyle(styler->HighlightStyle());
    } else if (Style.isComment && !Style.isURL) {
        if (styler)
            useCharStyle(styler->CommentStyle());
    } else if (!Style.isBracket || Style.isURL) {
        if (Style.isnumber && styler)
            useCharStyle(styler->NumberStyle());
        if (Style.isdelimiter || Style.iskeyWord)
            ApplyElementColours(Run, Style, look);
        if (Style.isURL && styler)
            useCharStyle(styler->URLStyle());
    } else {
        ApplyElementColours(Run, Style, look);
    }
    // Applied last and to the text colour alone; 0 means no override, so the colour value 0 cannot
    // be forced.
    if (Run.TextColorOverride != 0)
        look.TextColor = Run.TextColorOverride;
    return look;
}

// Without a painter nothing is drawn, yet X, LastWidth and Column still move on, so a line can be
// measured this way.
void DrawRun(TXRunState &Run, const QString &Text, const TXStyle &Style)
{
    if (Text.isEmpty())
        return;
    const TXTokenizerContext &ctx = *Run.Context;
    const TXRunLook look = ChooseRunLook(Run, Style);
    if (Run.Painter)
        Run.Painter->RunDrawn(Text, Style, look);
    const TXRunParts parts = SplitRunBySelection(Run, Text);

    auto breakPointFill = [&] {
        // Fills to the right edge, not just this part's width; later parts paint over it.
        if (Run.BreakPoint && Run.Right > Run.X && Run.Right > 0 && Run.Painter)
            Run.Painter->FillRect(QRectF(QPointF(Run.X, Run.Top), QPointF(Run.Right, Run.Bottom)),
                                  ctx.BreakPointBackGroundColor, true);
    };
    auto paint = [&](QString Part, bool Selected) {
        if (Part.isEmpty())
            return;
        TAlphaColor color = look.TextColor;
        const double width = Part.size() * ctx.CellW;
        if (Selected) {
            breakPointFill();
            const double left = std::max(Run.X - 1, 0.0);
            const double right = std::min(Run.X + width + 1, Run.Right);
            if (Run.Right > left && right > 0 && right > left && Run.Painter)
                Run.Painter->FillRect(QRectF(QPointF(left, Run.Top), QPointF(right, Run.Top + ctx.CellH)),
                                      ctx.SelectionBackGroundColor, true);
            color = ctx.SelectionTextColor;
        } else if (Run.BreakPoint) {
            breakPointFill();
            color = ctx.BreakLineTextColor;
        } else if (look.BkColor != 0 && Run.Painter) {
            const double right = std::min(Run.X + width, Run.Right);
            const double left = std::max(Run.X, 0.0);
            if (right > left)
                Run.Painter->FillRect(QRectF(QPointF(left, Run.Top), QPointF(right, Run.Bottom)), look.BkColor, false);
        }
        // Only what shows is drawn: the characters hidden left of the area are blanks, and those
        // that start right of it are cut, so a long line costs its visible part.
        qsizetype first = 0;
        if (Run.X < 0 && ctx.CellW > 0) {
            // With X = -23 and cells of 10, 2.3 rounds to 2: two characters are skipped and the
            // text starts at x = -3, so the third shows in part.
            const int hidden = int(RoundHalfEven(-Run.X / ctx.CellW));
            BlankHiddenChars(Part, hidden);
            first = std::min<qsizetype>(hidden, Part.size());
        }
        const double x = Run.X + first * ctx.CellW;
        // The count is rounded up so that a character cut by the right edge is still drawn: from x
        // = -3 to Right = 100 in cells of 10 gives 11.
        qsizetype last = Part.size();
        if (ctx.CellW > 0)
            last = std::min<qsizetype>(last, first + qsizetype(std::max(0.0, std::ceil((Run.Right - x) / ctx.CellW))));
        if (Run.Painter && last > first && x < Run.Right)
            Run.Painter->FillText(Part.mid(first, last - first), QRectF(QPointF(x, Run.Top), QPointF(Run.Right, Run.Bottom)),
                                  color, look.FontStyle);
        Run.LastWidth = width;
        // The whole width counts, cut characters included, so the next part lands on its own cell.
        Run.X += width;
    };
    paint(parts.Before, false);
    paint(parts.Selected, true);
    paint(parts.After, false);
    Run.Column += int(Text.size());
}

// The three parts joined are Text again. The selection runs from SelStartCol up to, not including,
// SelEndCol: a run of 6 characters at column 4 with a selection from 6 to 8 gives lo = 2 and hi =
// 4, so 2 characters for each part.
TXRunParts SplitRunBySelection(const TXRunState &Run, const QString &Text)
{
    const int L = Run.Line, C = Run.Column, D = int(Text.size());
    const int SL = Run.SelStartLine, SC = Run.SelStartCol, EL = Run.SelEndLine, EC = Run.SelEndCol;
    if ((Run.Context->HideSelection && !Run.Context->Focused) || L < SL || L > EL)
        return {Text, {}, {}};
    if (SL < L && L < EL)
        return {{}, Text, {}};
    int lo = 0, hi = 0;
    if (SL == EL) {
        if (SC == EC || SC >= D + C)
            return {Text, {}, {}};
        if (C >= EC)
            return {{}, {}, Text};
        lo = SC - C;
        hi = EC - C;
    } else {
        // On its first line a longer selection runs to the end of the text; on its last it begins
        // at the start, where lo stays 0.
        if (L == SL) {
            lo = SC - C;
            hi = D;
        }
        if (L == EL)
            hi = EC - C;
    }
    // A selection ending left of the run gives a negative hi, say 3 - 5 = -2, which becomes 0; one
    // starting right of it gives lo = D. Either way nothing is selected.
    hi = std::max(std::min(hi, D), 0);
    lo = std::min(std::max(lo, 0), D);
    TXRunParts parts;
    parts.Before = Text.left(lo);
    if (hi > lo)
        parts.Selected = Text.mid(lo, hi - lo);
    parts.After = Text.mid(std::max(hi, lo));
    return parts;
}

void BlankHiddenChars(QString &Part, int Count)
{
    const int n = std::min(Count, int(Part.size()));
    for (int i = 0; i < n; ++i)
        Part[i] = u' ';
}

bool IsWordDelimiterChar(QChar Ch)
{
    // Differs from UrlDelimiters: parentheses are included, the comma is not.
    return Ch == u' ' || Ch == u'\'' || Ch == u'"' || Ch == u'(' || Ch == u')';
}

int FindSubText(const QString &Sub, const QString &S, int &Position)
{
    // Positions count from 1 and 0 means not found, as indexOf gives -1 then: lo in hello is at 4.
    // An empty Sub is answered separately, since indexOf would find it at 0.
    Position = Sub.isEmpty() ? 0 : int(S.indexOf(Sub)) + 1;
    return Position;
}

void OpenAnchor(const QString &Anchor)
{
    Q_UNUSED(Anchor)
}
