/*
 * Turns a small HTML dialect into a flat list of runs, then draws or measures that list through
 * the drawing API. ParseHTML first rewrites character references, a field marker and line ends;
 * TParser then walks the text once and appends text runs, pictures and breaks. DrawHTMLText hands
 * the entries in order to TLayout, which carries the pen, the row height and the reached extents
 * from one entry to the next. TLayout also saves fonts, colours and the line break mode when it is
 * made and puts them back when it is destroyed.
 */
#include "PDFGraphicsLibHTMLEngine.h"
#include "Exception.h"
#include "PDFGraphicsLibInterfaces.h"
#include "PDFLibInterface.h"
#include "Rounding.h"
#include "pdfBitmapContainer.h"
#include "pdfGraphics.h"
#include "pdfMarkupValues.h"
#include "pdfUtils.h"
#include <algorithm>
#include <cmath>
#include <limits>

// --- run list ---

TpdfPDFGraphicsLibHTMLLine::TpdfPDFGraphicsLibHTMLLine() : m_bitmap(std::make_unique<TpdfBitmap>()) { Reset(); }

// Defined here, where TpdfBitmap is a complete type, as the unique_ptr member needs that to delete
// it.
TpdfPDFGraphicsLibHTMLLine::~TpdfPDFGraphicsLibHTMLLine() = default;

// Puts the formatting, text and link back to their defaults but leaves the bitmap's content alone.
// The parser also calls it for a closing FONT tag, so bold, alignment or offset gathered before
// that tag are dropped with the font.
void TpdfPDFGraphicsLibHTMLLine::Reset()
{
    LineBreak = false;
    // 0 stands for no background; the layout then draws no rectangle behind the text.
    BackgroundColor = 0;
    TextColor = 0xFF000000;
    HasImage = false;
    IsUrl = false;
    BitmapWidth = 0;
    BitmapHeight = 0;
    FontName.clear();
    FontStyle = TFontStyles();
    // Stands for no size given: the layout takes the surrounding font's size for values below 1.
    FontSize = -1;
    Text.clear();
    URL.clear();
    Bullet = false;
    Offset = 0;
    TextAlign = TpdfGraphicsTextAlign::gtaLeading;
    Subscript = false;
    Superscript = false;
}

void TpdfPDFGraphicsLibHTMLLine::SetBitmap(const TBitmap *Value) { m_bitmap->Assign(Value); }

// The list owns the entry. The returned pointer stays good while the list grows, because the
// unique_ptr moves and the entry itself does not.
TpdfPDFGraphicsLibHTMLLine *TpdfPDFGraphicsLibHTMLLines::Add(std::unique_ptr<TpdfPDFGraphicsLibHTMLLine> AItem)
{
    m_items.push_back(std::move(AItem));
    return m_items.back().get();
}

// --- colour list ---

const std::vector<TpdfHTMLColorEntry> &HTMLEngineColorNames()
{
    // Built once, on the first call, and kept until the program ends.
    static const std::vector<TpdfHTMLColorEntry> list = [] {
        std::vector<TpdfHTMLColorEntry> l;
        const TpdfGraphicsColorNameList &names = GraphicsColorNames();
        for (int i = 0; i < names.Count(); ++i)
            l.push_back({names.Names(i), std::make_unique<TpdfPDFCoreLibBaseColor>(names.Objects(i).Color)});
        // Added in lower case with the colour the main list gives each name, which must therefore
        // be found there. The main list's own entries stay, so a name may stand twice.
        for (const char *basic : {"red", "black", "blue", "green", "aqua", "fuchsia", "lime", "gray", "olive", "navy",
                                  "purple", "orange", "maroon"}) {
            const QString name = QLatin1String(basic);
            l.push_back({name, std::make_unique<TpdfPDFCoreLibBaseColor>(names.Objects(names.IndexOf(name)).Color)});
        }
        // Stable, so among equal names the main list's entry stays ahead of the one added here.
        std::stable_sort(l.begin(), l.end(), [](const auto &a, const auto &b) { return a.Name < b.Name; });
        return l;
    }();
    return list;
}

// --- parser ---

