// The binary form of a document: a tree saved and read back (sizes of 0 drawing as the text
// does), streams for another class, unknown element classes, and damaged or hostile streams.
#include "BinaryStream.h"
#include "ClassRegistry.h"
#include "SVGDocument.h"
#include "StreamError.h"
#include "SvgRender.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks the binary stream form of an SVG document against its text form. Good streams come from
// SaveToBinary on a document loaded from text, and what is read back is compared through
// SaveToText, rendered pictures or single properties. Bad streams are put together with TWriter:
// DocumentStream supplies the frame, WriteGroup adds a child to it, and ErrorOf turns the
// exception of a refused load into text. The picture below is shared by several tests and mixes
// attributes, styles, references, kept elements and nested groups.
const QString picture = uR"(<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'
    viewBox='0 0 50 40'>
  <g id='a' fill-rule='evenodd' class='c d' marker-end='url(#m)' transform='translate(3 4)'
     font-family="'DejaVu Sans', serif" font-size='12pt' font-weight='bold' text-decoration='underline'
     stroke='url(#p) red' stroke-dasharray='3 1' stroke-width='2' fill-opacity='0.5'>
    <title>T</title>
    <g id='b' opacity='0.5' style='visibility:hidden'/>
    <metadata id='meta'><x:y xmlns:x='urn:x' v='1'/></metadata>
    <a id='link' xlink:href='#b'><g/></a>
  </g>
  <filter id='f'><feFlood/></filter>
  <symbol id='s' viewBox='1 2 3 4'/>
  <use id='u' xlink:href='#s'/>
</svg>)"_qs;

// Gives the message of the Exception the action throws. An exception of another type passes
// through and fails the test; a fixed text stands for no exception, so a failed comparison shows
// that case plainly.
QString ErrorOf(const std::function<void()> &Action)
{
    try {
        Action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

// A document stream by hand: the document's header, then Body, then the two end markers.
QByteArray DocumentStream(const std::function<void(TWriter &)> &Body, const QString &ClassName = u"TSVGDocument"_qs)
{
    QByteArray bytes;
    TWriter w(bytes);
    w.WriteSignature();
    // The class name is the caller's, so a stream can open as another class than the document
    // expects.
    w.WriteStr(ClassName);
    w.WriteStr(QString());
    Body(w);
    w.WriteListEnd();
    w.WriteListEnd();
    return bytes;
}

// One child as a list of names and values: its class, its ID, then whatever Inside adds, such as a
// nested ChildItems.
void WriteGroup(TWriter &W, const QString &Id, const std::function<void(TWriter &)> &Inside = {})
{
    W.WriteListBegin();
    W.WriteStr(u"ElementClass"_qs);
    W.WriteString(u"TSVGGroup"_qs);
    W.WriteStr(u"ID"_qs);
    W.WriteString(Id);
    // An empty std::function converts to false, so with the default argument the group holds its
    // class and ID alone.
    if (Inside)
        Inside(W);
    W.WriteListEnd();
}


// Counts pixels whose red channel is above 64. The margin lets a faint blended edge pass, while
// the green of the test bodies has no red, so a result of 0 means the red content was not drawn.
int RedPixels(const QImage &Image)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            n += qRed(Image.pixel(x, y)) > 64;
    return n;
}

// Each body is drawn once from the text and once from the saved binary. Equal pictures alone would
// also pass if both drew the wrong thing, which is why the red count is checked as well.
TEST(SvgBinary, SizesOfZeroDrawAsTheTextDoes)
{
    // What must not show is red: a size of 0 or less that leaves its element undrawn, and a
    // gradient of no length or radius, which paints its last stop.
    const char *bodies[] = {
        "<rect width='0' height='10' fill='red'/>",
        "<svg width='0' height='10'><rect width='10' height='10' fill='red'/></svg>",
        "<svg width='10' height='-3'><rect width='10' height='10' fill='red'/></svg>",
        "<defs><symbol id='s'><rect width='10' height='10' fill='red'/></symbol></defs>"
        "<use xlink:href='#s' width='0' height='10'/>",
        "<defs><marker id='m' markerWidth='0'><rect width='4' height='4' fill='red'/></marker></defs>"
        "<path d='M2 2 L8 8' stroke='green' marker-end='url(#m)'/>",
        "<defs><marker id='m' markerHeight='0'><rect width='4' height='4' fill='red'/></marker></defs>"
        "<path d='M2 2 L8 8' stroke='green' marker-end='url(#m)'/>",
        "<defs><radialGradient id='g' r='0'><stop offset='0' stop-color='red'/><stop offset='1' stop-color='green'/>"
        "</radialGradient></defs><rect width='10' height='10' fill='url(#g)'/>",
        "<defs><linearGradient id='g' x2='0'><stop offset='0' stop-color='red'/><stop offset='1' stop-color='green'/>"
        "</linearGradient></defs><rect width='10' height='10' fill='url(#g)'/>",
    };
    for (const char *body : bodies) {
        // The scene's options: the default ones draw every radial gradient at its full size.
        TSVGDocument doc, again;
        doc.SetOptions(SVGOptionsOf(SVGSceneOptions));
        // Both documents get the same options before they load, so the options cannot account for
        // a difference between the pictures.
        again.SetOptions(doc.GetOptions());
        doc.LoadFromText(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                        "width='10' height='10'>%1</svg>")
                             .arg(QLatin1StringView(body)));
        again.LoadFromBinary(doc.SaveToBinary());
        const QImage drawn = Render(doc, 10, 10);
        EXPECT_EQ(RedPixels(drawn), 0) << body;
        EXPECT_EQ(Render(again, 10, 10), drawn) << body;
        EXPECT_EQ(again.SaveToText().toStdString(), doc.SaveToText().toStdString()) << body;
    }
}

