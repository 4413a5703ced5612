/*
 * Keeps one database connection and the queries that run on it, and reopens both after a loss.
 * Statements start in TXQuery, which asks its TXDatabase to Reconnect, prepares and finishes the
 * statement under its data lock and runs it between the two without that lock. A reconnect asked
 * for on the UI thread is passed through the shared TDbAttempts to the watch thread, while other
 * threads connect for themselves. The watch uses the database by plain pointer, so it has to be
 * stopped before the connection is reset or the database goes. A TXDbParam that gets a value at
 * run time makes its parent source run again with it.
 */
#include "XDatabase.h"
#include "StopWaits.h"
#include "BaseThread.h"
#include "ConnectionLines.h"
#include "DbConnection.h"
#include "DbDriverMap.h"
#include "DbError.h"
#include "DbRecordSet.h"
#include "DesignerServices.h"
#include "Dispatcher.h"
#include "DrawingHelpers.h"
#include "Exception.h"
#include "GlyphBase.h"
#include "LabelBase.h"
#include "LogChannel.h"
#include "ObjectNaming.h"
#include "PopUpMenuForm.h"
#include "Position.h"
#include "ProgramMode.h"
#include "ReferenceTree.h"
#include "Strings.h"
#include "TextHelpers.h"
#include "Variants.h"
#include "XAlarm.h"
#include "XLedP.h"
#include "GuardedPtr.h"

#include <QScopedValueRollback>
#include <condition_variable>
#include <mutex>


namespace {

void RoundCorners(TXBaseTagContiner *C)
{
    C->SetCorners({TCorner::TopRight, TCorner::BottomLeft, TCorner::BottomRight});
    C->SetXRadius(8);
    C->SetYRadius(8);
}

// Call it only inside a catch block: it reads the exception being handled at that moment.
QString ExceptionMessage()
{
    return ExceptionText(std::current_exception());
}

// Serves both as the watch's period and as the shortest time between two attempts made through
// Reconnect.
constexpr std::chrono::milliseconds kReconnectInterval{2000};
// How long the UI thread waits for a reconnect it handed to the watch.
constexpr std::chrono::milliseconds kHandOverWait{500};

} // namespace

// Reconnects asked for on the UI thread, handed to the database's watch thread.
struct TDbAttempts
{
    std::mutex Lock;
    std::condition_variable Changed;
    bool Watching = false; // a watch thread takes requests
    // Tickets: a request raises Requested, and Done is the highest ticket already answered. With
    // Requested 5 and Done 3 two requests are open, and one connect answers both.
    quint64 Requested = 0;
    quint64 Done = 0;
};

