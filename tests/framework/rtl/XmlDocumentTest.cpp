/*
 * Exercises an XML document class from both ends: texts are loaded and queried through the node
 * tree, trees are built and edited in code, and what comes back out as text is compared exactly.
 * Failing input is covered as well, from malformed markup and entity expansion to limits on size,
 * depth, elements and attributes. The later tests compare two ways of reading, chosen by the
 * QuickScan option. Each reading is turned into one string, either the written document plus a
 * dump of its tree or the error with its message, so that equal strings mean equal behaviour.
 * Those tests share the helpers Dump and ReadBoth, and a new document is made for each reading.
 */
#include "XmlDocument.h"
#include "TestSupport.h"
#include "WaitUntil.h"
#include "../../XCharts/svg/SvgSuite.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

namespace {

TEST(XmlDocument, KeepsWhatTheTextSaid)
{
    // Attribute order, whitespace text, comments, CDATA, instructions and prefixes survive a
    // read and a write unchanged.
    const QString text = uR"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:x="urn:x" width="10" id="a">
  <!-- note -->
  <g x:k="1" b="&lt;&amp;&quot;">  <![CDATA[a<b]]></g>
  <?app data?>
  <x:e/>
</svg>)"_qs;
    TXMLDocument doc;
    doc.LoadFromText(text);
    // The whole text is compared, so the quote style, the blank between nodes and the order of
    // attributes must all come back as they were given.
    EXPECT_EQ(doc.XML().toStdString(), text.toStdString());

    TXMLNode *svg = doc.DocumentElement();
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->LocalName(), u"svg"_qs);
    EXPECT_EQ(svg->NamespaceURI(), u"http://www.w3.org/2000/svg"_qs);
    // The root tag carries four entries, but its two xmlns declarations are kept apart from the
    // attributes. That leaves width at index 0 and id at index 1.
    ASSERT_EQ(svg->Attributes().size(), 2u);
    EXPECT_EQ(svg->Attributes()[0].Name(), u"width"_qs);
    EXPECT_EQ(svg->Attributes()[1].Name(), u"id"_qs);

    TXMLNode *g = svg->FindChildElement(u"g"_qs);
    ASSERT_TRUE(g);
    // The value is held decoded: the three references in the text become the characters <, & and a
    // double quote, and writing escapes them again.
    EXPECT_EQ(g->Attribute(u"b"_qs), u"<&\""_qs);
    EXPECT_TRUE(g->HasAttribute(u"x:k"_qs));
    EXPECT_TRUE(g->HasAttributeNS(u"k"_qs, u"urn:x"_qs));
    // The attribute is x:k with x bound to urn:x, so asking for k in no namespace must not find
    // it. A lookup by local name alone would wrongly succeed here.
    EXPECT_FALSE(g->HasAttributeNS(u"k"_qs, QString()));
    // The text of an element joins its text and CDATA children: two blanks from the first, then
    // a<b from the second. The two stay separate nodes, as the child count below shows.
    EXPECT_EQ(g->Text(), u"  a<b"_qs);
    ASSERT_EQ(g->ChildCount(), 2);
    EXPECT_EQ(g->Child(0)->NodeType(), TNodeType::ntText);
    EXPECT_EQ(g->Child(1)->NodeType(), TNodeType::ntCData);

    // The search goes by local name: the element is written x:e and is found as e.
    TXMLNode *e = svg->FindChildElement(u"e"_qs);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Prefix(), u"x"_qs);
    EXPECT_EQ(e->NodeName(), u"x:e"_qs);
    EXPECT_EQ(e->FindNamespaceURI(u"x"_qs), u"urn:x"_qs);
    // Child 0 is the line break and indentation after the root tag, kept as a text node, so the
    // comment is child 1.
    EXPECT_EQ(NodeTypeName(svg->Child(1)->NodeType()), u"ntComment"_qs);
}

