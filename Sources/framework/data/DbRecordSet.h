#pragma once
// TDbRecordSet: rows in memory with a cursor, read from a statement or made as a table of its
// own (without a database).
//
// Cursor: First, Next, Prior, Last, a 1-based record number (0 when empty), GoToRecord; Eof
// holds after Next on the last record, after Last, and when the set is empty; Bof after First,
// after Prior on the first record, and when empty.
//
// States: browse, edit and insert, with a modified flag. SetValue needs edit or insert (Edit on
// an empty set appends); Append adds an empty record at the end and makes it current; Post
// keeps the changes, Cancel drops them (an appended record goes); Delete removes the current
// record. Moving to another record, or Locate, first posts a modified record (an unmodified one
// is cancelled). A value written to a field takes the field's type (DbField.h).
//
// Write-back: rows read by a plain SELECT from one table are written back when posted or
// deleted: UPDATE of the changed columns, INSERT of the assigned ones, DELETE; the row is found
// by the table's primary index when the result holds all of its columns, else by all original
// values (NULL compared as NULL; long texts left out, and binary data except on SQLite,
// PostgreSQL and MariaDB, which compare it). Values are bound, column names quoted by
// the driver. A statement that does not touch exactly one row raises "Post affected <n> rows
// instead of 1." (or "Delete affected ..."), leaving the record set as it was (the edit stays
// open); one that matched by all values and touched several is undone first (in a transaction or
// savepoint of its own). An insert, or a statement by the whole primary key, touches at most one
// row and runs as it is. The table's description is read once per connection. Rows of any other statement raise "The result is not updatable." when
// changed. A write-back that fails leaves its record pending, to be written by the next move,
// unless its transaction went with the connection or the server may have run it (FailWrite). On insert, a sequence named by SetGenerator fills the auto-increment field first;
// without one the database's last insert id fills it afterwards.
//
// A clone cursor (CloneCursor) reads the same rows with a cursor of its own; a switchable row
// filter hides rows from the cursor. Rows go to a JSON array and back (RecordsToJson,
// AppendJsonRecords): members in field order, NULL as null, numbers and Booleans as such, dates
// and times in ISO 8601, binary data in Base64.
//
// Statements in steps: an owner that guards the record set with a lock of its own need not hold it
// while the database works (and a thread waiting there serves other threads' calls meanwhile).
// Begin... takes what the statement needs under the lock, Run works on the connection without
// it, Finish... applies the outcome under it again. Finish leaves the record set alone where it
// changed in between (a write-back whose record another thread moved away from is kept in the
// database only). Open, ExecSql, Post and Delete run the steps in a row.
//
// Failures raise EDatabaseError: "Field <name> not found", "The record set is not open.",
// "The record set is not in edit or insert state.", "The record set is empty.", and the
// database's texts. A record set is used by one thread at a time (its owner's lock); its
// connection may be shared.
#include "DbConnection.h"
#include "DbField.h"
#include "DbParams.h"
#include "Json.h"

#include <functional>
#include <memory>
#include <optional>

enum class TDbState { dsInactive, dsBrowse, dsEdit, dsInsert };

class TDbRecordSet
{
public:
    TDbRecordSet();
    explicit TDbRecordSet(std::shared_ptr<TDbConnection> Connection);
    ~TDbRecordSet();
    TDbRecordSet(const TDbRecordSet &) = delete;
    TDbRecordSet &operator=(const TDbRecordSet &) = delete;

    // The statement (with a connection).
    void SetConnection(std::shared_ptr<TDbConnection> Connection);
    const std::shared_ptr<TDbConnection> &Connection() const { return m_connection; }
    // The parameter list becomes the statement's names; values of names that stay are kept.
    void SetSql(const QString &Sql);
    const QString &Sql() const { return m_sql; }
    TDbParams &Params() { return m_params; }
    const TDbParams &Params() const { return m_params; }
    // At most this many rows are read (0: all).
    void SetFetchLimit(int Limit) { m_fetchLimit = Limit; }
    int FetchLimit() const { return m_fetchLimit; }
    // The fetch limit cut the rows of the last Open short: the statement had more.
    bool MoreRows() const;
    // The sequence and the auto-increment field(s), separated by ";" or ",", of inserts.
    void SetGenerator(const QString &SequenceName, const QString &AutoIncFields);