namespace {
using Line = TpdfPDFGraphicsLibHTMLLine;

ushort Up(QChar c) { return pdfAsciiUpper(c.unicode()); }

// The character references of the markup, each replaced wherever it stands (ASCII letters in any
// case); an "&amp;" leaves an ampersand that may start a reference with the text after it, so
// '&amp;lt;' reads '&lt;' and '&amp;amp;' reads '&'.
QString ReplaceReferences(const QString &s)
{
    struct Ref
    {
        const char *Name;
        char16_t Char;
    };
    // The names are in upper case and include the semicolon. "&lt;", "&gt;" and "&nbsp;" are
    // missing on purpose: a "<" put in now would be taken for the start of a tag, so TextRun
    // replaces them once the tags are cut out.
    static constexpr Ref kRefs[] = {{"QUOT;", u'"'},       {"SECT;", u'\u00A7'},  {"PERMIL;", u'\u2030'},
                                    {"REG;", u'\u00AE'},   {"COPY;", u'\u00A9'},  {"PARA;", u'\u00B6'},
                                    {"TRADE;", u'\u2122'}, {"EURO;", u'\u20AC'},  {"POUND;", u'\u00A3'},
                                    {"DOLLAR;", u'$'}};
    auto at = [&s](qsizetype j, const char *name) { return pdfAsciiCaselessAt(s, j, QString::fromLatin1(name)); };
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        if (s[i] != QLatin1Char('&')) {
            out += s[i++];
            continue;
        }
        qsizetype j = i + 1;
        while (at(j, "AMP;"))
            j += 4;
        const Ref *found = nullptr;
        for (const Ref &r : kRefs)
            if (!found && at(j, r.Name))
                found = &r;
        if (found) {
            out += QChar(found->Char);
            i = j + qsizetype(qstrlen(found->Name));
        } else {
            // No known name follows, so one ampersand stands for those stepped over. Reading goes
            // on behind them and the ampersand written is not looked at again.
            out += QLatin1Char('&');
            i = j;
        }
    }
    return out;
}

int WholeNumber(const QString &v) { return pdfMarkupWholeNumber(v); }
TAlphaColor ColorValue(const QString &v) { return pdfMarkupColor(v); }

// The attribute text of one tag: from a fixed character of the tag to the first ">" (or the end).
class TAttributes
{
public:
    // AFirstChar counts from 1 at the "<": for '<P ALIGN=...' the value 3 starts at the blank
    // after the P. The limit to AEnd makes the text of a short tag empty instead of reaching past
    // its end.
    TAttributes(const QString &s, qsizetype ATagStart, qsizetype AEnd, int AFirstChar)
    {
        const qsizetype from = std::min(ATagStart + AFirstChar - 1, AEnd);
        m_text = s.mid(from, AEnd - from);
        // Changing ASCII letters alone keeps the length, so a position found in m_upper also fits
        // m_text.
        m_upper = pdfAsciiUpper(m_text);
    }
    bool Has(const char *AName) const { return m_upper.contains(QLatin1String(AName)); }
    // The text between the first two double quotes after the name (after the first "=" behind it
    // with AAfterEquals); empty when the name or a quote is missing.
    QString Value(const char *AName, bool AKeepCase = false, bool AAfterEquals = false) const
    {
        const QLatin1String name(AName);
        qsizetype from = m_upper.indexOf(name);
        if (from < 0)
            return {};
        from += name.size();
        if (AAfterEquals) {
            from = m_upper.indexOf(QLatin1Char('='), from);
            if (from < 0)
                return {};
        }
        const qsizetype q1 = m_upper.indexOf(QLatin1Char('"'), from);
        const qsizetype q2 = q1 < 0 ? -1 : m_upper.indexOf(QLatin1Char('"'), q1 + 1);
        if (q2 < 0)
            return {};
        // Names are matched in any case, but the value comes back in upper case unless AKeepCase
        // is set: 'href="a.B"' gives 'A.B' or 'a.B'. Link targets, picture sources and font names
        // need the second form.
        return (AKeepCase ? m_text : m_upper).mid(q1 + 1, q2 - q1 - 1);
    }

private:
    QString m_text, m_upper;
};

// Expects an upper-case value. A later test overrides an earlier one, so CENTER beats LEFT and
// LEFT beats RIGHT; with none of the three, the alignment stays as it was.
void ApplyAlign(const QString &AValue, TpdfGraphicsTextAlign &AAlign)
{
    if (AValue.contains(QLatin1String("RIGHT")))
        AAlign = TpdfGraphicsTextAlign::gtaTrailing;
    if (AValue.contains(QLatin1String("LEFT")))
        AAlign = TpdfGraphicsTextAlign::gtaLeading;
    if (AValue.contains(QLatin1String("CENTER")))
        AAlign = TpdfGraphicsTextAlign::gtaCenter;
}

int FontSizeOf(const QString &AValue)
{
    static constexpr int kSizes[] = {8, 10, 12, 14, 16};
    const int n = WholeNumber(AValue);
    // 1 to 5 are steps of the table, other numbers are sizes themselves: "3" gives 12, "5" gives
    // 16, but "6" gives 6 and "20" gives 20.
    return n >= 1 && n <= 5 ? kSizes[n - 1] : n;
}

