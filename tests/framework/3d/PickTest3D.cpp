// Picking: rays through the viewport, projection back to it, the object under the mouse and the
// 3D mouse events that the viewport makes of its own.
#include "InputRouter.h"
#include "Objects3D.h"
#include "Shapes3D.h"
#include "Viewport3D.h"
#include <gtest/gtest.h>

namespace {

struct Stage
{
    TViewport3D View;
    Stage() { View.SetSize(600, 600); }
    TCube *Cube(double Size, const TPoint3D &At = {})
    {
        auto *c = new TCube(&View);
        c->SetParent(&View);
        c->SetSize(Size, Size, Size);
        c->Position()->SetPoint(At);
        return c;
    }
    TInputRouter &Mouse() { return *View.InputRouter(); }
};

// Every 3D mouse event an object receives, as text, with the local ray.
struct Recorder
{
    QStringList Events;
    TPoint3D RayPos, RayDir;
    void Attach(TControl3D *C)
    {
        auto name = C->objectName();
        C->OnMouseDown = [this, name](TControl3D *, TMouseButton, TShiftState, double, double, const TPoint3D &P,
                                      const TPoint3D &D) {
            Events << name + QStringLiteral(" down");
            RayPos = P;
            RayDir = D;
        };
        C->OnMouseMove = [this, name](TControl3D *, TShiftState, double, double, const TPoint3D &, const TPoint3D &) {
            Events << name + QStringLiteral(" move");
        };
        C->OnMouseUp = [this, name](TControl3D *, TMouseButton, TShiftState, double, double, const TPoint3D &,
                                    const TPoint3D &) { Events << name + QStringLiteral(" up"); };
        C->OnMouseEnter = [this, name](TControl3D *) { Events << name + QStringLiteral(" enter"); };
        C->OnMouseLeave = [this, name](TControl3D *) { Events << name + QStringLiteral(" leave"); };
        C->OnClick = [this, name](TControl3D *) { Events << name + QStringLiteral(" click"); };
        C->OnDblClick = [this, name](TControl3D *) { Events << name + QStringLiteral(" dblclick"); };
    }
};

} // namespace

TEST(Pick3D, RaysThroughTheViewportAndProjectionsBackAgree)
{
    Stage s;
    TPoint3D pos, dir, hit;
    s.View.ScreenToRay({300, 300}, pos, dir);
    ASSERT_TRUE(RayPlaneIntersect(pos, dir, {0, 0, 0}, {0, 0, -1}, hit));
    EXPECT_NEAR(hit.X, 0, 1e-12);
    EXPECT_NEAR(hit.Y, 0, 1e-12);
    const TPoint3D back = s.View.WorldToScreen({0, 0, 0});
    EXPECT_NEAR(back.X, 300, 1e-9);
    EXPECT_NEAR(back.Y, 300, 1e-9);
    EXPECT_NEAR(back.Z, 30, 1e-9);

    // Under a turned camera, any pixel's ray meets the ground plane where WorldToScreen puts it.
    s.View.CameraInnerPivot()->RotationAngle()->SetX(-30);
    s.View.CameraOuterPivot()->RotationAngle()->SetY(25);
    for (QPointF p : {QPointF(100, 450), QPointF(520, 80), QPointF(300, 300)}) {
        s.View.ScreenToRay(p, pos, dir);
        EXPECT_NEAR(dir.Length(), 1, 1e-12);
        ASSERT_TRUE(RayPlaneIntersect(pos, dir, {0, 0, 0}, {0, 0, -1}, hit));
        const TPoint3D onScreen = s.View.WorldToScreen(hit);
        EXPECT_NEAR(onScreen.X, p.x(), 1e-6);
        EXPECT_NEAR(onScreen.Y, p.y(), 1e-6);
    }
    // A point behind the camera is not on the screen.
    EXPECT_LE(s.View.WorldToScreen(pos - dir * 5).Z, 0);
}

TEST(Pick3D, ObjectAtPointIsTheNearestVisibleObjectThatTestsHits)
{
    Stage s;
    TCube *far = s.Cube(6, {0, 0, 5});
    TCube *nearCube = s.Cube(2, {0, 0, -5});
    TPoint3D hit;
    EXPECT_EQ(s.View.ObjectAtPoint(300, 300, &hit), nearCube);
    EXPECT_NEAR(hit.Z, -6, 1e-9);
    // Beside the small cube only the large one is met.
    const TPoint3D side = s.View.WorldToScreen({2.5, 0, 2});
    EXPECT_EQ(s.View.ObjectAtPoint(side.X, side.Y), far);
    EXPECT_EQ(s.View.ObjectAtPoint(5, 5), nullptr);

    nearCube->SetHitTest(false);
    EXPECT_EQ(s.View.ObjectAtPoint(300, 300), far);
    nearCube->SetHitTest(true);
    nearCube->SetVisible(false);
    EXPECT_EQ(s.View.ObjectAtPoint(300, 300), far);
    // A child of a hidden object is hidden too.
    auto *child = new TCube(&s.View);
    child->SetParent(nearCube);
    EXPECT_EQ(s.View.ObjectAtPoint(300, 300), far);
    // Meshes are met on their triangles, not their box.
    auto *mesh = new TMesh(&s.View);
    mesh->SetParent(&s.View);
    mesh->SetWrapMode(TMeshWrapMode::Original);
    mesh->Position()->SetZ(-10);
    mesh->Data()->SetMesh({{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}}, {0, 1, 2});
    EXPECT_EQ(s.View.ObjectAtPoint(300 - 5, 300 - 5), mesh);
    EXPECT_EQ(s.View.ObjectAtPoint(300 + 15, 300 + 15), far);
}

