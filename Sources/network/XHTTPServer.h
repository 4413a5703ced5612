#pragma once
// TXHTTPServer: the embedded web server of a running project (THttpServer). It answers from the
// connect phase to the close of the run, three ways:
//   - "/" (or nothing): the page folder's "index.html" (GET; 405 without one);
//   - a path with a ".": a page file of the page folder (HTMLFolder, under the project folder),
//     or, when the path holds DownloadFolder's name (case ignored), a file of the download
//     folder sent as an attachment; a missing file, or one whose resolved path (links followed)
//     lies outside its folder, or a project file, gets 405;
//   - otherwise "/<method>/<command>...": the first TXHTTPApiMethod child whose trimmed APIMethod
//     matches the method (case ignored) answers through a per-request copy, after Delay ms.
// Every request but "/favicon.ico" gets "Access-Control-Allow-Origin: *" and must pass the
// authentication of AutorizationType (the default user, or the user manager's tests); a refusal
// is the Basic challenge of realm "Dranvel". Pages ("*.htm*") and API methods are then tested
// per user; a denial is a 401 text naming the user (HTML-escaped).
//
// DefaultPassword keeps a salted hash: a value in a recognised hash form is kept as it is, any
// other (typed, or an older file's plain value) is hashed when set (PasswordCheck.h).
//
// Guessing is slowed (TLoginGuard): after a few failed log-ins in a row from one address, each
// further check of that address's credentials waits, longer with every failure, while the
// request waits without a thread; a success forgets the address, a request without credentials
// neither counts nor waits, and other addresses are never slowed. A failure that makes the
// address wait gives a line on the error alarm (address and user name, never the password) under
// the rate rule of lines caused from outside.
//
// Threads: IRConnect starts listening on the connect task, IRClose stops on the UI thread,
// waiting for the requests under way (a Delay wait ends at once) while it serves their
// synchronous calls. The request road runs on the connection threads: it reads the settings
// under the object's lock and the methods (the object tree) in one synchronous call to the UI
// thread per API request; the last-request snapshot is kept under the lock.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "HttpServer.h"
#include "LoginGuard.h"
#include "MethodClone.h"
#include "SharedCapture.h"
#include "XBaseTagContiner.h"
#include "XLangEvent.h"
#include "GuardedPtr.h"
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

class IXWebAccess;

