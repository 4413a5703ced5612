/*
 * Keeps a 3D viewport's camera in step with two stored positions and, in the designer, lays a row
 * of buttons, a caption and mouse handlers over it. Presets, drags, the wheel and restoring a view
 * write to the stored positions, whose Changed signals copy the values to the camera and its
 * pivots. Those signals also set the caption to "User View.", so a caller that wants another
 * caption must set it after its last assignment. The designer parts are built in the constructor
 * and freed at run start, so code that touches them checks for null.
 */
#include "XView3D.h"
#include "DrawingHelpers.h"
#include "Effects.h"
#include "GlyphBase.h"
#include "Label.h"
#include "LogChannel.h"
#include "Objects3D.h"
#include "PopUpMenuForm.h"
#include "ProgramMode.h"
#include "XScene.h"
#include "XScheme.h"
#include <algorithm>
#include <cmath>

namespace {

// Asked again on each picture change, so a source installed later reaches a button only when its
// picture is next set.
std::function<TView3DImages()> g_imageSource;

const QString kCameraAngleHint = QStringLiteral("Camera Angle.") + QChar(13) + QStringLiteral(" Right Mouse Button.");
const QString kAddComponentHint = QStringLiteral(" Add Component.") + QChar(13) + QStringLiteral(" Right Mouse Button.");

struct TButtonSpec
{
    // Null for the mode button, whose hint changes with the mode; BuildDesignerParts then takes
    // kCameraAngleHint.
    const char *Hint;
    const char *Image;
};
// In the order of TXView3D::TButton; button k stands at x = 16 k.
const TButtonSpec kButtons[9] = {
    {" Topt View  ", "ViewTop"},     {" Bottom View ", "ViewBottom"}, {" Front View ", "ViewFront"},
    {" Back  View ", "ViewBack"},    {" Left View  ", "ViewLeft"},    {" Right View ", "ViewRight"},
    {" To Save View. ", "ToSveView"}, {" Save View. ", "ViewSave"},   {nullptr, "CameraAngle"},
};

// Leaves the button's picture as it was when there is no source or the source is incomplete. An
// index of -1 for an unknown name is passed on unchanged.
void SetButtonImage(TGlyphBase *Button, const QString &Name)
{
    if (!g_imageSource)
        return;
    const TView3DImages images = g_imageSource();
    if (!images.Images || !images.IndexOf)
        return;
    Button->SetImages(images.Images);
    Button->SetImageIndex(images.IndexOf(Name));
}

} // namespace

void SetView3DImageSource(std::function<TView3DImages()> Source)
{
    g_imageSource = std::move(Source);
}

TXView3D::TXView3D(TComponent *AOwner)
    : TViewport3D(AOwner), FCameraPosition(new TPosition3D(this)), FCameraAngle(new TPosition3D(this))
{
    SetHitTest(true);
    SetTabStop(false);
    SetColor(0);
    SetSize(600, 600);
    // Whatever assigns the angle, whether project loading, a preset or a drag, arrives here, so no
    // caller has to move the pivots for the stored value to take effect.
    connect(FCameraAngle, &TPosition3D::Changed, this, [this] {
        ApplyCameraAngle();
        SetStateText(QStringLiteral("User View."));
    });
    connect(FCameraPosition, &TPosition3D::Changed, this, [this] {
        ApplyCameraPosition();
        SetStateText(QStringLiteral("User View."));
    });
    // No Changed signal has arrived yet, so the pivots and camera are brought to the stored values
    // by hand.
    ApplyCameraAngle();
    ApplyCameraPosition();
    if (IsDesignerProgram()) {
        InitDesign(this, {QStringLiteral("CameraPosition.X"), QStringLiteral("CameraPosition.Y"),
                          QStringLiteral("CameraPosition.Z"), QStringLiteral("CameraAngle.X"),
                          QStringLiteral("CameraAngle.Y"), QStringLiteral("CameraAngle.Z")});
        BuildDesignerParts();
    } else {
        InitDesign(this, {});
    }
    // The button row ends at 144 and the caption starts at 149, so a width of 240 leaves 91 for
    // the caption.
    IDGetDesignImplementObject()->SetMinSize({240, 22});
}

TXView3D::~TXView3D() = default;

// Splits one stored angle over two pivots: the outer takes Y, the inner X and Z. The inner pivot's
// own Y is read back and written unchanged, so the turn about Y is not applied twice.
void TXView3D::ApplyCameraAngle()
{
    const TPoint3D a = FCameraAngle->Point();
    CameraInnerPivot()->RotationAngle()->SetPoint({a.X, CameraInnerPivot()->RotationAngle()->Y(), a.Z});
    CameraOuterPivot()->RotationAngle()->SetY(a.Y);
}

void TXView3D::ApplyCameraPosition()
{
    Camera()->Position()->SetPoint(FCameraPosition->Point());
}