QString BulletOf(const QString &AType)
{
    QChar c = QLatin1Char('-');
    if (AType == QLatin1String("CIRCLE"))
        c = QChar(0x2022);
    else if (AType == QLatin1String("SQUARE"))
        c = QChar(0x25AA);
    else if (AType == QLatin1String("STAR"))
        c = QChar(0x2605);
    else if (AType == QLatin1String("ARROW"))
        c = QChar(0x2192);
    else if (AType == QLatin1String("TICK"))
        c = QChar(0x2713);
    // An unknown or missing type gives "- ".
    return QString(c) + QLatin1Char(' ');
}

// Reads the markup from front to back. Tags write their formatting into m_pending, and the next
// piece of text takes it along into the list. A fresh pending run follows, so '<B>one<I>two' gives
// a bold 'one' and a 'two' that is italic alone; link and hidden state last on within the segment.
class TParser
{
public:
    TParser(QString AText, const TpdfBitmapContainer *AContainer, TpdfPDFGraphicsLibHTMLLines &AList)
        : m_s(std::move(AText)), m_container(AContainer), m_list(AList)
    {
    }
    // Ends because a segment either takes text or moves past a tag, so m_pos grows on each call.
    void Run()
    {
        while (m_pos < m_s.size())
            Segment();
    }

private:
    void AddBreak() { m_list.Add(std::make_unique<TpdfPDFGraphicsLibHTMLLineBreak>()); }

    // Handles the text up to a tag that ends the segment, such as a break, or to the end of the
    // input. It starts from a clean state, so formatting, link, hidden text and bullet do not
    // carry over a line break.
    void Segment()
    {
        m_pending = std::make_unique<Line>();
        m_link = false;
        m_target.clear();
        m_hidden = false;
        m_prefix.clear();
        m_ended = false;
        const qsizetype n = m_s.size();
        while (m_pos < n && !m_ended) {
            const qsizetype lt = m_s.indexOf(QLatin1Char('<'), m_pos);
            const qsizetype end = lt < 0 ? n : lt;
            if (end > m_pos) {
                // Hidden text is skipped, but the tags within it still take effect.
                if (!m_hidden)
                    TextRun(m_s.mid(m_pos, end - m_pos));
                m_pos = end;
            }
            // What is left starts with "<" and is too short for a tag, so it is dropped: 'a<b'
            // yields 'a'.
            if (m_pos < n && n - m_pos <= 2)
                m_pos = n;
            if (m_pos >= n || n - m_pos < 3)
                continue;
            Tag();
            // Tag leaves m_pos on the "<", as the attributes are measured from there; the step
            // past the tag happens here. Without a closing ">" the rest of the text is dropped.
            const qsizetype gt = m_s.indexOf(QLatin1Char('>'), m_pos);
            m_pos = gt < 0 ? n : gt + 1;
        }
        m_pending.reset();
    }

    void TextRun(QString ARun)
    {
        // Done after the text is cut at the tags, so '&lt;b&gt;' is shown as '<b>' and not read as
        // a tag. These three are matched in lower case only.
        ARun.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
        ARun.replace(QLatin1String("&lt;"), QLatin1String("<"));
        ARun.replace(QLatin1String("&gt;"), QLatin1String(">"));
        m_pending->IsUrl = m_link;
        m_pending->Text = m_prefix + ARun;
        m_pending->HasImage = false;
        // A link overrides the colour a FONT tag set and adds the underline to the other styles.
        if (m_link) {
            m_pending->TextColor = 0xFF0000FF;
            m_pending->URL = m_target;
            m_pending->FontStyle.Include(TFontStyle::fsUnderline);
        }
        if (!m_pending->Text.isEmpty()) {
            m_list.Add(std::move(m_pending));
            m_pending = std::make_unique<Line>();
        }
        // A bullet belongs to one text run and is followed by its own break: '<LI>one<LI>two'
        // gives '- one', a break, '- two' and a break.
        if (!m_prefix.isEmpty()) {
            AddBreak();
            m_prefix.clear();
        }
    }

    // A position past the end gives a null character, which matches no tag letter, so Tag can look
    // ahead without checking the length.
    QChar At(qsizetype i) const { return i < m_s.size() ? m_s[i] : QChar(); }
    TAttributes Attributes(int AFirstChar) const
    {
        const qsizetype gt = m_s.indexOf(QLatin1Char('>'), m_pos);
        return TAttributes(m_s, m_pos, gt < 0 ? m_s.size() : gt, AFirstChar);
    }
    bool TagIs(const char *ATag) const
    {
        const QLatin1String tag(ATag);
        return m_pos + tag.size() <= m_s.size() && pdfAsciiUpper(QStringView(m_s).mid(m_pos, tag.size())) == tag;
    }

