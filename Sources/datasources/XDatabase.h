#pragma once
// TXDatabase: one database connection for the queries placed in it or pointing at it. The
// engineer types the connection as name=value lines ("DriverID=SQLite", "Database=@plant.sdb");
// at run start (the connect step) they are handed to the connection and, with AutoConnect, it
// connects. Scripts connect and control the transaction. Failures go to the error alarm as the
// name, ":" and the database's text (never with a password); GetError answers the last failed
// Connect's text.
//
// TXQuery: an SQL statement over a database, its rows in a record set; TXDbTag children show the
// fields of the current row, TXDbParam children feed its ":NAME" parameters (a written parameter
// runs the statement again). Open and ExecSQL answer "OK" or the failure's text, which also goes
// to the error alarm.
//
// The "Password=" line of ConnectionParams is kept, shown and written in the protected credential
// form (Credential.h): a plain password (typed, set by a script, read from an older project file)
// is protected as soon as it arrives, and only the connection sees it in clear.
//
// A lost connection comes back: every statement of the database's queries (open, re-query on a
// parameter, the write-back of a post or delete) first connects a closed connection, at most
// once every two seconds; and while it is down, a database with AutoConnect tries again every two
// seconds on a thread of its own, reports " Active." when it is back and then opens its AutoOpen
// queries that are closed. An automatic attempt reports its failure only when the text differs
// from the previous one; Connect called by a script always reports. Nothing keeps values back
// during an outage: each statement that fails is reported as it fails.
//
// A server that stops answering (DbConnection.h) never holds up the UI thread for more than about
// a second: its statement fails, and the attempts to connect again fail at once with "The server
// does not answer.", reported once (Db:The server does not answer.) until " Active." follows. A
// reconnect that a statement of the UI thread needs runs on the database's own thread; the UI
// thread waits for it half a second at most.
//
// TransactionParams are kept but not applied (the drivers take none); VendorLib keeps its
// information line and loads nothing: client libraries are the system's own.
#include "XDbComunicator.h"

#include "GuardedPtr.h"
#include <chrono>
#include <memory>

class TDbConnection;
struct TDbAttempts;
class TDbWatchThread;
class TStringList;
class TStrings;
class TXQuery;
Q_MOC_INCLUDE("Strings.h")
Q_MOC_INCLUDE("XAlarm.h")
Q_MOC_INCLUDE("XLedP.h")
Q_MOC_INCLUDE("Brush.h")
Q_MOC_INCLUDE("Position.h")

class TXDatabase : public TXDbComunicator, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(TStrings *ConnectionParams READ ConnectionParams WRITE SetConnectionParams)
    Q_PROPERTY(TStrings *TransactionParams READ TransactionParams WRITE SetTransactionParams)
    Q_PROPERTY(bool AutoConnect READ AutoConnect WRITE SetAutoConnect)
    Q_PROPERTY(QString VendorLib READ VendorLib WRITE SetVendorLib)
public:
    explicit TXDatabase(TComponent *AOwner = nullptr);
    ~TXDatabase() override;

    TStrings *ConnectionParams() const;
    void SetConnectionParams(TStrings *Value);
    TStrings *TransactionParams() const { return FTransactionParams; }
    void SetTransactionParams(TStrings *Value);
    bool AutoConnect() const { return FAutoConnect; }
    void SetAutoConnect(bool Value) { FAutoConnect = Value; }
    QString VendorLib() const { return FVendorLib; }
    void SetVendorLib(const QString &Value) { FVendorLib = Value; }

    // The connection, shared by the queries (and reports).
    const std::shared_ptr<TDbConnection> &Connection() const { return FConnection; }

    // Hands the lines to the connection ("Database" through the project path) and reports the
    // driver (and a vendor library).
    void SetConnectParmeters();
    Q_INVOKABLE void Connect();
    Q_INVOKABLE void StrartTransaction();
    Q_INVOKABLE void Commit();
    Q_INVOKABLE void CommitRetainign();
    Q_INVOKABLE void Rollback();
    Q_INVOKABLE void RollbackRetainign();
    Q_INVOKABLE QString GetError() const;
    void SaveCursor();
    void RestoreCursor();
    void OpenCursor();
    void CloseCursor();

    // Queries that work through this database (closed when the connect step disconnects).
    void AddQuery(TXQuery *Query);
    void RemoveQuery(TXQuery *Query);

    // Connects a closed connection unless an automatic attempt was made less than two seconds
    // ago; answers whether the connection is open afterwards. On the UI thread, while the run
    // lasts, the attempt runs on the database's watch thread and the UI thread waits for it half a
    // second at most (serving synchronous calls): a server that is slow to connect, or silent,
    // does not hold it up.
    bool Reconnect();
    // One turn of the AutoConnect watch: reconnect, then open the closed AutoOpen queries once
    // per new connection.
    void WatchConnection();
    // The attempt a Reconnect of the UI thread handed over (on the watch thread).
    void ReconnectHere();

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctSQL}; }
    TPelmarkTypes IDGetDesignType() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDResize() override;
    bool IDClickPropertyButton(const QString &Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override;
    void IRAfterRun() override { SetVisible(false); }
    void IRConnect() override;
    void IRClose() override;

    // The wizard button: the connection editor of the designer.
    void RunWizard();

private:
    // The stored definition keeps its password protected: every change protects a plain one.
    void ProtectPassword();
    // Connects and reports " Active."; a failure is stored and reported (an automatic one only
    // when its text is new).
    void ConnectReporting(bool Automatic);
    // Hands a reconnect to the watch thread and waits for it a short while; false when no watch
    // runs.
    bool HandOver();
    // Opens the closed AutoOpen queries once per new connection.
    void ReopenQueries();
    void StartWatch();
    void StopWatch();

    TStringList *FConnectionParams;
    bool FProtecting = false;
    TStrings *FTransactionParams;
    bool FAutoConnect = false;
    QString FVendorLib;
    bool FSavedSilent = false;
    mutable std::mutex FErrorLock;
    QString FError;
    QString FAutoError; // the last automatic attempt's failure, reported once
    std::mutex FReconnectLock;
    std::chrono::steady_clock::time_point FLastAttempt{};
    bool FAttempted = false;
    quint64 FReopenedAt = 0; // the connection (OpenCount) the AutoOpen queries were reopened for
    std::shared_ptr<TDbAttempts> FAttempts;
    std::unique_ptr<TDbWatchThread> FWatch;
    std::shared_ptr<TDbConnection> FConnection;
    QList<TGuardedPtr<TXQuery>> FQueries;
    TDesignImplClass *FDsignImplObject = nullptr;
};

