// Writing SVG back: the attribute writers, the elements' attributes and children, kept XML, the
// document's text with its options, wrapped path lines and atomic files.
#include "SVGDocument.h"
#include "SVGKeptElements.h"
#include "SVGXml.h"
#include "Strings.h"
#include "TestSupport.h"
#include "XmlDocument.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using enum TSVGStyleProperty;

// The element with that id in a text, read back.
TXMLNode *FindById(TXMLNode *Node, const QString &Id)
{
    // Depth first, with the node itself before its children, so the first match in document order
    // wins if an id occurs twice. The type is checked first, so only elements are asked for an id.
    if (Node->NodeType() == TNodeType::ntElement && Node->Attribute(u"id"_qs) == Id)
        return Node;
    for (int i = 0; i < Node->ChildCount(); ++i)
        if (TXMLNode *found = FindById(Node->Child(i), Id))
            return found;
    // Null means that the id was not written. Tests use this to prove absence, and assert on it
    // before they follow the pointer.
    return nullptr;
}

// Saves a document and parses the resulting text again, so that the tests look at what was really
// written and not at the objects in memory. The nodes handed out belong to the xml member and are
// valid only as long as this object lives.
struct TSaved
{
    TXMLDocument xml;
    explicit TSaved(TSVGDocument &Doc) { xml.LoadFromText(Doc.SaveToText()); }
    TXMLNode *Root() const { return xml.DocumentElement(); }
    TXMLNode *operator[](const char *Id) const { return FindById(Root(), QString::fromUtf8(Id)); }
};

// As the calls show, the three flags of WriteStyleProperty say whether to write into "style"
// instead of an attribute of its own, whether the value is inherited, and whether defaults may be
// left out. The result tells whether anything was written. The steps share one node and build on
// each other, so their order matters.
TEST(SvgXmlWriters, AttributesChildTextsAndStyleDeclarations)
{
    auto node = TXMLNode::CreateElement(u"g"_qs);
    node->SetAttribute(u"style"_qs, u"fill:red"_qs);
    // A declaration in "style" is appended after "; ".
    EXPECT_TRUE(WriteStyleProperty(node.get(), ipStroke, u"blue"_qs, u"none"_qs, true, false, true));
    EXPECT_EQ(node->Attribute(u"style"_qs), u"fill:red; stroke:blue"_qs);
    // Inheritable properties are written even at their default; others are not.
    EXPECT_TRUE(WriteStyleProperty(node.get(), ipFill, u"black"_qs, u"black"_qs, false, false, true));
    // An opacity of 1 can be dropped because a reader assumes it anyway. The black fill above
    // cannot: without it, the element would take the fill of its parent.
    EXPECT_FALSE(WriteStyleProperty(node.get(), ipOpacity, u"1"_qs, u"1"_qs, false, false, true));
    EXPECT_FALSE(node->HasAttribute(u"opacity"_qs));
    // Inherited: "inherit" in style for a property that is not inherited by default, nothing
    // (and no attribute left) for one that is.
    EXPECT_TRUE(WriteStyleProperty(node.get(), ipOpacity, u"0.5"_qs, u"1"_qs, true, true, true));
    EXPECT_TRUE(node->Attribute(u"style"_qs).endsWith(u"; opacity:inherit"_qs));
    // This also removes the fill="black" written earlier in this test; left in place, it would
    // override the parent's value.
    EXPECT_FALSE(WriteStyleProperty(node.get(), ipFill, u"red"_qs, u"black"_qs, false, true, true));
    EXPECT_FALSE(node->HasAttribute(u"fill"_qs));
    // With the last flag false, an empty value is replaced by the default, so "none" is written
    // out.
    EXPECT_TRUE(WriteStyleProperty(node.get(), ipMarkerStart, QString(), u"none"_qs, false, false, false));
    EXPECT_EQ(node->Attribute(u"marker-start"_qs), u"none"_qs);

    EXPECT_FALSE(SetXMLAttribute(node.get(), u"absent"_qs, QString(), true, true));
    EXPECT_TRUE(SetXMLChildText(node.get(), u"title"_qs, u"one"_qs, false, false));
    // The second call replaces the text of the existing title and adds no second one, hence the
    // single child.
    EXPECT_TRUE(SetXMLChildText(node.get(), u"title"_qs, u"two"_qs, false, false));
    EXPECT_EQ(node->ChildCount(), 1);
    EXPECT_EQ(GetXMLChildText(node.get(), u"title"_qs, QString()), u"two"_qs);
    // An empty text takes the title element away altogether, and the result is false because
    // nothing was written.
    EXPECT_FALSE(SetXMLChildText(node.get(), u"title"_qs, QString(), true, true));
    EXPECT_EQ(node->ChildCount(), 0);
}

