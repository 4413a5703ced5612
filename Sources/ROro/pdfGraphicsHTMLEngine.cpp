/*
 * Lays out and draws a small set of HTML tags on a canvas line by line, and can wrap search
 * matches in a tag. Each line is first measured from a style snapshot; unless the caller wants
 * measures alone, the snapshot is put back and the line is run again to draw it in its aligned
 * rectangle. The running style lives partly in the drawing object's font and fill and partly in
 * the engine, so both halves must be saved and restored together. Links, controls and pictures
 * under the test point are reported in the output. The caller's font, fill and stroke settings are
 * saved before the run and put back after it.
 */
#include "pdfGraphicsHTMLEngine.h"
#include "Rounding.h"
#include "pdfBitmapContainer.h"
#include "pdfGraphics.h"
#include "pdfMarkupValues.h"
#include "pdfUtils.h"
#include <algorithm>
#include <cmath>

namespace {
// The indent of one list level, and also the distance from the start of a bullet to its text.
constexpr float kListStep = 12;
constexpr TAlphaColor kBlack = 0xFF000000;


// Every "&amp;" in any case becomes "&" until none is left (an ampersand left by one may start the
// next): in one pass, each ampersand swallows the "amp;" runs after it.
QString CollapseAmpersands(const QString &s)
{
    static const QString kAmp = QStringLiteral("amp;");
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        out += s[i];
        // The index is already past the ampersand when the loop starts, and 4 is the length of
        // "amp;". So "&AMP;amp;lt;" becomes "&lt;" in a single pass.
        if (s[i++] == QLatin1Char('&'))
            while (pdfAsciiCaselessAt(s, i, kAmp))
                i += 4;
    }
    return out;
}

int WholeNumber(const QString &v) { return pdfMarkupWholeNumber(v); }
TAlphaColor ColorValue(const QString &v) { return pdfMarkupColor(v); }

// The attributes of one tag: names found by substring search in the upper-cased text; a value
// is the text between the first two double quotes after its name.
class TTag
{
public:
    // The upper-cased copy is for searching, the original for values whose case matters. Positions
    // found in one are used in the other, which works because ASCII upper-casing keeps the length.
    explicit TTag(QStringView ATag) : m_text(ATag.toString()), m_upper(pdfAsciiUpper(ATag)) {}
    const QString &Upper() const { return m_upper; }
    bool Has(const char *AName) const { return m_upper.contains(QLatin1String(AName)); }
    QString Value(const char *AName, bool AKeepCase = false) const
    {
        // The search does not respect word borders: "COLOR" is also found inside "BGCOLOR".
        // Callers that must tell them apart add a leading space or a trailing equals sign to the
        // name.
        const qsizetype at = m_upper.indexOf(QLatin1String(AName));
        return at < 0 ? QString() : Quoted(at + qsizetype(qstrlen(AName)), AKeepCase);
    }
    // The first double-quoted value of the tag, whatever its attribute.
    QString FirstValue() const { return Quoted(0, true); }
    bool Is(const char *AName) const { return m_upper == QLatin1String(AName); }
    bool StartsWith(const char *APrefix) const { return m_upper.startsWith(QLatin1String(APrefix)); }

private:
    QString Quoted(qsizetype AFrom, bool AKeepCase) const
    {
        // Without an opening or a closing quote after the given place the value is empty, which
        // callers treat like a missing attribute.
        const qsizetype q1 = m_upper.indexOf(QLatin1Char('"'), AFrom);
        const qsizetype q2 = q1 < 0 ? -1 : m_upper.indexOf(QLatin1Char('"'), q1 + 1);
        return q2 < 0 ? QString() : (AKeepCase ? m_text : m_upper).mid(q1 + 1, q2 - q1 - 1);
    }
    QString m_text, m_upper;
};

// Everything a tag can change, so that a line can be laid out twice from the same start.
struct TStyle
{
    // Family, Size, Styles, TextColor and FillColor mirror the drawing object: Current() reads
    // them from it and Apply() writes them back. The other fields live in the engine's own style,
    // and a new one is carried from line to line without further code.
    QString Family;
    double Size = 12;
    TFontStyles Styles;
    TAlphaColor TextColor = kBlack;
    TAlphaColor FillColor = 0;
    // The text colour before the last FONT tag with a colour. It is a single value and not a
    // stack, so a nested coloured FONT overwrites it.
    TAlphaColor SavedColor = kBlack;
    TAlphaColor LinkSavedColor = kBlack;
    TAlphaColor Background = 0;
    bool Link = false;
    QString Target;
    int ListLevel = 0;
    bool Subscript = false, Superscript = false, Hidden = false, Shadow = false, ErrorMark = false;
    bool Highlight = false;
    TAlphaColor HighlightSavedColor = kBlack, HighlightSavedFill = 0;
    TFontStyles HighlightSavedStyles;
    bool ParagraphBackground = false;
    TAlphaColor ParagraphSavedFill = 0;
    int Align = 0; // 0 left, 1 right, 2 centre
    // Moves the whole line rectangle to the right, after alignment has been worked out.
    float Indent = 0;
    float Offset = 0;
};

// What one pass over a line found.
struct TLine
{
    // The position in the prepared text where the next line starts.
    qsizetype End = 0;
    float Width = 0;
    float Height = 0;
    // Extra height for subscript and superscript, a quarter of the tallest such piece. Run adds
    // both to the line's height.
    float SubExtra = 0, SupExtra = 0;
    // How far the text is lifted from the bottom of the line when a picture taller than the text
    // asks for top or middle alignment.
    float Raise = 0;
    // The width of the blanks that end the line's last piece.
    float TrailingBlank = 0;
    // A link piece under the test x in the measuring pass.
    bool LinkCandidate = false;
    QString LinkTarget;
    TRectF LinkRect;
};

class TEngine
{
public:
    // Input and output are held by reference, so both must outlive the engine. An engine is meant
    // for one Run: the picture and style state is not reset at its start.
    TEngine(TpdfGraphics &G, const TpdfGraphicsHTMLInput &In, TpdfGraphicsHTMLOutput &Out) : m_g(G), m_in(In), m_out(Out) {}

