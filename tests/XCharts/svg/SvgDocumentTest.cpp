// The SVG document: loading roads, events, ids, the child-type rule, conditions and hostile input.
#include "SVGDocument.h"
#include "SVGKeptElements.h"
#include "TestSupport.h"
#include "XmlDocument.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Shapes enter the class table with their own classes; a plain graphic element stands in for
// "rect" where the table has none yet.
class TTestRect : public TSVGGraphicElement
{
    XS_SVG_ELEMENT(TTestRect, etRectangle)
public:
    using TSVGGraphicElement::TSVGGraphicElement;
};

void EnsureRectClass()
{
    if (!SVGClasses(TSVGElementType::etRectangle))
        RegisterSVGElementClass(TSVGElementType::etRectangle, [](TSVGDocument *o) -> TSVGElement * { return new TTestRect(o); });
}

// Gives the message of the Exception thrown by the action, or a fixed text if it throws none.
// Other exception types are not caught and fail the test.
QString ErrorOf(const std::function<void()> &Action)
{
    try {
        Action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

// A failed ASSERT_TRUE returns from this helper alone; the calling test is marked as failed but
// runs on. The file is closed on return, so the caller can load it straight away.
void WriteFile(const QString &Path, const QByteArray &Bytes)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
}

// Clears bit 0 of the default options, which is opExceptInvalidXML, so that a load stops at an
// element it has no class for.
TSVGOptions WithoutInvalidXML() { return SVGOptionsOf(SVGDefaultOptions & ~1u); }

// The handlers write to one list, so the joined text shows the nesting: Parsing goes from parent
// to child, Parsed from child to parent, and Change comes after Loaded.
TEST(SvgDocument, LoadFiresItsEventsInOrderAndNumbersIds)
{
    EnsureRectClass();
    TSVGDocument doc;
    QStringList events;
    // Starts as the document, so that finding null later proves the handler ran and was given no
    // sender.
    TSVGElement *changeSender = &doc;
    doc.OnLoading = [&](TSVGDocument *) { events << u"Loading"_qs; };
    doc.OnParsingNode = [&](TSVGElement *, TXMLNode *n) { events << u"Parsing "_qs + n->LocalName(); };
    doc.OnParsedNode = [&](TSVGDocument *, TSVGElement *e) { events << u"Parsed "_qs + e->SVGTypeName(); };
    doc.OnLoaded = [&](TSVGDocument *) { events << u"Loaded"_qs; };
    doc.OnChange = [&](TSVGElement *s) {
        events << u"Change"_qs;
        changeSender = s;
    };
    doc.LoadFromText(u"<svg xmlns='http://www.w3.org/2000/svg'><rect width='5' height='5'/></svg>"_qs);
    EXPECT_EQ(events.join(u'|').toStdString(), "Loading|Parsing svg|Parsing rect|Parsed rect|Parsed svg|Loaded|Change");
    EXPECT_EQ(changeSender, nullptr);
    ASSERT_EQ(doc.Count(), 1);
    // The element has no id in the text, so it gets a numbered one.
    EXPECT_EQ(doc.Item(0)->ID().toStdString(), "ID#0");
    EXPECT_EQ(doc.Item(0)->Parent(), &doc);
}

TEST(SvgDocument, StructuralErrorsHaveTheirTexts)
{
    TSVGDocument doc;
    // Blanks alone count as no document, whereas the next text is well-formed XML with the wrong
    // root and gets another message.
    EXPECT_EQ(ErrorOf([&] { doc.LoadFromText(u"  "_qs); }).toStdString(), "Empty XML document");
    EXPECT_EQ(ErrorOf([&] { doc.LoadFromText(u"<html><body/></html>"_qs); }).toStdString(), "Not a valid SVG");

    // Under the default options a filter is kept; without opExceptInvalidXML it fails the load.
    doc.LoadFromText(u"<svg><g id='a'/><filter id='f'><feGaussianBlur/></filter></svg>"_qs);
    ASSERT_EQ(doc.Count(), 2);
    auto *kept = qobject_cast<TSVGPlaceholder *>(doc.Item(1));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetSVGType(), TSVGElementType::etFilter);
    // The placeholder keeps the source of the element, children included.
    EXPECT_TRUE(kept->XML().contains(u"<feGaussianBlur/>"_qs));

    doc.SetOptions(WithoutInvalidXML());
    EXPECT_EQ(ErrorOf([&] { doc.LoadFromText(u"<svg><g id='a'/><filter/></svg>"_qs); }).toStdString(),
              "Unknown SVG element <ntElement> in document: filter");
    // What was read before the error stays.
    ASSERT_EQ(doc.Count(), 1);
    EXPECT_EQ(doc.Item(0)->ID().toStdString(), "a");

    // A malformed text leaves the document as it was.
    EXPECT_TRUE(ErrorOf([&] { doc.LoadFromText(u"<svg><g></svg>"_qs); }).startsWith(u"XML error in line 1, column "_qs));
    // The element left from the failed load above is still there: a text is parsed in full before
    // the old tree is given up, while an unknown element is met just when the new tree is being
    // built.
    EXPECT_EQ(doc.Count(), 1);

    // A prefixed element is found by its local name; an undeclared xlink prefix reads.
    doc.SetOptions(SVGOptionsOf(SVGDefaultOptions));
    doc.LoadFromText(u"<s:svg xmlns:s='http://www.w3.org/2000/svg'><s:use xlink:href='#a'/><s:foo/></s:svg>"_qs);
    // The use alone is counted. Under the default options an element of an unknown name is passed
    // over, whereas a known one such as filter was kept above.
    ASSERT_EQ(doc.Count(), 1);
    // The reference is stored without its leading number sign.
    EXPECT_EQ(qobject_cast<TSVGUse *>(doc.Item(0))->Reference().toStdString(), "a");
}

