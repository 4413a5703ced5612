// Painting of the code editor: the text area row by row with the tokenizer's runs, the right
// margin, row fills, the caret, and the gutter.
#include "Canvas.h"
#include "Image.h"
#include "LineStartStyle.h"
#include "LineTokenizer.h"
#include "Rounding.h"
#include "Shapes.h"
#include "XMemoSyntaxStyler.h"
#include "XSynMemo.h"
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <array>
#include <optional>
#include <QScopedValueRollback>

// The cached start states of the memo's lines, for the line-start scan.
class TXMemoLineStyleCache : public IXLineStyleCache
{
public:
    explicit TXMemoLineStyleCache(TXSynMemo *Memo) : m_memo(Memo) {}
    bool GetLineStyle(int Line, TXStyle &State) const override { return m_memo->GetLineStyle(Line, State); }
    void SetLineStyle(int Line, const TXStyle &State) override { m_memo->SetLineStyle(Line, State); }

private:
    // Not owned. The cache lives on the stack of GetLineStartStyle, a method of this same memo, so
    // the pointer cannot outlast its target.
    TXSynMemo *m_memo;
};

// The faces of the text font by style (bold, italic, underline, strike-out), made when first
// asked for and kept for a whole paint: a page draws every line with the same few.
class TXRunFonts
{
public:
    // Everything Flush needs to draw in one style: the font for text calls, its raw form for glyph
    // runs, and the ascent and descent, measured once so that no run has to build font metrics.
    struct TFace
    {
        QFont Font;
        QRawFont Raw;
        double Ascent = 0;
        double Descent = 0;
    };
    explicit TXRunFonts(const QFont &Base) : m_base(Base) {}
    // Packs the style into four bits, so the result is 0 to 15 and indexes the 16 slots of m_faces
    // directly. Bold with underline gives 1 | 4 = 5.
    static int Key(TFontStyles Style)
    {
        return (Style.Contains(TFontStyle::fsBold) ? 1 : 0) | (Style.Contains(TFontStyle::fsItalic) ? 2 : 0)
               | (Style.Contains(TFontStyle::fsUnderline) ? 4 : 0) | (Style.Contains(TFontStyle::fsStrikeOut) ? 8 : 0);
    }
    // True when the underline or strike-out bit is set: key 5 (bold, underline) passes, key 3
    // (bold, italic) does not. Such a style shows even on blanks.
    static bool Decorated(int Key) { return Key & (4 | 8); }
    // Builds the face on its first request and returns the stored one afterwards. The reference
    // stays good for the life of this object because the array never moves its elements. Key must
    // come from Key(); the index is not checked.
    const TFace &Face(int Key)
    {
        std::optional<TFace> &f = m_faces[Key];
        if (!f) {
            QFont font = m_base;
            font.setBold(Key & 1);
            font.setItalic(Key & 2);
            font.setUnderline(Key & 4);
            font.setStrikeOut(Key & 8);
            const QFontMetricsF metrics(font);
            f = TFace{font, QRawFont::fromFont(font), metrics.ascent(), metrics.descent()};
        }
        return *f;
    }

private:
    QFont m_base;
    std::array<std::optional<TFace>, 16> m_faces;
};

