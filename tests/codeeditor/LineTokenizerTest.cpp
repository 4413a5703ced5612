// The line tokenizer: runs recorded from a painter that keeps what it is given, a literal
// transcription of the steps as reference, the selection split and the look of runs.
#include "ClassRegistry.h"
#include "LiteralTokenizer.h"
#include "TestSupport.h"
#include "XMemoSyntaxes.h"

#include <gtest/gtest.h>
#include <QRandomGenerator>
#include <memory>

namespace {

// One finished run as the painter was told of it. Two runs are equal when the text, the style and
// the three compared parts of the look agree.
struct TRun
{
    QString Text;
    TXStyle Style;
    TXRunLook Look;
    bool operator==(const TRun &O) const
    {
        return Text == O.Text && Style == O.Style && Look.TextColor == O.Look.TextColor
               && Look.FontStyle == O.Look.FontStyle && Look.BkColor == O.Look.BkColor;
    }
};

// A background rectangle the painter was asked to fill.
struct TFill
{
    TRectF Rect;
    TAlphaColor Color;
};

// A piece of text that was really painted, which can be shorter than its run when parts are hidden
// or selected.
struct TText
{
    QString Text;
    TRectF Rect;
    TAlphaColor Color;
};

// Keeps what it is given in call order instead of painting. Runs holds the tokenizer's result,
// while Fills and Texts hold the painting that DrawRun makes of it, so a test can check either
// level.
class TRecorder : public IXRunPainter
{
public:
    void RunDrawn(const QString &Text, const TXStyle &Style, const TXRunLook &Look) override
    {
        Runs.push_back({Text, Style, Look});
    }
    void FillRect(const TRectF &R, TAlphaColor Color, bool) override { Fills.push_back({R, Color}); }
    void FillText(const QString &Text, const TRectF &R, TAlphaColor Color, TFontStyles) override
    {
        Texts.push_back({Text, R, Color});
    }
    std::vector<TRun> Runs;
    std::vector<TFill> Fills;
    std::vector<TText> Texts;
};

std::unique_ptr<TXMemoSyntaxStyler> MakeStyler(const QString &ClassName)
{
    return std::unique_ptr<TXMemoSyntaxStyler>(static_cast<TXMemoSyntaxStyler *>(CreateComponent(ClassName)));
}

// Tokenizes lines one after the other with the state carried over, as the line painter does.
class TLinePainter
{
public:
    // Run points to the Context and Recorder members of this same object, so a TLinePainter must
    // not be copied or moved. Cells of 10 by 20 keep the expected coordinates easy to work out.
    explicit TLinePainter(const TXMemoSyntaxStyler *Styler)
    {
        Context.Styler = Styler;
        Context.SymbolSet = Styler ? Styler->SymbolSet() : QString();
        Context.CellW = 10;
        Context.CellH = 20;
        Run.Context = &Context;
        Run.Painter = &Recorder;
        // -1 stands for no element style chosen yet; the line-start scan begins with the same
        // value.
        State.index = -1;
    }
    // The runs of one line, given as segments.
    std::vector<TRun> Line(const QStringList &Segments, bool Literal = false)
    {
        // State is left alone on purpose: it carries open comments and quotes from the previous
        // call into this line.
        Recorder.Runs.clear();
        Run.BeginLine(State);
        // Room for 1000 cells of 10, so none of the lines in these tests is cut at the right edge.
        Run.Right = 10000;
        for (const QString &s : Segments)
            (Literal ? LiteralTokenizeLine : TokenizeLine)(Run, s, State);
        // Tokens are gathered into runs while they look alike, so the last run is handed on only
        // here; without this call it would be missing from Runs.
        EndLine(Run);
        // The tokenizer leaves isComment set after a line comment and reports it through
        // Run.LineComment. Unless it is cleared here, the next line would start as a comment.
        if (Run.LineComment)
            State.isComment = false;
        return Recorder.Runs;
    }
    std::vector<TRun> Line(const QString &Text) { return Line(QStringList{Text}); }

    TXTokenizerContext Context;
    TXRunState Run;
    TRecorder Recorder;
    TXStyle State;
};

QStringList Texts(const std::vector<TRun> &Runs)
{
    QStringList list;
    for (const TRun &r : Runs)
        list += r.Text;
    return list;
}

constexpr TAlphaColor PascalKeyword = 0xFF1E90FF, PascalQuote = 0xFF008000, Comment = 0xFF000080;

} // namespace