    // Lays out line after line until the text or, when drawing, the area ends. Answers true if the
    // test point met a link, a control or a linked picture; since hits are settled in the drawing
    // part, a run that only measures answers false.
    bool Run()
    {
        m_s = Prepare(m_in.Text);
        // Trailing blanks and control characters never make a line.
        m_end = m_s.size();
        while (m_end > 0 && m_s[m_end - 1].unicode() <= ' ')
            --m_end;
        TStyle style = Current();
        // The font and fill at the start of the text, to which a closing FONT tag returns.
        m_entry = style;
        const TRectF area = m_in.Area;
        double top = area.top();
        double height = 0;
        float widest = 0;
        qsizetype pos = 0;
        bool hit = false;
        while (pos < m_end) {
            // Must come before the base height is measured, because that height belongs to the
            // font in which this line starts. "gh" has both an ascender and a descender, so it
            // stands for a full line of text.
            Apply(style);
            m_baseHeight = float(m_g.CalculateText(QStringLiteral("gh")).height());
            while (pos < m_end && m_s[pos].unicode() <= ' ')
                ++pos;
            if (pos >= m_end)
                break;
            // Drawing stops at the first line whose base height does not fit, with one unit of
            // tolerance: with a bottom of 100 and a height of 15, a line at 86 is still drawn and
            // one at 87 is not. Measuring goes on, so that it reports the full height.
            if (!m_in.MeasureOnly && top + m_baseHeight > area.bottom() + 1)
                break;
            // Lines run beside a floating picture until they pass its bottom.
            TRectF lineArea = area;
            // The limits keep the line's rectangle from turning inside out when the picture is
            // wider than the area.
            if (m_float.Side != 0 && top < m_float.Bottom) {
                if (m_float.Side == 1)
                    lineArea.setLeft(std::min(area.right(), area.left() + m_float.Width));
                else
                    lineArea.setRight(std::max(area.left(), area.right() - m_float.Width));
            }
            const TLine measured = Pass(pos, lineArea.left(), top, lineArea, true);
            float lineHeight = measured.Height + float(m_in.LineSpacing);
            TRectF lineRect =
                pdfRect(lineArea.left(), top, lineArea.right(), top + lineHeight + measured.SubExtra + measured.SupExtra);
            // Read after measuring and not before it, because the P tag that sets the alignment or
            // indent may stand in this very line.
            const TStyle after = Current();
            // A centred line of width 50 in an area of 200 starts at 75. A line wider than its
            // area keeps its left edge.
            if (after.Align == 1 && lineArea.right() - measured.Width > lineArea.left())
                lineRect.setLeft(lineArea.right() - measured.Width);
            else if (after.Align == 2 && lineArea.width() - measured.Width > 0)
                lineRect.setLeft(lineArea.left() + (lineArea.width() - measured.Width) / 2);
            lineRect.translate(after.Indent, 0);
            if (!m_in.MeasureOnly) {
                // The measuring pass has run the line's tags and changed font, fill and style, so
                // the start of the line must be restored before the same tags run again.
                Apply(style);
                // Tests the style at the line's start, so this concerns lines that continue a
                // paragraph. The line holding the P tag is filled by the tag itself.
                if (style.ParagraphBackground)
                    OutlineParagraphLine(lineRect);
                // The drawing pass needs the finished Raise and SubExtra from its first piece on,
                // and they are known only once the whole line has been measured.
                m_linePass = measured;
                Pass(pos, lineRect.left(), top, lineRect, false);
                const double textBottom = lineRect.bottom() - measured.Raise;
                if (measured.LinkCandidate && m_in.TestY > textBottom - m_baseHeight && m_in.TestY < textBottom) {
                    m_out.Anchor = measured.LinkTarget;
                    m_out.HoverRect = measured.LinkRect;
                    hit = true;
                }
                // Each pass clears m_controlHit when it begins, so it has to be collected here,
                // before the next line is measured.
                hit = hit || m_controlHit;
            }
            const double advance = lineRect.height();
            top += advance;
            height += advance;
            // The blank at which a line was wrapped does not count towards the reported width.
            widest = std::max(widest, measured.Width - measured.TrailingBlank);
            ++m_out.Lines;
            // Moves on by at least one character, so the loop ends even if a pass consumed
            // nothing.
            pos = std::max(measured.End, pos + 1);
            // Whatever the last pass left open, such as bold, a link or a list level, carries over
            // to the next line.
            style = Current();
        }
        // A floating picture may reach below the last line of text, and the reported height then
        // covers it.
        if (m_float.Side != 0)
            height = std::max(height, m_float.Bottom - area.top());
        m_out.Width = widest > 0 ? widest + 2 : 0;
        // Without any line the height is that of one line of text. The loop has not run in that
        // case, m_baseHeight is still 0, and the next step measures it in the entry font.
        m_out.Height = height > 0 ? float(height) : m_baseHeight;
        if (m_out.Height == 0)
            m_out.Height = float(m_g.CalculateText(QStringLiteral("gh")).height());
        return hit;
    }

private:
    // Turns the source into the form the passes read: entities decoded, line breaks as tags.
    static QString Prepare(QString s)
    {
        if (s.contains(QLatin1Char('&')))
            s = CollapseAmpersands(TpdfUtils::UnFixMarkup(s, true));
        // The first tag opening with a hash loses its angle brackets and becomes plain text:
        // "<#x>y" turns into "#xy". Later ones are left alone.
        if (const qsizetype marker = s.indexOf(QLatin1String("<#")); marker >= 0) {
            s.remove(marker, 1);
            if (const qsizetype gt = s.indexOf(QLatin1Char('>'), marker); gt >= 0)
                s.remove(gt, 1);
        }
        // A carriage return becomes a break and a line feed is dropped, so a CR LF pair gives one
        // break and a lone line feed none.
        s.replace(QLatin1Char('\r'), QLatin1String("<BR>"));
        s.remove(QLatin1Char('\n'));
        return s;
    }

    // A line of a paragraph with a background is outlined in the fill colour.
    void OutlineParagraphLine(const TRectF &ALine)
    {
        // The outline spans the full area and not the line's rectangle, so that aligned or
        // indented lines do not narrow it. Fill kind and stroke colour are put back, as the text
        // that follows uses the same drawing object.
        const TpdfGraphicsFillKind kind = m_g.Fill()->Kind();
        const TAlphaColor stroke = m_g.Stroke()->Color();
        m_g.Fill()->SetKind(TpdfGraphicsFillKind::gfkNone);
        m_g.Stroke()->SetColor(m_g.Fill()->Color());
        m_g.DrawRectangle(pdfRect(m_in.Area.left(), ALine.top(), m_in.Area.right(), ALine.bottom()));
        m_g.Stroke()->SetColor(stroke);
        m_g.Fill()->SetKind(kind);
    }

    // Takes a full snapshot: the engine's own flags, plus the font and fill as the tags have left
    // them in the drawing object. The stroke is not part of it.
    TStyle Current() const
    {
        TStyle s = m_style;
        s.Family = m_g.Font()->Family();
        s.Size = m_g.Font()->Size();
        s.Styles = m_g.Font()->Style();
        s.TextColor = m_g.Font()->Color();
        s.FillColor = m_g.Fill()->Color();
        return s;
    }