// The database's thread while the run lasts: with AutoConnect a turn every two seconds (reconnect,
// then reopen the AutoOpen queries); and at once a reconnect that the UI thread asks for, so
// that the UI thread never waits for a connect longer than it chooses to.
class TDbWatchThread : public TBaseThread
{
public:
    TDbWatchThread(TXDatabase *Database, bool Periodic, std::shared_ptr<TDbAttempts> Attempts)
        : FDatabase(Database), FPeriodic(Periodic), FAttempts(std::move(Attempts))
    {
    }
    // The wait belongs in this destructor, not in the base's: Execute and TerminatedSet use this
    // class's fields, which are gone by the time a base destructor runs.
    ~TDbWatchThread() override { TerminateAndWait(); }

protected:
    void Execute() override
    {
        auto next = std::chrono::steady_clock::now() + kReconnectInterval;
        while (!Terminated()) {
            quint64 ticket = 0;
            {
                std::unique_lock lock(FAttempts->Lock);
                // Evaluated with the lock held, also after a spurious wake-up, so the wait ends
                // early only for a stop or an unanswered ticket.
                auto woken = [&] { return Terminated() || FAttempts->Requested > FAttempts->Done; };
                if (FPeriodic)
                    FAttempts->Changed.wait_until(lock, next, woken);
                else
                    FAttempts->Changed.wait(lock, woken);
                if (Terminated())
                    break;
                // Takes the newest ticket rather than the next one, so requests that piled up cost
                // a single connect. Zero stays the mark for "no request", since the first ticket
                // is 1.
                if (FAttempts->Requested > FAttempts->Done)
                    ticket = FAttempts->Requested;
            }
            if (ticket) {
                // Runs without the lock, because a connect can take long and HandOver needs the
                // lock to add tickets and to test Done.
                FDatabase->ReconnectHere();
                {
                    std::lock_guard lock(FAttempts->Lock);
                    // Done becomes the ticket read before the connect, not the current Requested.
                    // If ticket 6 arrives while 5 is being served, Done is 5 and the loop turns
                    // again at once for 6.
                    FAttempts->Done = ticket;
                }
                // Wakes the UI thread waiting in HandOver so that it tests Done again; it must
                // follow the update of Done.
                TDispatcher::NotifyWaiters();
            } else if (FPeriodic && std::chrono::steady_clock::now() >= next) {
                FDatabase->WatchConnection();
                // Counted from the end of the turn, so a connect that takes ten seconds is still
                // followed by a full pause and not by a burst of overdue turns.
                next = std::chrono::steady_clock::now() + kReconnectInterval;
            }
        }
    }
    // Without this wake-up a watch that isn't periodic would sleep on, as its wait has no time
    // limit. Taking the lock keeps the notification from falling between the test of the condition
    // and the start of the wait.
    void TerminatedSet() override
    {
        std::lock_guard lock(FAttempts->Lock);
        FAttempts->Changed.notify_all();
    }

private:
    TXDatabase *FDatabase;
    bool FPeriodic;
    std::shared_ptr<TDbAttempts> FAttempts;
};

// ---------------------------------------------------------------------------------------------
// The database

