#pragma once
// TXView3D: the scheme's 3D view, a viewport placed like any other control, whose children are
// the scheme's 3D objects. Its camera is stored in the project as two positions: CameraAngle
// (degrees: X and Z turn the inner pivot, Y the outer pivot) and CameraPosition (the camera
// inside the pivots). Assigning either copies X, Y and Z into the view's own position, which
// moves the camera at once, so loading a project moves it as the coordinates arrive.
//
// In the designer the view also carries nine camera buttons and a state label (not stored), the
// saved view, mouse control of the camera and the drop point of new 3D objects:
// - the six presets set CameraAngle (the position stays); the save and restore buttons keep and
//   bring back both positions; the mode button switches what the right button does: turn the
//   camera (camera-angle mode, at start) or open the add popup (add-component mode);
// - a right drag turns the camera, one degree per pixel (up raises X, right raises Y), from
//   anchors kept in the view; the wheel moves the camera along Z by 0.005 per unit of delta,
//   within -50..50, and leaves the event unhandled;
// - every press casts the ray through the mouse point onto the ground plane Z = 0: where it
//   meets it in front of the camera, X and Y become the 3D drop point (View3DLastPosX/Y) at
//   which the scene places the next new 3D object; a ray parallel to the plane changes nothing.
// Each change the engineer makes posts "RPI" (the designer refreshes its property inspector).
// At run start the view takes the arrow cursor, stops testing hits (it gets no mouse events, so
// only links, logic, scripts and animations move the camera) and frees the designer parts. The
// runner builds only the viewport, the stored camera and the run-start settings.
//
// UI thread only.
#include "ShapeDesign.h"
#include "Viewport3D.h"
#include <functional>

class TCustomImageList;
class TGlyphBase;
class TLabel;

// Where the designer's camera-button pictures come from: its image list and the index of the
// picture named Name ("ViewTop", "CameraAngle", "PopUpMenu"...), -1 when absent. The designer
// installs it at start-up; without it the buttons show no picture.
struct TView3DImages
{
    TCustomImageList *Images = nullptr;
    std::function<int(const QString &Name)> IndexOf;
};
void SetView3DImageSource(std::function<TView3DImages()> Source);

class TXView3D : public TViewport3D, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(TBounds *Padding READ Padding WRITE SetPadding)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(unsigned Color READ Color WRITE SetColor)
    Q_PROPERTY(TPosition3D *CameraPosition READ CameraPosition WRITE SetCameraPosition)
    Q_PROPERTY(TPosition3D *CameraAngle READ CameraAngle WRITE SetCameraAngle)
public:
    explicit TXView3D(TComponent *AOwner = nullptr);
    ~TXView3D() override;

    TPosition3D *CameraPosition() const { return FCameraPosition; }
    void SetCameraPosition(TPosition3D *Value) { FCameraPosition->Assign(Value); }
    TPosition3D *CameraAngle() const { return FCameraAngle; }
    void SetCameraAngle(TPosition3D *Value) { FCameraAngle->Assign(Value); }

    // Angle (0, 0, 0) and position (0, 0, -30); nothing in the runner.
    void SetOriginalView();

    // --- designer parts (nullptr in the runner and after run start)
    enum TButton { btTop, btBottom, btFront, btBack, btLeft, btRight, btToSaveView, btViewSave, btCameraAngleOrMenu };
    TGlyphBase *Button(TButton Which) const { return FButtons[Which]; }
    TLabel *StateLabel() const { return FStateLabel; }
    // True while the right button turns the camera, false while it opens the add popup.
    bool CameraAngleMode() const { return FCameraAngleMode; }
    TPoint3D SavedCameraAngle() const { return FSavedCameraAngle; }
    TPoint3D SavedCameraPosition() const { return FSavedCameraPosition; }

    // IDesignInterface
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    void IDDoAfterNew() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IRAfterRun() override;

protected:
    void Paint() override;

private:
    void ApplyCameraAngle();
    void ApplyCameraPosition();
    void SetStateText(const QString &Text);
    void NotifyInspector();
    void BuildDesignerParts();
    void FreeDesignerParts();
    void ShowPreset(const TPoint3D &Angle, const QString &Label);
    void SaveView();
    void RestoreSavedView();
    void SwitchRightButtonMode();
    void ViewMouseDown(TMouseButton Button, TShiftState Shift, double X, double Y);
    void ViewMouseMove(TShiftState Shift, double X, double Y);
    void ViewMouseUp(TMouseButton Button, TShiftState Shift, double X, double Y);
    void ViewMouseWheel(TShiftState Shift, int WheelDelta, bool &Handled);

    TPosition3D *FCameraPosition;
    TPosition3D *FCameraAngle;
    TPoint3D FSavedCameraPosition{0, 0, -30};
    TPoint3D FSavedCameraAngle;
    TGlyphBase *FButtons[9] = {};
    TLabel *FStateLabel = nullptr;
    bool FCameraAngleMode = true;
    bool FMouseIsDown = false;
    bool FChanged = false;
    // The right drag's anchors: the angles at the press plus (or less) the press point.
    double FAnchorX = 0;
    double FAnchorY = 0;
};
