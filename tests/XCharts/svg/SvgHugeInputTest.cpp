// Drawings far larger than their picture: huge geometry gives only its visible part, shapes
// outside the picture cost nothing, and documents of many elements or characters stay in their
// limits.
#include "Bitmap.h"
#include "Canvas.h"
#include "RecordingCanvas.h"
#include "SVGDocument.h"
#include "SvgMeasure.h"
#include "SvgTestDocument.h"

#include <gtest/gtest.h>

namespace {

// Each call loads a fresh document, so the two pictures of a comparison share no state; the
// returned image outlives the document.
QImage RenderText(const QString &Text, int W, int H)
{
    TSVGDocument doc;
    doc.LoadFromText(Text);
    return Render(doc, W, H);
}

QString Root(int W, int H, const QString &Body, const QString &Extra = {})
{
    // Extra and Body go in with one two-argument call, which fills both places at once, so a
    // percent sign followed by a digit inside either is not taken for a place marker.
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%2' %3>%4</svg>")
        .arg(W)
        .arg(H)
        .arg(Extra, Body);
}

} // namespace

TEST(SvgHugeInput, HugeGeometryGivesItsVisiblePart)
{
    const QString box = u"viewBox='0 0 200 200'"_qs;
    struct TCase
    {
        const char *Name;
        QString Huge, Plain;
    };
    // Each pair holds a huge shape and the same shape cut to the picture by hand. The huge square
    // spans x from 50 and y from -1e10 to 1e10, which leaves 150 x 200 inside 200 x 200. Of the
    // stroked rect only the left and top edges cross the picture, so the plain path has just those
    // two, with square caps to carry the stroke past the border. The rotated rect is centred on
    // the origin, so its edges stay far from the picture at any angle.
    const TCase cases[] = {
        {"tall rect", Root(200, 200, u"<rect width='10' height='1e9' fill='green'/>"_qs, box),
         Root(200, 200, u"<rect width='10' height='200' fill='green'/>"_qs, box)},
        {"huge square", Root(200, 200, u"<rect x='50' y='-1e10' width='1e10' height='2e10' fill='green'/>"_qs, box),
         Root(200, 200, u"<rect x='50' width='150' height='200' fill='green'/>"_qs, box)},
        {"huge viewport",
         Root(200, 200, u"<svg width='1e9' height='1e9' viewBox='0 0 1 1'><rect width='1' height='1' fill='green'/></svg>"_qs, box),
         Root(200, 200, u"<rect width='200' height='200' fill='green'/>"_qs, box)},
        {"huge stroked rect",
         Root(200, 200, u"<rect x='20' y='20' width='1e9' height='1e9' fill='none' stroke='blue' stroke-width='10'/>"_qs, box),
         Root(200, 200, u"<path d='M20 200V20H200' fill='none' stroke='blue' stroke-width='10' stroke-linecap='square'/>"_qs, box)},
        {"huge rotated rect",
         Root(200, 200, u"<rect x='-5e8' y='-5e8' width='1e9' height='1e9' fill='green' transform='rotate(30 100 100)'/>"_qs, box),
         Root(200, 200, u"<rect width='200' height='200' fill='green'/>"_qs, box)},
    };
    for (const TCase &c : cases) {
        const TSvgMeasure m = SvgMeasure(RenderText(c.Huge, 200, 200), RenderText(c.Plain, 200, 200));
        EXPECT_TRUE(m.Passed) << c.Name << ": " << m.DifferingShare;
    }
}

TEST(SvgHugeInput, ATallRectangleFillsExactlyTheDeviceRows)
{
    // The matrix moves by dy and the top is given as 20 - dy, so the two cancel: for -3.25 the top
    // is 23.25 and lands on device row 20. The bottom is far below row 49 in each case.
    for (const double dy : {0.0, 0.5, -3.25}) {
        TBitmap bitmap(40, 50);
        // Cleared to zero, so a pixel the rectangle does not touch compares equal to 0.
        bitmap.Clear(0);
        TCanvas canvas(&bitmap);
        canvas.BeginScene();
        canvas.SetMatrix(TMatrix::fromTranslate(0, dy));
        canvas.Fill()->SetColor(0xFF00FF00);
        canvas.FillRect(TRectF(10, 20 - dy, 10, 1e9), 1);
        canvas.EndScene();
        const QImage image = bitmap.Image();
        for (int y = 0; y < 50; ++y)
            for (const int x : {9, 10, 19, 20}) {
                const bool inside = y >= 20 && x >= 10 && x < 20;
                EXPECT_EQ(image.pixel(x, y), inside ? 0xFF00FF00u : 0u) << "dy " << dy << " at " << x << "," << y;
            }
    }
}

