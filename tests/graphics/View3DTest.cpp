// The 3D view: its stored camera, the designer's camera buttons, drag and wheel, the add popup,
// the 3D drop point with the scene's placement and commands, and the view at run time.
#include "ComponentWriter.h"
#include "Form.h"
#include "InputRouter.h"
#include "ImageList.h"
#include "ListBox.h"
#include "Strings.h"
#include "GlyphBase.h"
#include "GraphicsTestSupport.h"
#include "Label.h"
#include "LogChannel.h"
#include "Objects3D.h"
#include "PopUpMenuForm.h"
#include "Render.h"
#include "Shapes3D.h"
#include "XValue.h"
#include "XView3D.h"
#include <QScopeGuard>

namespace {

// A 3D test object that answers the design interface, as the scheme's 3D objects do.
class TTestCube3D : public TCube, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    // InitDesign runs inside the constructor, so the cube already answers the design interface
    // when a test gives it a parent or hands it to the scene.
    explicit TTestCube3D(TComponent *AOwner = nullptr) : TCube(AOwner) { InitDesign(this, {}); }
};

// The class names the design menu shown in Window offers, in order; empty without a menu.
QStringList OfferedClasses(TFmxObject *Window)
{
    QStringList offered;
    // The rows of each menu found are joined into one list, so a second open menu would lengthen
    // the result. Only direct children of the window are looked at.
    for (TFmxObject *child : Window->ChildList())
        if (auto *menu = qobject_cast<TPopUpMenuForm *>(child))
            for (int i = 0; i < menu->ListBox()->Count(); ++i)
                offered << menu->ListBox()->ListItems(i)->Detail();
    return offered;
}

// A designer window with a scene and a view at (0, 0); messages posted on the log channel are
// collected.
struct DesignStage
{
    // Members are built in this order and destroyed in reverse, so the designer exists before the
    // window and the view, and outlives them.
    TGraphicsDesigner Designer;
    TForm Window;
    TXScene *Scene;
    TXView3D *View;
    QStringList Posted;
    // The callback captures this, so a stage must not be copied or moved. It stands after Posted,
    // so the subscription ends before the list it writes to is gone. Messages that name a sender
    // are dropped, which lets tests compare Posted exactly.
    TLogSubscription Log{[this](QObject *Sender, const QString &Text) {
        if (!Sender)
            Posted << Text;
    }};
    DesignStage()
    {
        // The client area is larger than the 600 by 600 view. With the view at the origin, window
        // points and view points are the same numbers.
        Window.SetClientWidth(800);
        Window.SetClientHeight(700);
        Scene = new TXScene(&Window);
        View = new TXView3D(&Window);
        View->SetName(QStringLiteral("View3D1"));
        View->SetParent(&Window);
        View->SetState(TComponentStateFlag::csDesigning);
        // This comes last, when the view already has its name, its parent and the designing state.
        View->IDDoAfterNew();
    }
    void Click(TXView3D::TButton Which) { View->Button(Which)->Click(); }
    // A missing label gives an empty string, so a test fails on the comparison instead of crashing
    // on a null pointer.
    QString Label() const { return View->StateLabel() ? View->StateLabel()->Text() : QString(); }
    TPoint3D Angle() const { return View->CameraAngle()->Point(); }
    TPoint3D Position() const { return View->CameraPosition()->Point(); }
};

} // namespace

