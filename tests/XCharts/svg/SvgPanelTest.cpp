// The SVG panel (one control per element, made again after every change, found by id) and the
// element controls it is made of: the path control's wrap modes and hits, SVGMatrix after the
// control's own transform, the stroke and size a generated shape gets, markers, text, images and
// uses as controls, and the controls in project texts.
#include "Bitmap.h"
#include "ClassRegistry.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "Render.h"
#include "SVGDocument.h"
#include "SVGDocumentComponent.h"
#include "SVGElementControls.h"
#include "SVGPanel.h"
#include "SVGPath.h"
#include "SVGText.h"
#include "Strings.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The opening tag is left unfinished so that a test can add its own attributes and the closing
// bracket. It has to stand before GroupAndPath, which is built from it during static
// initialisation in order of definition.
const QString Svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' ");

// A document of 100 x 100 with a group (a rect and a circle) and a path.
const QString GroupAndPath = Svg + QStringLiteral(
    "width='100' height='100' viewBox='0 0 100 100'>"
    "<g id='g1'><rect id='r1' x='10' y='10' width='20' height='20'/><circle id='c1' cx='60' cy='20' r='10'/></g>"
    "<path id='p1' d='M10 60 L90 60 L90 90 Z'/></svg>");

// Doc is declared before Panel, so the panel is destroyed first and its document outlives it. The
// size is set before the document, so the first controls are already made for the final size.
struct Fixture
{
    TCXFmxSVGDocument Doc;
    TCXSVGPanel Panel;

    explicit Fixture(const QString &Text, double Width = 100, double Height = 100)
    {
        Doc.Lines()->SetText(Text);
        Panel.SetSize(Width, Height);
        Panel.SetSVGDocument(&Doc);
    }
    template <class T = TControl>
    T *Control(const QString &Id) const
    {
        // The result is null both when no control has the id and when the control found is of
        // another class, so callers check it before use.
        return qobject_cast<T *>(Panel.FindControl(Id));
    }
};

// The id is read by property name, which works for objects of unrelated classes; one without such
// a property gives an empty string.
QString IdOf(const TFmxObject *Object) { return Object->property("SVGID").toString(); }

// The children of Parent as "class:id" texts.
QStringList ChildrenOf(const TFmxObject *Parent)
{
    // The order is that of the child list, so comparing the result checks the order of the
    // children as well as their nesting.
    QStringList result;
    for (const TFmxObject *child : Parent->ChildList())
        result << QString::fromLatin1(child->metaObject()->className()) + u':' + IdOf(child);
    return result;
}

// Rectangles equal to within Tolerance on each side.
::testing::AssertionResult Near(const TRectF &A, const TRectF &B, double Tolerance = 1e-3)
{
    if (std::abs(A.left() - B.left()) <= Tolerance && std::abs(A.top() - B.top()) <= Tolerance
        && std::abs(A.right() - B.right()) <= Tolerance && std::abs(A.bottom() - B.bottom()) <= Tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << A.left() << ", " << A.top() << ", " << A.width() << " x "
                                         << A.height() << ") is not (" << B.left() << ", " << B.top() << ", "
                                         << B.width() << " x " << B.height() << ")";
}

// Counts the pixels in Area that are mostly opaque and dark. QRect's bottom and right are
// inclusive, so an area of 16 x 16 holds at most 256. Area has to lie inside the image. Saturated
// red counts as dark too: its grey value is 255 * 11 / 32 = 87, below 100.
int DarkPixels(const QImage &Image, const QRect &Area)
{
    int n = 0;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            if (qAlpha(Image.pixel(x, y)) > 128 && qGray(Image.pixel(x, y)) < 100)
                ++n;
    return n;
}

} // namespace