// Does nothing without a label. The Changed handlers rely on this, since they also run in the
// runner, before the label is built and after it is freed.
void TXView3D::SetStateText(const QString &Text)
{
    if (!FStateLabel)
        return;
    FStateLabel->SetText(Text);
    // As wide as its text, 16 high.
    FStateLabel->SetWidth(std::ceil(MeasureTextWidth(Text, FStateLabel->Font())) + 2);
}

void TXView3D::NotifyInspector()
{
    // The views in a running scheme go through the same methods, so the message is held to design
    // time.
    if (IsDesigning())
        PostLogMessage(QStringLiteral("RPI"));
}

// Each assignment raises its own Changed signal, so the camera moves coordinate by coordinate. The
// early return leaves a runner's camera at its loaded values.
void TXView3D::SetOriginalView()
{
    if (!IsDesignerProgram())
        return;
    FCameraAngle->SetX(0);
    FCameraAngle->SetY(0);
    FCameraAngle->SetZ(0);
    FCameraPosition->SetX(0);
    FCameraPosition->SetY(0);
    FCameraPosition->SetZ(-30);
}

void TXView3D::IDDoAfterNew()
{
    SetOriginalView();
}

// Call once per view: it overwrites FButtons and FStateLabel without freeing what they held. The
// parts are marked as not stored, which keeps them out of the project text.
void TXView3D::BuildDesignerParts()
{
    for (int k = 0; k < 9; ++k) {
        auto *b = new TGlyphBase();
        b->SetStored(false);
        b->SetParent(this);
        b->SetBounds(16 * k, 0, 16, 16);
        b->SetHint(kButtons[k].Hint ? QString::fromLatin1(kButtons[k].Hint) : kCameraAngleHint);
        b->SetShowHint(true);
        b->SetCursor(crHandPoint);
        b->SetHitTest(true);
        SetButtonImage(b, QString::fromLatin1(kButtons[k].Image));
        auto *shadow = new TShadowEffect(b);
        shadow->SetStored(false);
        shadow->SetParent(b);
        shadow->SetEnabled(false);
        // The shadow starts disabled and is tied to the mouse being over the button, which marks
        // the button under the pointer.
        shadow->SetTrigger(QStringLiteral("IsMouseOver=True"));
        FButtons[k] = b;
    }
    FButtons[btTop]->OnClick = [this](TControl *) { ShowPreset({-90, 0, 0}, QStringLiteral("Top")); };
    FButtons[btBottom]->OnClick = [this](TControl *) { ShowPreset({90, 0, 0}, QStringLiteral("Bottom")); };
    FButtons[btFront]->OnClick = [this](TControl *) { ShowPreset({0, 0, 0}, QStringLiteral("Front")); };
    FButtons[btBack]->OnClick = [this](TControl *) { ShowPreset({0, 180, 0}, QStringLiteral("Back")); };
    FButtons[btLeft]->OnClick = [this](TControl *) { ShowPreset({0, 90, 0}, QStringLiteral("Left")); };
    FButtons[btRight]->OnClick = [this](TControl *) { ShowPreset({0, -90, 0}, QStringLiteral("Right")); };
    FButtons[btToSaveView]->OnClick = [this](TControl *) { RestoreSavedView(); };
    FButtons[btViewSave]->OnClick = [this](TControl *) { SaveView(); };
    FButtons[btCameraAngleOrMenu]->OnClick = [this](TControl *) { SwitchRightButtonMode(); };

    FStateLabel = new TLabel();
    FStateLabel->SetStored(false);
    FStateLabel->SetParent(this);
    // Lets presses on the caption go to the view beneath, so a drag can start there too.
    FStateLabel->SetHitTest(false);
    FStateLabel->SetHint(kCameraAngleHint);
    // The ninth button covers 128 to 144, so 149 leaves a gap of 5. The width of 10 is replaced by
    // the SetStateText call below.
    FStateLabel->SetBounds(149, 0, 10, 16);
    SetStateText(QStringLiteral("*"));

    OnMouseDown = [this](TControl *, TMouseButton B, TShiftState S, double X, double Y) { ViewMouseDown(B, S, X, Y); };
    OnMouseMove = [this](TControl *, TShiftState S, double X, double Y) { ViewMouseMove(S, X, Y); };
    OnMouseUp = [this](TControl *, TMouseButton B, TShiftState S, double X, double Y) { ViewMouseUp(B, S, X, Y); };
    OnMouseWheel = [this](TControl *, TShiftState S, int D, bool &H) { ViewMouseWheel(S, D, H); };
}

// The pointers are cleared because IDSetPopUp and SetStateText test them later. Deleting null does
// nothing, so this also passes in a runner, where no parts were built.
void TXView3D::FreeDesignerParts()
{
    for (TGlyphBase *&b : FButtons) {
        delete b;
        b = nullptr;
    }
    delete FStateLabel;
    FStateLabel = nullptr;
    OnMouseDown = nullptr;
    OnMouseMove = nullptr;
    OnMouseUp = nullptr;
    OnMouseWheel = nullptr;
}