TEST(LineTokenizer, PascalRunsFollowKeywordsQuotesAndComments)
{
    auto pascal = MakeStyler("TXMemoPascalSyntax");
    struct TCase
    {
        const char *Line;
        QStringList Runs;
        QList<TAlphaColor> Colors;
    };
    // A keyword counts only at the start of a word, so "begin" inside "xbegin" stays plain, and so
    // does "then" directly after a closing quote. Symbols next to each other join into one run, as
    // " := " does.
    const TCase cases[] = {
        {"begin end", {"begin", " ", "end"}, {PascalKeyword, 0xFF000000, PascalKeyword}},
        {"xbegin", {"xbegin"}, {0xFF000000}},
        {"x := 'abc'then", {"x", " := ", "'abc'", "then"}, {0xFF000000, 0xFF000000, PascalQuote, 0xFF000000}},
        {"a // note", {"a", " ", "// note"}, {0xFF000000, 0xFF000000, Comment}},
        // The first «//» is quoted, so the second is no line comment: its characters are symbols.
        {"s := '//'; // note", {"s", " := ", "'//'", "; // ", "note"},
         {0xFF000000, 0xFF000000, PascalQuote, 0xFF000000, 0xFF000000}},
        {"if (* c *) then", {"if", " ", "(* c *)", " ", "then"},
         {PascalKeyword, 0xFF000000, Comment, 0xFF000000, PascalKeyword}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Line);
        // A new painter for each case, so that no open quote or comment reaches the next one.
        TLinePainter p(pascal.get());
        const std::vector<TRun> runs = p.Line(QString::fromLatin1(c.Line));
        EXPECT_EQ(Texts(runs), c.Runs);
        QList<TAlphaColor> colors;
        for (const TRun &r : runs)
            colors += r.Look.TextColor;
        EXPECT_EQ(colors, c.Colors);
    }

    // «begin end»: keyword, symbol, keyword.
    TLinePainter p(pascal.get());
    const std::vector<TRun> runs = p.Line(QStringLiteral("begin end"));
    // The checks below index the runs, so a wrong count has to stop the test here.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_TRUE(runs[0].Style.iskeyWord);
    EXPECT_TRUE(runs[1].Style.isdelimiter);
    EXPECT_TRUE(runs[2].Style.iskeyWord);
    EXPECT_EQ(runs[0].Look.FontStyle, TFontStyles{TFontStyle::fsBold});
}

TEST(LineTokenizer, CommentsAndQuotesCarryIntoTheNextLine)
{
    auto pascal = MakeStyler("TXMemoPascalSyntax");
    TLinePainter p(pascal.get());
    EXPECT_EQ(Texts(p.Line(QStringLiteral("{ start"))), QStringList{"{ start"});
    EXPECT_TRUE(p.State.isComment);
    // The comment run reaches up to and including the closing brace; after it the normal rules
    // apply again, so "begin" is a keyword.
    const std::vector<TRun> next = p.Line(QStringLiteral("end } begin"));
    ASSERT_EQ(Texts(next), (QStringList{"end }", " ", "begin"}));
    EXPECT_EQ(next[0].Look.TextColor, Comment);
    EXPECT_TRUE(next[2].Style.iskeyWord);

    TLinePainter q(pascal.get());
    q.Line(QStringLiteral("'abc"));
    EXPECT_TRUE(q.State.isBracket);
    // The line has no quote character of its own, so its colour can come only from the carried
    // state.
    EXPECT_EQ(q.Line(QStringLiteral("def")).front().Look.TextColor, PascalQuote);

    // A line comment ends with its line.
    TLinePainter l(pascal.get());
    l.Line(QStringLiteral("a // note"));
    EXPECT_FALSE(l.State.isComment);
}

