#pragma once
// TXPropertyRef: a reference to one published property of another object (RefObject and a
// property name or dotted path such as "Position.X"). Values it receives (Value, a value link, a
// provider running its links) are written into that property on the UI thread, whatever thread
// sent them, and the writer waits for the write; reading Value reads the property.
//
// The path is resolved when the run starts (IRInitialize); before that, while designing or
// loading, and when the path does not resolve, writes are ignored and reads give an empty text.
// A write the property refuses (a text that is no member of its enumeration, a read-only
// property) leaves the property as it was and is reported as "Name:message" to the error alarm
// the scheme hands over at run start (to the log channel when there is none).
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "Rtti.h"
#include "XFixedBase.h"
#include <QPointer>
#include "GuardedPtr.h"
#include <QVariant>

class TXPropertyRef : public TXFixedBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TFmxObject *RefObject READ RefObject WRITE SetRefObject)
    Q_PROPERTY(QString PropertyName READ PropertyName WRITE SetPropertyName)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
public:
    explicit TXPropertyRef(TComponent *AOwner = nullptr);
    ~TXPropertyRef() override;

    TFmxObject *RefObject() const { return FRefObject; }
    void SetRefObject(TFmxObject *Value);
    QString PropertyName() const { return FPropertyName; }
    void SetPropertyName(const QString &Value);

    // Any thread. Objects that live on the UI thread are read there (through the dispatcher).
    QVariant Value() const;
    // Any thread; returns after the write ran on the UI thread.
    void SetValue(const QVariant &Value);
    // Whether the path resolved at run start (UI thread).
    bool IsResolved() const { return FFindProperty.IsValid() && FFindObject; }
    // The error alarm handed over at run start (a TXAlarm), or nullptr.
    TFmxObject *AlarmError() const { return FAlarmError; }

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctLinkTo}; }
    TPelmarkTypes IDGetDesignType() override;
    // "Source.Value ->Object.Property"; the source is the design parent when that is a value
    // provider (dtValueOut), otherwise the reference itself.
    QString IDGetShortInfo() override;
    void IDDoAfterNew() override;
    // "RefObject" and "PropertyName": the property picker over the scheme.
    bool IDClickPropertyButton(const QString &Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRInitialize() override;
    void IRAfterRun() override { SetVisible(false); }
    void IRRunLinkToValue(TFmxObject *Provider) override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void AfterPaint() override;

private:
    void ClearReference();
    void WriteNow(const QVariant &Value);

    TGuardedPtr<TFmxObject> FRefObject;
    QString FPropertyName;
    QPointer<QObject> FFindObject;
    TRttiProperty FFindProperty;
    TGuardedPtr<TFmxObject> FAlarmError;
    TDesignImplClass *FDsignImplObject = nullptr;
};

// The value of Property on Holder as references and observers read it: enumerations and sets as
// their text; an empty text when either is missing or the read fails. Runs on the calling thread.
QVariant ReadReferencedProperty(QObject *Holder, const TRttiProperty &Property);
// Holder and property at Path below Root; both empty when the path does not resolve.
TRttiProperty ResolveReferencedProperty(QObject *Root, const QString &Path, QPointer<QObject> &Holder);