TEST(SvgPanel, MakesOneControlPerElementNestedLikeTheElements)
{
    Fixture f(GroupAndPath);
    // The svg element itself becomes the panel's one child, a layout, and the group becomes
    // another layout inside it.
    ASSERT_EQ(f.Panel.ChildrenCount(), 1);
    const TFmxObject *root = f.Panel.Children(0);
    EXPECT_TRUE(qobject_cast<const TCXSVGLayout *>(root));
    EXPECT_EQ(ChildrenOf(root), (QStringList{"TCXSVGLayout:g1", "TCXSVGPath:p1"}));
    EXPECT_EQ(ChildrenOf(root->Children(0)), (QStringList{"TCXSVGPath:r1", "TCXSVGPath:c1"}));

    // Each control carries its element and the element's place: the rect's outline in the
    // panel's coordinates, the control as large as it reaches.
    auto *rect = f.Control<TCXSVGPath>(QStringLiteral("r1"));
    ASSERT_NE(rect, nullptr);
    // The tag is the document's own element, not a copy, so code holding a control can get back to
    // its source.
    EXPECT_EQ(rect->TagObject(), f.Doc.SVG()->AllItems().GetItem(QStringLiteral("r1")));
    EXPECT_EQ(rect->WrapMode(), TPathWrapMode::Original);
    EXPECT_TRUE(rect->Locked());
    EXPECT_TRUE(Near(rect->Data()->GetBounds(), TRectF(10, 10, 20, 20)));
    // The outline is 20 wide but starts at x = 10, and the control is measured from the panel's
    // origin, so it must reach at least 30.
    EXPECT_GE(rect->Width(), 30);
    EXPECT_EQ(rect->Fill()->Color(), 0xFF000000u);

    // The panel's picture shows the rect and the path where the document has them.
    const QImage picture = ControlScreenshot(&f.Panel, 1, 0xFFFFFFFF);
    // The areas are kept inside the shapes to stay clear of smoothed edges. The first holds 256
    // pixels and the second 160; at x = 80 the path's slanted lower edge is at y = 86.25, below
    // the area's last row.
    EXPECT_GT(DarkPixels(picture, QRect(12, 12, 16, 16)), 200);
    EXPECT_GT(DarkPixels(picture, QRect(80, 65, 8, 20)), 100);
    EXPECT_EQ(DarkPixels(picture, QRect(35, 35, 10, 10)), 0);
}

TEST(SvgPanel, EveryChangeMakesTheControlsAgainAndProgramControlsStay)
{
    Fixture f(GroupAndPath);
    QStringList seen;
    // The handler runs once the control has its id, and parents come before their children, so
    // seen lists the elements in document order.
    f.Panel.OnGenerateControl = [&](QObject *Sender, TSVGElement *Element, TControl *Control) {
        EXPECT_EQ(Sender, &f.Panel);
        EXPECT_EQ(IdOf(Control), Element->ID());
        seen << Element->SVGTypeName();
    };
    // One object is a control and the other is not, to show that neither kind is taken for a
    // generated control and removed.
    auto *own = new TLayout(&f.Panel);
    own->SetParent(&f.Panel);
    auto *loose = new TFmxObject(&f.Panel);
    loose->SetParent(&f.Panel);
    // A QPointer turns null when its object is destroyed, which allows asking about the old
    // control without touching freed memory.
    const QPointer<TControl> before = f.Control(QStringLiteral("c1"));

    // Twice the size in both directions doubles the scale, so the rect at 10, 10 of 20 x 20 is
    // expected at 20, 20 of 40 x 40.
    f.Panel.SetSize(200, 200);
    EXPECT_EQ(seen, (QStringList{"svg", "g", "rect", "circle", "path"}));
    const TControl *after = f.Control(QStringLiteral("c1"));
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(before.isNull()) << "the old controls are freed";
    EXPECT_TRUE(Near(f.Control<TCXSVGPath>(QStringLiteral("r1"))->Data()->GetBounds(), TRectF(20, 20, 40, 40)))
        << "made for the new size";
    // The generated root came first before the resize. It was freed and a new one added at the
    // end, so the program's two objects moved up to 0 and 1.
    EXPECT_EQ(f.Panel.Children(0), own) << "what the program added stays, in its place";
    EXPECT_EQ(f.Panel.Children(1), loose);

    // A change of the document, the root, the wrap mode or the scale makes them again.
    for (const auto &change : std::initializer_list<std::function<void()>>{
             [&] { f.Doc.Lines()->SetText(GroupAndPath); },
             [&] { f.Panel.SetSVGRootID(QStringLiteral("g1")); },
             [&] { f.Panel.SetWrapMode(TSVGImageWrapMode::iwStretch); },
             [&] { f.Panel.SetScaleOriginal(2); }}) {
        // Emptied before each change, so that calls made for an earlier one cannot make a later
        // one pass.
        seen.clear();
        change();
        EXPECT_FALSE(seen.isEmpty());
    }
    // The changes add up: the root is still g1 after the loop. The path lies outside that group
    // and has no control, and the group's control is the third child, after the program's two.
    EXPECT_EQ(f.Panel.FindControl(QStringLiteral("p1")), nullptr) << "the group alone now";
    EXPECT_EQ(ChildrenOf(f.Panel.Children(2)), (QStringList{"TCXSVGPath:r1", "TCXSVGPath:c1"}));

    // An id that names nothing, or no document: the old controls go and none come.
    f.Panel.SetSVGRootID(QStringLiteral("nothing"));
    // The two left are the program's own objects.
    EXPECT_EQ(f.Panel.ChildrenCount(), 2);
    // The id is emptied first, so that the missing controls after Clear are due to the empty
    // document and not to an id that names nothing.
    f.Panel.SetSVGRootID(QString());
    f.Doc.Lines()->Clear();
    EXPECT_EQ(f.Panel.ChildrenCount(), 2) << "an empty document makes nothing";
}

