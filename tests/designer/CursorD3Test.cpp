// The 3D selection cursor on a cube in a 3D view of a designer window: selection, fitting, drags
// through the window, the scene's commands and the picture.
#include "DesignHost.h"
#include "Exception.h"
#include "Layout.h"
#include "ModalDriver.h"
#include "XObjects3D.h"
#include "XView3D.h"
#include "ZCursorD3.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Gives each test a designer window with a 3D view of 400 by 300 and one cube in it, and hooks the
// cursor's tracking event so that tests can count its calls.
struct CursorD3Fixture : ::testing::Test
{
    TDesignHost Host;
    TXView3D *View = nullptr;
    TXCube3D *Cube = nullptr;
    int Tracked = 0;
    QObject *TrackedSender = nullptr;

    CursorD3Fixture()
    {
        View = new TXView3D(Host.Scheme());
        View->SetName(QStringLiteral("View3D1"));
        View->SetParent(Host.Scheme());
        View->SetBounds(0, 0, 400, 300);
        View->IDDoAfterNew();
        // The black background matters to the picture test: ShowsNear judges handle colours as
        // blended over black.
        View->SetColor(0xFF000000);
        Cube = new TXCube3D(Host.Scheme());
        Cube->SetName(QStringLiteral("Cube1"));
        Cube->SetParent(View);
        Cursor()->OnTracking = [this](QObject *Sender) {
            ++Tracked;
            TrackedSender = Sender;
        };
    }
    TZCursorD3 *Cursor() const { return qobject_cast<TZCursorD3 *>(Host.Scene()->CursorBoxD3()); }
    // The window point where a point of the view's space shows.
    TPointF OnScreen(const TPoint3D &P) const
    {
        // Two steps: WorldToScreen gives a pixel within the view, and LocalToAbsolute carries it
        // on into the window, where the mouse calls work.
        const TPoint3D S = View->WorldToScreen(P);
        return View->LocalToAbsolute({S.X, S.Y});
    }
    TPointF OnScreen(const TControl3D *Object) const { return OnScreen(Object->AbsolutePosition()); }
    // The way leads through the midpoint, so a drag consists of two moves and its result has to be
    // right across both.
    void Drag(const TPointF &From, const TPointF &To)
    {
        Host.Hover(From);
        Host.Press(From);
        Host.MoveTo((From + To) / 2);
        Host.MoveTo(To);
        Host.Release(To);
    }
    // The handle's size and how far it stands beyond the slave's half width, in the view's space.
    static std::pair<double, double> GripXPlace(TZCursorD3 *C, TControl3D *Slave)
    {
        // Measuring the handle as a vector in the view's space takes in the scale it inherits from
        // the slave but leaves out its position.
        const double Size = C->GripX->LocalToAbsoluteVector({C->GripX->Width(), 0, 0}).Length();
        // The distance between the centres less the slave's scaled half width. For the plain cube
        // of width 5 that is 3.8 - 2.5 = 1.3; at scale 2 the distance has to be 6.3, as the half
        // width is then 5.
        const double Beyond = (C->GripX->AbsolutePosition() - Slave->AbsolutePosition()).Length()
                              - Slave->Width() * Slave->Scale()->X() / 2;
        return {Size, Beyond};
    }
};

