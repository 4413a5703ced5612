#pragma once
// TXHTTPClient and TXHTTPCParam: one HTTP request each time the client's Value is written. The
// written value is the URL; the TXHTTPCParam children give query or form pairs (ptParameter) or
// a JSON body (ptJson, which ends the walk). A non-empty reply text becomes Value, runs the value
// links (on the UI thread) and fires OnReciveValue (on the request's thread).
//
// Requests of one client run one at a time, in write order, on a pool task; each uses the URL and
// parameter texts captured when Value was written, and the settings current when it starts.
// Names and values are percent-encoded. A reply status outside 2xx is an error whose text is the
// status line, and its body is not delivered; ResNo is the status of the last reply.
//
// Errors go to AlarmError as "<Name>:<Name>:<message>"; with IOInfo the parameters and replies go
// to AlarmInfo. The Authorization header (AutorizationType, a blank, Base64 of
// "AUserName:APassword") never appears in a report. APassword reads back, and is written, in the
// protected credential form (Credential.h).
//
// Threads: closing the run or freeing the client drops the queued requests, ends the running one
// and waits for it (serving the UI thread's synchronous calls) within the close bound; in a close
// phase that wait is the phase's, with every other worker of the scheme (StopWaits.h).
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "ThreadPool.h"
#include "XBaseTagContiner.h"
#include "XLangEvent.h"
#include "XRectBase.h"

#include <QVariant>
#include <atomic>
#include <deque>
#include <mutex>

namespace XHttp {
Q_NAMESPACE
enum class TXHttpMethod { clGet, clPost };
Q_ENUM_NS(TXHttpMethod)
enum class TXParamType { ptParameter, ptJson };
Q_ENUM_NS(TXParamType)
} // namespace XHttp
using XHttp::TXHttpMethod;
using XHttp::TXParamType;

class TXHTTPClient : public TXBaseTagContiner, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(XHttp::TXHttpMethod HttpMethod READ HttpMethod WRITE SetHttpMethod)
    Q_PROPERTY(int TimeOut READ TimeOut WRITE SetTimeOut)
    Q_PROPERTY(bool Authorization READ Authorization WRITE SetAuthorization)
    Q_PROPERTY(QString AutorizationType READ AutorizationType WRITE SetAutorizationType)
    Q_PROPERTY(QString AUserName READ AUserName WRITE SetAUserName)
    Q_PROPERTY(QString APassword READ APassword WRITE SetAPassword)
    Q_PROPERTY(QString ReqContentType READ ReqContentType WRITE SetReqContentType)
    Q_PROPERTY(QString ReqCharSet READ ReqCharSet WRITE SetReqCharSet)
    Q_PROPERTY(QString Connection READ Connection WRITE SetConnection)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(bool IsRun READ IsRun STORED false)
    Q_PROPERTY(bool IOInfo READ IOInfo WRITE SetIOInfo)
    Q_PROPERTY(TXLangEvent OnReciveValue READ OnReciveValue WRITE SetOnReciveValue STORED false)
    Q_PROPERTY(TXLedP *ActiveLed READ ActiveLed WRITE SetActiveLed)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(double MaxWidth READ MaxWidth WRITE SetMaxWidth)
    Q_PROPERTY(double MaxHeight READ MaxHeight WRITE SetMaxHeight)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TXHTTPClient(TComponent *AOwner = nullptr);
    ~TXHTTPClient() override;

    TXHttpMethod HttpMethod() const { return FHttpMethod.load(); }
    void SetHttpMethod(TXHttpMethod Value);
    int TimeOut() const { return FTimeOut.load(); }
    void SetTimeOut(int Value) { FTimeOut.store(Value); }
    bool Authorization() const { return FAuthorization.load(); }
    void SetAuthorization(bool Value);
    QString AutorizationType() const;
    void SetAutorizationType(const QString &Value);
    QString AUserName() const;
    void SetAUserName(const QString &Value);
    // The protected form; the setter takes a plain value too.
    QString APassword() const;
    void SetAPassword(const QString &Value);
    QString ReqContentType() const;
    void SetReqContentType(const QString &Value);
    QString ReqCharSet() const;
    void SetReqCharSet(const QString &Value);
    QString Connection() const;
    void SetConnection(const QString &Value);
    // The URL last written, replaced by the reply text when one arrives.
    QVariant Value() const;
    // Starts a request (outside designing and loading).
    void SetValue(const QVariant &Value);
    bool IsRun() const { return FisRun.load(); }
    bool IOInfo() const { return FIOInfo.load(); }
    void SetIOInfo(bool Value) { FIOInfo.store(Value); }
    TXLangEvent OnReciveValue() const { return FOnReciveValue.Get(); }
    void SetOnReciveValue(const TXLangEvent &Value) { FOnReciveValue.Set(Value); }
    QString Description() const { return FDescription; }
    void SetDescription(const QString &Value) { FDescription = Value; }

    // The status code of the last reply; 0 before any.
    Q_INVOKABLE QVariant ResNo() const { return FResNo.load(); }
    // The add button: a TXHTTPCParam named uniquely, ParamName "P1".
    void AddParam();
    // Waits until no request is queued or running (serving the UI thread's calls); false after Timeout.
    bool WaitIdle(std::chrono::milliseconds Timeout);
    void SetName(const QString &NewName) override;

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject.get(); }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtValueIn, TPelmarkType::dtValueOut}; }
    void IDResize() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override;
    void IRAfterRun() override { SetVisible(false); }
    void IRClose() override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    void HeaderMade() override;
    void AfterPaint() override;