TEST(SvgXmlReaders, TypedAttributes)
{
    auto node = TXMLNode::CreateElement(u"g"_qs);
    // Commas, spaces and both together separate the numbers alike, as SVG number lists allow.
    node->SetAttribute(u"nums"_qs, u"1, 2 3"_qs);
    node->SetAttribute(u"len"_qs, u"50%"_qs);
    node->SetAttribute(u"px"_qs, u"2in"_qs);
    node->SetAttribute(u"list"_qs, u"1 2%"_qs);
    node->SetAttribute(u"pts"_qs, u"1,2 3,4"_qs);
    EXPECT_EQ(GetXMLFloatListAttribute(node.get(), u"nums"_qs), (std::vector<float>{1, 2, 3}));
    EXPECT_TRUE(GetXMLFloatListAttribute(node.get(), u"absent"_qs).empty());

    TSVGLength length;
    // An arbitrary start value: an absent attribute has to leave the length untouched, so 7 must
    // still be there afterwards.
    length.SetRaw(7);
    GetXMLLengthAttribute(node.get(), u"absent"_qs, &length, 0, 1);
    EXPECT_EQ(length.Raw(), 7);
    GetXMLLengthAttribute(node.get(), u"len"_qs, &length, 0, 1);
    EXPECT_TRUE(length.IsPercent());
    // Percentages are held as fractions, so "50%" has the raw value 0.5 and not 50.
    EXPECT_FLOAT_EQ(length.Raw(), 0.5f);
    // Starts as true so that the check proves the reader clears it once the attribute is present.
    bool inherited = true;
    GetXMLRangedLengthAttribute(node.get(), u"px"_qs, &length, inherited, 0, 1);
    EXPECT_FALSE(inherited);
    // The unit is kept as read: "2in" stays in inches and is not turned into pixels here.
    EXPECT_EQ(length.aUnit(), TSVGUnit::suInches);

    TSVGLengths lengths;
    // The reader calls the factory to make the entries, so the caller decides which length class
    // the list holds.
    GetXMLLengthListAttribute(node.get(), u"list"_qs, lengths, [] { return std::make_unique<TSVGLength>(); }, 0, 100);
    EXPECT_EQ(lengths.Count(), 2);
    // Unlike the single length above, a list is emptied when its attribute is absent; the two
    // entries read before do not stay.
    GetXMLLengthListAttribute(node.get(), u"absent"_qs, lengths, [] { return std::make_unique<TSVGLength>(); }, 0, 100);
    EXPECT_EQ(lengths.Count(), 0);
    // Numbers are taken in pairs, so the four in "1,2 3,4" make two points.
    EXPECT_EQ(GetXMLPointsAttribute(node.get(), u"pts"_qs), (TCanvasPoints{{1, 2}, {3, 4}}));
    EXPECT_TRUE(GetXMLPointsAttribute(node.get(), u"absent"_qs).isEmpty());

    // References by a prefixed name: as declared, or as the reader leaves an undeclared prefix.
    auto use = TXMLNode::CreateElement(u"use"_qs);
    // Only xl is declared. The q prefix used below has no namespace, so that attribute can be
    // found only by its written name.
    use->DeclareNamespace(u"xl"_qs, XLinkNamespaceURI);
    use->SetAttribute(u"xl:href"_qs, u" url(#a) "_qs);
    use->SetAttribute(u"q:href"_qs, u"#b"_qs);
    // The spaces around the value, the url() and the # are all stripped, which leaves the bare id.
    // The "-" is the default, returned when the attribute is missing.
    EXPECT_EQ(GetXMLAttributeNS(use.get(), u"href"_qs, u"-"_qs, u"xl"_qs), u"a"_qs);
    EXPECT_EQ(GetXMLAttributeNS(use.get(), u"href"_qs, u"-"_qs, u"q"_qs), u"b"_qs);
    EXPECT_EQ(GetXMLAttributeNS(use.get(), u"title"_qs, u"-"_qs, u"xl"_qs), u"-"_qs);
    // Lists split at every delimiter; a blank attribute is one empty entry.
    node->SetAttribute(u"langs"_qs, u" en, de  fr "_qs);
    node->SetAttribute(u"blank"_qs, u"  "_qs);
    TStringList list;
    // The last argument is a set of characters, not one separator string: a comma and a space each
    // split. The pairs of delimiters in the text and the spaces at its ends leave no empty
    // entries.
    GetXMLStringsAttribute(node.get(), u"langs"_qs, &list, u", "_qs);
    EXPECT_EQ(list.ToStringList(), (QStringList{u"en"_qs, u"de"_qs, u"fr"_qs}));
    GetXMLStringsAttribute(node.get(), u"blank"_qs, &list, u", "_qs);
    EXPECT_EQ(list.ToStringList(), QStringList{QString()});
    // Absent and blank differ: the blank attribute gave one empty entry, the absent one clears the
    // list to none.
    GetXMLStringsAttribute(node.get(), u"absent"_qs, &list, u", "_qs);
    EXPECT_EQ(list.Count(), 0);
}