    // The counterpart of Current(). The font changes are bracketed so that they take effect as one
    // update.
    void Apply(const TStyle &s)
    {
        m_style = s;
        TpdfGraphicsFont &font = *m_g.Font();
        font.BeginUpdate();
        font.SetFamily(s.Family);
        font.SetSize(s.Size);
        font.SetStyle(s.Styles);
        font.SetColor(s.TextColor);
        font.EndUpdate();
        m_g.Fill()->SetColor(s.FillColor);
    }

    // Reads the present set and changes one member, so the other styles stay as they are.
    void SetStyle(TFontStyle AStyle, bool AOn)
    {
        TFontStyles styles = m_g.Font()->Style();
        if (AOn)
            styles.Include(AStyle);
        else
            styles.Exclude(AStyle);
        m_g.Font()->SetStyle(styles);
    }

    // Takes characters up to the limit or, with word wrap, up to and including the next blank.
    // Entities are replaced after the cut, so a non-breaking space never splits a piece:
    // "one&nbsp;two three" gives "one two " and then "three". For the same reason a decoded "<" is
    // not read as a tag. It moves on by at least one character when p is below the limit.
    QString NextPiece(qsizetype &p, qsizetype ALimit) const
    {
        const qsizetype start = p;
        while (p < ALimit) {
            const QChar c = m_s[p++];
            if (m_in.WordWrap && c == QLatin1Char(' '))
                break;
        }
        QString piece = m_s.mid(start, p - start);
        piece.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
        piece.replace(QLatin1String("&lt;"), QLatin1String("<"));
        piece.replace(QLatin1String("&gt;"), QLatin1String(">"));
        return piece;
    }

    // One pass over the line from APos: measuring (AMeasure) or drawing into ALine.
    TLine Pass(qsizetype APos, double ALeft, double ATop, const TRectF &ALine, bool AMeasure)
    {
        // Takes tags and text pieces in turn until the width is used up, a tag ends the line or
        // the text ends. Tags change the style in both modes; what paints depends on AMeasure. The
        // result tells how far it came and how much room the line took.
        TLine line;
        m_controlHit = false;
        double x = ALeft;
        float used = 0;
        const double available = ALine.width();
        int itemsOnLine = 0;
        bool placed = false;
        qsizetype p = APos;
        qsizetype nextTag = m_s.indexOf(QLatin1Char('<'), p);
        auto lineBottom = [&]() { return ALine.bottom() - (AMeasure ? 0 : m_linePass.Raise); };
        while (p < m_end) {
            // The place of the next tag is kept and looked up again only once it has been passed,
            // which spares a search for each word.
            if (nextTag >= 0 && nextTag < p)
                nextTag = m_s.indexOf(QLatin1Char('<'), p);
            if (m_s[p] == QLatin1Char('<')) {
                // An opening bracket that is never closed ends the text, and what follows is not
                // shown. A bracket meant as text has to be written as an entity.
                const qsizetype gt = m_s.indexOf(QLatin1Char('>'), p);
                if (gt < 0 || gt >= m_end + 1) {
                    p = m_end;
                    break;
                }
                const TTag tag(QStringView(m_s).mid(p + 1, gt - p - 1));
                const qsizetype tagStart = p;
                p = gt + 1;
                bool endLine = false;
                Tag(tag, AMeasure, x, used, line, ALine, ATop, itemsOnLine, placed, endLine);
                // Set together with endLine by a tag that does not fit here. Going back to the
                // bracket makes the next line run the tag again from its start.
                if (m_rewind) {
                    // The tag belongs to the next line.
                    m_rewind = false;
                    p = tagStart;
                }
                if (endLine)
                    break;
                continue;
            }
            const qsizetype limit = nextTag < 0 ? m_end : std::min(nextTag, m_end);
            const qsizetype before = p;
            const QString piece = NextPiece(p, limit);
            // Hidden text is consumed, but takes no room and does not reach the plain text.
            if (m_style.Hidden)
                continue;
            // The very large rectangle keeps the width of the real line from influencing the
            // measure.
            const TRectF m = m_g.CalculateText(piece, pdfRect(0, 0, 10000, 10000), false, false);
            const float w = float(m.width()), h = float(m.height());
            // With 100 available and 80 used, a word 30 wide goes to the next line. The first item
            // of a line is never moved, and neither is a word as wide as the line or wider, since
            // a new line would not help it.
            if (m_in.WordWrap && placed && x - ALeft + w >= available && w < available) {
                p = before;
                break;
            }
            placed = true;
            const float extra = h / 4;
            if (m_style.Subscript)
                line.SubExtra = std::max(line.SubExtra, extra);
            if (m_style.Superscript)
                line.SupExtra = std::max(line.SupExtra, extra);
            line.Height = std::max(line.Height, h);
            if (AMeasure) {
                m_out.PlainText += piece;
                // Links are hit-tested by their extent from the area's left, before alignment.
                if (m_style.Link && m_in.TestX >= x && m_in.TestX <= x + w && m_in.TestY > ATop) {
                    line.LinkCandidate = true;
                    line.LinkTarget = m_style.Target;
                    line.LinkRect = pdfRect(x, ATop, x + w, ATop + h);
                }
            } else {
                // Pieces are set on a common bottom, so that different font sizes line up there,
                // with the room for subscripts below it. With a bottom of 120, no raise, a
                // SubExtra of 4 and a height of 16, normal text lies at 100 to 116 and a subscript
                // at 104 to 120.
                const double bottom = lineBottom() - m_linePass.SubExtra;
                TRectF r = pdfRect(x, bottom - h, x + w, bottom);
                if (m_style.Superscript)
                    r.translate(0, -extra);
                else if (m_style.Subscript)
                    r.translate(0, extra);
                DrawPiece(piece, r, ATop);
            }
            x += w;
            used = float(x - ALeft);
            // Overwritten by each piece, so that the last one on the line decides.
            line.TrailingBlank = AMeasure ? TrailingBlank(piece, w) : 0;
        }
        line.End = p;
        line.Width = used;
        return line;
    }

    // The width of the blanks that end the piece, in the font it is drawn in.
    float TrailingBlank(const QString &APiece, float AWidth)
    {
        // Measures the piece again without its closing blanks and takes the difference. A piece
        // made of blanks alone counts with its full width, and rounding cannot make the result
        // negative.
        qsizetype n = APiece.size();
        while (n > 0 && APiece[n - 1] == QLatin1Char(' '))
            --n;
        if (n == APiece.size())
            return 0;
        const double rest = n > 0 ? m_g.CalculateText(APiece.left(n), pdfRect(0, 0, 10000, 10000), false, false).width() : 0;
        return std::max(0.0f, AWidth - float(rest));
    }

