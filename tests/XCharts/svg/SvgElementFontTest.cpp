// The fill, stroke and font objects of graphic elements: em and ex lengths, font declarations
// through the cascade, keywords read by the value parsers, the paints and the font written back
// and as declarations, and changes made from outside reaching the subtree.
#include "SVGDocument.h"
#include "SVGPaint.h"
#include "SVGXml.h"
#include "TestSupport.h"
#include "XmlDocument.h"

#include <gtest/gtest.h>

namespace {

using enum TSVGStyleProperty;

TSVGGraphicElement *ById(TSVGDocument &Doc, const char *Id)
{
    TSVGElement *e = nullptr;
    if (!Doc.AllItems().TryGetValue(QString::fromUtf8(Id), e))
        return nullptr;
    return qobject_cast<TSVGGraphicElement *>(e);
}

TXMLNode *FindById(TXMLNode *Node, const QString &Id)
{
    if (Node->Attribute(u"id"_qs) == Id)
        return Node;
    for (int i = 0; i < Node->ChildCount(); ++i)
        if (TXMLNode *found = FindById(Node->Child(i), Id))
            return found;
    return nullptr;
}

float Factor(const TSVGGraphicElement *E, TSVGUnit Unit) { return E->GetRenderingDefaults()[size_t(Unit)]; }

TEST(SvgElementFont, EmAndExCountInTheResolvedFontSize)
{
    TSVGDocument doc;
    doc.LoadFromText(uR"(<svg font-size='20'>
        <g id='inherits'/>
        <g id='half' font-size='10'><g id='deep' x='2em' y='3ex' width='50%' height='0.5em'/></g>
        <g id='double' font-size='2em' x='1em'/>
        <g id='percent' font-size='150%' stroke-width='0.5em'/>
        <g id='points' font-size='12pt'/>
        <g id='keyword' font-size='larger'/>
      </svg>)"_qs);
    // em is the font size, ex half of it.
    EXPECT_FLOAT_EQ(Factor(&doc, TSVGUnit::suFontSize), 20);
    EXPECT_FLOAT_EQ(Factor(&doc, TSVGUnit::suFontXHeight), 10);
    EXPECT_FLOAT_EQ(Factor(&doc, TSVGUnit::suMillimeters), 96 / 25.4f);
    EXPECT_FLOAT_EQ(Factor(ById(doc, "inherits"), TSVGUnit::suFontSize), 20);
    TSVGGraphicElement *deep = ById(doc, "deep");
    ASSERT_TRUE(deep);
    EXPECT_FLOAT_EQ(deep->GetX(), 20);
    EXPECT_FLOAT_EQ(deep->GetY(), 15);
    EXPECT_FLOAT_EQ(deep->GetHeight(), 5);
    // em, percentages and the relative keywords of font-size itself count in the parent's size.
    EXPECT_FLOAT_EQ(ById(doc, "double")->ResolvedFontSize(), 40);
    EXPECT_FLOAT_EQ(ById(doc, "double")->GetX(), 40);
    EXPECT_FLOAT_EQ(ById(doc, "percent")->GetFont()->Size(), 30);
    EXPECT_FLOAT_EQ(ById(doc, "percent")->GetPen()->Thickness(), 15);
    EXPECT_FLOAT_EQ(ById(doc, "points")->GetFont()->Size(), 16);
    EXPECT_FLOAT_EQ(ById(doc, "keyword")->GetFont()->Size(), 24);
    EXPECT_FLOAT_EQ(ById(doc, "inherits")->GetFont()->Size(), 20);

    // Without a document the unit factors are the constant ones, em scaled all the same.
    TSVGGraphicElement *alone = ById(doc, "half");
    alone->SetParent(nullptr);
    EXPECT_FLOAT_EQ(Factor(alone, TSVGUnit::suFontSize), 10);
    alone->SetParent(&doc);
}

TEST(SvgElementFont, RootSizesShorthandAndRelativeWeights)
{
    // At the root em and ex count in the default size, once (not again in the size they gave).
    for (const auto &[text, size] : {std::pair("2em", 24.0f), std::pair("5ex", 30.0f), std::pair("150%", 18.0f)}) {
        TSVGDocument doc;
        doc.LoadFromText(u"<svg font-size='%1'/>"_qs.arg(QString::fromLatin1(text)));
        EXPECT_FLOAT_EQ(doc.GetFont()->Size(), size) << text;
    }

    TSVGDocument doc;
    doc.LoadFromText(uR"(<svg>
        <style>.s { font: small-caps 20px serif }</style>
        <g id='root-lighter' font-weight='lighter'/>
        <g font-weight='100'>
          <g id='lighter' font-weight='lighter'/>
          <g id='bolder' font-weight='bolder'><g id='bolder2' font-weight='bolder'/><g id='inherits'/></g>
        </g>
        <g font-weight='900' font-variant='small-caps' font-size='50'>
          <g id='short' style="font: italic bold 30px 'Noto Sans', sans-serif"/>
          <g id='attribute' font='bold 40px serif'/>
          <g id='broken' style='font: bold'/>
          <g id='sheet' class='s'/>
        </g>
      </svg>)"_qs);
    const auto weight = [&](const char *Id) { return ById(doc, Id)->GetFont()->ComputedWeight(); };
    EXPECT_EQ(weight("root-lighter"), 100);
    EXPECT_EQ(weight("lighter"), 100);
    EXPECT_EQ(weight("bolder"), 400);
    EXPECT_EQ(weight("bolder2"), 700);
    EXPECT_EQ(weight("inherits"), 400);
    // The shorthand sets what it names and puts the rest back to normal.
    TSVGFont *f = ById(doc, "short")->GetFont();
    EXPECT_FLOAT_EQ(f->Size(), 30);
    EXPECT_EQ(f->FamiliesToString(), u"'Noto Sans', sans-serif"_qs);
    EXPECT_EQ(f->Weight(), TSVGFontWeight::fwBold);
    EXPECT_TRUE(f->Style().Contains(TFontStyle::fsItalic));
    EXPECT_EQ(f->FontVariant(), TSVGFontVariant::fvNormal);
    EXPECT_EQ(ById(doc, "sheet")->GetFont()->FontVariant(), TSVGFontVariant::fvSmallCaps);
    EXPECT_FLOAT_EQ(ById(doc, "sheet")->GetFont()->Size(), 20);
    EXPECT_EQ(ById(doc, "sheet")->GetFont()->ComputedWeight(), 400);
    // No presentation attribute, and one without size and family reads as nothing.
    for (const char *id : {"attribute", "broken"}) {
        EXPECT_FLOAT_EQ(ById(doc, id)->GetFont()->Size(), 50) << id;
        EXPECT_EQ(ById(doc, id)->GetFont()->ComputedWeight(), 900) << id;
    }
}

TEST(SvgElementFont, FontDeclarationsThroughTheCascade)
{
    TSVGDocument doc;
    doc.LoadFromText(uR"(<svg>
        <style>
          .t { font-family: 'DejaVu Serif', serif; font-weight: bold; font-style: italic;
               font-variant: small-caps; text-decoration: underline }
          .u { font-weight: heavy; font-style: slanted; text-decoration: wavy; font-variant: tiny }
          .n { font-style: normal; text-decoration: none; font-weight: inherit }
        </style>
        <g id='styled' class='t'><g id='child'/><g id='unknown' class='u'/></g>
        <g id='reset' class='t n'/>
      </svg>)"_qs);
    TSVGGraphicElement *styled = ById(doc, "styled"), *child = ById(doc, "child"), *unknown = ById(doc, "unknown"),
                       *reset = ById(doc, "reset");
    ASSERT_TRUE(styled && child && unknown && reset);
    for (TSVGGraphicElement *e : {styled, child}) {
        TSVGFont *f = e->GetFont();
        EXPECT_EQ(f->FamiliesToString(), u"'DejaVu Serif', serif"_qs) << e->ID().toStdString();
        EXPECT_EQ(f->Family(), u"DejaVu Serif"_qs);
        EXPECT_EQ(f->Weight(), TSVGFontWeight::fwBold);
        EXPECT_TRUE(f->Style().Contains(TFontStyle::fsBold));
        EXPECT_TRUE(f->Style().Contains(TFontStyle::fsItalic));
        EXPECT_TRUE(f->Style().Contains(TFontStyle::fsUnderline));
        EXPECT_EQ(f->FontVariant(), TSVGFontVariant::fvSmallCaps);
    }
    EXPECT_FALSE(styled->IsInherited(ipFontWeight));
    EXPECT_TRUE(child->IsInherited(ipFontWeight));
    // Keywords the parsers do not know keep what the element had (here: from its parent).
    TSVGFont *u = unknown->GetFont();
    EXPECT_EQ(u->Weight(), TSVGFontWeight::fwBold);
    EXPECT_TRUE(u->Style().Contains(TFontStyle::fsItalic));
    EXPECT_TRUE(u->Style().Contains(TFontStyle::fsUnderline));
    EXPECT_EQ(u->FontVariant(), TSVGFontVariant::fvSmallCaps);
    EXPECT_TRUE(unknown->IsInherited(ipFontWeight));
    // A later rule of the same element overrides member by member; "inherit" sets the flag.
    TSVGFont *r = reset->GetFont();
    EXPECT_FALSE(r->Style().Contains(TFontStyle::fsItalic));
    EXPECT_FALSE(r->Style().Contains(TFontStyle::fsUnderline));
    EXPECT_EQ(r->FontVariant(), TSVGFontVariant::fvSmallCaps);
    EXPECT_TRUE(reset->IsInherited(ipFontWeight));
    EXPECT_EQ(r->Weight(), TSVGFontWeight::fwNormal);
}

TEST(SvgElementFont, KeywordsAreReadByTheValueParsers)
{
    const struct
    {
        const char *style;
        std::function<bool(const TSVGGraphicElement *)> holds;
    } cases[] = {
        // An angle without "deg" is read.
        {"glyph-orientation-horizontal: 90",
         [](auto *e) { return e->GlyphOrientationHorizontal() == TSVGGlyphOrientationHorizontal::oh90Deg; }},
        {"glyph-orientation-vertical: 180deg",
         [](auto *e) { return e->GlyphOrientationVertical() == TSVGGlyphOrientationVertical::ov180Deg; }},
        // An unknown keyword keeps the value an earlier declaration gave.
        {"direction: rtl; direction: up", [](auto *e) { return e->Direction() == TSVGDirection::dirRightToLeft; }},
        {"text-anchor: end; text-anchor: left", [](auto *e) { return e->TextAlign() == TSVGTextAlign::staTrailing; }},
        {"glyph-orientation-horizontal: 45",
         [](auto *e) { return e->GlyphOrientationHorizontal() == TSVGGlyphOrientationHorizontal::oh0Deg; }},
        {"fill-rule: evenodd; fill-rule: odd", [](auto *e) { return e->FillRule() == TSVGFillRule::frEvenOdd; }},
        {"vector-effect: non-scaling-stroke",
         [](auto *e) { return e->VectorEffect() == TSVGVectorEffect::veNonScalingStroke; }},
        {"pointer-events: none", [](auto *e) { return e->PointerEvents() == TSVGPointerEvents::peNone; }},
        {"pointer-events: sometimes",
         [](auto *e) { return e->PointerEvents() == TSVGPointerEvents::peVisiblePainted; }},
        // A cursor list ends in its keyword.
        {"cursor: url(\"hand.cur\"), pointer", [](auto *e) { return e->Cursor() == crHandPoint; }},
        {"cursor: pointer; cursor: nowhere", [](auto *e) { return e->Cursor() == crHandPoint; }},
        {"writing-mode: tb", [](auto *e) { return e->WritingMode() == TSVGWritingMode::wmTopBottom; }},
    };
    for (const auto &c : cases) {
        // The style attribute is read with later declarations winning, so each case is one rule
        // per declaration in sheet order.
        QString sheet;
        int n = 0;
        for (const QString &d : QString::fromUtf8(c.style).split(u';'))
            sheet += QStringLiteral(".c%1 { %2 }\n").arg(n++).arg(d);
        QStringList classes;
        for (int i = 0; i < n; ++i)
            classes << QStringLiteral("c%1").arg(i);
        TSVGDocument doc;
        doc.LoadFromText(u"<svg><style>"_qs + sheet + u"</style><g id='e' class='"_qs + classes.join(u' ') +
                         u"'/></svg>"_qs);
        ASSERT_TRUE(ById(doc, "e"));
        EXPECT_TRUE(c.holds(ById(doc, "e"))) << c.style;
    }
    // vector-effect "none" takes back an earlier non-scaling stroke.
    TSVGDocument doc;
    doc.LoadFromText(u"<svg><style>.a { vector-effect: none }</style><g id='e' class='a' vector-effect='non-scaling-stroke'/></svg>"_qs);
    EXPECT_EQ(ById(doc, "e")->VectorEffect(), TSVGVectorEffect::veNone);
}

TEST(SvgElementFont, PaintsOfLaterSetsWin)
{
    TSVGDocument doc;
    doc.LoadFromText(uR"(<svg>
        <style>.g { fill: url(#grad) red; stroke: url(#grad) }</style>
        <g id='own' class='g' style='fill: blue; stroke: #00ff00'/>
        <g id='server' class='g'/>
      </svg>)"_qs);
    // A plain colour after a class's paint server paints the colour.
    TSVGBrush *own = ById(doc, "own")->GetBrush();
    EXPECT_TRUE(own->URI().isEmpty());
    EXPECT_EQ(own->Kind(), TBrushKind::Solid);
    EXPECT_EQ(own->Color(), 0xFF0000FFu);
    EXPECT_TRUE(ById(doc, "own")->GetPen()->URI().isEmpty());
    EXPECT_EQ(ById(doc, "own")->GetPen()->Color(), 0xFF00FF00u);
    EXPECT_EQ(ById(doc, "server")->GetBrush()->URI(), u"grad"_qs);
}

TEST(SvgElementFont, PaintsAndFontAreWrittenAndReadBack)
{
    TSVGDocument doc;
    doc.LoadFromText(uR"(<svg>
        <g id='g' font-family="'DejaVu Sans', sans-serif" font-size='12pt' font-style='italic' font-weight='bold'
           font-variant='small-caps' text-decoration='line-through' fill='#ff0000' stroke='url(#p) blue'>
          <g id='inherits'/>
          <g id='em' font-size='2em' text-decoration='overline'/>
        </g>
      </svg>)"_qs);
    TXMLDocument xml;
    xml.LoadFromText(doc.SaveToText());
    TXMLNode *g = FindById(xml.DocumentElement(), u"g"_qs);
    TXMLNode *inherits = FindById(xml.DocumentElement(), u"inherits"_qs);
    TXMLNode *em = FindById(xml.DocumentElement(), u"em"_qs);
    ASSERT_TRUE(g && inherits && em);
    EXPECT_EQ(g->Attribute(u"font-family"_qs), u"'DejaVu Sans', sans-serif"_qs);
    EXPECT_EQ(g->Attribute(u"font-size"_qs), u"12pt"_qs);
    EXPECT_EQ(g->Attribute(u"font-style"_qs), u"italic"_qs);
    EXPECT_EQ(g->Attribute(u"font-weight"_qs), u"bold"_qs);
    EXPECT_EQ(g->Attribute(u"font-variant"_qs), u"small-caps"_qs);
    EXPECT_EQ(g->Attribute(u"text-decoration"_qs), u"line-through"_qs);
    EXPECT_EQ(g->Attribute(u"stroke"_qs), u"url(#p) blue"_qs);
    // What a child inherits is left to its parent; relative sizes are written in pixels.
    for (const char *name : {"font-family", "font-size", "font-weight", "text-decoration", "fill", "stroke"})
        EXPECT_FALSE(inherits->HasAttribute(QString::fromUtf8(name))) << name;
    EXPECT_EQ(em->Attribute(u"font-size"_qs), u"32"_qs);
    EXPECT_EQ(em->Attribute(u"text-decoration"_qs), u"overline"_qs);

    TSVGDocument again;
    again.LoadFromText(doc.SaveToText());
    EXPECT_EQ(again.SaveToText().toStdString(), doc.SaveToText().toStdString());
    for (const char *id : {"g", "inherits", "em"}) {
        TSVGFont *a = ById(doc, id)->GetFont(), *b = ById(again, id)->GetFont();
        EXPECT_EQ(b->FamiliesToString(), a->FamiliesToString()) << id;
        EXPECT_FLOAT_EQ(b->Size(), a->Size()) << id;
        EXPECT_EQ(b->Style(), a->Style()) << id;
        EXPECT_EQ(b->ExtendStyles(), a->ExtendStyles()) << id;
        EXPECT_EQ(b->Weight(), a->Weight()) << id;
        EXPECT_EQ(b->FontVariant(), a->FontVariant()) << id;
    }

    // With fill preferred, a red fill goes into "style", after what is there.
    TSVGDocument preferred;
    // The root's preferred set holds what the "style" attribute read last named.
    preferred.LoadFromText(u"<svg><g id='red' fill='red' fill-rule='evenodd'/><g style='fill-rule:evenodd; fill:blue'/></svg>"_qs);
    TXMLDocument written;
    written.LoadFromText(preferred.SaveToText());
    TXMLNode *red = FindById(written.DocumentElement(), u"red"_qs);
    ASSERT_TRUE(red);
    EXPECT_EQ(red->Attribute(u"style"_qs), u"fill-rule:evenodd; fill:red"_qs);
    EXPECT_FALSE(red->HasAttribute(u"fill"_qs));
}

TEST(SvgElementFont, OwnValuesAsDeclarations)
{
    TSVGDocument doc;
    doc.LoadFromText(uR"(<svg>
        <g id='g' fill='url(#grad)' stroke='none' stroke-width='10%' stroke-linecap='square'
           stroke-dasharray='4 2' stroke-opacity='0.5' font-size='14.4' font-style='italic' text-decoration='blink'
           fill-rule='evenodd' opacity='0.25'>
          <g id='child' font-size='24' fill='#00ff00'/>
        </g>
      </svg>)"_qs);
    TSVGStyle style;
    ById(doc, "g")->AssignToStyle(&style);
    const struct
    {
        TSVGStyleProperty property;
        const char *text;
    } expected[] = {
        {ipFill, "url(#grad)"},       {ipStroke, "none"},          {ipStrokeWidth, "10%"},
        {ipStrokeLinecap, "square"},  {ipStrokeDasharray, "4,2"},  {ipStrokeOpacity, "0.5"},
        {ipFontSize, "large"},        {ipFontStyle, "italic"},     {ipTextDecoration, "blink"},
        {ipFillRule, "evenodd"},      {ipOpacity, "0.25"},         {ipFontFamily, ""},
    };
    for (const auto &e : expected)
        EXPECT_EQ(style.GetStyleProp(e.property).toStdString(), e.text) << int(e.property);
    // Inherited members are left out; a size 1.2 times the parent's is "larger".
    TSVGStyle childStyle;
    ById(doc, "child")->AssignToStyle(&childStyle);
    EXPECT_TRUE(childStyle.GetStyleProp(ipStroke).isEmpty());
    EXPECT_TRUE(childStyle.GetStyleProp(ipFontStyle).isEmpty());
    EXPECT_EQ(childStyle.GetStyleProp(ipFill), AlphaColorToText(0xFF00FF00));
    EXPECT_EQ(childStyle.GetStyleProp(ipFontSize), u"24"_qs);

    // Attribute-value selectors read these texts.
    TSVGDocument selected;
    selected.LoadFromText(u"<svg><style>[stroke=none] { opacity: 0.5 }</style><g id='a' stroke='none'/><g id='b' stroke='red'/></svg>"_qs);
    EXPECT_FLOAT_EQ(ById(selected, "a")->Opacity(), 0.5f);
    EXPECT_FLOAT_EQ(ById(selected, "b")->Opacity(), 1.0f);
}

TEST(SvgElementFont, ChangesFromOutsideReachTheSubtree)
{
    TSVGDocument doc;
    doc.LoadFromText(u"<svg><g id='parent' font-size='10' fill='red'><g id='child' x='1em'/></g></svg>"_qs);
    TSVGGraphicElement *parent = ById(doc, "parent"), *child = ById(doc, "child");
    ASSERT_TRUE(parent && child);
    EXPECT_FLOAT_EQ(child->GetFont()->Size(), 10);
    int changes = 0;
    doc.OnChange = [&](TSVGElement *) { ++changes; };
    // Resolving a font or a paint is no change.
    child->GetFont();
    child->GetBrush();
    child->GetPen();
    EXPECT_EQ(changes, 0);

    parent->GetFont()->SetSize(30);
    EXPECT_GT(changes, 0);
    EXPECT_FLOAT_EQ(child->GetFont()->Size(), 30);
    EXPECT_FLOAT_EQ(Factor(child, TSVGUnit::suFontSize), 30);

    // The published objects: by name, copied into the own object, streamed with the element.
    TSVGFont font;
    font.SetSize(8);
    parent->setProperty("Font", QVariant::fromValue(static_cast<TSVGFont *>(&font)));
    EXPECT_FLOAT_EQ(child->GetFont()->Size(), 8);
    TSVGBrush blue;
    blue.SetColor(0xFF0000FF);
    parent->SetBrush(&blue);
    EXPECT_EQ(child->GetBrush()->Color(), 0xFF0000FFu);
    EXPECT_EQ(parent->property("Pen").value<TSVGPen *>(), parent->GetPen());

    // A copy takes the resolved paints and font as its own.
    std::unique_ptr<TSVGElement> copy(child->Clone(nullptr));
    auto *g = qobject_cast<TSVGGraphicElement *>(copy.get());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetBrush()->Color(), 0xFF0000FFu);
    EXPECT_FLOAT_EQ(g->GetFont()->Size(), 8);

    // Clear gives the element its default paints and font back.
    parent->Clear();
    EXPECT_EQ(parent->GetBrush()->Kind(), TBrushKind::Solid);
    EXPECT_EQ(parent->GetBrush()->Color(), 0xFF000000u);
    EXPECT_FLOAT_EQ(parent->GetFont()->Size(), TFont::DefaultSize);
}

// An element that declares no font reads its parent's; what it reads follows the parent's
// changes and its moves, also once the parent it read is gone.
TEST(SvgElementFont, AnElementWithoutAFontReadsWhatItsParentResolvesTo)
{
    TSVGDocument doc;
    doc.LoadFromText(uR"(<svg><g id='a' font-size='10' font-style='italic'><text id='t'>x<tspan id='s'>y</tspan></text></g>
        <g id='b' font-family='serif' font-weight='bold' font-size='14'/><g id='c' font-weight='bold'/></svg>)"_qs);
    TSVGGraphicElement *a = ById(doc, "a"), *b = ById(doc, "b"), *c = ById(doc, "c"), *t = ById(doc, "t"),
                       *s = ById(doc, "s");
    ASSERT_TRUE(a && b && c && t && s);
    EXPECT_FLOAT_EQ(s->ResolvedFont().Size(), 10);
    EXPECT_TRUE(s->ResolvedFont().Style().Contains(TFontStyle::fsItalic));
    a->GetFont()->SetSize(30);
    EXPECT_FLOAT_EQ(s->ResolvedFont().Size(), 30);

    const auto move = [t](TSVGElement *To) {
        t->Parent()->Items().Extract(t);
        To->AddOwnedChild(t);
    };
    move(b);
    EXPECT_FLOAT_EQ(s->ResolvedFont().Size(), 14);
    EXPECT_EQ(s->ResolvedFont().ComputedWeight(), 700);
    EXPECT_EQ(s->ResolvedFont().Family(), SVGGenericFont(TSVGGenericFontFamily::gffSerif));
    EXPECT_FALSE(s->ResolvedFont().Style().Contains(TFontStyle::fsItalic));
    doc.Items().Remove(a);
    b->GetFont()->SetSize(16);
    EXPECT_FLOAT_EQ(s->ResolvedFont().Size(), 16);
    // A parent font whose bold does not follow its weight is resolved as an own font would be.
    c->GetFont()->SetStyle(TFontStyles());
    move(c);
    EXPECT_EQ(s->ResolvedFont().ComputedWeight(), 700);
    EXPECT_TRUE(s->ResolvedFont().Style().Contains(TFontStyle::fsBold));
    EXPECT_EQ(s->ResolvedFont().Style(), s->GetFont()->Style());
    // The defaults without any ancestor's font, and nothing written back for them.
    move(&doc);
    EXPECT_FLOAT_EQ(s->ResolvedFont().Size(), TFont::DefaultSize);
    const QString text = doc.SaveToText();
    const qsizetype from = text.indexOf(u"<text"_qs);
    ASSERT_GE(from, 0);
    EXPECT_FALSE(text.mid(from, text.indexOf(u"</text>"_qs) - from).contains(u"font"_qs)) << text.toStdString();
}

} // namespace
