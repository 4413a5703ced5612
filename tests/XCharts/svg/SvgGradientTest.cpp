// Gradient paint servers: the folded stop lists, the gradient made for an element's box, stops,
// references, and what reaches the pixels.
#include "Bitmap.h"
#include "Brush.h"
#include "Canvas.h"
#include "SVGDocument.h"
#include "SVGGradient.h"
#include "SvgMeasure.h"
#include "SvgRender.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<TSVGDocument> Load(const QString &Body, int W = 100, int H = 100)
{
    auto doc = std::make_unique<TSVGDocument>();
    doc->SetOptions(SVGOptionsOf(SVGSceneOptions));
    doc->LoadFromText(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                     "width='%1' height='%2'>%3</svg>")
                          .arg(W)
                          .arg(H)
                          .arg(Body));
    return doc;
}

template <class T>
T *Find(TSVGDocument &Doc, const QString &Id)
{
    TSVGElement *e = nullptr;
    Doc.AllItems().TryGetValue(Id, e);
    return qobject_cast<T *>(e);
}

using TStopList = std::vector<std::pair<double, TAlphaColor>>;

TStopList Folded(const TSVGCustomGradient *G, int Direction)
{
    TGradientPoints points;
    G->FillGradientPoints(&points, Direction);
    TStopList result;
    for (int i = 0; i < points.Count(); ++i)
        result.emplace_back(points.Points(i)->Offset(), points.Points(i)->Color());
    return result;
}

constexpr TAlphaColor Red = 0xFFFF0000, Blue = 0xFF0000FF;

} // namespace

TEST(SvgGradient, SpreadIsFoldedIntoThePointList)
{
    struct TCase
    {
        const char *Gradient;
        int Direction;
        TStopList Expected;
    };
    const TCase cases[] = {
        {"<linearGradient id='g' spreadMethod='repeat'><stop offset='0' stop-color='red'/>"
         "<stop offset='0.5' stop-color='blue'/></linearGradient>",
         1, {{0, Red}, {0.5, Blue}, {0.5001, Red}, {1.0001, Blue}}},
        {"<linearGradient id='g' spreadMethod='reflect'><stop offset='0' stop-color='red'/>"
         "<stop offset='0.5' stop-color='blue'/></linearGradient>",
         1, {{0, Red}, {0.5, Blue}, {0.5001, Blue}, {1.0001, Red}}},
        // Radial lists run from the rim: the caller turns each o into 1 - o afterwards.
        {"<radialGradient id='g'><stop offset='0.2' stop-color='red'/><stop offset='1' stop-color='blue'/></radialGradient>",
         -1, {{1, Blue}, {0.2, Red}}},
        // Offsets out of range and out of order are kept as written.
        {"<linearGradient id='g'><stop offset='1.5' stop-color='red'/><stop offset='-0.2' stop-color='blue'/></linearGradient>",
         1, {{1.5, Red}, {-0.2, Blue}}},
    };
    for (const TCase &c : cases) {
        auto doc = Load(QString::fromLatin1(c.Gradient));
        const TStopList got = Folded(Find<TSVGCustomGradient>(*doc, u"g"_qs), c.Direction);
        ASSERT_EQ(got.size(), c.Expected.size()) << c.Gradient;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.Expected[i].first, 1e-5) << c.Gradient << " point " << i;
            EXPECT_EQ(got[i].second, c.Expected[i].second) << c.Gradient << " point " << i;
        }
    }
}

