#include "DbConnection.h"
#include "Clipboard.h"
#include "DateUtils.h"
#include "DbDriverMap.h"
#include "DbError.h"
#include "Dispatcher.h"
#include "ServerProbe.h"
#include "SqlPlaceholders.h"
#include "Variants.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTimeZone>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include <libpq-fe.h>
#include <mysql.h>
#include <sys/socket.h>

namespace {

using Clock = std::chrono::steady_clock;

// The watch over a statement (see Watch): how long it may run before the server is asked, how
// long the server has for its answer, and how often it is asked again while it answers.
constexpr auto kFirstLook = std::chrono::milliseconds(250);
constexpr auto kProbeLimit = std::chrono::milliseconds(500);
constexpr auto kProbeGap = std::chrono::milliseconds(1000);
constexpr auto kLongestProbeGap = std::chrono::milliseconds(8000);
// How long a statement waits for a connect that is under way.
constexpr auto kOpenWait = std::chrono::milliseconds(500);

std::atomic<quint64> g_connectionNumber{0};

struct TJob
{
    std::function<void()> Fn;
    std::exception_ptr Error;
    std::atomic<bool> Done{false};
};

// The database's own text when it gives one, else the driver's.
QString SqlErrorText(const QSqlError &Error)
{
    QString text = Error.databaseText().trimmed();
    if (text.isEmpty())
        text = Error.driverText().trimmed();
    if (text.isEmpty())
        text = Error.text().trimmed();
    return text;
}

// A value as the drivers bind it: NULL typed as text (every driver takes that), an empty text
// that stays empty (a null QString would bind NULL). A date-time (the run-time's or a QDateTime)
// is its clock time: PostgreSQL and SQLite get it as DbText's text (PostgreSQL's driver would send
// a QDateTime as a moment in UTC, which no moment is for a time the local clock skips; SQLite's
// would add a "T"), the other drivers, which take a date-time's date and time of day, a QDateTime
// in UTC (which has every clock time).
QVariant BindValue(const QVariant &Value, const QString &QtDriver)
{
    if (VarIsClear(Value))
        return QVariant(QMetaType::fromType<QString>());
    if (Value.typeId() == QMetaType::QString) {
        const QString s = Value.toString();
        return s.isNull() ? QVariant(QString(u""_qs)) : Value;
    }
    const bool runTime = Value.typeId() == DateTimeTypeId();
    if (!runTime && Value.typeId() != QMetaType::QDateTime)
        return Value;
    if (QtDriver == u"QPSQL" || QtDriver == u"QSQLITE")
        return DbText(Value);
    return runTime ? DateTimeToWallClock(Value.value<TDateTime>()) : Value;
}

// Firebird's client library installs handlers of SIGTERM and SIGINT when it is first used, even
// by an attach that fails, and so leaves the program deaf to both: an open through it puts the
// dispositions it found back when it is done. Such opens run one at a time, so that one cannot
// take what another's library just installed for the program's own.
class TSignalKeeper
{
public:
    TSignalKeeper() : m_lock(Mutex())
    {
        sigaction(SIGTERM, nullptr, &m_term);
        sigaction(SIGINT, nullptr, &m_int);
    }
    ~TSignalKeeper()
    {
        sigaction(SIGTERM, &m_term, nullptr);
        sigaction(SIGINT, &m_int, nullptr);
    }
    TSignalKeeper(const TSignalKeeper &) = delete;
    TSignalKeeper &operator=(const TSignalKeeper &) = delete;

private:
    static std::mutex &Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    std::lock_guard<std::mutex> m_lock;
    struct sigaction m_term {};
    struct sigaction m_int {};
};

const QString &LostTransactionText()
{
    static const QString text = QStringLiteral("The connection was lost: the transaction was rolled back.");
    return text;
}

// Drivers whose prepared statements stay usable between calls (Firebird's hold a transaction of
// their own, ODBC's depend on the driver behind it).
bool KeepsPrepared(const QString &QtDriver)
{
    return QtDriver == u"QSQLITE" || QtDriver == u"QPSQL" || QtDriver == u"QMYSQL";
}

bool SupportsSavepoints(const QString &QtDriver)
{
    return QtDriver == u"QSQLITE" || QtDriver == u"QPSQL" || QtDriver == u"QMYSQL" || QtDriver == u"QIBASE";
}

// The servers whose silence the connection can notice (ServerProbe.h).
TServerProtocol ProtocolOf(const QString &QtDriver)
{
    if (QtDriver == u"QPSQL")
        return TServerProtocol::PostgreSql;
    if (QtDriver == u"QMYSQL")
        return TServerProtocol::MariaDb;
    return TServerProtocol::None;
}

// The socket an open connection of PostgreSQL or MariaDB talks through; -1 for other drivers.
int ConnectionSocket(const QSqlDatabase &Db)
{
    const QVariant handle = Db.driver()->handle();
    if (!handle.isValid() || !handle.constData())
        return -1;
    // the type names the drivers register are the structures' own or their typedefs
    const char *type = handle.typeName();
    if (qstrcmp(type, "pg_conn*") == 0 || qstrcmp(type, "PGconn*") == 0) {
        PGconn *connection = *static_cast<PGconn *const *>(handle.constData());
        return connection ? PQsocket(connection) : -1;
    }
    if (qstrcmp(type, "st_mysql*") == 0 || qstrcmp(type, "MYSQL*") == 0) {
        MYSQL *connection = *static_cast<MYSQL *const *>(handle.constData());
        return connection ? int(mysql_get_socket(connection)) : -1;
    }
    return -1;
}

// What a call is to the queue: a statement waits for a connect under way only a short while.
enum class TCallKind { Statement, Connect, Other };

} // namespace

