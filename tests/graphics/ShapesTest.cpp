/*
 * Tests the basic shapes, the grid and the layout: how they size themselves, what they tell the
 * designer, which values they store, what they paint and how they change when a run starts.
 * Storage is checked by writing a component to text and building a new one from it, painting by
 * rendering to an image and sampling pixels. The sampled places and limits rest on the default
 * sizes and colours, so changing a constructor value can mean changing the numbers here.
 */
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "GraphicsTestSupport.h"
#include "Layout.h"
#include "Render.h"
#include "Rtti.h"
#include "Strings.h"
#include "XGrid.h"
#include "XImage.h"
#include "XLayout.h"
#include "XShapes.h"

namespace {

template <class T>
std::unique_ptr<T> ReadBack(TComponent *Source)
{
    // Goes through the same text form that is used for storing, so a value survives only if it is
    // both written and read. The caller owns the result and has to check it, as the cast gives
    // null for another class.
    std::unique_ptr<TComponent> copy(ComponentFromText(ComponentToText(Source)));
    return std::unique_ptr<T>(qobject_cast<T *>(copy.release()));
}

TEST(Circle, TakesTheSmallerSideOnEveryChangeOfSize)
{
    // Each case starts from a new circle of 40 by 40. That is why setting only the width to 80
    // gives 40: the untouched height is the smaller side. Setting only the height to 25 gives 25.
    const struct {
        const char *change;
        std::function<void(TXCircle *)> apply;
        double side;
    } cases[] = {
        {"bounds 80 x 50", [](TXCircle *c) { c->SetBounds(5, 5, 80, 50); }, 50},
        {"bounds 30 x 90", [](TXCircle *c) { c->SetBounds(5, 5, 30, 90); }, 30},
        {"width 80", [](TXCircle *c) { c->Size()->SetWidth(80); }, 40},
        {"height 25 by name", [](TXCircle *c) { SetPropValue(c, QStringLiteral("Size.Height"), 25); }, 25},
        {"size 70 x 60", [](TXCircle *c) { c->SetSize(70, 60); }, 60},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        TXCircle circle;
        c.apply(&circle);
        EXPECT_EQ(circle.Width(), c.side);
        EXPECT_EQ(circle.Height(), c.side);
    }
}

TEST(Circle, ReadsItsStoredSizeAndSquaresAHandEditedOneOnce)
{
    TXCircle circle;
    circle.SetName(QStringLiteral("Circle1"));
    circle.SetBounds(0, 0, 50, 50);
    const std::unique_ptr<TXCircle> copy = ReadBack<TXCircle>(&circle);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Width(), 50);
    EXPECT_EQ(copy->Height(), 50);

    // Squaring has to wait until both sides are read. Done after each property, width 80 would
    // shrink to the initial height of 40, and the later height of 50 could no longer raise it; the
    // result would be 40 instead of 50.
    std::unique_ptr<TComponent> edited(
        ComponentFromText(QStringLiteral("object Circle2: TXCircle\n  Size.Width = 80\n  Size.Height = 50\nend\n")));
    auto *read = qobject_cast<TXCircle *>(edited.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Width(), 50);
    EXPECT_EQ(read->Height(), 50);
}