TEST(SvgDocument, ChildTypeRuleAndParents)
{
    TSVGDocument doc;
    auto *use = new TSVGUse(&doc);
    // The parent takes over the element and frees it later, so the raw pointers here need no
    // delete.
    doc.AddOwnedChild(use);
    auto *desc = new TSVGMetadata(&doc);
    use->AddOwnedChild(desc);
    // The test keeps ownership, because a refused Add must not take the group over.
    std::unique_ptr<TSVGGroup> group(new TSVGGroup(&doc));
    EXPECT_EQ(ErrorOf([&] { use->Items().Add(group.get()); }).toStdString(),
              "SVG element <use> does not allow children of <g> element type");
    // The refusal has changed neither side: the use still holds its one child, and the group has
    // no parent.
    ASSERT_EQ(use->Count(), 1);
    EXPECT_EQ(use->Item(0), desc);
    EXPECT_EQ(group->Parent(), nullptr);

    std::unique_ptr<TSVGElement> path(NewSVGElement(TSVGElementType::etPath, &doc));
    ASSERT_TRUE(path);
    EXPECT_EQ(ErrorOf([&] { use->Items().Add(path.get()); }).toStdString(),
              "SVG element <use> does not allow children of <path> element type");
    EXPECT_EQ(use->Count(), 1);

    EXPECT_EQ(ErrorOf([&] { group->SetParent(group.get()); }).toStdString(), "An svg element cannot have itself as its parent");

    // A child removed is freed, one extracted is kept and loses its parent.
    auto *g1 = new TSVGGroup(&doc);
    auto *g2 = new TSVGGroup(&doc);
    doc.AddOwnedChild(g1);
    doc.AddOwnedChild(g2);
    // Each relation is asked in both directions, so an answer that is the same for any pair would
    // be noticed.
    EXPECT_TRUE(g2->HasPreceding(g1));
    EXPECT_FALSE(g1->HasPreceding(g2));
    EXPECT_TRUE(g1->HasFollowing(g2));
    EXPECT_FALSE(g2->HasFollowing(g1));
    EXPECT_TRUE(g1->HasPreceding(&doc) == false && doc.HasPreceding(g1));
    QStringList removed;
    doc.OnRemoveElement = [&](TSVGElement *parent, TSVGElement *item) { removed << parent->SVGTypeName() + u' ' + item->ID(); };
    // Copied first, since Remove frees g1 and its pointer must not be used afterwards.
    const QString g1Id = g1->ID();
    doc.Items().Remove(g1);
    EXPECT_EQ(removed.join(u'|'), u"svg "_qs + g1Id);
    EXPECT_FALSE(doc.AllItems().ContainsKey(g1Id));
    doc.Items().Extract(g2);
    EXPECT_EQ(g2->Parent(), nullptr);
    // Extract gave the element back to the test, which now has to free it.
    delete g2;
}

