// Markers, patterns and images: placement, tiles, picture rectangles, files read only inside the
// document's folder, and hostile documents that must end.
#include "Bitmap.h"
#include "CXPathData.h"
#include "Canvas.h"
#include "SVGDocument.h"
#include "SVGGradient.h"
#include "SVGImage.h"
#include "SVGMarker.h"
#include "SVGPattern.h"
#include "SVGPropertyParsers.h"
#include "SVGViewBox.h"
#include "SvgMeasure.h"
#include "SvgRender.h"
#include "SvgTestDocument.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <numbers>

namespace {

QString Svg(const QString &Body, int W = 100, int H = 100)
{
    // The body goes in last, after the width and height, so percent signs in it are not taken for
    // place markers. The xlink prefix is declared for the bodies that use xlink:href.
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                          "width='%1' height='%2'>%3</svg>")
        .arg(W)
        .arg(H)
        .arg(Body);
}

std::unique_ptr<TSVGDocument> Load(const QString &Body, int W = 100, int H = 100)
{
    // The document comes from text and so has no folder, on which the test of relative file names
    // depends.
    auto doc = std::make_unique<TSVGDocument>();
    doc->SetOptions(SVGOptionsOf(SVGSceneOptions));
    doc->LoadFromText(Svg(Body, W, H));
    return doc;
}

// Looks the id up in the document's table and casts the result. Null means either an unknown id or
// an element of another class. The document keeps ownership.
template <class T>
T *Find(TSVGDocument &Doc, const QString &Id)
{
    TSVGElement *e = nullptr;
    Doc.AllItems().TryGetValue(Id, e);
    return qobject_cast<T *>(e);
}

void Write(const QString &File, const QString &Text)
{
    QFile f(File);
    // A failed assertion leaves only this function, not the test that called it. On the normal
    // path the file is closed when f goes out of scope, so a document can read it straight
    // afterwards.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Text.toUtf8());
}

constexpr double Pi = std::numbers::pi;

} // namespace

TEST(SvgMarker, AnglesAtVertices)
{
    auto doc = Load(u"<marker id='a' orient='auto'/><marker id='f' orient='45'/>"_qs);
    auto *automatic = Find<TSVGMarker>(*doc, u"a"_qs);
    auto *fixed = Find<TSVGMarker>(*doc, u"f"_qs);
    float angle = 0;
    ASSERT_TRUE(automatic->StartAngle({0, 0}, {10, 0}, angle));
    EXPECT_FLOAT_EQ(angle, 0);
    // Angles are in radians and y runs down, so a segment from (0, 0) to (0, 10) gives a quarter
    // turn.
    ASSERT_TRUE(automatic->EndAngle({0, 0}, {0, 10}, angle));
    EXPECT_FLOAT_EQ(angle, float(Pi / 2));
    // The way in points along x and the way out along y; the marker takes the direction halfway
    // between, 45 degrees.
    ASSERT_TRUE(automatic->MidAngle({0, 0}, {10, 0}, {10, 10}, angle));
    EXPECT_FLOAT_EQ(angle, float(Pi / 4));
    // No direction next to a zero-length segment: no marker there, unless the angle is fixed.
    EXPECT_FALSE(automatic->StartAngle({5, 5}, {5, 5}, angle));
    EXPECT_FALSE(automatic->MidAngle({5, 5}, {5, 5}, {6, 5}, angle));
    // The attribute says 45 degrees and the method answers in radians. A fixed angle needs no
    // direction, so coinciding points do no harm.
    ASSERT_TRUE(fixed->StartAngle({5, 5}, {5, 5}, angle));
    EXPECT_NEAR(angle, Pi / 4, 1e-6);
}