TEST(SvgPanel, FindControlSearchesDepthFirstAndPassesOverOtherObjects)
{
    Fixture f(GroupAndPath);
    auto *loose = new TFmxObject(&f.Panel);
    loose->SetParent(&f.Panel);
    // Moved to the front, the plain object is met before the generated root, so the search has to
    // step over it to reach the circle two levels further down.
    loose->SetIndex(0);
    TControl *circle = f.Panel.FindControl(QStringLiteral("c1"));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(IdOf(circle->ParentControl()), QStringLiteral("g1"));
    EXPECT_EQ(f.Panel.FindControl(QStringLiteral("unknown")), nullptr);
}

TEST(SvgPanel, FitPutsAWideRootIntoTheTopOfASquarePanel)
{
    Fixture f(Svg + QStringLiteral("width='200' height='100' viewBox='0 0 200 100'>"
                                   "<rect id='r' width='200' height='100'/></svg>"));
    // The scale is the smaller of 100 / 200 and 100 / 100, so the root is shown 100 x 50. It
    // stands at the top; centred, it would start at 25.
    const TRectF b = f.Control<TCXSVGPath>(QStringLiteral("r"))->Data()->GetBounds();
    EXPECT_NEAR(b.left(), 0, 1e-4);
    EXPECT_NEAR(b.top(), 0, 1e-4);
    EXPECT_NEAR(b.width(), 100, 1e-4);
    EXPECT_NEAR(b.height(), 50, 1e-4);
}

TEST(SvgPanel, AShapeControlTakesTheStrokeAsTheMatrixScalesItAndIsAtLeastOneWide)
{
    // Shown three times its size: a stroke of 1 is 3 thick, unless it does not scale.
    Fixture f(Svg + QStringLiteral("width='100' height='100' viewBox='0 0 100 100'>"
                                   "<rect id='a' x='10' y='10' width='20' height='20' stroke='#FF0000' stroke-width='1'/>"
                                   "<rect id='b' x='40' y='10' width='20' height='20' stroke='#FF0000' "
                                   "vector-effect='non-scaling-stroke'/>"
                                   "<line id='l' x1='0' y1='0' x2='0' y2='50' stroke-dasharray='4 2' stroke='#00F'/>"
                                   "</svg>"),
              300, 300);
    auto *a = f.Control<TCXSVGPath>(QStringLiteral("a"));
    auto *b = f.Control<TCXSVGPath>(QStringLiteral("b"));
    ASSERT_TRUE(a && b);
    // A stroke of 1 times the scale of 3.
    EXPECT_NEAR(a->Stroke()->Thickness(), 3, 1e-4);
    EXPECT_EQ(a->Stroke()->Color(), 0xFFFF0000u);
    // No stroke-width is given, so SVG's default of 1 applies, and the non-scaling effect keeps it
    // at 1.
    EXPECT_NEAR(b->Stroke()->Thickness(), 1, 1e-4);
    // The outline ends at (10 + 20) * 3 = 90, and the whole thickness of 3 is added, not just the
    // half that lies outside the outline.
    EXPECT_NEAR(a->Width(), 90 + 3, 1e-4) << "as far as the outline reaches, and the stroke";

    auto *line = f.Control<TCXSVGPath>(QStringLiteral("l"));
    ASSERT_NE(line, nullptr);
    EXPECT_GE(line->Width(), 1) << "no width still makes a control";
    // The dashes, pixels of the element, count in thicknesses of the control's stroke.
    ASSERT_EQ(line->Stroke()->Dash(), TStrokeDash::Custom);
    // The stroke grows with the dashes: 4 element pixels are 12 on the panel, and 12 divided by
    // the thickness of 3 is 4 again.
    EXPECT_EQ(line->Stroke()->CustomDash(), (QVector<qreal>{4, 2}));
}