TEST(View3D, ANewViewIsTransparentWithTheOriginalCameraAndItsButtons)
{
    DesignStage s;
    EXPECT_EQ(s.View->Width(), 600);
    EXPECT_EQ(s.View->Height(), 600);
    // Zero also means zero alpha, which is what makes the background transparent.
    EXPECT_EQ(s.View->Color(), 0u);
    EXPECT_TRUE(s.View->HitTest());
    EXPECT_FALSE(s.View->TabStop());
    EXPECT_EQ(s.Angle(), TPoint3D(0, 0, 0));
    EXPECT_EQ(s.Position(), TPoint3D(0, 0, -30));
    // The stored position and the camera object's own position are checked separately, because the
    // second has to follow the first.
    EXPECT_EQ(s.View->Camera()->Position()->Point(), TPoint3D(0, 0, -30));
    EXPECT_EQ(s.Label(), QStringLiteral("User View."));
    // The minimum width leaves room for the strip at the top: nine buttons of 16 pixels take 144
    // of the 240, and the label follows them.
    EXPECT_EQ(s.View->IDGetDesignImplementObject()->MinSize(), QSizeF(240, 22));
    EXPECT_EQ(s.View->IDGetDesignImplementObject()->IDGetFastPropertyes()->ToStringList(),
              (QStringList{"CameraPosition.X", "CameraPosition.Y", "CameraPosition.Z", "CameraAngle.X", "CameraAngle.Y",
                           "CameraAngle.Z"}));

    // The index in this array is the button's enum value. The hints are compared character by
    // character, with their padding spaces and the carriage return.
    const char *hints[9] = {" Topt View  ", " Bottom View ", " Front View ", " Back  View ", " Left View  ",
                            " Right View ", " To Save View. ", " Save View. ", "Camera Angle.\r Right Mouse Button."};
    for (int k = 0; k < 9; ++k) {
        TGlyphBase *b = s.View->Button(TXView3D::TButton(k));
        ASSERT_TRUE(b);
        // The buttons stand side by side without gaps: button 8 starts at 128 and ends at 144.
        EXPECT_EQ(b->BoundsRect(), QRectF(16 * k, 0, 16, 16));
        EXPECT_EQ(b->Hint(), QString::fromLatin1(hints[k]));
        EXPECT_EQ(b->Cursor(), crHandPoint);
        EXPECT_FALSE(b->Stored());
        // Without the designer's image list the buttons show no picture.
        EXPECT_EQ(b->Images(), nullptr);
    }
    TLabel *label = s.View->StateLabel();
    // 149 is five pixels to the right of the last button's edge at 144.
    EXPECT_EQ(label->Position()->Point(), QPointF(149, 0));
    EXPECT_EQ(label->Height(), 16);
    EXPECT_FALSE(label->HitTest());
    EXPECT_EQ(label->Hint(), s.View->Button(TXView3D::btCameraAngleOrMenu)->Hint());

    // Neither the buttons nor the label are written; the camera is.
    const QString text = ComponentToText(s.View);
    EXPECT_FALSE(text.contains(QStringLiteral("TGlyphBase")));
    EXPECT_FALSE(text.contains(QStringLiteral("TLabel")));
    EXPECT_TRUE(text.contains(QStringLiteral("CameraPosition.Z = -30")));
}

TEST(View3D, PresetsSaveAndRestore)
{
    DesignStage s;
    const struct
    {
        TXView3D::TButton Button;
        TPoint3D Angle;
        const char *Label;
    } presets[] = {
        {TXView3D::btTop, {-90, 0, 0}, "Top"},   {TXView3D::btBottom, {90, 0, 0}, "Bottom"},
        {TXView3D::btFront, {0, 0, 0}, "Front"}, {TXView3D::btBack, {0, 180, 0}, "Back"},
        {TXView3D::btLeft, {0, 90, 0}, "Left"},  {TXView3D::btRight, {0, -90, 0}, "Right"},
    };
    // Z is moved off its initial -30, so the position check in the loop shows that a preset
    // changes the angle alone and does not put the camera back.
    s.View->CameraPosition()->SetZ(-20);
    for (const auto &p : presets) {
        SCOPED_TRACE(p.Label);
        // Clearing the list for each preset makes the comparison below prove that one click posts
        // exactly one message.
        s.Posted.clear();
        s.Click(p.Button);
        EXPECT_EQ(s.Angle(), p.Angle);
        EXPECT_EQ(s.Position(), TPoint3D(0, 0, -20));
        EXPECT_EQ(s.Label(), QString::fromLatin1(p.Label));
        EXPECT_EQ(s.Posted, QStringList{"RPI"});
        // The pivots carry the angle: X and Z inside, Y outside.
        EXPECT_EQ(s.View->CameraInnerPivot()->RotationAngle()->X(), p.Angle.X);
        EXPECT_EQ(s.View->CameraOuterPivot()->RotationAngle()->Y(), p.Angle.Y);
    }

    // None of the presets has these angles, so finding them again later can only come from the
    // saved view.
    s.View->CameraAngle()->SetPoint({12.5, -7, 3});
    s.View->CameraPosition()->SetPoint({1, 2, -25});
    s.Click(TXView3D::btViewSave);
    EXPECT_EQ(s.Label(), QStringLiteral("Save View"));
    // Angle and distance are both changed after saving, so the restore has two things to bring
    // back: the angle from (0, 90, 0) and Z from -40.
    s.Click(TXView3D::btLeft);
    s.View->CameraPosition()->SetZ(-40);
    s.Click(TXView3D::btToSaveView);
    EXPECT_EQ(s.Angle(), TPoint3D(12.5, -7, 3));
    EXPECT_EQ(s.Position(), TPoint3D(1, 2, -25));
    EXPECT_EQ(s.Label(), QStringLiteral("From Save View"));
}