TXDatabase::TXDatabase(TComponent *AOwner)
    : TXDbComunicator(AOwner), FConnectionParams(new TStringList(this)), FTransactionParams(new TStringList(this)),
      FAttempts(std::make_shared<TDbAttempts>()), FConnection(std::make_shared<TDbConnection>()),
      FDsignImplObject(new TDesignImplClass(this))
{
    RoundCorners(this);
    CaptionLabel()->SetVisible(true);
    SetFormatTagClassName(QStringLiteral("TXQuery"));
    FormatButton()->SetVisible(true);
    if (IsDesignerProgram()) {
        WizardButton()->SetVisible(true);
        WizardButton()->OnClick = [this](TControl *) { RunWizard(); };
    } else {
        SetVisible(false);
    }
    // A password can arrive through any edit of the lines, so the check hangs on the list's change
    // event and not on the property's setter.
    FConnectionParams->OnChange = [this](TStringList *) { ProtectPassword(); };
    FDsignImplObject->SetMinSize(QSizeF(240, 44));
    FDsignImplObject->AddFastProperty(QStringLiteral("AutoConnect"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXDatabase::~TXDatabase()
{
    // Has to come first: the watch thread calls methods of this object and walks its queries.
    StopWatch();
    // The queries in it go before its QObject part does (and with it the queries' guarded
    // pointers): they must not call back into a database being destroyed.
    QList<TGuardedPtr<TXQuery>> Queries;
    {
        std::lock_guard lock(FDataLock);
        // The list is emptied under the lock and walked outside it, so no query is called with the
        // lock held. DatabaseGone clears the query's pointer, and the query's destructor then
        // doesn't call RemoveQuery here.
        Queries.swap(FQueries);
    }
    for (const TGuardedPtr<TXQuery> &Q : Queries)
        if (Q)
            Q->DatabaseGone(this);
    delete FDsignImplObject;
}

TStrings *TXDatabase::ConnectionParams() const
{
    return FConnectionParams;
}

void TXDatabase::SetConnectionParams(TStrings *Value)
{
    FConnectionParams->Assign(Value);
}

// Writing a line back changes the list and so can bring the control here again; FProtecting ends
// such a nested call. Only lines that differ are written. ProtectConnectionLines must return at
// least as many lines as it gets, in the same order, because they are compared by index.
void TXDatabase::ProtectPassword()
{
    if (FProtecting)
        return;
    QScopedValueRollback Guard(FProtecting, true);
    const QStringList Lines = FConnectionParams->ToStringList();
    const QStringList Protected = ProtectConnectionLines(Lines);
    for (int i = 0; i < Lines.size(); ++i)
        if (Protected[i] != Lines[i])
            FConnectionParams->Put(i, Protected[i]);
}

void TXDatabase::SetTransactionParams(TStrings *Value)
{
    FTransactionParams->Assign(Value);
}

void TXDatabase::SetConnectParmeters()
{
    const QStringList Lines = ConnectionLinesToOpen(FConnectionParams->ToStringList());
    FConnection->SetParams(Lines);
    if (!FVendorLib.trimmed().isEmpty())
        DoInfo(QStringLiteral(" Vendor Lib=") + FVendorLib);
    DoInfo(QStringLiteral(" Driver=") + DbParamValue(Lines, u"DriverID").trimmed());
}

void TXDatabase::Connect()
{
    ConnectReporting(false);
}

// Opens the connection and turns a failure into a stored text and an alarm instead of an
// exception. An automatic attempt is silent when it fails with the same text as the failure before
// it: texts A, A, B give alarms for A and B only. A success clears the remembered text, so A is
// reported again after it. With Automatic false each failure is reported.
void TXDatabase::ConnectReporting(bool Automatic)
{
    try {
        FConnection->Open();
        {
            std::lock_guard lock(FErrorLock);
            FError.clear();
            FAutoError.clear();
        }
        DoInfo(QStringLiteral(" Active."));
    } catch (const EThreadStopping &) {
        // A request to stop the thread isn't a connection failure: it must neither be stored as an
        // error nor be swallowed, or the thread would go on working.
        throw;
    } catch (const std::exception &) {
        const QString Message = FConnection->ErrorText(ExceptionMessage());
        bool Report = true;
        {
            std::lock_guard lock(FErrorLock);
            FError = Message;
            if (Automatic)
                Report = FAutoError != Message;
            FAutoError = Message;
        }
        if (Report)
            DoError(Message);
    }
}

// Returns whether the connection is open at the end, trying at most once per interval for all
// callers together. After an attempt at 10.0 s a call at 11.5 s returns false without trying, and
// one at 12.0 s tries again.
bool TXDatabase::Reconnect()
{
    if (FConnection->IsOpen())
        return true;
    {
        std::lock_guard lock(FReconnectLock);
        const auto Now = std::chrono::steady_clock::now();
        if (FAttempted && Now - FLastAttempt < kReconnectInterval)
            return false;
        FAttempted = true;
        // Stamped before the connect, under the lock, so that other threads arriving during a slow
        // attempt get false at once and don't start their own.
        FLastAttempt = Now;
    }
    // Covers a call made before IRConnect has handed the parameters to the connection.
    if (FConnection->Params().isEmpty())
        SetConnectParmeters();
    // After the limited wait the connect may still be going on, so false here can mean "not yet".
    // When no watch takes requests, HandOver refuses and the UI thread connects itself below.
    if (TDispatcher::IsUIThread() && HandOver())
        return FConnection->IsOpen();
    ConnectReporting(true);
    return FConnection->IsOpen();
}

// True means only that the watch took the request, not that the connection opened; the caller has
// to test that.
bool TXDatabase::HandOver()
{
    quint64 Ticket;
    {
        // Testing Watching and drawing the ticket under one lock means that no ticket is drawn
        // after StopWatch has cleared the flag.
        std::lock_guard lock(FAttempts->Lock);
        if (!FAttempts->Watching)
            return false;
        Ticket = ++FAttempts->Requested;
        FAttempts->Changed.notify_all();
    }
    TDispatcher::WaitServing(
        [&] {
            std::lock_guard lock(FAttempts->Lock);
            // The second condition releases the wait when the watch is being stopped and will not
            // answer any more. Done may pass the ticket, hence the comparison with >=.
            return FAttempts->Done >= Ticket || !FAttempts->Watching;
        },
        kHandOverWait);
    return true;
}

// Skips the interval test of Reconnect, because the request was already let through it on the UI
// thread; testing again would refuse the attempt just stamped.
void TXDatabase::ReconnectHere()
{
    ConnectReporting(true);
    if (FAutoConnect && FConnection->IsOpen())
        ReopenQueries();
}

// Reconnect is also true for a connection that was open all along, so ReopenQueries is reached on
// each such turn and must itself detect that nothing changed.
void TXDatabase::WatchConnection()
{
    if (Reconnect())
        ReopenQueries();
}

// Acts once per opening of the connection: while OpenCount equals the remembered number it returns
// at once. FReopenedAt needs no lock, since the watch thread uses it while it runs and IRConnect
// sets it only between StopWatch and StartWatch.
void TXDatabase::ReopenQueries()
{
    const quint64 Opened = FConnection->OpenCount();
    if (Opened == FReopenedAt)
        return;
    FReopenedAt = Opened;
    QList<TGuardedPtr<TXQuery>> Queries;
    {
        std::lock_guard lock(FDataLock);
        // A copy is walked because Open runs a statement, and holding the lock that long would
        // block AddQuery and RemoveQuery.
        Queries = FQueries;
    }
    for (const TGuardedPtr<TXQuery> &Q : Queries)
        if (Q && Q->KeepsOpen() && !Q->Active())
            Q->Open();
}

// The watch is started without AutoConnect too; it then only serves requests from the UI thread.
// Watching is set once the thread exists, so until then HandOver refuses and nobody waits for an
// answer that can't come.
void TXDatabase::StartWatch()
{
    FWatch = TBaseThread::CreateRunning<TDbWatchThread>(this, FAutoConnect, FAttempts);
    std::lock_guard lock(FAttempts->Lock);
    FAttempts->Watching = true;
}

// The order matters: clearing Watching first refuses new tickets, the notification then lets a
// waiter in HandOver leave early, and only after that is the thread freed.
void TXDatabase::StopWatch()
{
    {
        std::lock_guard lock(FAttempts->Lock);
        FAttempts->Watching = false;
    }
    TDispatcher::NotifyWaiters();
    TBaseThread::Free(FWatch);
}

void TXDatabase::StrartTransaction()
{
    FConnection->StartTransaction();
}

void TXDatabase::Commit()
{
    FConnection->Commit();
}

void TXDatabase::CommitRetainign()
{
    FConnection->CommitRetaining();
}

void TXDatabase::Rollback()
{
    FConnection->Rollback();
}

void TXDatabase::RollbackRetainign()
{
    FConnection->RollbackRetaining();
}

QString TXDatabase::GetError() const
{
    std::lock_guard lock(FErrorLock);
    return FError;
}

// What is saved is the connection's silent flag, in a single slot: a second SaveCursor before
// RestoreCursor overwrites the first value. CloseCursor sets the flag and OpenCursor clears it.
void TXDatabase::SaveCursor()
{
    FSavedSilent = FConnection->Silent();
}

void TXDatabase::RestoreCursor()
{
    FConnection->SetSilent(FSavedSilent);
}

void TXDatabase::OpenCursor()
{
    FConnection->SetSilent(false);
}

void TXDatabase::CloseCursor()
{
    FConnection->SetSilent(true);
}

void TXDatabase::AddQuery(TXQuery *Query)
{
    std::lock_guard lock(FDataLock);
    if (!FQueries.contains(Query))
        FQueries.append(Query);
}

void TXDatabase::RemoveQuery(TXQuery *Query)
{
    std::lock_guard lock(FDataLock);
    FQueries.removeAll(Query);
}

// Brings the database to a fresh start for a run: watch stopped, queries and connection closed,
// parameters set again, and the watch started last, when the state it shares is ready.
void TXDatabase::IRConnect()
{
    // Disconnecting closes the queries opened before this step.
    QList<TGuardedPtr<TXQuery>> Queries;
    {
        std::lock_guard lock(FDataLock);
        Queries = FQueries;
    }
    StopWatch();
    for (const TGuardedPtr<TXQuery> &Q : Queries)
        if (Q)
            Q->Close();
    FConnection->Close();
    SetConnectParmeters();
    // Nothing is opened here in this case; the first statement connects through Reconnect.
    if (!FAutoConnect) {
        StartWatch();
        return;
    }
    {
        // Counts the connect below as an attempt, so queries that start right after a failure
        // don't repeat it within the interval.
        std::lock_guard lock(FReconnectLock);
        FAttempted = true;
        FLastAttempt = std::chrono::steady_clock::now();
    }
    {
        std::lock_guard lock(FErrorLock);
        // Forgets the last failure of an earlier run; otherwise the same failure would stay silent
        // in this one.
        FAutoError.clear();
    }
    ConnectReporting(true);
    // Marks this opening as handled, so the watch doesn't reopen queries for it; they open in
    // their own IRConnect. If the connect failed, a later success changes the count and the watch
    // opens them.
    FReopenedAt = FConnection->OpenCount();
    StartWatch();
}

void TXDatabase::IRClose()
{
    // The watch is told to stop now; the close phase waits for it (StopWaits.h).
    AwaitThreadStop(this, FWatch);
}

TPelmarkTypes TXDatabase::IDGetDesignType()
{
    TPelmarkTypes Types{TPelmarkType::dtNotParentBound, TPelmarkType::dtDontRotate};
    if (IsCollapsed())
        Types.Include(TPelmarkType::dtDontResize);
    return Types;
}

void TXDatabase::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXDatabase::IDResize()
{
    SetMaxWidth(Width());
    SetMaxHeight(Height());
}

// Compares the end of the name, so a name with a prefix before "VendorLib" matches as well. True
// means the button belongs here, even when the dialog was cancelled and the path is unchanged.
bool TXDatabase::IDClickPropertyButton(const QString &Value)
{
    if (!Value.endsWith(QStringLiteral("VendorLib")))
        return false;
    if (TDesignerServices *Services = DesignerServices()) {
        TTextEditRequest Request;
        Request.Caption = QStringLiteral("Vendor library Path Editor");
        Request.Text = FVendorLib;
        Request.Width = 800;
        Request.Height = 150;
        if (const std::optional<QString> Text = Services->EditText(Request))
            FVendorLib = *Text;
    }
    return true;
}

void TXDatabase::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject)
        ClearRemovedReferences(this, CurrObject);
}

void TXDatabase::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), AlarmError(), this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), AlarmInfo(), this, Value);
    AddReferenceTreeItem(QStringLiteral("ActiveLed"), ActiveLed(), this, Value);
}

