// The controls through the run-time's property layer: sets and enumerations by text and number,
// gradient stops as a collection, and the stored defaults that keep project texts short. The
// classes are registered before the first test (UiTestEnvironment.cpp).
#include "Brush.h"
#include "ClassRegistry.h"
#include "Exception.h"
#include "Font.h"
#include "Layout.h"
#include "PropertyDefaults.h"
#include "Rtti.h"
#include "Shapes.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// Calls Visit for every published property below Obj, owned sub-objects included, with its
// dotted path.
void ForEachProperty(QObject *Obj, const QString &Prefix,
                     const std::function<void(QObject *, const TRttiProperty &, const QString &)> &Visit)
{
    for (const TRttiProperty &p : GetPropertyList(Obj->metaObject())) {
        Visit(Obj, p, Prefix + p.Name());
        if (p.Kind() == TPropertyKind::pkPersistent)
            if (QObject *sub = p.GetObject(Obj))
                ForEachProperty(sub, Prefix + p.Name() + u'.', Visit);
    }
}

} // namespace

TEST(UiProperties, SetsReadAndWriteAsMemberLists)
{
    TRectangle r;
    EXPECT_EQ(GetEnumOrSetText(&r, "Corners"), "[TopLeft, TopRight, BottomLeft, BottomRight]");
    SetPropValue(&r, "corners", "[bottomright, TopLeft]");
    EXPECT_EQ(r.Corners(), (TCorners{TCorner::TopLeft, TCorner::BottomRight}));
    EXPECT_EQ(GetEnumOrSetText(&r, "Corners"), "[TopLeft, BottomRight]");
    SetEnumOrSetText(&r, "Sides", "[]");
    EXPECT_TRUE(r.Sides().IsEmpty());
    SetPropValue(&r, "Sides", QStringList{"Left", "Right"});
    EXPECT_EQ(r.Sides(), (TSides{TSide::Left, TSide::Right}));

    TTextSettings s;
    SetPropValue(&s, "Font.Style", "[fsItalic, fsBold]");
    EXPECT_EQ(GetEnumOrSetText(&s, "Font.Style"), "[fsBold, fsItalic]");
    EXPECT_TRUE(s.Font()->ToQFont().italic());
    // QVariant's own conversions know the set too (the script engine relies on them).
    EXPECT_EQ(GetPropValue(&s, "Font.Style").toString(), "[fsBold, fsItalic]");

    // A bad text leaves the value alone.
    EXPECT_THROW(SetPropValue(&r, "Corners", "[TopLeft, Middle]"), EConvertError);
    EXPECT_THROW(SetPropValue(&r, "Corners", "TopLeft"), EConvertError);
    EXPECT_EQ(r.Corners(), (TCorners{TCorner::TopLeft, TCorner::BottomRight}));
}