TEST(XmlDocument, ExtraNamespaceIsTakenAsDeclared)
{
    TXMLReadOptions options;
    options.ExtraNamespaces.push_back({u"xlink"_qs, u"http://www.w3.org/1999/xlink"_qs});
    TXMLDocument doc;
    // The prefix xlink is not declared in the text, so a plain load must fail. The next line loads
    // the same text with the prefix supplied through the options.
    EXPECT_THROW(doc.LoadFromText(u"<svg><use xlink:href='#a'/></svg>"_qs), EXMLError);
    doc.LoadFromText(u"<svg><use xlink:href='#a'/></svg>"_qs, options);
    TXMLNode *use = doc.DocumentElement()->Child(0);
    EXPECT_EQ(use->AttributeNS(u"href"_qs, u"http://www.w3.org/1999/xlink"_qs), u"#a"_qs);
    // Written out, the prefix is declared where it is used, so the text reads back.
    const QString written = doc.XML();
    EXPECT_EQ(written.toStdString(), "<svg><use xmlns:xlink=\"http://www.w3.org/1999/xlink\" xlink:href=\"#a\"/></svg>");
    TXMLDocument back;
    EXPECT_NO_THROW(back.LoadFromText(written));
}

TEST(XmlDocument, BuildsEditsAndIndents)
{
    TXMLDocument doc;
    doc.SetAutoIndent(true);
    TXMLNode *svg = doc.SetDocumentElement(TXMLNode::CreateElement(u"svg"_qs, u"http://www.w3.org/2000/svg"_qs));
    svg->SetAttribute(u"a"_qs, u"1"_qs);
    svg->SetAttribute(u"b"_qs, u"2"_qs);
    // Setting an existing name replaces its value and keeps its place, so a is still written
    // before b. The line break is there to be escaped: written raw in an attribute, it would be
    // read back as a blank.
    svg->SetAttribute(u"a"_qs, u"3\n"_qs);
    TXMLNode *title = svg->AddChild(u"title"_qs, u"http://www.w3.org/2000/svg"_qs);
    title->SetText(u"T & U"_qs);
    svg->AddChild(u"g"_qs, u"http://www.w3.org/2000/svg"_qs)->AddChild(u"rect"_qs, u"http://www.w3.org/2000/svg"_qs);
    // The namespace is declared once on the root and not repeated on children that share it. An
    // element holding only text stays on one line, since indentation inside title would become
    // part of its text.
    EXPECT_EQ(doc.XML().toStdString(), R"(<svg xmlns="http://www.w3.org/2000/svg" a="3&#10;" b="2">
  <title>T &amp; U</title>
  <g>
    <rect/>
  </g>
</svg>)");

    // Attributes are deleted by index, so the name is looked up first. The index holds only for
    // the list as it is at this moment.
    svg->DeleteAttribute(svg->AttributeIndex(u"a"_qs));
    svg->RemoveChild(svg->FindChildElement(u"g"_qs));
    // A null text leaves title without content, which is why it is written as an empty tag below.
    title->SetText(QString());
    // Indentation is asked for by the argument here, and the text is written from a node, not from
    // the document.
    EXPECT_EQ(svg->XML(true).toStdString(), "<svg xmlns=\"http://www.w3.org/2000/svg\" b=\"2\">\n  <title/>\n</svg>");
    EXPECT_EQ(svg->FindChildElement(u"g"_qs), nullptr);
}

TEST(XmlDocument, MalformedTextNamesLineAndColumnAndKeepsTheDocument)
{
    TXMLDocument doc;
    // This small document is the state that the failing load below must leave untouched.
    doc.LoadFromText(u"<a/>"_qs);
    try {
        doc.LoadFromText(u"<svg>\n  <g></svg>"_qs);
        FAIL() << "no error";
    } catch (const EXMLError &e) {
        EXPECT_TRUE(e.Message().startsWith(u"XML error in line 2, column "_qs)) << e.what();
    }
    ASSERT_TRUE(doc.DocumentElement());
    EXPECT_EQ(doc.DocumentElement()->LocalName(), u"a"_qs);
    // An empty text has no root element and counts as an XML error, while a file that cannot be
    // opened raises its own error type on the next line.
    EXPECT_THROW(doc.LoadFromText(QString()), EXMLError);
    EXPECT_THROW(doc.LoadFromFile(u"/nonexistent/x.svg"_qs), EFOpenError);
}