TEST(SvgPathControl, WrapModesLayTheDataIntoTheControl)
{
    TCXSVGPath path;
    path.SetSize(100, 50);
    // The data is 10 x 5 and far from the origin, so a mode that forgets to remove the offset
    // shows at once.
    path.Data()->SetData(QStringLiteral("M200 200 L210 200 L210 205 L200 205 Z"));
    EXPECT_EQ(path.WrapMode(), TPathWrapMode::Stretch);
    EXPECT_TRUE(Near(path.Current().GetBounds(), TRectF(0, 0, 100, 50))) << "stretched over the shape rectangle";

    // A stroke insets the shape rectangle; the path still fills it.
    path.Stroke()->SetKind(TBrushKind::Solid);
    path.Stroke()->SetThickness(4);
    // Half of the thickness is taken off on each side: 2 on the left and 2 on the right leave 100
    // - 4 = 96, and the height becomes 50 - 4 = 46.
    EXPECT_TRUE(Near(path.Current().GetBounds(), TRectF(2, 2, 96, 46)));
    // Without a stroke kind the thickness no longer counts, so the rectangles below are free of
    // the inset.
    path.Stroke()->SetKind(TBrushKind::None);

    path.SetWrapMode(TPathWrapMode::Original);
    EXPECT_TRUE(Near(path.Current().GetBounds(), TRectF(200, 200, 10, 5)));
    // Fit: not enlarged, centred (on whole pixels); shrunk keeping its aspect.
    path.SetWrapMode(TPathWrapMode::Fit);
    // Centred means (100 - 10) / 2 = 45 and (50 - 5) / 2 = 22.5; the tolerance of 0.5 leaves room
    // for the step to a whole pixel.
    EXPECT_TRUE(Near(path.Current().GetBounds(), TRectF(45, 22.5, 10, 5), 0.5));
    path.SetSize(8, 8);
    // In 8 x 8 the scale is 8 / 10 = 0.8, giving 8 x 4 with (8 - 4) / 2 = 2 above it.
    EXPECT_TRUE(Near(path.Current().GetBounds(), TRectF(0, 2, 8, 4), 0.5));
    path.SetWrapMode(TPathWrapMode::Tile);
    // Current holds a single tile in its natural size, moved to the origin.
    EXPECT_TRUE(Near(path.Current().GetBounds(), TRectF(0, 0, 10, 5)));

    // Original draws where the data is; Stretch fills the control.
    path.SetSize(100, 50);
    path.Data()->SetData(QStringLiteral("M10 10 L30 10 L30 30 L10 30 Z"));
    path.SetWrapMode(TPathWrapMode::Original);
    QImage picture = ControlScreenshot(&path, 1, 0xFFFFFFFF);
    // The square covers 10 to 30 both ways, so the first area is filled and the one starting at x
    // = 40 stays white until Stretch spreads the square over the control.
    EXPECT_GT(DarkPixels(picture, QRect(12, 12, 16, 16)), 200);
    EXPECT_EQ(DarkPixels(picture, QRect(40, 5, 50, 40)), 0);
    path.SetWrapMode(TPathWrapMode::Stretch);
    picture = ControlScreenshot(&path, 1, 0xFFFFFFFF);
    // The area has 50 * 40 = 2000 pixels; the limit is lower, so edges and rounding do not matter.
    EXPECT_GT(DarkPixels(picture, QRect(40, 5, 50, 40)), 1500);
}

TEST(SvgPathControl, HitsLandOnTheOutlineExceptInTile)
{
    TCXSVGPath path;
    path.SetBounds(0, 0, 100, 100);
    // The slanted side runs along x + y = 100: the point 20, 20 is inside the triangle, while 80,
    // 80 is outside it but still within the control. Tile accepts that second point as well, since
    // there the control's rectangle decides.
    path.Data()->SetData(QStringLiteral("M0 0 L100 0 L0 100 Z"));
    struct Case
    {
        TPathWrapMode Mode;
        bool Inside, Beside;
    };
    for (const Case &c : {Case{TPathWrapMode::Stretch, true, false}, Case{TPathWrapMode::Original, true, false},
                          Case{TPathWrapMode::Tile, true, true}}) {
        path.SetWrapMode(c.Mode);
        EXPECT_EQ(path.PointInObject(20, 20), c.Inside) << int(c.Mode);
        EXPECT_EQ(path.PointInObject(80, 80), c.Beside) << int(c.Mode);
    }
}