TEST(SvgMarker, VerticesOfPathsAndPointLists)
{
    // One curve then a line: a single inner vertex, at the curve's end, with its tangents.
    TCXPathData path;
    // The control points (1, 1) and (2, 2) are not vertices themselves. The second one is still
    // needed as Prev, since the curve arrives at (3, 3) from there.
    path.SetData(u"M0 0 C1 1 2 2 3 3 L4 4"_qs);
    const auto vertices = SVGPathMarkerVertices(path);
    int mids = 0;
    for (const TSVGMarkerVertex &v : vertices)
        if (v.Kind == TSVGMarkerVertex::TKind::Mid) {
            ++mids;
            EXPECT_EQ(v.At, QPointF(3, 3));
            EXPECT_EQ(v.Prev, QPointF(2, 2));
        }
    EXPECT_EQ(mids, 1);
    // A polyline whose first points coincide takes its start direction from the first that
    // differs; two points give a start and an end only.
    const auto points = SVGPointMarkerVertices({{0, 0}, {0, 0}, {5, 0}});
    // An empty list would make front() undefined, so the test has to stop here.
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.front().Next, QPointF(5, 0));
    EXPECT_EQ(SVGPointMarkerVertices({{0, 0}, {5, 0}}).size(), 2u);
}

// MarkerMatrix gets the vertex, the angle, the stroke width and the matrix of the element. The
// identity is passed for the last, so the mapped points can be read in the element's own units.
TEST(SvgMarker, ViewportFollowsTheStrokeWidth)
{
    auto doc = Load(u"<marker id='m' markerWidth='3' markerHeight='3' viewBox='0 0 10 10'/>"
                    "<marker id='n' refX='1' refY='2'/>"_qs);
    // Stroke 2: a 6 x 6 viewport, the content scaled by 0.6.
    const TMatrix m = Find<TSVGMarker>(*doc, u"m"_qs)->MarkerMatrix({0, 0}, 0, 2, TMatrix());
    EXPECT_NEAR(m.map(QPointF(10, 10)).x(), 6, 1e-5);
    EXPECT_NEAR(m.m11(), 0.6, 1e-6);
    // Without a view box the stroke width still scales the content, the reference point lands
    // on the vertex.
    const TMatrix n = Find<TSVGMarker>(*doc, u"n"_qs)->MarkerMatrix({50, 50}, float(Pi / 2), 3, TMatrix());
    EXPECT_NEAR(n.map(QPointF(1, 2)).x(), 50, 1e-4);
    EXPECT_NEAR(n.map(QPointF(1, 2)).y(), 50, 1e-4);
    // The point (2, 2) lies one unit along x from the reference point. A quarter turn points that
    // unit down and the stroke width makes it 3, hence 53.
    EXPECT_NEAR(n.map(QPointF(2, 2)).y(), 53, 1e-4); // x turned onto y, times 3
}

