#pragma once
// TDbConnection: one database connection, shared by any number of threads.
//
// Qt's database connections belong to the thread that made them, so each TDbConnection owns one
// worker std::thread that makes, uses and removes its QSqlDatabase. Every call is queued to the
// worker and waited for: on the UI thread with TDispatcher::WaitServing (synchronous calls of
// other threads are served meanwhile, nothing else), elsewhere by blocking; both sides spin for
// about 100 µs first, so a short statement costs no wake-up. Calls run one after another in
// arrival order; the worker never calls the dispatcher. A call made on the UI thread while the
// connection is not silent shows the SQL-wait cursor while it waits past that spin.
//
// Statements take their values only as bound parameters (SqlPlaceholders.h); results are read
// into memory (up to a fetch limit) and the statement is finished before the call returns, so
// no statement stays open on the worker. Statements with values stay prepared on the worker (SQLite,
// PostgreSQL, MariaDB; a bounded number, dropped when the connection is opened or closed again, and when one fails). Close finishes the connection; the destructor closes
// and joins the worker.
//
// Failures throw EDatabaseError with the database's own text (a driver that is missing gives
// "Driver <id> is not available."); the password of the definition never appears in one.
//
// A failure that took the connection with it (the server went away or restarted) leaves it
// closed: IsOpen answers false from then on, and the next Open connects afresh. A transaction
// the connection held is gone with it: until Commit or Rollback ends it, statements are refused
// with "The connection was lost: the transaction was rolled back.", and Commit fails with that
// text, so that none of its rows is taken for kept.
//
// No call waits for a server without end. Connects give up after 5 s (the drivers' time-outs,
// DbDriverMap.h); PostgreSQL and MariaDB are first asked whether they answer at all
// (ServerProbe.h), and a server that takes the connection without a word fails the Open within
// half a second with "The server does not answer.". While a statement of theirs runs longer than
// a quarter of a second, a waiting caller asks the server the same (again after a growing gap
// while it answers): a server that no longer answers within half a second (its processes hang,
// the network went dead) counts as lost: the connection's socket is shut so the worker's call
// returns, the statement fails with EServerSilent ("The server does not answer.": the server may
// still run it when it goes on), and the connection is closed as after any loss, so the calls
// queued behind it fail at once. A slow statement of a server that answers goes on. A statement
// that finds a connect under way waits for it half a second at most, then fails with "The
// connection is not open.". ODBC and Firebird connections have no such watch (their drivers
// give no socket): their statements wait as long as the driver does.
#include "DbField.h"
#include "DbParams.h"

#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QSqlDatabase;

struct TDbResult
{
    bool IsSelect = false;
    std::vector<TDbFieldDef> Fields;
    std::vector<std::vector<QVariant>> Rows;
    bool MoreRows = false;     // the fetch limit cut the result short
    qint64 RowsAffected = -1;  // rows changed by a statement; rows read by a SELECT
    QVariant LastInsertId;     // unassigned when the driver gives none
};

class TDbConnection
{
public:
    TDbConnection();
    ~TDbConnection();
    TDbConnection(const TDbConnection &) = delete;
    TDbConnection &operator=(const TDbConnection &) = delete;

    // The definition (name=value lines, DbDriverMap.h) used by the next Open.
    void SetParams(const QStringList &Lines);
    QStringList Params() const;
    // The definition's DriverID as typed.
    QString DriverId() const;

    void Open();
    void Close();
    bool IsOpen() const;
    // Counts the successful Opens (a reconnect makes it grow).
    quint64 OpenCount() const;

    // Silent: no wait cursor. Off after construction.
    void SetSilent(bool Silent);
    bool Silent() const;

    // Runs Sql with its ":NAME" placeholders bound to Params (an unknown or unset name binds
    // NULL) and reads at most FetchLimit rows (0 or less: all).
    TDbResult Execute(const QString &Sql, const TDbParams &Params = {}, int FetchLimit = 0);
    // Runs a statement that already holds "?" placeholders, bound in order to Values.
    TDbResult ExecutePositional(const QString &Sql, const QVariantList &Values, int FetchLimit = 0);

    // The user's own tables (no views, no system tables).
    QStringList Tables();
    // The columns of the table's primary index, in index order (empty when it has none).
    QStringList PrimaryIndex(const QString &Table);
    // The table's column names as the database stores them.
    QStringList Columns(const QString &Table);
    // Name quoted as a field or table name by the driver (a name holding a quote character is
    // quoted in the standard way, the quote doubled).
    QString QuoteIdentifier(const QString &Name, bool Table = false);
    // The Qt driver's name (QSQLITE, QPSQL...), empty before the first Open.
    QString QtDriver() const;

    // Transactions. The retaining forms commit or roll back, then begin again.
    void StartTransaction();
    void Commit();
    void Rollback();
    void CommitRetaining();
    void RollbackRetaining();
    bool InTransaction() const;
    // A loss ended the transaction; Commit or Rollback has not been called since.
    bool TransactionLost() const;

    // Runs a statement that must touch exactly Expected rows, inside a transaction of its own (or
    // a savepoint within the caller's transaction, where the driver has them); when it touches
    // another number of rows its changes are undone. The result tells how many it touched.
    TDbResult ExecuteGuarded(const QString &Sql, const QVariantList &Values, qint64 Expected);
    // The next value of a sequence: PostgreSQL's nextval with the name bound, Firebird's NEXT
    // VALUE FOR with the name quoted (a plain name in capitals, as Firebird stores it).
    QVariant NextSequenceValue(const QString &Name);

    // Runs Fn on the worker with the open connection, as one call: nothing of another thread
    // runs between its statements. Fn's exception reaches the caller.
    void Run(const std::function<void(QSqlDatabase &Database)> &Fn);

    // What Make gives for Key, made once per connection and kept (a bounded number of keys) until
    // the connection is opened or closed again: descriptions read from the catalogue. A null
    // answer is not kept.
    std::shared_ptr<const void> Remembered(const QString &Key, const std::function<std::shared_ptr<const void>()> &Make);

    // The error text a failed QSqlQuery or QSqlDatabase gives, without the password.
    QString ErrorText(const QString &Text) const;

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> d;
};