TEST(LineTokenizer, CaseRuleAndOtherStylers)
{
    auto pascal = MakeStyler("TXMemoPascalSyntax");
    TLinePainter p(pascal.get());
    // With the case rule on, words are looked up as typed, and the Pascal list matches "BEGIN" but
    // not "begin". With it off, the word is put into lower case before the lookup.
    p.Context.CaseSensitive = true;
    EXPECT_TRUE(p.Line(QStringLiteral("BEGIN")).front().Style.iskeyWord);
    EXPECT_FALSE(p.Line(QStringLiteral("begin")).front().Style.iskeyWord);
    // Tokenizing passes the case rule on to the styler's own keyword list, so a styler keeps the
    // rule of whoever used it last.
    EXPECT_TRUE(pascal->AllStyles()->Items(0)->KeyWords()->CaseSensitive());

    auto basic = MakeStyler("TXMemoBasicSyntax");
    TLinePainter b(basic.get());
    // In Basic the single quote starts a line comment and double quotes enclose text, unlike in
    // Pascal.
    const std::vector<TRun> comment = b.Line(QStringLiteral("'comment"));
    ASSERT_EQ(comment.size(), 1u);
    EXPECT_TRUE(comment[0].Style.isComment);
    // The same painter goes on after the comment line, which works because Line ends a line
    // comment with its line.
    const std::vector<TRun> text = b.Line(QStringLiteral("\"text\""));
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].Look.TextColor, 0xFF0000FFu);
    const std::vector<TRun> next = b.Line(QStringLiteral("for next"));
    ASSERT_EQ(next.size(), 3u);
    EXPECT_TRUE(next[0].Style.iskeyWord);
    EXPECT_TRUE(next[2].Style.iskeyWord);

    auto sql = MakeStyler("TXMemoSQLSyntax");
    TLinePainter s(sql.get());
    // "join" is not among this styler's keywords, so the whole line has none.
    for (const TRun &r : s.Line(QStringLiteral("a join b")))
        EXPECT_FALSE(r.Style.iskeyWord) << r.Text.toStdString();

    // No styler: the line is one run in the editor's colour.
    TLinePainter none(nullptr);
    none.Context.FontColor = 0xFF4682B4;
    const std::vector<TRun> plain = none.Line(QStringLiteral("begin { x"));
    // Neither the keyword nor the open brace splits the line when there are no rules to apply.
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].Look.TextColor, 0xFF4682B4u);
}

TEST(LineTokenizer, LinksAndHighlightsAreOneRunEach)
{
    auto pascal = MakeStyler("TXMemoPascalSyntax");
    TLinePainter p(pascal.get());
    // Run is driven by hand here because each segment needs its own state, which Line cannot give.
    p.Run.BeginLine(p.State);
    p.Run.Right = 1000;
    // Copies of the state carry the link and highlight flags, so p.State itself stays plain.
    TXStyle link = p.State;
    link.isURL = true;
    // The "begin" at the end must not become a keyword: a link is passed on whole.
    TokenizeLine(p.Run, QStringLiteral("www.x.org/begin"), link);
    TXStyle high = p.State;
    high.isHighlight = true;
    TokenizeLine(p.Run, QStringLiteral("be"), high);
    EndLine(p.Run);
    ASSERT_EQ(p.Recorder.Runs.size(), 2u);
    EXPECT_EQ(p.Recorder.Runs[0].Look.TextColor, 0xFF0000FFu);
    EXPECT_EQ(p.Recorder.Runs[0].Look.FontStyle, TFontStyles{TFontStyle::fsUnderline});
    // Highlighted text is white on green: the background is filled under the text.
    EXPECT_EQ(p.Recorder.Runs[1].Look.TextColor, 0xFFFFFFFFu);
    ASSERT_EQ(p.Recorder.Fills.size(), 1u);
    EXPECT_EQ(p.Recorder.Fills[0].Color, 0xFF008000u);
    // The link's 15 characters take 150, so the highlight starts there and its 2 characters are 20
    // wide. The height is 0 because this test sets no Bottom.
    EXPECT_EQ(p.Recorder.Fills[0].Rect, QRectF(150, 0, 20, 0));
}