    void DrawPiece(const QString &APiece, const TRectF &R, double ATop)
    {
        // A highlight wins over the background of a FONT tag, and 0 means no background.
        const TAlphaColor background = m_style.Highlight ? m_in.HighlightColor : m_style.Background;
        if (background != 0) {
            // Fill and stroke are borrowed for the background and put back at once, because the
            // fill colour is part of the running style that Current() reads.
            const TAlphaColor fill = m_g.Fill()->Color();
            const TpdfGraphicsFillKind kind = m_g.Fill()->Kind();
            m_g.Fill()->SetKind(TpdfGraphicsFillKind::gfkSolid);
            m_g.Fill()->SetColor(background);
            const TpdfGraphicsStrokeKind strokeKind = m_g.Stroke()->Kind();
            m_g.Stroke()->SetKind(TpdfGraphicsStrokeKind::gskNone);
            m_g.DrawRectangle(pdfRect(R.left(), ATop, R.right(), ATop + m_baseHeight));
            m_g.Stroke()->SetKind(strokeKind);
            m_g.Fill()->SetKind(kind);
            m_g.Fill()->SetColor(fill);
        }
        m_style.Background = 0;
        const auto draw = [&](const TRectF &AR) {
            m_g.DrawText(AR, APiece, false, TpdfGraphicsTextAlign::gtaLeading, TpdfGraphicsTextAlign::gtaLeading,
                         TpdfGraphicsTextTrimming::gttNone, 0, -1, -1, false, false, -1, -1);
        };
        // The shadow goes first so that the text lies on top of it.
        if (m_style.Shadow && m_in.ShadowColor != 0) {
            const TAlphaColor color = m_g.Font()->Color();
            m_g.Font()->SetColor(m_in.ShadowColor);
            draw(R.translated(m_in.ShadowOffset, m_in.ShadowOffset));
            m_g.Font()->SetColor(color);
        }
        draw(R);
        if (m_style.ErrorMark) {
            const TAlphaColor color = m_g.Stroke()->Color();
            const float width = m_g.Stroke()->Width();
            m_g.Stroke()->SetColor(0xFFFF0000);
            m_g.Stroke()->SetWidth(1);
            // A zigzag in steps of 2 that swings one unit above and below the bottom edge. From 0
            // to 6 with a bottom of 20 it runs (0, 19), (2, 21), (4, 19), (6, 21). The last step
            // is cut at the right edge.
            double y = R.bottom() - 1;
            for (double x = R.left(); x < R.right(); x += 2) {
                const double next = y < R.bottom() ? R.bottom() + 1 : R.bottom() - 1;
                m_g.DrawLine(TPointF(x, y), TPointF(std::min(x + 2, R.right()), next));
                y = next;
            }
            m_g.Stroke()->SetColor(color);
            m_g.Stroke()->SetWidth(width);
        }
    }

