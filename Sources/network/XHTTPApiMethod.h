#pragma once
// TXHTTPApiMethod: one endpoint of the web server (TXHTTPServer), selected by the first segment
// of a request's path (APIMethod, trimmed, case ignored). The placed method is a template that
// never runs: each request gets a fresh copy of it with everything nested in it (TMethodClone),
// made, run and freed on the request's connection thread. The copy's parameters (TXHParam
// children) take the request's parameters, its Value reads the request body as text; its logic
// (the event command's rung block or script, else its own rung block, else its value links)
// writes the reply through Value, ResNo, ResContentType and ResCharSet. The connection closes
// after an API reply.
//
// The request functions (ReqParamsCount ... ReqCommand, also a script module) read only the
// copy's own request; on the template they answer the empty text, 0 and False. Data sources
// nested in the method read the same request through IRequestSource.
//
// Threads: the copy's request and reply state is per copy and kept under its lock, since a
// script's writes of ResNo and Value arrive on the UI thread while the connection thread reads.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "HttpServer.h"
#include "MethodClone.h"
#include "RequestSource.h"
#include "XBaseTagContiner.h"
#include "XLangEvent.h"
#include <QVariant>
#include <atomic>
#include <mutex>

class TXHTTPApiMethod : public TXBaseTagContiner, public TDesignInterfaceForwarder, public IRequestSource
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QString APIMethod READ APIMethod WRITE SetAPIMethod)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(int ResNo READ ResNo WRITE SetResNo)
    Q_PROPERTY(QString ResContentType READ ResContentType WRITE SetResContentType)
    Q_PROPERTY(QString ResCharSet READ ResCharSet WRITE SetResCharSet)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(bool OpenInScheme READ OpenInScheme WRITE SetOpenInScheme)
    Q_PROPERTY(bool IOInfo READ IOInfo WRITE SetIOInfo)
    Q_PROPERTY(TXLangEvent OnReciveValue READ OnReciveValue WRITE SetOnReciveValue STORED false)
    Q_PROPERTY(double MaxWidth READ MaxWidth WRITE SetMaxWidth)
    Q_PROPERTY(double MaxHeight READ MaxHeight WRITE SetMaxHeight)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TXHTTPApiMethod(TComponent *AOwner = nullptr);
    ~TXHTTPApiMethod() override;

    QString APIMethod() const;
    void SetAPIMethod(const QString &Value);
    // Read: the request body as text. Written: the reply, as text.
    QVariant Value() const;
    void SetValue(const QVariant &Value);
    int ResNo() const { return FResNo.load(); }
    void SetResNo(int Value) { FResNo.store(Value); }
    QString ResContentType() const;
    void SetResContentType(const QString &Value);
    QString ResCharSet() const;
    void SetResCharSet(const QString &Value);
    QString Description() const { return FDescription; }
    void SetDescription(const QString &Value) { FDescription = Value; }
    bool IOInfo() const { return FIOInfo; }
    void SetIOInfo(bool Value) { FIOInfo = Value; }
    TXLangEvent OnReciveValue() const { return FOnReciveValue.Get(); }
    void SetOnReciveValue(const TXLangEvent &Value) { FOnReciveValue.Set(Value); }

    // The copy for one request, from the method's captured template (TMethodClone::Capture),
    // prepared (AllPrepareToRun). Raises when the text does not read back.
    static std::unique_ptr<TMethodClone> CloneApiMethod(const TMethodClone::TTemplate &Template);
    void AllPrepareToRun();
    // On a copy whose request is set: fills the parameters, runs the logic, fills the reply.
    Q_INVOKABLE void RunCloneApiMethod();
    // Opens the browser at the parent server's address and "/" APIMethod (a pool task).
    Q_INVOKABLE void Browser();
    Q_INVOKABLE void AddParam();

    // The copy's request, reply, connection and API command.
    void SetRequest(const THttpRequest *Request, THttpResponse *Response, const TTcpConnectionPtr &Context,
                    const QString &Command);
    const THttpRequest *RequestInfo() const { return FRequestInfo; }
    THttpResponse *ResponseInfo() const { return FResponseInfo; }
    TTcpConnectionPtr Context() const { return FContext; }
    QString APICommand() const { return FAPICommand; }

    // The request functions.
    Q_INVOKABLE QVariant ReqParamsCount() const;
    Q_INVOKABLE QVariant ReqParamName(const QVariant &Name) const;
    Q_INVOKABLE QVariant ReqParamNo(const QVariant &Index) const;
    Q_INVOKABLE QVariant ReqIP() const;
    Q_INVOKABLE QVariant ReqPort() const;
    Q_INVOKABLE QVariant ReqUserName() const;
    Q_INVOKABLE QVariant ReqUserPass() const;
    Q_INVOKABLE QVariant ReqAuthExists() const;
    Q_INVOKABLE QVariant ReqContentType() const;
    Q_INVOKABLE QVariant ReqCharSet() const;
    Q_INVOKABLE QVariant ReqCommand() const;

    // IRequestSource
    QStringList RequestParams() const override;
    QByteArray RequestBody() const override;
    QString RequestCharset() const override;

    // The caption follows the name and APIMethod.
    void SetName(const QString &NewName) override;
    void HeaderMade() override;

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override;
    TPelmarkTypes IDGetDesignType() override;
    QString IDGetShortInfo() override;
    void IDDoAfterNew() override;
    void IDResize() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IRAfterRun() override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    void AfterPaint() override;

private:
    void UpdateCaption();

    TDesignImplClass *FDsignImplObject;
    QString FDescription = QStringLiteral(" API Method ");
    bool FIOInfo = false;
    TXEventField FOnReciveValue;
    std::atomic<int> FResNo{200};
    mutable std::mutex FLock; // the strings below
    QString FAPIMethod;
    QString FResContentType = QStringLiteral("text/html");
    QString FResCharSet = QStringLiteral("utf-8");
    QString FInValue;
    QString FOutValue;
    // Set on a copy before it runs and left alone afterwards.
    TMethodClone *FCloneRunner = nullptr;
    const THttpRequest *FRequestInfo = nullptr;
    THttpResponse *FResponseInfo = nullptr;
    TTcpConnectionPtr FContext;
    QString FAPICommand;
};