TEST(UiProperties, EnumerationsByNameAndByNumber)
{
    TRectangle r;
    struct Case { const char *path; QVariant value; const char *text; };
    const Case cases[] = {
        {"Align", int(TAlignLayout::Client), "Client"},
        {"Align", "mosttop", "MostTop"},
        {"CornerType", 2, "InnerRound"},
        {"Stroke.Dash", int(TStrokeDash::DashDot), "DashDot"},
        {"Stroke.Join", "Bevel", "Bevel"},
        {"Fill.Kind", 2, "Gradient"},
        {"Fill.Gradient.Style", "RADIAL", "Radial"},
        {"Fill.Bitmap.WrapMode", 2, "TileStretch"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        SetPropValue(&r, c.path, c.value);
        EXPECT_EQ(GetEnumOrSetText(&r, c.path), c.text);
    }
    EXPECT_EQ(r.Align(), TAlignLayout::MostTop);
    // A number that is no member is refused like an unknown name.
    EXPECT_THROW(SetPropValue(&r, "Align", 99), EConvertError);
    EXPECT_THROW(SetPropValue(&r, "Align", "Middle"), EConvertError);
    EXPECT_EQ(r.Align(), TAlignLayout::MostTop);
}

TEST(UiProperties, GradientStopsAreACollection)
{
    TRectangle r;
    TGradient *g = r.Fill()->Gradient();
    ASSERT_EQ(g->Points()->Count(), 2);
    EXPECT_EQ(g->Color(), 0xFF000000u);
    EXPECT_EQ(g->Color1(), 0xFFFFFFFFu);

    int changes = 0;
    QObject::connect(r.Fill(), &TBrush::Changed, [&] { ++changes; });
    // Three stops across a horizontal gradient; the middle one added last.
    r.SetSize(101, 20);
    r.Stroke()->SetKind(TBrushKind::None);
    r.Fill()->SetKind(TBrushKind::Gradient);
    g->StopPosition()->SetPoint({1, 0});
    g->SetColor(0xFFFF0000);
    g->SetColor1(0xFF0000FF);
    g->Points()->Add(0xFF00FF00, 0.5);
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(g->Color1(), 0xFF00FF00u); // the last stop in the list, not the rightmost one
    g->Points()->Points(2)->SetOffset(0.25);
    EXPECT_EQ(changes, 6);

    const QImage img = RenderControl(&r);
    EXPECT_TRUE(Near(Px(img, 0, 10), QColor(255, 0, 0), 12));
    EXPECT_TRUE(Near(Px(img, 25, 10), QColor(0, 255, 0), 12));
    EXPECT_TRUE(Near(Px(img, 99, 10), QColor(0, 0, 255), 12));

    // Copies take every stop; the helpers make a two-colour gradient again.
    TRectangle copy;
    copy.Fill()->Assign(r.Fill());
    ASSERT_EQ(copy.Fill()->Gradient()->Points()->Count(), 3);
    EXPECT_DOUBLE_EQ(copy.Fill()->Gradient()->Points()->Points(2)->Offset(), 0.25);
    copy.Fill()->SetLinearGradient(0xFFFFFFFF, 0xFF000000, 1, 1, 0, 1, 0, 0);
    EXPECT_EQ(copy.Fill()->Gradient()->Points()->Count(), 2);
    EXPECT_EQ(copy.Fill()->Gradient()->Color(), 0xFF000000u);

    // A gradient emptied by hand gets its two stops back before a colour is set.
    g->Points()->Clear();
    EXPECT_EQ(g->Color(), 0u);
    g->SetColor1(0xFF123456);
    ASSERT_EQ(g->Points()->Count(), 2);
    EXPECT_EQ(g->Color(), 0xFF000000u);
    EXPECT_EQ(g->Color1(), 0xFF123456u);
}

TEST(UiProperties, DefaultsLeaveUnchangedValuesOutOfTheText)
{
    TRectangle r;
    struct Case { const char *path; QVariant changed; };
    const Case cases[] = {
        {"Opacity", 0.5},          {"Visible", false},       {"Enabled", false},
        {"HitTest", false},        {"RotationAngle", 45.0},  {"Align", "Client"},
        {"Corners", "[TopLeft]"},  {"Sides", "[Top]"},       {"CornerType", "Bevel"},
        {"XRadius", 4.0},          {"TabStop", false},       {"Margins.Left", 3.0},
        {"Stroke.Thickness", 2.0}, {"Stroke.Dash", "Dash"},  {"Fill.Gradient.Style", "Radial"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        QObject *owner = nullptr;
        const TRttiProperty p = ResolvePropertyPath(&r, c.path, &owner);
        ASSERT_TRUE(p);
        EXPECT_FALSE(IsPropertyWritten(owner, p));
        const QVariant before = p.GetValue(owner);
        p.SetValue(owner, c.changed);
        EXPECT_TRUE(IsPropertyWritten(owner, p));
        p.SetValue(owner, before);
        EXPECT_FALSE(IsPropertyWritten(owner, p));
    }
    // No default where objects of one class start apart: colours, points, sizes, the stops.
    for (const char *path : {"Fill.Color", "Fill.Kind", "Stroke.Color", "Position.X", "RotationCenter.X",
                             "Scale.X", "Size.Width", "Fill.Gradient.Points"}) {
        SCOPED_TRACE(path);
        QObject *owner = nullptr;
        const TRttiProperty p = ResolvePropertyPath(&r, path, &owner);
        ASSERT_TRUE(p);
        EXPECT_TRUE(IsPropertyWritten(owner, p));
    }
    // A layout starts transparent to the mouse, and says so.
    TLayout l;
    EXPECT_FALSE(IsPropertyWritten(&l, GetRttiProperty(&l, "HitTest")));
    l.SetHitTest(true);
    EXPECT_TRUE(IsPropertyWritten(&l, GetRttiProperty(&l, "HitTest")));
}

// A value left out of a text is the value a new object has, so every registered default must be
// what a new object of each registered class holds, down to its sub-objects.
TEST(UiProperties, EveryRegisteredDefaultIsWhatANewObjectHolds)
{
    int checked = 0;
    for (const QMetaObject *cls : RegisteredClasses()) {
        if (!cls->inherits(&TFmxObject::staticMetaObject))
            continue;
        std::unique_ptr<TComponent> obj(CreateComponent(QString::fromLatin1(cls->className())));
        ForEachProperty(obj.get(), QString(), [&](QObject *owner, const TRttiProperty &p, const QString &path) {
            if (!FindPropertyDefault(owner->metaObject(), p.Name()))
                return;
            ++checked;
            EXPECT_TRUE(IsStoredDefault(owner, p)) << cls->className() << "." << path.toStdString();
        });
    }
    EXPECT_GT(checked, 100);
}