TEST(SvgWriting, PresentationValuesAndTheirDefaults)
{
    TSVGDocument doc;
    doc.LoadFromText(uR"(<svg xmlns='http://www.w3.org/2000/svg'>
        <g id='parent' fill-rule='evenodd' marker-start='m'>
          <g id='inherits'/>
          <g id='own' fill-rule='nonzero'/>
        </g>
        <g id='hidden'/>
        <g id='plain' opacity='1' class='a b'><title>T</title><desc>D</desc></g>
      </svg>)"_qs);
    // Items count elements only, not the line breaks between them, so the top-level groups are 0
    // for parent, 1 for hidden and 2 for plain.
    auto *hidden = qobject_cast<TSVGGraphicElement *>(doc.Item(1));
    ASSERT_TRUE(hidden);
    hidden->SetVisible(false);
    TSaved saved(doc);
    ASSERT_TRUE(saved["parent"] && saved["inherits"] && saved["own"] && saved["hidden"] && saved["plain"]);

    // SetVisible(false) shows up in two attributes, visibility and display. A visibility read from
    // the file behaves differently, as the test on preferred properties shows.
    EXPECT_EQ(saved["hidden"]->Attribute(u"visibility"_qs), u"hidden"_qs);
    EXPECT_EQ(saved["hidden"]->Attribute(u"display"_qs), u"none"_qs);
    EXPECT_FALSE(saved["plain"]->HasAttribute(u"visibility"_qs));
    EXPECT_FALSE(saved["plain"]->HasAttribute(u"display"_qs));
    // The source said opacity='1', but a default that is not inheritable is dropped on saving.
    EXPECT_FALSE(saved["plain"]->HasAttribute(u"opacity"_qs));
    EXPECT_EQ(saved["plain"]->Attribute(u"class"_qs), u"a b"_qs);
    EXPECT_EQ(GetXMLChildText(saved["plain"], u"title"_qs, QString()), u"T"_qs);
    EXPECT_EQ(GetXMLChildText(saved["plain"], u"desc"_qs, QString()), u"D"_qs);
    // References are written as url(#id), whatever form they were read in.
    EXPECT_EQ(saved["parent"]->Attribute(u"marker-start"_qs), u"url(#m)"_qs);
    EXPECT_EQ(saved["parent"]->Attribute(u"fill-rule"_qs), u"evenodd"_qs);
    // An inherited value is left to the parent; an own one is written even at its default.
    EXPECT_FALSE(saved["inherits"]->HasAttribute(u"fill-rule"_qs));
    EXPECT_EQ(saved["own"]->Attribute(u"fill-rule"_qs), u"nonzero"_qs);
    // Automatic ids are not written.
    EXPECT_FALSE(saved.Root()->HasAttribute(u"id"_qs));

    // Second trip through the text: what was written has to give the same values when read, not
    // just look right.
    TSVGDocument again;
    again.LoadFromText(doc.SaveToText());
    TSVGElement *parent = nullptr;
    ASSERT_TRUE(again.AllItems().TryGetValue(u"parent"_qs, parent));
    // In memory the reference is the bare id; the url(#...) form exists only in the text.
    EXPECT_EQ(qobject_cast<TSVGGraphicElement *>(parent)->MarkerStartURI(), u"m"_qs);
    // Item 1 is "own". Had its default nonzero been left out on saving, it would now inherit
    // evenodd from the parent.
    EXPECT_EQ(qobject_cast<TSVGGraphicElement *>(parent->Item(1))->FillRule(), TSVGFillRule::frNonZero);
}