TEST(SvgMarker, DrawnAtTheVerticesAndWrittenBack)
{
    // A 4 x 4 square centred on each end of the line; the mid marker is absent on a two-point path.
    auto doc = Load(u"<marker id='m' markerUnits='userSpaceOnUse' markerWidth='4' markerHeight='4' refX='2' refY='2' "
                    "orient='auto'><rect width='4' height='4' fill='blue'/></marker>"
                    "<path d='M10 50 L90 50' stroke='none' marker-start='url(#m)' marker-end='url(#m)'/>"
                    // A marker used in its own content ends there.
                    "<marker id='r' markerUnits='userSpaceOnUse' markerWidth='10' markerHeight='10'>"
                    "<path d='M0 0 L5 5' stroke='red' marker-end='url(#r)'/></marker>"
                    "<line x1='10' y1='80' x2='20' y2='80' marker-end='url(#r)'/>"_qs);
    const QImage image = Render(*doc, 100, 100);
    // The squares cover x from 8 to 12 and from 88 to 92. The path has no stroke, so the pixel
    // halfway along it must stay clear.
    EXPECT_EQ(image.pixel(10, 50), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(89, 50), 0xFF0000FFu);
    EXPECT_EQ(qAlpha(image.pixel(50, 50)), 0);
    // The marker hangs at the line's end (20, 80) with no reference point, so its diagonal runs to
    // (25, 85) and passes this pixel. The bound is loose because the edge of a slanted line is
    // blended.
    EXPECT_GT(qRed(image.pixel(22, 82)), 100);

    // Markers of a stroke 0.05 wide are drawn for a stroke of 0.1: a 10 x 10 marker becomes one
    // unit, ten pixels under the scale.
    auto thin = Load(u"<marker id='m' markerWidth='10' markerHeight='10'><rect width='10' height='10' fill='blue'/></marker>"
                     "<g transform='scale(10)'><path d='M1 1 L5 1' stroke='black' stroke-width='0.05' marker-start='url(#m)'/></g>"_qs);
    const QImage scaled = Render(*thin, 100, 100);
    // The vertex (1, 1) lands on pixel 10 and the marker reaches to 20. At the true width of 0.05
    // it would end at 15, so pixel 18 tells the two apart, and 22 shows that it is no larger.
    EXPECT_EQ(scaled.pixel(18, 18), 0xFF0000FFu);
    EXPECT_EQ(qAlpha(scaled.pixel(22, 22)), 0);

    auto again = std::make_unique<TSVGDocument>();
    // Saved and loaded again, the marker must keep its automatic angle, its units and its lengths.
    again->LoadFromText(doc->SaveToText());
    auto *m = Find<TSVGMarker>(*again, u"m"_qs);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->AutomaticOrientation());
    EXPECT_EQ(m->Units(), TSVGMarkerUnit::muUserSpaceOnUse);
    EXPECT_FLOAT_EQ(m->RefX()->Value(), 2);
    EXPECT_FLOAT_EQ(m->MarkerWidth()->Value(), 4);
}

TEST(SvgMarker, HitWhereItIsDrawn)
{
    // 4 x 4 squares centred on the vertices, scaled by the stroke width; the path itself paints
    // nothing, so only its markers answer.
    auto doc = Load(u"<marker id='m' markerWidth='4' markerHeight='4' refX='2' refY='2' orient='auto'>"
                    "<rect id='c' width='4' height='4'/></marker>"
                    "<path id='p' d='M10 50 L50 50 L50 90' fill='none' stroke='none' marker-mid='url(#m)'/>"
                    "<marker id='r' markerUnits='userSpaceOnUse' markerWidth='10' markerHeight='10'>"
                    "<path id='inner' d='M0 0 L5 5' stroke='red' marker-end='url(#r)'/></marker>"
                    "<line id='l' x1='80' y1='10' x2='90' y2='10' marker-end='url(#r)'/>"
                    "<g transform='scale(10)'><path id='thin' d='M1 8 L5 8' stroke='none' stroke-width='0.05' "
                    "marker-start='url(#m)'/></g>"_qs);
    // Searches with the picture's own size as the view, so the coordinates are those of the
    // drawing. An empty string stands for no hit.
    const auto hit = [&](double X, double Y) {
        TSVGGraphicElement *found = doc->ElementAtPos(nullptr, TPointF(X, Y), TRectF(0, 0, 100, 100), {});
        return found ? found->ID() : QString();
    };
    // The stroke width is 1 by default, so the square on the middle vertex covers 48 to 52 both
    // ways: 51 is inside it and 53 outside.
    EXPECT_EQ(hit(51, 51), u"p"_qs) << "a click on a marker reports its path";
    EXPECT_EQ(hit(53, 53), QString()) << "beyond the square";
    EXPECT_EQ(hit(10, 50), QString()) << "no start marker";
    EXPECT_EQ(hit(93, 13), u"l"_qs) << "a marker inside its own content ends the search";
    // A stroke 0.05 wide places markers as 0.1 does: a 4 x 4 square of four tenths, four pixels.
    EXPECT_EQ(hit(11.5, 81.5), u"thin"_qs);
    EXPECT_EQ(hit(13, 83), QString());

    auto *m = Find<TSVGMarker>(*doc, u"m"_qs);
    TSVGGraphicElement *content = Find<TSVGGraphicElement>(*doc, u"c"_qs);
    const TRectF view(0, 0, 100, 100);
    // Called on the marker itself, the search gives the element inside its content, whereas a
    // search of the document reports the path that carries the marker.
    EXPECT_EQ(m->MarkerAtPos({50, 50}, 0, 1, TMatrix(), nullptr, {51, 51}, view, {}), content);
    EXPECT_EQ(m->MarkerAtPos({50, 50}, 0, 1, TMatrix(), nullptr, {55, 55}, view, {}), nullptr);
    // A stroke of 3 makes the square 12 wide, from 44 to 56, so the point that was missed before
    // is now inside.
    EXPECT_EQ(m->MarkerAtPos({50, 50}, 0, 3, TMatrix(), nullptr, {55, 55}, view, {}), content)
        << "twelve units wide on a stroke of 3";
    EXPECT_EQ(m->StartMarkerAtPos({50, 50}, {50, 50}, 1, TMatrix(), nullptr, {50, 50}, view, {}), nullptr)
        << "no direction, nothing drawn, nothing hit";
    // The end marker stands on the second point and takes its angle from the segment leading
    // there.
    EXPECT_EQ(m->EndMarkerAtPos({0, 50}, {50, 50}, 1, TMatrix(), nullptr, {50, 50}, view, {}), content);
}

