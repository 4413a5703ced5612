#pragma once
// TXAlarmMenager: a framed, scrollable box on the scheme that holds alarm strips (they stack, each
// aligned to the top) and mirrors on an optional LED whether any of them needs attention.
//
// Active is True while any alarm inside with ActiveLed set is shown and not yet acknowledged, so
// acknowledging one alarm never switches the LED off while another is still waiting. The alarms
// find their manager at run start and tell it of every change, on the UI thread.
#include "DesignImplClass.h"
#include "ScrollBox.h"

class TBrush;
class TStrokeBrush;
class TXAlarm;
class TXLedP;
Q_MOC_INCLUDE("XLedP.h")

class TXAlarmMenager : public TFramedScrollBox, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(bool Active READ Active STORED false)
    Q_PROPERTY(TXLedP *ActiveLed READ ActiveLed WRITE SetActiveLed)
public:
    explicit TXAlarmMenager(TComponent *AOwner = nullptr);
    ~TXAlarmMenager() override;

    TBrush *Fill() const { return FFill; }
    void SetFill(TBrush *Value);
    TStrokeBrush *Stroke() const { return FStroke; }
    void SetStroke(TStrokeBrush *Value);
    bool Active() const { return FActive; }
    TXLedP *ActiveLed() const { return FActiveLed; }
    void SetActiveLed(TXLedP *Value);

    // Sets the LED (when there is one) and Active. UI thread.
    void SetActive(bool Value);
    // Active again from the alarms inside: True while one with ActiveLed is shown and not
    // acknowledged. UI thread.
    void UpdateActive();
    // The alarms inside, in their order.
    QList<TXAlarm *> Alarms() const;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override { return {}; }
    void IRAfterRun() override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDDoAfterNew() override;
    void IDSetPopUp(float PosX, float PosY) override;

    // The framed box's look: the manager has no style of its own.
    QString DefaultStyleLookupName() const override { return QStringLiteral("framedscrollboxstyle"); }

protected:
    void ApplyStyle() override;
    void FreeStyle() override;

private:
    void ApplyLook();

    TBrush *FFill;
    TStrokeBrush *FStroke;
    bool FActive = false;
    TXLedP *FActiveLed = nullptr;
    class TShape *FBackRect = nullptr;
    TDesignImplClass *FDsignImplObject;
};