struct TDbConnection::TPrivate
{
    // shared between callers and the worker
    mutable std::mutex Mutex;
    std::condition_variable WorkCv;
    std::condition_variable DoneCv;
    std::deque<std::shared_ptr<TJob>> Queue;
    std::atomic<int> Queued{0}; // Queue's length, read without the mutex while spinning
    bool Stopping = false;
    QStringList ParamLines;
    QString Password; // for taking it out of error texts
    QString QtDriver;
    std::atomic<bool> Silent{false};
    std::atomic<bool> Open{false};
    std::atomic<bool> InTransaction{false};
    // A loss ended the caller's transaction: its statements are refused until Commit (which
    // fails saying so) or Rollback ends it.
    std::atomic<bool> TransactionLost{false};
    std::atomic<quint64> Opens{0};
    std::atomic<int> Opening{0}; // connects queued or running
    std::thread Worker;
    std::thread::id WorkerId;

    // The watch over a server that may stop answering, shared by the worker and the waiting
    // callers under SocketLock: the job the worker runs, the open connection's socket and
    // server, and the probe a waiter runs for that job.
    std::mutex SocketLock;
    TServerAddress Server; // invalid: no watch (no connection, or a driver without one)
    int Socket = -1;
    quint64 JobNumber = 0;
    bool Busy = false;
    bool Probing = false;
    Clock::time_point NextProbe{};
    Clock::duration ProbeGap{};
    // A probe found the server silent while a job ran: its socket was shut, the job fails and
    // the connection goes with it.
    std::atomic<bool> Silenced{false};

    // the worker's own
    QString ConnectionName;
    std::optional<QSqlDatabase> Db;
    QHash<QString, QSqlQuery> Prepared;
    // the callers' (under Mutex)
    QHash<QString, std::shared_ptr<const void>> Memo;
    bool DropPending = false; // a failure took the connection: drop it once the job's queries are gone

    TPrivate()
    {
        ConnectionName = QStringLiteral("xs_db_%1").arg(++g_connectionNumber);
        Worker = std::thread([this] { Loop(); });
        std::lock_guard lock(Mutex);
        WorkerId = Worker.get_id();
    }