TEST(SvgDocument, IdsAreNumberedAndMadeUnique)
{
    TSVGDocument doc;
    for (int i = 0; i < 5; ++i)
        doc.AddOwnedChild(new TSVGGroup(&doc));
    auto *taken = new TSVGGroup(&doc);
    // The number is the count of ids in the document when the element is made: five groups hold
    // ID#0 to ID#4, so this one is ID#5 even before it is added.
    EXPECT_EQ(taken->ID().toStdString(), "ID#5");
    doc.AddOwnedChild(taken);
    doc.Items().Remove(doc.Item(0));
    auto *next = new TSVGGroup(&doc); // five ids again: ID#5 is taken
    doc.AddOwnedChild(next);
    // A number that is taken is not skipped to the next free one; the name gets a suffix instead.
    EXPECT_EQ(next->ID().toStdString(), "ID#5 Copy");
    next->SetID(u"x"_qs);
    // Renaming must drop the old key, or a lookup would still find the element under a name it no
    // longer has.
    EXPECT_FALSE(doc.AllItems().ContainsKey(u"ID#5 Copy"_qs));

    TSVGDocument unique;
    // With this option a second use of an id is refused instead of being given a suffix.
    unique.SetOptions(unique.GetOptions().Include(TSVGOption::opUseUniqueID));
    auto *a = new TSVGGroup(&unique);
    unique.AddOwnedChild(a);
    a->SetID(u"a"_qs);
    auto *b = new TSVGGroup(&unique);
    unique.AddOwnedChild(b);
    // Kept for comparison: a refused id must leave the element with the one it had.
    const QString before = b->ID();
    EXPECT_EQ(ErrorOf([&] { b->SetID(u"a"_qs); }).toStdString(), "Duplicates not allowed");
    EXPECT_EQ(b->ID(), before);

    // Loading the same ids again into one document leaves one entry per element.
    TSVGDocument twice;
    const QString text = u"<svg><g id='a'><g id='b'/></g><g/></svg>"_qs;
    twice.LoadFromText(text);
    twice.LoadFromText(text);
    // The ids a and b and the numbered one make three. A higher count would mean that entries of
    // the first load were left behind.
    EXPECT_EQ(twice.AllItems().Count(), 3);
    EXPECT_TRUE(twice.AllItems().ContainsKey(u"a"_qs));
}

// A nested svg is a document of its own. Its id stands in the table of the outer document, while
// the ids below it are found through the inner one alone.
TEST(SvgDocument, NestedSvgHoldsItsOwnIds)
{
    TSVGDocument doc;
    doc.LoadFromText(u"<svg><svg id='inner'><g id='deep'/></svg></svg>"_qs);
    ASSERT_EQ(doc.Count(), 1);
    auto *inner = qobject_cast<TSVGDocument *>(doc.Item(0));
    ASSERT_TRUE(inner);
    EXPECT_TRUE(doc.AllItems().ContainsKey(u"inner"_qs));
    EXPECT_FALSE(doc.AllItems().ContainsKey(u"deep"_qs));
    EXPECT_TRUE(inner->AllItems().ContainsKey(u"deep"_qs));
    // The inner document works with the options of the one around it.
    EXPECT_EQ(inner->GetOptions(), doc.GetOptions());
}

TEST(SvgDocument, ConditionsAndLanguages)
{
    TSVGDocument doc;
    doc.SetOptions(SVGOptionsOf(SVGDefaultOptions).Exclude(TSVGOption::opContainLanguage));
    doc.SetPreferredLanguage(u"de-DE,en-GB"_qs);
    // The preferred en-GB answers for plain en, but not for en-US below; an empty language matches
    // nothing.
    EXPECT_TRUE(doc.SupportsLanguage(u"en"_qs));
    EXPECT_FALSE(doc.SupportsLanguage(u"fr"_qs));
    EXPECT_FALSE(doc.SupportsLanguage(QString()));
    EXPECT_FALSE(doc.SupportsLanguage(u"en-US"_qs));
    EXPECT_TRUE(doc.SupportsFeature(u"http://www.w3.org/TR/SVG11/feature#Shape"_qs));
    // The feature must be given as its full address; the last part of it is not enough.
    EXPECT_FALSE(doc.SupportsFeature(u"Shape"_qs));

    doc.LoadFromText(uR"(<svg>
        <g id='ext' requiredExtensions='http://example.org/x'/>
        <g id='emptyFeatures' requiredFeatures=''/>
        <g id='plain'/>
        <g id='langs' lang='fr' systemLanguage='de, en'/>
        <g id='noLang' systemLanguage='fr'/>
    </svg>)"_qs);
    // An id that is not in the table answers false, the same as an element that must not be
    // rendered.
    const auto renderable = [&](const char *id) {
        TSVGElement *e = nullptr;
        doc.AllItems().TryGetValue(QString::fromLatin1(id), e);
        return e && e->IsRenderable();
    };
    EXPECT_FALSE(renderable("ext"));
    // An attribute that is present but empty rules the element out, unlike a missing one, as the
    // plain group shows.
    EXPECT_FALSE(renderable("emptyFeatures"));
    EXPECT_TRUE(renderable("plain"));
    // One entry of systemLanguage that matches the preferred languages is enough. The element's
    // own lang of fr plays no part in this.
    EXPECT_TRUE(renderable("langs"));
    EXPECT_FALSE(renderable("noLang"));

    TSVGElement *langs = nullptr;
    doc.AllItems().TryGetValue(u"langs"_qs, langs);
    // The element's own list is separated by blanks here, and its en-GB answers for en in the same
    // way.
    langs->SetLanguage(u"en-GB fr"_qs);
    EXPECT_TRUE(langs->HasLanguage(u"en"_qs));
    langs->SetLanguage(u"fr"_qs);
    EXPECT_FALSE(langs->HasLanguage(u"en"_qs));

    // OnShouldDraw has the last word.
    doc.OnShouldDraw = [](TSVGElement *, bool &DoDraw) { DoDraw = false; };
    EXPECT_FALSE(doc.Item(0)->IsRendered());
}