    // Runs the statement and reads its rows; without a connection, opens the table of the
    // field definitions (empty, or with the rows it had). A statement that only writes
    // (SqlMayReturnRows) is not run: "The statement returns no rows.".
    void Open();
    // Runs the statement; when it gives rows, they become the record set's. Answers the rows
    // affected (rows read for a SELECT).
    qint64 ExecSql();
    qint64 RowsAffected() const { return m_rowsAffected; }
    void Close();
    bool Active() const { return m_state != TDbState::dsInactive; }
    // The rows of the last Open can be written back.
    bool Updatable() const;

    // The fields of a table without a database (only while closed).
    void SetFieldDefs(std::vector<TDbFieldDef> Fields);
    // Removes every row (a table without a database).
    void EmptyTable();
    // Replaces every row of a table without a database (each row as many values as fields,
    // already of the fields' types); an open set goes to its first record.
    void ReplaceRows(std::vector<std::vector<QVariant>> Rows);

    int FieldCount() const;
    const TDbFieldDef &FieldDef(int Index) const;
    int FindField(QStringView Name) const; // -1 when there is none
    int FieldIndex(QStringView Name) const; // raises "Field <name> not found"
    QVariant Value(int Field) const;
    QVariant Value(QStringView Field) const;
    void SetValue(int Field, const QVariant &Value);
    void SetValue(QStringView Field, const QVariant &Value);

    bool Eof() const;
    bool Bof() const;
    int RecNo() const;
    int RecordCount() const;
    void First();
    void Next();
    void Prior();
    void Last();
    void GoToRecord(int RecNo);
    // The first record whose field equals Value (texts without case, numbers by value); it
    // becomes current when found.
    bool Locate(QStringView Field, const QVariant &Value);

    struct TWriteBack;
    // A statement that reads or runs the record set's SQL.
    struct TPendingStatement
    {
        std::shared_ptr<TDbConnection> Connection;
        QString Sql;
        TDbParams Params;
        int FetchLimit = 0;
        bool Execute = false; // ExecSql, else Open
        TDbResult Result;
        std::shared_ptr<const TWriteBack> WriteBack;
    };
    // The write-back of a post or a delete of the current record.
    struct TPendingWrite
    {
        enum class TKind { Update, Insert, Delete } Kind = TKind::Update;
        std::shared_ptr<TDbConnection> Connection;
        QString Sql;
        QVariantList Values;
        QString Sequence;      // an insert's key comes from it: Row[AutoInc] and Values[SequenceSlot]
        int SequenceSlot = -1;
        // run where a wrong row count can be undone: only a statement that finds its row by all
        // values may touch more than one
        bool Guarded = true;
        int AutoInc = -1;      // the auto-increment field of an insert, -1 for none
        TFieldType AutoIncType = TFieldType::ftUnknown;
        std::vector<QVariant> Row; // an insert's record as written
        TDbResult Result;
        // the record it was made for
        const void *Store = nullptr;
        int StoreRow = -1;
        TDbState State = TDbState::dsInactive;
    };
    // Raises what Open or ExecSql would raise before running anything.
    TPendingStatement BeginStatement(bool Execute) const;
    static void Run(TPendingStatement &Statement);
    // Open: the rows become the record set's ("The statement returns no rows." for none); ExecSql:
    // the rows affected, and rows when the statement gave some.
    void FinishStatement(TPendingStatement &&Statement);
    // The write-back a Post would make now, or none (nothing to post, or nothing to write back).
    std::optional<TPendingWrite> BeginPost();
    // The write-back a Delete would make now (after dropping an edit), or none.
    std::optional<TPendingWrite> BeginDelete();
    static void Run(TPendingWrite &Write);
    // Raises "Post affected <n> rows instead of 1." (or "Delete ...") and leaves the record as it
    // was; else the record is posted or deleted as Post or Delete would.
    void FinishWrite(TPendingWrite &&Write);
    // After Run(Write) raised Error. A failed write-back stays pending, and the next move writes
    // it again, except where that would write it wrongly: when the transaction it belonged to went
    // with the connection (its rows are gone, a later move would write it on its own), and for an
    // insert the server may have run after all (EServerSilent: again would be twice). Then its
    // record goes back as a Cancel would: an appended record goes, an edit is undone.
    void FailWrite(const TPendingWrite &Write, const std::exception_ptr &Error);

