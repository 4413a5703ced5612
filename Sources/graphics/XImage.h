#pragma once
// TXImage: a picture in a scheme that reports presses. It holds its own bitmap (stored in the
// project text) or mirrors the bitmap of another image named in ImageReferange, so one picture
// loaded once shows in many places; a mirroring image stores no pixels. The copy is taken when the
// reference is set (also when a project text is read) and when the designer announces that the
// referenced image's bitmap was edited (ntRefreshImages): a bitmap the referenced image gets at
// run time shows here only after that.
//
// OnMouseDown and OnMouseUp fire after a button goes down and up on the image, each followed by
// OnMouseChange; event commands bind them to published methods of other objects.
//
// UI thread only.
#include "Image.h"
#include "ShapeDesign.h"
#include "XLangEvent.h"
#include "GuardedPtr.h"

class TXImage : public TImage, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(TBitmap *Bitmap READ Bitmap WRITE SetBitmap)
    Q_PROPERTY(UiTypes::TImageWrapMode WrapMode READ WrapMode WRITE SetWrapMode)
    Q_PROPERTY(bool DisableInterpolation READ DisableInterpolation WRITE SetDisableInterpolation)
    Q_PROPERTY(TXLangEvent OnMouseDown READ OnMouseDownEvent WRITE SetOnMouseDownEvent STORED false)
    Q_PROPERTY(TXLangEvent OnMouseUp READ OnMouseUpEvent WRITE SetOnMouseUpEvent STORED false)
    Q_PROPERTY(TXLangEvent OnMouseChange READ OnMouseChange WRITE SetOnMouseChange STORED false)
    Q_PROPERTY(bool RunVisible READ RunVisible WRITE SetRunVisible)
    Q_PROPERTY(TXImage *ImageReferange READ ImageReferange WRITE SetImageReferange)
public:
    explicit TXImage(TComponent *AOwner = nullptr);

    TXLangEvent OnMouseDownEvent() const { return FOnMouseDown.Get(); }
    void SetOnMouseDownEvent(const TXLangEvent &Value) { FOnMouseDown.Set(Value); }
    TXLangEvent OnMouseUpEvent() const { return FOnMouseUp.Get(); }
    void SetOnMouseUpEvent(const TXLangEvent &Value) { FOnMouseUp.Set(Value); }
    TXLangEvent OnMouseChange() const { return FOnMouseChange.Get(); }
    void SetOnMouseChange(const TXLangEvent &Value) { FOnMouseChange.Set(Value); }
    bool RunVisible() const { return FRunVisible; }
    void SetRunVisible(bool Value) { FRunVisible = Value; }
    TXImage *ImageReferange() const { return FImageReferange; }
    // The own bitmap becomes a copy of Value's, or empty without one; while designed or read, the
    // inspector hides the "Bitmap" row as long as a reference is set. An image cannot mirror itself
    // (it would store no pixels and lose its picture): that reference is refused, nothing changes.
    void SetImageReferange(TXImage *Value);

    void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) override;

    // Offers an event command.
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoAfterNew() override {}
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRAfterRun() override;

protected:
    void Paint() override;

private:
    bool FRunVisible = true;
    TXEventField FOnMouseDown;
    TXEventField FOnMouseUp;
    TXEventField FOnMouseChange;
    TGuardedPtr<TXImage> FImageReferange;
};