TEST_F(CursorD3Fixture, SelectingA3DObjectAttachesTheCursorAndFitsItsHandlesWhateverTheScale)
{
    ASSERT_NE(Cursor(), nullptr);
    EXPECT_FALSE(Cursor()->Visible());
    EXPECT_EQ(Cursor()->Width(), 3);
    Host.Scene()->SetSelectedObject(Cube);
    EXPECT_EQ(Cursor()->Slave(), Cube);
    EXPECT_TRUE(Cursor()->Visible());
    EXPECT_FALSE(Cursor()->MoveTrigger());
    EXPECT_FALSE(Cursor()->MoveMode());
    EXPECT_EQ(Cursor()->Width(), 5);
    const auto Plain = GripXPlace(Cursor(), Cube);
    EXPECT_NEAR(Plain.first, 0.3, 1e-9);
    EXPECT_NEAR(Plain.second, 1.3, 1e-9);

    Cube->Scale()->SetPoint({2, 2, 2});
    Host.Scene()->FitCursorD3();
    // The handles inherit the cube's scale, so without a new fit the size of 0.3 would come out as
    // 0.6.
    const auto Scaled = GripXPlace(Cursor(), Cube);
    EXPECT_NEAR(Scaled.first, Plain.first, 1e-9);
    EXPECT_NEAR(Scaled.second, Plain.second, 1e-9);
    // GripY stands above (-Y), GripZ towards the viewer (-Z).
    EXPECT_LT(Cursor()->GripY->AbsolutePosition().Y, -5);
    // The scaled cube's face lies at half of 5 times 2, that is at -5, so the handle has to stand
    // beyond it.
    EXPECT_LT(Cursor()->GripZ->AbsolutePosition().Z, -5);

    // Selecting the same object again arms the cursor; a 2D object hides it.
    Host.Scene()->SetSelectedObject(Cube);
    EXPECT_TRUE(Cursor()->MoveTrigger());
    Host.Scene()->SetSelectedObject(View);
    EXPECT_FALSE(Cursor()->Visible());
    EXPECT_EQ(Cursor()->Slave(), nullptr);
    // The cursor goes back to the scene and does not stay behind as a child of the cube.
    EXPECT_EQ(Cursor()->Parent(), Host.Scene());
    EXPECT_EQ(Host.Frame()->Slave(), View);
}

TEST_F(CursorD3Fixture, ABoxDragMovesTheSlaveOnlyOnceItWasSelectedBeforeThePress)
{
    // Off the centre, where the Z handle stands.
    const TPointF Centre = OnScreen(Cube) + TPointF(12, 12);
    // The press of this first drag only selects the cube; the rest of the drag must leave it in
    // place. The same drag repeated below finds the cube already selected and moves it.
    Drag(Centre, Centre + TPointF(40, 0));
    ASSERT_EQ(Host.Scene()->SelectedObject(), Cube);
    EXPECT_EQ(Cube->Position()->Point(), TPoint3D());
    EXPECT_EQ(Tracked, 0);

    Host.Commands.clear();
    Drag(Centre, Centre + TPointF(40, 0));
    const TPoint3D Moved = Cube->Position()->Point();
    EXPECT_GT(Moved.X, 1);
    EXPECT_NEAR(Moved.Y, 0, 1e-6);
    EXPECT_NEAR(Moved.Z, 0, 1e-9);
    // The cube follows the mouse: its centre is under the release point.
    EXPECT_NEAR(OnScreen(Cube).x() + 12, Centre.x() + 40, 1.5);
    // Tag tells what was dragged last: 0 for the box, 1 for GripX as in the next test.
    EXPECT_EQ(Cursor()->Tag(), 0);
    EXPECT_EQ(Tracked, 1);
    EXPECT_EQ(TrackedSender, Cube);
    EXPECT_TRUE(Host.Commands.contains(QStringLiteral("RPI")));
}

