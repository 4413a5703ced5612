#pragma once
// The icon objects that carry values between the objects of a scheme:
// - TXValue: a stored value of any variant type that other objects read and write;
// - TXLinkToValue: placed as a child of a value provider (a tag, an operator control, a timer);
//   whenever the provider runs its links, it takes the provider's value and sets it on ToObject;
// - TXObjectRef: a reference to another object, through which the script object and the report
//   wrapper make objects known to their engines.
// (The property reference is in XPropertyRef.h.)
//
// All are hidden while a project runs. Links run on the UI thread (AllLinkValueRun hands them
// there); a TXValue is used from the UI thread.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "XFixedBase.h"
#include "GuardedPtr.h"
#include <QVariant>

class TXValue : public TXFixedBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
public:
    explicit TXValue(TComponent *AOwner = nullptr);
    ~TXValue() override;

    QVariant Value() const { return FValue; }
    // In design state a text is first typed ("12.5" a number, "TRUE" a Boolean, "0x1F" 31), so
    // the project file stores a typed value; a running project stores the value as given. No
    // links run.
    void SetValue(const QVariant &Value);
    QString Description() const { return FDescription; }
    void SetDescription(const QString &Value) { FDescription = Value; }

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate}; }
    // The value's text, ":" and its variant type's name.
    QString IDGetShortInfo() override;
    void IRAfterRun() override { SetVisible(false); }
    void IRSetLinkToValue(const QVariant &value) override { FValue = value; }
    QVariant IRGetLinkToValue() override { return FValue; }

private:
    QVariant FValue;
    QString FDescription;
    TDesignImplClass *FDsignImplObject = nullptr;
};

class TXLinkToValue : public TXFixedBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TFmxObject *ToObject READ ToObject WRITE SetToObject)
public:
    explicit TXLinkToValue(TComponent *AOwner = nullptr);
    ~TXLinkToValue() override;

    TFmxObject *ToObject() const { return FToObject; }
    void SetToObject(TFmxObject *Value);

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctLinkTo}; }
    TPelmarkTypes IDGetDesignType() override;
    // "Provider.Value ->Target.Value " ("?" for a missing target; "?" alone without a provider).
    QString IDGetShortInfo() override;
    void IDDoAfterNew() override;
    // "ToObject": the objects of the scheme that take values.
    bool IDClickPropertyButton(const QString &Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IRAfterRun() override { SetVisible(false); }
    // Passes Provider's link value to ToObject unchanged; nothing when either is missing or
    // answers no design interface.
    void IRRunLinkToValue(TFmxObject *Provider) override;

protected:
    void AfterPaint() override;

private:
    TGuardedPtr<TFmxObject> FToObject;
    TDesignImplClass *FDsignImplObject = nullptr;
};

class TXObjectRef : public TXFixedBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TFmxObject *RefObject READ RefObject WRITE SetRefObject)
public:
    explicit TXObjectRef(TComponent *AOwner = nullptr);
    ~TXObjectRef() override;

    TFmxObject *RefObject() const { return FRefObject; }
    void SetRefObject(TFmxObject *Value);

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctLinkTo}; }
    TPelmarkTypes IDGetDesignType() override;
    // "Name->Target" ("?" for a missing target).
    QString IDGetShortInfo() override;
    void IDDoAfterNew() override;
    // "RefObject": any object of the scheme.
    bool IDClickPropertyButton(const QString &Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IRAfterRun() override { SetVisible(false); }

protected:
    void AfterPaint() override;

private:
    TGuardedPtr<TFmxObject> FRefObject;
    TDesignImplClass *FDsignImplObject = nullptr;
};

// The common construction of the value icons: hit test on, the class's icon.
void InitValueIcon(TControl *Obj, TDesignImplClass *DesignImpl);