TEST(SvgMarker, PercentagesAndTheReferrersOpacity)
{
    // Percentages count against the view box the marker stands in: a 20 x 20 marker whose
    // reference point is (10, 10) on a 200 x 100 view box; written back as percentages.
    auto doc = std::make_unique<TSVGDocument>();
    doc->SetOptions(SVGOptionsOf(SVGSceneOptions));
    doc->LoadFromText(u"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100' width='200' height='100'>"
                      "<marker id='m' markerUnits='userSpaceOnUse' refX='5%' refY='10%' markerWidth='10%' markerHeight='20%'>"
                      "<rect width='20' height='20' fill='blue'/></marker>"
                      "<path d='M50 50 L150 50' marker-start='url(#m)'/>"
                      // Half opaque: so are its markers.
                      "<path d='M100 20 L150 20' opacity='0.5' marker-start='url(#m)'/></svg>"_qs);
    auto *m = Find<TSVGMarker>(*doc, u"m"_qs);
    ASSERT_NE(m, nullptr);
    // Horizontal lengths count against the width and vertical ones against the height: 5% of 200
    // and 10% of 100 both give 10, and 20% of 100 gives a height of 20.
    EXPECT_FLOAT_EQ(m->RefX()->Value(), 10);
    EXPECT_FLOAT_EQ(m->MarkerHeight()->Value(), 20);
    const QImage image = Render(*doc, 200, 100);
    // With (10, 10) placed on the vertex (50, 50) the marker covers 40 to 60, so 41 and 59 are its
    // near and far corners and 61 is beyond it.
    EXPECT_EQ(image.pixel(41, 41), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(59, 59), 0xFF0000FFu);
    EXPECT_EQ(qAlpha(image.pixel(61, 50)), 0);
    // This marker covers 90 to 110 and 10 to 30. Half of 255 is about 128, with a little room for
    // rounding.
    EXPECT_NEAR(qAlpha(image.pixel(95, 15)), 128, 2);
    const QString saved = doc->SaveToText();
    // The percentages themselves must be written, not the 10 and 20 units they come to on this
    // view box, or the file would stop following its size.
    EXPECT_TRUE(saved.contains(u"refX=\"5%\""_qs)) << saved.toStdString();
    EXPECT_TRUE(saved.contains(u"markerHeight=\"20%\""_qs)) << saved.toStdString();
}