TEST(SvgWriting, PreferredPropertiesGoIntoStyle)
{
    // The root's preferred set holds what the last "style" attribute read named.
    TSVGDocument doc;
    // The first group uses plain attributes; only the second has a "style". Since the preferred
    // set is kept at the root and both groups are read before saving, the second one decides how
    // the first is written.
    doc.LoadFromText(u"<svg><g id='g' fill-rule='evenodd' visibility='hidden'/><g style='visibility:hidden;fill-rule:nonzero'/></svg>"_qs);
    TSaved saved(doc);
    ASSERT_TRUE(saved["g"]);
    EXPECT_EQ(saved["g"]->Attribute(u"style"_qs), u"visibility:hidden; fill-rule:evenodd"_qs);
    // visibility alone leaves the display as it was.
    EXPECT_FALSE(saved["g"]->HasAttribute(u"display"_qs));
    // A property that went into "style" is not repeated as an attribute.
    EXPECT_FALSE(saved["g"]->HasAttribute(u"fill-rule"_qs));
}

TEST(SvgWriting, TransformsReadAndWritten)
{
    TSVGDocument doc;
    doc.LoadFromText(u"<svg><g id='t' transform='translate(3 4) scale(2)'/><g id='bad' transform='skew(1)'/></svg>"_qs);
    // The rightmost transform acts first, so scale(2) leaves the offset at 3, 4. The opposite
    // order would scale the offset too and give 6, 8.
    EXPECT_EQ(qobject_cast<TSVGGraphicElement *>(doc.Item(0))->Matrix(), TMatrix(2, 0, 0, 2, 3, 4));
    // A transform that does not parse is the identity where invalid XML is tolerated...
    EXPECT_TRUE(qobject_cast<TSVGGraphicElement *>(doc.Item(1))->Matrix().isIdentity());
    TSVGDocument again;
    again.LoadFromText(doc.SaveToText());
    EXPECT_EQ(qobject_cast<TSVGGraphicElement *>(again.Item(0))->Matrix(), TMatrix(2, 0, 0, 2, 3, 4));
    // ...and fails the load elsewhere.
    TSVGDocument strict;
    // GetOptions and SetOptions work as a pair here: the changed set takes effect once it is
    // handed back, and this must happen before loading.
    TSVGOptions options = strict.GetOptions();
    options.Exclude(TSVGOption::opExceptInvalidXML);
    strict.SetOptions(options);
    try {
        strict.LoadFromText(u"<svg><g transform='skew(1)'/></svg>"_qs);
        // Reached only if the load did not throw; without this line a silently accepted transform
        // would pass the test.
        ADD_FAILURE() << "a bad transform loaded";
    } catch (const ESVGException &e) {
        EXPECT_EQ(e.Message().toStdString(), "Invalid transformation: skew");
    }
}

