#pragma once
// TXDialogFormP: the dialog box. Hidden while a project runs until it is told to show (Value True,
// a value link, Show); it then shows in the scene at ShowPosition with its Text, in front of
// everything, and hides again after TimeOut ms (never when TimeOut is 0 or less), on Value False
// or Hide. Its outline is its own path data or is borrowed, with the fill, from a path object of
// the scheme (Path). The operator may drag it unless DontMove is set; a Modal box takes every
// point of the scene while it shows and beeps (through the log channel's beep) on a press beside
// it, so nothing else in the scene gets that press.
//
// UI thread only; value links, logic and scripts reach it there.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "Image.h"
#include "PathShape.h"
#include "GuardedPtr.h"

class TFont;
class TTimer;

class TXDialogFormP : public TPath, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(bool Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(int TimeOut READ TimeOut WRITE SetTimeOut)
    Q_PROPERTY(TPosition *ShowPosition READ ShowPosition WRITE SetShowPosition)
    Q_PROPERTY(bool ShowPositionManuel READ ShowPositionManuel WRITE SetShowPositionManuel STORED false)
    Q_PROPERTY(TFmxObject *Path READ Path WRITE SetPath)
    // Written only while no Path is set (a stored condition).
    Q_PROPERTY(TPathData *Data READ Data WRITE SetData)
    Q_PROPERTY(bool Modal READ Modal WRITE SetModal)
    Q_PROPERTY(bool DontMove READ DontMove WRITE SetDontMove)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
public:
    explicit TXDialogFormP(TComponent *AOwner = nullptr);
    ~TXDialogFormP() override;

    bool Value() const { return FValue; }
    // Outside designing and loading, True shows the box and False hides it.
    void SetValue(bool Value);
    QString Text() const { return FText; }
    void SetText(const QString &Value);
    TFont *Font() const { return FFont; }
    // Copies the settings of Value; the box keeps its own font.
    void SetFont(TFont *Value);
    TAlphaColor FontColor() const { return FFontColor; }
    void SetFontColor(TAlphaColor Value);
    int TimeOut() const { return FTimeOut; }
    void SetTimeOut(int Value) { FTimeOut = Value; }
    TPosition *ShowPosition() const { return FShowPosition; }
    void SetShowPosition(TPosition *Value);
    bool ShowPositionManuel() const { return FShowPositionManuel; }
    void SetShowPositionManuel(bool Value);
    // Takes only objects that answer IXPathSource (others leave it empty).
    TFmxObject *Path() const { return FPathObj; }
    void SetPath(TFmxObject *Value) { SetPathObj(Value); }
    TPathData *Data() const { return TPath::Data(); }
    void SetData(TPathData *Value) { TPath::SetData(Value); }
    bool Modal() const { return FModal; }
    void SetModal(bool Value) { FModal = Value; }
    bool DontMove() const { return FDontMove; }
    void SetDontMove(bool Value) { FDontMove = Value; }
    // Whether Data belongs in the project text: only while no Path is set.
    bool NeedDataStore() const { return FPathObj.isNull(); }

    // Shows the box in front of the scene that holds it ("GlobalFunction.GetScene() Not Found."
    // outside a scene) and starts the time-out.
    Q_INVOKABLE void Show();
    Q_INVOKABLE void Hide();

    TTimer *TimeOutTimer() const { return FTimer; }
    TImage *Icon() const { return FMyIcon; }

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtNotParentBound, TPelmarkType::dtValueIn}; }
    // "T=" TimeOut "ms."
    QString IDGetShortInfo() override;
    void IDDoAfterNew() override;
    void IDDoAfterMove() override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRAfterRun() override;
    void IRSetLinkToValue(const QVariant &value) override;

    bool PointInObject(double X, double Y) const override;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void MouseMove(TShiftState Shift, double X, double Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void Paint() override;
    void AfterPaint() override;

private:
    void SetPathObj(TFmxObject *Value);
    // Outline and fill from the path object.
    void CopyPath();

    bool FValue = false;
    QString FText;
    TFont *FFont;
    TAlphaColor FFontColor = 0xFF000000;
    int FTimeOut = 0;
    TPosition *FShowPosition;
    bool FShowPositionManuel = true;
    TGuardedPtr<TFmxObject> FPathObj;
    bool FModal = false;
    bool FDontMove = false;
    TTimer *FTimer;
    TGuardedPtr<TImage> FMyIcon;
    TDesignImplClass *FDsignImplObject = nullptr;
};