TEST(SvgPattern, TileSizes)
{
    auto doc = Load(u"<pattern id='box' width='0.5' height='0.5'/>"
                    "<pattern id='user' patternUnits='userSpaceOnUse' width='10.9' height='10'/>"
                    "<pattern id='huge' patternUnits='userSpaceOnUse' width='1000000' height='1000000'/>"_qs);
    const TRectF box(0, 0, 100, 50), viewport(0, 0, 100, 100);
    // Without patternUnits the size is a share of the element's box: half of 100 x 50 is 50 x 25.
    const auto tile = Find<TSVGPattern>(*doc, u"box"_qs)->GetPattern(nullptr, TMatrix(), box, viewport);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->Width(), 50);
    EXPECT_EQ(tile->Height(), 25);
    // Tiles are whole pixels, the nearest to the tile's size: 10.9 units are 11 pixels.
    EXPECT_EQ(Find<TSVGPattern>(*doc, u"user"_qs)->GetPattern(nullptr, TMatrix(), box, viewport)->Width(), 11);
    // Under a matrix that doubles, the tile is rendered at twice the size, so it stays sharp.
    EXPECT_EQ(Find<TSVGPattern>(*doc, u"user"_qs)->GetPattern(nullptr, TMatrix::fromScale(2, 2), box, viewport)->Height(), 20);
    // A tile of a million units a side is not made at all; the answer is null, so callers have to
    // check for it.
    EXPECT_EQ(Find<TSVGPattern>(*doc, u"huge"_qs)->GetPattern(nullptr, TMatrix(), box, viewport), nullptr);
}

TEST(SvgPattern, PaintsTheTileInTheElementsSpace)
{
    // A 10 x 10 tile, its left half red, under a transform that doubles: the tile repeats every
    // 20 pixels from the tile's corner. The second pattern draws its template's content; the
    // third fills its own content with itself (drawn once, not for ever).
    auto doc = Load(u"<pattern id='p' patternUnits='userSpaceOnUse' width='10' height='10'>"
                    "<rect width='5' height='10' fill='red'/></pattern>"
                    "<pattern id='q' xlink:href='#p'/>"
                    "<pattern id='self' patternUnits='userSpaceOnUse' width='10' height='10'>"
                    "<rect width='10' height='10' fill='url(#self) blue'/><rect width='5' height='5' fill='lime'/></pattern>"
                    "<rect width='40' height='10' fill='url(#p)' transform='scale(2)'/>"
                    "<rect y='30' width='40' height='10' fill='url(#q)'/>"
                    "<rect y='60' width='40' height='10' fill='url(#self)'/>"_qs);
    const QImage image = Render(*doc, 100, 100);
    // Under the doubling a tile is 20 pixels wide with red from 0 to 10. So 5 is red, 15 clear,
    // and 25 red again in the next tile.
    EXPECT_EQ(image.pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(image.pixel(15, 5)), 0);
    EXPECT_EQ(image.pixel(25, 5), 0xFFFF0000u);
    // The second rect is not scaled, so its tiles start every 10 pixels: 12 is in the red half of
    // one and 17 in its clear half.
    EXPECT_EQ(image.pixel(12, 35), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(image.pixel(17, 35)), 0);
    // The lime square lies over the fill that refers back to its own pattern. Seeing it shows that
    // the tile was finished and not given up at the inner reference.
    EXPECT_EQ(image.pixel(2, 62), 0xFF00FF00u);

    // A tile 10.4 wide repeats every 10 pixels, the same pixels each time.
    auto odd = Load(u"<pattern id='p' patternUnits='userSpaceOnUse' width='10.4' height='10'>"
                    "<rect width='5' height='10' fill='red'/></pattern><rect width='100' height='10' fill='url(#p)'/>"_qs);
    const QImage tiles = Render(*odd, 100, 100);
    // Compares each column with the one at the same place in the first tile, so a drift of a
    // fraction of a pixel from tile to tile would show.
    for (int x = 0; x < 100; ++x)
        EXPECT_EQ(tiles.pixel(x, 5), tiles.pixel(x % 10, 5)) << x;
    EXPECT_EQ(tiles.pixel(34, 5), 0xFFFF0000u);
    // Column 35 is the first clear one of the tile that starts at 30. Were the tiles 10.4 apart,
    // that tile would start at 31.2 and its red would still cover this column.
    EXPECT_EQ(qAlpha(tiles.pixel(35, 5)), 0);
}