TEST(SvgDocument, ValuesOfANewDocumentAndViewGeometry)
{
    TSVGDocument doc;
    EXPECT_EQ(doc.DPI(), 96);
    EXPECT_EQ(doc.FormatStr().toStdString(), "0.###");
    EXPECT_EQ(SVGOptionsBits(doc.GetOptions()), 731u);
    EXPECT_FLOAT_EQ(doc.GetWidth(), 100);
    EXPECT_FLOAT_EQ(doc.GetHeight(), 100);
    // At 96 dots per inch a point is 96 / 72, about 1.333 pixels, and an inch is 96.
    EXPECT_FLOAT_EQ(doc.UnitFactors()[size_t(TSVGUnit::suPoints)], 96.0f / 72);
    EXPECT_FLOAT_EQ(doc.UnitFactors()[size_t(TSVGUnit::suInches)], 96);
    // 5 is below the lowest value allowed and is raised to 10. The unit factors follow at once: a
    // millimetre is now 10 / 25.4, about 0.394 pixels.
    doc.SetDPI(5);
    EXPECT_EQ(doc.DPI(), 10);
    EXPECT_FLOAT_EQ(doc.UnitFactors()[size_t(TSVGUnit::suMillimeters)], 10 / 25.4f);

    doc.LoadFromText(u"<svg viewBox='0 0 200 100'><g/></svg>"_qs);
    // A view box of 200 x 100 shown in 400 x 200 is scaled by 2, so the screen point (100, 50) is
    // (50, 25) in the document.
    const TPointF local = doc.Item(0)->ScreenToLocal(TPointF(100, 50), TRectF(0, 0, 400, 200));
    EXPECT_DOUBLE_EQ(local.x(), 50);
    EXPECT_DOUBLE_EQ(local.y(), 25);

    // FitToRect maps the target onto the rectangle, each axis on its own.
    const TMatrix m = doc.FitToRect(TRectF(0, 0, 100, 100), TRectF(10, 10, 50, 25));
    // The target is 50 x 25 at (10, 10), so x is scaled by 2 and y by 4. Its far corner (60, 35)
    // lands on (50 x 2, 25 x 4), which is (100, 100).
    EXPECT_EQ(m.map(TPointF(10, 10)), TPointF(0, 0));
    EXPECT_EQ(m.map(TPointF(60, 35)), TPointF(100, 100));
}