TEST(SvgWriting, ABadNumberInATransformLosesOnlyThatAttribute)
{
    // Each case has one number with something wrong in it: a unit, an infinity or a stray letter.
    // The three attributes transform, gradientTransform and patternTransform must all react alike.
    const struct
    {
        const char *Element, *Error;
    } cases[] = {
        {"<g transform='translate(10px, 5px)'/>", "'10px' is not a valid floating point value"},
        {"<g transform='rotate(inf)'/>", "'inf' is not a valid floating point value"},
        {"<linearGradient id='l' gradientTransform='rotate(4x)'/>", "'4x' is not a valid floating point value"},
        {"<pattern id='p' width='4' height='4' patternTransform='skewX(1q)'/>", "'1q' is not a valid floating point value"},
    };
    for (const auto &c : cases) {
        // The bad element stands between two good ones, so a load that stopped at it would lose
        // the circle and the count of 3 would fail.
        const QString text = u"<svg><rect width='50' height='50' fill='green'/>"_qs + QString::fromUtf8(c.Element)
                             + u"<circle r='5'/></svg>"_qs;
        TSVGDocument doc;
        doc.LoadFromText(text);
        ASSERT_EQ(doc.Count(), 3) << c.Element;
        // With the default options the element itself stays, and only its matrix falls back to the
        // identity.
        EXPECT_TRUE(qobject_cast<TSVGGraphicElement *>(doc.Item(1))->Matrix().isIdentity()) << c.Element;
        // The same text again, now with bad values not tolerated.
        TSVGDocument strict;
        TSVGOptions options = strict.GetOptions();
        options.Exclude(TSVGOption::opExceptInvalidXML);
        strict.SetOptions(options);
        QString error;
        try {
            strict.LoadFromText(text);
        } catch (const Exception &e) {
            // Whatever class derived from Exception is thrown, only its message counts. If nothing
            // is thrown, the error stays empty and the comparison below fails.
            error = e.Message();
        }
        EXPECT_EQ(error.toStdString(), c.Error);
    }
}