    // Runs one tag, given without its brackets. Tag names are compared in upper case, and an
    // unknown tag is swallowed without effect. x is the place where the next piece goes and used
    // the width taken so far, so a tag that takes room must move both; AEndLine tells the pass to
    // stop after this tag.
    void Tag(const TTag &t, bool AMeasure, double &x, float &used, TLine &line, const TRectF &ALine, double ATop,
             int &AItems, bool &APlaced, bool &AEndLine)
    {
        const QString &u = t.Upper();
        if (u.isEmpty())
            return;
        TpdfGraphicsFont &font = *m_g.Font();
        if (u[0] == QLatin1Char('/')) {
            const QStringView name = QStringView(u).mid(1);
            if (name.startsWith(QLatin1Char('A'))) {
                SetStyle(TFontStyle::fsUnderline, false);
                font.SetColor(m_style.LinkSavedColor);
                m_style.Link = false;
            } else if (name.startsWith(QLatin1Char('B'))) {
                SetStyle(TFontStyle::fsBold, false);
                // A longer name such as /BLINK also brings back the colour saved by FONT, which a
                // plain /B leaves alone.
                if (name != QLatin1String("B"))
                    font.SetColor(m_style.SavedColor);
            } else if (name.startsWith(QLatin1String("FONT"))) {
                // Family, size and fill return to those at the start of the text and not to those
                // of an enclosing FONT tag. The colour comes from SavedColor.
                font.BeginUpdate();
                font.SetFamily(m_entry.Family);
                font.SetSize(m_entry.Size);
                font.SetColor(m_style.SavedColor);
                font.EndUpdate();
                m_g.Fill()->SetColor(m_entry.FillColor);
            } else if (name.startsWith(QLatin1String("HI"))) {
                // A closing tag without its opening one must not write saved values that were
                // never set.
                if (m_style.Highlight) {
                    font.BeginUpdate();
                    font.SetColor(m_style.HighlightSavedColor);
                    font.SetStyle(m_style.HighlightSavedStyles);
                    font.EndUpdate();
                    m_g.Fill()->SetColor(m_style.HighlightSavedFill);
                }
                m_style.Highlight = false;
            } else if (name == QLatin1String("E")) {
                m_style.ErrorMark = false;
            } else if (name == QLatin1String("I")) {
                SetStyle(TFontStyle::fsItalic, false);
            } else if (name.startsWith(QLatin1Char('O'))) {
                m_style.Offset = 0;
            } else if (name == QLatin1String("LI")) {
                AEndLine = true;
            } else if (name == QLatin1String("P")) {
                m_g.Fill()->SetColor(m_style.ParagraphSavedFill);
                m_style.ParagraphBackground = false;
                AEndLine = true;
            } else if (name.startsWith(QLatin1String("SHAD"))) {
                m_style.Shadow = false;
            } else if (name == QLatin1String("SUB") || name == QLatin1String("SUP")) {
                m_style.Subscript = m_style.Superscript = false;
            } else if (name == QLatin1String("S")) {
                SetStyle(TFontStyle::fsStrikeOut, false);
            } else if (name == QLatin1String("U") || name == QLatin1String("UL")) {
                // /UL closes a list level if one is open and otherwise acts like /U. The level
                // therefore never falls below 0.
                if (name == QLatin1String("U") || m_style.ListLevel < 1)
                    SetStyle(TFontStyle::fsUnderline, false);
                else
                    --m_style.ListLevel;
            } else if (name == QLatin1String("Z")) {
                m_style.Hidden = false;
            }
            return;
        }
        if (u == QLatin1String("B") || t.StartsWith("BLINK")) {
            SetStyle(TFontStyle::fsBold, true);
        } else if (t.StartsWith("BR")) {
            m_out.PlainText += QLatin1Char('\r');
            // A line without text still takes the base height, so that two breaks in a row leave a
            // blank line.
            if (line.Height == 0)
                line.Height = m_baseHeight;
            AEndLine = true;
        } else if (t.StartsWith("BODY")) {
            if (!AMeasure)
                Body(t);
        } else if (t.StartsWith("CONTROL")) {
            Control(t, AMeasure, x, used, line, ATop);
            APlaced = true;
        } else if (u == QLatin1String("E")) {
            m_style.ErrorMark = true;
        } else if (t.StartsWith("FONT")) {
            if (t.Has("FACE"))
                font.SetFamily(t.Value("FACE", true));
            // The leading space keeps BGCOLOR from being taken for the text colour.
            if (const QString color = t.Value(" COLOR"); !color.isEmpty()) {
                m_style.SavedColor = font.Color();
                font.SetColor(ColorValue(color));
            }
            if (const QString color = t.Value("BGCOLOR"); !color.isEmpty() && !AMeasure)
                m_style.Background = ColorValue(color);
            if (t.Has("SIZE")) {
                // An unreadable size (an unquoted value reads as 0) keeps the size.
                static constexpr int kSizes[] = {8, 10, 12, 14, 16};
                const int n = WholeNumber(t.Value("SIZE"));
                // Values from 1 to 5 pick from the table and larger ones are the size itself: 3
                // gives 12 and 20 gives 20.
                if (n >= 1)
                    TpdfUtils::SetFontSize(&font, float(n <= 5 ? kSizes[n - 1] : n));
            }
            // The style form of the size; 10 is the length of the searched text. It counts only
            // with PT after the number, so other units leave the font unchanged.
            if (const qsizetype at = u.indexOf(QLatin1String("FONT-SIZE:")); at >= 0) {
                const QString rest = u.mid(at + 10).trimmed();
                const int n = WholeNumber(rest);
                if (n > 0 && rest.indexOf(QLatin1String("PT")) > 0)
                    TpdfUtils::SetFontSize(&font, float(n));
            }
        } else if (u == QLatin1String("HI")) {
            // The old look must be saved before the highlight look is set, as /HI has no other
            // source for it.
            m_style.HighlightSavedColor = font.Color();
            m_style.HighlightSavedStyles = font.Style();
            m_style.HighlightSavedFill = m_g.Fill()->Color();
            font.BeginUpdate();
            font.SetColor(m_in.HighlightTextColor);
            font.SetStyle(m_in.HighlightFontStyle);
            font.EndUpdate();
            m_style.Highlight = true;
        } else if (t.StartsWith("HR")) {
            if (!AMeasure) {
                const TAlphaColor color = t.Has("COLOR") ? ColorValue(t.Value("COLOR", true)) : kBlack;
                const TpdfGraphicsStrokeKind kind = m_g.Stroke()->Kind();
                const TAlphaColor saved = m_g.Stroke()->Color();
                m_g.Stroke()->SetKind(TpdfGraphicsStrokeKind::gskSolid);
                m_g.Stroke()->SetColor(color);
                // The rule is drawn one unit below the text's bottom, which is known from the
                // measuring pass, and across the line's whole rectangle.
                const double y = ALine.bottom() - m_linePass.Raise + 1;
                m_g.DrawLine(TPointF(ALine.left(), y), TPointF(ALine.right(), y));
                m_g.Stroke()->SetColor(saved);
                m_g.Stroke()->SetKind(kind);
            }
            if (line.Height == 0)
                line.Height = m_baseHeight;
            AEndLine = true;
        } else if (u == QLatin1String("I")) {
            SetStyle(TFontStyle::fsItalic, true);
        } else if (t.StartsWith("IND")) {
            const int value = WholeNumber(t.Value("X"));
            // Moves forwards only: with 60 already used, an X of 40 is ignored. The position
            // counts from the left of the area, not of the line.
            if (value > used) {
                used = float(value);
                x = m_in.Area.left() + value;
            }
        } else if (t.StartsWith("IMG")) {
            Picture(t, AMeasure, x, used, line, ATop, APlaced, AEndLine);
        } else if (t.StartsWith("LI")) {
            // A line holds one list item. A second LI ends the line and is run again on the next
            // one, where the count starts at 0.
            if (AItems > 0) {
                AEndLine = true;
                m_rewind = true;
                return;
            }
            ++AItems;
            ListItem(t, AMeasure, x, used, ATop);
        } else if (t.StartsWith("OF")) {
            // Unlike IND this sets the position in either direction, so it can also go back over
            // what is already placed.
            const int value = WholeNumber(t.Value("X"));
            m_style.Offset = float(value);
            x = m_in.Area.left() + value;
            used = float(value);
        } else if (u == QLatin1String("P") || t.StartsWith("P ")) {
            // Looks for the words inside the value, and the last match in this order wins. Run
            // applies the result to the whole line once it has been measured.
            if (const QString align = t.Value("ALIGN"); !align.isEmpty()) {
                if (align.contains(QLatin1String("RIGHT")))
                    m_style.Align = 1;
                if (align.contains(QLatin1String("LEFT")))
                    m_style.Align = 0;
                if (align.contains(QLatin1String("CENTER")))
                    m_style.Align = 2;
            }
            if (t.Has("INDENT"))
                m_style.Indent = float(WholeNumber(t.Value("INDENT")));
            if (t.Has("BGCOLOR")) {
                m_style.ParagraphSavedFill = m_g.Fill()->Color();
                if (t.Has("BGCOLORTO")) {
                    // With a second colour the tag sets the stroke colour alone. The plain form
                    // fills the line across the full area while drawing, and leaves the flag by
                    // which Run outlines the lines that follow.
                    m_g.Stroke()->SetColor(ColorValue(t.Value("BGCOLOR")));
                } else if (!AMeasure) {
                    const TAlphaColor color = ColorValue(t.Value("BGCOLOR"));
                    m_g.Fill()->SetColor(color);
                    m_g.Fill()->SetKind(TpdfGraphicsFillKind::gfkSolid);
                    const TpdfGraphicsStrokeKind kind = m_g.Stroke()->Kind();
                    m_g.Stroke()->SetKind(TpdfGraphicsStrokeKind::gskNone);
                    m_g.DrawRectangle(pdfRect(m_in.Area.left(), ALine.top(), m_in.Area.right(), ALine.bottom()));
                    m_g.Stroke()->SetKind(kind);
                    m_style.ParagraphBackground = true;
                }
            }
        } else if (t.StartsWith("R ") || u == QLatin1String("R")) {
            // Read and without effect.
        } else if (t.StartsWith("SHAD")) {
            m_style.Shadow = true;
        } else if (u == QLatin1String("SUB")) {
            m_style.Subscript = true;
        } else if (u == QLatin1String("SUP")) {
            m_style.Superscript = true;
        } else if (u == QLatin1String("S")) {
            SetStyle(TFontStyle::fsStrikeOut, true);
        } else if (u == QLatin1String("U")) {
            SetStyle(TFontStyle::fsUnderline, true);
        } else if (u == QLatin1String("UL")) {
            // A list starts on a line of its own, unless nothing has been placed on this one yet.
            ++m_style.ListLevel;
            if (line.Height > 0 || APlaced)
                AEndLine = true;
        } else if (u == QLatin1String("Z")) {
            // Starts hidden text: it stays out of the layout until /Z, while the tags within it
            // are still run.
            m_style.Hidden = true;
        } else if (u.startsWith(QLatin1Char('A')) && (u.size() == 1 || u[1] == QLatin1Char(' '))) {
            // The name must stand alone or be followed by a space, so that other tags beginning
            // with A are not taken for links. The target is the first quoted value, whichever
            // attribute it belongs to.
            m_style.Link = true;
            m_style.Target = t.FirstValue();
            ++m_out.LinkCount;
            m_style.LinkSavedColor = font.Color();
            font.BeginUpdate();
            if (m_in.URLUnderline) {
                TFontStyles styles = font.Style();
                styles.Include(TFontStyle::fsUnderline);
                font.SetStyle(styles);
            }
            font.SetColor(m_in.URLColor);
            font.EndUpdate();
        }
    }