TEST(LineTokenizer, LinearTokenizerMatchesTheLiteralStepsOnGeneratedLines)
{
    const QStringList words{"begin", "BEGIN", "end", "then", "x", "abc", "IF", "if", "  ", " ", "'", "\"", "{", "}",
                             "(*", "*)", "//", "/*", "*/", "--", "\\", ";", ":", ".", "(", ")", "#region", "#if",
                             "select", "join", "for", "next", "1", "$F", "[", "]", "=", "<", "&", "|", "\t", "é", "/", "*", "-"};
    // Single marker characters, so that markers form across quotes and deleted characters.
    const QStringList markers{"'", "\"", "/", "*", "(", "{", "}", "-", "x", " ", "\\"};
    const char *classes[] = {"TXMemoPascalSyntax", "TXMemoBasicSyntax", "TXMemoCSharpSyntax", "TXMemoJavaSyntax",
                             "TXMemoSQLSyntax", "TXMemoTextSyntax", "TXMemoHTMLSyntax"};
    QRandomGenerator random(44);
    for (const char *className : classes) {
        SCOPED_TRACE(className);
        auto styler = MakeStyler(QString::fromLatin1(className));
        // Passes 0 and 1 use words, 2 and 3 single markers; the odd passes are case-sensitive.
        for (int pass = 0; pass < 4; ++pass) {
            const int caseSensitive = pass % 2;
            const QStringList &pieces = pass < 2 ? words : markers;
            // Both share the styler but have their own state and recorder, so a difference can
            // come only from the tokenizers.
            TLinePainter linear(styler.get()), literal(styler.get());
            linear.Context.CaseSensitive = literal.Context.CaseSensitive = caseSensitive != 0;
            for (int line = 0; line < (pass < 2 ? 400 : 3000); ++line) {
                QStringList segments;
                // 1 to 3 segments a line, each of which may be empty, so markers also meet segment
                // borders.
                const int segmentCount = 1 + int(random.bounded(3));
                for (int s = 0; s < segmentCount; ++s) {
                    QString segment;
                    const int count = int(random.bounded(pass < 2 ? 14 : 24));
                    for (int k = 0; k < count; ++k)
                        segment += pieces.at(int(random.bounded(qsizetype(pieces.size()))));
                    segments += segment;
                }
                // Comments and quotes left open by one generated line carry into the next, for
                // both painters alike.
                const std::vector<TRun> a = linear.Line(segments);
                const std::vector<TRun> b = literal.Line(segments, true);
                // Texts are compared first because their mismatch prints readable lists; the full
                // comparison then covers styles and looks.
                ASSERT_EQ(Texts(a), Texts(b)) << segments.join(u'|').toStdString();
                ASSERT_TRUE(a == b) << segments.join(u'|').toStdString();
                // A difference in the carried state would otherwise show only on some later line,
                // where its cause is hard to find.
                ASSERT_TRUE(linear.State == literal.State) << segments.join(u'|').toStdString();
            }
        }
    }
}