TEST(XmlDocument, LimitsEndHostileTexts)
{
    // Reduces a load to one number: the limit that was hit, -1 for another XML error, -2 for a
    // text that was read. The limit handler comes first so that the more general one cannot take
    // its errors.
    const auto limitOf = [](const QByteArray &text, const TXMLReadOptions &options) {
        TXMLDocument doc;
        try {
            doc.LoadFromBytes(text, options);
        } catch (const EXMLLimitError &e) {
            return int(e.Limit());
        } catch (const EXMLError &) {
            return -1;
        }
        return -2;
    };
    TXMLReadOptions options;
    options.MaxTextSize = 1000;
    options.MaxDepth = 5;
    options.MaxElements = 10;
    // One byte more than the 1000 allowed. Blanks alone would also be malformed, so the result
    // shows that the size is what gets reported.
    EXPECT_EQ(limitOf(QByteArray(1001, ' '), options), int(EXMLLimitError::TLimit::TextSize));
    // Five nested elements are exactly MaxDepth and are read; the next text nests six and is
    // refused.
    EXPECT_EQ(limitOf("<a><a><a><a><a/></a></a></a></a>", options), -2);
    EXPECT_EQ(limitOf("<a><a><a><a><a><a/></a></a></a></a></a>", options), int(EXMLLimitError::TLimit::Depth));
    // The root counts too: one a and ten b make 11 elements, one more than MaxElements.
    EXPECT_EQ(limitOf("<a>" + QByteArray("<b/>").repeated(10) + "</a>", options), int(EXMLLimitError::TLimit::Elements));
    // Entities that expand past the size of the text, though each stays within its own limit.
    EXPECT_EQ(limitOf("<!DOCTYPE a [<!ENTITY e '" + QByteArray(400, 'x') + "'>]><a>&e;&e;&e;</a>", options),
              int(EXMLLimitError::TLimit::TextSize));
}

TEST(XmlDocument, EntityBombIsTheReadersError)
{
    // Each further entity is ten references to the one before it, so l1 stands for ten copies of
    // l0 and l9 for 10^9 copies. The text itself stays small, and only the expansion is huge.
    QByteArray dtd = "<!DOCTYPE svg [<!ENTITY l0 'lollollollollollollollollollol'>";
    for (int i = 1; i < 10; ++i)
        dtd += QStringLiteral("<!ENTITY l%1 '%2'>").arg(i).arg(QStringLiteral("&l%1;").arg(i - 1).repeated(10)).toLatin1();
    dtd += "]><svg>&l9;</svg>";
    TXMLDocument doc;
    try {
        doc.LoadFromBytes(dtd);
        FAIL() << "the bomb was read";
    } catch (const EXMLError &e) {
        EXPECT_TRUE(e.Message().startsWith(u"XML error in line 1"_qs)) << e.what();
    }
}

TEST(XmlDocument, ExternalEntityIsNeverRead)
{
    QTemporaryDir dir;
    // The file really exists with known content, so a reader that followed the reference would
    // give itself away by that content. The inner block closes the file, and so writes it out,
    // before anything is loaded.
    const QString secret = dir.filePath(u"secret.txt"_qs);
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("top secret");
    }
    // A declared external entity is left out; one the text cannot declare (its declarations lie
    // in an external subset the reader never fetches) stays a reference.
    const QString text = QStringLiteral("<!DOCTYPE svg [<!ENTITY x SYSTEM \"file://%1\">]><svg><g>a&x;b</g></svg>").arg(secret);
    TXMLDocument doc;
    doc.LoadFromText(text);
    // The reference x between a and b yields nothing, so the neighbouring texts meet as ab.
    EXPECT_EQ(doc.DocumentElement()->Text().toStdString(), "ab");
    EXPECT_FALSE(doc.XML().contains(u"top secret"_qs));

    // Here the existing file is named as the external subset of the document type. Since it is not
    // read, nbsp stays undeclared and must appear as a reference node with that name.
    doc.LoadFromText(QStringLiteral("<!DOCTYPE svg SYSTEM \"file://%1\"><svg><g>&nbsp;</g></svg>").arg(secret));
    const TXMLNode *g = doc.DocumentElement()->Child(0);
    ASSERT_EQ(g->ChildCount(), 1);
    EXPECT_EQ(g->Child(0)->NodeType(), TNodeType::ntEntityRef);
    EXPECT_EQ(g->Child(0)->NodeName().toStdString(), "nbsp");
    EXPECT_FALSE(doc.XML().contains(u"top secret"_qs));
}