void TXView3D::ShowPreset(const TPoint3D &Angle, const QString &Label)
{
    BeginUpdate();
    FCameraAngle->SetPoint(Angle);
    EndUpdate();
    // Must follow SetPoint, whose Changed handler has just written "User View." into the caption.
    SetStateText(Label);
    NotifyInspector();
}

// Copies the values into plain members that are not properties, so a saved view lasts as long as
// this object. A second save replaces the first.
void TXView3D::SaveView()
{
    FSavedCameraAngle = FCameraAngle->Point();
    FSavedCameraPosition = FCameraPosition->Point();
    SetStateText(QStringLiteral("Save View"));
    NotifyInspector();
}

// Before any save the position comes back as (0, 0, -30), the member's initial value.
void TXView3D::RestoreSavedView()
{
    BeginUpdate();
    FCameraAngle->SetPoint(FSavedCameraAngle);
    FCameraPosition->SetPoint(FSavedCameraPosition);
    EndUpdate();
    SetStateText(QStringLiteral("From Save View"));
    NotifyInspector();
}

void TXView3D::SwitchRightButtonMode()
{
    FCameraAngleMode = !FCameraAngleMode;
    TGlyphBase *b = FButtons[btCameraAngleOrMenu];
    b->SetHint(FCameraAngleMode ? kCameraAngleHint : kAddComponentHint);
    SetButtonImage(b, FCameraAngleMode ? QStringLiteral("CameraAngle") : QStringLiteral("PopUpMenu"));
    NotifyInspector();
}

void TXView3D::IDSetPopUp(float PosX, float PosY)
{
    // The button test covers the time after run start, when the designer parts are gone but the
    // program is still the designer.
    if (!IsDesignerProgram() || FCameraAngleMode || !FButtons[btCameraAngleOrMenu])
        return;
    ShowClassesPopUp(this, PosX, PosY,
                     {QStringLiteral("TXPath3D"), QStringLiteral("TXLabel3D"), QStringLiteral("TXDummy3D"),
                      QStringLiteral("TXGrid3D"), QStringLiteral("TXCube3D"), QStringLiteral("TXCone3D"),
                      QStringLiteral("TXMesh3D"), QStringLiteral("TXSphere3D"), QStringLiteral("TXModel3D"),
                      QStringLiteral("TXLight3D"), QStringLiteral("TXColorSource"), QStringLiteral("TXMaterialSource"),
                      QStringLiteral("TXLightMaterialSource")});
}

void TXView3D::ViewMouseDown(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    if (Button == TMouseButton::Right) {
        FMouseIsDown = true;
        // The anchors let a move compute the angle from the pointer alone, without adding up
        // steps. With X at 10 and a press at Y = 100 the anchor is 110, and moving up to Y = 90
        // gives 110 - 90 = 20.
        FAnchorX = CameraInnerPivot()->RotationAngle()->X() + Y;
        FAnchorY = CameraOuterPivot()->RotationAngle()->Y() - X;
    }
    // Runs for whichever button was pressed, so a left click also sets the drop point.
    TPoint3D pos, dir, hit;
    ScreenToRay({X, Y}, pos, dir);
    if (RayPlaneIntersect(pos, dir, {0, 0, 0}, {0, 0, -1}, hit)) {
        View3DLastPosX = float(hit.X);
        View3DLastPosY = float(hit.Y);
    }
}

void TXView3D::ViewMouseMove(TShiftState Shift, double X, double Y)
{
    if (!Shift.testFlag(TShiftStateItem::Right) || !FMouseIsDown)
        return;
    // Remembered so that ViewMouseUp posts one inspector message for the whole drag instead of one
    // per move.
    FChanged = true;
    SetStateText(QStringLiteral("Original"));
    const double ax = FAnchorX - Y, ay = FAnchorY + X;
    CameraInnerPivot()->RotationAngle()->SetX(ax);
    FCameraAngle->SetX(ax);
    CameraOuterPivot()->RotationAngle()->SetY(ay);
    FCameraAngle->SetY(ay);
    // Repeated because the SetX and SetY calls above raise Changed, which puts "User View." in the
    // caption.
    SetStateText(QStringLiteral("Original"));
}

void TXView3D::ViewMouseUp(TMouseButton, TShiftState, double, double)
{
    if (FChanged)
        NotifyInspector();
    FChanged = false;
    FMouseIsDown = false;
}

void TXView3D::ViewMouseWheel(TShiftState, int WheelDelta, bool &)
{
    // The screen scale is 1 on the offscreen platform and for a view without a window.
    const double z = std::clamp(FCameraPosition->Z() + WheelDelta * 1.0 * 0.005, -50.0, 50.0);
    FCameraPosition->SetZ(z);
}

void TXView3D::IRAfterRun()
{
    SetCursor(crArrow);
    SetHitTest(false);
    FreeDesignerParts();
}

void TXView3D::Paint()
{
    TViewport3D::Paint();
    // Drawn after the viewport so that the border lies over the 3D picture.
    if (IsDesigning())
        PaintDesignBorder(LocalRect(), Canvas());
}
