// Markup of PDF pages: the library's markup routines, the parser's run list, the layout over a
// fixed-width font state (every character 5 points wide, rows of 14 points), and markup headers
// and paged text in written documents read back with qpdf and poppler.
#include "FixedWidthPage.h"
#include "PDFGraphicsLibHTMLEngine.h"
#include "PDFLib.h"
#include "PdfFileCheck.h"
#include "pdfBitmapContainer.h"
#include "pdfUtils.h"
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// "Every X becomes Y" as the markup routines define it, step by step: while X occurs with its
// exact case, the first occurrence in any case of its ASCII letters is replaced.
QString ReplaceStepByStep(QString s, const QString &X, const QString &Y)
{
    // The test keeps to the exact case while TagReplaceString takes the first match in any case,
    // so a pass can use up another spelling first. Each replacement used here is shorter than what
    // it replaces, so the loop ends; a Y containing X would keep it running.
    while (s.contains(X))
        TpdfUtils::TagReplaceString(X, Y, s);
    return s;
}

QString UnFixStepByStep(const QString &s)
{
    // The order decides what a freshly formed name becomes. "&amp;quot;" turns into "&quot;" in
    // the third step and into a quotation mark in the fourth, while "&amp;lt;" stops at "&lt;"
    // because that step is already past.
    QString r = ReplaceStepByStep(s, QStringLiteral("&lt;"), QStringLiteral("<"));
    r = ReplaceStepByStep(r, QStringLiteral("&gt;"), QStringLiteral(">"));
    r = ReplaceStepByStep(r, QStringLiteral("&amp;"), QStringLiteral("&"));
    return ReplaceStepByStep(r, QStringLiteral("&quot;"), QStringLiteral("\""));
}

QString Runs(const TpdfPDFGraphicsLibHTMLLines &Lines)
{
    QStringList out;
    for (int i = 0; i < Lines.Count(); ++i) {
        const TpdfPDFGraphicsLibHTMLLine &e = *Lines.Items(i);
        // The image test comes before the break test, and IsLine counts only on an entry that is a
        // line break, where it tells a rule from a plain break.
        out << (e.HasImage ? QStringLiteral("[img]") : e.LineBreak ? (e.IsLine ? QStringLiteral("[hr]") : QStringLiteral("[br]")) : e.Text);
    }
    // No runs and a single run with empty text both join to an empty string, so tests that care
    // about the difference check Count() as well.
    return out.join(QLatin1Char('|'));
}

std::unique_ptr<TpdfPDFGraphicsLibHTMLLines> Parse(const QString &AText, const TpdfBitmapContainer *AContainer = nullptr)
{
    // The caller owns the returned list. In Runs(*Parse(...)) the temporary list lives until the
    // end of the full expression, long enough for Runs to copy the texts out.
    return TpdfPDFGraphicsLibHTMLEngine::ParseHTML(AText, AContainer);
}
} // namespace