TEST(View3D, RightDragTurnsTheCameraAndTheWheelMovesIt)
{
    DesignStage s;
    TInputRouter &mouse = *s.Window.InputRouter();
    // The point lies in the middle of the view, away from the buttons and the label along its top
    // edge.
    mouse.MouseDown({300, 300}, TMouseButton::Right, TShiftStateItem::Right);
    mouse.MouseMove({315, 295}, TShiftStateItem::Right);
    EXPECT_EQ(s.Label(), QStringLiteral("Original"));
    // Messages from the press and the first move are dropped, so the one looked for below must
    // come from the second move or the release.
    s.Posted.clear();
    mouse.MouseMove({330, 290}, TShiftStateItem::Right);
    mouse.MouseUp({330, 290}, TMouseButton::Right, {});
    // One pixel turns the camera by one degree. From (300, 300) to (330, 290) the mouse goes 30
    // right and 10 up: 30 to the right becomes Y = 30, and 10 upwards becomes X = +10. Both moves
    // add up, since the first made only half of the way.
    EXPECT_EQ(s.Angle(), TPoint3D(10, 30, 0));
    EXPECT_EQ(s.View->CameraInnerPivot()->RotationAngle()->X(), 10);
    EXPECT_EQ(s.View->CameraOuterPivot()->RotationAngle()->Y(), 30);
    EXPECT_TRUE(s.Posted.contains(QStringLiteral("RPI")));
    // The pivots turn about their origin: their rotation centres stay where they were.
    EXPECT_EQ(s.View->CameraInnerPivot()->RotationCenter()->Point(), TPoint3D());
    EXPECT_EQ(s.View->CameraOuterPivot()->RotationCenter()->Point(), TPoint3D());
    // A move without the right button held turns nothing.
    mouse.MouseMove({400, 400}, {});
    EXPECT_EQ(s.Angle(), TPoint3D(10, 30, 0));

    // Each wheel step of +120 adds 0.6 to Z, up to 50; the event is left unhandled.
    double z = s.Position().Z;
    for (int step = 0; step < 3; ++step) {
        EXPECT_FALSE(mouse.MouseWheel({300, 300}, 120));
        z += 0.6;
        EXPECT_NEAR(s.Position().Z, z, 1e-9);
    }
    for (int step = 0; step < 200; ++step)
        mouse.MouseWheel({300, 300}, 120);
    // The last step is cut to the limit, not skipped: from -28.2, 130 steps reach 49.8 and the
    // next would give 50.4. Skipping it would leave 49.8 here.
    EXPECT_EQ(s.Position().Z, 50);
    // 400 steps would cover 240 units, far more than the 100 between the limits, so the lower
    // limit has to stop the camera too.
    for (int step = 0; step < 400; ++step)
        mouse.MouseWheel({300, 300}, -120);
    EXPECT_EQ(s.Position().Z, -50);
}

TEST(View3D, ButtonPicturesComeFromTheDesignersImageList)
{
    TImageList images;
    // The first nine names follow the order of the buttons, so button k is expected to show
    // picture k. The tenth is the second picture of the last button.
    for (const char *name : {"ViewTop", "ViewBottom", "ViewFront", "ViewBack", "ViewLeft", "ViewRight", "ToSveView",
                             "ViewSave", "CameraAngle", "PopUpMenu"})
        images.AddSourceBitmap(QString::fromLatin1(name), QImage(16, 16, QImage::Format_ARGB32_Premultiplied));
    // The source holds references to the local image list. The guard below takes it away again on
    // leaving the test, before the list is destroyed, so later tests do not reach a dead list.
    SetView3DImageSource([&images] {
        return TView3DImages{&images, [&images](const QString &Name) { return images.SourceIndexOf(Name); }};
    });
    const auto restore = qScopeGuard([] { SetView3DImageSource(nullptr); });
    // The stage is built only now, because its buttons are made during its construction and need
    // the source by then.
    DesignStage s;
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(s.View->Button(TXView3D::TButton(k))->Images(), &images);
        EXPECT_EQ(s.View->Button(TXView3D::TButton(k))->ImageIndex(), k);
    }
    // The click switches the last button to its other mode, and its picture changes from index 8
    // to the one named PopUpMenu.
    s.Click(TXView3D::btCameraAngleOrMenu);
    EXPECT_EQ(s.View->Button(TXView3D::btCameraAngleOrMenu)->ImageIndex(), images.SourceIndexOf("PopUpMenu"));
}