    void ListItem(const TTag &t, bool AMeasure, double &x, float &used, double ATop)
    {
        // An item outside any list is treated as level 1.
        const int level = std::max(1, m_style.ListLevel);
        const QString type = t.Value("TYPE");
        const bool colored = t.Has("COLOR");
        const TAlphaColor color = colored ? ColorValue(t.Value("COLOR")) : 0;
        // At level 2 and x 0 the bullet stands at 12 and the text starts at 24, the amount also
        // added to the used width.
        const double bullet = x + kListStep * (level - 1);
        if (!AMeasure && !m_style.Hidden) {
            if (type == QLatin1String("SQUARE") || type == QLatin1String("CIRCLE")) {
                const TAlphaColor fill = m_g.Fill()->Color();
                const TpdfGraphicsFillKind kind = m_g.Fill()->Kind();
                const TpdfGraphicsStrokeKind strokeKind = m_g.Stroke()->Kind();
                m_g.Fill()->SetKind(TpdfGraphicsFillKind::gfkSolid);
                m_g.Fill()->SetColor(color);
                m_g.Stroke()->SetKind(TpdfGraphicsStrokeKind::gskNone);
                const TRectF r = pdfRect(bullet, ATop + 2, bullet + 8, ATop + 10);
                if (type == QLatin1String("SQUARE"))
                    m_g.DrawRectangle(r);
                else
                    m_g.DrawEllipse(r);
                m_g.Stroke()->SetKind(strokeKind);
                m_g.Fill()->SetKind(kind);
                m_g.Fill()->SetColor(fill);
            } else {
                TpdfGraphicsFont &font = *m_g.Font();
                const TFontStyles styles = font.Style();
                const TAlphaColor saved = font.Color();
                font.BeginUpdate();
                // The mark is drawn in a plain font, so bold or underlined text does not change
                // the bullet. The text's style and colour come back right after it.
                font.SetStyle(TFontStyles());
                if (colored)
                    font.SetColor(color);
                font.EndUpdate();
                // Levels alternate between a round bullet for odd ones and a small "o" for even
                // ones.
                const QString mark = level % 2 == 1 ? QString(QChar(0x2022)) : QStringLiteral("o");
                const TRectF m = m_g.CalculateText(mark, pdfRect(0, 0, 10000, 10000), false, false);
                m_g.DrawText(pdfRect(bullet, ATop, bullet + m.width(), ATop + m.height()), mark, false,
                             TpdfGraphicsTextAlign::gtaLeading, TpdfGraphicsTextAlign::gtaLeading,
                             TpdfGraphicsTextTrimming::gttNone, 0, -1, -1, false, false, -1, -1);
                font.BeginUpdate();
                font.SetStyle(styles);
                font.SetColor(saved);
                font.EndUpdate();
            }
        }
        // Done in both passes and for hidden items too, since the measured and the drawn line have
        // to advance alike.
        x = bullet + kListStep;
        used += kListStep * level;
    }

