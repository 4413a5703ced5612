#pragma once
// The line tokenizer of the code editor: it cuts one segment of one line into tokens (comments,
// quoted text, symbols, keywords, single characters) with the editor's styler, joins tokens of
// equal style into runs and hands each finished run to a run painter.
//
// The line painter owns a TXRunState per line: it starts the line (BeginLine), hands the line's
// segments to TokenizeLine (text before, inside and after a highlighted match; link and non-link
// pieces), and ends it (EndLine), which paints the last run. Block comments and unfinished quotes
// carry over from segment to segment and line to line in the TXStyle the caller passes.
//
// Rules of the tokenizer (the editor's colouring depends on them):
// - a word is looked up as a keyword only where it starts the segment or directly follows a
//   symbol character, a keyword or the closer of a block comment; after a closing quote it is
//   not; keywords inside longer words are not found;
// - a comment opener, closer or line comment counts only where its first occurrence in the
//   working text of the segment is at the current position (the working text keeps the single
//   characters and the quoted text already emitted since the last comment), so an opener that
//   also occurs earlier, for example inside a string, is not one there;
// - inside quoted text comment markers are not recognised; quoted text that is not closed stays
//   open into the next line, except for a pair whose closing character is a space.
// The working time is linear in the segment's length.
//
// DrawRun chooses a run's look (highlight, comment, number, element or link colours, then the
// active line's text colour), splits the run at the selection and paints the parts through the
// run painter: breakpoint fill, selection fill, the run's own background, then the text, of which
// only the characters that show between 0 and Right are handed on.
// Everything here runs on the UI thread and raises nothing.
#include "UiTypes.h"
#include "XStyle.h"
#include <QString>

#include <memory>

class TXMemoSyntaxStyler;
struct TXTokenizerTables;

// What the tokenizer and the run painter read of the editor; the editor fills it per paint.
struct TXTokenizerContext
{
    const TXMemoSyntaxStyler *Styler = nullptr;
    bool UseStyler = true;
    bool UrlAware = true;
    bool CaseSensitive = false;
    TAlphaColor FontColor = 0xFF000000;
    TAlphaColor SelectionTextColor = 0xFFFFFFFF;
    TAlphaColor SelectionBackGroundColor = 0xFF9ACD32;
    TAlphaColor BreakPointBackGroundColor = 0xFFFF0000;
    TAlphaColor BreakLineTextColor = 0xFFFFFFFF;
    bool HideSelection = false;
    bool Focused = false;
    // Character cell: width of a column, height of a row.
    double CellW = 0;
    double CellH = 0;
    // The symbol characters of every stSymbol style, joined (TXMemoSyntaxStyler::SymbolSet).
    QString SymbolSet;

    // The styler, when it is attached and in use.
    const TXMemoSyntaxStyler *ActiveStyler() const { return UseStyler ? Styler : nullptr; }

    // The styler's element styles and markers as the tokenizer scans them, gathered on first use
    // (a context serves one paint: a styler changed meanwhile needs a new context).
    mutable std::shared_ptr<const TXTokenizerTables> Tables;
};

// The colours and font style chosen for a run.
struct TXRunLook
{
    TAlphaColor TextColor = 0;
    TFontStyles FontStyle;
    // The background of the run's style (0: none).
    TAlphaColor BkColor = 0;
};

// Receives the painting of runs. Rectangles are in the painter's coordinates (the row's).
class IXRunPainter
{
public:
    virtual ~IXRunPainter() = default;
    // A finished run, before it is split at the selection (for recorders; painters ignore it).
    virtual void RunDrawn(const QString &Text, const TXStyle &Style, const TXRunLook &Look) {}
    // A solid fill without stroke and with corners of radius 1 (breakpoint and selection), or
    // a plain one (Rounded false: a run's own background).
    virtual void FillRect(const TRectF &R, TAlphaColor Color, bool Rounded) = 0;
    // One part of a run, drawn leading-aligned, vertically centred, without wrapping into R.
    virtual void FillText(const QString &Text, const TRectF &R, TAlphaColor Color, TFontStyles Style) = 0;
};

// The run state of the line being painted.
struct TXRunState
{
    const TXTokenizerContext *Context = nullptr;
    IXRunPainter *Painter = nullptr;

    // The current run.
    TXStyle RunStyle;
    QString RunText;
    // Left edge of the next text (negative when scrolled right), and the row's other edges.
    double X = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    // Characters of this line covered by earlier runs.
    int Column = 0;
    double LastWidth = 0;
    // The line and the normalised selection (start not after end).
    int Line = 0;
    int SelStartLine = 0;
    int SelStartCol = 0;
    int SelEndLine = 0;
    int SelEndCol = 0;
    bool BreakPoint = false;
    // The active line's text colour (0: none) and the row background (kept, painted by the row).
    TAlphaColor TextColorOverride = 0;
    TAlphaColor BkColorOverride = 0;
    // The literal (escape) character inside quotes: the styler's first Literal character.
    QChar Literal;
    // A line comment was met on this line.
    bool LineComment = false;

    // Starts a line: the run takes State, its text empties, the column and the line-comment
    // flag reset, and the literal character is taken from the context's styler.
    void BeginLine(const TXStyle &State);
};

// Styles one segment; State is read and updated in place.
void TokenizeLine(TXRunState &Run, const QString &Segment, TXStyle &State);
// Paints the line's last run (end of the line).
void EndLine(TXRunState &Run);

// Joins Text to the current run when State's style equals the run's, else paints the run and
// starts a new one; then clears State's token flags.
void AddToken(TXRunState &Run, const QString &Text, TXStyle &State);
bool SameStyle(const TXStyle &A, const TXStyle &B);
// Clears isnumber, iskeyWord, isdelimiter and isURL.
void ResetTokenFlags(TXStyle &State);

// The look of a run (DrawRun's choice, before the selection).
TXRunLook ChooseRunLook(const TXRunState &Run, const TXStyle &Style);
// Text colour and font style of the element style at Style.index; the editor's FontColor and no
// style when the index names none.
void ApplyElementColours(const TXRunState &Run, const TXStyle &Style, TXRunLook &Look);
// Paints one run (nothing for an empty one) and advances the column counter.
void DrawRun(TXRunState &Run, const QString &Text, const TXStyle &Style);

struct TXRunParts
{
    QString Before;
    QString Selected;
    QString After;
};
// The run's text before, inside and after the selection, for a run that starts at Run.Column.
TXRunParts SplitRunBySelection(const TXRunState &Run, const QString &Text);

// Replaces the first min(Count, length) characters of Part by spaces; nothing for Count < 1.
void BlankHiddenChars(QString &Part, int Count);
// Space, single and double quote, "(" and ")": the ends of the whole word at the caret.
bool IsWordDelimiterChar(QChar Ch);
// The 1-based position of the first occurrence of Sub in S (0 when absent), also in Position.
int FindSubText(const QString &Sub, const QString &S, int &Position);
// The default action for a clicked link that no handler took: nothing.
void OpenAnchor(const QString &Anchor);