void TXDatabase::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    if (!AlarmError())
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXDatabase::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!AlarmInfo())
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}

void TXDatabase::RunWizard()
{
    TDesignerServices *Services = DesignerServices();
    if (!Services)
        return;
    TConnectionEditorRequest Request;
    Request.Database = this;
    Request.Params = FConnectionParams->ToStringList();
    Request.VendorLib = FVendorLib;
    const std::optional<TConnectionEditorResult> Result = Services->ConnectionEditor(Request);
    if (!Result)
        return;
    // Replacing the text fires the list's OnChange, which passes the new lines through
    // ProtectPassword.
    FConnectionParams->SetText(Result->Params.join(u'\n'));
    if (!Result->Table.isEmpty()) {
        TComponent *QueryOwner = Owner() ? Owner() : this;
        auto *Query = new TXQuery(QueryOwner);
        if (IsDesigning())
            Query->SetState(TComponentStateFlag::csDesigning);
        Query->SetName(MakeUniqueObjectName(QueryOwner, QStringLiteral("TXQuery")));
        Query->SetSQL(QStringLiteral("SELECT * FROM ") + Result->Table);
        Query->SetSize(100, 80);
        Query->Position()->SetPoint(QPointF(10, 10));
        // Setting the parent is what ties the new query to this database, through
        // TXQuery::ParentChanged.
        Query->SetParent(this);
    }
}