    void Tag()
    {
        Line &p = *m_pending;
        // Two characters after the "<" choose the action, and for several tags the first one
        // alone: whatever starts with P is treated as a paragraph.
        const ushort c1 = Up(At(m_pos + 1)), c2 = Up(At(m_pos + 2));
        if (c1 == '/') {
            if (m_s.size() - m_pos < 4)
                return;
            const ushort d2 = Up(At(m_pos + 3));
            switch (c2) {
            case 'A': m_link = false; break;
            case 'B': if (d2 == '>') p.FontStyle.Exclude(TFontStyle::fsBold); break;
            case 'F': p.Reset(); break;
            case 'I': if (d2 == '>') p.FontStyle.Exclude(TFontStyle::fsItalic); break;
            // Closing a paragraph or a list item breaks the row and ends the segment; the opening
            // tags add no break themselves.
            case 'L':
            case 'P':
                AddBreak();
                m_ended = true;
                break;
            // '</SUB>' and '</SUP>' each clear both settings, names starting with SH change
            // nothing, and other names starting with S end the strikeout.
            case 'S':
                if (d2 == 'U')
                    p.Subscript = p.Superscript = false;
                else if (d2 != 'H')
                    p.FontStyle.Exclude(TFontStyle::fsStrikeOut);
                break;
            case 'U':
                p.FontStyle.Exclude(TFontStyle::fsUnderline);
                p.FontStyle.Exclude(TFontStyle::fsStrikeOut);
                break;
            case 'Z': m_hidden = false; break;
            default: break;
            }
            return;
        }
        switch (c1) {
        case 'B':
            // Bold needs the ">" directly behind the B, so that '<BR>' is not taken for it.
            if (c2 == '>')
                p.FontStyle.Include(TFontStyle::fsBold);
            else if (c2 == 'R') {
                AddBreak();
                m_ended = true;
            }
            break;
        case 'I':
            if (c2 == '>')
                p.FontStyle.Include(TFontStyle::fsItalic);
            else if (c2 == 'N') {
                // X may hold a fraction. Qt's toFloat also accepts "nan" and "inf", which would
                // spoil each later pen position, hence the test for a finite number.
                bool ok = false;
                const float x = Attributes(3).Value("X", true).toFloat(&ok);
                if (ok && std::isfinite(x))
                    p.Offset = x;
            } else if (c2 == 'M')
                Picture();
            break;
        case 'A': {
            const TAttributes a = Attributes(3);
            // An A tag without HREF leaves the link state as it is. The link lasts to the closing
            // tag or the end of the segment, over several text runs if need be.
            if (a.Has("HREF")) {
                m_link = true;
                m_target = a.Value("HREF", true);
            }
            break;
        }
        case 'F': Font(Attributes(6)); break;
        case 'P': {
            const TAttributes a = Attributes(3);
            ApplyAlign(a.Value("ALIGN"), p.TextAlign);
            if (a.Has("INDENT"))
                p.Offset = float(WholeNumber(a.Value("INDENT")));
            if (a.Has("BGCOLOR"))
                p.BackgroundColor = ColorValue(a.Value("BGCOLOR"));
            break;
        }
        case 'H':
            if (c2 == 'R') {
                const TAttributes a = Attributes(4);
                auto rule = std::make_unique<TpdfPDFGraphicsLibHTMLLineBreak>();
                rule->IsLine = true;
                // The rule goes into the list as a break with a line; black is used when no colour
                // is named.
                rule->LineColor = a.Has("COLOR") ? ColorValue(a.Value("COLOR", true)) : 0xFF000000;
                m_list.Add(std::move(rule));
                m_ended = true;
            }
            break;
        // Kept until the next text run, which puts it in front of its text.
        case 'L': m_prefix = BulletOf(Attributes(3).Value("TYPE")); break;
        case 'S':
            if (c2 == '>')
                p.FontStyle.Include(TFontStyle::fsStrikeOut);
            else if (TagIs("<SUB>"))
                p.Subscript = true;
            else if (TagIs("<SUP>"))
                p.Superscript = true;
            break;
        case 'U':
            // A longer name such as '<UL>' ends the segment without adding a break, so the
            // formatting starts afresh in the same row.
            if (c2 == '>')
                p.FontStyle.Include(TFontStyle::fsUnderline);
            else
                m_ended = true;
            break;
        case 'Z': m_hidden = true; break;
        default: break;
        }
    }

    void Font(const TAttributes &a)
    {
        Line &p = *m_pending;
        ApplyAlign(a.Value("ALIGN"), p.TextAlign);
        if (a.Has("FACE"))
            p.FontName = a.Value("FACE", true);
        if (a.Has("INDENT"))
            p.Offset = float(WholeNumber(a.Value("INDENT")));
        if (a.Has("BULLET"))
            p.Bullet = true;
        // The blank in front keeps BGCOLOR from being read as COLOR. An empty value leaves the
        // colour unchanged.
        if (const QString color = a.Value(" COLOR"); !color.isEmpty())
            p.TextColor = ColorValue(color);
        if (const QString color = a.Value("BGCOLOR"); !color.isEmpty())
            p.BackgroundColor = ColorValue(color);
        if (a.Has("SIZE"))
            p.FontSize = FontSizeOf(a.Value("SIZE", false, true));
    }