TEST(SvgWriting, GeometryIsReadAtOnce)
{
    // In the first case 2mm is 2 * 96 / 25.4, about 7.56 pixels, and 50% of the root's 200 is 100.
    // In the second, percentages refer to the viewBox width of 400 and not to the 200 of the root:
    // 25% is 100 and 50% is 200. In the last the root has no width, so half of it is 0.
    const struct
    {
        const char *svg;
        float x, y, width, rootWidth;
    } cases[] = {
        {"<svg width='200' height='100'><g x='10' y='2mm' width='50%'/></svg>", 10, 2 * 96 / 25.4f, 100, 200},
        {"<svg width='200' viewBox='0 0 400 300'><g x='25%' width='50%'/></svg>", 100, 0, 200, 200},
        // A percentage at the root counts as not given.
        {"<svg width='50%'><g width='50%'/></svg>", 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        TSVGDocument doc;
        doc.LoadFromText(QString::fromUtf8(c.svg));
        auto *g = qobject_cast<TSVGGraphicElement *>(doc.Item(0));
        ASSERT_TRUE(g) << c.svg;
        // The values are asked for straight after loading, with no painting or layout call in
        // between.
        EXPECT_FLOAT_EQ(g->GetX(), c.x) << c.svg;
        // Compared with a wider tolerance than the others, since the conversion from millimetres
        // is not exact in floating point.
        EXPECT_NEAR(g->GetY(), c.y, 1e-3) << c.svg;
        EXPECT_FLOAT_EQ(g->GetWidth(), c.width) << c.svg;
        EXPECT_FLOAT_EQ(doc.GetWidth(), c.rootWidth) << c.svg;
    }
}

TEST(SvgWriting, TransformAndDocumentAttributes)
{
    TSVGDocument doc;
    doc.LoadFromText(u"<svg xmlns='http://www.w3.org/2000/svg'><g id='tiny'/><g id='moved'/></svg>"_qs);
    // An offset of a millionth of a unit is treated as no transform at all, so nothing is written
    // for it.
    qobject_cast<TSVGGraphicElement *>(doc.Item(0))->SetMatrix(TMatrix::fromTranslate(0.000001, 0));
    qobject_cast<TSVGGraphicElement *>(doc.Item(1))->SetMatrix(TMatrix::fromTranslate(5, 0));
    {
        TSaved saved(doc);
        EXPECT_FALSE(saved["tiny"]->HasAttribute(u"transform"_qs));
        EXPECT_TRUE(saved["moved"]->HasAttribute(u"transform"_qs));
    }
    // A new document: 100 x 100 at 0, 0.
    TSVGDocument fresh;
    {
        // Nothing was loaded here, so the namespaces, the version and the size below come from the
        // document's own defaults.
        TSaved saved(fresh);
        TXMLNode *root = saved.Root();
        EXPECT_EQ(root->NamespaceURI(), SVGNamespaceURI);
        // xlink is declared even though the document holds no link.
        EXPECT_EQ(root->FindNamespaceURI(u"xlink"_qs), XLinkNamespaceURI);
        EXPECT_EQ(root->Attribute(u"version"_qs), u"1.1"_qs);
        EXPECT_EQ(root->Attribute(u"width"_qs), u"100"_qs);
        // With opCompactXML, which is on by default, an x of 0 is left out; the end of this test
        // turns it off and finds x="0" written.
        EXPECT_FALSE(root->HasAttribute(u"x"_qs));
    }
    TSVGOptions options = fresh.GetOptions();
    options.Exclude(TSVGOption::opCompactXML);
    fresh.SetOptions(options);
    TSaved saved(fresh);
    EXPECT_EQ(saved.Root()->Attribute(u"x"_qs), u"0"_qs);
}

TEST(SvgWriting, LinksUsesAndKeptXml)
{
    TSVGDocument doc;
    // The rdf prefix is declared on the root only, while its elements sit deep inside the
    // metadata, so the kept XML depends on a declaration outside itself.
    doc.LoadFromText(uR"(<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'
        xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>
        <metadata id='meta'><rdf:RDF><rdf:Description about='x'/></rdf:RDF></metadata>
        <filter id='f'><feGaussianBlur stdDeviation='2'/></filter>
        <symbol id='s' viewBox='0 0 10 20'/>
        <use id='u' xlink:href='url(#s)'/>
        <a id='out' xlink:href='http://example.com/page'/>
        <a id='in' xlink:href='#s'/>
      </svg>)"_qs);
    TSaved saved(doc);
    ASSERT_TRUE(saved["meta"] && saved["f"] && saved["s"] && saved["u"] && saved["out"] && saved["in"]);
    // Found by the local name, without the rdf prefix.
    TXMLNode *rdf = saved["meta"]->FindChildElement(u"RDF"_qs);
    ASSERT_TRUE(rdf);
    // The prefix has to lead to the same URI after saving; if the declaration got lost, the kept
    // elements would no longer be RDF.
    EXPECT_EQ(rdf->NamespaceURI(), u"http://www.w3.org/1999/02/22-rdf-syntax-ns#"_qs);
    ASSERT_TRUE(saved["f"]->FindChildElement(u"feGaussianBlur"_qs));
    EXPECT_EQ(saved["f"]->FindChildElement(u"feGaussianBlur"_qs)->Attribute(u"stdDeviation"_qs), u"2"_qs);
    EXPECT_EQ(saved["s"]->Attribute(u"viewBox"_qs), u"0 0 10 20"_qs);
    // An href is written as #s even if it was read as url(#s), unlike marker references, which get
    // the url() form.
    EXPECT_EQ(saved["u"]->AttributeNS(u"href"_qs, XLinkNamespaceURI), u"#s"_qs);
    // A target outside the document is written unchanged, without a # in front.
    EXPECT_EQ(saved["out"]->AttributeNS(u"href"_qs, XLinkNamespaceURI), u"http://example.com/page"_qs);
    EXPECT_EQ(saved["in"]->AttributeNS(u"href"_qs, XLinkNamespaceURI), u"#s"_qs);

    // The kept text reads back as the same elements.
    TSVGDocument again;
    again.LoadFromText(doc.SaveToText());
    TSVGElement *f = nullptr;
    ASSERT_TRUE(again.AllItems().TryGetValue(u"f"_qs, f));
    // A filter is held as a placeholder that carries its XML as text, so its children are checked
    // in that text and not as elements.
    EXPECT_TRUE(qobject_cast<TSVGPlaceholder *>(f));
    EXPECT_TRUE(qobject_cast<TSVGPlaceholder *>(f)->XML().contains(u"feGaussianBlur"_qs));
}

TEST(SvgWriting, RefusedAndDisabledElementsWriteNothing)
{
    TSVGDocument doc;
    doc.LoadFromText(u"<svg><g id='refused'><g id='inner'/></g><g id='off'/><g id='kept'/></svg>"_qs);
    // Item 1 is "off"; the disabled element stays in the document and is only skipped on saving.
    doc.Item(1)->SetEnabled(false);
    QStringList saved;
    // The handler is asked before an element is written. Refusing one takes its whole subtree
    // along: "inner" is missing although the handler never refuses it by id.
    doc.OnSavingElement = [](TSVGDocument *, TSVGElement *Element, TXMLNode *, bool &DoSave) {
        DoSave = Element->ID() != u"refused";
    };
    // Called only for elements that were really written, the document itself included.
    doc.OnSavedElement = [&](TSVGDocument *, TSVGElement *Element, TXMLNode *) { saved.append(Element->ID()); };
    TSaved text(doc);
    EXPECT_FALSE(text["refused"]);
    EXPECT_FALSE(text["inner"]);
    EXPECT_FALSE(text["off"]);
    EXPECT_TRUE(text["kept"]);
    EXPECT_EQ(saved.size(), 2); // "kept" and the document
    EXPECT_TRUE(saved.contains(u"kept"_qs));

    TSVGOptions options = doc.GetOptions();
    // Go by the effect here: with opDontSave included, a disabled element is written as well.
    options.Include(TSVGOption::opDontSave);
    doc.SetOptions(options);
    // The temporary lives to the end of this statement, long enough for the check on its node.
    EXPECT_TRUE(TSaved(doc)["off"]);
}

TEST(SvgWriting, DocumentWrapsPathLinesOnRequest)
{
    // Thirteen points on one line, long enough to need breaking at a width of 40.
    const QString path = u"  <path id=\"p\" d=\"M 0 0 L 10,10 L 20,20 L 30,30 L 40,40 L 50,50 L 60,60 L 70,70 "
                         "L 80,80 L 90,90 L 100,100 L 110,110 L 120,120 Z\" fill=\"red\"/>"_qs;
    // The document wraps only above 32.
    TSVGDocument doc;
    // The path sits inside metadata, so it is kept as XML text, and that text is what gets
    // wrapped. The quotes become single ones, which XML accepts equally.
    doc.LoadFromText(u"<svg><metadata id='m'>"_qs + QString(path).replace(u'"', u'\'') + u"</metadata></svg>"_qs);
    // 32 is still below the limit, so the result is the same text as without a width.
    EXPECT_EQ(doc.SaveToText(32), doc.SaveToText());
    const QString wrapped = doc.SaveToText(40);
    EXPECT_GT(wrapped.count(u'\n'), doc.SaveToText().count(u'\n'));
    TSVGDocument again;
    // The added line breaks must not harm the XML: the wrapped text still loads and the element is
    // found.
    again.LoadFromText(wrapped);
    EXPECT_TRUE(again.AllItems().ContainsKey(u"m"_qs));
}

TEST(SvgWriting, FilesAreReplacedWhole)
{
    // The directory and all in it are removed when this object goes out of scope, whether or not
    // the test passes.
    QTemporaryDir dir;
    const QString file = dir.filePath(u"picture.svg"_qs);
    TSVGDocument doc;
    doc.LoadFromText(u"<svg><g id='first'/></svg>"_qs);
    doc.SaveToFile(file);
    TSVGDocument read;
    read.LoadFromFile(file);
    EXPECT_TRUE(read.AllItems().ContainsKey(u"first"_qs));

    // A save that fails on the way leaves the file as it was.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    // The same QFile is opened again below, and opening one that is still open fails.
    f.close();
    // Throws in the middle of saving, at the child element, when the work on the document has
    // already begun.
    doc.OnSavingElement = [](TSVGDocument *, TSVGElement *Element, TXMLNode *, bool &) {
        if (Element->ID() == u"first")
            throw ESVGException(QStringLiteral("refused"));
    };
    // The handler's exception reaches the caller of SaveToFile and is not swallowed.
    EXPECT_THROW(doc.SaveToFile(file), ESVGException);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte for byte: a file emptied or half written before the failure would differ.
    EXPECT_EQ(f.readAll(), before);
}

} // namespace