// What each class sets up: size, inspector rows and design answers.
TEST(BasicShapes, ConstructionAndDesignAnswers)
{
    using P = TPelmarkType;
    const struct {
        const char *cls;
        double width, height;
        QStringList quick, hidden;
        TPelmarkTypes design;
    } cases[] = {
        {"TXRectangle", 100, 30, {"Size", "Position", "RotationAngle"}, {}, {}},
        {"TXCircle", 40, 40, {"Size", "Position", "RotationAngle"}, {"Resource"}, {P::dtProportional}},
        {"TXEllipse", 40, 30, {"Size", "Position", "RotationAngle"}, {}, {}},
        {"TXPie", 40, 30, {"Size", "Position", "RotationAngle", "StartAngle", "EndAngle"}, {}, {}},
        {"TXArc", 100, 30, {"Size", "Position", "RotationAngle", "StartAngle", "EndAngle"}, {"Resource"}, {}},
        {"TXCalloutRect", 100, 70, {"Size", "Position", "RotationAngle"}, {}, {}},
        {"TXGrid", 300, 200, {}, {}, {}},
        {"TXImage", 100, 150, {"RotationAngle", "Position", "Size"}, {}, {}},
        {"TXLayout", 150, 100, {"RotationAngle", "Position"}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cls);
        // Created by class name, so the class must also be registered for its row to pass.
        std::unique_ptr<TComponent> obj(CreateComponent(QString::fromLatin1(c.cls)));
        auto *control = qobject_cast<TControl *>(obj.get());
        IDesignInterface *design = GetDesignInterface(obj.get());
        ASSERT_TRUE(control && design);
        EXPECT_EQ(control->Width(), c.width);
        EXPECT_EQ(control->Height(), c.height);
        EXPECT_FALSE(control->TabStop());
        EXPECT_EQ(design->IDGetFastPropertyes()->ToStringList(), c.quick);
        EXPECT_EQ(design->IDGetInvisiblePePropertyes()->ToStringList(), c.hidden);
        EXPECT_EQ(design->IDGetDesignType(), c.design);
        EXPECT_EQ(design->IDGetClassType(), TXClassTypes{TXClassType::ctComponent});
        // The helper object behind the design interface is owned by the shape, so it needs no
        // separate clean-up here.
        EXPECT_EQ(design->IDGetDesignImplementObject()->Owner(), obj.get());
    }
    TXCalloutRect callout;
    EXPECT_EQ(callout.XRadius(), 10);
    EXPECT_EQ(callout.YRadius(), 10);
    EXPECT_EQ(callout.CalloutLength(), 30);
    EXPECT_EQ(callout.CalloutWidth(), 4);
    EXPECT_TRUE(callout.RunVisible());
    EXPECT_TRUE(TXLayout().HitTest());
}

TEST(BasicShapes, NewShapesTakeTheNewShapeLook)
{
    TXRectangle rect;
    rect.IDDoAfterNew();
    EXPECT_EQ(rect.Stroke()->Color(), 0x60000000u);
    const QImage image = RenderControl(&rect);
    // Yellow-green at the bottom, white-smoke at the top.
    const QColor bottom = image.pixelColor(50, 27), top = image.pixelColor(50, 2);
    EXPECT_NEAR(bottom.red(), 0x9A, 16);
    EXPECT_NEAR(bottom.green(), 0xCD, 16);
    EXPECT_NEAR(bottom.blue(), 0x32, 24);
    EXPECT_NEAR(top.red(), 0xF5, 16);
    EXPECT_NEAR(top.green(), 0xF5, 16);
    EXPECT_NEAR(top.blue(), 0xF5, 24);

    // The circle also starts taking hits; lines and arcs have no fill to give.
    TXCircle circle;
    circle.SetHitTest(false);
    circle.IDDoAfterNew();
    EXPECT_TRUE(circle.HitTest());
    EXPECT_EQ(circle.Fill()->Kind(), TBrushKind::Gradient);
    for (TShape *shape : std::initializer_list<TShape *>{new TXLine, new TXArc}) {
        std::unique_ptr<TShape> owned(shape);
        // Remembered before the call, since the test is that the fill kind stays as it was, not
        // that it has a certain value.
        const TBrushKind kind = shape->Fill()->Kind();
        GetDesignInterface(shape)->IDDoAfterNew();
        EXPECT_EQ(shape->Stroke()->Color(), 0x60000000u);
        EXPECT_EQ(shape->Fill()->Kind(), kind);
    }
}

