// Brushes, fonts and text settings as persistent sub-objects: notices, copies, dotted paths.
#include "Brush.h"
#include "BrushObject.h"
#include "ComponentWriter.h"
#include "Exception.h"
#include "Font.h"
#include "Shapes.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <QMetaProperty>
#include <QPainter>

namespace {

// Reads a dotted property path the way the project text names it ("Fill.Gradient.Style").
QVariant ReadPath(QObject *o, const QString &path)
{
    const QStringList parts = path.split(u'.');
    for (int k = 0; k < parts.size(); ++k) {
        const int index = o->metaObject()->indexOfProperty(parts[k].toLatin1().constData());
        if (index < 0)
            return {};
        const QVariant v = o->metaObject()->property(index).read(o);
        if (k == parts.size() - 1)
            return v;
        o = v.value<QObject *>();
        if (!o)
            return {};
    }
    return {};
}

} // namespace

TEST(Brush, SubObjectsNotifyTheirShape)
{
    TRectangle r;
    int repaints = 0;
    QObject::connect(r.Fill(), &TBrush::Changed, [&] { ++repaints; });
    r.Fill()->Gradient()->StartPosition()->SetX(0.5);
    r.Fill()->Gradient()->SetColor1(0xFF123456);
    r.Fill()->SetColor(r.Fill()->Color()); // the same value: no notice
    EXPECT_EQ(repaints, 2);

    int strokes = 0;
    QObject::connect(r.Stroke(), &TBrush::Changed, [&] { ++strokes; });
    r.Stroke()->SetThickness(3);
    EXPECT_EQ(strokes, 1);
    r.SetSize(20, 10);
    EXPECT_EQ(r.ShapeRect(), QRectF(1.5, 1.5, 17, 7)); // the stroke lies inside the control
}

namespace {

// A box whose constructor gives its brushes their first kinds, either through the brushes or
// without making them.
class TBareBox : public TRectangle
{
public:
    explicit TBareBox(bool Lazily)
    {
        SetName(QStringLiteral("Box"));
        if (Lazily) {
            SetInitialStrokeKind(TBrushKind::None);
            SetInitialFillKind(TBrushKind::None);
        } else {
            Stroke()->SetKind(TBrushKind::None);
            Fill()->SetKind(TBrushKind::None);
        }
        SetSize(20, 10);
    }
};

} // namespace

TEST(Brush, AShapeMakesItsBrushesOnFirstUseAsTheyWouldHaveBeenMadeAtOnce)
{
    TBareBox lazy(true), eager(false);
    EXPECT_EQ(lazy.PaintBoundsRect(), eager.PaintBoundsRect());
    EXPECT_EQ(lazy.ShapeRect(), QRectF(0, 0, 20, 10));
    const QString text = ComponentToText(&lazy);
    EXPECT_TRUE(text.contains(QStringLiteral("Stroke.Kind = None"))) << qPrintable(text);
    EXPECT_EQ(text, ComponentToText(&eager));
    EXPECT_EQ(lazy.Fill()->Kind(), TBrushKind::None);
    // The brushes made late are the ones the shape lays out with.
    lazy.Stroke()->SetKind(TBrushKind::Solid);
    lazy.Stroke()->SetThickness(4);
    EXPECT_EQ(lazy.ShapeRect(), QRectF(2, 2, 16, 6));
}

TEST(Brush, AssignCopiesEverythingAndPathsReachIt)
{
    TRectangle a, b;
    a.Fill()->SetLinearGradient(0xFFF5F5F5, 0xFF9ACD32, 1, 0.5, 0, 1, 0, 0);
    a.Stroke()->SetColor(0x60000000);
    a.Stroke()->SetCustomDash({2, 1}, 0.5);
    a.Stroke()->SetCap(TStrokeCap::Round);
    a.SetXRadius(7);
    a.SetBounds(1, 2, 30, 40);
    a.SetRotationAngle(15);
    b.Assign(&a); // the generic copy: every published property, sub-objects into ours

    EXPECT_EQ(b.Fill()->Kind(), TBrushKind::Gradient);
    EXPECT_EQ(b.Fill()->Gradient()->Color(), 0xFF9ACD32u);
    EXPECT_EQ(b.Fill()->Gradient()->Color1(), 0x80F5F5F5u); // alpha 0.5 rounds to $80
    EXPECT_EQ(b.Fill()->Gradient()->StartPosition()->Point(), QPointF(0, 1));
    EXPECT_EQ(b.Stroke()->Dash(), TStrokeDash::Custom);
    EXPECT_EQ(b.Stroke()->CustomDash(), QVector<qreal>({2, 1}));
    EXPECT_EQ(b.Stroke()->Cap(), TStrokeCap::Round);
    EXPECT_EQ(b.BoundsRect(), QRectF(1, 2, 30, 40));
    EXPECT_EQ(b.XRadius(), 7);
    EXPECT_EQ(b.RotationAngle(), 15);
    // The copies are b's own objects.
    EXPECT_NE(b.Fill(), a.Fill());
    a.Fill()->SetColor(0xFF000001);
    EXPECT_NE(b.Fill()->Color(), 0xFF000001u);

    auto *points = qobject_cast<TGradientPoints *>(ReadPath(&b, "Fill.Gradient.Points").value<QObject *>());
    ASSERT_TRUE(points);
    ASSERT_EQ(points->Count(), 2);
    EXPECT_EQ(points->Points(0)->Color(), 0xFF9ACD32u);
    EXPECT_EQ(ReadPath(&b, "Stroke.Color").toUInt(), 0x60000000u);
    EXPECT_DOUBLE_EQ(ReadPath(&b, "Position.Y").toDouble(), 2);
    EXPECT_DOUBLE_EQ(ReadPath(&b, "Size.Width").toDouble(), 30);
    EXPECT_DOUBLE_EQ(ReadPath(&b, "RotationCenter.X").toDouble(), 0.5);
    EXPECT_EQ(ReadPath(&b, "Stroke.Cap").value<TStrokeCap>(), TStrokeCap::Round);
    // Writing an object-valued property copies, keeping the owned object.
    TBrush given(TBrushKind::Solid, 0xFF00FF00);
    TBrush *before = b.Fill();
    b.SetFill(&given);
    EXPECT_EQ(b.Fill(), before);
    EXPECT_EQ(b.Fill()->Color(), 0xFF00FF00u);
    EXPECT_EQ(b.Fill()->Kind(), TBrushKind::Solid);
}