// ---------------------------------------------------------------------------------------------
// The query

TXQuery::TXQuery(TComponent *AOwner) : TXDbComunicator(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetDataSet(std::make_unique<TDbRecordSet>());
    RoundCorners(this);
    CaptionLabel()->SetVisible(true);
    SetFormatTagClassName(QStringLiteral("TXDbTag,TXDbParam"));
    FormatButton()->SetVisible(true);
    WizardButton()->SetVisible(true);
    WizardButton()->OnClick = [this](TControl *) { RunWizard(); };
    AddTagButton()->SetVisible(true);
    AddTagButton()->OnClick = [this](TControl *) { AddNewTag(); };
    AddParamButton()->SetVisible(true);
    AddParamButton()->OnClick = [this](TControl *) { AddNewParam(); };
    FDsignImplObject->SetMinSize(QSizeF(240, 44));
    FDsignImplObject->AddFastProperty(QStringLiteral("SQL"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXQuery::~TXQuery()
{
    if (FDatabase)
        FDatabase->RemoveQuery(this);
    delete FDsignImplObject;
}

// The text is kept in the record set alone, so reading it needs the data lock like any other use
// of the set.
QString TXQuery::SQL() const
{
    std::lock_guard lock(FDataLock);
    return DataSet()->Sql();
}

void TXQuery::SetSQL(const QString &Value)
{
    std::lock_guard lock(FDataLock);
    DataSet()->SetSql(Value);
}

// Keeps the pointer and the database's list in step: the query leaves the old list before it
// enters the new one. Null detaches it.
void TXQuery::SetDatabase(TXDatabase *Value)
{
    if (FDatabase == Value)
        return;
    if (FDatabase)
        FDatabase->RemoveQuery(this);
    FDatabase = Value;
    SetDatabaseObject(Value);
    if (Value)
        Value->AddQuery(this);
}

// Called from the database's destructor, which has already emptied its list, so RemoveQuery isn't
// called. A query that has meanwhile moved to another database ignores the call.
void TXQuery::DatabaseGone(TXDatabase *Database)
{
    if (FDatabase != Database)
        return;
    FDatabase = nullptr;
    SetDatabaseObject(nullptr);
}

// Being put into a database selects it; being moved to some other parent, or to none, leaves the
// current database as it is.
void TXQuery::ParentChanged()
{
    TXDbComunicator::ParentChanged();
    if (auto *Db = qobject_cast<TXDatabase *>(Parent()))
        SetDatabase(Db);
}

// Needs a database, which Open and ExecSQL check before. If Reconnect refuses because the last
// attempt is too recent, the text of that attempt is thrown again, so the caller sees the real
// cause.
void TXQuery::EnsureConnected()
{
    // a transaction a loss ended refuses the statement with its own text
    if (FDatabase->Reconnect() || FDatabase->Connection()->TransactionLost())
        return;
    const QString Error = FDatabase->GetError();
    throw EDatabaseError(Error.isEmpty() ? QStringLiteral("The connection is not open.") : Error);
}

void TXQuery::EnsureConnection()
{
    // a failure shows in the statement that follows
    if (TXDatabase *Db = FDatabase)
        Db->Reconnect();
}

// Clearing the mark first keeps the watch from reopening a query that was closed on purpose.
void TXQuery::Close()
{
    FKeepOpen = false;
    TXDbComunicator::Close();
}

// Without a database this gives an empty value and no alarm, whereas ExecSQL reports the lack.
QVariant TXQuery::Open()
{
    if (!FDatabase)
        return QVariant();
    return RunStatement(false);
}

QVariant TXQuery::ExecSQL()
{
    if (!FDatabase) {
        DoError(QStringLiteral("No Database."));
        return QStringLiteral("No Database.");
    }
    return RunStatement(true);
}

// Returns "OK" or the error text, which also goes to the alarm; of the exceptions derived from
// std::exception only a thread stop gets out. The statement is built under the lock, run without
// it and its result taken over under the lock again, so readers of the current rows aren't held up
// by a slow server.
QVariant TXQuery::RunStatement(bool Execute)
{
    QVariant Answer = QStringLiteral("OK");
    try {
        EnsureConnected();
        // the statement runs without the lock (see XDbComunicator.h)
        TDbRecordSet::TPendingStatement Statement;
        {
            std::lock_guard lock(FDataLock);
            DataSet()->SetConnection(FDatabase->Connection());
            DataSet()->SetFetchLimit(MaxAffectRecords());
            DataSet()->SetGenerator(FGeneratorName, FGeneratorFieldName);
            Statement = DataSet()->BeginStatement(Execute);
        }
        TDbRecordSet::Run(Statement);
        {
            std::lock_guard lock(FDataLock);
            DataSet()->FinishStatement(std::move(Statement));
        }
        RunOnChange();
    } catch (const EThreadStopping &) {
        throw;
    } catch (const std::exception &) {
        const QString Message = FDatabase->Connection()->ErrorText(ExceptionMessage());
        DoError(Message);
        Answer = Message;
    }
    return Answer;
}

QVariant TXQuery::RecordsAffected()
{
    std::lock_guard lock(FDataLock);
    return qint64(DataSet()->RowsAffected());
}

// Puts one parameter's value into the statement and runs it again as Open does. The result of
// Reconnect is ignored, since a missing connection shows as the statement's own failure.
// Connection, fetch limit and generator aren't set here: the record set uses what IRInitialize or
// the last RunStatement gave it.
void TXQuery::ToDbParams(TXDbParam *Param)
{
    if (TXDatabase *Db = FDatabase)
        Db->Reconnect();
    try {
        TDbRecordSet::TPendingStatement Statement;
        {
            std::lock_guard lock(FDataLock);
            DataSet()->Close();
            DataSet()->Params().SetValue(Param->ParamName(), DbText(Param->Value()));
            Statement = DataSet()->BeginStatement(false);
        }
        TDbRecordSet::Run(Statement);
        {
            std::lock_guard lock(FDataLock);
            DataSet()->FinishStatement(std::move(Statement));
        }
        RunOnChange();
    } catch (const EThreadStopping &) {
        throw;
    } catch (const std::exception &) {
        // The database can be null here, unlike in RunStatement, and the plain exception text is
        // then used.
        DoError(FDatabase ? FDatabase->Connection()->ErrorText(ExceptionMessage()) : ExceptionMessage());
    }
}

// Finds the parameter without regard to case, so "id" sets "ID", and stops at the first match. An
// empty value leaves the present one, such as a default, in place, and an unknown name is ignored.
// The statement isn't run.
void TXQuery::SetRequestParam(const QString &Name, const QString &Value)
{
    std::lock_guard lock(FDataLock);
    TDbParams &Params = DataSet()->Params();
    for (int i = 0; i < Params.Count(); ++i)
        if (Params.At(i).Name.toUpper() == Name.toUpper()) {
            if (!Value.isEmpty())
                Params.SetValue(Params.At(i).Name, Value);
            return;
        }
}

void TXQuery::IRInitialize()
{
    if (!FDatabase)
        return;
    SetDatabaseObject(FDatabase);
    std::lock_guard lock(FDataLock);
    DataSet()->SetConnection(FDatabase->Connection());
    DataSet()->SetGenerator(FGeneratorName, FGeneratorFieldName);
    // The tags are collected anew on each start, in child order; without clearing, a second run
    // would add them twice.
    ClearTags();
    for (TFmxObject *Child : ChildList()) {
        if (auto *Tag = qobject_cast<TXDbTag *>(Child))
            CollectTag(Tag);
        else if (auto *Param = qobject_cast<TXDbParam *>(Child))
            if (DataSet()->Params().Contains(Param->ParamName()))
                DataSet()->Params().SetValue(Param->ParamName(), Param->DefaultValue());
    }
}

void TXQuery::IRConnect()
{
    // Set before the first Open, so that a query whose opening fails now is still opened by the
    // watch after a later reconnect.
    FKeepOpen = FAutoOpen;
    if (!FAutoOpen)
        return;
    if (!FDatabase) {
        DoError(QStringLiteral("No Database."));
        return;
    }
    Open();
}

TPelmarkTypes TXQuery::IDGetDesignType()
{
    TPelmarkTypes Types{TPelmarkType::dtNotParentBound, TPelmarkType::dtDontRotate};
    if (IsCollapsed())
        Types.Include(TPelmarkType::dtDontResize);
    return Types;
}

void TXQuery::IDSetPopUp(float PosX, float PosY)
{
    // Tags and parameters come from the query's own buttons; the menu adds what they do not.
    ShowClassesPopUp(this, PosX, PosY, {QStringLiteral("TXEventCommad"), QStringLiteral("TXLabel")});
}

void TXQuery::IDResize()
{
    SetMaxWidth(Width());
    SetMaxHeight(Height());
}

bool TXQuery::IDClickPropertyButton(const QString &Value)
{
    if (Value != u"SQL")
        return false;
    if (TDesignerServices *Services = DesignerServices()) {
        TTextEditRequest Request;
        Request.Caption = QStringLiteral("SQL  Editor");
        Request.Text = SQL();
        Request.SyntaxIndex = 1;
        if (const std::optional<QString> Text = Services->EditText(Request))
            SetSQL(*Text);
    }
    return true;
}

void TXQuery::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (NType != TXNotificationType::ntBeforeOtherDelete || !CurrObject)
        return;
    ClearRemovedReferences(this, CurrObject);
    // A separate step, because the query also has to leave the database's list, which SetDatabase
    // does.
    if (CurrObject == FDatabase)
        SetDatabase(nullptr);
}

void TXQuery::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), AlarmError(), this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), AlarmInfo(), this, Value);
    AddReferenceTreeItem(QStringLiteral("ActiveLed"), ActiveLed(), this, Value);
    AddReferenceTreeItem(QStringLiteral("Database"), FDatabase, this, Value);
}