// Everything a node holds, null texts told from empty ones, and what a load raised.
QString Dump(const TXMLNode *n)
{
    // Null and empty are different results that a plain comparison of strings would hide: null
    // becomes ~ and an empty text becomes two quotes.
    const auto text = [](const QString &t) { return t.isNull() ? u"~"_qs : u'\'' + t + u'\''; };
    QString out = QString::number(int(n->NodeType())) + text(n->Prefix()) + text(n->LocalName()) + text(n->NamespaceURI());
    // For elements and the document the text is gathered from their children, which the recursion
    // below dumps anyway.
    if (n->NodeType() != TNodeType::ntElement && n->NodeType() != TNodeType::ntDocument)
        out += text(n->Text());
    for (const TXMLNamespace &d : n->NamespaceDeclarations())
        out += u" ns("_qs + text(d.Prefix) + text(d.NamespaceURI) + u')';
    for (const TXMLAttribute &a : n->Attributes())
        out += u" @("_qs + text(a.Prefix) + text(a.LocalName) + text(a.NamespaceURI) + text(a.Value) + u')';
    out += u'[';
    for (int i = 0; i < n->ChildCount(); ++i)
        out += Dump(n->Child(i)) + u',';
    return out + u']';
}

// Makes one reading, as bytes or as text and with or without the quick scan, and returns its
// outcome as a string. Callers compare two results that differ only in Quick. AsText must match,
// because fromUtf8 replaces malformed bytes before the reader sees them.
QString ReadBoth(const QByteArray &Bytes, bool AsText, bool Quick, const TXMLReadOptions &Base)
{
    TXMLReadOptions options = Base;
    options.QuickScan = Quick;
    TXMLDocument doc;
    try {
        if (AsText)
            doc.LoadFromText(QString::fromUtf8(Bytes), options);
        else
            doc.LoadFromBytes(Bytes, options);
    } catch (const EXMLLimitError &e) {
        // The number and the message both go into the result, so two readings agree only if they
        // fail at the same limit with the same words.
        return u"limit "_qs + QString::number(int(e.Limit())) + u' ' + e.Message();
    } catch (const EXMLError &e) {
        return u"error "_qs + e.Message();
    }
    // The dump is added because the written text alone would not show, for instance, a null prefix
    // against an empty one.
    return doc.XML() + u'\n' + Dump(doc.Node());
}