TEST(SvgGradient, GradientIsMadeForTheElementsBox)
{
    auto doc = Load(u"<linearGradient id='u' gradientUnits='userSpaceOnUse' x1='0' x2='100'/>"
                    "<radialGradient id='r'/>"_qs);
    // User space: fractions of the element's box, 50 to 150.
    const auto linear = Find<TSVGCustomGradient>(*doc, u"u"_qs)->GetGradient(TMatrix(), TRectF(50, 0, 100, 20),
                                                                             TRectF(0, 0, 100, 100));
    EXPECT_DOUBLE_EQ(linear->StartPosition()->X(), -0.5);
    EXPECT_DOUBLE_EQ(linear->StopPosition()->X(), 0.5);
    // A default radial gradient: the middle of the box, half the box as radius.
    const auto radial = Find<TSVGCustomGradient>(*doc, u"r"_qs)->GetGradient(TMatrix(), TRectF(0, 0, 200, 100),
                                                                             TRectF(0, 0, 100, 100));
    EXPECT_EQ(radial->RadialTransform()->RotationCenter()->Point(), TPointF(0.5, 0.5));
    EXPECT_EQ(radial->RadialTransform()->Scale(), TPointF(1, 1));
    EXPECT_EQ(radial->RadialTransform()->Position(), TPointF(0, 0));
}

TEST(SvgGradient, StopsAndReferences)
{
    auto doc = Load(u"<linearGradient id='a' spreadMethod='reflect'><stop offset='0' stop-color='red' stop-opacity='0.5'/>"
                    "<stop offset='50%'/></linearGradient>"
                    "<linearGradient id='b' xlink:href='#a'/>"
                    "<linearGradient id='c' xlink:href='#d'/><linearGradient id='d' xlink:href='#c'/>"
                    "<linearGradient id='e' xlink:href='#e'/>"_qs);
    auto *b = Find<TSVGCustomGradient>(*doc, u"b"_qs);
    // b has no stops of its own: a's, with a's spread.
    const TStopList points = Folded(b, 1);
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points[0].second, 0x80FF0000u);
    EXPECT_EQ(points[1], TStopList::value_type(0.5, 0xFF000000u)); // no stop-color: opaque black
    EXPECT_EQ(b->EffectiveSpread(), TSVGGradientSpread::gsReflect);
    // Chains that come back give no stops (and end).
    for (const char16_t *id : {u"c", u"d", u"e"}) {
        auto *g = Find<TSVGCustomGradient>(*doc, QString::fromUtf16(id));
        EXPECT_EQ(g->StopSource(), nullptr);
        EXPECT_TRUE(Folded(g, 1).empty());
    }
    // A stop's change shows in the next gradient made.
    auto *stop = qobject_cast<TSVGGradientStop *>(Find<TSVGCustomGradient>(*doc, u"a"_qs)->Item(1));
    stop->StopBrush()->SetColor(Blue);
    EXPECT_EQ(Folded(b, 1)[1].second, Blue);
}

// Far more stops than a gradient can show draw as the few they amount to: a ramp of 20,000 as
// one of two, a sharp step of 20,000 as the step.
TEST(SvgGradient, ThousandsOfStopsDrawAsTheGradientTheyMake)
{
    QString ramp, step;
    constexpr int n = 20000;
    for (int i = 0; i <= n; ++i) {
        const int grey = int(std::lround(255.0 * i / n));
        const QString hex = QStringLiteral("%1").arg(grey, 2, 16, QLatin1Char('0'));
        ramp += QStringLiteral("<stop offset='%1' stop-color='#%2%2%2'/>").arg(double(i) / n, 0, 'f', 6).arg(hex);
        step += QStringLiteral("<stop offset='%1' stop-color='%2'/>").arg(double(i) / n, 0, 'f', 6).arg(i <= n / 2 ? u"red"_qs : u"blue"_qs);
    }
    const auto drawn = [](const QString &Stops) {
        auto doc = Load(u"<linearGradient id='g'>"_qs + Stops + u"</linearGradient><rect width='100' height='100' fill='url(#g)'/>"_qs);
        return Render(*doc);
    };
    EXPECT_TRUE(SvgMeasure(drawn(ramp), drawn(u"<stop offset='0' stop-color='black'/><stop offset='1' stop-color='white'/>"_qs)).Passed);
    EXPECT_TRUE(SvgMeasure(drawn(step), drawn(u"<stop offset='0.5' stop-color='red'/><stop offset='0.5' stop-color='blue'/>"_qs)).Passed);
}