TEST(SvgDocument, PresentationDefaultsAndInheritance)
{
    TSVGDocument doc;
    auto *group = new TSVGGroup(&doc);
    doc.AddOwnedChild(group);
    auto *child = new TSVGGroup(&doc);
    group->AddOwnedChild(child);

    // The set is compared as one number, so a property that joins or leaves those a new element
    // inherits fails here.
    EXPECT_EQ(SVGStylePropertiesToBits(child->Inherits()), 0x0077FF33FFF1C7F1ull);
    EXPECT_EQ(child->FillRule(), TSVGFillRule::frNonZero);
    EXPECT_FLOAT_EQ(child->Opacity(), 1);
    EXPECT_TRUE(child->Visible());
    EXPECT_EQ(child->PointerEvents(), TSVGPointerEvents::peVisiblePainted);

    group->SetFillRule(TSVGFillRule::frEvenOdd);
    EXPECT_EQ(child->FillRule(), TSVGFillRule::frEvenOdd);
    // Setting a value makes it the child's own, even one equal to the default, so the group's
    // evenodd no longer reaches it.
    child->SetFillRule(TSVGFillRule::frNonZero);
    EXPECT_EQ(child->FillRule(), TSVGFillRule::frNonZero);
    EXPECT_FALSE(child->IsInherited(TSVGStyleProperty::ipFillRule));

    int changes = 0;
    doc.OnChange = [&](TSVGElement *) { ++changes; };
    // 1.5 is cut to 1, the value the child already has, so no change is reported. The -2 below
    // becomes 0, which does differ and counts as one change.
    child->SetOpacity(1.5f);
    EXPECT_FLOAT_EQ(child->Opacity(), 1);
    EXPECT_EQ(changes, 0);
    child->SetOpacity(-2);
    EXPECT_FLOAT_EQ(child->Opacity(), 0);
    EXPECT_EQ(changes, 1);

    // visibility passes down unless an element has its own; display is the element's own unless
    // inherited, and hides the element whatever its visibility.
    group->SetVisible(false);
    EXPECT_FALSE(child->Visible());
    EXPECT_FALSE(child->VisibilityShown());
    // Display is not inherited by default, so hiding the group leaves the child's own display on.
    EXPECT_TRUE(child->Displayed());
    TSVGStyleProperties inherits = child->Inherits();
    // Once display is inherited too, the child takes that of the group, which SetVisible(false)
    // has switched off along with its visibility.
    child->SetInherits(inherits.Include(TSVGStyleProperty::ipDisplay));
    EXPECT_FALSE(child->Displayed());
    // Gives the child values of its own, so it shows although the group is still hidden.
    child->SetVisible(true);
    EXPECT_TRUE(child->Visible());
    EXPECT_FALSE(child->IsInherited(TSVGStyleProperty::ipVisibility));
    child->SetDisplayed(false);
    EXPECT_FALSE(child->Visible());
    EXPECT_TRUE(child->VisibilityShown());
    child->SetDisplayed(true);
    group->SetVisible(true);

    // Opacities multiply along the ancestors, an inherited one counted once.
    child->SetOpacity(0.5f);
    group->SetOpacity(0.5f);
    // Each has its own 0.5, and 0.5 x 0.5 is 0.25.
    EXPECT_FLOAT_EQ(child->GetAbsoluteOpacity(), 0.25f);
    inherits = child->Inherits();
    child->SetInherits(inherits.Include(TSVGStyleProperty::ipOpacity));
    EXPECT_FLOAT_EQ(child->Opacity(), 0.5f);
    // The child's 0.5 is now the group's value seen through inheritance. Multiplying it again
    // would give 0.25.
    EXPECT_FLOAT_EQ(child->GetAbsoluteOpacity(), 0.5f);
}