TEST(SvgElementControls, SVGMatrixActsAfterTheControlsOwnTransform)
{
    TLayout parent;
    parent.SetSize(200, 200);
    auto *path = new TCXSVGPath(&parent);
    path->SetParent(&parent);
    path->SetBounds(50, 50, 40, 20);
    path->SetRotationAngle(90);
    // The corner is measured with the rotation in place. If the matrix acted before the turn by 90
    // degrees, its shift of 10 would come out along y instead of x.
    const TPointF turned = path->LocalToAbsolute(TPointF(0, 0));
    path->SetSVGMatrix(TMatrix::fromTranslate(10, 0));
    const TPointF moved = path->LocalToAbsolute(TPointF(0, 0));
    EXPECT_NEAR(moved.x(), turned.x() + 10, 1e-9);
    EXPECT_NEAR(moved.y(), turned.y(), 1e-9);

    // The drawing moves with it.
    path->SetRotationAngle(0);
    path->SetWrapMode(TPathWrapMode::Stretch);
    path->Data()->SetData(QStringLiteral("M0 0 L1 0 L1 1 L0 1 Z"));
    const QImage picture = ControlScreenshot(&parent, 1, 0xFFFFFFFF);
    EXPECT_EQ(DarkPixels(picture, QRect(52, 52, 6, 16)), 0);
    EXPECT_GT(DarkPixels(picture, QRect(92, 52, 6, 16)), 80);
}

