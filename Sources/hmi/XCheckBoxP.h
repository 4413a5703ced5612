#pragma once
// TXCheckBoxP: the operator's two-state switch. The text of Value is compared, without regard
// to case, with OnValue, OffValue and NullValue (in that order) to choose one of three looks, each
// a built-in outline or the outline and fill of a path object of the scheme; a value that
// matches none keeps the last look.
//
// A left click or the Enter key toggles it between OnValue and OffValue, runs its value links and
// fires its events. Values written from outside only change the look, and are dropped while the
// operator acts and for half a second after (so a device value still on its way does not undo
// the operator's switch). UI thread only, except the pool task that ends that guard.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "PathShape.h"
#include "XLangEvent.h"
#include "GuardedPtr.h"
#include <mutex>
#include <chrono>
#include <memory>

class TXCheckBoxP : public TPath, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(QString OnValue READ OnValue WRITE SetOnValue)
    Q_PROPERTY(QString OffValue READ OffValue WRITE SetOffValue)
    Q_PROPERTY(QString NullValue READ NullValue WRITE SetNullValue)
    Q_PROPERTY(TFmxObject *OnPath READ OnPath WRITE setOnPath)
    Q_PROPERTY(TFmxObject *OffPath READ OffPath WRITE setOffPath)
    Q_PROPERTY(TFmxObject *NullPath READ NullPath WRITE setNullPath)
    // Rebuilt from the state; never stored.
    Q_PROPERTY(TPathData *Data READ Data WRITE SetData STORED false)
    Q_PROPERTY(bool FocusEffect READ FocusEffect WRITE SetFocusEffect)
    Q_PROPERTY(TXLangEvent OnChangeValue READ OnChangeValue WRITE SetOnChangeValue STORED false)
    Q_PROPERTY(TXLangEvent OnOnValue READ OnOnValue WRITE SetOnOnValue STORED false)
    Q_PROPERTY(TXLangEvent OnOffValue READ OnOffValue WRITE SetOnOffValue STORED false)
    Q_PROPERTY(TPosition *position READ Position WRITE SetPosition)
public:
    // How long values from outside are dropped after the operator's action ends.
    static constexpr std::chrono::milliseconds GuardTime{500};

    explicit TXCheckBoxP(TComponent *AOwner = nullptr);
    ~TXCheckBoxP() override;

    // "TRUE" and "FALSE" in any case read back as Booleans; other texts as strings.
    QVariant Value() const;
    // Taken as its text (the look changes only when the text did); dropped while guarded.
    void SetValue(const QVariant &Value);
    QString OnValue() const { return FOnValue; }
    void SetOnValue(const QString &Value) { FOnValue = Value; }
    QString OffValue() const { return FOffValue; }
    void SetOffValue(const QString &Value) { FOffValue = Value; }
    QString NullValue() const { return FNullValue; }
    void SetNullValue(const QString &Value) { FNullValue = Value; }
    // The path references take only objects that lend an outline (others leave them empty).
    TFmxObject *OnPath() const { return FOnPathObj; }
    void setOnPath(TFmxObject *Value) { SetPathObj(FOnPathObj, Value); }
    TFmxObject *OffPath() const { return FOffPathObj; }
    void setOffPath(TFmxObject *Value) { SetPathObj(FOffPathObj, Value); }
    TFmxObject *NullPath() const { return FNullPathObj; }
    void setNullPath(TFmxObject *Value) { SetPathObj(FNullPathObj, Value); }
    TPathData *Data() const { return TPath::Data(); }
    void SetData(TPathData *Value);
    bool FocusEffect() const { return FFocusEffect; }
    void SetFocusEffect(bool Value);
    TXLangEvent OnChangeValue() const { return FOnChangeValue.Get(); }
    void SetOnChangeValue(const TXLangEvent &Value) { FOnChangeValue.Set(Value); }
    TXLangEvent OnOnValue() const { return FOnONValue.Get(); }
    void SetOnOnValue(const TXLangEvent &Value) { FOnONValue.Set(Value); }
    TXLangEvent OnOffValue() const { return FOnOffValue.Get(); }
    void SetOnOffValue(const TXLangEvent &Value) { FOnOffValue.Set(Value); }

    // Through the Value setter: both obey the guard, neither runs links or events.
    Q_INVOKABLE void SetOn();
    Q_INVOKABLE void SetOff();

    // The operator guard is up: values from outside are dropped.
    bool StopSetValue() const;
    // The state the value selects: 0 on, 1 off, 2 null, -1 none.
    int State() const;
    TStrokeBrush *SelectStroke() const { return FSelectStroke.get(); }

    bool PointInObject(double X, double Y) const override { return TControl::PointInObject(X, Y); }
    TRectF PaintBoundsRect() const override;
    void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void KeyUp(int &Key, QChar &KeyChar, TShiftState Shift) override;
    void DoEnter() override;
    void DoExit() override;

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtValueIn, TPelmarkType::dtValueOut}; }
    QString IDGetShortInfo() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoAfterNew() override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRAfterRun() override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    void Paint() override;

private:
    // Shared with the pool task that lowers the guard, so the task may outlive the check box.
    struct TGuard
    {
        std::mutex Lock;
        bool Stop = false;
        // Every press and every end of an action starts a new period; a task lowers the guard
        // only while the period it was started for lasts.
        quint64 Period = 0;
    };

    void SetPathObj(TGuardedPtr<TFmxObject> &Field, TFmxObject *Value);
    void ApplyLook();
    void ToggleAndCommit();
    void RaiseGuard();
    void EndGuardLater();

    std::shared_ptr<TGuard> FGuard = std::make_shared<TGuard>();
    bool FFocusEffect = false;
    std::unique_ptr<TStrokeBrush> FSelectStroke;
    QString FOldValue;
    QString FValue;
    QString FOnValue;
    QString FOffValue;
    QString FNullValue;
    TGuardedPtr<TFmxObject> FOffPathObj;
    TGuardedPtr<TFmxObject> FOnPathObj;
    TGuardedPtr<TFmxObject> FNullPathObj;
    TXEventField FOnChangeValue;
    TXEventField FOnONValue;
    TXEventField FOnOffValue;
    TDesignImplClass *FDsignImplObject = nullptr;
};

// The check box's script methods (SetOn, SetOff) in the engine's module list.
void RegisterCheckBoxScriptModule();