TEST(Pick3D, APressOnACubeGivesItA3DPressWithItsOwnRay)
{
    Stage s;
    TCube *cube = s.Cube(5);
    cube->setObjectName(QStringLiteral("cube"));
    // Turned and moved, so that its own coordinates differ from the viewport's.
    cube->Position()->SetPoint({1, 1, 0});
    cube->RotationAngle()->SetPoint({20, 30, 0});
    Recorder r;
    r.Attach(cube);

    s.Mouse().MouseDown({300, 300});
    ASSERT_EQ(r.Events, QStringList({"cube enter", "cube down"}));
    double t;
    EXPECT_TRUE(RayBoxIntersect(r.RayPos, r.RayDir, {-2.5, -2.5, -2.5}, {2.5, 2.5, 2.5}, t));
    EXPECT_NEAR(r.RayDir.Length(), 1, 1e-12);
    // The local ray is the viewport's ray brought into the cube's coordinates.
    TPoint3D pos, dir;
    s.View.ScreenToRay({300, 300}, pos, dir);
    const TPoint3D camera = cube->AbsoluteToLocal3D(pos);
    EXPECT_NEAR(camera.Distance(r.RayPos), 0, 1e-9);
    s.Mouse().MouseUp({300, 300});
    EXPECT_EQ(r.Events.mid(2), QStringList({"cube up", "cube click"}));

    r.Events.clear();
    s.Mouse().MouseDown({20, 20});
    s.Mouse().MouseUp({20, 20});
    EXPECT_EQ(r.Events, QStringList({"cube leave"}));

    // With the viewport's hit test off it makes no 3D events.
    r.Events.clear();
    s.View.SetHitTest(false);
    s.View.MouseDown(TMouseButton::Left, {}, 300, 300);
    EXPECT_TRUE(r.Events.isEmpty());
}

TEST(Pick3D, CaptureKeepsTheMouseWithTheObjectUntilRelease)
{
    Stage s;
    TCube *a = s.Cube(4, {-4, 0, 0});
    TCube *b = s.Cube(4, {4, 0, 0});
    a->setObjectName(QStringLiteral("a"));
    b->setObjectName(QStringLiteral("b"));
    Recorder r;
    r.Attach(a);
    r.Attach(b);
    const TPoint3D pa = s.View.WorldToScreen({-4, 0, -2}), pb = s.View.WorldToScreen({4, 0, -2});

    // Without capture, moves go to the object under the mouse, with enter and leave.
    s.Mouse().MouseMove({pa.X, pa.Y});
    s.Mouse().MouseMove({pb.X, pb.Y});
    EXPECT_EQ(r.Events, QStringList({"a enter", "a move", "a leave", "b enter", "b move"}));

    // A press that turns auto-capture on keeps the moves and the release with that object.
    r.Events.clear();
    a->OnMouseDown = [](TControl3D *Sender, TMouseButton, TShiftState, double, double, const TPoint3D &,
                        const TPoint3D &) { Sender->SetAutoCapture(true); };
    s.Mouse().MouseDown({pa.X, pa.Y});
    EXPECT_EQ(s.View.Captured3D(), a);
    s.Mouse().MouseMove({pb.X, pb.Y});
    s.Mouse().MouseMove({5, 5});
    s.Mouse().MouseUp({pb.X, pb.Y});
    EXPECT_EQ(r.Events, QStringList({"b leave", "a enter", "a move", "a move", "a up", "a leave", "b enter"}));
    EXPECT_EQ(s.View.Captured3D(), nullptr);

    // A double click goes to the object under the mouse.
    r.Events.clear();
    s.Mouse().MouseDoubleClick({pb.X, pb.Y});
    EXPECT_TRUE(r.Events.contains(QStringLiteral("b dblclick")));

    // An object that goes while it holds the mouse leaves nothing behind.
    a->SetAutoCapture(true);
    s.Mouse().MouseDown({pa.X, pa.Y});
    delete a;
    s.Mouse().MouseMove({pb.X, pb.Y});
    s.Mouse().MouseUp({pb.X, pb.Y});
    EXPECT_EQ(s.View.Captured3D(), nullptr);
}
