#pragma once
// TXRTag: a tag whose value is a published property of another object of the scheme, named by
// RefObject and PropertyName (a plain name, or a dotted path such as "Font.Size"). Recipe sets
// save and load their reference tags; the JT server publishes them under their names.
//
// The path is resolved once, at run start (IRInitialize); until then, and when it does not
// resolve, Value reads unassigned and writes are ignored, without a message.
//
// Threads: Value may be read on any thread; an object that lives on the UI thread is read there
// (through the dispatcher), as painting may be reading or changing it. Enumerations and sets
// read as their member names. A write runs on the UI thread and the writer waits for it; a text
// written to a number property is read with the value rule ("." always, or the locale's
// separator). A write the property refuses raises to the writer.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "Rtti.h"
#include "XRectBase.h"

#include <QPointer>
#include "GuardedPtr.h"
#include <QVariant>

class TXRTag : public TXCommTagBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(TFmxObject *RefObject READ RefObject WRITE SetRefObject)
    Q_PROPERTY(QString PropertyName READ PropertyName WRITE SetPropertyName)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
public:
    explicit TXRTag(TComponent *AOwner = nullptr);
    ~TXRTag() override;

    TFmxObject *RefObject() const { return FRefObject; }
    void SetRefObject(TFmxObject *Value);
    QString PropertyName() const { return FPropertyName; }
    void SetPropertyName(const QString &Value);

    QVariant Value() const;
    void SetValue(const QVariant &Value);
    // Whether the path resolved at run start.
    bool IsResolved() const { return FFindProperty.IsValid() && FFindObject; }

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctTag, TXClassType::ctLinkTo}; }
    TPelmarkTypes IDGetDesignType() override;
    // "RTag1.Value <~> GaugeC1.Value"; "?" for a missing object.
    QString IDGetShortInfo() override;
    void IDDoAfterNew() override;
    // "RefObject" and "PropertyName": the property picker over the scheme.
    bool IDClickPropertyButton(const QString &Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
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

    QPointer<QObject> FFindObject;
    TRttiProperty FFindProperty;
    TGuardedPtr<TFmxObject> FRefObject;
    QString FPropertyName;
    TDesignImplClass *FDsignImplObject = nullptr;
};
