// Style sheets: the selector tokenizer, selector matching with its specificity, and the cascade
// that lays attributes, rules and the "style" attribute over the elements.
#include "SVGDocument.h"
#include "SVGSelector.h"
#include "SvgMeasure.h"
#include "SvgTestDocument.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using enum TSVGSelectorTokenType;
using enum TSVGStyleProperty;

// Shapes enter the class table with their own classes; a plain graphic element stands in for
// "rect" where the table has none yet.
class TStyleTestRect : public TSVGGraphicElement
{
    XS_SVG_ELEMENT(TStyleTestRect, etRectangle)
public:
    using TSVGGraphicElement::TSVGGraphicElement;
};

void EnsureRectClass()
{
    if (!SVGClasses(TSVGElementType::etRectangle))
        RegisterSVGElementClass(TSVGElementType::etRectangle,
                                [](TSVGDocument *o) -> TSVGElement * { return new TStyleTestRect(o); });
}

QString ErrorOf(const std::function<void()> &Action)
{
    try {
        Action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

std::string Tokens(const QString &Selector)
{
    std::string out;
    for (const TSVGSelectorToken &t : ParseSelector(Selector)) {
        if (!out.empty())
            out += ' ';
        out += QVariant::fromValue(t.TokenType).toString().toStdString() + '(' + t.Value.toStdString() + ')';
    }
    return out;
}

TSVGGraphicElement *ById(TSVGDocument &Doc, const QString &Id)
{
    TSVGElement *e = nullptr;
    if (!Doc.AllItems().TryGetValue(Id, e))
        return nullptr;
    return qobject_cast<TSVGGraphicElement *>(e);
}

TEST(SvgSelector, Tokens)
{
    const struct
    {
        const char *selector;
        const char *tokens;
    } cases[] = {
        {"div p span", "sttString(div) sttHasDescendant(p) sttHasDescendant(span)"},
        {"div > p", "sttString(div) sttHasChild(p)"},
        {"div>p", "sttString(div) sttHasChild(p)"},
        {"div + p", "sttString(div) sttHasFollower(p)"},
        {"a.c", "sttString(a) sttClassChar(c)"},
        // The blank before a class is a descendant step of its own.
        {"a .c", "sttString(a) sttHasDescendant() sttClassChar(c)"},
        {"#main .item", "sttIDHashChar(main) sttHasDescendant() sttClassChar(item)"},
        {"div.x p", "sttString(div) sttClassChar(x) sttHasDescendant(p)"},
        {"div > .c", "sttString(div) sttHasChild() sttClassChar(c)"},
        {"*", "sttUniversalChar()"},
        {"a[title^='ab']", "sttString(a) sttHasAttribute(title) sttPrefixMatch(ab)"},
        {"[ lang |= en ]", "sttHasAttribute(lang) sttDashMatch(en)"},
        {"[x]", "sttHasAttribute(x)"},
        {"[x y]", "sttHasAttribute(x y)"},
        {"p:lang(en)", "sttString(p) sttColonChar(lang) sttLanguage(en)"},
        {"  rect  ", "sttString(rect)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Tokens(QString::fromUtf8(c.selector)), c.tokens) << c.selector;

    for (const char *bad : {"[x", "[x^y]", " rect[fill "})
        EXPECT_EQ(ErrorOf([&] { ParseSelector(QString::fromUtf8(bad)); }).toStdString(),
                  "Invalid selector: " + QString::fromUtf8(bad).trimmed().toStdString());
    EXPECT_EQ(RemoveCSSComments(u"a /* b */ c"_qs), u"a  c"_qs);
}

TEST(SvgSelector, SpecificityAndMatching)
{
    EnsureRectClass();
    TSVGDocument doc;
    doc.LoadFromText(uR"(<svg xmlns='http://www.w3.org/2000/svg'>
        <g id='g1' class='outer'>
          <rect id='x' class='a b' lang='en-GB' fill='red'/>
          <rect id='next'/>
          <g id='g2'><rect id='deep' systemLanguage='de, fr'/></g>
        </g>
        <rect id='top' class='a-b'/>
        <g class='a'><g class='b'><g class='x'><g class='b'><rect id='r'/></g></g></g></g>
        <rect id='geo' x='20' style='fill:red'/>
      </svg>)"_qs);
    const struct
    {
        const char *id;
        const char *selector;
        int expected;
    } cases[] = {
        {"x", "rect", 1},
        {"g1", "rect", -1},
        {"x", ".a", 10},
        {"x", "#x", 100},
        {"x", "rect.a#x", 111},
        {"x", "*", 0},
        {"g1", "*", 0},
        {"x", "[fill]", 10},
        // An attribute is there when the markup gives it: any attribute, not one only in "style".
        {"next", "[fill]", -1},
        {"geo", "[fill]", -1},
        {"geo", "[x]", 10},
        {"geo", "[x='20']", 10},
        {"geo", "[x='2']", -1},
        {"x", "[x]", -1},
        {"next", "[class]", -1},
        {"next", "[id]", 10},
        {"x", "[class~=b]", 10},
        {"x", "[id^=x]", 10},
        {"x", "[lang|=en]", 10},
        {"top", "[class|=a]", 10},
        {"deep", "[systemLanguage=fr]", 10},
        {"x", ":lang(en)", 10},
        {"top", ":lang(en)", -1},
        // A leading "*" whose tail fails does not match.
        {"x", "*.z", -1},
        // No element is ever hovered.
        {"x", "rect:hover", -1},
        // Combinators walk the tree: the last compound is the element asked.
        {"x", "g rect", 2},
        {"deep", "g rect", 2},
        {"top", "g rect", -1},
        {"x", "g > rect", 2},
        {"deep", "#g1 > rect", -1},
        {"deep", "#g1 rect", 101},
        {"deep", ".outer g > rect", 12},
        {"g1", "g rect", -1},
        {"next", "rect + rect", 2},
        {"x", "rect + rect", -1},
        {"next", ".a + #next", 110},
        {"x", "svg .a", 11},
        {"x", "g >", -1},
        // A child step that fails at the nearest ancestor tries the higher ones.
        {"r", ".a > .b rect", 21},
        {"r", ".x > .b > rect", 21},
        {"r", ".a > .b > rect", -1},
        {"r", ".a .b .x .b rect", 41},
        {"r", ".b .b .b rect", -1},
        {"r", "svg g g g g rect", 6},
        {"r", "g g g g g rect", -1},
        {"r", ".x + rect", -1},
        // Each count stops at 9.
        {"x", ".a.a.a.a.a.a.a.a.a.a.a", 90},
    };
    for (const auto &c : cases) {
        TSVGGraphicElement *e = ById(doc, QString::fromUtf8(c.id));
        ASSERT_TRUE(e) << c.id;
        EXPECT_EQ(e->Matches(QString::fromUtf8(c.selector)), c.expected) << c.id << " " << c.selector;
    }
}

TEST(SvgCascade, OrderOfAttributesRulesAndStyle)
{
    EnsureRectClass();
    TSVGDocument doc;
    doc.LoadFromText(uR"(<svg xmlns='http://www.w3.org/2000/svg'>
        <style>
          .a { opacity: 0.5 }
          .b { opacity: 0.6; fill-rule: evenodd }
          #ruled { opacity: 0.8 }
        </style>
        <rect id='attr' opacity='0.2'/>
        <rect id='rule' opacity='0.2' class='a'/>
        <rect id='styled' opacity='0.2' class='a' style='opacity:0.7'/>
        <rect id='later' class='b a'/>
        <rect id='ruled' class='a' style='fill-rule:evenodd'/>
      </svg>)"_qs);
    const struct
    {
        const char *id;
        float opacity;
    } cases[] = {{"attr", 0.2f}, {"rule", 0.5f}, {"styled", 0.7f}, {"later", 0.6f}, {"ruled", 0.8f}};
    for (const auto &c : cases) {
        ASSERT_TRUE(ById(doc, QString::fromUtf8(c.id))) << c.id;
        EXPECT_FLOAT_EQ(ById(doc, QString::fromUtf8(c.id))->Opacity(), c.opacity) << c.id;
    }
    EXPECT_EQ(ById(doc, u"ruled"_qs)->FillRule(), TSVGFillRule::frEvenOdd);

    // Of two equally specific rules the one later in the sheet wins, whatever the element says.
    TSVGDocument swapped;
    swapped.LoadFromText(u"<svg><style>.b { opacity: 0.6 } .a { opacity: 0.5 }</style><rect id='e' class='b a'/></svg>"_qs);
    EXPECT_FLOAT_EQ(ById(swapped, u"e"_qs)->Opacity(), 0.5f);

    // A disabled rule takes no part.
    TSVGStyle *a = nullptr;
    ASSERT_TRUE(swapped.Styles().TryGetValue(u".a"_qs, a));
    a->SetEnabled(false);
    swapped.ApplyStyles();
    EXPECT_FLOAT_EQ(ById(swapped, u"e"_qs)->Opacity(), 0.6f);
    // A rule added later takes part in the next cascade.
    swapped.AddStyleRule(u"svg > #e"_qs, u"opacity: 0.3"_qs);
    swapped.ApplyStyles();
    EXPECT_FLOAT_EQ(ById(swapped, u"e"_qs)->Opacity(), 0.3f);
}

// "!important" is CSS, not part of the value: important declarations of the rules beat every
// normal one and the "style" attribute's important ones beat those; a later normal declaration
// leaves an important one. Quotes and brackets keep the ";" and "}" they hold.
TEST(SvgCascade, ImportantDeclarationsAndQuotedText)
{
    const QString square = u"width='40' height='40'"_qs;
    const struct
    {
        const char *What;
        QString Styled;
    } cases[] = {
        {"an important rule", u"<style>.c{fill:green !important}</style><rect class='c' "_qs + square + u"/>"_qs},
        {"no blank before it", u"<style>.c{fill:green!important}</style><rect class='c' "_qs + square + u"/>"_qs},
        {"over the attribute and a normal rule of the same selector",
         u"<style>.d{fill:red} .d{fill:green ! IMPORTANT}</style><rect class='d' fill='blue' "_qs + square + u"/>"_qs},
        {"in the style attribute", u"<rect style='fill:green !important' "_qs + square + u"/>"_qs},
        {"a rule's over the style attribute",
         u"<style>.c{fill:green !important}</style><rect class='c' style='fill:red' "_qs + square + u"/>"_qs},
        {"the style attribute's over a rule's",
         u"<style>.c{fill:red !important}</style><rect class='c' style='fill:green !important' "_qs + square + u"/>"_qs},
        {"by specificity among the important",
         u"<style>.c{fill:green !important} rect{fill:red !important}</style><rect class='c' "_qs + square + u"/>"_qs},
        {"a later normal one leaves it",
         u"<style>.d{fill:green !important} .d{fill:red} .e{fill:green !important; fill:red}</style>"
         u"<rect class='d e' "_qs + square + u"/>"_qs},
        {"a ';' inside a url", u"<rect style=\"fill: url('#a;b') green\" "_qs + square + u"/>"_qs},
        {"a '}' inside quotes", u"<style>.c{font-family:\"}\"; fill:green}</style><rect class='c' "_qs + square + u"/>"_qs},
    };
    auto plain = LoadSvg(u"<rect "_qs + square + u" fill='green'/>"_qs);
    for (const auto &c : cases) {
        auto styled = LoadSvg(c.Styled);
        const TSvgMeasure m = SvgMeasure(Render(*styled), Render(*plain));
        EXPECT_TRUE(m.Passed) << c.What << ": " << m.DifferingShare;
    }
    // An icon stroked by an important rule shows its stroke.
    auto icon = LoadSvg(u"<style>.i{stroke:#00897b !important}</style><path class='i' d='M10 10H90V90' fill='none' stroke-width='6'/>"_qs);
    auto stroked = LoadSvg(u"<path d='M10 10H90V90' fill='none' stroke='#00897b' stroke-width='6'/>"_qs);
    EXPECT_TRUE(SvgMeasure(Render(*icon), Render(*stroked)).Passed);
    // The set keeps the value without the mark.
    TSVGStyle set;
    set.AddStyle(u"fill: green !important; stroke: blue"_qs);
    EXPECT_EQ(set.GetStyleProp(ipFill), u"green"_qs);
    EXPECT_TRUE(set.HasImportant());
    EXPECT_EQ(set.ImportantDeclarations()->Count(), 1);
}

TEST(SvgCascade, CombinatorsPseudoClassesAndShorthands)
{
    EnsureRectClass();
    TSVGDocument doc;
    doc.LoadFromText(uR"(<svg xmlns='http://www.w3.org/2000/svg'>
        <style>
          g rect { opacity: 0.5 }
          g > rect { fill-rule: evenodd }
          rect:hover { visibility: hidden }
          rect + rect { pointer-events: none }
        </style>
        <rect id='top'/>
        <g><rect id='child'/><a><rect id='deep'/></a></g>
        <rect id='after' style='marker: url(#m); fill: inherit' visibility='hidden' display='inline'/>
      </svg>)"_qs);
    TSVGGraphicElement *top = ById(doc, u"top"_qs), *child = ById(doc, u"child"_qs), *deep = ById(doc, u"deep"_qs),
                       *after = ById(doc, u"after"_qs);
    ASSERT_TRUE(top && child && deep && after);
    EXPECT_FLOAT_EQ(top->Opacity(), 1.0f);
    EXPECT_FLOAT_EQ(child->Opacity(), 0.5f);
    EXPECT_FLOAT_EQ(deep->Opacity(), 0.5f);
    EXPECT_EQ(top->FillRule(), TSVGFillRule::frNonZero);
    EXPECT_EQ(child->FillRule(), TSVGFillRule::frEvenOdd);
    EXPECT_EQ(deep->FillRule(), TSVGFillRule::frNonZero);
    for (TSVGGraphicElement *e : {top, child, deep})
        EXPECT_TRUE(e->Visible());
    EXPECT_EQ(top->PointerEvents(), TSVGPointerEvents::peVisiblePainted);
    // "after" follows the g, not a rect; the next sibling of "top" is the g.
    EXPECT_EQ(after->PointerEvents(), TSVGPointerEvents::peVisiblePainted);

    // The marker shorthand sets all three markers; "inherit" puts fill into the inherit set;
    // hidden with display inline in one set stays hidden.
    EXPECT_EQ(after->MarkerStartURI(), u"m"_qs);
    EXPECT_EQ(after->MarkerMidURI(), u"m"_qs);
    EXPECT_EQ(after->MarkerEndURI(), u"m"_qs);
    EXPECT_TRUE(after->IsInherited(ipFill));
    EXPECT_FALSE(after->Visible());
}

TEST(SvgCascade, EachPropertyOnItsOwn)
{
    EnsureRectClass();
    TSVGDocument doc;
    doc.LoadFromText(uR"(<svg><rect id='e' style='opacity: lots; fill-rule: evenodd; pointer-events: sometimes;
        display: inherit; direction: rtl'/></svg>)"_qs);
    TSVGGraphicElement *e = ById(doc, u"e"_qs);
    ASSERT_TRUE(e);
    // A value that does not parse keeps the old one; the rest of the set applies.
    EXPECT_FLOAT_EQ(e->Opacity(), 1.0f);
    EXPECT_EQ(e->PointerEvents(), TSVGPointerEvents::peVisiblePainted);
    EXPECT_EQ(e->FillRule(), TSVGFillRule::frEvenOdd);
    EXPECT_EQ(e->Direction(), TSVGDirection::dirRightToLeft);
    EXPECT_FALSE(e->IsInherited(ipFillRule));
    EXPECT_TRUE(e->IsInherited(ipDisplay));

    // color: "none" is no colour; a colour read is written back.
    TSVGDocument colors;
    colors.LoadFromText(u"<svg><rect id='lime' color='#00ff00'/><rect id='none' color='none'/></svg>"_qs);
    EXPECT_EQ(ById(colors, u"lime"_qs)->Color(), 0xFF00FF00u);
    EXPECT_EQ(ById(colors, u"none"_qs)->Color(), 0u);
    TSVGDocument again;
    again.LoadFromText(colors.SaveToText());
    EXPECT_EQ(ById(again, u"lime"_qs)->Color(), 0xFF00FF00u);
}

TEST(SvgCascade, RuleLimit)
{
    QString sheet;
    for (int i = 0; i <= 10000; ++i)
        sheet += QStringLiteral(".c%1{opacity:1}").arg(i);
    TSVGDocument doc;
    EXPECT_EQ(ErrorOf([&] { doc.LoadFromText(u"<svg><style>"_qs + sheet + u"</style></svg>"_qs); }).toStdString(),
              "SVG document has more than 10000 style rules");
    sheet.truncate(sheet.lastIndexOf(u'.'));
    doc.LoadFromText(u"<svg><style>"_qs + sheet + u"</style></svg>"_qs);
    EXPECT_EQ(doc.Styles().Count(), 10000);
}

TEST(SvgCascade, BadSelectorFailsTheLoad)
{
    EnsureRectClass();
    TSVGDocument doc;
    EXPECT_EQ(ErrorOf([&] { doc.LoadFromText(u"<svg><style>rect[x { opacity: 1 }</style><rect/></svg>"_qs); }).toStdString(),
              "Invalid selector: rect[x");
}

} // namespace