namespace {

// Runs drawn on a canvas; the run painter's x is relative to the text area's left edge.
// Neighbouring runs of one colour and style are drawn by one call (a code line is many short runs,
// and each text call costs more than its glyphs): the font is fixed-pitch, so a run that starts
// where the pending one ends puts its glyphs exactly where a call of its own would. Blanks show
// nothing, so they join any run (or none) unless the style underlines or strikes them out.
// Text the face maps one glyph per character goes out as a glyph run on the character grid, where
// shaping would put the glyphs too; anything else (fallback faces, surrogates, decorations, a run
// that may cross the row's end) is drawn as text.
class TXCanvasRunPainter : public IXRunPainter
{
public:
    // Fonts is kept by reference and must outlive the painter. Opacity goes to the canvas fills as
    // it is, while text drawn straight through QPainter uses it multiplied by PainterOpacity.
    TXCanvasRunPainter(TCanvas *Canvas, double OffsetX, double Opacity, TXRunFonts &Fonts, double PainterOpacity,
                       double CellW)
        : m_canvas(Canvas), m_offsetX(OffsetX), m_opacity(Opacity), m_fonts(Fonts), m_painterOpacity(PainterOpacity),
          m_cellW(CellW)
    {
    }
    // The last run of a line has no successor to push it out, so it is drawn here. The canvas and
    // the fonts must therefore still be alive when the painter goes out of scope.
    ~TXCanvasRunPainter() override { Flush(); }
    TXCanvasRunPainter(const TXCanvasRunPainter &) = delete;
    TXCanvasRunPainter &operator=(const TXCanvasRunPainter &) = delete;

    void FillRect(const TRectF &R, TAlphaColor Color, bool Rounded) override
    {
        // Text received before this fill must also be painted before it; leaving the run pending
        // would put it on top of the rectangle.
        Flush();
        m_canvas->Fill()->SetKind(TBrushKind::Solid);
        m_canvas->Fill()->SetColor(Color);
        const double radius = Rounded ? 1 : 0;
        m_canvas->FillRect(R.translated(m_offsetX, 0), radius, radius, AllCorners, m_opacity);
    }
    void FillText(const QString &Text, const TRectF &R, TAlphaColor Color, TFontStyles Style) override
    {
        const int key = TXRunFonts::Key(Style);
        const bool blank = !TXRunFonts::Decorated(key) && IsBlank(Text);
        if (m_pending) {
            // The run must start where the pending text ends, in the same row and with the same
            // right edge. With cells 8 wide, five characters at 16 end at 56, so a run whose left
            // is 56 continues them. The 0.01 absorbs rounding in the summed widths.
            const bool adjacent = std::abs(R.left() - m_pendingEnd) < 0.01 && R.top() == m_pendingRect.top()
                                  && R.bottom() == m_pendingRect.bottom() && R.right() == m_pendingRect.right();
            if (adjacent && (blank || (Color == m_pendingColor && key == m_pendingKey))) {
                m_pendingText += Text;
                m_pendingEnd += Text.size() * m_cellW;
                return;
            }
            Flush();
        }
        // With nothing pending that it could join, an undecorated blank run has nothing to show
        // and starts no run. The next visible run brings its own left edge, so the gap is kept.
        if (blank)
            return;
        m_pending = true;
        m_pendingText = Text;
        m_pendingRect = R;
        // Counted in UTF-16 units times the cell width, the same measure by which joined runs
        // extend it.
        m_pendingEnd = R.left() + Text.size() * m_cellW;
        m_pendingColor = Color;
        m_pendingKey = key;
    }

private:
    static bool IsBlank(const QString &Text)
    {
        for (QChar c : Text)
            if (c != u' ')
                return false;
        return true;
    }
    // Draws the pending run, if there is one, by the cheapest form that suits it: a glyph run on
    // the grid, text at a baseline, or text clipped to the row's rectangle.
    void Flush()
    {
        if (!m_pending)
            return;
        // Cleared before the painter is checked, so without a QPainter the run is dropped rather
        // than kept for a later call.
        m_pending = false;
        QPainter *p = m_canvas->Painter();
        if (!p)
            return;
        const bool decorated = TXRunFonts::Decorated(m_pendingKey);
        // Trailing blanks show nothing here, and left in place they could make the run fail the
        // width test below. An undecorated run starts with visible text, so something is left to
        // draw.
        if (!decorated)
            while (m_pendingText.endsWith(u' '))
                m_pendingText.chop(1);
        // setOpacity replaces the painter's value instead of scaling it, so the opacity found at
        // the start of the paint is multiplied in by hand.
        p->setOpacity(m_opacity * m_painterOpacity);
        p->setPen(QColor::fromRgba(m_pendingColor));
        const TXRunFonts::TFace &face = m_fonts.Face(m_pendingKey);
        const TRectF r = m_pendingRect.translated(m_offsetX, 0);
        const double textHeight = face.Ascent + face.Descent;
        // Asks for one spare cell after the text: ten characters at 20 with cells 8 wide need 20 +
        // 11 * 8 = 108 to be no more than the right edge. The font must also be no taller than the
        // row.
        const bool fits = textHeight <= r.height() && r.left() + (m_pendingText.size() + 1) * m_cellW <= r.right();
        // Centres the ascent and descent in the row. For a row top of 40, a height of 20, an
        // ascent of 12 and a descent of 4, the baseline is 40 + 2 + 12 = 54.
        const QPointF baseline(r.left(), r.top() + (r.height() - textHeight) / 2 + face.Ascent);
        if (fits && !decorated && face.Raw.isValid()) {
            const QList<quint32> glyphs = face.Raw.glyphIndexesForString(m_pendingText);
            bool mapped = glyphs.size() == m_pendingText.size();
            // Glyph index 0 is the font's missing-glyph mark. One such glyph, or half of a
            // surrogate pair, sends the whole run to the text form, where Qt can take another font
            // for it.
            for (qsizetype i = 0; mapped && i < glyphs.size(); ++i)
                mapped = glyphs[i] != 0 && !m_pendingText[i].isSurrogate();
            if (mapped) {
                QList<QPointF> positions(glyphs.size());
                // Positions are relative to the baseline point handed to drawGlyphRun, so the
                // first glyph is at 0 and each later one a cell further on.
                for (qsizetype i = 0; i < positions.size(); ++i)
                    positions[i] = QPointF(i * m_cellW, 0);
                QGlyphRun run;
                run.setRawFont(face.Raw);
                run.setGlyphIndexes(glyphs);
                run.setPositions(positions);
                p->drawGlyphRun(baseline, run);
                return;
            }
        }
        p->setFont(face.Font);
        // A run that fits its row is drawn at its baseline, where the centred form would put it:
        // that skips the line layout of the rectangle form, which clips a run at the row's end.
        if (fits)
            p->drawText(baseline, m_pendingText);
        else
            p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_pendingText);
    }