TEST(SvgHugeInput, APictureOfManyElementsLoadsAndDraws)
{
    // 150,000 elements, the last of them a square over the whole picture.
    const QByteArray text = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                            + QByteArray("<g/>").repeated(149998) + "<rect width='10' height='10' fill='#00ff00'/></svg>";
    TSVGDocument doc;
    doc.LoadFromBytes(text);
    // The count leaves out the root: 149,998 groups and one rect.
    EXPECT_EQ(doc.Count(), 149999);
    const QImage image = Render(doc, 10, 10);
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 255, 0));
}

TEST(SvgHugeInput, ShapesOutsideThePictureAreNotPainted)
{
    TSVGDocument doc;
    // The path at y 150 is 4 wide and covers 148 to 152, below the picture. The one at 103 is 8
    // wide and covers 99 to 107, so it reaches the last row although its centre line lies outside.
    doc.LoadFromText(Root(100, 100,
                          u"<rect width='10' height='10' fill='green'/>"
                          u"<rect x='5000' width='10' height='10' fill='red'/>"
                          u"<circle cx='-500' cy='50' r='20' fill='red' stroke='red'/>"
                          u"<path d='M0 150H100' fill='none' stroke='red' stroke-width='4'/>"
                          u"<path d='M0 103H100' fill='none' stroke='green' stroke-width='8'/>"_qs));
    TBitmap bitmap(100, 100);
    TRecordingCanvas canvas(&bitmap);
    canvas.BeginScene();
    doc.Draw(&canvas, TRectF(0, 0, 100, 100));
    canvas.EndScene();
    // Counts recorded operations by the start of their name, so state changes such as matrices or
    // colours do not add to the number.
    int painted = 0;
    for (const TCanvasCall &c : canvas.Calls())
        if (c.Op.startsWith(u"Fill"_qs) || c.Op.startsWith(u"Stroke"_qs) || c.Op.startsWith(u"Draw"_qs))
            ++painted;
    // The green rect and the wide line whose stroke reaches into the picture.
    EXPECT_EQ(painted, 2);
}

TEST(SvgHugeInput, AHugeTextDrawsItsVisiblePartOrStopsAtTheDrawingLimit)
{
    // Five uses of an entity of 900,000 characters: the drawing places a million and stops.
    const QString entity(900000, u'A');
    TSVGDocument doc;
    doc.LoadFromText(u"<!DOCTYPE svg [<!ENTITY a '"_qs + entity
                     + u"'>]><svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>"
                       u"<text x='10' y='50'>&a;&a;&a;&a;&a;</text></svg>"_qs);
    QString error;
    // If Render does not throw, the message stays empty and the comparison below fails, so a
    // missing limit is noticed as well as a wrong text.
    try {
        Render(doc, 200, 200);
    } catch (const ESVGException &e) {
        error = e.Message();
    }
    EXPECT_EQ(error.toStdString(), "SVG drawing stopped after 1000000 elements");

    // A long line shows what meets the picture, as a short one does.
    const auto line = [](int Count) {
        TSVGDocument d;
        d.LoadFromText(u"<svg xmlns='http://www.w3.org/2000/svg' width='200' height='60'><text x='10' y='40' "
                       u"font-size='30'>"_qs
                       + QString(Count, u'W') + u"</text></svg>"_qs);
        return Render(d, 200, 60);
    };
    // From x 10 there are 190 units left, so twenty letters fill the line once a W is wider than
    // 9.5 units at size 30.
    const TSvgMeasure m = SvgMeasure(line(200000), line(20));
    EXPECT_TRUE(m.Passed) << m.DifferingShare;
}