TEST(SvgImage, PictureRectangles)
{
    auto doc = Load(u"<image id='i' width='100' height='100'/>"_qs);
    auto *image = Find<TSVGImage>(*doc, u"i"_qs);
    // Gives the rectangle for a BW x BH picture placed in R. The reference is emptied first, so
    // the picture of the previous case cannot be used by mistake.
    const auto place = [&](const char *Ratio, int BW, int BH, const TRectF &R) {
        ParsePreserveAspectRatio(QString::fromLatin1(Ratio), image->AspectRatio());
        image->SetReference(QString());
        QImage picture(BW, BH, QImage::Format_ARGB32_Premultiplied);
        picture.fill(0xFF00FF00);
        // A picture given by data URI stands in for a file.
        QByteArray png;
        {
            // The inner block closes the buffer before the bytes are turned into base64.
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
        }
        image->SetReference(u"data:image/png;base64,"_qs + QString::fromLatin1(png.toBase64()));
        return image->GetImageRect(R);
    };
    // To fit wholly, 200 x 100 is halved to 100 x 50 and centred, which leaves 25 above. To cover
    // the square it keeps its size and sticks out by 50 on either side. The last case halves 100 x
    // 200 to 50 x 100 and sets it against the right edge at 150.
    EXPECT_EQ(place("xMidYMid meet", 200, 100, TRectF(0, 0, 100, 100)), TRectF(0, 25, 100, 50));
    EXPECT_EQ(place("xMidYMid slice", 200, 100, TRectF(0, 0, 100, 100)), TRectF(-50, 0, 200, 100));
    EXPECT_EQ(place("none", 200, 100, TRectF(0, 0, 100, 100)), TRectF(0, 0, 100, 100));
    EXPECT_EQ(place("xMaxYMax meet", 100, 200, TRectF(0, 0, 200, 100)), TRectF(150, 0, 50, 100));
}

TEST(SvgImage, FilesAreReadOnlyInsideTheDocumentsFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString inner = dir.filePath(u"inner"_qs);
    QDir().mkpath(inner);
    // An SVG picture with an upper-case extension, a picture of itself, two of each other.
    Write(inner + u"/picture.SVG"_qs, Svg(u"<rect width='10' height='10' fill='lime'/>"_qs, 10, 10).replace(
                                          u"<svg "_qs, u"<svg viewBox='0 0 10 10' "_qs));
    // A picture that names itself, and the pair below that name each other, would load without end
    // if nothing stopped the nesting.
    Write(inner + u"/self.svg"_qs, Svg(u"<image width='10' height='10' xlink:href='self.svg'/>"_qs, 10, 10));
    Write(inner + u"/a.svg"_qs, Svg(u"<image width='10' height='10' xlink:href='b.svg'/>"_qs, 10, 10));
    Write(inner + u"/b.svg"_qs, Svg(u"<image width='10' height='10' xlink:href='a.svg'/>"_qs, 10, 10));
    // This file exists and is a valid picture, so the refusal further down comes from its place
    // outside the folder and not from a failed read.
    Write(dir.filePath(u"outside.svg"_qs), Svg(u"<rect width='10' height='10'/>"_qs, 10, 10));
    const QString main = inner + u"/main.svg"_qs;
    Write(main, Svg(u"<image id='svg' width='20' height='20' xlink:href='picture.SVG'/>"
                    "<image id='self' width='10' height='10' xlink:href='self.svg'/>"
                    "<image id='a' width='10' height='10' xlink:href='a.svg'/>"
                    "<image id='up' width='10' height='10' xlink:href='../outside.svg'/>"
                    "<image id='hosts' width='10' height='10' xlink:href='../../etc/hosts'/>"
                    "<image id='web' width='10' height='10' xlink:href='http://localhost/x.png'/>"_qs));
    TSVGDocument doc;
    // Loading from a file gives the document its folder, against which the relative names are
    // resolved.
    doc.LoadFromFile(main);
    auto *svg = Find<TSVGImage>(doc, u"svg"_qs);
    ASSERT_NE(svg->Bitmap(), nullptr);
    // The bitmap has the picture's own 10 x 10 size while the element is 20 x 20. Pixel 15 of the
    // drawing therefore proves that it was stretched, and it lies outside the smaller images.
    EXPECT_EQ(svg->Bitmap()->Width(), 10);
    EXPECT_EQ(svg->Bitmap()->Pixel(5, 5), 0xFF00FF00u);
    EXPECT_EQ(Render(doc, 100, 100).pixel(15, 15), 0xFF00FF00u);
    // The inner reference ends the nesting, but the outer picture still gives a bitmap.
    EXPECT_NE(Find<TSVGImage>(doc, u"self"_qs)->Bitmap(), nullptr);
    EXPECT_NE(Find<TSVGImage>(doc, u"a"_qs)->Bitmap(), nullptr);
    for (const char16_t *id : {u"up", u"hosts", u"web"})
        EXPECT_EQ(Find<TSVGImage>(doc, QString::fromUtf16(id))->Bitmap(), nullptr) << QString::fromUtf16(id).toStdString();
    // An absolute name, and any name of a document without a folder, is not read either.
    auto loose = Load(QStringLiteral("<image id='abs' width='10' height='10' xlink:href='%1'/>"
                                     "<image id='rel' width='10' height='10' xlink:href='picture.SVG'/>")
                          .arg(inner + u"/picture.SVG"_qs));
    EXPECT_EQ(Find<TSVGImage>(*loose, u"abs"_qs)->Bitmap(), nullptr);
    EXPECT_EQ(Find<TSVGImage>(*loose, u"rel"_qs)->Bitmap(), nullptr);
}