    TCanvas *m_canvas;
    double m_offsetX;
    double m_opacity;
    TXRunFonts &m_fonts;
    double m_painterOpacity;
    double m_cellW;
    bool m_pending = false;
    QString m_pendingText;
    // The rectangle of the first run joined. Its left edge is where drawing starts and its right
    // edge is the row's end; how far the text has come is held in m_pendingEnd.
    TRectF m_pendingRect;
    double m_pendingEnd = 0;
    TAlphaColor m_pendingColor = 0;
    int m_pendingKey = 0;
};

// Draws the canvas in the memo's coordinates while the scope lasts.
class TMemoCoordinates
{
public:
    TMemoCoordinates(TCanvas *Canvas, TControl *Element, TControl *Memo) : m_canvas(Canvas), m_state(Canvas->SaveState())
    {
        // Finds the memo's top left corner in the element's own coordinates. For an unscaled
        // element 40 to the right of the memo's edge the origin is -40, so memo x 40 lands on the
        // element's x 0.
        const TPointF origin = Element->AbsoluteToLocal(Memo->LocalToAbsolute({0, 0}));
        m_canvas->MultiplyMatrix(QTransform::fromTranslate(origin.x(), origin.y()));
    }
    // Takes back the shift, so whatever is drawn on the canvas next does not inherit it.
    ~TMemoCoordinates() { m_canvas->RestoreState(*m_state); }
    TMemoCoordinates(const TMemoCoordinates &) = delete;
    TMemoCoordinates &operator=(const TMemoCoordinates &) = delete;

private:
    TCanvas *m_canvas;
    std::unique_ptr<TCanvasSaveState> m_state;
};

} // namespace