TEST(View3D, ThePopupOffersThe3DClassesOnlyInAddComponentMode)
{
    DesignStage s;
    EXPECT_TRUE(s.View->CameraAngleMode());
    // In camera angle mode the right button belongs to turning the camera, so asking for the popup
    // must open nothing.
    s.View->IDSetPopUp(10, 10);
    EXPECT_EQ(OfferedClasses(&s.Window), QStringList());
    s.Posted.clear();
    s.Click(TXView3D::btCameraAngleOrMenu);
    EXPECT_FALSE(s.View->CameraAngleMode());
    EXPECT_EQ(s.View->Button(TXView3D::btCameraAngleOrMenu)->Hint(),
              QStringLiteral(" Add Component.\r Right Mouse Button."));
    EXPECT_EQ(s.Posted, QStringList{"RPI"});
    s.View->IDSetPopUp(10, 10);
    EXPECT_EQ(OfferedClasses(&s.Window),
              (QStringList{"TXPath3D", "TXLabel3D", "TXDummy3D", "TXGrid3D", "TXCube3D", "TXCone3D", "TXMesh3D",
                           "TXSphere3D", "TXModel3D", "TXLight3D", "TXColorSource", "TXMaterialSource",
                           "TXLightMaterialSource"}));
    // The same button switches back, so a second click brings the first hint again.
    s.Click(TXView3D::btCameraAngleOrMenu);
    EXPECT_EQ(s.View->Button(TXView3D::btCameraAngleOrMenu)->Hint(),
              QStringLiteral("Camera Angle.\r Right Mouse Button."));
}

TEST(View3D, APressStoresTheDropPointWhereNewObjectsArePlaced)
{
    DesignStage s;
    TInputRouter &mouse = *s.Window.InputRouter();
    // The drop point is global and may hold values from another test. The 7s make sure that the
    // zeros below were written by this press.
    View3DLastPosX = 7;
    View3DLastPosY = 7;
    // (300, 300) is the centre of the view, so the ray runs along the camera's axis and meets the
    // plane at the origin.
    mouse.MouseDown({300, 300});
    mouse.MouseUp({300, 300});
    EXPECT_EQ(View3DLastPosX, 0);
    EXPECT_EQ(View3DLastPosY, 0);

    // Elsewhere: the pixel's ray from the camera at Z = -30 meets Z = 0 at 30 units' distance.
    const double f = 300 / std::tan(22.5 * 3.14159265358979323846 / 180);
    mouse.MouseDown({420, 240}, TMouseButton::Right, TShiftStateItem::Right);
    mouse.MouseUp({420, 240}, TMouseButton::Right, {});
    // The pixel lies 120 right of the centre and 60 above it, which gives about 4.97 for X and
    // -2.49 for Y. Y is negative above the centre because it grows downwards. The right button
    // stores the point just as the left one does.
    EXPECT_NEAR(View3DLastPosX, 120 / f * 30, 1e-4);
    EXPECT_NEAR(View3DLastPosY, -60 / f * 30, 1e-4);

    // Under the top view the central ray runs along the ground plane: nothing changes.
    s.Click(TXView3D::btTop);
    const float x = View3DLastPosX, y = View3DLastPosY;
    mouse.MouseDown({300, 300});
    mouse.MouseUp({300, 300});
    EXPECT_EQ(View3DLastPosX, x);
    EXPECT_EQ(View3DLastPosY, y);
    // Rays that meet the plane behind the camera do not count either.
    s.Click(TXView3D::btFront);
    // The front view looks towards growing Z, so from Z = 10 the plane Z = 0 lies ten units behind
    // the camera.
    s.View->CameraPosition()->SetZ(10);
    mouse.MouseDown({420, 240});
    mouse.MouseUp({420, 240});
    EXPECT_EQ(View3DLastPosX, x);

    // The scene places a new 3D object at the drop point, on the plane Z = 0.
    auto *cube = new TTestCube3D(&s.Window);
    cube->SetParent(s.View);
    // The coordinates 123 and 45 must have no effect on a 3D object: the expected place is the
    // stored drop point, still the one from the right press.
    s.Scene->Reposition(s.View, cube, 123, 45);
    EXPECT_EQ(cube->Position()->Point(), TPoint3D(x, y, 0));
}