// Values a class's constructor sets are its stored defaults: left out at those values, written
// and read back at any other.
TEST(BasicShapes, ConstructorValuesAreTheStoredDefaults)
{
    TXCalloutRect callout;
    callout.SetName(QStringLiteral("Callout1"));
    QString text = ComponentToText(&callout);
    for (const char *name : {"TabStop", "XRadius", "YRadius", "CalloutLength", "CalloutWidth"})
        EXPECT_FALSE(text.contains(QLatin1String(name))) << name;
    EXPECT_TRUE(text.contains(QStringLiteral("RunVisible = True"))) << "always stored";

    // Zero differs from the initial 10, so it has to be written; if it were taken for "not set",
    // the copy would come back with 10.
    callout.SetXRadius(0);
    callout.SetCalloutWidth(23);
    callout.SetTabStop(true);
    callout.SetRunVisible(false);
    std::unique_ptr<TXCalloutRect> calloutCopy = ReadBack<TXCalloutRect>(&callout);
    ASSERT_TRUE(calloutCopy);
    EXPECT_EQ(calloutCopy->XRadius(), 0);
    EXPECT_EQ(calloutCopy->CalloutWidth(), 23);
    EXPECT_TRUE(calloutCopy->TabStop());
    EXPECT_FALSE(calloutCopy->RunVisible());

    TXLayout layout;
    layout.SetName(QStringLiteral("Layout1"));
    // HitTest starts as true for a layout, so false is the value that has to be stored.
    layout.SetHitTest(false);
    std::unique_ptr<TXLayout> layoutCopy = ReadBack<TXLayout>(&layout);
    ASSERT_TRUE(layoutCopy);
    EXPECT_FALSE(layoutCopy->HitTest());

    TXGrid grid;
    grid.SetName(QStringLiteral("Grid1"));
    // The grid's initial thickness is left out, and 1 is another value that must be written, even
    // though it may look like an ordinary default.
    EXPECT_FALSE(ComponentToText(&grid).contains(QStringLiteral("Stroke.Thickness")));
    grid.Stroke()->SetThickness(1);
    grid.SetGridFrequency(12.5f);
    std::unique_ptr<TXGrid> gridCopy = ReadBack<TXGrid>(&grid);
    ASSERT_TRUE(gridCopy);
    EXPECT_EQ(gridCopy->Stroke()->Thickness(), 1);
    EXPECT_EQ(gridCopy->GridFrequency(), 12.5f);
    // GridMarks was never changed, so the 20 comes from the constructor of the copy.
    EXPECT_EQ(gridCopy->GridMarks(), 20.0f);
}

// The runs of columns (or rows) along a line of the image that are clearly darker than Base.
int DarkRuns(const QImage &Image, bool Columns, int At, int From, int To, int Base)
{
    // At is the fixed coordinate and the scan runs from From up to, but not including, To. With
    // Columns true it moves along x in row At, otherwise along y in column At.
    int runs = 0;
    bool inRun = false;
    for (int i = From; i < To; ++i) {
        // A pixel must be more than 12 levels darker than Base to count, which keeps slight
        // differences in the fill from passing as lines.
        const bool dark = (Columns ? Brightness(Image, i, At) : Brightness(Image, At, i)) < Base - 12;
        // Adds one only where a run begins, so a line two pixels wide still counts once.
        runs += dark && !inRun;
        inRun = dark;
    }
    return runs;
}

TEST(Grid, RulesMajorAndMinorLinesEveryFrequencyUnits)
{
    TXGrid grid;
    const QImage image = RenderControl(&grid);
    ASSERT_EQ(image.size(), QSize(300, 200));
    // (105, 105) lies midway between the lines at 100 and 110 in both directions, so it shows the
    // bare fill. The minor samples keep one coordinate at 105 and put the other on the line at 10.
    const int fill = Brightness(image, 105, 105);
    const int minorX = Brightness(image, 10, 105), minorY = Brightness(image, 105, 10);
    EXPECT_GT(fill, 230);
    EXPECT_LT(minorX, fill - 12);
    EXPECT_LT(minorY, fill - 12);
    for (const QPoint major : {QPoint(0, 105), QPoint(200, 105), QPoint(105, 0)})
        EXPECT_LT(Brightness(image, major.x(), major.y()), std::min(minorX, minorY) - 40) << major.x() << "," << major.y();
    // 30 vertical lines (0 to 290) and 20 horizontal ones, clear of the outline at the far edges.
    EXPECT_EQ(DarkRuns(image, true, 105, 0, 296, fill), 30);
    // Lines at 0, 10 and so on to 190 make 20. Stopping at 196 keeps the outline at the far edge
    // from counting as one more.
    EXPECT_EQ(DarkRuns(image, false, 105, 0, 196, fill), 20);

    // Fewer marks: every fifth line is major.
    grid.SetGridMarks(5);
    // Five marks of 10 units put a major line at 50, where there was a minor one before.
    EXPECT_LT(Brightness(RenderControl(&grid), 50, 105), minorX - 40);
    // No marks: no major line after the first.
    grid.SetGridMarks(0);
    // The line at 200 is still there but only as a minor one, so it may be darker than the fill,
    // though by less than 60 levels.
    EXPECT_GT(Brightness(RenderControl(&grid), 200, 105), fill - 60);
}