    TDbState State() const { return m_state; }
    bool Modified() const { return m_modified; }
    void Edit();
    void Append();
    void Post();
    void Cancel();
    void Delete();

    // Rows for which Filter answers false are hidden while filtering is on. The filter sees a
    // record's values in field order.
    using TRowFilter = std::function<bool(const std::vector<QVariant> &Values)>;
    void SetFilter(TRowFilter Filter);
    void SetFiltered(bool On);
    bool Filtered() const { return m_filtered; }

    // A second cursor over the same rows (open, on the first record, unfiltered).
    std::unique_ptr<TDbRecordSet> CloneCursor() const;
    // Every record, whatever the filter shows, in the order a clone cursor walks them (each as
    // many values as fields); none while closed.
    void ForEachRecord(const std::function<void(const std::vector<QVariant> &Values)> &Fn) const;

    TJsonValue RecordsToJsonArray() const;
    QString RecordsToJson() const;
    // One record per object of Array, appended and posted; fields take the members of exactly
    // their name. Raises when Array is no array.
    void AppendJsonRecords(const TJsonValue &Array);

private:
    struct TStore;
    void CheckActive() const;
    // The record the write was made for is still the current one, in the same state.
    bool IsCurrent(const TPendingWrite &Write) const;
    void CheckBrowseMode();
    void Sync() const;
    void RebuildView(int KeepRow = -1) const;
    std::vector<QVariant> &CurrentRow();
    const std::vector<QVariant> &CurrentRow() const;
    void Load(TDbResult &&Result, std::shared_ptr<const TWriteBack> WriteBack);
    static std::shared_ptr<const TWriteBack> WriteBackFor(TDbConnection &Connection, const QString &Sql,
                                                          const std::vector<TDbFieldDef> &Fields);
    static std::shared_ptr<const TWriteBack> ReadWriteBack(TDbConnection &Connection, const QString &Table,
                                                           const std::vector<TDbFieldDef> &Fields);
    // The WHERE condition that finds Row in its table (its bound values appended to Values).
    QString RowCondition(const std::vector<QVariant> &Row, QVariantList &Values) const;
    TPendingWrite NewWrite(TPendingWrite::TKind Kind) const;
    TPendingWrite BuildUpdate() const;
    TPendingWrite BuildInsert() const;
    TPendingWrite BuildDelete() const;
    // The local part of a Post or a Delete.
    void PostLocally();
    void DeleteLocally();

    std::shared_ptr<TDbConnection> m_connection;
    QString m_sql;
    TDbParams m_params;
    int m_fetchLimit = 0;
    QString m_sequence;
    QStringList m_autoIncFields;
    qint64 m_rowsAffected = -1;

    std::shared_ptr<TStore> m_store;
    mutable std::vector<int> m_view; // store rows the cursor walks
    mutable quint64 m_generation = 0;
    mutable int m_cur = -1;          // index into m_view
    mutable bool m_eof = true;
    mutable bool m_bof = true;
    TDbState m_state = TDbState::dsInactive;
    bool m_modified = false;
    std::vector<QVariant> m_original; // the record before the edit
    TRowFilter m_filter;
    bool m_filtered = false;
};