TEST(View3D, TheSceneCommandsMoveAndTurnA3DObject)
{
    DesignStage s;
    auto *cube = new TTestCube3D(&s.Window);
    cube->SetName(QStringLiteral("Cube1"));
    cube->SetParent(s.View);
    cube->Position()->SetPoint({1, 2, 3});
    // The commands below name no object. They work on the scene's selection, so it has to be set
    // first.
    s.Scene->SetSelectedObject(cube);
    const double step = s.Scene->GetMoveStep();

    s.Scene->SelectedRotatePlus(QStringLiteral("Y"), 15);
    EXPECT_EQ(cube->RotationAngle()->Point(), TPoint3D(0, 15, 0));
    // The flag is cleared so that the next call shows both effects of an unknown axis name: the
    // lower-case letter turns nothing and marks no change.
    s.Scene->SetNeedSave(false);
    s.Scene->SelectedRotatePlus(QStringLiteral("y"), 15);
    EXPECT_EQ(cube->RotationAngle()->Point(), TPoint3D(0, 15, 0));
    EXPECT_FALSE(s.Scene->NeedSave());
    s.Scene->SelectedRotateMinus(QStringLiteral("X"), 5);
    s.Scene->SelectedRotatePlus(QStringLiteral("Z"), 7);
    EXPECT_EQ(cube->RotationAngle()->Point(), TPoint3D(-5, 15, 7));
    s.Scene->SelectedRotateZero(QStringLiteral("X"));
    EXPECT_EQ(cube->RotationAngle()->Point(), TPoint3D(0, 15, 7));
    s.Scene->SelectedAnglesZero();
    EXPECT_EQ(cube->RotationAngle()->Point(), TPoint3D(0, 0, 0));

    s.Scene->MoveSelectedZFront();
    // Front means towards the camera, which looks from negative Z, so the step is subtracted.
    EXPECT_EQ(cube->Position()->Point(), TPoint3D(1, 2, 3 - step));
    s.Scene->MoveSelectedZBack();
    s.Scene->MoveSelectedRight();
    s.Scene->MoveSelectedUp();
    // Moving back has undone the step in Z. Up lowers Y because Y grows downwards.
    EXPECT_EQ(cube->Position()->Point(), TPoint3D(1 + step, 2 - step, 3));
    s.Scene->MoveSelectedLeft();
    s.Scene->MoveSelectedDown();
    EXPECT_EQ(cube->Position()->Point(), TPoint3D(1, 2, 3));

    // A locked object stays, but the move still counts as a change.
    cube->SetLocked(true);
    // Cleared again, so that the flag found below must come from the two commands on the locked
    // object.
    s.Scene->SetNeedSave(false);
    s.Scene->MoveSelectedZFront();
    s.Scene->SelectedPositionZero();
    EXPECT_EQ(cube->Position()->Point(), TPoint3D(1, 2, 3));
    EXPECT_TRUE(s.Scene->NeedSave());
    cube->SetLocked(false);
    s.Scene->SelectedPositionZero();
    EXPECT_EQ(cube->Position()->Point(), TPoint3D(0, 0, 0));
    // The view stays among the window's children in its place: no z-order change for 3D objects.
    EXPECT_EQ(cube->Parent(), s.View);
}

namespace {

// A view with a lit red cube, its camera stored as the project keeps it.
QString ViewScheme(const QString &Angle, const QString &Extra = {})
{
    // The placeholder takes the lines for the camera angle, and a caller passing several must
    // bring the line breaks and indentation along. Extra is added after the view's end, so its
    // objects become siblings of the view. Diffuse is the decimal form of 0xFFFF0000, opaque red.
    return SchemeText(QStringLiteral(R"(  object View1: TXView3D
    Size.Width = 300
    Size.Height = 300
    CameraPosition.X = 0
    CameraPosition.Y = 0
    CameraPosition.Z = -30
    %1
    object Mat1: TLightMaterialSource
      Diffuse = 4294901760
    end
    object Cube1: TCube
      Width = 5
      Height = 5
      Depth = 5
      MaterialSource = Mat1
    end
    object Light1: TLight
    end
  end
)")
                          .arg(Angle) +
                      Extra);
}

QImage ViewImage(TXView3D *View)
{
    // The scene is invalidated first, so that the picture is drawn for the camera as it stands now
    // and not reused from an earlier one.
    View->InvalidateScene();
    return RenderControl(View);
}

} // namespace

