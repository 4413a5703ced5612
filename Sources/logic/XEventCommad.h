#pragma once
// TXEventCommad: the event command. Placed as a child of an object that has events, it writes
// itself into one event of that object (EventName) when the run starts; each time the object
// fires the event, it hands the firing object and itself to the target (RefObject) and calls the
// target's published, parameterless method RefCommand. The usual target is a logic block's Run.
//
// Threads: the handler runs on the thread that fires the event. Program units (logic elements,
// scripts) run there and hand their own touches of controls to the UI thread; any other target
// is called on the thread it lives on. A failure of the target goes to AlarmError as
// Name:"RefCommand"message and the event's caller goes on.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "XFixedBase.h"
#include "XLangEvent.h"

#include <QMetaMethod>
#include "GuardedPtr.h"
#include <functional>

#include "XAlarm.h"

class TXEventCommad : public TXFixedBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXLangEvent EventRef READ EventRef WRITE SetEventRef STORED false)
    Q_PROPERTY(QString EventName READ EventName WRITE SetEventName)
    Q_PROPERTY(TFmxObject *RefObject READ RefObject WRITE SetRefObject)
    Q_PROPERTY(QString RefCommand READ RefCommand WRITE SetRefCommand)
public:
    explicit TXEventCommad(TComponent *AOwner = nullptr);
    ~TXEventCommad() override;

    TXAlarm *AlarmError() const { return FAlarmError; }
    void SetAlarmError(TXAlarm *Value) { FAlarmError = Value; }
    TXLangEvent EventRef() const { return FLangEventRef.Get(); }
    void SetEventRef(const TXLangEvent &Value) { FLangEventRef.Set(Value); }
    QString EventName() const { return FEventName; }
    void SetEventName(const QString &Value) { FEventName = Value; }
    TFmxObject *RefObject() const { return FRefObject; }
    void SetRefObject(TFmxObject *Value) { FRefObject = Value; }
    QString RefCommand() const { return FRefCommand; }
    void SetRefCommand(const QString &Value) { FRefCommand = Value; }

    // What the parent's event calls: hands the parent and this command to the target and calls
    // the target's method; nothing when there is no target or no method was found at run start.
    void EventHandler();
    // The method found at run start (invalid when none).
    QMetaMethod TargetMethod() const { return FMethod; }

    // The first event property of Obj's class, the class's own before its ancestors'; empty when
    // it has none.
    static QString DefaultEventName(const QObject *Obj);

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    bool IDClickPropertyButton(const QString &Value) override;
    TXClassTypes IDGetClassType() override { return {TXClassType::ctLinkTo}; }
    TPelmarkTypes IDGetDesignType() override;
    int IDGetMaxCountInParent() override { return 1; }
    // "Parent.Event > Target.Command" ("?" for a missing target; "?" alone without a parent).
    QString IDGetShortInfo() override;
    void IDDoAfterNew() override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    // Finds RefCommand among the target's published methods, by its exact name.
    void IRInitialize() override;
    // Hides the icon and writes the handler into the parent's event.
    void IRAfterRun() override;

protected:
    void AfterPaint() override;

private:
    void DoError(const QString &Text);

    TGuardedPtr<TFmxObject> FRealParent;
    TGuardedPtr<TXAlarm> FAlarmError;
    TXEventField FLangEventRef;
    QString FEventName;
    TGuardedPtr<TFmxObject> FRefObject;
    QString FRefCommand;
    QMetaMethod FMethod;
    TDesignImplClass *FDsignImplObject = nullptr;
};