// Runs once with style properties saved as ordinals and once with their names, since
// opSaveBinaryProperties decides which form the stream takes.
TEST(SvgBinary, TreeReadsBackEqual)
{
    for (bool ordinals : {true, false}) {
        TSVGDocument doc;
        TSVGOptions options = doc.GetOptions();
        if (!ordinals)
            options.Exclude(TSVGOption::opSaveBinaryProperties);
        doc.SetOptions(options);
        doc.LoadFromText(picture);
        const QByteArray bytes = doc.SaveToBinary();
        // The name is in the bytes just when the option is off, which proves that the loop covers
        // both forms.
        EXPECT_EQ(bytes.contains("ipFillRule"), !ordinals);

        TSVGDocument again;
        again.SetOptions(options);
        int loading = 0;
        // Reading the binary form must not raise OnLoading, although a load from text does.
        again.OnLoading = [&](TSVGDocument *) { ++loading; };
        again.LoadFromBinary(bytes);
        EXPECT_EQ(loading, 0);
        // Everything the text form holds is the same.
        EXPECT_EQ(again.SaveToText().toStdString(), doc.SaveToText().toStdString());
        TSVGElement *a = nullptr;
        ASSERT_TRUE(again.AllItems().TryGetValue(u"a"_qs, a));
        auto *g = qobject_cast<TSVGGraphicElement *>(a);
        ASSERT_TRUE(g);
        // Looks at the values behind the text: evenodd is the group's own and not inherited,
        // translate(3 4) has become its matrix, and the viewBox reads back as 0, 0, 50, 40.
        EXPECT_FALSE(g->IsInherited(TSVGStyleProperty::ipFillRule));
        EXPECT_EQ(g->FillRule(), TSVGFillRule::frEvenOdd);
        EXPECT_EQ(g->Matrix(), TMatrix::fromTranslate(3, 4));
        EXPECT_EQ(again.ViewBoxRect(), TRectF(0, 0, 50, 40));
    }
}