    void Loop()
    {
        for (;;) {
            std::shared_ptr<TJob> job;
            // A caller that hands the next statement over at once finds the worker awake: waking a
            // sleeping thread costs more than the statement itself.
            SpinUntil([this] { return Queued.load(std::memory_order_acquire) > 0; });
            {
                std::unique_lock lock(Mutex);
                WorkCv.wait(lock, [this] { return Stopping || !Queue.empty(); });
                if (Queue.empty())
                    break;
                job = Queue.front();
                Queue.pop_front();
                Queued.fetch_sub(1, std::memory_order_release);
            }
            {
                std::lock_guard lock(SocketLock);
                ++JobNumber;
                Busy = true;
                Probing = false;
                NextProbe = Clock::now() + kFirstLook;
                ProbeGap = kProbeGap;
            }
            try {
                job->Fn();
            } catch (...) {
                job->Error = std::current_exception();
            }
            {
                std::lock_guard lock(SocketLock);
                Busy = false;
            }
            if (Silenced.load()) {
                DropPending = true;
                if (job->Error)
                    job->Error = std::make_exception_ptr(EServerSilent());
            }
            if (DropPending)
                DropOnWorker();
            {
                std::lock_guard lock(Mutex);
                job->Done.store(true);
            }
            DoneCv.notify_all();
            TDispatcher::NotifyWaiters();
        }
        CloseOnWorker();
    }