    void Picture()
    {
        const TAttributes a = Attributes(3);
        const QString align = a.Value("ALIGN");
        TpdfGraphicsTextAlign placement = TpdfGraphicsTextAlign::gtaLeading;
        // Same precedence as in ApplyAlign, but starting from leading: the picture does not take
        // over the alignment of a surrounding paragraph or font.
        if (align.contains(QLatin1String("CENTER")))
            placement = TpdfGraphicsTextAlign::gtaCenter;
        else if (align.contains(QLatin1String("RIGHT")) && !align.contains(QLatin1String("LEFT")))
            placement = TpdfGraphicsTextAlign::gtaTrailing;
        const double w = WholeNumber(a.Value("WIDTH")), h = WholeNumber(a.Value("HEIGHT"));
        QString source = a.Value("SRC", true);
        std::unique_ptr<TpdfBitmap> loaded;
        const TBitmap *picture = nullptr;
        const bool file = pdfAsciiUpper(source).contains(QLatin1String("FILE://"));
        if (file) {
            source.remove(0, 7);
            loaded = pdfMarkupLoadPicture(source);
            picture = loaded.get();
        }
        // A name without a scheme is the container's; a file's path is never looked up there (paths
        // here hold no drive colon that would tell them apart).
        if (!file && !source.contains(QLatin1Char(':')) && m_container)
            picture = m_container->FindBitmap(source);
        // A picture that is missing or empty leaves no entry, and the text around it flows on.
        if (!picture || IsBitmapEmpty(picture))
            return;
        const TSizeF size = pdfMarkupPictureSize(w, h, picture);
        const double dw = size.width(), dh = size.height();
        auto image = std::make_unique<TpdfPDFGraphicsLibHTMLImage>();
        // The entry fills its own bitmap here, while the loaded picture still exists; that one is
        // deleted at the end of this method.
        image->SetBitmap(picture);
        image->TextAlign = placement;
        image->BitmapWidth = float(dw);
        image->BitmapHeight = float(dh);
        // Goes into the list at once. The pending run stays untouched, so formatting set before
        // the picture applies to the text after it.
        m_list.Add(std::move(image));
    }

    const QString m_s;
    // Borrowed, and may be null: sources other than files then find no picture.
    const TpdfBitmapContainer *m_container;
    TpdfPDFGraphicsLibHTMLLines &m_list;
    qsizetype m_pos = 0;
    std::unique_ptr<Line> m_pending;
    bool m_link = false, m_hidden = false, m_ended = false;
    QString m_target, m_prefix;
};
} // namespace

std::unique_ptr<TpdfPDFGraphicsLibHTMLLines> TpdfPDFGraphicsLibHTMLEngine::ParseHTML(
    const QString &AHTML, const TpdfBitmapContainer *ABitmapContainer)
{
    auto list = std::make_unique<TpdfPDFGraphicsLibHTMLLines>();
    // References come first, so the steps below and the parser see the text with the known ones
    // already replaced.
    QString s = AHTML.contains(QLatin1Char('&')) ? ReplaceReferences(AHTML) : AHTML;
    // A field marker '<#Name>' reads as the text '#Name' (the first one only).
    if (const qsizetype marker = s.indexOf(QLatin1String("<#")); marker >= 0) {
        // Removes the "<" so the parser does not take the marker for a tag: 'Hi <#City>!' becomes
        // 'Hi #City!'. The search for the ">" starts behind the removal, at the "#".
        s.remove(marker, 1);
        if (const qsizetype gt = s.indexOf(QLatin1Char('>'), marker); gt >= 0)
            s.remove(gt, 1);
    }
    // A carriage return makes the break and a line feed vanishes: "a\r\nb" gives one break, while
    // "a\nb" reads "ab".
    s.replace(QLatin1Char('\r'), QLatin1String("<BR>"));
    s.remove(QLatin1Char('\n'));
    TParser(std::move(s), ABitmapContainer, *list).Run();
    return list;
}

// --- layout ---