TEST_F(CursorD3Fixture, HandlesMoveAlongTheirAxisOrTurnAboutOne)
{
    // The first call selects the cube and the second arms the cursor, without which the handles
    // would not be ready to drag.
    Host.Scene()->SetSelectedObject(Cube);
    Host.Scene()->SetSelectedObject(Cube);
    ASSERT_TRUE(Cursor()->MoveTrigger());

    // Rotate mode: GripX turns the cube about Y only.
    TPointF Grip = OnScreen(Cursor()->GripX);
    Host.Commands.clear();
    // The drag is slanted on purpose, so a turn about X or Z leaking in from either direction of
    // the mouse would show.
    Drag(Grip, Grip + TPointF(-20, 30));
    EXPECT_EQ(Cursor()->Tag(), 1);
    EXPECT_EQ(Cube->Position()->Point(), TPoint3D());
    EXPECT_NE(Cube->RotationAngle()->Y(), 0);
    EXPECT_EQ(Cube->RotationAngle()->X(), 0);
    EXPECT_EQ(Cube->RotationAngle()->Z(), 0);
    EXPECT_TRUE(Host.Commands.contains(QStringLiteral("RPI")));
    // Handle drags report through "RPI" but do not fire OnTracking, unlike a drag of the box.
    EXPECT_EQ(Tracked, 0);

    // A double click on a handle switches to move mode: GripX slides the cube along X only.
    Cube->RotationAngle()->SetPoint({});
    // The turn is undone in code, so the handles are fitted again before GripX's place on the
    // screen is read.
    Host.Scene()->FitCursorD3();
    // The mode belongs to the whole cursor: a double click on GripY also changes what GripX does.
    Cursor()->GripY->DblClick();
    ASSERT_TRUE(Cursor()->MoveMode());
    Grip = OnScreen(Cursor()->GripX);
    Drag(Grip, Grip + TPointF(30, 15));
    const TPoint3D Moved = Cube->Position()->Point();
    EXPECT_GT(Moved.X, 0.5);
    EXPECT_NEAR(Moved.Y, 0, 1e-9);
    EXPECT_NEAR(Moved.Z, 0, 1e-9);
    EXPECT_EQ(Cube->RotationAngle()->Point(), TPoint3D());
    EXPECT_EQ(Tracked, 0);

    // A locked cube stays.
    Cube->SetLocked(true);
    // The handle went along with the cube, so its place has to be looked up anew.
    Grip = OnScreen(Cursor()->GripX);
    Drag(Grip, Grip + TPointF(30, 0));
    EXPECT_EQ(Cube->Position()->Point(), Moved);
}

TEST_F(CursorD3Fixture, APressFarFromTheObjectKeepsABoundedOffset)
{
    Host.Scene()->SetSelectedObject(Cube);
    Host.Scene()->SetSelectedObject(Cube);
    Cube->Position()->SetPoint({3, 4, 0});
    // The ray runs along Z and meets the cube's plane at (500, -300). The offset is the cube's
    // position less that point, (3 - 500, 4 + 300) = (-497, 304), held to 100 either way. The
    // second press gives (3 - 1, 4 - 2) = (2, 2), which is within the limit and kept.
    Cursor()->MouseDown3D(TMouseButton::Left, {}, 0, 0, {500, -300, -10}, {0, 0, 1});
    EXPECT_EQ(Cursor()->GrabOffset(), TPoint3D(-100, 100, 0));
    Cursor()->MouseDown3D(TMouseButton::Left, {}, 0, 0, {1, 2, -10}, {0, 0, 1});
    EXPECT_EQ(Cursor()->GrabOffset(), TPoint3D(2, 2, 0));
    Cursor()->MouseUp3D(TMouseButton::Left, {}, 0, 0, {1, 2, -10}, {0, 0, 1});
}

TEST_F(CursorD3Fixture, TheSceneCommandsKeepTheCursorFittedAndDeletingTheSlaveKeepsTheCursor)
{
    Host.Scene()->SetSelectedObject(Cube);
    Host.Scene()->MoveSelectedRight();
    EXPECT_EQ(Cube->Position()->X(), 5);
    Host.Scene()->SelectedRotatePlus(QStringLiteral("Y"), 30);
    EXPECT_EQ(Cube->RotationAngle()->Y(), 30);
    EXPECT_EQ(Cursor()->Parent(), Cube);
    // Still one unit (and the handle) beyond the cube along its own X axis.
    const TPoint3D Local = Cube->AbsoluteToLocal3D(Cursor()->GripX->AbsolutePosition());
    // In the cube's own axes the move and the turn cancel out, so the handle is back at 3.8 on X.
    // The test makes no fitting call itself: the commands have to do it.
    EXPECT_NEAR(Local.X, 2.5 + 1.3, 1e-9);
    EXPECT_NEAR(Local.Y, 0, 1e-9);

    // The cursor is a child of the cube at this point, so it has to be taken out before the cube
    // is deleted or it would go with it.
    QPointer<TZCursorD3> Kept = Cursor();
    Host.Scene()->DeleteSelected();
    ASSERT_FALSE(Kept.isNull());
    EXPECT_FALSE(Kept->Visible());
    EXPECT_EQ(Host.Scene()->SelectedObject(), View);
}