// A brush that never made its gradient copies as one with the default gradient.
TEST(Brush, ACopyOfAPartNeverMadeIsTheDefault)
{
    TBrush plain, shaded;
    shaded.SetRadialGradient(0xFF00FF00, 0xFFFF0000, 1, 1, 0.25, 0.75);
    shaded.Gradient()->Points()->Add(0xFF0000FF, 0.5);
    shaded.Gradient()->SetSpread(TGradientSpread::Reflect);
    shaded.Assign(&plain);
    EXPECT_TRUE(shaded.Gradient()->IsDefault());
    EXPECT_EQ(shaded.Gradient()->Points()->Count(), 2);
    EXPECT_EQ(shaded.Gradient()->Style(), TGradientStyle::Linear);
    EXPECT_EQ(shaded.Gradient()->RadialTransform()->RotationCenter()->Point(), QPointF(0.5, 0.5));
    EXPECT_EQ(shaded.Gradient()->Spread(), TGradientSpread::Pad);
    EXPECT_TRUE(TGradient().IsDefault());
    // Stops as many as the other's take its values; more or fewer are rebuilt.
    TBrush other;
    other.SetLinearGradient(0xFF111111, 0xFF222222, 1, 1, 0, 0, 1, 1);
    shaded.Assign(&other);
    EXPECT_EQ(shaded.Gradient()->Color(), 0xFF222222u);
    EXPECT_FALSE(shaded.Gradient()->IsDefault());
    other.Gradient()->Points()->Add(0xFF333333, 0.5);
    shaded.Assign(&other);
    ASSERT_EQ(shaded.Gradient()->Points()->Count(), 3);
    EXPECT_EQ(shaded.Gradient()->Points()->Points(2)->Color(), 0xFF333333u);
}

TEST(Brush, ColourAlpha)
{
    EXPECT_EQ(SetColorAlpha(0xFF8B0000, 0), 0x008B0000u);
    EXPECT_EQ(SetColorAlpha(0xFF8B0000, 1), 0xFF8B0000u);
    EXPECT_EQ(SetColorAlpha(0xFF8B0000, 0.5), 0x808B0000u);
    EXPECT_DOUBLE_EQ(GetColorAlpha(0x80000000), 128 / 255.0);
    EXPECT_EQ(EnumName(TAlignLayout::Client), QStringLiteral("Client"));
}

TEST(Font, SettingsNotifyAndCopy)
{
    TTextSettings s;
    int changes = 0;
    QObject::connect(&s, &TTextSettings::Changed, [&] { ++changes; });
    s.Font()->SetSize(20);
    s.Font()->SetStyle(TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic});
    s.SetHorzAlign(TTextAlign::Trailing);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(s.Font()->ToQFont().pixelSize(), 20);
    EXPECT_TRUE(s.Font()->ToQFont().bold());
    s.Font()->SetFamily("");
    EXPECT_EQ(s.Font()->Family(), TFont::DefaultFamily());
    TTextSettings t;
    t.Assign(&s);
    EXPECT_EQ(t.Font()->Size(), 20);
    EXPECT_EQ(t.HorzAlign(), TTextAlign::Trailing);
    EXPECT_EQ(t.Font()->Style(), (TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic}));
}