namespace {
// Row height as a multiple of the font size where nothing taller stands in the row: size 10 gives
// a row of 14.
constexpr double kRowFactor = 1.4;

double Width(const TRectF &R) { return R.right() - R.left(); }
double Height(const TRectF &R) { return R.bottom() - R.top(); }

// What the layout changes on the drawing API, put back however the layout ends.
class TSavedDrawingState
{
public:
    explicit TSavedDrawingState(IpdfCustomPDFGraphicsLib &G)
        : m_g(G), m_mode(G.GetLineBreakMode()), m_strokeColor(G.GetStroke()->Color()),
          m_strokeWidth(G.GetStroke()->Width()), m_fillColor(G.GetFill()->Color()), m_fillColorTo(G.GetFill()->ColorTo())
    {
        Font.Assign(G.GetFont());
        URLFont.Assign(G.GetURLFont());
    }
    ~TSavedDrawingState()
    {
        m_g.SetLineBreakMode(m_mode);
        m_g.GetFont()->BeginUpdate();
        m_g.GetFont()->Assign(&Font);
        m_g.GetFont()->EndUpdate();
        m_g.GetURLFont()->Assign(&URLFont);
        m_g.GetFill()->SetColor(m_fillColor);
        m_g.GetFill()->SetColorTo(m_fillColorTo);
        m_g.GetStroke()->SetColor(m_strokeColor);
        m_g.GetStroke()->SetWidth(m_strokeWidth);
    }
    // A copy would put the state back a second time, at a moment of its own.
    TSavedDrawingState(const TSavedDrawingState &) = delete;
    TSavedDrawingState &operator=(const TSavedDrawingState &) = delete;

    // Open to the layout, which takes the name and size from here for runs that give none.
    TpdfPDFGraphicsLibFont Font, URLFont;

private:
    IpdfCustomPDFGraphicsLib &m_g;
    TpdfPDFGraphicsLibLineBreakMode m_mode;
    TAlphaColor m_strokeColor;
    float m_strokeWidth;
    TAlphaColor m_fillColor, m_fillColorTo;
};

// Places the entries one after another. m_x and m_y are the pen, m_rowHeight is how far the next
// break moves down, and m_right and m_bottom are the furthest edges reached. Measuring takes the
// same path as drawing and leaves out the drawing calls, so both wrap the text alike.
class TLayout
{
public:
    // Measuring switches paging off, so it never starts a page. The surrounding font, colours and
    // line break mode are saved here, before the layout changes them.
    TLayout(IpdfCustomPDFGraphicsLib &G, IpdfCustomPDFInitializationLib *AInit, const TRectF &ARect, bool APaging,
            float AScale, bool ACalculate)
        : m_g(G), m_init(AInit), m_rect(ARect), m_paging(APaging && !ACalculate), m_scale(AScale),
          m_calculate(ACalculate), m_saved(G), m_x(ARect.left()), m_y(ARect.top()),
          m_rowHeight(G.GetFont()->Size() * kRowFactor)
    {
    }

    void Entry(const Line &e)
    {
        if (e.HasImage)
            Picture(e);
        else {
            // Set for breaks too, because Break takes the height of the next row from the font.
            SetFont(e);
            if (e.LineBreak)
                Break(e);
            else
                TextRun(e);
        }
    }
    double Right() const { return m_right; }
    double Bottom() const { return m_bottom; }

private:
    void NewPage()
    {
        if (m_init)
            m_init->NotifyNewPage();
    }

    void Picture(const Line &e)
    {
        const double w = double(e.BitmapWidth) * m_scale, h = double(e.BitmapHeight) * m_scale;
        // A picture is not split: with the bottom at 800 and the pen at 700, one of height 150
        // would reach 850 and moves to the top of a new page.
        if (m_paging && m_y + h > m_rect.bottom()) {
            m_y = m_rect.top();
            NewPage();
        }
        if (!m_calculate) {
            double left = m_x;
            if (e.TextAlign == TpdfGraphicsTextAlign::gtaCenter)
                left = m_rect.left() + (Width(m_rect) - w) / 2;
            else if (e.TextAlign == TpdfGraphicsTextAlign::gtaTrailing)
                left = m_rect.right() - w;
            m_g.DrawImage(e.Bitmap(), pdfRect(left, m_y, left + w, m_y + h), true, true,
                          TpdfPDFGraphicsLibImageType::itOriginal, 1.0f, true);
        }
        // The pen moves on from where it stood, also when the picture was drawn centred or at the
        // right. m_lineStart is not cleared, so a first text run after the picture still gets its
        // offset.
        m_x += w;
        m_rowHeight = h;
        m_right = std::max(m_right, m_x);
        m_bottom = std::max(m_bottom, m_y + h);
    }

    void SetFont(const Line &e)
    {
        TpdfPDFGraphicsLibFont &font = *m_g.GetFont();
        // Groups the four changes into one notification.
        font.BeginUpdate();
        font.SetColor(e.TextColor);
        // The surrounding size is taken as it is, without the scale and with its fraction. A size
        // from the markup is scaled and cut down: 13 at scale 0.9 is 11.7 and becomes 11.
        if (e.FontSize < 1)
            font.SetSizeNoScale(m_saved.Font.Size());
        else
            font.SetSize(float(e.FontSize) * m_scale);
        // Works on the size just chosen: 12 gives 8.4 and so 8, 10 gives 7.
        if (e.Subscript || e.Superscript)
            font.SetSizeNoScale(float(RoundHalfEven(double(font.Size()) * 0.7)));
        font.SetStyle(e.FontStyle);
        font.SetName(e.FontName.isEmpty() ? m_saved.Font.Name() : e.FontName);
        font.EndUpdate();
        // Links get the same font as other text; their blue and underline are already in the
        // entry, set by the parser.
        TpdfPDFGraphicsLibFont &urlFont = *m_g.GetURLFont();
        urlFont.BeginUpdate();
        urlFont.Assign(&font);
        urlFont.EndUpdate();
    }