TEST(SvgPanel, MarkersTextImagesAndUsesBecomeControls)
{
    // The picture is 4 x 4 while the image element is 10 x 10, so the bitmap's own size cannot be
    // mistaken for the size it is shown at.
    QImage dot(4, 4, QImage::Format_ARGB32);
    dot.fill(Qt::red);
    QByteArray png;
    {
        // The buffer lives in its own block so that it is closed and gone before the bytes are put
        // into the document as base64.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        dot.save(&buffer, "PNG");
    }
    // Shown twice its size.
    Fixture f(Svg + QStringLiteral("width='100' height='100' viewBox='0 0 100 100'><defs>"
                                   "<marker id='m' markerWidth='10' markerHeight='10' markerUnits='userSpaceOnUse'>"
                                   "<rect id='mr' width='4' height='4'/></marker>"
                                   "<rect id='shared' width='5' height='5'/>"
                                   "<symbol id='sym' viewBox='0 0 10 10'><rect id='sr' width='10' height='10'/></symbol></defs>"
                                   "<path id='p' d='M10 10 L50 10' stroke='#000' marker-start='url(#m)'/>"
                                   "<text id='t' x='10' y='50' font-size='20'>Hi</text>"
                                   "<image id='i' x='20' y='60' width='10' height='10' xlink:href='data:image/png;base64,")
                  + QString::fromLatin1(png.toBase64())
                  + QStringLiteral("'/><use id='u' xlink:href='#shared' x='30' y='70'/>"
                                   "<use id='us' xlink:href='#sym' x='0' y='80' width='20' height='20'/>"
                                   "<g id='loop'><use id='u2' xlink:href='#loop'/></g>"
                                   "<switch id='s'><rect id='never' width='1' height='1' requiredExtensions='x'/>"
                                   "<rect id='chosen' width='1' height='1'/><rect id='later' width='1' height='1'/>"
                                   "</switch></svg>"),
              200, 200);

    // The marker's content, placed at the path's start, inside the path's control.
    TControl *mark = f.Control(QStringLiteral("mr"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(IdOf(mark->Parent()), QStringLiteral("p"));
    // The path starts at 10, 10, which is 20, 20 at twice the size, and the marker's rect of 4
    // becomes 8. With userSpaceOnUse the stroke width has no part in it.
    EXPECT_TRUE(Near(qobject_cast<TCXSVGPath *>(mark)->Data()->GetBounds(), TRectF(20, 20, 8, 8)));

    // The text control shows a copy of the element in its own coordinates, placed by SVGMatrix.
    auto *text = f.Control<TCXSVGText>(QStringLiteral("t"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->SVGText()->GetText(), QStringLiteral("Hi"));
    // The element's x, y and font size stay as written in the copy; the matrix alone carries the
    // doubling.
    EXPECT_TRUE(text->SVGMatrix() == TMatrix::fromScale(2, 2));
    const QImage picture = ControlScreenshot(&f.Panel, 1, 0xFFFFFFFF);
    // The baseline starts at 20, 100 on the panel, so the area covers the 30 rows above it.
    EXPECT_GT(DarkPixels(picture, QRect(20, 70, 50, 30)), 50) << "the glyphs where the text stands";

    // The image control holds the picture on the element's rectangle.
    auto *image = f.Control<TCXSVG_Image>(QStringLiteral("i"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Bitmap()->Width(), 4);
    // Position 20, 60 and size 10 become 40, 120 and 20 on the panel; taking 180 off the panel's
    // 200 leaves that size.
    EXPECT_TRUE(Near(image->AbsoluteRect(), f.Panel.AbsoluteRect().translated(40, 120).adjusted(0, 0, -180, -180)));

    // The use holds its target's controls where the use puts it; a use of its own group makes
    // nothing inside.
    TControl *use = f.Control(QStringLiteral("u"));
    ASSERT_NE(use, nullptr);
    ASSERT_EQ(ChildrenOf(use), (QStringList{"TCXSVGPath:shared"}));
    // The use's offset of 30, 70 doubles to 60, 140, and the shared rect of 5 doubles to 10.
    EXPECT_TRUE(Near(qobject_cast<TCXSVGPath *>(use->Children(0))->Data()->GetBounds(), TRectF(60, 140, 10, 10)));
    // A symbol's view box fitted into the use's rectangle.
    auto *fitted = f.Control<TCXSVGPath>(QStringLiteral("sr"));
    ASSERT_NE(fitted, nullptr);
    // The view box of 10 fits the use's 20 at a factor of 2, and the panel doubles it again: 10 *
    // 4 = 40, starting at y = 80 * 2 = 160.
    EXPECT_TRUE(Near(fitted->Data()->GetBounds(), TRectF(0, 160, 40, 40)));
    TControl *loop = f.Control(QStringLiteral("u2"));
    ASSERT_NE(loop, nullptr);
    // The use still gets a control of its own, but following its reference into the group that
    // contains it would never end.
    EXPECT_EQ(loop->ChildrenCount(), 0);

    // A switch makes the controls of the child it draws, only.
    EXPECT_EQ(ChildrenOf(f.Control(QStringLiteral("s"))), (QStringList{"TCXSVGPath:chosen"}));
}

TEST(SvgElementControls, ControlsAndThePanelGoThroughProjectTexts)
{
    // A project text names its objects by class, so reading one back depends on the class being
    // registered under exactly this name.
    for (const char *name : {"TCXSVGLayout", "TCXSVGCircle", "TCXSVGEllipse", "TCXSVGLine", "TCXSVGRectangle",
                             "TCXSVGPath", "TCXSVGText", "TCXSVG_Image", "TCXSVGPanel"})
        EXPECT_TRUE(IsClassRegistered(QString::fromLatin1(name))) << name;

    // The root is on the stack and owns the controls made with new, which are freed together with
    // it. The object names are what FindComponent looks for after reading.
    TCXSVGLayout root;
    root.setObjectName(QStringLiteral("Root"));
    auto *path = new TCXSVGPath(&root);
    path->setObjectName(QStringLiteral("Path1"));
    path->SetParent(&root);
    path->SetSVGID(QStringLiteral("p1"));
    // A matrix that is not the identity, so that it has to be written: y is doubled and x shifted
    // by 5.
    path->SetSVGMatrix(TMatrix(1, 0, 0, 2, 5, 0));
    path->SetWrapMode(TPathWrapMode::Tile);
    path->Data()->SetData(QStringLiteral("M0 0 L10 0 L10 10 Z"));
    // The circle keeps its defaults, to show that an identity matrix and a black fill are left out
    // of the text and still come back when it is read.
    auto *circle = new TCXSVGCircle(&root);
    circle->setObjectName(QStringLiteral("Circle1"));
    circle->SetParent(&root);
    auto *label = new TCXSVGText(&root);
    label->setObjectName(QStringLiteral("Text1"));
    label->SetParent(&root);
    TSVGText words(nullptr);
    words.SetText(QStringLiteral("Hello"));
    words.SetXStr(QStringLiteral("5"));
    label->SetSVGText(&words);
    const QString text = ComponentToText(&root);
    EXPECT_FALSE(text.contains(QStringLiteral("Circle1.SVGMatrix"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Fill.Color"))) << "black is the shapes' default";

    // The text is read into a separate tree, which the pointer frees at the end of the test.
    std::unique_ptr<TComponent> copy(ComponentFromText(text));
    auto *read = qobject_cast<TCXSVGPath *>(copy->FindComponent(QStringLiteral("Path1")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->SVGID(), QStringLiteral("p1"));
    EXPECT_TRUE(read->SVGMatrix() == TMatrix(1, 0, 0, 2, 5, 0));
    EXPECT_EQ(read->WrapMode(), TPathWrapMode::Tile);
    // Compared with the source control and not with the literal above, so the check holds in
    // whatever form the path gives its text.
    EXPECT_EQ(read->Data()->Data(), path->Data()->Data());
    auto *readCircle = qobject_cast<TCXSVGCircle *>(copy->FindComponent(QStringLiteral("Circle1")));
    ASSERT_NE(readCircle, nullptr);
    // Neither value was in the text, so both come from the constructor of the control just read.
    EXPECT_TRUE(readCircle->SVGMatrix().isIdentity());
    EXPECT_EQ(readCircle->Fill()->Color(), 0xFF000000u);
    auto *readText = qobject_cast<TCXSVGText *>(copy->FindComponent(QStringLiteral("Text1")));
    ASSERT_NE(readText, nullptr);
    EXPECT_EQ(readText->SVGText()->GetText(), QStringLiteral("Hello"));
    EXPECT_EQ(readText->SVGText()->XStr(), QStringLiteral("5"));
}

TEST(SvgPanel, HiddenElementsMakeHiddenControls)
{
    Fixture f(Svg + QStringLiteral("width='100' height='100'>"
                                   "<g id='g' visibility='hidden'><rect id='a' width='5' height='5'/>"
                                   "<rect id='b' width='5' height='5' visibility='visible'/></g>"
                                   "<g id='none' display='none'><rect id='c' width='5' height='5'/></g></svg>"));
    struct Case
    {
        const char *Id;
        bool Shows;
    };
    // A hidden group keeps its control showing, because its child b is made visible again and
    // could not appear inside a hidden parent. The rect a inherits the hiding and is hidden
    // itself. With display none the group's own control is hidden.
    for (const Case &c : {Case{"g", true}, Case{"a", false}, Case{"b", true}, Case{"none", false}}) {
        TControl *control = f.Control(QString::fromLatin1(c.Id));
        // Hiding must not suppress the control: hidden elements can still be found by id.
        ASSERT_NE(control, nullptr) << c.Id;
        // ParentedVisible takes the parents into account, so b would fail here if the group's
        // control were hidden.
        EXPECT_EQ(control->ParentedVisible(), c.Shows) << c.Id;
    }
}

TEST(SvgPanel, ATextControlGrowsUntilItReachesThePositiveSideButNotUnderAMirror)
{
    Fixture f(Svg + QStringLiteral("width='100' height='100'><text id='plain' y='20'>Hi</text>"
                                   "<text id='left' transform='translate(-60 0)' y='40'>Hi</text>"
                                   "<text id='mirrored' transform='scale(-1 1)' x='-40' y='60'>Hi</text></svg>"));
    TControl *plain = f.Control(QStringLiteral("plain")), *left = f.Control(QStringLiteral("left"));
    TControl *mirrored = f.Control(QStringLiteral("mirrored"));
    ASSERT_TRUE(plain && left && mirrored);
    // The limit for the mirrored text is a multiple of this width, so a width of zero would make
    // that check meaningless.
    ASSERT_GT(plain->Width(), 0);
    // The control starts 60 to the left of the origin, so a narrower one would lie wholly on the
    // negative side.
    EXPECT_GE(left->Width(), 60) << "its far corner lands right of the origin";
    // Under the mirror, a larger width moves the far corner further left. Growing until it turned
    // positive would never finish, so the width has to stay finite and close to that of the plain
    // text.
    EXPECT_TRUE(std::isfinite(mirrored->Width()));
    EXPECT_LE(mirrored->Width(), 2 * plain->Width() + 1) << "one pass that did not help, then it stops";
}