class TXHTTPServer : public TXBaseTagContiner, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(bool AutoStart READ AutoStart WRITE SetAutoStart)
    Q_PROPERTY(int ServerPort READ ServerPort WRITE SetServerPort)
    Q_PROPERTY(QString HTMLFolder READ HTMLFolder WRITE SetHTMLFolder)
    Q_PROPERTY(QString DownloadFolder READ DownloadFolder WRITE SetDownloadFolder)
    Q_PROPERTY(XDesign::TXAutorizationType AutorizationType READ AutorizationType WRITE SetAutorizationType)
    Q_PROPERTY(QString DefaultUserName READ DefaultUserName WRITE SetDefaultUserName)
    Q_PROPERTY(QString DefaultPassword READ DefaultPassword WRITE SetDefaultPassword)
    Q_PROPERTY(TComponent *UserMenager READ UserMenager WRITE SetUserMenager)
    Q_PROPERTY(uint Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(int CloneNo READ CloneNo WRITE SetCloneNo)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(bool IOInfo READ IOInfo WRITE SetIOInfo)
    Q_PROPERTY(TXLangEvent OnReciveValue READ OnReciveValue WRITE SetOnReciveValue STORED false)
    Q_PROPERTY(double MaxWidth READ MaxWidth WRITE SetMaxWidth)
    Q_PROPERTY(double MaxHeight READ MaxHeight WRITE SetMaxHeight)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    static constexpr const char *Realm = "Dranvel";

    explicit TXHTTPServer(TComponent *AOwner = nullptr);
    ~TXHTTPServer() override;

    bool AutoStart() const { return FAutoStart; }
    void SetAutoStart(bool Value) { FAutoStart = Value; }
    int ServerPort() const { return FServerPort.load(); }
    void SetServerPort(int Value) { FServerPort.store(Value); }
    QString HTMLFolder() const;
    void SetHTMLFolder(const QString &Value);
    QString DownloadFolder() const;
    void SetDownloadFolder(const QString &Value);
    TXAutorizationType AutorizationType() const { return FAutorizationType.load(); }
    void SetAutorizationType(TXAutorizationType Value);
    QString DefaultUserName() const;
    void SetDefaultUserName(const QString &Value);
    QString DefaultPassword() const;
    void SetDefaultPassword(const QString &Value);
    TComponent *UserMenager() const;
    void SetUserMenager(TComponent *Value);
    uint Delay() const { return FDelay.load(); }
    void SetDelay(uint Value) { FDelay.store(Value); }
    int CloneNo() const { return FCloneNo.load(); }
    void SetCloneNo(int Value) { FCloneNo.store(Value); }
    QString Description() const { return FDescription; }
    void SetDescription(const QString &Value) { FDescription = Value; }
    bool IOInfo() const { return FIOInfo; }
    void SetIOInfo(bool Value) { FIOInfo = Value; }
    TXLangEvent OnReciveValue() const { return FOnReciveValue.Get(); }
    void SetOnReciveValue(const TXLangEvent &Value) { FOnReciveValue.Set(Value); }

    // The last request: its command, API method, API command and parameters (one line each).
    Q_INVOKABLE QVariant HttpMethod() const;
    Q_INVOKABLE QVariant ApiMethod() const;
    Q_INVOKABLE QVariant ApiCommand() const;
    Q_INVOKABLE QVariant LastParams() const;
    // Opens the browser at "http://127.0.0.1:<port>" (a pool task).
    Q_INVOKABLE void Browser();

    bool Active() const { return FHttp.Active(); }
    // The port listened on (the one chosen when ServerPort is 0).
    quint16 ListeningPort() const { return FHttp.Port(); }
    // Copies of API methods made and not yet freed.
    int LiveClones() const { return FLiveClones.load(); }
    // The time a begun request may take to arrive, and the time a connection may wait for one.
    void SetRequestTimeout(int Ms) { FHttp.SetRequestTimeout(Ms); }
    void SetIdleTimeout(int Ms) { FHttp.SetIdleTimeout(Ms); }
    // From the next start: the connection limit and the period of the refusal report rule.
    void SetMaxConnections(int Value) { FHttp.SetMaxConnections(Value); }
    void SetReportPeriod(std::chrono::milliseconds Period) { FHttp.SetReportPeriod(Period); }
    int ConnectionCount() const { return FHttp.ConnectionCount(); }
    // The free failures and the delays of the guessing guard (tests shorten them).
    void SetLoginGuard(const TLoginGuard::TSettings &Settings) { FLoginGuard.SetSettings(Settings); }
    // Requests whose log-in check waits now, and the server's threads: for tests.
    int WaitingLogIns() const { return FHttp.WaitingRequests(); }
    int ServerThreads() const { return FHttp.ThreadCount(); }

    // The caption follows the name.
    void SetName(const QString &NewName) override;

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override;
    TPelmarkTypes IDGetDesignType() override;
    QString IDGetShortInfo() override;
    void IDDoAfterNew() override;
    void IDResize() override;
    void IDSetPopUp(float PosX, float PosY) override;
    bool IDClickPropertyButton(const QString &Value) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override;
    void IRConnect() override;
    void IRAfterRun() override { SetVisible(false); }
    void IRClose() override;

protected:
    void AfterPaint() override;

private:
    struct TSettings;
    TSettings Settings() const;
    void HandleRequest(const THttpRequest &Request, THttpResponse &Reply, const TTcpConnectionPtr &Connection);
    void IndexRoad(const THttpRequest &Request, THttpResponse &Reply, const TSettings &S);
    void FileRoad(const THttpRequest &Request, THttpResponse &Reply, const TSettings &S);
    void ApiRoad(const THttpRequest &Request, THttpResponse &Reply, const TTcpConnectionPtr &Connection,
                 const TSettings &S, const QString &Method, const QString &Command);
    bool Authenticated(const THttpRequest &Request, const TSettings &S) const;
    // False when the page test refused: Reply holds the refusal then.
    bool PageAllowed(const THttpRequest &Request, THttpResponse &Reply, const TSettings &S,
                     const QString &FileName) const;
    bool DefaultUserPasses(const THttpRequest &Request, const TSettings &S) const;
    // A request's log-in check may run now, or when (OnAdmit of the web server).
    std::optional<std::chrono::steady_clock::time_point> AdmitLogIn(const THttpRequest &Request);
    void LogInFailed(const THttpRequest &Request);
    void ShowAuthorizationProperties();

    TDesignImplClass *FDsignImplObject;
    bool FAutoStart = true;
    std::atomic<int> FServerPort{90};
    std::atomic<TXAutorizationType> FAutorizationType{TXAutorizationType::atNone};
    std::atomic<uint> FDelay{0};
    std::atomic<int> FCloneNo{0};
    QString FDescription;
    bool FIOInfo = false;
    TXEventField FOnReciveValue;
    mutable std::mutex FLock; // the settings and the snapshot below
    QString FHTMLFolder;
    QString FDownloadFolder;
    QString FDefaultUserName;
    QString FDefaultPassword; // a hash, or empty
    TGuardedPtr<TComponent> FUserMenager;
    QString FLastCommand, FLastApiMethod, FLastApiCommand, FLastParams;
    // A stop ends the Delay waits.
    std::mutex FStopLock;
    std::condition_variable FStopped;
    bool FStopping = false;
    std::atomic<int> FLiveClones{0};
    TLiveClones FRunningClones;
    struct TApiCapture
    {
        std::optional<TMethodClone::TTemplate> Template; // none: no method answers
        QString Name;
    };
    TSharedCapture<TApiCapture> FApiCaptures; // by upper-cased method name
    TLoginGuard FLoginGuard;
    THttpServer FHttp;
};