TEST(PdfMarkupUtils, SearchReplaceAndEntityTable)
{
    // Positions are counted from 1 with the text sought as the first argument, so "ABC" after two
    // characters is at 3 and 0 means not found. Only ASCII letters are matched across case, which
    // is why the accented pair on the next line does not match.
    EXPECT_EQ(TpdfUtils::IPos(QStringLiteral("abc"), QStringLiteral("xxABCxx")), 3);
    EXPECT_EQ(TpdfUtils::IPos(QStringLiteral("é"), QStringLiteral("É")), 0);
    QString dest = QStringLiteral("a<B>c<b>");
    // One call replaces one occurrence: "<B>" is taken because case is ignored, and the later
    // "<b>" is left. The result says whether anything was replaced, and a miss leaves the text
    // untouched.
    EXPECT_TRUE(TpdfUtils::TagReplaceString(QStringLiteral("<b>"), QStringLiteral("["), dest));
    EXPECT_EQ(dest, QStringLiteral("a[c<b>"));
    dest = QStringLiteral("abc");
    EXPECT_FALSE(TpdfUtils::TagReplaceString(QStringLiteral("<b>"), QStringLiteral("["), dest));
    EXPECT_EQ(dest, QStringLiteral("abc"));
    int at = -1;
    // The position is both returned and stored in the last argument. The exact search finds the
    // capital at 3, the one without case the small letter at 2.
    EXPECT_EQ(TpdfUtils::VarPos(QStringLiteral("B"), QStringLiteral("abB"), at), 3);
    EXPECT_EQ(at, 3);
    EXPECT_EQ(TpdfUtils::VarPosNoCase(QStringLiteral("B"), QStringLiteral("abB"), at), 2);
    EXPECT_EQ(TpdfUtils::CharInStr(QStringLiteral("ab"), 2), QLatin1Char('b'));
    // An index past the end, or 0 in a scheme that counts from 1, gives the null character instead
    // of reading outside the string.
    EXPECT_EQ(TpdfUtils::CharInStr(QStringLiteral("ab"), 3), QChar(0));
    EXPECT_EQ(TpdfUtils::CharInStr(QStringLiteral("ab"), 0), QChar(0));

    EXPECT_EQ(TpdfUtils::MarkupTable().size(), 86);
    // The two accented names differ only in the case of one letter and still have to get their own
    // entries, so a lookup that merely ignored case would mix them up. An unknown name gives -1.
    EXPECT_EQ(TpdfUtils::GetMarkupIndex(QStringLiteral("&Eacute;")), 25);
    EXPECT_EQ(TpdfUtils::GetMarkupIndex(QStringLiteral("&eacute;")), 5);
    EXPECT_EQ(TpdfUtils::GetMarkupIndex(QStringLiteral("&COPY;")), 51);
    EXPECT_EQ(TpdfUtils::GetMarkupIndex(QStringLiteral("&nothing;")), -1);
    // These numbers cannot be taken straight from GetMarkupIndex: 5 stands for "&eacute;" there
    // and gives a space here. 0 and 87, the neighbours of the range 1 to 86, give an empty string.
    EXPECT_EQ(TpdfUtils::GetSpecialChar(54), QStringLiteral("€"));
    EXPECT_EQ(TpdfUtils::GetSpecialChar(5), QStringLiteral(" "));
    EXPECT_EQ(TpdfUtils::GetSpecialChar(0), QString());
    EXPECT_EQ(TpdfUtils::GetSpecialChar(87), QString());
}

TEST(PdfMarkupUtils, FixUnfixAndStrip)
{
    // With false only the characters that matter to markup are replaced, so the spaces stay. With
    // true, spaces become "&nbsp;", and other characters get their name or, lacking one, their
    // decimal code, as character 300 does.
    EXPECT_EQ(TpdfUtils::FixMarkup(QStringLiteral("a & b"), false), QStringLiteral("a &amp; b"));
    EXPECT_EQ(TpdfUtils::FixMarkup(QStringLiteral("a b"), true), QStringLiteral("a&nbsp;b"));
    EXPECT_EQ(TpdfUtils::FixMarkup(QStringLiteral("<\"x\">"), false), QStringLiteral("&lt;&quot;x&quot;&gt;"));
    EXPECT_EQ(TpdfUtils::FixMarkup(QString(QChar(300)), true), QStringLiteral("&#300;"));
    EXPECT_EQ(TpdfUtils::FixMarkup(QString(QChar(300)), false), QString(QChar(300)));
    EXPECT_EQ(TpdfUtils::FixMarkup(QStringLiteral("€$'É"), true), QStringLiteral("&euro;&#36;&#39;&Eacute;"));

    // "&amp;amp;" collapses the whole way to "&", since the text formed by one replacement is
    // looked at again.
    EXPECT_EQ(TpdfUtils::UnFixMarkup(QStringLiteral("&lt;p&gt; &amp;amp;"), false), QStringLiteral("<p> &"));
    EXPECT_EQ(TpdfUtils::UnFixMarkup(QStringLiteral("&Eacute;&eacute;&euro;&nbsp;quot;"), true), QStringLiteral("Éé€ \""));
    // Texts the markup routines see round-trip.
    const QString text = QStringLiteral("if a < b && c > \"d\" then €, É, ü");
    EXPECT_EQ(TpdfUtils::UnFixMarkup(TpdfUtils::FixMarkup(text, true), true), text);
    // One pass does what the replacements one by one do, case rules and newly formed ones included.
    for (const char *s : {"&LT; &lt;", "&lt; &LT;", "&amp;amp;amp;", "&AMP;amp; &amp;", "&amp;AMP;lt;", "&Amp;&amp",
                          "x&amp;quot;y&QUOT;", "&&amp;amp&amp;;", "&gt&gt;&GT;"}) {
        // Case makes the order of the spellings matter. "&LT; &lt;" becomes "< <", because the
        // small one keeps the loop going while the capital one is replaced first. "&lt; &LT;"
        // becomes "< &LT;", because no exact match is left after the first replacement.
        const QString in = QString::fromLatin1(s);
        EXPECT_EQ(TpdfUtils::UnFixMarkup(in, false), UnFixStepByStep(in)) << s;
    }

    // BR and HR in any case become a carriage return and line feed, and other tags vanish. A ">"
    // with no tag open before it is ordinary text, and so is a "<" that is never closed.
    EXPECT_EQ(TpdfUtils::HTMLStrip(QStringLiteral("a<BR>b<i>c</i>")), QStringLiteral("a\r\nbc"));
    EXPECT_EQ(TpdfUtils::HTMLStrip(QStringLiteral("x > y <b>z")), QStringLiteral("x > y z"));
    EXPECT_EQ(TpdfUtils::HTMLStrip(QStringLiteral("ab<c")), QStringLiteral("ab<c"));
    EXPECT_EQ(TpdfUtils::HTMLStrip(QStringLiteral("1<hr>2<Br>3")), QStringLiteral("1\r\n2\r\n3"));
}

