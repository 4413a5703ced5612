#pragma once
// TXPropertyObs: watches one published property of another object while a project runs and fires
// OnChangeValue once the property changed and then stayed unchanged for Delay ms. It polls (every
// Delay / 10 ms), so any property of any object can be watched; values are compared by their
// text, so a change and a change back within one poll go unnoticed.
//
// States: idle, observing (the poll timer runs) and settling (the settle timer runs as well; each
// further change restarts it). Stop ends observing but an armed settle still fires once; closing
// the run (IRClose) stops both, so nothing fires after the run closed. UI thread only.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "Rtti.h"
#include "XFixedBase.h"
#include "XLangEvent.h"
#include <QPointer>
#include "GuardedPtr.h"
#include <memory>

class TTimer;

class TXPropertyObs : public TXFixedBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TFmxObject *RefObject READ RefObject WRITE SetRefObject)
    Q_PROPERTY(QString PropertyName READ PropertyName WRITE SetPropertyName)
    Q_PROPERTY(int Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(bool AutoStart READ AutoStart WRITE SetAutoStart)
    Q_PROPERTY(TXLangEvent OnChangeValue READ OnChangeValue WRITE SetOnChangeValue STORED false)
public:
    static constexpr int MinDelay = 100;

    explicit TXPropertyObs(TComponent *AOwner = nullptr);
    ~TXPropertyObs() override;

    TFmxObject *RefObject() const { return FRefObject; }
    void SetRefObject(TFmxObject *Value);
    QString PropertyName() const { return FPropertyName; }
    void SetPropertyName(const QString &Value);
    int Delay() const { return FDelay; }
    // At least MinDelay; the poll interval becomes Delay / 10 (integer division).
    void SetDelay(int Value);
    bool AutoStart() const { return FAutoStart; }
    // Outside designing and loading, True starts observing and False stops it.
    void SetAutoStart(bool Value);
    TXLangEvent OnChangeValue() const { return FOnChangeValue.Get(); }
    void SetOnChangeValue(const TXLangEvent &Value) { FOnChangeValue.Set(Value); }

    // Nothing unless the path resolved at run start.
    Q_INVOKABLE void Start();
    Q_INVOKABLE void Stop();
    Q_INVOKABLE void Reset();

    bool IsObserving() const;
    bool IsSettling() const;
    int PollInterval() const;
    int SettleInterval() const;
    // The timers' handlers: one poll, and the end of a settling time.
    void ObserveStep();
    void ChangeStep();

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctLinkTo}; }
    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate}; }
    // "Object.Property ~> Name.Value "
    QString IDGetShortInfo() override;
    // The popup offers the classes an observer holds (event commands).
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoAfterNew() override;
    // "RefObject" and "PropertyName": the property picker over the scheme.
    bool IDClickPropertyButton(const QString &Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IRInitialize() override;
    void IRAfterRun() override;
    void IRClose() override;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void AfterPaint() override;

private:
    QString CurrentText() const;
    void ClearReference();

    TGuardedPtr<TFmxObject> FRefObject;
    QString FPropertyName;
    int FDelay = 1000;
    bool FAutoStart = true;
    QPointer<QObject> FFindObject;
    TRttiProperty FFindProperty;
    QString FLastText;
    std::unique_ptr<TTimer> FObserveTimer;
    std::unique_ptr<TTimer> FChangeTimer;
    TXEventField FOnChangeValue;
    TDesignImplClass *FDsignImplObject = nullptr;
};