TEST(SvgDocument, StyleSheetRulesAndDeclarations)
{
    TSVGDocument doc;
    int added = 0;
    doc.OnAddStyle = [&](TSVGDocument *, TSVGStyle *) { ++added; };
    doc.LoadFromText(uR"(<svg><style>.a, .b { fill: red } /* c */ rect{stroke:blue}</style>
        <style><![CDATA[.a { stroke: green }]]></style><g style='fill:red; stroke : blue ;' x='1'/></svg>)"_qs);
    // The selectors .a, .b and rect make three. The second style block adds to the .a already
    // there instead of making a fourth.
    EXPECT_EQ(doc.Styles().Count(), 3);
    EXPECT_EQ(added, 3);
    TSVGStyle *a = nullptr;
    ASSERT_TRUE(doc.Styles().TryGetValue(u".a"_qs, a));
    EXPECT_EQ(a->GetStyleProp(TSVGStyleProperty::ipFill).toStdString(), "red");
    EXPECT_EQ(a->GetStyleProp(TSVGStyleProperty::ipStroke).toStdString(), "green");

    auto *g = qobject_cast<TSVGGraphicElement *>(doc.Item(0));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Style()->GetStyleProp(TSVGStyleProperty::ipStroke).toStdString(), "blue");
    QString x;
    // A name that is not a style property is kept in the element's style as well, and can be read
    // by its name.
    EXPECT_TRUE(g->Style()->TryGetStyleValue(u"x"_qs, x));
    EXPECT_EQ(x.toStdString(), "1");

    // AddStyle returns the set of properties it met. Blanks around names and values are dropped,
    // and a name it does not know is reported as ipNone.
    EXPECT_EQ(SVGStylePropertiesToBits(TSVGStyle().AddStyle(u"fill:red; stroke : blue ;"_qs)),
              SVGStylePropertiesToBits({TSVGStyleProperty::ipFill, TSVGStyleProperty::ipStroke}));
    EXPECT_EQ(SVGStylePropertiesToBits(TSVGStyle().AddStyle(u"foo:1"_qs)), SVGStylePropertiesToBits({TSVGStyleProperty::ipNone}));
    TSVGStyle style;
    // The repeated fill counts once and its last value wins; foo accounts for ipNone, and the
    // piece without a colon adds no further property.
    EXPECT_EQ(SVGStylePropertiesToBits(style.AddStyle(u"fill:red;fill:blue; foo:1; bad"_qs)),
              SVGStylePropertiesToBits({TSVGStyleProperty::ipFill, TSVGStyleProperty::ipNone}));
    EXPECT_EQ(style.GetStyleProp(TSVGStyleProperty::ipFill).toStdString(), "blue");
    // Names are case-sensitive, so Fill does not set the fill. SetStyle also replaces the old
    // content, which is why the earlier blue is gone.
    style.SetStyle(u"Fill:red"_qs);
    EXPECT_EQ(style.GetStyleProp(TSVGStyleProperty::ipFill), QString());
    style.SetStyleProp(TSVGStyleProperty::ipStroke, u"green"_qs);
    EXPECT_EQ(style.GetStyleProp(TSVGStyleProperty::ipStroke).toStdString(), "green");
    TSVGStyle copy;
    copy.Assign(&style);
    EXPECT_EQ(copy.GetStyleProp(TSVGStyleProperty::ipStroke).toStdString(), "green");
    // A value set by name and one read by property reach the same entry.
    copy.SetStyleValue(u"opacity"_qs, u"0.5"_qs);
    EXPECT_EQ(copy.GetStyleProp(TSVGStyleProperty::ipOpacity).toStdString(), "0.5");
    // An empty text leaves the style with no values.
    copy.SetStyle(QString());
    EXPECT_EQ(copy.GetStyleProp(TSVGStyleProperty::ipStroke), QString());
    style.SetName(u".a"_qs);
    style.SetStyle(u"fill:red"_qs);
    // This form puts an equals sign where a style sheet has a colon.
    EXPECT_EQ(style.ToString().toStdString(), ".a { fill=red }");
}

TEST(SvgDocument, KeptElementsAndLinks)
{
    TSVGDocument doc;
    doc.LoadFromText(uR"(<svg xmlns:xlink='http://www.w3.org/1999/xlink'><metadata><rdf a='1'><b/></rdf></metadata>
        <script>alert(1)</script><a xlink:href='#target'><g id='target'/></a></svg>)"_qs);
    ASSERT_EQ(doc.Count(), 3);
    auto *meta = qobject_cast<TSVGMetadata *>(doc.Item(0));
    ASSERT_TRUE(meta);
    // The content comes back written afresh, with double quotes in place of the single ones of the
    // source.
    EXPECT_EQ(meta->XML().toStdString(), "<metadata><rdf a=\"1\"><b/></rdf></metadata>");
    EXPECT_TRUE(qobject_cast<TSVGScript *>(doc.Item(1)));
    auto *link = qobject_cast<TSVGALinkElement *>(doc.Item(2));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->Reference().toStdString(), "target");
    EXPECT_EQ(link->Cursor(), -21);
    // What stands inside a link is read as real child elements, not kept as text like the
    // metadata.
    EXPECT_EQ(link->Count(), 1);
}