    void Control(const TTag &t, bool AMeasure, double &x, float &used, TLine &line, double ATop)
    {
        const QString type = t.Value("TYPE=");
        const QString id = t.Value("ID=", true);
        const QString value = TpdfUtils::UnFixMarkup(t.Value("VALUE=", true), false);
        const bool hasWidth = t.Has("WIDTH=");
        const int width = WholeNumber(t.Value("WIDTH="));
        const int height = WholeNumber(t.Value("HEIGHT="));
        const bool box = type == QLatin1String("CHECK") || type == QLatin1String("RADIO");
        // Check boxes and radio buttons have a size of their own. Any other type needs a WIDTH,
        // and without one it is skipped and takes no room.
        if (!box && !hasWidth)
            return;
        double w = 0, h = 0;
        float lineHeight = 23;
        if (box) {
            // Scaled by the ratio plus a unit of margin on both sides: 18 for a ratio of 1 and 26
            // for 1.5.
            w = h = RoundHalfEven(16 * m_in.Ratio) + 2;
            lineHeight = 16;
        } else if (type == QLatin1String("BUTTON")) {
            w = width;
            h = 22;
        } else if (type == QLatin1String("EDIT") || type == QLatin1String("PASSWORD")) {
            w = width;
            h = m_baseHeight + 10;
        } else if (type == QLatin1String("COMBO")) {
            w = width;
            h = 25;
        } else {
            return;
        }
        // HEIGHT counts from 26 up and affects the line's height alone: 40 gives a line of 38.
        if (height > 25)
            lineHeight = float(height - 2);
        line.Height = std::max(line.Height, lineHeight);
        const TRectF r = pdfRect(x, ATop, x + w, ATop + h);
        if (!AMeasure) {
            // An empty focus ID must not match a control that has no ID.
            const bool focused = !m_in.FocusedControlID.isEmpty() && m_in.FocusedControlID == id;
            // The control painting leaves its own fill and stroke behind, so the text's state is
            // saved around it.
            auto state = m_g.SaveState();
            // Edits, passwords and combos match no branch here. They just take up their room and
            // are reported when hit.
            if (box) {
                const TRectF inner = pdfRect(r.left() + 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
                if (type == QLatin1String("CHECK"))
                    m_g.DrawCheckBox(inner, value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0, focused, true);
                else
                    m_g.DrawRadioButton(inner, value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0, focused, true);
            } else if (type == QLatin1String("BUTTON")) {
                const bool inside = pdfPointInRect(r, TPointF(m_in.TestX, m_in.TestY));
                m_g.DrawButton(pdfRect(r.left() + 2, r.top(), r.right() - 2, r.bottom()), focused, inside, true, true);
                TRectF caption = r;
                pdfInflateRect(caption, -2, -2);
                m_g.DrawText(caption, value, false, TpdfGraphicsTextAlign::gtaCenter, TpdfGraphicsTextAlign::gtaCenter,
                             TpdfGraphicsTextTrimming::gttNone, 0, -1, -1, false, false, -1, -1);
            }
            m_g.RestoreState(std::move(state));
            // Tested in the drawing pass, where x is the aligned position. If several controls
            // cover the point, the last one is reported.
            if (pdfPointInRect(r, TPointF(m_in.TestX, m_in.TestY))) {
                m_out.Anchor = QStringLiteral("ctrl");
                m_out.ControlRect = r;
                m_out.ControlID = id;
                m_out.ControlValue = value;
                m_out.ControlType = type;
                m_controlHit = true;
            }
        }
        x += w;
        used += float(w);
    }

    // APicture may point into the returned bitmap or to one held by the container, so the caller
    // must keep the result alive while it uses the pointer and must not delete the pointer. An
    // empty picture is answered as null. A name with a colon that is not a file source finds
    // nothing.
    std::unique_ptr<TpdfBitmap> LoadPicture(QString ASource, const TBitmap *&APicture) const
    {
        std::unique_ptr<TpdfBitmap> loaded;
        APicture = nullptr;
        if (ASource.startsWith(QLatin1String("IDX:"), Qt::CaseInsensitive))
            ASource.remove(0, 4);
        if (pdfAsciiUpper(ASource).startsWith(QLatin1String("FILE://"))) {
            loaded = pdfMarkupLoadPicture(ASource.mid(7));
            APicture = loaded.get();
        } else if (!ASource.contains(QLatin1Char(':')) && m_in.BitmapContainer) {
            APicture = m_in.BitmapContainer->FindBitmap(ASource);
        }
        if (IsBitmapEmpty(APicture))
            APicture = nullptr;
        return loaded;
    }

    void Picture(const TTag &t, bool AMeasure, double &x, float &used, TLine &line, double ATop, bool &APlaced,
                 bool &AEndLine)
    {
        const TBitmap *picture = nullptr;
        const std::unique_ptr<TpdfBitmap> loaded = LoadPicture(t.Value("SRC", true), picture);
        if (!picture)
            return;
        const TSizeF size = pdfMarkupPictureSize(WholeNumber(t.Value("WIDTH")), WholeNumber(t.Value("HEIGHT")), picture);
        const double w = size.width(), h = size.height();
        const QString floating = t.Value("FLOAT");
        const double areaWidth = m_in.Area.width();
        const bool floats = floating == QLatin1String("LEFT") || floating == QLatin1String("RIGHT");
        // A picture that does not fit goes to the next line: in an area of 200 with 150 used, one
        // 80 wide is moved. One as wide as the area stays, as a new line would give it no more
        // room.
        if (floating.isEmpty() && APlaced && used + w > areaWidth && w < areaWidth) {
            AEndLine = true;
            m_rewind = true;
            return;
        }
        TRectF r = pdfRect(x, ATop, x + w, ATop + h);
        if (floating == QLatin1String("LEFT"))
            r = pdfRect(m_in.Area.left(), ATop, m_in.Area.left() + w, ATop + h);
        else if (floating == QLatin1String("RIGHT"))
            r = pdfRect(m_in.Area.right() - w, ATop, m_in.Area.right(), ATop + h);
        const QString align = t.Value("ALIGN");
        if (floats) {
            // The text runs beside it: the line keeps its own height.
            m_float = {floating == QLatin1String("LEFT") ? 1 : 2, ATop + h, w};
        } else if (t.Has("WRAP")) {
            // With WRAP the picture does not make the line taller than a line of text.
            line.Height = std::max(line.Height, m_baseHeight);
        } else {
            line.Height = std::max(line.Height, float(h));
            // With a picture 40 high and a base height of 16, TOP lifts the text by 24 and MIDDLE
            // by 12. Without either the text stays at the bottom.
            if (align == QLatin1String("TOP"))
                line.Raise = std::max(0.0f, float(h) - m_baseHeight);
            else if (align == QLatin1String("MIDDLE"))
                line.Raise = std::max(0.0f, float(h - m_baseHeight) / 2);
        }
        if (!AMeasure) {
            // The picture under the test point shows its ALT picture.
            const TBitmap *shown = picture;
            // Declared outside the test so that a loaded ALT picture lives until it has been
            // drawn.
            std::unique_ptr<TpdfBitmap> alternative;
            if (t.Has("ALT") && pdfPointInRect(r, TPointF(m_in.TestX, m_in.TestY))) {
                const TBitmap *other = nullptr;
                alternative = LoadPicture(t.Value("ALT", true), other);
                if (other)
                    shown = other;
            }
            m_g.DrawBitmap(r, shown, true, false, true, false);
            if (m_style.Link && pdfPointInRect(r, TPointF(m_in.TestX, m_in.TestY))) {
                m_out.Anchor = m_style.Target;
                m_controlHit = true;
            }
        }
        // Text on the same line starts right of a picture floating left. One floating right leaves
        // x alone, and an inline picture advances it like a word.
        if (floating == QLatin1String("LEFT")) {
            x = std::max(x, r.right());
            used = std::max(used, float(r.right() - m_in.Area.left()));
        } else if (floating.isEmpty()) {
            x += w;
            used += float(w);
        }
        APlaced = true;
    }

    // Paints backgrounds over the whole area when the drawing pass reaches the tag, so whatever
    // was drawn earlier gets covered.
    void Body(const TTag &t)
    {
        const TRectF area = m_in.Area;
        const TBitmap *picture = nullptr;
        if (t.Has("BACKGROUND")) {
            // The returned bitmap must stay in scope while the texture is drawn, because the
            // picture pointer may refer to it.
            const auto loaded = LoadPicture(t.Value("BACKGROUND", true), picture);
            if (picture)
                m_g.FillTexture(area, picture, TpdfGraphicsTextureMode::gtmTile);
        }
        for (const char *corner : {"BGTOPLEFT", "BGTOPRIGHT"}) {
            if (!t.Has(corner))
                continue;
            const auto loaded = LoadPicture(t.Value(corner, true), picture);
            if (!picture)
                continue;
            const double w = picture->Width(), h = picture->Height();
            const double left = qstrcmp(corner, "BGTOPLEFT") == 0 ? area.left() : area.right() - w;
            m_g.DrawBitmap(pdfRect(left, area.top(), left + w, area.top() + h), picture, true, false, true, false);
        }
        if (t.Has("BGCOLOR")) {
            const QString value = t.Value("BGCOLOR");
            const TAlphaColor color = value.isEmpty() ? 0 : ColorValue(value);
            if (t.Has("BGCOLORTO")) {
                m_g.Stroke()->SetColor(color);
            } else {
                const TAlphaColor fill = m_g.Fill()->Color(), stroke = m_g.Stroke()->Color();
                m_g.Fill()->SetColor(color);
                m_g.Stroke()->SetColor(color);
                m_g.DrawRectangle(pdfRect(area.left() - 2, area.top(), area.right(), area.bottom()));
                m_g.Fill()->SetColor(fill);
                m_g.Stroke()->SetColor(stroke);
            }
        }
    }

    TpdfGraphics &m_g;
    const TpdfGraphicsHTMLInput &m_in;
    TpdfGraphicsHTMLOutput &m_out;
    QString m_s;
    qsizetype m_end = 0;
    TStyle m_style, m_entry;
    // The height of a line in the font with which the current line starts. Pictures, blank lines,
    // edits and backgrounds are sized from it.
    float m_baseHeight = 0;
    TLine m_linePass;
    bool m_controlHit = false;
    // A request from a tag to be run again on the next line. The pass clears it as soon as it has
    // acted on it.
    bool m_rewind = false;
    // The last floating picture: its side (1 left, 2 right), bottom and width.
    struct
    {
        int Side = 0;
        double Bottom = 0, Width = 0;
    } m_float;
};

// The fill, stroke and font of the drawing object, put back however the engine ends.
class TSavedGraphics
{
public:
    // Stroke width is not kept here, so code in the engine that changes it has to put it back
    // itself, as the error mark does.
    explicit TSavedGraphics(TpdfGraphics &G)
        : m_g(G), m_strokeKind(G.Stroke()->Kind()), m_fillKind(G.Fill()->Kind()), m_strokeColor(G.Stroke()->Color()),
          m_fillColor(G.Fill()->Color())
    {
        m_font.Assign(G.Font());
    }
    ~TSavedGraphics()
    {
        m_g.Stroke()->SetKind(m_strokeKind);
        m_g.Fill()->SetKind(m_fillKind);
        m_g.Stroke()->SetColor(m_strokeColor);
        m_g.Fill()->SetColor(m_fillColor);
        m_g.Font()->BeginUpdate();
        m_g.Font()->Assign(&m_font);
        m_g.Font()->EndUpdate();
    }
    // A copy would write the saved settings back a second time, at a moment of its own.
    TSavedGraphics(const TSavedGraphics &) = delete;
    TSavedGraphics &operator=(const TSavedGraphics &) = delete;

private:
    TpdfGraphics &m_g;
    TpdfGraphicsStrokeKind m_strokeKind;
    TpdfGraphicsFillKind m_fillKind;
    TAlphaColor m_strokeColor, m_fillColor;
    TpdfGraphicsFont m_font;
};
} // namespace

