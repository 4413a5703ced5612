#pragma once
// TXLedP: the status LED. A small path shape that shows one of three states, on, off and null,
// chosen by comparing the text of Value (without regard to case) with OnValue, OffValue and
// NullValue, in that order; a value that matches none keeps the last look. Each state shows a
// built-in outline or borrows outline and fill from a path object of the scheme (IXPathSource).
//
// Containers, communicators, ports and the alarm manager drive it through their ActiveLed with
// True or False; engineers wire it by value links. Every write is expected on the UI thread
// (writers on worker threads go through the dispatcher); Blink alone runs on a pool task and
// touches the LED only through synchronous calls.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "PathShape.h"
#include "GuardedPtr.h"

class TXLedP : public TPath, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(QString OnValue READ OnValue WRITE SetOnValue)
    Q_PROPERTY(QString OffValue READ OffValue WRITE SetOffValue)
    Q_PROPERTY(QString NullValue READ NullValue WRITE SetNullValue)
    Q_PROPERTY(TFmxObject *OnPath READ OnPath WRITE SetOnPath)
    Q_PROPERTY(TFmxObject *OffPath READ OffPath WRITE SetOffPath)
    Q_PROPERTY(TFmxObject *NullPath READ NullPath WRITE SetNullPath)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    // Rebuilt from the state; never stored.
    Q_PROPERTY(TPathData *Data READ Data WRITE SetData STORED false)
public:
    explicit TXLedP(TComponent *AOwner = nullptr);
    ~TXLedP() override;

    QString OnValue() const { return FOnValue; }
    void SetOnValue(const QString &Value) { FOnValue = Value; }
    QString OffValue() const { return FOffValue; }
    void SetOffValue(const QString &Value) { FOffValue = Value; }
    QString NullValue() const { return FNullValue; }
    void SetNullValue(const QString &Value) { FNullValue = Value; }

    // A path reference takes only objects that answer IXPathSource (others leave it empty).
    TFmxObject *OnPath() const { return FOnPathObj; }
    void SetOnPath(TFmxObject *Value) { SetPathObj(FOnPathObj, Value); }
    TFmxObject *OffPath() const { return FOffPathObj; }
    void SetOffPath(TFmxObject *Value) { SetPathObj(FOffPathObj, Value); }
    TFmxObject *NullPath() const { return FNullPathObj; }
    void SetNullPath(TFmxObject *Value) { SetPathObj(FNullPathObj, Value); }

    // "TRUE" and "FALSE" in any case read back as Booleans; other texts as strings.
    QVariant Value() const;
    // Any value is accepted as its text; the look changes only when the text did.
    void SetValue(const QVariant &Value);
    TPathData *Data() const { return TPath::Data(); }
    void SetData(TPathData *Value) { TPath::SetData(Value); }

    Q_INVOKABLE void SetOn();
    Q_INVOKABLE void SetOff();
    // On unless the value reads as OnValue; then off.
    Q_INVOKABLE void SetInverse();
    // Switches the LED on, and off again after Delay ms (1000 when Delay is not a positive
    // number), from a pool task; returns at once.
    Q_INVOKABLE void Blink(const QVariant &Delay = QVariant());

    // The state whose texts the current value matches: 0 on, 1 off, 2 null, -1 none.
    int State() const;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtValueIn}; }
    QString IDGetShortInfo() override;
    void IDDoAfterNew() override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRAfterRun() override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

    // The whole bounding rectangle counts as the LED, whatever its shape.
    bool PointInObject(double X, double Y) const override { return TControl::PointInObject(X, Y); }

protected:
    void AfterPaint() override;

private:
    void SetPathObj(TGuardedPtr<TFmxObject> &Field, TFmxObject *Value);
    // Shows the state the value selects (see State).
    void ApplyLook();

    QString FOldValue;
    QString FValue;
    TGuardedPtr<TFmxObject> FOnPathObj;
    TGuardedPtr<TFmxObject> FOffPathObj;
    TGuardedPtr<TFmxObject> FNullPathObj;
    QString FOnValue;
    QString FOffValue;
    QString FNullValue;
    TDesignImplClass *FDsignImplObject = nullptr;
};