TEST(XmlDocument, QuickScanBuildsTheStreamReadersTree)
{
    // Each text, read as bytes and as text, gives the same tree (or the same error) by the quick
    // scanner as by the stream reader alone: the plain ones, and those the scanner hands over.
    std::vector<QByteArray> texts = {
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone='no' ?>\n<!-- head -->\n<svg xmlns=\"http://www.w3.org/2000/svg\"\r\n"
        " xmlns:x=\"urn:x\" width='10' x:k=\"a&amp;b&#x20AC;&#65;\t&#9;c\r\nd\" xml:lang=\"en\" xlink:href=\"#a\">\r\n"
        "  <g id=\"a b\">x &lt;&gt;&quot;&apos; y\rz<![CDATA[ <&> ]]>tail\xc3\xa9\xf0\x9f\x98\x80</g><x:e xmlns:x=\"urn:y\" x:k='1'/>"
        "<!----><e xmlns=\"\"/><h></h ><i a=\">\" b=\"\"/>\n</svg>\n<!-- end -->\n",
        "\xef\xbb\xbf<a/>",
        "<a>&#0;</a>", "<a>&#xD800;</a>", "<a>&#x110000;</a>", "<a>&#99999999999;</a>", "<a>&#x;</a>", "<a>&#;</a>",
        "<a>&foo;</a>", "<a b='&foo;'/>", "<a>&amp</a>", "<a b='<'/>", "<a>]]></a>", "<a b=']]>'/>",
        "<a><!-- x--y --></a>", "<a><!-- x ---></a>", "<a><!-- x\r\ny --></a>", "<a><![CDATA[]]></a>", "<a><![CDATA[x\r\n]]></a>",
        "<a b='1' b='2'/>", "<a xmlns:p='u' xmlns:q='u' p:b='1' q:b='2'/>", "<a xmlns:p='u' xmlns:p='v'/>", "<q:a/>",
        "<a q:b='1'/>", "<a xmlns:p=''/>", "<a xmlns:xml='u'/>", "<a xmlns:p='http://www.w3.org/XML/1998/namespace'/>",
        "<xml:a/>", "<xmlns:a/>", "<a xmlns:xmlns='u'/>", "<a:b:c/>", "<a xmlns:a='u'><a:b:c/></a>", "<:a/>", "<a: />",
        "<a b:='1'/>", "<1a/>", "< a/>", "<a b=1/>", "<a b='1'c='2'/>", "<a b = \"1\" ></a >", "<a/ >", "<a></b>",
        "<a><b></a></b>", "<a></ab>", "<ab></a>", "<a>x</a>y", "<a/><b/>", "x<a/>", "", "   ", "<a>", "<a b='1", "<a b",
        "<?xml version=\"1.1\"?><a/>", "<?xml version=\"1.0\" encoding=\"latin1\"?><a>\xe9</a>", "<?xml version='1.0'?><a/>",
        "<?xml version=\"1.0\"encoding=\"UTF-8\"?><a/>", "<?xml  version = \"1.0\" ?><a/>", "<?xml?><a/>", "<?xmlx?><a/>",
        " <?xml version=\"1.0\"?><a/>", "<a/><?xml version=\"1.0\"?>", "<?pi data?><a/>", "<a><?pi data?></a>",
        "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", "<a>\x01</a>", "<a b='\x01'/>", "<a>\xff</a>", "<a>\xef\xbf\xbe</a>",
        "<a>\xed\xa0\x80</a>", "<a\xc3\xa9/>", "<\xc3\xa9/>", "<a>\xc3</a>", "<a xmlns='urn:a'><b xmlns=''><c/></b><d/></a>",
        "<a xmlns:p='urn:p'><p:b><p:c xmlns:p='urn:q'/></p:b></a>", "<xlink:a/>", "<a><b/>\n\t <c>  </c>\r\n</a>",
        // Document types without declarations are the scanner's; any other goes on.
        "<!DOCTYPE svg><svg/>", "<!-- a --><!DOCTYPE  svg  ><!-- b --><svg/>",
        "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\"><svg/>",
        "<!DOCTYPE svg SYSTEM 'a\"b.dtd'><svg>&nbsp;</svg>", "<!DOCTYPE svg PUBLIC 'a' 'b'\n><svg/>", "<!DOCTYPE svg\r\n><svg/>",
        "<!DOCTYPE svg PUBLIC 'a{' 'b'><svg/>", "<!DOCTYPE svg PUBLIC 'a''b'><svg/>", "<!DOCTYPE svg PUBLIC 'a'><svg/>",
        "<!DOCTYPE svg SYSTEM><svg/>", "<!DOCTYPE svg []><svg/>", "<!DOCTYPEsvg><svg/>", "<!DOCTYPE svg><!DOCTYPE svg><svg/>",
        "<svg/><!DOCTYPE svg>", "<!DOCTYPE 1svg><svg/>", "<!DOCTYPE s:vg><svg/>", "<!DOCTYPE svg SYSTEM 'x'junk><svg/>",
        "<?xml version=\"1.0\"?><!DOCTYPE svg><svg/>", "<!doctype svg><svg/>",
    };
    // Elements of many attributes and declarations, with a duplicate at the end or not.
    const auto many = [](int Count, const char *Last, const char *Form = " a%1='%1'") {
        // With Count 2 and Last " a0='x'" this gives <a xmlns:p='urn:p' a0='0' a1='1' a0='x'/>, a
        // duplicate at the far end of the tag. The prefix p is declared up front because some
        // forms and endings use it.
        QByteArray tag = "<a xmlns:p='urn:p'";
        for (int i = 0; i < Count; ++i)
            tag += QString::fromLatin1(Form).arg(i).toLatin1();
        return tag + Last + "/>";
    };
    // The counts lie on both sides of 16 and 64. Not every ending is a duplicate: p:a0 differs
    // from a0 by its namespace, whereas q:b and p:b in the last ending are the same name because
    // both prefixes mean urn:p.
    for (const int count : {15, 16, 17, 64, 65, 300})
        for (const char *last : {"", " a0='x'", " p:a0='x'", " xmlns:p='urn:q'", " xmlns:q='urn:p' q:b='1' p:b='2'"})
            for (const char *form : {" a%1='%1'", " xmlns:q%1='urn:%1'", " p:b%1=\"&amp;%1\""})
                texts.push_back(many(count, last, form));
    // The first text uses xlink:href without declaring the prefix. Without this entry it would
    // only produce an error, and so would most texts derived from it below.
    TXMLReadOptions options;
    options.ExtraNamespaces.push_back({u"xlink"_qs, u"http://www.w3.org/1999/xlink"_qs});
    for (const QByteArray &text : texts)
        for (const bool asText : {false, true})
            EXPECT_EQ(ReadBoth(text, asText, true, options).toStdString(), ReadBoth(text, asText, false, options).toStdString())
                << text.toStdString() << (asText ? " (text)" : " (bytes)");

    // The limits end the quick scan as they end the stream reader.
    TXMLReadOptions small;
    // Of the texts below, nesting three deep and four elements are just within the limits, while
    // four deep and five elements are just past them. The padded texts are 63 to 68 bytes long and
    // exceed the size.
    small.MaxTextSize = 60;
    small.MaxDepth = 3;
    small.MaxElements = 4;
    for (const QByteArray &text : std::vector<QByteArray>{"<a><a><a/></a></a>", "<a><a><a><a/></a></a></a>", "<a><b/><b/><b/></a>",
                                                         "<a><b/><b/><b/><b/></a>", "<a b='" + QByteArray(56, 'x') + "'/>",
                                                         "<a b='" + QByteArray(57, 'x') + "'/>", "<a>" + QByteArray(56, 'x') + "</a>",
                                                         "<a><!--" + QByteArray(54, 'x') + "--></a>"})
        EXPECT_EQ(ReadBoth(text, false, true, small).toStdString(), ReadBoth(text, false, false, small).toStdString())
            << text.toStdString();

    // Random damage to a plain text: whatever the scanner accepts, the stream reader reads alike.
    const QByteArray seed = texts.front();
    // The seed is fixed and the sequence of this generator is defined by the standard, so a
    // failing round comes up again in the next run.
    std::mt19937 random(97);
    // Mostly characters with a meaning in markup, to hit the decisions of a parser often. The last
    // two bytes form one UTF-8 character but are picked singly, which also produces malformed
    // encoding.
    const QByteArray alphabet = "<>/=&;#x'\"!-[]?: \t\r\naAbB09\xc3\xa9";
    for (int round = 0; round < 4000; ++round) {
        QByteArray text = seed;
        for (int edits = 1 + int(random() % 3); edits > 0; --edits) {
            // The remainder needs a text that is not empty. Three edits remove at most 12 bytes,
            // far fewer than the seed has.
            const int at = int(random() % uint32_t(text.size()));
            switch (random() % 3) {
            case 0: text[at] = alphabet[int(random() % uint32_t(alphabet.size()))]; break;
            case 1: text.remove(at, 1 + int(random() % 4)); break;
            default: text.insert(at, alphabet[int(random() % uint32_t(alphabet.size()))]); break;
            }
        }
        // Stops at the first difference, because one printed text is enough to work from and
        // thousands of further failures would bury it.
        ASSERT_EQ(ReadBoth(text, false, true, options).toStdString(), ReadBoth(text, false, false, options).toStdString())
            << text.toStdString();
    }
}