TEST(View3D, AtRunTimeOnlyLinksAndLogicMoveTheCamera)
{
    // The link leads from Value1 through Ref1, which names a property of View1 by its path, so a
    // number written to the value ends up as the camera's Y angle.
    const QString extra = QStringLiteral(R"(  object Value1: TXValue
    object Link1: TXLinkToValue
      ToObject = Ref1
    end
  end
  object Ref1: TXPropertyRef
    RefObject = View1
    PropertyName = 'CameraAngle.Y'
  end
)");
    TSchemeRun run(ViewScheme(QStringLiteral("CameraAngle.Y = 0"), extra));
    ASSERT_TRUE(run.Scheme());
    auto *view = run.Get<TXView3D>("View1");
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->HitTest());
    EXPECT_EQ(view->Cursor(), crArrow);
    // The buttons and the label belong to designing only. The loop over the children goes further:
    // no 2D control of any kind may sit on the view.
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(view->Button(TXView3D::TButton(k)), nullptr);
    EXPECT_EQ(view->StateLabel(), nullptr);
    for (TFmxObject *child : view->ChildList())
        EXPECT_FALSE(qobject_cast<TControl *>(child)) << qPrintable(child->metaObject()->className());

    const QImage before = ViewImage(view);
    // A marker value: a press that stored a drop point would overwrite it.
    View3DLastPosX = 3;
    const TPointF centre = view->LocalToAbsolute({150, 150});
    // This is the gesture that turns the camera in the designer, where 40 pixels would give 40
    // degrees.
    run.Window()->InputRouter()->MouseDown(centre, TMouseButton::Right, TShiftStateItem::Right);
    run.Window()->InputRouter()->MouseMove(centre + TPointF(40, 0), TShiftStateItem::Right);
    run.Window()->InputRouter()->MouseUp(centre + TPointF(40, 0), TMouseButton::Right, {});
    EXPECT_EQ(View3DLastPosX, 3);
    EXPECT_EQ(view->CameraAngle()->Point(), TPoint3D());
    EXPECT_TRUE(ViewImage(view) == before);

    auto *value = run.Get<TXValue>("Value1");
    value->SetValue(45);
    // The link is run directly, with the value as its source. The new angle must reach the stored
    // camera, the outer pivot and the picture.
    run.Get<TXLinkToValue>("Link1")->IRRunLinkToValue(value);
    EXPECT_EQ(view->CameraAngle()->Y(), 45);
    EXPECT_EQ(view->CameraOuterPivot()->RotationAngle()->Y(), 45);
    EXPECT_FALSE(ViewImage(view) == before);
}

TEST(View3D, TheRunnerShowsTheStoredCameraAsTheDesignerDoes)
{
    const QString turned = ViewScheme(QStringLiteral("CameraAngle.X = 20\n    CameraAngle.Y = 45\n    CameraAngle.Z = 0"));
    QImage inRunner, inDesigner, straight;
    {
        // Each run lives in a block of its own, so it has ended before the next one starts and
        // only the second is loaded with a designer present.
        TSchemeRun run(turned);
        ASSERT_TRUE(run.Scheme());
        inRunner = ViewImage(run.Get<TXView3D>("View1"));
    }
    {
        // Declared before the run, so the designer is there while the scheme loads and until it is
        // gone.
        TGraphicsDesigner designer;
        TSchemeRun run(turned);
        ASSERT_TRUE(run.Scheme());
        inDesigner = ViewImage(run.Get<TXView3D>("View1"));
    }
    {
        TSchemeRun run(ViewScheme(QStringLiteral("CameraAngle.X = 0")));
        ASSERT_TRUE(run.Scheme());
        straight = ViewImage(run.Get<TXView3D>("View1"));
    }
    EXPECT_TRUE(inRunner == inDesigner);
    // Without this check the equality above would also hold if both runs ignored the stored angle.
    // 1000 is a small part of the 90000 pixels.
    EXPECT_GT(DifferingPixels(inRunner, straight), 1000);
    // Something of the cube shows.
    EXPECT_GT(Brightness(inRunner, 150, 150), 0);
}

#include "View3DTest.moc"