void TXQuery::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    if (!AlarmError())
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXQuery::AddNewTag()
{
    NewContainerChild<TXDbTag>(this);
}

void TXQuery::AddNewParam()
{
    NewContainerChild<TXDbParam>(this);
}

void TXQuery::RunWizard()
{
    TDesignerServices *Services = DesignerServices();
    if (!Services)
        return;
    TQueryBuilderRequest Request;
    Request.Query = this;
    Request.Sql = SQL();
    if (const std::optional<QString> Sql = Services->QueryBuilder(Request))
        SetSQL(*Sql);
}

// ---------------------------------------------------------------------------------------------
// The query parameter

TXDbParam::TXDbParam(TComponent *AOwner) : TXTagBase(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetSize(20, 20);
    SetTabStop(false);
    SetHitTest(true);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->IRSetIcon(this);
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXDbParam::~TXDbParam()
{
    delete FDsignImplObject;
}

QVariant TXDbParam::Value() const
{
    std::lock_guard lock(FValueLock);
    return FValue;
}

// The lock covers only the store: the source reads the value back through Value, which takes the
// same lock. While designing or loading nothing is run. Otherwise the source runs first and the
// linked objects follow, so they find its new rows.
void TXDbParam::SetValue(const QVariant &Value)
{
    {
        std::lock_guard lock(FValueLock);
        FValue = Value;
    }
    if (IsDesigning() || IsLoading())
        return;
    if (auto *Source = qobject_cast<TXDbComunicator *>(Parent()))
        Source->ToDbParams(this);
    FDsignImplObject->AllLinkValueRun(this);
}

void TXDbParam::SetParamName(const QString &Value)
{
    FParamName = Value;
    // A loaded parameter keeps the hint its text stored (the one set when the name was typed).
    if (IsDesigning() && !IsLoading())
        SetHint(Name() + u'\r' + Value);
}

// The value input is offered unless the object holding the parameter's parent is a server, in
// which case the early return leaves it out.
TPelmarkTypes TXDbParam::IDGetDesignType()
{
    TPelmarkTypes Types{TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate};
    if (TFmxObject *P = Parent())
        if (auto *Host = dynamic_cast<IDesignInterface *>(P->Parent()))
            if (Host->IDGetClassType().Contains(TXClassType::ctServer))
                return Types;
    Types.Include(TPelmarkType::dtValueIn);
    return Types;
}

// Quotes the name and doubles the quotes inside it: a"b becomes "a""b".
QString TXDbParam::IDGetShortInfo()
{
    return u'"' + QString(FParamName).replace(u"\""_qs, u"\"\""_qs) + u'"';
}

void TXDbParam::AfterPaint()
{
    TXTagBase::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