TEST(PdfMarkupParser, RunsStylesAndBreaks)
{
    auto lines = Parse(QStringLiteral("<B>bold <I>both</I></B> plain"));
    ASSERT_EQ(Runs(*lines), QStringLiteral("bold |both| plain"));
    EXPECT_EQ(lines->Items(0)->FontStyle, TFontStyles{TFontStyle::fsBold});
    EXPECT_EQ(lines->Items(1)->FontStyle, TFontStyles{TFontStyle::fsItalic});
    EXPECT_EQ(lines->Items(2)->FontStyle, TFontStyles());

    // Character references: the listed names in any case, "&amp;" first; the rest stays.
    EXPECT_EQ(Runs(*Parse(QStringLiteral("&amp;lt;B&amp;gt;"))), QStringLiteral("<B>"));
    // "&nbsp;" is the exception to the rule on case, as only its small spelling becomes a space.
    // Numeric references are not decoded.
    EXPECT_EQ(Runs(*Parse(QStringLiteral("A&NBSP;B &AMP; &Copy; &permil; &#169; a&nbsp;b"))),
              QStringLiteral("A&NBSP;B & © ‰ &#169; a b"));

    // A link ends with the segment; the run after the break is plain.
    lines = Parse(QStringLiteral("<A HREF=\"https://Example.com/x\">one<BR>two</A>"));
    ASSERT_EQ(Runs(*lines), QStringLiteral("one|[br]|two"));
    EXPECT_TRUE(lines->Items(0)->IsUrl);
    // The target keeps its own case, though tag and attribute names are matched without regard to
    // it. The blue colour and the underline checked below come from the link itself, since the
    // markup sets neither.
    EXPECT_EQ(lines->Items(0)->URL, QStringLiteral("https://Example.com/x"));
    EXPECT_EQ(lines->Items(0)->TextColor, 0xFF0000FFu);
    EXPECT_TRUE(lines->Items(0)->FontStyle.Contains(TFontStyle::fsUnderline));
    EXPECT_FALSE(lines->Items(2)->IsUrl);
    EXPECT_EQ(lines->Items(2)->TextColor, 0xFF000000u);

    // An item brings one break of its own, even when it is never closed, and the closing tag adds
    // a second. The TYPE attribute selects the sign put before the text; without it that is a
    // hyphen.
    EXPECT_EQ(Runs(*Parse(QStringLiteral("<LI TYPE=\"star\">a</LI>"))), QStringLiteral("★ a|[br]|[br]"));
    EXPECT_EQ(Runs(*Parse(QStringLiteral("<LI>a"))), QStringLiteral("- a|[br]"));
    // A tag cut off by the end of the text is dropped together with what follows its "<", unlike
    // in HTMLStrip, which keeps it as text.
    EXPECT_EQ(Runs(*Parse(QStringLiteral("text<"))), QStringLiteral("text"));
    EXPECT_EQ(Runs(*Parse(QStringLiteral("text<x"))), QStringLiteral("text"));
    // Text after an unknown tag is swallowed up to the next tag. TABLE, DIV and UL, tried below,
    // are known in this sense: they add no run, but the text after them is kept.
    EXPECT_EQ(Runs(*Parse(QStringLiteral("<Z>hidden<BR>shown"))), QStringLiteral("[br]|shown"));
    // Only the pair of carriage return and line feed makes a break. A lone line feed disappears
    // and joins its neighbours, giving "bc".
    EXPECT_EQ(Runs(*Parse(QStringLiteral("a\r\nb\nc"))), QStringLiteral("a|[br]|bc"));
    EXPECT_EQ(Runs(*Parse(QStringLiteral("x<#Name>y<#No>"))), QStringLiteral("x#Namey"));
    EXPECT_EQ(Runs(*Parse(QStringLiteral("<TABLE><DIV>a<UL>b<HR>c"))), QStringLiteral("a|b|[hr]|c"));
    EXPECT_EQ(Runs(*Parse(QString())), QString());
}

