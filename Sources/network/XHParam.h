#pragma once
// TXHParam: a named request parameter, placed in a server method (or a query). The servers that
// read parameters from their requests fill its Value; otherwise it keeps what design or links
// give it. Outside designing, setting Value shows ParamName and the value as the hint.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "XRectBase.h"
#include <QVariant>
#include <mutex>

class TXHParam : public TXTagBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QString ParamName READ ParamName WRITE SetParamName)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
public:
    explicit TXHParam(TComponent *AOwner = nullptr);
    ~TXHParam() override;

    QString ParamName() const;
    void SetParamName(const QString &Value);
    QVariant Value() const;
    void SetValue(const QVariant &AValue);
    // Value becomes the empty text.
    Q_INVOKABLE void Clear();

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctTag}; }
    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate}; }
    // ParamName in double quotes, inner double quotes doubled.
    QString IDGetShortInfo() override;
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    void AfterPaint() override;

private:
    TDesignImplClass *FDsignImplObject;
    mutable std::mutex FLock; // the request threads fill Value
    QString FParamName;
    QVariant FValue = QVariant(QString());
};