    void Break(const Line &e)
    {
        if (e.IsLine) {
            m_g.GetStroke()->SetColor(e.LineColor);
            m_g.GetStroke()->SetWidth(1);
            // The rule ends at the furthest right edge reached so far, so its length follows the
            // content above it and not the rectangle.
            if (!m_calculate)
                m_g.DrawLine(TPointF(m_rect.left(), m_y), TPointF(m_right, m_y));
            m_bottom += 2;
        }
        m_y += m_rowHeight;
        // The least height of the next row; taller text raises it later. A second break directly
        // after this one thus moves down by 1.4 times the font size.
        m_rowHeight = m_g.GetFont()->Size() * kRowFactor;
        m_x = m_rect.left();
        // Lets the first text run of the new row apply its offset and bullet.
        m_lineStart = true;
    }

    // Measured in an area so wide that ordinary text does not wrap, which gives the height of a
    // single row.
    double TextHeight(const QString &S) { return Height(m_g.DrawText(S, pdfRect(0, 0, 10000, 10000), true)); }

    void TextRun(const Line &e)
    {
        if (m_lineStart) {
            m_x += e.Offset;
            // Moves the text left by its own width, so that it ends at the indent: with an offset
            // of 30 and a text 8 wide it starts 22 from the left edge.
            if (e.Bullet)
                m_x -= Width(m_g.DrawText(e.Text, TPointF(0, 0), true));
            m_lineStart = false;
        }
        // The run flows through a first rectangle from the pen to the right edge, then through rows
        // at the indent below it; each row takes at least one character, so the run always ends.
        QString rest = e.Text;
        std::vector<TRectF> rects;
        QStringList parts;
        // ALeft is the number of characters that did not fit: of 10 characters with 4 left over, 6
        // go into this part and the 4 stay in rest. Parts and rectangles grow in step, as Part
        // needs them in pairs.
        auto take = [&](int ALeft) {
            const qsizetype used = rest.size() - ALeft;
            parts << rest.left(used);
            rest.remove(0, used);
        };
        double t = TextHeight(rest);
        rects.push_back(pdfRect(m_x, m_y, m_rect.right(), m_y + t));
        double nextY = m_y + t;
        int left = m_g.DrawText(rest, TpdfPDFGraphicsLibRectArray{rects.back()}, 0, true);
        // The first rectangle may take nothing when the pen stands too close to the right edge;
        // its part is then empty and the text starts in the next row.
        take(std::clamp(left, 0, int(rest.size())));
        m_rowHeight = std::max(m_rowHeight, t);
        while (!rest.isEmpty()) {
            t = TextHeight(rest);
            rects.push_back(pdfRect(m_rect.left() + e.Offset, nextY, m_rect.right(), nextY + t));
            nextY += t;
            m_rowHeight = std::max(m_rowHeight, t);
            left = m_g.DrawText(rest, rects.back(), 1, 0, true);
            // The limit of one less than the length forces a character into the row even if the
            // rectangle is too narrow for it; without that the loop could run for ever.
            take(std::clamp(left, 0, int(rest.size()) - 1));
        }

        for (std::size_t i = 0; i < rects.size(); ++i) {
            // Rows are placed first and moved to a new page only here. With top 10 and bottom 100,
            // a row from 92 to 104 moves to 10 to 22 and the next one to 22 to 34. Later rows are
            // tested at their new place, so a long run can fill several pages.
            if (m_paging && rects[i].bottom() > m_rect.bottom()) {
                double top = m_rect.top();
                for (std::size_t j = i; j < rects.size(); ++j) {
                    const double h = Height(rects[j]);
                    rects[j] = pdfRect(rects[j].left(), top, rects[j].right(), top + h);
                    top += h;
                }
                m_y = rects[i].top();
                NewPage();
            }
            Part(e, parts[int(i)], rects[i]);
        }
    }