TEST(SvgGradient, PaintsFittedToTheElementUnderItsTransform)
{
    // The group's fill reaches the rect, whose own box (not the group's) the gradient spans; the
    // second rect is turned upright by its transform, and its gradient turns with it.
    auto doc = Load(u"<linearGradient id='g'><stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/>"
                    "</linearGradient>"
                    "<g fill='url(#g)'><rect x='0' y='0' width='20' height='10'/><rect x='80' y='0' width='20' height='10'/></g>"
                    "<rect x='0' y='0' width='40' height='10' fill='url(#g)' transform='translate(50 20) rotate(90)'/>"_qs,
                    100, 100);
    const QImage image = Render(*doc, 100, 100);
    EXPECT_GT(qRed(image.pixel(1, 5)), 200);
    EXPECT_GT(qBlue(image.pixel(18, 5)), 200);
    EXPECT_GT(qRed(image.pixel(81, 5)), 200);
    EXPECT_GT(qBlue(image.pixel(98, 5)), 200);
    // Rotated: red at the top, blue at the bottom.
    EXPECT_GT(qRed(image.pixel(45, 21)), 200);
    EXPECT_GT(qBlue(image.pixel(45, 58)), 200);
    // Degenerate servers: no stops paints the fallback, one stop its colour, a box without
    // area nothing.
    auto other = Load(u"<linearGradient id='none'/><linearGradient id='one'><stop stop-color='blue'/></linearGradient>"
                      "<linearGradient id='g'><stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/></linearGradient>"
                      "<rect width='10' height='10' fill='url(#none) red'/><rect x='20' width='10' height='10' fill='url(#one)'/>"
                      "<line x1='50' y1='0' x2='50' y2='20' stroke='url(#g)' stroke-width='6'/>"_qs,
                      60, 20);
    const QImage degenerate = Render(*other, 60, 20);
    EXPECT_EQ(degenerate.pixel(5, 5), Red);
    EXPECT_EQ(degenerate.pixel(25, 5), Blue);
    EXPECT_EQ(qAlpha(degenerate.pixel(50, 10)), 0);

    // Between a transparent white and an opaque black stop the colour is half-transparent grey
    // half way (channel by channel), not half-transparent black.
    auto fade = Load(u"<linearGradient id='g'><stop offset='0' stop-color='white' stop-opacity='0'/>"
                     "<stop offset='1' stop-color='black'/></linearGradient><rect width='101' height='4' fill='url(#g)'/>"_qs,
                     101, 4);
    const QColor middle = QColor::fromRgba(Render(*fade, 101, 4).convertToFormat(QImage::Format_ARGB32).pixel(50, 2));
    EXPECT_NEAR(middle.alpha(), 128, 8);
    EXPECT_NEAR(middle.red(), 128, 12);
}

TEST(SvgGradient, WrittenAndReadBack)
{
    auto doc = Load(u"<radialGradient id='r' fx='0.2' gradientTransform='rotate(10)' spreadMethod='repeat'>"
                    "<stop offset='0.25' stop-color='red' stop-opacity='0.5'/></radialGradient>"_qs);
    auto again = std::make_unique<TSVGDocument>();
    again->LoadFromText(doc->SaveToText());
    auto *r = Find<TSVGRadialGradient>(*again, u"r"_qs);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->FocalXSpecified());
    EXPECT_FALSE(r->FocalYSpecified());
    EXPECT_FLOAT_EQ(r->FocalX()->Value(), 0.2f);
    EXPECT_EQ(r->Spread(), TSVGGradientSpread::gsRepeat);
    EXPECT_FALSE(r->Matrix().isIdentity());
    auto *stop = qobject_cast<TSVGGradientStop *>(r->Item(0));
    ASSERT_NE(stop, nullptr);
    EXPECT_FLOAT_EQ(stop->Offset(), 0.25f);
    EXPECT_EQ(stop->StopColor(), 0x80FF0000u);
}