TEST(SvgImage, DataURIsAreWrittenBackUnchanged)
{
    const QString uri = u"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=="_qs;
    auto doc = Load(QStringLiteral("<image id='i' width='10' height='10' xlink:href='%1'/>").arg(uri));
    ASSERT_NE(Find<TSVGImage>(*doc, u"i"_qs)->Bitmap(), nullptr);
    EXPECT_EQ(Find<TSVGImage>(*doc, u"i"_qs)->Bitmap()->Width(), 1);
    auto again = std::make_unique<TSVGDocument>();
    again->LoadFromText(doc->SaveToText());
    // The reference must come back character for character. Encoding the decoded bitmap anew could
    // give other bytes for the same picture.
    EXPECT_EQ(Find<TSVGImage>(*again, u"i"_qs)->Reference(), uri);
}

TEST(SvgDocumentLists, GradientsMarkersAndPatternsComeFromTheIdTable)
{
    auto doc = Load(u"<defs><linearGradient id='l'/><radialGradient id='r'/><marker id='m'/><pattern id='p'/></defs>"
                    "<rect id='x' width='1' height='1'/>"_qs);
    // Linear and radial gradients are listed together.
    EXPECT_EQ(doc->Gradients().size(), 2);
    ASSERT_EQ(doc->Markers().size(), 1);
    EXPECT_EQ(doc->Markers().front()->ID(), u"m"_qs);
    ASSERT_EQ(doc->Patterns().size(), 1);
    // Deleting an element takes it out of the document's table, so the list made afterwards no
    // longer holds a pointer to it.
    delete Find<TSVGPattern>(*doc, u"p"_qs);
    EXPECT_TRUE(doc->Patterns().isEmpty());
}