TEST(Grid, WithoutAUsableFrequencyPaintsOnlyTheRectangle)
{
    // Zero, a negative step and one far below a pixel: a loop adding such a step would never end,
    // run the wrong way or draw a huge number of lines.
    for (float frequency : {0.0f, -5.0f, 0.001f}) {
        SCOPED_TRACE(frequency);
        TXGrid grid;
        grid.SetGridFrequency(frequency);
        const QImage image = RenderControl(&grid);
        int dark = 0;
        // Three pixels are left out on each side, so the outline does not count. 230 is the limit
        // that the plain fill stays above in the test before.
        for (int y = 3; y < 197; ++y)
            for (int x = 3; x < 297; ++x)
                dark += Brightness(image, x, y) < 230;
        EXPECT_EQ(dark, 0);
    }
}

TEST(BasicShapes, RunStartTakesRunVisibleAndTheArrowCursor)
{
    const QString body = QStringLiteral(
        "  object Rectangle1: TXRectangle\n    Fill.Color = 4294901760\n    Fill.Kind = Solid\n  end\n"
        "  object Circle1: TXCircle\n  end\n  object Line1: TXLine\n  end\n  object Ellipse1: TXEllipse\n  end\n"
        "  object Pie1: TXPie\n  end\n  object Arc1: TXArc\n  end\n"
        "  object Callout1: TXCalloutRect\n    RunVisible = False\n  end\n"
        "  object Grid1: TXGrid\n  end\n"
        "  object Image1: TXImage\n    RunVisible = False\n  end\n  object Layout1: TXLayout\n  end\n");
    TSchemeRun run(SchemeText(body));
    ASSERT_TRUE(run.Scheme());
    for (const char *name : {"Rectangle1", "Circle1", "Line1", "Ellipse1", "Pie1", "Callout1", "Image1", "Layout1"})
        EXPECT_EQ(run.Get<TControl>(name)->Cursor(), crArrow) << name;
    // The arc and the grid keep the default cursor when the run starts, unlike the other shapes
    // listed above.
    for (const char *name : {"Arc1", "Grid1"})
        EXPECT_EQ(run.Get<TControl>(name)->Cursor(), crDefault) << name;
    EXPECT_FALSE(run.Get<TControl>("Callout1")->Visible());
    EXPECT_FALSE(run.Get<TControl>("Image1")->Visible());
    EXPECT_TRUE(run.Get<TControl>("Layout1")->Visible());

    auto *rect = run.Get<TXRectangle>("Rectangle1");
    EXPECT_EQ(rect->Fill()->Kind(), TBrushKind::Solid);
    // The stored 4294901760 is 0xFFFF0000 in decimal: opaque red, with alpha in the highest byte.
    EXPECT_EQ(rect->Fill()->Color(), 0xFFFF0000u);
    // A shape that is loaded keeps the opaque black stroke; the half transparent 0x60000000 is
    // given only to newly placed ones.
    EXPECT_EQ(rect->Stroke()->Color(), 0xFF000000u);
}

TEST(Layout, ShowsAFrameOnlyWhileDesigned)
{
    TLayout root;
    root.SetSize(200, 150);
    auto *layout = new TXLayout(&root);
    // The constructor argument only makes root the owner; the layout is drawn with root once root
    // is its parent too.
    layout->SetParent(&root);
    layout->SetBounds(20, 20, 150, 100);
    // Painted pixels on the layout's left edge (the frame is dashed).
    const auto frame = [&] { return PaintedPixels(RenderControl(&root), QRect(20, 20, 2, 100)); };
    // A layout paints nothing of its own outside design, so the count must be exactly zero, not
    // merely small.
    EXPECT_EQ(frame(), 0);
    layout->SetState(TComponentStateFlag::csDesigning);
    // The strip holds 2 x 100 = 200 pixels, but a dashed line leaves gaps, so only a part of them
    // can be asked for.
    EXPECT_GT(frame(), 30);
}

} // namespace