class TXQuery : public TXDbComunicator, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QString SQL READ SQL WRITE SetSQL)
    Q_PROPERTY(QString GeneratorName READ GeneratorName WRITE SetGeneratorName)
    Q_PROPERTY(QString GeneratorFieldName READ GeneratorFieldName WRITE SetGeneratorFieldName)
    Q_PROPERTY(bool AutoOpen READ AutoOpen WRITE SetAutoOpen)
    Q_PROPERTY(TXDatabase *Database READ Database WRITE SetDatabase)
    Q_PROPERTY(int MaxAffectRecords READ MaxAffectRecords WRITE SetMaxAffectRecords)
    Q_PROPERTY(TXLangEvent OnChangeRecord READ OnChangeRecord WRITE SetOnChangeRecord STORED false)
    Q_PROPERTY(TXLangEvent OnBeforeAppend READ OnBeforeAppend WRITE SetOnBeforeAppend STORED false)
public:
    explicit TXQuery(TComponent *AOwner = nullptr);
    ~TXQuery() override;

    QString SQL() const;
    void SetSQL(const QString &Value);
    QString GeneratorName() const { return FGeneratorName; }
    void SetGeneratorName(const QString &Value) { FGeneratorName = Value; }
    QString GeneratorFieldName() const { return FGeneratorFieldName; }
    void SetGeneratorFieldName(const QString &Value) { FGeneratorFieldName = Value; }
    bool AutoOpen() const { return FAutoOpen; }
    void SetAutoOpen(bool Value) { FAutoOpen = Value; }
    TXDatabase *Database() const { return FDatabase; }
    void SetDatabase(TXDatabase *Value);
    // The database is being destroyed: forget it without calling it.
    void DatabaseGone(TXDatabase *Database);

    QVariant Open() override;
    QVariant ExecSQL() override;
    void Close() override;
    // An AutoOpen query that no script has closed since the run started: the database's watch
    // opens it again when it is closed after a reconnect.
    bool KeepsOpen() const { return FKeepOpen.load(); }
    Q_INVOKABLE QVariant RecordsAffected();
    void ToDbParams(TXDbParam *Param) override;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctHideChildLinkTo, TXClassType::ctSQL}; }
    TPelmarkTypes IDGetDesignType() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDResize() override;
    bool IDClickPropertyButton(const QString &Value) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRInitialize() override;
    void IRAfterRun() override { SetVisible(false); }
    void IRConnect() override;

    // The design buttons: a new tag, a new parameter, the query builder.
    void AddNewTag();
    void AddNewParam();
    void RunWizard();

protected:
    void SetRequestParam(const QString &Name, const QString &Value) override;
    void ParentChanged() override;

private:
    // Connects a database that is not connected yet; raises its failure.
    void EnsureConnected();
    void EnsureConnection() override;
    // Open or ExecSQL with a database: "OK", or the failure's text (also on the error alarm).
    QVariant RunStatement(bool Execute);

    QString FGeneratorName;
    QString FGeneratorFieldName;
    bool FAutoOpen = false;
    std::atomic<bool> FKeepOpen{false};
    TGuardedPtr<TXDatabase> FDatabase;
    TDesignImplClass *FDsignImplObject = nullptr;
};

class TXDbParam : public TXTagBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(QString ParamName READ ParamName WRITE SetParamName)
    Q_PROPERTY(QString DefaultValue READ DefaultValue WRITE SetDefaultValue)
public:
    explicit TXDbParam(TComponent *AOwner = nullptr);
    ~TXDbParam() override;

    QVariant Value() const;
    // Keeps the value; at run time the parent source runs its statement again with it, then the
    // parameter's links run.
    void SetValue(const QVariant &Value);
    QString ParamName() const { return FParamName; }
    void SetParamName(const QString &Value);
    QString DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(const QString &Value) { FDefaultValue = Value; }

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctTag}; }
    TPelmarkTypes IDGetDesignType() override;
    QString IDGetShortInfo() override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    void AfterPaint() override;

private:
    mutable std::mutex FValueLock;
    QVariant FValue = QString(u""_qs);
    QString FParamName;
    QString FDefaultValue;
    TDesignImplClass *FDsignImplObject = nullptr;
};