// The binary form carries gradients, stops, markers and patterns: the picture drawn after a round
// trip is the same.
TEST(SvgDocumentLists, PaintServersAndMarkersSurviveTheBinaryForm)
{
    auto doc = Load(u"<linearGradient id='g' x1='0.2' spreadMethod='reflect' gradientTransform='rotate(15)'>"
                    "<stop offset='0.1' stop-color='red'/><stop offset='0.6' stop-color='blue' stop-opacity='0.5'/></linearGradient>"
                    "<radialGradient id='r' cx='0.3' fx='0.2' r='0.4'><stop stop-color='lime'/><stop offset='1' stop-color='navy'/></radialGradient>"
                    "<pattern id='p' patternUnits='userSpaceOnUse' width='12' height='8' patternTransform='translate(3 1)'>"
                    "<rect width='6' height='4' fill='url(#r)'/></pattern>"
                    "<marker id='m' markerWidth='3' markerHeight='3' refX='5' refY='5' orient='auto' viewBox='0 0 10 10'>"
                    "<path d='M0 0 L10 5 L0 10 Z' fill='purple'/></marker>"
                    "<rect x='5' y='5' width='40' height='30' fill='url(#g)' stroke='url(#r)' stroke-width='3'/>"
                    "<rect x='55' y='5' width='40' height='30' fill='url(#p)'/>"
                    "<path d='M10 60 L50 70 L90 55' stroke='black' stroke-width='2' fill='none' marker-start='url(#m)' "
                    "marker-mid='url(#m)' marker-end='url(#m)'/>"_qs);
    TSVGDocument again;
    // The copy gets the same options as the document from Load, so a difference between the
    // pictures can only come from the binary form.
    again.SetOptions(SVGOptionsOf(SVGSceneOptions));
    again.LoadFromBinary(doc->SaveToBinary());
    const QImage before = Render(*doc, 100, 100);
    // Two empty pictures would be equal as well, so these two checks first make sure that
    // something is painted. The first point lies in the rect with the gradient. The second lies in
    // the patterned one: tiles start at x 51 and y 9 there, and the 6 x 4 rect inside covers (56,
    // 10).
    EXPECT_GT(qAlpha(before.pixel(20, 20)), 0);
    EXPECT_GT(qAlpha(before.pixel(56, 10)), 0);
    EXPECT_EQ(Render(again, 100, 100), before);
}

TEST(SvgMarker, AViewBoxMarkerIsTheSameOnEveryUseAndDraw)
{
    const QString marker = u"<defs><marker id='arr' viewBox='0 0 10 10' refX='10' refY='5' markerWidth='6' "
                           "markerHeight='6' orient='auto'><path d='M0 0L10 5L0 10z'/></marker></defs>"_qs;
    QString lines, arrows;
    // The stroke of 10 turns the 6 x 6 marker into 60 x 60 pixels, so its view box is scaled by 6.
    // The tip (10, 5) lands on (200, y) and the back edge on x 140, 30 above and below the line,
    // which is the triangle drawn by hand.
    for (const int y : {50, 150, 250}) {
        lines += QStringLiteral("<path d='M20 %1 H200' fill='none' stroke='#00c' stroke-width='10' marker-end='url(#arr)'/>").arg(y);
        arrows += QStringLiteral("<path d='M20 %1 H200' fill='none' stroke='#00c' stroke-width='10'/>"
                                 "<path d='M140 %2 L200 %1 L140 %3z'/>")
                      .arg(y)
                      .arg(y - 30)
                      .arg(y + 30);
    }
    TSVGDocument doc;
    doc.LoadFromText(SvgText(marker + lines, 300, 300));
    TSVGDocument plain;
    plain.LoadFromText(SvgText(arrows, 300, 300));
    const QImage expected = Render(plain, 300, 300);
    const QImage first = Render(doc, 300, 300);
    // The second drawing of the same document must match the first pixel for pixel; anything a
    // draw left behind in the marker would show here or between the three uses.
    const QImage second = Render(doc, 300, 300);
    EXPECT_TRUE(SvgMeasure(first, expected).Passed) << SvgMeasure(first, expected).DifferingShare;
    EXPECT_EQ(first, second);
    const QString saved = doc.SaveToText();
    // Drawing must not have altered the view box, so the saved text still holds the numbers that
    // were loaded.
    EXPECT_TRUE(saved.contains(u"viewBox=\"0 0 10 10\""_qs)) << saved.toStdString();
    TSVGDocument again;
    again.LoadFromText(saved);
    EXPECT_TRUE(SvgMeasure(Render(again, 300, 300), expected).Passed);
}