QFont TXSynMemo::TextQFont() const
{
    QFont font = m_font->ToQFont();
    // A family that is not installed falls back to a fixed-pitch face, never a proportional one.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

// Finds the style in which Line begins, through the cached states of the memo's lines. FLetRefresh
// is off while the scan stores states through the cache and gets its former value back on return.
// The leading :: selects the free function of the same name.
TXStyle TXSynMemo::GetLineStartStyle(int Line)
{
    TXMemoLineStyleCache cache(this);
    QScopedValueRollback refresh(FLetRefresh, false);
    return ::GetLineStartStyle({FSyntaxStyles, FUseStyler, FUrlAware}, *m_lines, Line, cache, &FTempdelimiters);
}

void TXSynMemo::PaintText(TControl *Sender)
{
    TCanvas *canvas = Sender ? Sender->Canvas() : nullptr;
    if (!canvas || FCellSize.H <= 0)
        return;
    // Read before any row is drawn, because Flush changes the painter's opacity; reading it again
    // later would multiply the factor in twice.
    m_painterOpacity = canvas->Painter() ? canvas->Painter()->opacity() : 1;
    TMemoCoordinates coordinates(canvas, Sender, this);
    canvas->Font()->Assign(m_font.get());
    // QFontInfo gives the family that was really matched, so the canvas font names an installed
    // face and not merely the requested one.
    canvas->Font()->SetFamily(QFontInfo(TextQFont()).family());

    const int gutter = GetGutterWidth();
    // One pixel is left between gutter and text: a gutter of 40 puts the text at 41, and without a
    // gutter it starts at 0.
    const double textLeft = gutter > 0 ? gutter + 1 : 0;
    const double rowRight = gutter + Sender->Width();
    if (FShowRightMargin) {
        // The margin column scrolls with the text: column 80 with 10 columns scrolled off and
        // cells 8 wide is 560 from the text's left edge. Once it has scrolled away to the left, d
        // is no longer positive and no line is drawn.
        const double d = RoundHalfEven((FRightMargin - FLeftCol) * FCellSize.W);
        if (d > 0 && d < Width()) {
            TStrokeBrush stroke(TBrushKind::Solid, 0xFF808080);
            stroke.SetThickness(0.5);
            canvas->DrawLine({textLeft + d, 0}, {textLeft + d, Height()}, AbsoluteOpacity(), &stroke);
        }
    }

    m_paintFont = TextQFont();
    m_paintFont.setStyleStrategy(QFont::PreferAntialias);
    m_paintColors = PaintColors();
    // The first row needs the style left by all the lines above it. DrawLine then takes this same
    // variable by reference and carries it from row to row, so the rows must be drawn in order.
    // The scan is also handed FTempdelimiters by address, so the context that reads it is built
    // afterwards.
    TXStyle state = GetLineStartStyle(FTopLine);
    m_paintContext = TokenizerContext(m_paintColors);
    // While this is set, DrawLine uses m_paintColors and m_paintContext instead of making its own,
    // so both must be filled before this point.
    QScopedValueRollback inPaint(m_inPaint, true);
    TXRunFonts fonts(m_paintFont);
    // Declared after fonts, so the pointer is reset before the object it points to is destroyed.
    QScopedValueRollback runFonts(m_runFonts, &fonts);
    // Rounded, not cut off: a height of 115 with rows of 20 gives 5.75 and so 6 rows, the last
    // partly visible, while 105 gives 5.
    const int rows = int(RoundHalfEven(Sender->Height() / FCellSize.H));
    for (int r = 0; r < rows; ++r) {
        const int line = FTopLine + r;
        if (line >= m_lines->Count())
            break;
        DrawLine(canvas, line, state, TDrawMode::dmScreen,
                 QRectF(QPointF(textLeft, r * FCellSize.H), QPointF(rowRight, (r + 1) * FCellSize.H)));
    }

    // Drawn after the rows, since their backgrounds would otherwise cover it.
    if (m_caretShown && IsFocused()) {
        canvas->Fill()->SetKind(TBrushKind::Solid);
        canvas->Fill()->SetColor(m_caret->Color());
        canvas->FillRect(QRectF(m_caretPos, QSizeF(1, m_caretHeight)), AbsoluteOpacity());
    }
}

// Draws one line into Rect. State comes in as the style at the line's start and goes out as the
// style for the next line. Outside PaintText the method makes its own colours, context and fonts,
// so it can also be called alone.
void TXSynMemo::DrawLine(TCanvas *Canvas, int Line, TXStyle &State, TDrawMode DrawMode, const TRectF &Rect)
{
    // The style's colours, read once per paint (each is a search of the style's parts).
    const TPaintColors colors = m_inPaint ? m_paintColors : PaintColors();
    // Zero means none: no background is filled, and the run gets zero as its override. The active
    // line is tested after the band, so its colour wins on a banded line.
    TAlphaColor background = 0, textOverride = 0;
    if (FShowBands && Line % 2 == 1)
        background = colors.Band;
    const int active = m_activeLineSettings->ActiveLineAtCursor() ? FCurY : FActiveLine;
    if (m_activeLineSettings->ShowActiveLine() && Line == active) {
        background = colors.ActiveLine;
        textOverride = colors.ActiveLineText;
    }
    const double opacity = AbsoluteOpacity();
    if (background != 0) {
        Canvas->Fill()->SetKind(TBrushKind::Solid);
        Canvas->Fill()->SetColor(background);
        Canvas->FillRect(Rect, opacity);
    }

    // One context serves a whole paint, so the tokenizer gathers the styler's tables once.
    TXTokenizerContext local;
    if (!m_inPaint)
        local = TokenizerContext(colors);
    const TXTokenizerContext &context = m_inPaint ? m_paintContext : local;

    // Must be declared before the painter: the painter's destructor may still draw with these
    // fonts, and locals are destroyed in reverse order.
    std::optional<TXRunFonts> localFonts;
    if (!m_runFonts)
        localFonts.emplace(TextQFont());
    TXCanvasRunPainter painter(Canvas, Rect.left(), opacity, localFonts ? *localFonts : *m_runFonts, m_painterOpacity,
                               FCellSize.W);
    TXRunState run;
    run.Context = &context;
    run.Painter = &painter;
    run.Line = Line;
    run.Top = Rect.top();
    run.Bottom = Rect.bottom();
    // A width and not a coordinate, because run positions are relative to Rect's left edge, which
    // the painter adds back when it draws.
    run.Right = Rect.width();
    run.BreakPoint = BreakPoint(Line);
    run.TextColorOverride = textOverride;
    run.BkColorOverride = background;
    const bool screen = DrawMode == TDrawMode::dmScreen;
    if (screen || DrawMode == TDrawMode::dmPrinter || DrawMode == TDrawMode::dmPrintPreview) {
        OrderSelection(run.SelStartCol, run.SelStartLine, run.SelEndCol, run.SelEndLine);
    } else {
        // No line has the number -1, so in the remaining modes the line is drawn without a
        // selection.
        run.SelStartLine = run.SelEndLine = -1;
        run.SelStartCol = run.SelEndCol = 0;
    }
    // On screen the line starts to the left of the text area by the scrolled columns: 5 columns of
    // width 8 give -40. The other modes start at the first column.
    run.X = screen ? -FLeftCol * FCellSize.W : 0;
    run.BeginLine(State);

    // Copied once after BeginLine, so every part of the line is split with the same value even if
    // tokenizing changes run.Literal.
    const QChar quote = run.Literal;
    QStringList pieces;
    // Sends one stretch of plain text to the tokenizer. With URL detection on, it goes word by
    // word, and isURL is set around a single word so that it cannot leak into the next word or
    // line.
    auto handOn = [&](const QString &Text) {
        if (Text.isEmpty())
            return;
        if (!FUrlAware) {
            TokenizeLine(run, Text, State);
            return;
        }
        SplitWords(Text, true, quote, pieces);
        for (const QString &piece : pieces) {
            State.isURL = ::IsURL(piece);
            TokenizeLine(run, piece, State);
            State.isURL = false;
        }
    };
    // A line number out of range is drawn as an empty line, with its background and the calls that
    // begin and end it.
    QString text = Line >= 0 && Line < m_lines->Count() ? m_lines->Get(Line) : QString();
    // Cuts the line at each case-sensitive match. With "foo" highlighted, "a foo b" is handed on
    // as "a ", then "foo" with isHighlight set, then " b". An empty search text must skip the
    // loop, since it would match at 0 for ever.
    while (!FHighlightText.isEmpty()) {
        const qsizetype at = text.indexOf(FHighlightText);
        if (at < 0)
            break;
        handOn(text.left(at));
        State.isHighlight = true;
        TokenizeLine(run, FHighlightText, State);
        State.isHighlight = false;
        text = text.mid(at + FHighlightText.size());
    }
    handOn(text);
    EndLine(run);
    // A line comment ends with its line; without this the next line would start inside a comment.
    if (run.LineComment)
        State.isComment = false;
}

// Collects the settings into one value. PaintText does this once, so all rows of a paint are
// tokenized with the same settings.
TXTokenizerContext TXSynMemo::TokenizerContext(const TPaintColors &Colors) const
{
    TXTokenizerContext context;
    context.Styler = FSyntaxStyles;
    context.UseStyler = FUseStyler;
    context.UrlAware = FUrlAware;
    context.CaseSensitive = FCaseSensitive;
    context.FontColor = FFontColor;
    context.SelectionTextColor = FSelectionTextColor;
    context.SelectionBackGroundColor = FSelectionBackGroundColor;
    context.BreakPointBackGroundColor = FBreakPointBackGroundColor;
    context.BreakLineTextColor = Colors.BreakLineText;
    context.HideSelection = FHideSelection;
    context.Focused = Colors.Focused;
    context.CellW = FCellSize.W;
    context.CellH = FCellSize.H;
    context.SymbolSet = FTempdelimiters;
    return context;
}

TXSynMemo::TPaintColors TXSynMemo::PaintColors() const
{
    // Filled by position, so the order here must follow the order of the fields in TPaintColors.
    return {GetBandColor(), GetActiveLineColor(), GetActiveLineTextColor(), GetBreakLineTextColor(), IsFocused()};
}

QString TXSynMemo::GetLineNumberText(int N) const
{
    // With a digit count of 4, 37 becomes "0037" after the two blanks; 12345 is already longer and
    // stays whole.
    QString number = QString::number(N);
    if (m_gutter->ShowLeadingZeros() && number.size() < m_gutter->DigitCount())
        number.prepend(QString(m_gutter->DigitCount() - number.size(), u'0'));
    return QStringLiteral("  ") + number;
}

void TXSynMemo::PaintGutter(TControl *Sender)
{
    TCanvas *canvas = Sender ? Sender->Canvas() : nullptr;
    if (!canvas || FCellSize.H <= 0)
        return;
    // Kept from entry and set again before each number, so a number does not depend on the opacity
    // that earlier drawing left behind.
    const double painterOpacity = canvas->Painter() ? canvas->Painter()->opacity() : 1;
    const QFont numberFont = m_gutter->Font()->ToQFont();
    TMemoCoordinates coordinates(canvas, Sender, this);
    canvas->Font()->Assign(m_gutter->Font());
    canvas->Fill()->SetKind(TBrushKind::Solid);
    canvas->Fill()->SetColor(0xFF000000);
    const double opacity = AbsoluteOpacity();
    TBitmap *active = GetActiveLineBitmap();
    TBitmap *bookmark = GetBookMarkBitmap();
    TBitmap *breakpoint = GetBreakPointBitmap();
    const int activeLine = m_activeLineSettings->ActiveLineAtCursor() ? FCurY : FActiveLine;
    // At least 1, because the line number is divided by it below.
    const int step = std::max(1, m_gutter->LineNumberAt());
    const double width = Sender->Width();
    // Places the bitmap with its right edge at Right and centred in the row: a centre of 50 and a
    // height of 16 give a top of 42. Dividing by 2.0 keeps the half pixel of odd heights.
    auto drawBitmap = [&](TBitmap *Bitmap, double Right, const TRectF &Row) {
        const TRectF dst(Right - Bitmap->Width(), Row.center().y() - Bitmap->Height() / 2.0, Bitmap->Width(),
                         Bitmap->Height());
        canvas->DrawBitmap(*Bitmap, QRectF(0, 0, Bitmap->Width(), Bitmap->Height()), dst, opacity);
    };
    const int rows = int(RoundHalfEven(Sender->Height() / FCellSize.H));
    for (int r = 0; r < rows; ++r) {
        const TRectF row(QPointF(2, r * FCellSize.H), QPointF(width, (r + 1) * FCellSize.H));
        const int line = FTopLine + r;
        const int number = line + m_gutter->LineNumberStart();
        bool drawn = false;
        if (m_activeLineSettings->ShowActiveLineIndicator() && active && line == activeLine) {
            drawBitmap(active, row.right() - 3, row);
            drawn = true;
        }
        if (m_gutter->ShowLineNumbers()) {
            // With a step of 5, the numbers 5, 10 and 15 are written and the others get a short
            // tick. The line with the cursor shows its number whatever the step. The test uses the
            // displayed number, which includes LineNumberStart.
            if (number % step != 0 && line != FCurY) {
                TStrokeBrush tick(TBrushKind::Solid, 0xFF000000);
                tick.SetThickness(0.5);
                canvas->DrawLine({row.left() + 2, row.center().y()}, {row.left() + 5, row.center().y()}, opacity, &tick);
                drawn = true;
            } else if (QPainter *p = canvas->Painter()) {
                p->setOpacity(painterOpacity);
                p->setFont(numberFont);
                p->setPen(QColor::fromRgba(0xFF000000));
                p->drawText(row, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                            GetLineNumberText(number) + m_gutter->NumberSuffix());
            }
        }
        // Uses the same place as the active line's bitmap, so on a line that has both, the
        // bookmark is painted over it.
        if (bookmark && Bookmark(line)) {
            drawBitmap(bookmark, row.right() - 3, row);
            drawn = true;
        }
        if (breakpoint && BreakPoint(line)) {
            if (drawn && bookmark)
                drawBitmap(breakpoint, row.right() - bookmark->Width() - 6, row);
            else
                drawBitmap(breakpoint, row.right() - 3, row);
        }
    }
}

// Remembers the clicked line even when no handler is set, because GutterDblClick receives no
// position and reports this stored line. Only the row matters, so x is passed as 0.
void TXSynMemo::GutterMouseDown(TControl *Sender, TMouseButton Button, TShiftState Shift, double X, double Y)
{
    Q_UNUSED(Button)
    Q_UNUSED(Shift)
    Q_UNUSED(X)
    FGutterLine = CellFromPos(0, float(Y)).Y;
    if (OnGutterClick)
        OnGutterClick(Sender, FGutterLine);
}

void TXSynMemo::GutterDblClick(TControl *Sender)
{
    if (OnGutterDblClick)
        OnGutterDblClick(Sender, FGutterLine);
}