private:
    struct TRequest
    {
        QString Url;
        QString Query;      // the pairs as written, for the reports
        QByteArray Encoded; // the pairs percent-encoded
        QString Json;
        bool HasJson = false;
    };
    void UpdateCaption();
    void SetRunState(bool On);
    void Drain();
    void Execute(const TRequest &Request);
    // Ends the running request and drops the queued ones; the wait for the task is the close
    // phase's when Gather (StopWaits.h), else it waits now, within the close bound.
    void StopRequests(bool Gather);

    std::unique_ptr<TDesignImplClass> FDsignImplObject;
    std::atomic<TXHttpMethod> FHttpMethod{TXHttpMethod::clGet};
    std::atomic<int> FTimeOut{2000};
    std::atomic<bool> FAuthorization{true};
    std::atomic<bool> FisRun{false};
    std::atomic<bool> FIOInfo{false};
    std::atomic<int> FResNo{0};
    std::atomic<bool> FStopping{false};
    TXEventField FOnReciveValue;
    QString FDescription;
    mutable std::mutex FLock; // the texts below and the queue
    QString FAutorizationType = QStringLiteral("basic");
    QString FAUserName;
    QString FAPassword; // the protected form
    QString FReqContentType = QStringLiteral("text/html ");
    QString FReqCharSet = QStringLiteral("utf-8");
    QString FConnection = QStringLiteral("keep-alive");
    QVariant FInValue;
    std::deque<TRequest> FQueue;
    bool FDraining = false;
    TTask FTask;
};

class TXHTTPCParam : public TXTagBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QString ParamName READ ParamName WRITE SetParamName)
    Q_PROPERTY(XHttp::TXParamType ParamType READ ParamType WRITE SetParamType)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
public:
    explicit TXHTTPCParam(TComponent *AOwner = nullptr);
    ~TXHTTPCParam() override;

    QString ParamName() const;
    void SetParamName(const QString &Value);
    TXParamType ParamType() const { return FParamType.load(); }
    // While designing, ptJson hides ParamName in the property grid.
    void SetParamType(TXParamType Value);
    QVariant Value() const;
    void SetValue(const QVariant &Value);
    QString Description() const { return FDescription; }
    void SetDescription(const QString &Value) { FDescription = Value; }
    // Value becomes the empty text.
    Q_INVOKABLE void Clear() { SetValue(QVariant(QString())); }

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject.get(); }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctTag}; }
    TPelmarkTypes IDGetDesignType() override
    {
        return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn};
    }
    // "{J}" for ptJson, else ParamName in double quotes (inner ones doubled).
    QString IDGetShortInfo() override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    void AfterPaint() override;

private:
    std::unique_ptr<TDesignImplClass> FDsignImplObject;
    mutable std::mutex FLock;
    QVariant FValue = QVariant(QString());
    QString FDescription;
    QString FParamName;
    std::atomic<TXParamType> FParamType{TXParamType::ptParameter};
};