TEST(LineTokenizer, SelectionSplitsRunsAndHiddenCharactersAreBlanked)
{
    TXTokenizerContext context;
    TXRunState run;
    run.Context = &context;
    run.SelStartLine = run.SelEndLine = 0;
    // The end column is exclusive: 2 to 5 selects the characters at 2, 3 and 4.
    run.SelStartCol = 2;
    run.SelEndCol = 5;
    const TXRunParts parts = SplitRunBySelection(run, QStringLiteral("0123456789"));
    EXPECT_EQ(parts.Before, QStringLiteral("01"));
    EXPECT_EQ(parts.Selected, QStringLiteral("234"));
    EXPECT_EQ(parts.After, QStringLiteral("56789"));
    // The run now starts at the column where the selection ends, so all of it comes after.
    run.Column = 5;
    EXPECT_EQ(SplitRunBySelection(run, QStringLiteral("56789")).After, QStringLiteral("56789"));
    run.Column = 0;
    // Start and end are both 2, an empty selection, so the run stays in one part.
    run.SelEndCol = 2;
    EXPECT_EQ(SplitRunBySelection(run, QStringLiteral("0123")).Before, QStringLiteral("0123"));
    // Lines inside a selection of several lines are selected whole; lines outside are not.
    run.SelStartLine = 1;
    run.SelEndLine = 3;
    run.Line = 2;
    EXPECT_EQ(SplitRunBySelection(run, QStringLiteral("ab")).Selected, QStringLiteral("ab"));
    run.Line = 3;
    // On the last selected line the selection runs from column 0 to SelEndCol. SelStartCol is
    // still 2 but counts only on the first line.
    run.SelEndCol = 1;
    EXPECT_EQ(SplitRunBySelection(run, QStringLiteral("ab")).Selected, QStringLiteral("a"));
    // A hidden selection leaves the text in one part, even on a line it covers.
    context.HideSelection = true;
    EXPECT_EQ(SplitRunBySelection(run, QStringLiteral("ab")).Before, QStringLiteral("ab"));

    QString s = QStringLiteral("abcdef");
    // Characters are overwritten with spaces and not removed, so the length stays. A count of 0
    // changes nothing, and 10 is limited to the 6 characters there are.
    BlankHiddenChars(s, 2);
    EXPECT_EQ(s, QStringLiteral("  cdef"));
    BlankHiddenChars(s, 0);
    BlankHiddenChars(s, 10);
    EXPECT_EQ(s, QStringLiteral("      "));

    // A run that starts 2.5 cells left of the area loses two characters, at 3.5 four.
    TRecorder recorder;
    context.HideSelection = false;
    context.CellW = 10;
    run.Painter = &recorder;
    run.Line = 0;
    run.SelStartLine = run.SelEndLine = 5;
    run.Right = 100;
    run.X = -25;
    DrawRun(run, QStringLiteral("abcdef"), TXStyle{});
    run.X = -35;
    DrawRun(run, QStringLiteral("abcdef"), TXStyle{});
    // Only what shows is handed on: the blanked characters are left out.
    ASSERT_EQ(recorder.Texts.size(), 2u);
    EXPECT_EQ(recorder.Texts[0].Text, QStringLiteral("cdef"));
    // -25 plus two blanked cells of 10 is -5: the text begins at its first shown character, half a
    // cell left of the area.
    EXPECT_EQ(recorder.Texts[0].Rect.left(), -5);
    EXPECT_EQ(recorder.Texts[1].Text, QStringLiteral("ef"));
    // Both runs count all their 6 characters, including those not drawn; otherwise the selection
    // would be split at wrong columns further on.
    EXPECT_EQ(run.Column, 12);
    // Characters that start right of the area are not drawn.
    run.X = 70;
    DrawRun(run, QStringLiteral("abcdef"), TXStyle{});
    // The characters start at 70, 80, 90 and 100; the fourth is already at Right, so three remain.
    EXPECT_EQ(recorder.Texts.back().Text, QStringLiteral("abc"));

    EXPECT_TRUE(IsWordDelimiterChar(u'('));
    EXPECT_FALSE(IsWordDelimiterChar(u'['));
    int position = -1;
    // Positions count from 1 and 0 means not found. The text to look for comes first.
    EXPECT_EQ(FindSubText(QStringLiteral("cd"), QStringLiteral("abcd"), position), 3);
    EXPECT_EQ(position, 3);
    EXPECT_EQ(FindSubText(QStringLiteral("x"), QStringLiteral("abcd"), position), 0);
}

TEST(LineTokenizer, SelectedAndBreakpointPartsTakeTheirColours)
{
    TXTokenizerContext context;
    context.CellW = 10;
    context.CellH = 20;
    context.Focused = true;
    TRecorder recorder;
    TXRunState run;
    run.Context = &context;
    run.Painter = &recorder;
    run.Right = 200;
    run.Bottom = 20;
    // The selection covers columns 0 and 1, so "abcd" is painted as "ab" and "cd".
    run.SelEndCol = 2;
    run.TextColorOverride = 0xFFFFFF00;
    DrawRun(run, QStringLiteral("abcd"), TXStyle{});
    ASSERT_EQ(recorder.Texts.size(), 2u);
    // TextColorOverride reaches only the unselected part; selected text keeps the selection's
    // colour.
    EXPECT_EQ(recorder.Texts[0].Color, context.SelectionTextColor);
    EXPECT_EQ(recorder.Texts[1].Color, 0xFFFFFF00u);
    ASSERT_EQ(recorder.Fills.size(), 1u);
    EXPECT_EQ(recorder.Fills[0].Color, context.SelectionBackGroundColor);
    // Two cells of 10 plus 1: the selection's background is one unit wider than its text.
    EXPECT_EQ(recorder.Fills[0].Rect, QRectF(0, 0, 21, 20));

    // The recorder is assigned, not replaced by another object, so run.Painter still points to it.
    recorder = TRecorder();
    run.SelEndCol = 0;
    run.BreakPoint = true;
    // Drawing has moved X past the first run, so it is set back.
    run.X = 0;
    DrawRun(run, QStringLiteral("ab"), TXStyle{});
    ASSERT_EQ(recorder.Fills.size(), 1u);
    EXPECT_EQ(recorder.Fills[0].Color, context.BreakPointBackGroundColor);
    // TextColorOverride is still set, yet the breakpoint's text colour is expected: it takes
    // precedence.
    EXPECT_EQ(recorder.Texts[0].Color, context.BreakLineTextColor);
}