TEST(SvgBinary, StreamsForOtherClassesAndUnknownElements)
{
    TSVGDocument doc;
    // Filled first, so that the count of 0 after the refused stream shows that the load cleared
    // the document.
    doc.LoadFromText(picture);
    const QByteArray group = DocumentStream([](TWriter &) {}, u"TSVGGroup"_qs);
    EXPECT_EQ(ErrorOf([&] { doc.LoadFromBinary(group); }).toStdString(),
              "Stream read error: TSVGGroup does not match expected TSVGDocument class name");
    EXPECT_EQ(doc.Count(), 0);

    const QByteArray unknown = DocumentStream([](TWriter &w) {
        w.WriteStr(u"ChildItems"_qs);
        w.WriteValue(TValueType::vaCollection);
        WriteGroup(w, u"first"_qs);
        // The second child names a class that is not registered. The first end below closes this
        // child, the next one the collection.
        w.WriteListBegin();
        w.WriteStr(u"ElementClass"_qs);
        w.WriteString(u"TSVGFoo"_qs);
        w.WriteListEnd();
        w.WriteListEnd();
    });
    // Written out instead of using ErrorOf because the type matters here: just EClassNotFound is
    // caught, and another exception fails the test.
    try {
        doc.LoadFromBinary(unknown);
        ADD_FAILURE() << "an unknown class loaded";
    } catch (const EClassNotFound &e) {
        EXPECT_EQ(e.Message().toStdString(), "Class TSVGFoo not found");
    }
    // The child read before the unknown one stays, unlike with the damaged streams of the next
    // test, which leave the document empty.
    ASSERT_EQ(doc.Count(), 1);
    EXPECT_EQ(doc.Item(0)->ID(), u"first"_qs);
}

TEST(SvgBinary, DamagedAndHostileStreams)
{
    TSVGDocument source;
    source.LoadFromText(picture);
    const QByteArray bytes = source.SaveToBinary();
    // Every cut of a good stream ends in an error and an empty document.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        TSVGDocument doc;
        // A child is in place beforehand; without it, a load that failed before clearing would
        // show a count of 0 too.
        doc.AddOwnedChild(new TSVGGroup(&doc));
        // The cuts run from 0 bytes to one byte short of the whole, so the complete stream is not
        // among them.
        EXPECT_THROW(doc.LoadFromBinary(bytes.left(cut)), EReadError) << cut;
        EXPECT_EQ(doc.Count(), 0) << cut;
    }

    // Children nested without end, and a property set naming a member the vocabulary lacks.
    std::function<void(TWriter &, int)> nest = [&](TWriter &w, int level) {
        w.WriteStr(u"ChildItems"_qs);
        w.WriteValue(TValueType::vaCollection);
        WriteGroup(w, QString::number(level), [&](TWriter &inner) {
            // Each level puts one group inside the group of the level before, so levels 0 to 300
            // make 301 nested groups.
            if (level < 300)
                nest(inner, level + 1);
        });
        w.WriteListEnd();
    };
    const QByteArray deep = DocumentStream([&](TWriter &w) { nest(w, 0); });
    const QByteArray badSet = DocumentStream([](TWriter &w) {
        w.WriteStr(u"InheritedProperties"_qs);
        w.WriteListBegin();
        w.WriteInteger(99);
        w.WriteListEnd();
    });
    for (const QByteArray &hostile : {deep, badSet}) {
        TSVGDocument doc;
        EXPECT_EQ(ErrorOf([&] { doc.LoadFromBinary(hostile); }).toStdString(), "Invalid property value");
        EXPECT_EQ(doc.Count(), 0);
    }
}

TEST(SvgBinary, ChildItemsOfAnElement)
{
    // An element streams its children in its own "ChildItems"; read into an empty element of the
    // same class they give the same tree.
    TSVGDocument doc;
    doc.LoadFromText(picture);
    TSVGElement *a = nullptr;
    ASSERT_TRUE(doc.AllItems().TryGetValue(u"a"_qs, a));
    QByteArray bytes;
    TWriter w(bytes);
    a->WriteChildItems(w);

    TSVGDocument other;
    // A local group that belongs to the document without being its child. It is declared after the
    // document and so destroyed first, while the document it refers to still exists.
    TSVGGroup copy(&other);
    TReader r(bytes);
    copy.ReadChildItems(r);
    // Stops here on a mismatch, as the loop below indexes both elements with the same count.
    ASSERT_EQ(copy.Count(), a->Count());
    for (int i = 0; i < a->Count(); ++i) {
        EXPECT_EQ(copy.Item(i)->ClassName(), a->Item(i)->ClassName());
        EXPECT_EQ(copy.Item(i)->ID(), a->Item(i)->ID());
    }
    // The elements read take the document of the copy as theirs, so b is in its id table although
    // the copy was never added to the tree.
    EXPECT_TRUE(other.AllItems().ContainsKey(u"b"_qs));
}

} // namespace