// The SVG suite (XS_SVG_SUITE, or the one beside the project), each file read both ways.
// An element's attributes are counted before either reader builds anything: a text of one
// element with hundreds of thousands is refused at once, by both readers alike, with or without
// a document type sending it to the stream reader, and an element at the limit reads the same.
TEST(XmlDocument, AttributesOfAnElementAreBounded)
{
    // For example, element(2, 1) gives <rect xmlns:n0='urn:0' data-a0="0" data-a1="1"/>. Attribute
    // values use double quotes so that an element without declarations fits inside an entity value
    // in single quotes.
    const auto element = [](int Attributes, int Declarations = 0) {
        QByteArray text = "<rect";
        for (int i = 0; i < Declarations; ++i)
            text += " xmlns:n" + QByteArray::number(i) + "='urn:" + QByteArray::number(i) + "'";
        for (int i = 0; i < Attributes; ++i)
            text += " data-a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
        return text + "/>";
    };
    const TXMLReadOptions defaults;
    // The expected message fixes the default limit at 2048, since the options are left as they
    // are.
    const QString refused = u"limit "_qs + QString::number(int(EXMLLimitError::TLimit::Attributes))
                            + u" XML element has more than 2048 attributes"_qs;
    {
        // One guard spans all twelve readings: three heads, two readers, and bytes or text. The
        // block ends it before the edge cases begin.
        const TDeadlockGuard deadline("200,000 attributes read within 2 s", std::chrono::seconds(2));
        const QByteArray body = "<svg>" + element(200000) + "</svg>";
        for (const QByteArray &head : {QByteArray(), QByteArray("<!DOCTYPE svg>"), QByteArray("<?pi x?>")})
            for (const bool quick : {true, false})
                for (const bool asText : {false, true})
                    EXPECT_EQ(ReadBoth(head + body, asText, quick, defaults).toStdString(), refused.toStdString())
                        << head.toStdString() << quick << asText;
    }
    // The edges of the limit, namespace declarations counted, in the text and inside an entity
    // (whose quotes may be written as references); malformed text after the element or not.
    TXMLReadOptions options;
    options.MaxAttributes = 100;
    const QString over = u"limit "_qs + QString::number(int(EXMLLimitError::TLimit::Attributes))
                         + u" XML element has more than 100 attributes"_qs;
    // Character references in an entity value are resolved when the entity is declared, so its
    // content is ordinary markup again by the time &e; is used. A count that looked only for
    // literal < and quotes in the text would miss these 101 attributes.
    const QByteArray inEntity = element(101).replace("\"", "&#34;").replace("<", "&#60;");
    // The flag tells whether the text must be read. Declarations share the limit, so 99 and 1 pass
    // while 100 and 1 do not. The unfinished closing tag must still give the limit error, and the
    // 500 attributes inside a comment count for nothing.
    const std::vector<std::pair<QByteArray, bool>> cases = {
        {"<svg>" + element(100) + "</svg>", true},
        {"<svg>" + element(101) + "</svg>", false},
        {"<svg>" + element(99, 1) + "</svg>", true},
        {"<svg>" + element(100, 1) + "</svg>", false},
        {"<svg>" + element(0, 101) + "</svg>", false},
        {"<svg>" + element(101) + "</svg", false},
        {"<svg><!--" + element(500) + "-->" + element(100) + "</svg>", true},
        {"<!DOCTYPE svg [<!ENTITY e '" + element(100) + "'>]><svg>&e;</svg>", true},
        {"<!DOCTYPE svg [<!ENTITY e '" + element(101) + "'>]><svg>&e;</svg>", false},
        {"<!DOCTYPE svg [<!ENTITY e '" + inEntity + "'>]><svg>&e;</svg>", false},
    };
    for (const auto &[text, reads] : cases)
        for (const bool asText : {false, true}) {
            const QString quick = ReadBoth(text, asText, true, options);
            // Once both readers are known to agree, checking the quick result below speaks for
            // both.
            EXPECT_EQ(quick.toStdString(), ReadBoth(text, asText, false, options).toStdString()) << text.left(80).toStdString();
            if (reads)
                EXPECT_FALSE(quick.startsWith(u"limit"_qs) || quick.startsWith(u"error"_qs)) << quick.left(200).toStdString();
            else
                EXPECT_EQ(quick.toStdString(), over.toStdString()) << text.left(80).toStdString();
        }
}