bool TpdfGraphicsHTMLEngine::DrawCanvasHTML(TpdfGraphics &AGraphics, const TpdfGraphicsHTMLInput &AInput,
                                            TpdfGraphicsHTMLOutput &AOutput)
{
    // Cleared first, so that nothing from an earlier call remains where this run finds no hit.
    AOutput = TpdfGraphicsHTMLOutput();
    // Must be created before the engine runs, since the saved settings are the ones its destructor
    // restores on return or on an exception.
    TSavedGraphics saved(AGraphics);
    return TEngine(AGraphics, AInput, AOutput).Run();
}

QString TpdfGraphicsHTMLEngine::HighlightHTMLText(const QString &AText, const QString &AHighlight, const QString &ATag,
                                                  bool ACaseSensitive)
{
    // An empty search text would match at every place without moving the search on, and the loop
    // below would never end.
    if (AHighlight.isEmpty())
        return AText;
    QString text = AText, highlight = AHighlight;
    const QString stripped = TpdfUtils::HTMLStrip(text);
    const auto contains = [ACaseSensitive](const QString &AIn, const QString &AWhat) {
        return ACaseSensitive ? AIn.contains(AWhat) : pdfAsciiUpper(AIn).contains(pdfAsciiUpper(AWhat));
    };
    // If the visible text itself contains angle brackets, markup and text can no longer be told
    // apart. The stripped text is then used with its brackets escaped, and the search text is
    // escaped the same way so that it still matches. The original tags are lost in this case.
    if (contains(text, highlight) && (stripped.contains(QLatin1Char('<')) || stripped.contains(QLatin1Char('>')))) {
        const auto escape = [](QString s) {
            return s.replace(QLatin1Char('<'), QLatin1String("&lt;")).replace(QLatin1Char('>'), QLatin1String("&gt;"));
        };
        text = escape(stripped);
        highlight = escape(highlight);
    }
    // The visible characters and where each stands in the markup.
    QString visible;
    // Runs parallel to visible: at[k] is the position in text of the visible character k.
    std::vector<qsizetype> at;
    const qsizetype lastClose = text.lastIndexOf(QLatin1Char('>'));
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A "<" counts as a tag only while a ">" still follows, so the search for the closing
        // bracket cannot fail. A later one is kept as visible text.
        if (text[i] == QLatin1Char('<') && i < lastClose) {
            i = text.indexOf(QLatin1Char('>'), i);
            continue;
        }
        visible += text[i];
        at.push_back(i);
    }
    // ASCII upper-casing keeps the length, so positions found here are valid for at as well.
    const QString haystack = ACaseSensitive ? visible : pdfAsciiUpper(visible);
    const QString needle = ACaseSensitive ? highlight : pdfAsciiUpper(highlight);
    const QString open = QLatin1Char('<') + ATag + QLatin1Char('>'), close = QStringLiteral("</") + ATag + QLatin1Char('>');
    QString out;
    qsizetype copied = 0;
    for (qsizetype k = haystack.indexOf(needle); k >= 0; k = haystack.indexOf(needle, k + needle.size())) {
        // The match begins right after the visible character before it, so tags in between fall
        // inside the highlight. In "a<b>cd</b>" with "cd", k is 1, first is 1 and last is 6: the
        // opening b goes inside the new tag and the closing one stays behind it.
        const qsizetype first = k == 0 ? 0 : at[std::size_t(k - 1)] + 1;
        const qsizetype last = at[std::size_t(k + needle.size() - 1)] + 1;
        out += QStringView(text).mid(copied, first - copied);
        out += open;
        out += QStringView(text).mid(first, last - first);
        out += close;
        copied = last;
    }
    out += QStringView(text).mid(copied);
    return out;
}