    void Part(const Line &e, const QString &APart, const TRectF &r)
    {
        // Measured before drawing, since the background has to be painted first and needs the
        // width and height of the text.
        const TRectF measured = m_g.DrawText(APart, r, true);
        const double mw = Width(measured), mh = Height(measured);
        if (!m_calculate) {
            if (e.BackgroundColor != 0) {
                // Repeats the alignment of the text by hand, so the background lies behind the
                // words and not across the whole row.
                double left = r.left();
                if (e.TextAlign == TpdfGraphicsTextAlign::gtaCenter)
                    left = r.left() + (Width(r) - mw) / 2;
                else if (e.TextAlign == TpdfGraphicsTextAlign::gtaTrailing)
                    left = r.right() - mw;
                m_g.GetStroke()->SetColor(0);
                m_g.GetFill()->SetColor(e.BackgroundColor);
                m_g.GetFill()->SetColorTo(0);
                m_g.DrawRectangle(pdfRect(left, r.top(), left + mw, r.top() + mh));
            }
            // Shifts a copy by 0.3 of the row height: for a row from 100 to 110 the top goes to
            // 107 for a subscript and 97 for a superscript. The pen and the extents below still
            // use the unshifted row.
            TRectF textRect = r;
            if (e.Subscript)
                textRect.moveTop(r.bottom() - 0.3 * Height(r));
            else if (e.Superscript)
                textRect.moveTop(r.top() - 0.3 * Height(r));
            m_g.SetAlignment(e.TextAlign);
            if (e.IsUrl)
                m_g.DrawURL(APart, e.URL, textRect);
            else
                m_g.DrawText(APart, textRect, false);
        }
        // Leaves the pen behind the text in this part's row, so after a wrapped run the next one
        // continues on its last row.
        m_x = r.left() + mw;
        m_y = r.top();
        m_right = std::max(m_right, m_x);
        m_bottom = std::max(m_bottom, m_y + mh);
        m_rowHeight = std::max(m_rowHeight, mh);
    }

    IpdfCustomPDFGraphicsLib &m_g;
    IpdfCustomPDFInitializationLib *m_init;
    const TRectF m_rect;
    const bool m_paging;
    const double m_scale;
    const bool m_calculate;
    TSavedDrawingState m_saved;
    double m_x, m_y;
    double m_rowHeight;
    // Coordinates on the page, not sizes relative to the rectangle.
    double m_right = 0, m_bottom = 0;
    bool m_lineStart = true;
};
} // namespace

TRectF TpdfPDFGraphicsLibHTMLEngine::DrawHTMLText(IpdfCustomPDFGraphicsLib &G, IpdfCustomPDFInitializationLib *AInit,
                                                  const QString &Text, const TRectF &Rect,
                                                  const TpdfBitmapContainer *ABitmapContainer, bool Paging, float AScale,
                                                  bool Calculate)
{
    // Carried out of the block below, whose end destroys the layout and so restores the drawing
    // state before this method returns.
    double right = 0, bottom = 0;
    {
        TLayout layout(G, AInit, Rect, Paging, AScale, Calculate);
        // Has to follow the layout's construction, which saves the caller's mode; set earlier,
        // word wrap would be what gets restored.
        G.SetLineBreakMode(TpdfPDFGraphicsLibLineBreakMode::bmLineBreakModeWordWrap);
        const auto runs = ParseHTML(Text, ABitmapContainer);
        for (int i = 0; i < runs->Count(); ++i)
            layout.Entry(*runs->Items(i));
        right = layout.Right();
        bottom = layout.Bottom();
    }
    // Keeps the left and top given; right and bottom are the furthest edges the content reached.
    return pdfRect(Rect.left(), Rect.top(), right, bottom);
}

TRectF TpdfPDFGraphicsLibHTMLEngine::DrawHTMLText(IpdfCustomPDFLib *APDFLib, const QString &Text, const TRectF &Rect,
                                                  const TpdfBitmapContainer *ABitmapContainer, bool Paging, float AScale,
                                                  bool Calculate)
{
    // Without a library or its drawing part there is nothing to draw on, and the result is an
    // empty rectangle at the origin.
    const IpdfCustomPDFGraphicsLibPtr g = APDFLib ? APDFLib->GetPDFGraphicsLib() : nullptr;
    if (!g)
        return pdfRect(0, 0, 0, 0);
    const IpdfCustomPDFInitializationLibPtr init = APDFLib->GetPDFInitializationLib();
    return DrawHTMLText(*g, init.get(), Text, Rect, ABitmapContainer, Paging, AScale, Calculate);
}

TRectF TpdfPDFGraphicsLibHTMLEngine::DrawHTMLText(IpdfCustomPDFLib *APDFLib, const QString &Text, const TPointF &Point,
                                                  const TpdfBitmapContainer *ABitmapContainer, float AScale,
                                                  bool Calculate)
{
    // A point sets no limits of its own, so the text gets an area of 10000 by 10000 from there, in
    // which rows seldom wrap; paging is off.
    return DrawHTMLText(APDFLib, Text, pdfRect(Point.x(), Point.y(), Point.x() + 10000, Point.y() + 10000),
                        ABitmapContainer, false, AScale, Calculate);
}