TEST(XmlDocument, QuickScanMatchesOnAFolder)
{
    const QString folder = SvgSuiteFolder();
    // The suite is not part of every setup, so a missing folder skips the test instead of failing
    // it.
    if (!QFileInfo(folder).isDir())
        GTEST_SKIP() << "no SVG suite at " << folder.toStdString();
    TXMLReadOptions options;
    // Files that use xlink without declaring it would otherwise be compared only by their errors.
    options.ExtraNamespaces.push_back({u"xlink"_qs, u"http://www.w3.org/1999/xlink"_qs});
    int files = 0, differ = 0;
    for (QDirIterator it(folder, {u"*.svg"_qs, u"*.xml"_qs, u"*.xPrj"_qs}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        ++files;
        // Whether a file is well formed does not matter here: if both readers refuse it with the
        // same message, it counts as equal.
        if (ReadBoth(bytes, false, true, options) != ReadBoth(bytes, false, false, options)) {
            ++differ;
            // A difference is recorded with the file name and the loop goes on, so that one run
            // lists every file that differs.
            ADD_FAILURE() << f.fileName().toStdString();
        }
    }
    // Guards against passing on nothing: an empty or wrong folder would show no differences
    // either.
    EXPECT_GT(files, 1000);
    std::printf("files=%d differ=%d\n", files, differ);
}

} // namespace