TEST(CursorD3Test, AHandleBelongsToACursor)
{
    TLayout Other;
    // Having no owner and having one of another class are both refused, with the same message.
    for (TComponent *Owner : {static_cast<TComponent *>(nullptr), static_cast<TComponent *>(&Other)}) {
        try {
            TGrip3D Grip(Owner);
            ADD_FAILURE() << "no exception";
        } catch (const Exception &E) {
            EXPECT_EQ(E.Message(), "Hataa");
        }
    }
    TZCursorD3 Cursor;
    EXPECT_EQ(Cursor.GripX->Cursor3D(), &Cursor);
    EXPECT_EQ(Cursor.GripZ->Tag(), 3);
    EXPECT_EQ(Cursor.GripY->Width(), 0.8);
}

TEST(CursorD3Test, TheRunnerHasNoCursor)
{
    // The mode has to be set before the scene is built, as that is when the scene would make its
    // cursor.
    TModeScope Runner(TProgramMode::pmRunner);
    TForm Window;
    TXScene Scene(&Window);
    EXPECT_EQ(Scene.CursorBoxD3(), nullptr);
}

// Whether pixels beside P (a window point; the column of the axis line through it left out) show
// Color, drawn half-transparent over black.
bool ShowsNear(const QImage &Image, const TPointF &P, TAlphaColor Color, int Radius = 6)
{
    const QColor Want = QColor::fromRgba(Color);
    const double Norm = Want.red() * Want.red() + Want.green() * Want.green() + Want.blue() * Want.blue();
    int Matches = 0;
    for (int dy = -Radius; dy <= Radius; ++dy)
        for (int dx = -Radius; dx <= Radius; ++dx) {
            if (std::abs(dx) <= 1)
                continue;
            const QColor Got = Image.pixelColor(int(P.x()) + dx, int(P.y()) + dy);
            // K is the brightness at which Want fits the pixel best. For 0xFF00BFFF a pixel (0,
            // 143, 191) gives about 0.75, and each channel must then lie within 8 of K times Want,
            // which rules out other hues.
            const double K = (Got.red() * Want.red() + Got.green() * Want.green() + Got.blue() * Want.blue()) / Norm;
            Matches += K > 0.5 && K < 1.05 && std::abs(Got.red() - K * Want.red()) <= 8
                       && std::abs(Got.green() - K * Want.green()) <= 8 && std::abs(Got.blue() - K * Want.blue()) <= 8;
        }
    // Three matching pixels are asked for, so that a stray one or two do not pass for a handle.
    return Matches >= 3;
}

TEST_F(CursorD3Fixture, TheHandlesAndTheBoxShowTheModeAndTheLock)
{
    Host.Scene()->SetSelectedObject(Cube);
    auto Picture = [&] { return View->RenderImage(); };
    // Unlike OnScreen, this stops at the view's own pixels, because RenderImage draws the view
    // alone and not the window.
    auto Local = [&](TControl3D *Object) {
        const TPoint3D S = View->WorldToScreen(Object->AbsolutePosition());
        return TPointF(S.X, S.Y);
    };
    QImage Image = Picture();
    EXPECT_TRUE(ShowsNear(Image, Local(Cursor()->GripY), 0xFF00BFFF));
    // Each mode is checked for the other mode's colour as well, so a handle drawn in both would
    // fail.
    EXPECT_FALSE(ShowsNear(Image, Local(Cursor()->GripY), 0xFF008000));

    Cursor()->ToggleMoveMode();
    Image = Picture();
    EXPECT_TRUE(ShowsNear(Image, Local(Cursor()->GripY), 0xFF008000));
    EXPECT_FALSE(ShowsNear(Image, Local(Cursor()->GripY), 0xFF00BFFF));

    // Locked: no handles, and the box is red.
    Cube->SetLocked(true);
    Cube->Repaint();
    Image = Picture();
    EXPECT_FALSE(ShowsNear(Image, Local(Cursor()->GripY), 0xFF008000));
    EXPECT_FALSE(ShowsNear(Image, Local(Cursor()->GripY), 0xFF00BFFF));
    // The box's edges may fall anywhere in the picture, so all of it is searched for strongly red
    // pixels.
    int Red = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const QColor C = Image.pixelColor(x, y);
            Red += C.red() > 150 && C.green() < 40 && C.blue() < 40;
        }
    EXPECT_GT(Red, 40);
}

} // namespace
