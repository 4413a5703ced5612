#pragma once
// TXButtonP: the operator's push button. A path shape with a centred caption, pressed with the
// left mouse button or the Enter key. Value reads DownValue while the button is held and UpValue
// otherwise; its value links pass that on when it goes down, when it comes up, or both, as
// MouseAction says, and OnMouseDown, OnMouseUp and OnMouseChange follow. The outline and fill
// come from a path object of the scheme (Path) or the outline defaults to a square.
//
// A value source only: values written to it are ignored. UI thread only; the links of a press
// run at once, before the events.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "Font.h"
#include "PathShape.h"
#include "XLangEvent.h"
#include "GuardedPtr.h"
#include <memory>

class TXButtonP : public TPath, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(QVariant Value READ Value STORED false)
    Q_PROPERTY(QString DownValue READ DownValue WRITE SetDownValue)
    Q_PROPERTY(QString UpValue READ UpValue WRITE SetUpValue)
    Q_PROPERTY(XDesign::TXMouseAction MouseAction READ MouseAction WRITE SetMouseAction)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetColor)
    Q_PROPERTY(TFmxObject *Path READ Path WRITE SetPathObj)
    Q_PROPERTY(bool PathSelect READ PathSelect WRITE SetPathSelect)
    Q_PROPERTY(bool FocusEffect READ FocusEffect WRITE SetFocusEffect)
    // The outline is the button's own only while no path object lends one; only then is it
    // written (a borrowed outline reads as no sub-object).
    Q_PROPERTY(TPathData *Data READ StoredData WRITE SetData)
    Q_PROPERTY(TXLangEvent OnMouseDown READ OnMouseDownEvent WRITE SetOnMouseDownEvent STORED false)
    Q_PROPERTY(TXLangEvent OnMouseUp READ OnMouseUpEvent WRITE SetOnMouseUpEvent STORED false)
    Q_PROPERTY(TXLangEvent OnMouseChange READ OnMouseChange WRITE SetOnMouseChange STORED false)
public:
    explicit TXButtonP(TComponent *AOwner = nullptr);
    ~TXButtonP() override;

    // DownValue while held, else UpValue; "TRUE" and "FALSE" in any case read as Booleans.
    QVariant Value() const;
    QString DownValue() const { return FDownValue; }
    void SetDownValue(const QString &Value) { FDownValue = Value; }
    QString UpValue() const { return FUpValue; }
    void SetUpValue(const QString &Value) { FUpValue = Value; }
    TXMouseAction MouseAction() const { return FMouseAction; }
    void SetMouseAction(TXMouseAction Value) { FMouseAction = Value; }
    QString Text() const { return FText; }
    void SetText(const QString &Value);
    TFont *Font() const { return FFont; }
    void SetFont(TFont *Value);
    TAlphaColor FontColor() const { return FFontColor; }
    void SetColor(TAlphaColor Value);
    // Takes only objects that lend an outline (others leave it empty).
    TFmxObject *Path() const { return FPathObj; }
    void SetPathObj(TFmxObject *Value);
    bool PathSelect() const { return FPathSelect; }
    void SetPathSelect(bool Value) { FPathSelect = Value; }
    bool FocusEffect() const { return FFocusEffect; }
    void SetFocusEffect(bool Value);
    TPathData *StoredData() const;
    void SetData(TPathData *Value);
    TXLangEvent OnMouseDownEvent() const { return FOnMouseDown.Get(); }
    void SetOnMouseDownEvent(const TXLangEvent &Value) { FOnMouseDown.Set(Value); }
    TXLangEvent OnMouseUpEvent() const { return FOnMouseUp.Get(); }
    void SetOnMouseUpEvent(const TXLangEvent &Value) { FOnMouseUp.Set(Value); }
    TXLangEvent OnMouseChange() const { return FOnMouseChange.Get(); }
    void SetOnMouseChange(const TXLangEvent &Value) { FOnMouseChange.Set(Value); }

    bool MouseIsDown() const { return FMouseIsDown; }
    TStrokeBrush *SelectStroke() const { return FSelectStroke.get(); }

    bool PointInObject(double X, double Y) const override;
    TRectF PaintBoundsRect() const override;

    void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void MouseMove(TShiftState Shift, double X, double Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void DoMouseLeave() override;
    void DoExit() override;
    void KeyDown(int &Key, QChar &KeyChar, TShiftState Shift) override;
    void KeyUp(int &Key, QChar &KeyChar, TShiftState Shift) override;

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtValueOut}; }
    QString IDGetShortInfo() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoAfterNew() override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRAfterRun() override;
    void IRSetLinkToValue(const QVariant &) override {}
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    void Paint() override;
    void EnabledChanged() override;

private:
    void ApplyShape();
    void Press();
    void Release();
    // The look while held: the stroke one unit thicker than at the start of the run.
    void ShowPressed(bool Pressed);
    void SaveRunLook();

    std::unique_ptr<TStrokeBrush> FSelectStroke;
    TXEventField FOnMouseDown;
    TXEventField FOnMouseUp;
    TXEventField FOnMouseChange;
    TXMouseAction FMouseAction = TXMouseAction::mcDown;
    bool FMouseIsDown = false;
    bool FKeyIsDown = false;
    bool FRunLookSaved = false;
    double FOldStrokeThicknes = 1;
    QString FText;
    TFont *FFont;
    TAlphaColor FFontColor = 0;
    TGuardedPtr<TFmxObject> FPathObj;
    bool FFocusEffect = false;
    bool FPathSelect = false;
    QString FDownValue;
    QString FUpValue;
    TDesignImplClass *FDsignImplObject = nullptr;
};