TEST(SvgDocument, OwnTextAndCallersTreeLoadAlike)
{
    // Read from its own text, the document frees each part of the tree once read; a tree the
    // caller hands over stays whole, and both roads give the same document.
    const QString text = uR"(<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'
        width='100' height='50'><title>T</title><style>.k{fill:red}</style><metadata><m a='1'><b/></m></metadata>
        <defs><g id='u'><path d='M0 0H5'/></g></defs><g class='k' transform='translate(1 2)'><desc>D</desc>
        <text x='1' y='9'>a <tspan dy='2'>b</tspan> c</text><use xlink:href='#u' x='3'/>
        <svg x='5' width='9' height='9'><rect width='3' height='3'/></svg></g></svg>)"_qs;
    TSVGDocument own;
    own.LoadFromText(text);
    TXMLDocument xml;
    xml.LoadFromText(text);
    const QString before = xml.XML();
    TSVGDocument given;
    given.LoadFromXML(&xml);
    EXPECT_EQ(xml.XML().toStdString(), before.toStdString());
    EXPECT_EQ(own.SaveToText().toStdString(), given.SaveToText().toStdString());
    const QString saved = own.SaveToText();
    // Two documents that lost the same part would still agree, so one piece of each kind is looked
    // for. The fill stands nowhere in the source as an attribute: it is the .k rule applied to its
    // group. The loose c after the tspan comes back in a tspan of its own.
    for (const char *part : {"<title>T</title>", "fill=\"red\"", "<m a=\"1\">", "<b/>", "a <tspan", "> c</tspan>", "<desc>D</desc>", "#u", "<rect"})
        EXPECT_TRUE(saved.contains(QLatin1String(part))) << part << "\n" << saved.toStdString();
}

TEST(SvgDocument, CopiesAreDeep)
{
    TSVGDocument doc;
    doc.LoadFromText(u"<svg><style>g{fill:red}</style><g id='a' class='k'><g id='b'/></g></svg>"_qs);
    // Cloned without an owning document, the copy stands alone and is freed by the pointer that
    // holds it.
    std::unique_ptr<TSVGElement> copy(doc.Clone(nullptr));
    auto *other = qobject_cast<TSVGDocument *>(copy.get());
    ASSERT_TRUE(other);
    ASSERT_EQ(other->Count(), 1);
    EXPECT_NE(other->Item(0), doc.Item(0));
    EXPECT_EQ(other->Item(0)->ID().toStdString(), "a");
    EXPECT_EQ(other->Item(0)->Classes()->Strings(0).toStdString(), "k");
    // The names read are the list once it is asked for; what is written there is saved.
    doc.Item(0)->Classes()->Add(u"m"_qs);
    EXPECT_TRUE(doc.Item(0)->HasClass(u"m"_qs));
    EXPECT_TRUE(doc.SaveToText().contains(u"class=\"k m\""_qs)) << doc.SaveToText().toStdString();
    EXPECT_EQ(other->Item(0)->Item(0)->ID().toStdString(), "b");
    EXPECT_EQ(other->Styles().Count(), 1);
    // The copy's elements are its own, found through its own id table.
    TSVGElement *inner = nullptr;
    ASSERT_TRUE(other->AllItems().TryGetValue(u"b"_qs, inner));
    EXPECT_EQ(inner, other->Item(0)->Item(0));
    EXPECT_EQ(inner->Owner(), other);

    // A clone within the same document takes a new id.
    TSVGElement *again = doc.Item(0)->Clone(&doc);
    // The clone comes back without a parent, and the document takes it over here.
    doc.AddOwnedChild(again);
    // The id a is taken in this document, so the clone gets the suffix also used for numbered ids.
    EXPECT_EQ(again->ID().toStdString(), "a Copy");
}

TEST(SvgDocument, UseForgetsWhatGoesAndStopsAtItself)
{
    TSVGDocument doc;
    doc.LoadFromText(u"<svg xmlns:xlink='http://www.w3.org/1999/xlink'><g id='a'><use id='u' xlink:href='#a'/></g><g id='t'/></svg>"_qs);
    TSVGElement *found = nullptr;
    ASSERT_TRUE(doc.AllItems().TryGetValue(u"u"_qs, found));
    auto *use = qobject_cast<TSVGUse *>(found);
    ASSERT_TRUE(use);
    // The use stands inside what it refers to: the walk ends instead of going round.
    EXPECT_TRUE(use->ReferencedElement()->HasDescendant(use));
    EXPECT_FALSE(use->HasDescendant(doc.Item(1)));

    // Once the reference was set, the use hears of its target going; a target renamed meanwhile
    // still takes the use off its list.
    use->SetReference(u"t"_qs);
    delete doc.Item(1);
    // The reference is emptied when its target goes, so the use is not left with a pointer to a
    // freed element.
    EXPECT_EQ(use->Reference(), QString());
    // The deleted group left just a in the document, so this one becomes item 1.
    doc.AddOwnedChild(new TSVGGroup(&doc));
    doc.Item(1)->SetID(u"t2"_qs);
    use->SetReference(u"t2"_qs);
    doc.Item(1)->SetID(u"renamed"_qs);
    // The use goes first, at a time when its target no longer has the name it was found by.
    // Deleting the target afterwards must not reach back to the freed use.
    delete use;
    delete doc.Item(1);
    EXPECT_EQ(doc.Count(), 1);
}