    // Spins for a short while until Done answers true.
    template <class F>
    static bool SpinUntil(F &&Done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
        while (!Done()) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    bool OnWorker() const
    {
        std::lock_guard lock(Mutex);
        return std::this_thread::get_id() == WorkerId;
    }

    void Call(std::function<void()> Fn, TCallKind Kind = TCallKind::Statement)
    {
        if (OnWorker()) {
            Fn();
            return;
        }
        if (Kind == TCallKind::Statement)
            WaitForConnect();
        auto job = std::make_shared<TJob>();
        if (Kind == TCallKind::Connect) {
            Opening.fetch_add(1);
            job->Fn = [this, Fn = std::move(Fn)] {
                struct TDone
                {
                    std::atomic<int> &Opening;
                    ~TDone() { Opening.fetch_sub(1); }
                } done{Opening};
                Fn();
            };
        } else {
            job->Fn = std::move(Fn);
        }
        {
            std::lock_guard lock(Mutex);
            Queue.push_back(job);
            Queued.fetch_add(1, std::memory_order_release);
        }
        WorkCv.notify_one();
        // a short statement is done before a thread would have gone to sleep (and before a wait
        // cursor would show)
        if (!SpinUntil([&] { return job->Done.load(std::memory_order_acquire); }))
            Wait(*job);
        if (job->Error)
            std::rethrow_exception(job->Error);
    }

    // A statement does not queue behind a connect that takes long (a server that answers slowly
    // or not at all): it waits a short while, then fails as on a closed connection.
    void WaitForConnect()
    {
        if (Opening.load() == 0)
            return;
        auto connected = [this] { return Opening.load() == 0; };
        bool done;
        if (TDispatcher::IsUIThread()) {
            // The worker notifies the waiters after every job, a connect's included.
            done = TDispatcher::WaitServing(TDispatcher::TWaitWake::Notified, connected,
                                            std::chrono::duration_cast<std::chrono::milliseconds>(kOpenWait));
        } else {
            std::unique_lock lock(Mutex);
            done = DoneCv.wait_for(lock, kOpenWait, connected);
        }
        if (!done)
            throw EDatabaseError(QStringLiteral("The connection is not open."));
    }

    // The caller's wait for its job, watching the server meanwhile.
    void Wait(TJob &Job)
    {
        std::optional<TServerProbe> probe;
        quint64 probed = 0;
        auto done = [&Job] { return Job.Done.load(std::memory_order_acquire); };
        if (TDispatcher::IsUIThread()) {
            std::optional<TCursorScope> cursor;
            if (!Silent.load() && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
                cursor.emplace(crSQLWait);
            // Woken by the worker's notification when the job is done, and at the times the
            // watch asks for; in between it serves the synchronous calls only.
            for (;;) {
                const Clock::time_point next = Watch(probe, probed);
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
                if (TDispatcher::WaitServing(TDispatcher::TWaitWake::Notified, done,
                                             std::max(left, std::chrono::milliseconds(0))))
                    break;
            }
        } else {
            for (;;) {
                const Clock::time_point next = Watch(probe, probed);
                std::unique_lock lock(Mutex);
                if (DoneCv.wait_until(lock, next, done))
                    break;
            }
        }
        if (probe) {
            std::lock_guard lock(SocketLock);
            if (JobNumber == probed)
                Probing = false;
        }
    }

    // One look of a waiting caller at the job the worker runs. Once the job has run for a short
    // while, the server is asked whether it answers (one waiter asks for every waiter; again after
    // a growing gap while it does). A server that gives no answer in time is silent: the
    // connection's socket is shut, so the job returns at once, and the connection goes with it
    // (its transaction too); the waiters behind it find it closed. A slow statement of a server
    // that answers goes on. Answers when to look again.
    Clock::time_point Watch(std::optional<TServerProbe> &Probe, quint64 &Probed)
    {
        const Clock::time_point now = Clock::now();
        constexpr auto step = std::chrono::milliseconds(10);
        if (Probe) {
            const TServerProbe::TResult result = Probe->Step(std::chrono::milliseconds(0));
            if (result == TServerProbe::TResult::Pending)
                return now + step;
            Probe.reset();
            std::lock_guard lock(SocketLock);
            if (JobNumber != Probed || !Busy)
                return now + step; // the job ended meanwhile
            Probing = false;
            if (result == TServerProbe::TResult::Answered) {
                NextProbe = now + ProbeGap;
                ProbeGap = std::min<Clock::duration>(ProbeGap * 2, kLongestProbeGap);
                return NextProbe;
            }
            if (Socket >= 0 && !Silenced.exchange(true))
                ::shutdown(Socket, SHUT_RDWR);
            return now + step;
        }
        TServerAddress server;
        {
            std::lock_guard lock(SocketLock);
            if (!Busy || Socket < 0 || !Server.Valid() || Silenced.load())
                return now + 5 * step;
            if (Probing)
                return now + 5 * step;
            if (now < NextProbe)
                return NextProbe;
            Probing = true;
            Probed = JobNumber;
            server = Server;
        }
        Probe.emplace(server, kProbeLimit);
        return now;
    }

    QString Scrub(QString Text) const
    {
        QString password;
        {
            std::lock_guard lock(Mutex);
            password = Password;
        }
        if (password.isEmpty())
            return Text;
        if (password.size() >= 4)
            return Text.replace(password, u"****"_qs);
        // A short password is taken out only where it stands as a word of its own.
        qsizetype from = 0;
        while ((from = Text.indexOf(password, from)) >= 0) {
            const qsizetype end = from + password.size();
            const bool before = from > 0 && Text[from - 1].isLetterOrNumber();
            const bool after = end < Text.size() && Text[end].isLetterOrNumber();
            if (!before && !after) {
                Text.replace(from, password.size(), u"****"_qs);
                from += 4;
            } else {
                from = end;
            }
        }
        return Text;
    }

    [[noreturn]] void Fail(const QSqlError &Error) const { throw EDatabaseError(Scrub(SqlErrorText(Error))); }

    // Whether the connection went with a failure: PostgreSQL's driver says so itself; MariaDB
    // names it (server gone, lost during the query, lost before the reply); other drivers are
    // asked with a statement that cannot fail otherwise. SQLite is a file and stays.
    bool ConnectionLost(const QSqlError &Error)
    {
        if (Silenced.load())
            return true;
        if (!Db)
            return false;
        if (!Db->isOpen())
            return true;
        if (QtDriver == u"QPSQL" || QtDriver == u"QSQLITE")
            return false;
        if (QtDriver == u"QMYSQL") {
            const QString code = Error.nativeErrorCode();
            return code == u"2006" || code == u"2013" || code == u"2055";
        }
        QSqlQuery probe(*Db);
        return !probe.exec(QtDriver == u"QIBASE" ? QStringLiteral("SELECT 1 FROM RDB$DATABASE") : QStringLiteral("SELECT 1"));
    }

    // A statement's failure: when the connection went with it, it counts as closed from the end
    // of this call on (the job's queries must be gone before it is removed).
    [[noreturn]] void FailStatement(const QSqlError &Error)
    {
        if (ConnectionLost(Error))
            DropPending = true;
        Fail(Error);
    }

    // A loss: the connection is closed, and a transaction it held is gone with it.
    void DropOnWorker()
    {
        DropPending = false;
        if (InTransaction.load())
            TransactionLost.store(true);
        CloseOnWorker();
    }

    QSqlDatabase &Database()
    {
        if (TransactionLost.load())
            throw EDatabaseError(LostTransactionText());
        if (Db && !Db->isOpen())
            DropPending = true;
        if (!Db || !Db->isOpen())
            throw EDatabaseError(QStringLiteral("The connection is not open."));
        return *Db;
    }

    void CloseOnWorker()
    {
        {
            // no waiter may shut a socket the driver is about to close (and the system to reuse)
            std::lock_guard lock(SocketLock);
            Socket = -1;
            Server = TServerAddress();
        }
        Prepared.clear();
        {
            std::lock_guard lock(Mutex);
            Memo.clear();
        }
        if (Db) {
            if (Db->isOpen())
                Db->close();
            Db.reset();
            QSqlDatabase::removeDatabase(ConnectionName);
        }
        Open.store(false);
        InTransaction.store(false);
        Silenced.store(false);
    }

    void OpenOnWorker()
    {
        QStringList lines;
        {
            std::lock_guard lock(Mutex);
            lines = ParamLines;
        }
        const TDbConnectSettings s = DbConnectSettings(lines);
        {
            std::lock_guard lock(Mutex);
            Password = s.Password;
        }
        if (!QSqlDatabase::isDriverAvailable(s.QtDriver))
            throw EDatabaseError(QStringLiteral("Driver %1 is not available.").arg(s.DriverId));
        CloseOnWorker();
        {
            std::lock_guard lock(Mutex);
            QtDriver = s.QtDriver;
        }
        Db = QSqlDatabase::addDatabase(s.QtDriver, ConnectionName);
        Db->setDatabaseName(s.DatabaseName);
        Db->setHostName(s.HostName);
        Db->setPort(s.Port);
        Db->setUserName(s.UserName);
        Db->setPassword(s.Password);
        Db->setConnectOptions(s.ConnectOptions);
        // A server that takes connections without answering them fails the connect at once
        // rather than after the driver's time-out; one that is down gives the driver's text.
        const TServerAddress server = ResolveServer(ProtocolOf(s.QtDriver), s.HostName, s.Port);
        if (server.Valid() && ProbeServer(server, kProbeLimit) == TServerProbe::TResult::Silent) {
            CloseOnWorker();
            throw EDatabaseError(EServerSilent().Message());
        }
        std::optional<TSignalKeeper> signalKeeper;
        if (s.QtDriver == u"QIBASE")
            signalKeeper.emplace();
        const bool opened = Db->open();
        signalKeeper.reset();
        if (!opened) {
            const QSqlError error = Db->lastError();
            CloseOnWorker();
            Fail(error);
        }
        if (s.QtDriver == u"QPSQL")
            SetSessionZone();
        if (server.Valid()) {
            std::lock_guard lock(SocketLock);
            Socket = ConnectionSocket(*Db);
            Server = server;
        }
        Open.store(true);
        ++Opens;
    }

    // PostgreSQL turns the driver's date-times (sent in UTC) into TIMESTAMP values, and prints
    // TIMESTAMPTZ values, in the session's zone, which is the server's unless it is set: the
    // session takes the runner's zone by name, so that a time stamp keeps its wall-clock time.
    void SetSessionZone()
    {
        const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_+\\-]+(/[A-Za-z0-9_+\\-]+)*$"));
        if (!plain.match(zone).hasMatch())
            return;
        QSqlQuery q(*Db);
        // a zone the server does not know leaves the server's in place
        q.exec(QStringLiteral("SET TIME ZONE '%1'").arg(zone));
    }

    TDbResult ExecuteOnWorker(const QString &Sql, const QVariantList &Values, int FetchLimit)
    {
        QSqlDatabase &db = Database();
        QSqlQuery plain;
        QSqlQuery *query = &plain;
        bool ok;
        if (Values.isEmpty()) {
            plain = QSqlQuery(db);
            plain.setForwardOnly(true);
            ok = plain.exec(Sql);
        } else if (!KeepsPrepared(QtDriver)) {
            plain = QSqlQuery(db);
            plain.setForwardOnly(true);
            if (!plain.prepare(Sql))
                FailStatement(plain.lastError());
            for (const QVariant &v : Values)
                plain.addBindValue(BindValue(v, QtDriver));
            ok = plain.exec();
        } else {
            auto kept = Prepared.find(Sql);
            if (kept == Prepared.end()) {
                if (Prepared.size() >= 64)
                    Prepared.clear();
                QSqlQuery q(db);
                q.setForwardOnly(true);
                if (!q.prepare(Sql))
                    FailStatement(q.lastError());
                kept = Prepared.insert(Sql, q);
            }
            query = &kept.value();
            for (int i = 0; i < Values.size(); ++i)
                query->bindValue(i, BindValue(Values[i], QtDriver));
            ok = query->exec();
            if (!ok) {
                const QSqlError error = query->lastError();
                Prepared.erase(kept);
                FailStatement(error);
            }
        }
        QSqlQuery &q = *query;
        if (!ok)
            FailStatement(q.lastError());
        TDbResult r;
        r.IsSelect = q.isSelect();
        if (r.IsSelect) {
            const QSqlRecord record = q.record();
            const int n = record.count();
            r.Fields.reserve(size_t(n));
            for (int i = 0; i < n; ++i) {
                const QSqlField f = record.field(i);
                TDbFieldDef def;
                def.Name = f.name();
                def.Type = FieldTypeOf(f.metaType());
                def.Size = def.Type == TFieldType::ftString && f.length() > 0 ? f.length() : 0;
                r.Fields.push_back(def);
            }
            while (q.next()) {
                if (FetchLimit > 0 && qsizetype(r.Rows.size()) >= FetchLimit) {
                    r.MoreRows = true;
                    break;
                }
                std::vector<QVariant> row;
                row.reserve(size_t(n));
                for (int i = 0; i < n; ++i) {
                    QVariant v = q.value(i);
                    row.push_back(v.isNull() ? VarNull() : std::move(v));
                }
                r.Rows.push_back(std::move(row));
            }
            if (q.lastError().isValid())
                FailStatement(q.lastError());
            r.RowsAffected = qint64(r.Rows.size());
        } else {
            r.RowsAffected = q.numRowsAffected();
        }
        // Qt's PostgreSQL driver answers with a query of its own (lastval()), which fails, and so
        // aborts the transaction, in a session that has used no sequence; inserts there take
        // their keys from a named sequence instead.
        if (!r.IsSelect && QtDriver != u"QPSQL" && Database().driver()->hasFeature(QSqlDriver::LastInsertId)) {
            const QVariant id = q.lastInsertId();
            if (id.isValid() && !id.isNull())
                r.LastInsertId = id;
        }
        q.finish();
        return r;
    }
};

TDbConnection::TDbConnection() : d(std::make_unique<TPrivate>()) {}

TDbConnection::~TDbConnection()
{
    {
        std::lock_guard lock(d->Mutex);
        d->Stopping = true;
    }
    d->WorkCv.notify_one();
    d->Worker.join();
}

void TDbConnection::SetParams(const QStringList &Lines)
{
    std::lock_guard lock(d->Mutex);
    d->ParamLines = Lines;
}

QStringList TDbConnection::Params() const
{
    std::lock_guard lock(d->Mutex);
    return d->ParamLines;
}

QString TDbConnection::DriverId() const
{
    return DbParamValue(Params(), u"DriverID").trimmed();
}

QString TDbConnection::QtDriver() const
{
    std::lock_guard lock(d->Mutex);
    return d->QtDriver;
}

void TDbConnection::Open()
{
    d->Call([this] { d->OpenOnWorker(); }, TCallKind::Connect);
}

void TDbConnection::Close()
{
    d->Call(
        [this] {
            d->TransactionLost.store(false);
            d->CloseOnWorker();
        },
        TCallKind::Other);
}

bool TDbConnection::IsOpen() const
{
    return d->Open.load();
}

void TDbConnection::SetSilent(bool Silent)
{
    d->Silent.store(Silent);
}

bool TDbConnection::Silent() const
{
    return d->Silent.load();
}

TDbResult TDbConnection::Execute(const QString &Sql, const TDbParams &Params, int FetchLimit)
{
    const TSqlStatement statement = ScanSqlPlaceholders(Sql);
    QVariantList values;
    values.reserve(statement.Occurrences.size());
    for (const QString &name : statement.Occurrences)
        values << Params.Value(name);
    return ExecutePositional(statement.Sql, values, FetchLimit);
}

TDbResult TDbConnection::ExecutePositional(const QString &Sql, const QVariantList &Values, int FetchLimit)
{
    TDbResult r;
    d->Call([&] { r = d->ExecuteOnWorker(Sql, Values, FetchLimit); });
    return r;
}

QStringList TDbConnection::Tables()
{
    QStringList tables;
    d->Call(
        [&] {
            const QStringList all = d->Database().tables(QSql::Tables);
            for (const QString &t : all)
                if (!t.startsWith(u"sqlite_", Qt::CaseInsensitive) && !t.startsWith(u"RDB$", Qt::CaseInsensitive)
                    && !t.startsWith(u"MON$", Qt::CaseInsensitive))
                    tables << t;
        });
    return tables;
}

QStringList TDbConnection::PrimaryIndex(const QString &Table)
{
    QStringList names;
    d->Call(
        [&] {
            const QSqlIndex index = d->Database().primaryIndex(Table);
            for (int i = 0; i < index.count(); ++i)
                names << index.fieldName(i);
        });
    return names;
}

QStringList TDbConnection::Columns(const QString &Table)
{
    QStringList names;
    d->Call(
        [&] {
            const QSqlRecord record = d->Database().record(Table);
            for (int i = 0; i < record.count(); ++i)
                names << record.fieldName(i);
        });
    return names;
}

QString TDbConnection::QuoteIdentifier(const QString &Name, bool Table)
{
    QString quoted;
    d->Call(
        [&] {
            const QSqlDriver *driver = d->Database().driver();
            const QChar quote = d->QtDriver == u"QMYSQL" ? u'`' : u'"';
            if (Name.contains(u'"') || Name.contains(u'`'))
                quoted = quote + QString(Name).replace(quote, QString(2, quote)) + quote;
            else
                quoted = driver->escapeIdentifier(Name, Table ? QSqlDriver::TableName : QSqlDriver::FieldName);
        });
    return quoted;
}

void TDbConnection::StartTransaction()
{
    d->Call(
        [this] {
            if (d->TransactionLost.exchange(false))
                throw EDatabaseError(LostTransactionText());
            if (d->InTransaction.load())
                throw EDatabaseError(QStringLiteral("A transaction is already active."));
            QSqlDatabase &db = d->Database();
            if (!db.transaction())
                d->FailStatement(db.lastError());
            d->InTransaction.store(true);
        });
}

void TDbConnection::Commit()
{
    d->Call(
        [this] {
            if (d->TransactionLost.exchange(false))
                throw EDatabaseError(LostTransactionText());
            if (!d->InTransaction.load())
                return;
            QSqlDatabase &db = d->Database();
            if (!db.commit())
                d->FailStatement(db.lastError());
            d->InTransaction.store(false);
        });
}

void TDbConnection::Rollback()
{
    d->Call(
        [this] {
            // the server already rolled back a transaction that a loss ended
            if (d->TransactionLost.exchange(false) || !d->InTransaction.load())
                return;
            QSqlDatabase &db = d->Database();
            d->InTransaction.store(false);
            if (!db.rollback())
                d->FailStatement(db.lastError());
        });
}

void TDbConnection::CommitRetaining()
{
    d->Call(
        [this] {
            Commit();
            StartTransaction();
        });
}

void TDbConnection::RollbackRetaining()
{
    d->Call(
        [this] {
            Rollback();
            StartTransaction();
        });
}

bool TDbConnection::InTransaction() const
{
    return d->InTransaction.load();
}

bool TDbConnection::TransactionLost() const
{
    return d->TransactionLost.load();
}

quint64 TDbConnection::OpenCount() const
{
    return d->Opens.load();
}

void TDbConnection::Run(const std::function<void(QSqlDatabase &Database)> &Fn)
{
    d->Call([&] { Fn(d->Database()); });
}

std::shared_ptr<const void> TDbConnection::Remembered(const QString &Key,
                                                    const std::function<std::shared_ptr<const void>()> &Make)
{
    {
        std::lock_guard lock(d->Mutex);
        if (const auto found = d->Memo.constFind(Key); found != d->Memo.cend())
            return found.value();
    }
    std::shared_ptr<const void> made = Make();
    if (made) {
        std::lock_guard lock(d->Mutex);
        if (d->Memo.size() >= 256)
            d->Memo.clear();
        d->Memo.insert(Key, made);
    }
    return made;
}

QString TDbConnection::ErrorText(const QString &Text) const
{
    return d->Scrub(Text);
}

TDbResult TDbConnection::ExecuteGuarded(const QString &Sql, const QVariantList &Values, qint64 Expected)
{
    TDbResult r;
    d->Call(
        [&] {
            QSqlDatabase &db = d->Database();
            const QString driver = QtDriver();
            const bool inTransaction = d->InTransaction.load();
            const bool savepoint = inTransaction && SupportsSavepoints(driver);
            const bool own = !inTransaction && db.driver()->hasFeature(QSqlDriver::Transactions);
            auto run = [&](const QString &Statement) {
                QSqlQuery q(db);
                if (!q.exec(Statement))
                    d->FailStatement(q.lastError());
            };
            if (savepoint)
                run(QStringLiteral("SAVEPOINT xs_row"));
            else if (own && !db.transaction())
                d->FailStatement(db.lastError());
            auto undo = [&] {
                if (savepoint) {
                    QSqlQuery q(db);
                    q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT xs_row"));
                    q.exec(QStringLiteral("RELEASE SAVEPOINT xs_row"));
                } else if (own) {
                    db.rollback();
                }
            };
            try {
                r = d->ExecuteOnWorker(Sql, Values, 0);
            } catch (...) {
                if (!d->DropPending)
                    undo();
                throw;
            }
            if (r.RowsAffected != Expected) {
                undo();
                return;
            }
            if (savepoint)
                run(QStringLiteral("RELEASE SAVEPOINT xs_row"));
            else if (own && !db.commit())
                d->FailStatement(db.lastError());
        });
    return r;
}

QVariant TDbConnection::NextSequenceValue(const QString &Name)
{
    const QString driver = QtDriver();
    TDbResult r;
    if (driver == u"QPSQL") {
        r = ExecutePositional(QStringLiteral("SELECT nextval(?)"), {Name});
    } else if (driver == u"QIBASE") {
        // Names typed without quotes are stored in capitals.
        bool plain = !Name.isEmpty() && (Name[0].isLetter() || Name[0] == u'_');
        for (QChar c : Name)
            plain = plain && c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_' || c == u'$');
        const QString quoted = QuoteIdentifier(plain ? Name.toUpper() : Name);
        r = ExecutePositional(QStringLiteral("SELECT NEXT VALUE FOR %1 FROM RDB$DATABASE").arg(quoted), {});
    } else {
        throw EDatabaseError(QStringLiteral("Sequences are not available for driver %1.").arg(DriverId()));
    }
    if (r.Rows.empty() || r.Rows.front().empty())
        throw EDatabaseError(QStringLiteral("Sequence %1 gave no value.").arg(Name));
    return r.Rows.front().front();
}
