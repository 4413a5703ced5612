#include "XmlDocument.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    EXPECT_EQ(doc.XML().toStdString(), text.toStdString());

    TXMLNode *svg = doc.DocumentElement();
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->LocalName(), u"svg"_qs);
    EXPECT_EQ(svg->NamespaceURI(), u"http://www.w3.org/2000/svg"_qs);
    ASSERT_EQ(svg->Attributes().size(), 2u);
    EXPECT_EQ(svg->Attributes()[0].Name(), u"width"_qs);
    EXPECT_EQ(svg->Attributes()[1].Name(), u"id"_qs);

    TXMLNode *g = svg->FindChildElement(u"g"_qs);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Attribute(u"b"_qs), u"<&\""_qs);
    EXPECT_TRUE(g->HasAttribute(u"x:k"_qs));
    EXPECT_TRUE(g->HasAttributeNS(u"k"_qs, u"urn:x"_qs));
    EXPECT_FALSE(g->HasAttributeNS(u"k"_qs, QString()));
    EXPECT_EQ(g->Text(), u"  a<b"_qs);
    ASSERT_EQ(g->ChildCount(), 2);
    EXPECT_EQ(g->Child(0)->NodeType(), TNodeType::ntText);
    EXPECT_EQ(g->Child(1)->NodeType(), TNodeType::ntCData);

    TXMLNode *e = svg->FindChildElement(u"e"_qs);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Prefix(), u"x"_qs);
    EXPECT_EQ(e->NodeName(), u"x:e"_qs);
    EXPECT_EQ(e->FindNamespaceURI(u"x"_qs), u"urn:x"_qs);
    EXPECT_EQ(NodeTypeName(svg->Child(1)->NodeType()), u"ntComment"_qs);
}

TEST(XmlDocument, ExtraNamespaceIsTakenAsDeclared)
{
    TXMLReadOptions options;
    options.ExtraNamespaces.push_back({u"xlink"_qs, u"http://www.w3.org/1999/xlink"_qs});
    TXMLDocument doc;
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
    svg->SetAttribute(u"a"_qs, u"3\n"_qs);
    TXMLNode *title = svg->AddChild(u"title"_qs, u"http://www.w3.org/2000/svg"_qs);
    title->SetText(u"T & U"_qs);
    svg->AddChild(u"g"_qs, u"http://www.w3.org/2000/svg"_qs)->AddChild(u"rect"_qs, u"http://www.w3.org/2000/svg"_qs);
    EXPECT_EQ(doc.XML().toStdString(), R"(<svg xmlns="http://www.w3.org/2000/svg" a="3&#10;" b="2">
  <title>T &amp; U</title>
  <g>
    <rect/>
  </g>
</svg>)");

    svg->DeleteAttribute(svg->AttributeIndex(u"a"_qs));
    svg->RemoveChild(svg->FindChildElement(u"g"_qs));
    title->SetText(QString());
    EXPECT_EQ(svg->XML(true).toStdString(), "<svg xmlns=\"http://www.w3.org/2000/svg\" b=\"2\">\n  <title/>\n</svg>");
    EXPECT_EQ(svg->FindChildElement(u"g"_qs), nullptr);
}

TEST(XmlDocument, MalformedTextNamesLineAndColumnAndKeepsTheDocument)
{
    TXMLDocument doc;
    doc.LoadFromText(u"<a/>"_qs);
    try {
        doc.LoadFromText(u"<svg>\n  <g></svg>"_qs);
        FAIL() << "no error";
    } catch (const EXMLError &e) {
        EXPECT_TRUE(e.Message().startsWith(u"XML error in line 2, column "_qs)) << e.what();
    }
    ASSERT_TRUE(doc.DocumentElement());
    EXPECT_EQ(doc.DocumentElement()->LocalName(), u"a"_qs);
    EXPECT_THROW(doc.LoadFromText(QString()), EXMLError);
    EXPECT_THROW(doc.LoadFromFile(u"/nonexistent/x.svg"_qs), EFOpenError);
}

TEST(XmlDocument, LimitsEndHostileTexts)
{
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
    EXPECT_EQ(limitOf(QByteArray(1001, ' '), options), int(EXMLLimitError::TLimit::TextSize));
    EXPECT_EQ(limitOf("<a><a><a><a><a/></a></a></a></a>", options), -2);
    EXPECT_EQ(limitOf("<a><a><a><a><a><a/></a></a></a></a></a>", options), int(EXMLLimitError::TLimit::Depth));
    EXPECT_EQ(limitOf("<a>" + QByteArray("<b/>").repeated(10) + "</a>", options), int(EXMLLimitError::TLimit::Elements));
    // Entities that expand past the size of the text, though each stays within its own limit.
    EXPECT_EQ(limitOf("<!DOCTYPE a [<!ENTITY e '" + QByteArray(400, 'x') + "'>]><a>&e;&e;&e;</a>", options),
              int(EXMLLimitError::TLimit::TextSize));
}

TEST(XmlDocument, EntityBombIsTheReadersError)
{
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
    EXPECT_EQ(doc.DocumentElement()->Text().toStdString(), "ab");
    EXPECT_FALSE(doc.XML().contains(u"top secret"_qs));

    doc.LoadFromText(QStringLiteral("<!DOCTYPE svg SYSTEM \"file://%1\"><svg><g>&nbsp;</g></svg>").arg(secret));
    const TXMLNode *g = doc.DocumentElement()->Child(0);
    ASSERT_EQ(g->ChildCount(), 1);
    EXPECT_EQ(g->Child(0)->NodeType(), TNodeType::ntEntityRef);
    EXPECT_EQ(g->Child(0)->NodeName().toStdString(), "nbsp");
    EXPECT_FALSE(doc.XML().contains(u"top secret"_qs));
}

} // namespace