// ---- hostile input ----

TEST(SvgDocument, HostileInputEndsInItsError)
{
    struct TCase
    {
        const char *name;
        QByteArray text;
        const char *error;
    };
    QByteArray bomb = "<!DOCTYPE svg [<!ENTITY a 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'>";
    // Each of the eleven entities b to l names the one before it eight times, so the single l in
    // the body would expand to 8 to the power of 11, over eight thousand million, copies of a.
    for (int i = 1; i < 12; ++i)
        bomb += QStringLiteral("<!ENTITY %1 '%2'>").arg(QChar(u'a' + i)).arg(QStringLiteral("&%1;").arg(QChar(u'a' + i - 1)).repeated(8)).toLatin1();
    bomb += "]><svg>&l;</svg>";
    // Each of the first three rows lies past a limit: 65 MiB against 64, 300 levels against 256,
    // and a million groups plus the root for 1000001 elements.
    const std::vector<TCase> cases = {
        {"65 MiB of text", "<svg>" + QByteArray(65 << 20, ' ') + "</svg>", "SVG text is larger than 64 MiB"},
        {"300 nested groups", "<svg>" + QByteArray("<g>").repeated(300) + QByteArray("</g>").repeated(300) + "</svg>",
         "SVG elements are nested deeper than 256 levels"},
        {"1000001 elements", "<svg>" + QByteArray("<g/>").repeated(1000000) + "</svg>",
         "SVG document has more than 1000000 elements"},
        {"entity bomb", bomb, "XML error in line 1"},
    };
    for (const TCase &c : cases) {
        TSVGDocument doc;
        // A good document is loaded first, to show that a refused text leaves it in place.
        doc.LoadFromText(u"<svg><g id='kept'/></svg>"_qs);
        const QString error = ErrorOf([&] { doc.LoadFromBytes(c.text); });
        // Just the start is compared, because the parser's message goes on after the line number.
        EXPECT_TRUE(error.startsWith(QLatin1StringView(c.error))) << c.name << ": " << error.toStdString();
        EXPECT_EQ(doc.Count(), 1) << c.name;
    }
}

TEST(SvgDocument, ExternalEntityIsNotRead)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(u"secret.txt"_qs);
    WriteFile(secret, "top secret");
    TSVGDocument doc;
    // The entity names a file that was really written, so its text would show up in the title if
    // it were read. The load itself still succeeds, and the group after the title is there.
    doc.LoadFromText(QStringLiteral("<!DOCTYPE svg [<!ENTITY x SYSTEM \"file://%1\">]><svg><title>&x;</title><g/></svg>").arg(secret));
    EXPECT_FALSE(doc.Title().contains(u"secret"_qs));
    EXPECT_EQ(doc.Count(), 1);
}

TEST(SvgDocument, FilesKeepTheirFolder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.svg"_qs);
    // The two escaped bytes are the UTF-8 form of one accented letter, so the id shows whether the
    // text was decoded properly.
    WriteFile(path, "<?xml version='1.0' encoding='UTF-8'?>\n<svg><g id='\xc3\xa9'/></svg>");
    TSVGDocument doc;
    doc.LoadFromFile(path);
    EXPECT_EQ(doc.BaseFolder(), dir.path());
    EXPECT_EQ(doc.Item(0)->ID(), QString::fromUtf8("\xc3\xa9"));
    EXPECT_TRUE(TSVGDocument::IsValidSVG(path, true));
    // One overload takes a file name and then the flag, the other the flag and then the text. An
    // unknown child passes with either flag value, and a wrong root fails with both.
    EXPECT_TRUE(TSVGDocument::IsValidSVG(true, u"<svg><foo/></svg>"_qs));
    EXPECT_TRUE(TSVGDocument::IsValidSVG(false, u"<svg><foo/></svg>"_qs));
    EXPECT_FALSE(TSVGDocument::IsValidSVG(false, u"<html/>"_qs));
    EXPECT_FALSE(TSVGDocument::IsValidSVG(true, u"<html/>"_qs));
    // For a file that does not exist the check answers false, while loading the same path throws.
    EXPECT_FALSE(TSVGDocument::IsValidSVG(dir.filePath(u"missing.svg"_qs), false));
    EXPECT_THROW(doc.LoadFromFile(dir.filePath(u"missing.svg"_qs)), EFOpenError);
}

} // namespace