TEST(Brush, ColourTexts)
{
    EXPECT_EQ(AlphaColorToString(0xFFFFD700), "#FFFFD700");
    EXPECT_EQ(AlphaColorToString(0x0000000A), "#0000000A");
    const QList<std::pair<const char *, TAlphaColor>> good{
        {"#FFFFD700", 0xFFFFD700}, {"$80ff0000", 0x80FF0000}, {" #00FF00 ", 0xFF00FF00},
        {"Red", 0xFFFF0000},       {"claWhiteSmoke", 0xFFF5F5F5}, {"navy", 0xFF000080},
    };
    for (const auto &[text, colour] : good) {
        TAlphaColor c = 0;
        EXPECT_TRUE(TryStringToAlphaColor(QString::fromLatin1(text), c)) << text;
        EXPECT_EQ(c, colour) << text;
    }
    for (const char *bad : {"", "abc", "#12345", "$FFFFFF", "#0x1234567", "#GGFFFFFF", "12", "Red1", "cla"}) {
        TAlphaColor c = 0x12345678;
        EXPECT_FALSE(TryStringToAlphaColor(QString::fromLatin1(bad), c)) << bad;
        EXPECT_EQ(c, 0x12345678u) << bad;
    }
    EXPECT_THROW(StringToAlphaColor(QStringLiteral("abc")), EConvertError);
}

TEST(Brush, AResourceBrushPaintsWithItsObjectThenWithItsOwnGradient)
{
    auto *Template = new TBrushObject;
    Template->Brush()->SetKind(TBrushKind::Solid);
    Template->Brush()->SetColor(0xFF00FF00);
    TBrush Brush(TBrushKind::Resource, 0xFFFFFFFF);
    Brush.Gradient()->SetTwoColors(0xFFFF0000, 0xFFFF0000);
    int Changes = 0;
    QObject::connect(&Brush, &TBrush::Changed, [&] { ++Changes; });
    Brush.SetResource(Template);
    EXPECT_EQ(Changes, 1);
    EXPECT_TRUE(Brush.IsVisible());
    const TRectF R(0, 0, 10, 10);
    EXPECT_EQ(Brush.ToQBrush(R).color(), QColor(0, 255, 0));
    // The object's changes are the brush's; a copy keeps the link.
    Template->Brush()->SetColor(0xFF0000FF);
    EXPECT_EQ(Changes, 2);
    TBrush Copy;
    Copy.Assign(&Brush);
    EXPECT_EQ(Copy.Resource(), Template);
    EXPECT_EQ(Copy.ToQBrush(R).color(), QColor(0, 0, 255));

    delete Template;
    EXPECT_EQ(Brush.Resource(), nullptr);
    const QBrush Own = Brush.ToQBrush(R);
    ASSERT_NE(Own.gradient(), nullptr);
    EXPECT_EQ(Own.gradient()->stops().first().second, QColor(255, 0, 0));
}

TEST(Brush, StrokeCapsAndMiterLimitReachTheQtPen)
{
    TStrokeBrush s;
    s.SetThickness(10);
    s.SetCap(TStrokeCap::Square);
    s.SetMiterLimit(10);
    const QPen pen = s.ToQPen(QRectF(0, 0, 10, 10));
    EXPECT_EQ(pen.capStyle(), Qt::SquareCap);
    // The ratio of the miter's length to the thickness, as Qt's SVG miter join counts it.
    EXPECT_DOUBLE_EQ(pen.miterLimit(), 10);
    EXPECT_DOUBLE_EQ(TStrokeBrush().ToQPen(QRectF()).miterLimit(), 4);
    EXPECT_EQ(pen.joinStyle(), Qt::SvgMiterJoin);

    // Whether the stroke of Path leaves ink at Probe.
    auto inkAt = [](const TStrokeBrush &B, const QPainterPath &Path, QPointF Probe) {
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(B.ToQPen(QRectF(0, 0, 200, 200)));
        painter.drawPath(Path);
        painter.end();
        return image.pixelColor(Probe.toPoint()) != QColor(Qt::white);
    };

    // The caps as drawn: a square cap reaches half the thickness past the end, a flat one not.
    QPainterPath line(QPointF(20, 20));
    line.lineTo(60, 20);
    for (const TStrokeCap cap : {TStrokeCap::Square, TStrokeCap::Flat}) {
        TStrokeBrush b;
        b.SetThickness(10);
        b.SetCap(cap);
        EXPECT_EQ(inkAt(b, line, QPointF(63, 20)), cap == TStrokeCap::Square);
    }

    // A miter longer than the limit allows becomes a bevel, not a miter cut off at the limit: a
    // 28-degree corner of a 30-wide stroke needs 4.13 times the thickness.
    QPainterPath corner(QPointF(40, 70));
    corner.lineTo(120, 90);
    corner.lineTo(40, 110);
    for (const double limit : {4.0, 4.5}) {
        TStrokeBrush b;
        b.SetThickness(30);
        b.SetMiterLimit(limit);
        EXPECT_EQ(inkAt(b, corner, QPointF(175, 90)), limit > 4.13) << limit;
    }

    // Copied with the stroke, but not published: project texts stay as they were.
    TStrokeBrush copy;
    copy.Assign(&s);
    EXPECT_EQ(copy.MiterLimit(), 10);
    EXPECT_EQ(copy.Cap(), TStrokeCap::Square);
    EXPECT_EQ(TStrokeBrush::staticMetaObject.indexOfProperty("MiterLimit"), -1);
}