TEST(PdfMarkupParser, AttributesOfFontParagraphRuleAndPicture)
{
    struct Case
    {
        const char *Markup;
        // -1 means that the markup names no size, and 0 that a SIZE attribute is there but its
        // value is not in quotes.
        int Size;
        // Colours are alpha, red, green, blue from the top byte down, so 0xFF000000 is opaque
        // black. A background of 0 means that none was asked for.
        TAlphaColor Color, Background;
        TpdfGraphicsTextAlign Align;
    };
    using A = TpdfGraphicsTextAlign;
    // SIZE="4" is translated to 14 points while "9" is used as it stands. "#abc" doubles each
    // digit to AABBCC. A colour that cannot be read becomes opaque black, for the background too,
    // and an empty BGCOLOR counts as such a colour rather than as no background.
    const Case cases[] = {
        {"<FONT SIZE=\"4\">a", 14, 0xFF000000, 0, A::gtaLeading},
        {"<FONT SIZE=\"9\">a", 9, 0xFF000000, 0, A::gtaLeading},
        {"<FONT SIZE=3>a", 0, 0xFF000000, 0, A::gtaLeading},
        {"<FONT COLOR=\"red\" BGCOLOR=\"#00FF00\">a", -1, 0xFFFF0000, 0xFF00FF00, A::gtaLeading},
        {"<FONT COLOR=\"#abc\">a", -1, 0xFFAABBCC, 0, A::gtaLeading},
        {"<FONT COLOR=\"#zz\" BGCOLOR=\"nosuchcolour\">a", -1, 0xFF000000, 0xFF000000, A::gtaLeading},
        {"<FONT BGCOLOR=\"red\">a", -1, 0xFF000000, 0xFFFF0000, A::gtaLeading},
        {"<P ALIGN=\"right\">a", -1, 0xFF000000, 0, A::gtaTrailing},
        {"<P ALIGN=\"center\" BGCOLOR=\"\">a", -1, 0xFF000000, 0xFF000000, A::gtaCenter},
        {"<FONT ALIGN=\"left right\">a", -1, 0xFF000000, 0, A::gtaLeading},
    };
    for (const Case &c : cases) {
        const auto lines = Parse(QString::fromUtf8(c.Markup));
        ASSERT_EQ(lines->Count(), 1) << c.Markup;
        const TpdfPDFGraphicsLibHTMLLine &e = *lines->Items(0);
        EXPECT_EQ(e.FontSize, c.Size) << c.Markup;
        EXPECT_EQ(e.TextColor, c.Color) << c.Markup;
        EXPECT_EQ(e.BackgroundColor, c.Background) << c.Markup;
        EXPECT_EQ(e.TextAlign, c.Align) << c.Markup;
        EXPECT_EQ(e.LineBreak, false);
    }
    // BULLET works as a bare word without a value, and offsets may be fractions. After the closing
    // tag the font name is empty again, which leaves the choice to the caller's font.
    auto lines = Parse(QStringLiteral("<FONT FACE=\"DejaVu Serif\" INDENT=\"20\" BULLET>x</FONT>y<IND x=\"7.5\">z"));
    ASSERT_EQ(lines->Count(), 3);
    EXPECT_EQ(lines->Items(0)->FontName, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(lines->Items(0)->Offset, 20);
    EXPECT_TRUE(lines->Items(0)->Bullet);
    EXPECT_EQ(lines->Items(1)->FontName, QString());
    EXPECT_EQ(lines->Items(2)->Offset, 7.5f);
    lines = Parse(QStringLiteral("<HR COLOR=\"Blue\"><HR><SUB>s</SUB><SUP>p"));
    ASSERT_EQ(Runs(*lines), QStringLiteral("[hr]|[hr]|s|p"));
    EXPECT_EQ(lines->Items(0)->LineColor, 0xFF0000FFu);
    EXPECT_EQ(lines->Items(1)->LineColor, 0xFF000000u);
    EXPECT_TRUE(lines->Items(2)->Subscript);
    EXPECT_TRUE(lines->Items(3)->Superscript);

    // Pictures: from the container by name, sized by the rule; missing ones add nothing.
    QTemporaryDir dir;
    TpdfBitmapContainer container;
    TpdfBitmapItem *item = container.Items()->Add();
    item->SetName(QStringLiteral("logo"));
    // The picture is twice as wide as it is high, so a size worked out from the wrong side would
    // show in the table below.
    TpdfBitmap picture(40, 20);
    item->SetBitmap(&picture);
    const QString file = dir.filePath(QStringLiteral("p.png"));
    picture.SaveToFile(file);
    QFile junk(dir.filePath(QStringLiteral("junk.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("\x89PNG not really");
    // Closing the file writes its bytes to disk before the parser opens it. It starts like a PNG
    // but holds no picture.
    junk.close();
    struct Picture
    {
        QString Markup;
        float W, H;
    };
    // One given side scales the other in proportion: WIDTH 20 gives 20 x 20 / 40 = 10, and HEIGHT
    // 10 gives 10 x 40 / 20 = 20. Two given sides are taken as they are, even if that distorts the
    // picture. A negative width gives 0 by 0, though the run is still there.
    const Picture pictures[] = {
        {QStringLiteral("<IMG SRC=\"logo\">"), 40, 20},
        {QStringLiteral("<IMG SRC=\"LOGO\" WIDTH=\"20\">"), 20, 10},
        {QStringLiteral("<IMG SRC=\"logo\" HEIGHT=\"10\">"), 20, 10},
        {QStringLiteral("<IMG SRC=\"logo\" WIDTH=\"7\" HEIGHT=\"9\">"), 7, 9},
        {QStringLiteral("<IMG SRC=\"logo\" WIDTH=\"-7\">"), 0, 0},
        {QStringLiteral("<IMG SRC=\"file://") + file + QStringLiteral("\">"), 40, 20},
    };
    for (const Picture &p : pictures) {
        lines = Parse(p.Markup, &container);
        ASSERT_EQ(Runs(*lines), QStringLiteral("[img]")) << p.Markup.toStdString();
        EXPECT_EQ(lines->Items(0)->BitmapWidth, p.W) << p.Markup.toStdString();
        EXPECT_EQ(lines->Items(0)->BitmapHeight, p.H) << p.Markup.toStdString();
        // Only the size for drawing changes; the bitmap itself keeps its 40 pixels of width.
        EXPECT_EQ(lines->Items(0)->Bitmap()->Width(), 40);
    }
    lines = Parse(QStringLiteral("<IMG SRC=\"logo\" ALIGN=\"center\"><IMG SRC=\"logo\" ALIGN=\"right\">"), &container);
    EXPECT_EQ(lines->Items(0)->TextAlign, TpdfGraphicsTextAlign::gtaCenter);
    EXPECT_EQ(lines->Items(1)->TextAlign, TpdfGraphicsTextAlign::gtaTrailing);
    // Four ways to have no picture: an unknown name, a missing file, a file that cannot be decoded
    // and a path that is a directory. None of them leaves a run behind.
    for (const QString &markup : {QStringLiteral("<IMG SRC=\"other\">"), QStringLiteral("<IMG SRC=\"file:///no/such.png\">"),
                                  QStringLiteral("<IMG SRC=\"file://") + junk.fileName() + QStringLiteral("\">"),
                                  QStringLiteral("<IMG SRC=\"file://") + dir.path() + QStringLiteral("\">")})
        EXPECT_EQ(Parse(markup, &container)->Count(), 0) << markup.toStdString();
    EXPECT_EQ(Parse(QStringLiteral("<IMG SRC=\"logo\">"), nullptr)->Count(), 0);
}

TEST(PdfMarkupParser, ColourListHoldsEveryKeywordAndTheBasicNamesTwice)
{
    const auto &colors = HTMLEngineColorNames();
    ASSERT_EQ(colors.size(), 160u);
    // Equal neighbours are allowed because the basic names occur twice. Both entries of such a
    // pair must carry the same colour, as the check on "red" shows, or the result of a lookup
    // would depend on which one it hits.
    for (std::size_t i = 1; i < colors.size(); ++i)
        EXPECT_LE(colors[i - 1].Name, colors[i].Name);
    int reds = 0;
    for (const auto &c : colors)
        if (c.Name == QLatin1String("red")) {
            ++reds;
            EXPECT_EQ(c.Color->Color, 0xFFFF0000u);
        }
    EXPECT_EQ(reds, 2);
}

namespace {
// The fixed-width page, with the new pages, drawing font sizes and links it is told of.
struct MarkupPage : FixedWidthPage
{
    MarkupPage()
    {
        // The callbacks hold the address of this object, so a MarkupPage must stay where it was
        // built: a copy's callbacks would still write to the original.
        Init->SetOnNotifyNewPage([this](IInterface *) { ++NewPages; });
        Writer.OnFontChanged = [this](auto *) { FontSizes << Lib->GetFont()->Size(); };
        Writer.OnNotifyURL = [this](auto *, const TRectF &, const QString &URL) { Links << URL; };
    }
    TRectF Draw(const QString &Markup, const TRectF &Rect, bool Paging = false, float Scale = 1, bool Measure = false)
    {
        return TpdfPDFGraphicsLibHTMLEngine::DrawHTMLText(*Lib, Init.get(), Markup, Rect, nullptr, Paging, Scale, Measure);
    }

    int NewPages = 0;
    QList<float> FontSizes;
    QStringList Links;
};
} // namespace

TEST(PdfMarkupLayout, RunsWrapAtTheIndentAndMeasuringWritesNothing)
{
    MarkupPage page;
    const QString markup = QStringLiteral("<FONT INDENT=\"8\">aaaa bbbb cccc dddd");
    const TRectF area = pdfRect(10, 20, 60, 500);
    // Paging is asked for together with measuring, to show that measuring wins: no page is added
    // and the output stays empty.
    const TRectF measured = page.Draw(markup, area, true, 1, true);
    EXPECT_EQ(page.Text(), QString());
    EXPECT_EQ(page.NewPages, 0);
    const TRectF drawn = page.Draw(markup, area);
    EXPECT_EQ(measured, drawn);
    // The indent leaves 60 - 10 - 8 = 42 points, room for 8 characters, so two words of four with
    // a space between them do not fit. That makes four rows: 20 + 4 x 14 = 76. The widest row has
    // 5 characters with its trailing space: 10 + 8 + 25 = 43.
    EXPECT_EQ(drawn, pdfRect(10, 20, 43, 76));
    EXPECT_EQ(page.DrawnLines(), QStringList({QStringLiteral("18 812 aaaa "), QStringLiteral("18 798 bbbb "),
                                              QStringLiteral("18 784 cccc "), QStringLiteral("18 770 dddd")}));
    // The drawing state comes back as it was.
    EXPECT_EQ(page.Lib->GetFont()->Size(), 12);
    EXPECT_EQ(page.Lib->GetFont()->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(page.Lib->GetURLFont()->Color(), 0xFF0000FFu);
    EXPECT_EQ(page.Lib->GetStroke()->Color(), 0xFFC0C0C0u);

    // Empty text: (Left, Top, 0, 0) and nothing drawn; consecutive runs follow on one row.
    page.Writer.Stream()->SetSize(0);
    EXPECT_EQ(page.Draw(QString(), area), pdfRect(10, 20, 0, 0));
    EXPECT_EQ(page.Text(), QString());
    page.Draw(QStringLiteral("ab<B>cd</B>ef"), area);
    EXPECT_EQ(page.DrawnLines(), QStringList({QStringLiteral("10 812 ab"), QStringLiteral("20 812 cd"), QStringLiteral("30 812 ef")}));
}

TEST(PdfMarkupLayout, BulletsRulesScriptsSizesAndLinks)
{
    MarkupPage page;
    const TRectF area = pdfRect(10, 20, 300, 500);
    // The text after the bullet starts at the indent, 10 + 20 = 30. The bullet run is 10 wide and
    // stands just in front of it, at 20.
    page.Draw(QStringLiteral("<FONT INDENT=\"20\" BULLET>- </FONT>item"), area);
    EXPECT_EQ(page.DrawnLines(), QStringList({QStringLiteral("20 812 - "), QStringLiteral("30 812 item")}));

    // A rule runs from the left edge to the widest text so far, 1 wide, and adds 2 to the bottom.
    page.Writer.Stream()->SetSize(0);
    const TRectF ruled = page.Draw(QStringLiteral("abc<HR COLOR=\"red\">"), area);
    EXPECT_EQ(ruled.bottom(), 20 + 14 + 2);
    EXPECT_TRUE(page.Text().contains(QStringLiteral("1 0 0 RG\r\n"))) << page.Text().toStdString();
    EXPECT_TRUE(page.Text().contains(QStringLiteral("1 w\r\n"))) << page.Text().toStdString();
    // Three characters of 5 points end at 10 + 15 = 25, which is where the rule stops, although
    // the area reaches to 300.
    EXPECT_TRUE(page.Text().contains(QStringLiteral("10 822 m\r\n25 822 l\r\n"))) << page.Text().toStdString();
    EXPECT_EQ(page.Lib->GetStroke()->Width(), 1); // the stroke width is put back: it was 1 already

    // Sub- and superscript at Round(0.7 x size), their rectangles moved by 0.3 of the row.
    page.Writer.Stream()->SetSize(0);
    page.FontSizes.clear();
    page.Draw(QStringLiteral("<SUB>s</SUB><BR><SUP>p</SUP>"), area);
    // 0.7 x 12 is 8.4, which rounds to 8.
    EXPECT_TRUE(page.FontSizes.contains(8.0f));
    EXPECT_EQ(page.DrawnLines(), QStringList({QStringLiteral("10 802.2 s"), QStringLiteral("10 799.4 p")}));

    // Explicit sizes scale; a run without one keeps the caller's size.
    page.FontSizes.clear();
    page.Draw(QStringLiteral("<FONT SIZE=\"12\">a</FONT>b"), area, false, 2);
    // 12 x 2 gives 24 for the first run, while the second stays at 12 because the scale does not
    // touch the caller's size. Only the first two entries are compared, as the log may go on after
    // them.
    EXPECT_EQ(page.FontSizes.mid(0, 2), QList<float>({24.0f, 12.0f}));

    // Links go through the link text with their target.
    page.Draw(QStringLiteral("<A HREF=\"https://example.com/?a=(1)\">site</A>"), area);
    EXPECT_EQ(page.Links, QStringList({QStringLiteral("https://example.com/?a=(1)")}));
}

TEST(PdfMarkupLayout, PagingRestartsAtTheTopAndNarrowRowsStillMoveOn)
{
    MarkupPage page;
    // Rows of 14 in an area 30 high: the third row goes to a new page, at the area's top.
    const TRectF area = pdfRect(10, 20, 60, 50);
    // A row holds 50 / 5 = 10 characters, exactly two words with their spaces. Two rows end at 20
    // + 28 = 48, and a third would end at 62, below the area's 50.
    page.Draw(QStringLiteral("aaaa bbbb cccc dddd eeee ffff"), area, true);
    EXPECT_EQ(page.NewPages, 1);
    EXPECT_EQ(page.DrawnLines(), QStringList({QStringLiteral("10 812 aaaa bbbb "), QStringLiteral("10 798 cccc dddd "),
                                              QStringLiteral("10 812 eeee ffff")}));
    // Measuring and the point form never page.
    page.Draw(QStringLiteral("aaaa bbbb cccc dddd eeee ffff"), area, true, 1, true);
    EXPECT_EQ(page.NewPages, 1);

    // An indent wider than the area: every row still takes a word (none fits to be drawn), and the
    // layout ends on the third row.
    const TRectF r = page.Draw(QStringLiteral("<FONT INDENT=\"80\">abc def ghi"), area);
    EXPECT_EQ(r.bottom(), 48);
}

namespace {
class PdfMarkupDocument : public ::testing::Test
{
protected:
    QString Save(const QByteArray &Bytes, const QString &Name) { return SaveCheckedPdf(m_dir, Bytes, Name); }
    static QString Tool(const QString &Program, const QStringList &Arguments) { return ToolOutput(Program, Arguments); }
    // Each test gets its own fixture object and so its own directory, which is removed with the
    // saved files when the test ends.
    QTemporaryDir m_dir;
};
} // namespace

TEST_F(PdfMarkupDocument, MarkupHeaderIsDrawnWithItsLink)
{
    TpdfPDFLib pdf;
    pdf.SetHeader(QStringLiteral("<B>Sales</B> <FONT COLOR=\"red\">Q1</FONT><BR><A HREF=\"https://example.com/?a=(1)\">site</A>"));
    pdf.SetFooter(QStringLiteral("plain <I>footer</I>"));
    pdf.BeginDocument(QString());
    pdf.NewPage();
    const QString path = Save(pdf.EndDocument(false)->data(), QStringLiteral("header.pdf"));
    const QString text = Tool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    // The words come from separate runs, bold and red, so finding them together shows that the
    // runs share one row with the space between them kept.
    EXPECT_TRUE(text.contains(QStringLiteral("Sales Q1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("site"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("plain footer"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char('<'))) << text.toStdString();
    const QString json = Tool(QStringLiteral("qpdf"), {QStringLiteral("--json"), path});
    // qpdf writes text strings in its JSON with the prefix "u:". The parentheses delimit strings
    // in PDF syntax, so finding them unchanged shows that they were escaped properly in the file.
    EXPECT_TRUE(json.contains(QStringLiteral("\"/URI\": \"u:https://example.com/?a=(1)\""))) << json.toStdString();
}

TEST_F(PdfMarkupDocument, PagedMarkupContinuesAtTheTopOfTheAreaOnANewPage)
{
    TpdfPDFLib pdf;
    pdf.SetHeader(QString());
    pdf.SetFooter(QString());
    pdf.BeginDocument(QString());
    pdf.NewPage();
    QString words;
    // Numbered words can be counted and told apart in the extracted text.
    for (int i = 1; i <= 120; ++i)
        words += QStringLiteral("word%1 ").arg(i);
    IpdfCustomPDFGraphicsLib &g = *pdf.Graphics();
    const TRectF area = pdfRect(100, 100, 300, 200);
    const TRectF measured = g.CalculateHTMLText(QStringLiteral("<B>") + words, area, 1);
    EXPECT_EQ(pdf.GetPageCount(), 1);
    // Measuring reports the full height even where it runs past the area's bottom of 200, without
    // adding a page.
    EXPECT_GT(measured.bottom(), 200);
    g.DrawHTMLText(QStringLiteral("<B>") + words, area, true, 1, false);
    EXPECT_EQ(g.GetTextRect().left(), 100);
    EXPECT_GE(pdf.GetPageCount(), 2);
    const int pages = pdf.GetPageCount();
    const QString path = Save(pdf.EndDocument(false)->data(), QStringLiteral("paged.pdf"));
    // Every page holds text only inside the area (poppler's boxes, y from the top).
    const QString boxes = Tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // The groups take the top, the bottom and the text of a word from the boxes pdftotext prints.
    static const QRegularExpression word(QStringLiteral("yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">(word\\d+)<"));
    int found = 0;
    double firstOfLastPage = -1;
    // Cutting at the last page tag makes the first match in the rest the first word of the last
    // page.
    const QString lastPage = boxes.mid(boxes.lastIndexOf(QStringLiteral("<page")));
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        ++found;
        EXPECT_GE(m.captured(1).toDouble(), 99) << m.captured(3).toStdString();
        EXPECT_LE(m.captured(2).toDouble(), 201 + 14) << m.captured(3).toStdString();
    }
    // With the positions checked in the loop, the count shows that no words went missing where the
    // pages turn.
    EXPECT_EQ(found, 120);
    const auto first = word.match(lastPage);
    ASSERT_TRUE(first.hasMatch());
    firstOfLastPage = first.captured(1).toDouble();
    EXPECT_LT(firstOfLastPage, 110);
    EXPECT_TRUE(Tool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(pages), path, QStringLiteral("-")})
                    .contains(QStringLiteral("word120")));
}

TEST_F(PdfMarkupDocument, MeasuringMixedTextsAddsNoFontsToTheDocument)
{
    // Each run is measured several times before it is drawn, switching between the simple and the
    // composite font; fonts set aside unused are taken up again rather than made anew.
    auto objects = [](const QByteArray &Bytes) {
        static const QRegularExpression size(QStringLiteral("/Size (\\d+)"));
        // The trailer's Size is one more than the highest object number, so it grows with each
        // font added. Reading the bytes as Latin-1 maps each byte to one character, and the binary
        // parts do not disturb the search.
        return size.match(QString::fromLatin1(Bytes)).captured(1).toInt();
    };
    auto document = [](int Repeats) {
        TpdfPDFLib pdf;
        pdf.SetHeader(QString());
        pdf.SetFooter(QString());
        pdf.BeginDocument(QString());
        pdf.NewPage();
        for (int i = 0; i < Repeats; ++i)
            pdf.Graphics()->CalculateHTMLText(QStringLiteral("plain <B>Café</B> ☺ 中 end"), pdfRect(10, 10, 200, 400), 1);
        pdf.Graphics()->DrawHTMLText(QStringLiteral("plain <B>Café</B> ☺ 中 end"), pdfRect(10, 10, 200, 400), false, 1, false);
        return pdf.EndDocument(false)->data();
    };
    const QByteArray once = document(1), often = document(50);
    // Measuring 50 times must leave as many objects as measuring once. A font made anew for each
    // measurement would raise the number.
    EXPECT_EQ(objects(often), objects(once));
    const QString path = Save(often, QStringLiteral("mixed.pdf"));
    EXPECT_TRUE(Tool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).contains(QStringLiteral("plain Café")));
}
