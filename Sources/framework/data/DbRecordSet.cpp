/*
 * Holds rows in a store that several cursors may share, and moves over them by a view, a list of
 * store row indexes that pass the filter. A statement or a write goes through three steps: one
 * that collects what is needed, one that talks to the database using that bundle alone, and one
 * that takes the outcome into the record set. Moving the cursor first posts or cancels a pending
 * edit. Adding or removing rows raises the store's generation, by which other cursors notice that
 * their view is stale. Edits reach the database as generated INSERT, UPDATE and DELETE statements.
 */
#include "DbRecordSet.h"
#include "DbError.h"
#include "FreeMemory.h"
#include "SqlPlaceholders.h"
#include "Variants.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

// What is needed to turn an edited row into SQL. It is shared as const, since record sets with the
// same table and fields may use one instance, so it must not be changed after it is built.
struct TDbRecordSet::TWriteBack
{
    QString Table;                // as the statement wrote it
    std::vector<QString> Columns; // per field: the column quoted, empty when the field is none
    std::vector<int> KeyFields;   // fields holding the primary index; empty: match all values
};

// The rows and what is known about them, shared by a record set and its clones. View, cursor,
// filter and edit state are kept per record set, outside the store.
struct TDbRecordSet::TStore
{
    std::vector<TDbFieldDef> Fields;
    std::vector<std::vector<QVariant>> Rows;
    quint64 Generation = 0;      // counts additions and removals of rows
    bool FromStatement = false;  // the rows came from a statement over a connection
    bool MoreRows = false;       // the fetch limit cut the statement's rows short
    std::shared_ptr<const TWriteBack> WriteBack; // null: not updatable
};

namespace {

[[noreturn]] void Fail(const QString &Text)
{
    throw EDatabaseError(Text);
}

// Decides whether a field belongs in an UPDATE: two clear values count as equal, and a clear value
// differs from a value that is set.
bool SameValue(const QVariant &A, const QVariant &B)
{
    if (VarIsClear(A) || VarIsClear(B))
        return VarIsClear(A) && VarIsClear(B);
    return A == B;
}

bool IsNumericField(TFieldType Type)
{
    switch (Type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftLargeint:
    case TFieldType::ftLongWord:
    case TFieldType::ftFloat:
    case TFieldType::ftBCD: return true;
    default: return false;
    }
}

// Looser than SameValue, for searching: numbers are compared by value when both sides convert, so
// the text "5" finds the number 5; otherwise the texts are compared without case. A clear wanted
// value finds the first clear field.
bool LocateMatch(const QVariant &Field, const QVariant &Wanted, TFieldType Type)
{
    if (VarIsClear(Field) || VarIsClear(Wanted))
        return VarIsClear(Field) && VarIsClear(Wanted);
    if (IsNumericField(Type) || VarIsNumeric(Field) || VarIsNumeric(Wanted)) {
        double a = 0, b = 0;
        if (TryVarToFloat(Field, a) && TryVarToFloat(Wanted, b))
            return a == b;
    }
    return VarToStr(Field).compare(VarToStr(Wanted), Qt::CaseInsensitive) == 0;
}

// A date-time's clock time in ISO 8601, without a zone (a QDateTime of the data layer is its clock
// time, DbField.h).
const QString kJsonDateTime = QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz");

TJsonValue ValueToJson(const QVariant &V)
{
    if (VarIsClear(V))
        return TJsonValue();
    switch (V.typeId()) {
    case QMetaType::Bool: return TJsonValue::Bool(V.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::LongLong: return TJsonValue::Number(V.toLongLong());
    case QMetaType::ULong:
    // Passed on as text because the upper half of the unsigned 64-bit range does not fit the
    // signed number used above.
    case QMetaType::ULongLong: return TJsonValue::NumberText(QString::number(V.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float: return TJsonValue::Number(V.toDouble());
    case QMetaType::QDate: return TJsonValue::String(V.toDate().toString(Qt::ISODate));
    case QMetaType::QTime: return TJsonValue::String(V.toTime().toString(Qt::ISODateWithMs));
    case QMetaType::QDateTime: return TJsonValue::String(V.toDateTime().toString(kJsonDateTime));
    // Binary data has no JSON form of its own; JsonToValue decodes the Base64 again when the field
    // is an ftBlob.
    case QMetaType::QByteArray: return TJsonValue::String(QString::fromLatin1(V.toByteArray().toBase64()));
    default: break;
    }
    // The run-time's own date-time type is compared here because its type id comes from a function
    // call and so cannot be a case label.
    if (V.typeId() == DateTimeTypeId())
        return TJsonValue::String(DateTimeToWallClock(V.value<TDateTime>()).toString(kJsonDateTime));
    return TJsonValue::String(VarToStr(V));
}

// The counterpart of ValueToJson, guided by the type of the receiving field rather than by the
// JSON kind alone. Conversion errors of ConvertToField pass through to the caller.
QVariant JsonToValue(const TJsonValue &J, TFieldType Type)
{
    switch (J.Kind()) {
    case TJsonValue::TKind::Null: return VarNull();
    case TJsonValue::TKind::False:
    case TJsonValue::TKind::True: return ConvertToField(J.AsBool(), Type);
    case TJsonValue::TKind::Number: {
        // A text field takes the number as it is spelled, without a detour through a double that
        // could change its digits.
        if (Type == TFieldType::ftString || Type == TFieldType::ftMemo || Type == TFieldType::ftUnknown)
            return J.Text();
        bool ok = false;
        const qint64 i = J.ToInt64(&ok);
        // Whole numbers go through qint64, which keeps digits a double would lose, such as those
        // of 9007199254740993. Spellings like 1.0 or 1e3, and numbers beyond 64 bits, go through a
        // double.
        if (ok && !J.Text().contains(u'.') && !J.Text().contains(u'e', Qt::CaseInsensitive))
            return ConvertToField(i, Type);
        return ConvertToField(J.ToDouble(), Type);
    }
    case TJsonValue::TKind::String:
        if (Type == TFieldType::ftBlob)
            return QByteArray::fromBase64(J.Text().toLatin1());
        return ConvertToField(J.Text(), Type);
    case TJsonValue::TKind::Array:
    // A nested value is stored as its JSON text.
    case TJsonValue::TKind::Object: return ConvertToField(JsonToString(J), Type);
    }
    return QVariant();
}

} // namespace

// The store exists from construction on, and the other methods dereference m_store without a
// check, so it must not become null.
TDbRecordSet::TDbRecordSet() : m_store(std::make_shared<TStore>()) {}

TDbRecordSet::TDbRecordSet(std::shared_ptr<TDbConnection> Connection) : TDbRecordSet()
{
    m_connection = std::move(Connection);
}

TDbRecordSet::~TDbRecordSet() = default;

void TDbRecordSet::SetConnection(std::shared_ptr<TDbConnection> Connection)
{
    m_connection = std::move(Connection);
}

void TDbRecordSet::SetSql(const QString &Sql)
{
    m_sql = Sql;
    // Parameters that occur in the new text too keep their values; the others are dropped. Rows
    // already open stay as they are until the next Open or ExecSql.
    m_params.SetNames(ScanSqlPlaceholders(Sql).Names);
}

void TDbRecordSet::SetGenerator(const QString &SequenceName, const QString &AutoIncFields)
{
    m_sequence = SequenceName.trimmed();
    m_autoIncFields.clear();
    // Both separators are accepted and blanks dropped: "ID, NR;" gives ID and NR. The order
    // matters, as BuildInsert takes the first name that is a field of the result.
    for (const QString &f : QString(AutoIncFields).replace(u',', u';').split(u';', Qt::SkipEmptyParts))
        if (!f.trimmed().isEmpty())
            m_autoIncFields << f.trimmed();
}

// ---------------------------------------------------------------------------------------------
// Opening

void TDbRecordSet::Open()
{
    // Without a connection this is an in-memory table, whose rows Close leaves in the store;
    // opening only builds a view over them.
    if (!m_connection) {
        if (Active())
            Close();
        m_state = TDbState::dsBrowse;
        RebuildView();
        First();
        return;
    }
    // The old rows stay open while the new statement runs. If Run throws, FinishStatement is not
    // reached and the record set is as it was before.
    TPendingStatement statement = BeginStatement(false);
    Run(statement);
    FinishStatement(std::move(statement));
}

qint64 TDbRecordSet::ExecSql()
{
    TPendingStatement statement = BeginStatement(true);
    Run(statement);
    FinishStatement(std::move(statement));
    return m_rowsAffected;
}

// Copies the connection, text, parameters and limit, so that later changes to the record set do
// not affect a statement already under way.
TDbRecordSet::TPendingStatement TDbRecordSet::BeginStatement(bool Execute) const
{
    if (!m_connection)
        Fail(Execute ? QStringLiteral("No database connection.") : QStringLiteral("The record set has no statement."));
    if (!Execute) {
        if (m_sql.trimmed().isEmpty())
            Fail(QStringLiteral("No SQL statement."));
        // Opening reads rows: a statement that only writes is refused before it runs, so that a
        // re-query on a parameter never changes data.
        if (!SqlMayReturnRows(m_sql))
            Fail(QStringLiteral("The statement returns no rows."));
    }
    TPendingStatement s;
    s.Connection = m_connection;
    s.Sql = m_sql;
    s.Params = m_params;
    s.FetchLimit = m_fetchLimit;
    s.Execute = Execute;
    return s;
}

// Works on Statement alone and touches no member, which allows this slow step to run apart from
// the record set; results are taken over in FinishStatement.
void TDbRecordSet::Run(TPendingStatement &Statement)
{
    Statement.Result = Statement.Connection->Execute(Statement.Sql, Statement.Params, Statement.FetchLimit);
    if (Statement.Result.IsSelect)
        Statement.WriteBack = WriteBackFor(*Statement.Connection, Statement.Sql, Statement.Result.Fields);
}

// An Open that turns out to give no result set ends closed and throws. An ExecSql without one
// leaves open rows open, while one that yields rows replaces them as Open would.
void TDbRecordSet::FinishStatement(TPendingStatement &&Statement)
{
    if (!Statement.Execute && Active())
        Close();
    m_rowsAffected = Statement.Result.RowsAffected;
    if (!Statement.Result.IsSelect) {
        if (!Statement.Execute)
            Fail(QStringLiteral("The statement returns no rows."));
        return;
    }
    if (Active())
        Close();
    Load(std::move(Statement.Result), std::move(Statement.WriteBack));
}

void TDbRecordSet::Load(TDbResult &&Result, std::shared_ptr<const TWriteBack> WriteBack)
{
    // A new store is made instead of refilling the old one, so that clones still reading the old
    // rows keep them.
    auto store = std::make_shared<TStore>();
    store->Fields = std::move(Result.Fields);
    store->Rows = std::move(Result.Rows);
    store->FromStatement = true;
    store->MoreRows = Result.MoreRows;
    store->WriteBack = std::move(WriteBack);
    m_store = std::move(store);
    // The state has to be set before First, which goes through CheckBrowseMode and would throw on
    // an inactive record set.
    m_state = TDbState::dsBrowse;
    m_modified = false;
    RebuildView();
    First();
}

std::shared_ptr<const TDbRecordSet::TWriteBack> TDbRecordSet::WriteBackFor(TDbConnection &Connection, const QString &Sql,
                                                                          const std::vector<TDbFieldDef> &Fields)
{
    const QString table = SqlSingleTable(Sql);
    if (table.isEmpty())
        return nullptr;
    // The key holds the field names in order as well as the table, because a TWriteBack refers to
    // fields by position: the same table selected with other columns needs another one.
    QString key = table;
    for (const TDbFieldDef &f : Fields)
        key += u'\n' + f.Name;
    return std::static_pointer_cast<const TWriteBack>(
        Connection.Remembered(key, [&] { return std::shared_ptr<const void>(ReadWriteBack(Connection, table, Fields)); }));
}

// Matches result fields to table columns by name, without case. Null makes the result read-only;
// that happens when the table has no columns to offer, when no field matches one, or when the
// database reports an error.
std::shared_ptr<const TDbRecordSet::TWriteBack> TDbRecordSet::ReadWriteBack(TDbConnection &Connection, const QString &table,
                                                                            const std::vector<TDbFieldDef> &Fields)
{
    try {
        const QStringList columns = Connection.Columns(table);
        if (columns.isEmpty())
            return nullptr;
        auto wb = std::make_shared<TWriteBack>();
        wb->Table = table;
        std::vector<QString> plain(Fields.size());
        bool any = false;
        for (size_t f = 0; f < Fields.size(); ++f) {
            for (const QString &c : columns)
                if (c.compare(Fields[f].Name, Qt::CaseInsensitive) == 0) {
                    plain[f] = c;
                    wb->Columns.push_back(Connection.QuoteIdentifier(c));
                    any = true;
                    break;
                }
            // Adds an empty entry for a field that is no column, such as a computed one, so that
            // Columns[f] keeps belonging to Fields[f].
            if (wb->Columns.size() < f + 1)
                wb->Columns.emplace_back();
        }
        if (!any)
            return nullptr;
        // The key is used whole or not at all. With a key of A and B and a result holding only A,
        // KeyFields ends empty and rows are matched on all their values, since A alone could hit
        // several rows.
        for (const QString &key : Connection.PrimaryIndex(table)) {
            int found = -1;
            for (size_t f = 0; f < plain.size(); ++f)
                if (!plain[f].isEmpty() && plain[f].compare(key, Qt::CaseInsensitive) == 0)
                    found = int(f);
            if (found < 0) {
                wb->KeyFields.clear(); // the result lacks part of the key
                break;
            }
            wb->KeyFields.push_back(found);
        }
        return wb;
    } catch (const EDatabaseError &) {
        // a table the catalogue does not know: the rows stay read-only
        return nullptr;
    }
}

// Ends the edit state without posting: unlike the cursor moves, it does not call CheckBrowseMode,
// so callers that want pending changes written must call Post first.
void TDbRecordSet::Close()
{
    m_state = TDbState::dsInactive;
    m_modified = false;
    m_original.clear();
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<int>().swap(m_view);
    m_cur = -1;
    m_eof = m_bof = true;
    // The rows of a statement go with it (a table of its own keeps them for the next Open); a
    // large result's memory goes back to the system, not only to the allocator.
    if (m_store->FromStatement && !m_store->Rows.empty()) {
        const size_t rows = m_store->Rows.size();
        // Read before m_store is replaced: a count of 1 means no clone holds these rows, so the
        // assignment below really frees them.
        const bool last = m_store.use_count() == 1;
        // Replaced rather than emptied, because clones may still show the old rows. Fields and
        // write-back data are carried over, so field lookups go on working while closed.
        auto empty = std::make_shared<TStore>();
        empty->Fields = m_store->Fields;
        empty->FromStatement = true;
        empty->WriteBack = m_store->WriteBack;
        m_store = std::move(empty);
        if (last && rows >= 100000)
            ReleaseFreeMemory();
    }
}

bool TDbRecordSet::MoreRows() const
{
    return m_store->MoreRows;
}

bool TDbRecordSet::Updatable() const
{
    return m_store->WriteBack != nullptr;
}

void TDbRecordSet::SetFieldDefs(std::vector<TDbFieldDef> Fields)
{
    if (Active())
        Fail(QStringLiteral("The record set is open."));
    // A fresh store loses the mark of a statement and all rows, and dropping the connection makes
    // the next Open take the in-memory path. Clones keep the former store.
    m_store = std::make_shared<TStore>();
    m_store->Fields = std::move(Fields);
    m_connection.reset();
}

void TDbRecordSet::EmptyTable()
{
    m_store->Rows.clear();
    ++m_store->Generation;
    if (Active()) {
        // Set before First, because CheckBrowseMode would otherwise try to post or cancel an edit
        // of a row that no longer exists.
        m_state = TDbState::dsBrowse;
        m_modified = false;
        RebuildView();
        First();
    }
}

void TDbRecordSet::ReplaceRows(std::vector<std::vector<QVariant>> Rows)
{
    if (m_store->FromStatement)
        Fail(QStringLiteral("The rows of a statement cannot be replaced."));
    // Short rows are filled with unassigned values and long ones cut, as the accessors index a row
    // by field number without checking its length.
    for (std::vector<QVariant> &Row : Rows)
        Row.resize(m_store->Fields.size());
    m_store->Rows = std::move(Rows);
    ++m_store->Generation;
    if (Active()) {
        m_state = TDbState::dsBrowse;
        m_modified = false;
        m_original.clear();
        RebuildView();
        First();
    }
}

// ---------------------------------------------------------------------------------------------
// Fields

int TDbRecordSet::FieldCount() const
{
    return int(m_store->Fields.size());
}

const TDbFieldDef &TDbRecordSet::FieldDef(int Index) const
{
    return m_store->Fields.at(size_t(Index));
}

// Returns -1 for an unknown name. An exact match wins over an earlier field that differs in case:
// with fields "id" and "ID", asking for "ID" gives 1.
int TDbRecordSet::FindField(QStringView Name) const
{
    const QStringView name = Name.trimmed();
    // the name as the field has it first: the comparison without case costs several times more
    for (size_t i = 0; i < m_store->Fields.size(); ++i)
        if (name == m_store->Fields[i].Name)
            return int(i);
    for (size_t i = 0; i < m_store->Fields.size(); ++i)
        if (name.compare(m_store->Fields[i].Name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int TDbRecordSet::FieldIndex(QStringView Name) const
{
    const int i = FindField(Name);
    if (i < 0)
        Fail(QStringLiteral("Field %1 not found").arg(Name));
    return i;
}

void TDbRecordSet::CheckActive() const
{
    if (!Active())
        Fail(QStringLiteral("The record set is not open."));
}

// Needs a current row: m_cur must be a valid index into m_view, which in turn must be in step with
// the store. Callers see to both, by Sync or by the edit state.
std::vector<QVariant> &TDbRecordSet::CurrentRow()
{
    return m_store->Rows[size_t(m_view[size_t(m_cur)])];
}

const std::vector<QVariant> &TDbRecordSet::CurrentRow() const
{
    return m_store->Rows[size_t(m_view[size_t(m_cur)])];
}

QVariant TDbRecordSet::Value(int Field) const
{
    CheckActive();
    Sync();
    if (Field < 0 || Field >= FieldCount())
        Fail(QStringLiteral("Field index %1 out of range").arg(Field));
    // An open record set without records reads as NULL instead of failing.
    if (m_cur < 0)
        return VarNull();
    return CurrentRow()[size_t(Field)];
}

QVariant TDbRecordSet::Value(QStringView Field) const
{
    return Value(FieldIndex(Field));
}

void TDbRecordSet::SetValue(int Field, const QVariant &Value)
{
    CheckActive();
    if (m_state != TDbState::dsEdit && m_state != TDbState::dsInsert)
        Fail(QStringLiteral("The record set is not in edit or insert state."));
    if (Field < 0 || Field >= FieldCount())
        Fail(QStringLiteral("Field index %1 out of range").arg(Field));
    // Converted before it is stored, so a value that does not fit the type throws and leaves both
    // the field and m_modified as they were.
    CurrentRow()[size_t(Field)] = ConvertToField(Value, m_store->Fields[size_t(Field)].Type);
    m_modified = true;
}

void TDbRecordSet::SetValue(QStringView Field, const QVariant &Value)
{
    SetValue(FieldIndex(Field), Value);
}

// ---------------------------------------------------------------------------------------------
// The cursor

void TDbRecordSet::Sync() const
{
    if (m_generation != m_store->Generation)
        RebuildView(m_cur >= 0 && m_cur < int(m_view.size()) ? m_view[size_t(m_cur)] : -1);
}

// Filters the store anew and places the cursor on store row KeepRow if it is still in the view.
// Otherwise the old position is kept as far as possible: position 4 in a view that shrank to 3
// records becomes 2. The begin and end flags are left alone unless the view is empty.
void TDbRecordSet::RebuildView(int KeepRow) const
{
    const int old = m_cur;
    m_view.clear();
    m_view.reserve(m_store->Rows.size());
    for (size_t r = 0; r < m_store->Rows.size(); ++r)
        if (!m_filtered || !m_filter || m_filter(m_store->Rows[r]))
            m_view.push_back(int(r));
    m_generation = m_store->Generation;
    m_cur = -1;
    if (KeepRow >= 0)
        for (size_t i = 0; i < m_view.size(); ++i)
            if (m_view[i] == KeepRow)
                m_cur = int(i);
    if (m_cur < 0 && !m_view.empty())
        m_cur = std::clamp(old, 0, int(m_view.size()) - 1);
    if (m_view.empty())
        m_eof = m_bof = true;
}

bool TDbRecordSet::Eof() const
{
    if (!Active())
        return true;
    Sync();
    // The flag is set by Next when there is no further record, not on reaching the last one, so a
    // loop of Eof and Next also handles the last record.
    return m_eof || m_view.empty();
}

bool TDbRecordSet::Bof() const
{
    if (!Active())
        return true;
    Sync();
    return m_bof || m_view.empty();
}

int TDbRecordSet::RecNo() const
{
    if (!Active())
        return 0;
    Sync();
    return m_cur + 1;
}

int TDbRecordSet::RecordCount() const
{
    if (!Active())
        return 0;
    Sync();
    return int(m_view.size());
}

// Called before the cursor moves or the view changes. An edit with changes is posted, which may
// write to the database and throw; one without is cancelled, so an appended record left untouched
// disappears again.
void TDbRecordSet::CheckBrowseMode()
{
    CheckActive();
    if (m_state == TDbState::dsEdit || m_state == TDbState::dsInsert) {
        if (m_modified)
            Post();
        else
            Cancel();
    }
    Sync();
}

void TDbRecordSet::First()
{
    CheckBrowseMode();
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
}

void TDbRecordSet::Next()
{
    CheckBrowseMode();
    if (m_cur + 1 < int(m_view.size())) {
        ++m_cur;
        m_bof = m_eof = false;
    } else {
        // The cursor stays on the last record and just the flag changes; values can still be read
        // there.
        m_eof = true;
    }
}

void TDbRecordSet::Prior()
{
    CheckBrowseMode();
    if (m_cur > 0) {
        --m_cur;
        m_bof = m_eof = false;
    } else {
        m_bof = true;
    }
}

void TDbRecordSet::Last()
{
    CheckBrowseMode();
    // Gives -1 for an empty view, the mark for no current record.
    m_cur = int(m_view.size()) - 1;
    m_eof = true;
    m_bof = m_view.empty();
}

void TDbRecordSet::GoToRecord(int RecNo)
{
    CheckBrowseMode();
    // Record numbers start at 1 and count the filtered view, not the rows of the store.
    if (RecNo < 1 || RecNo > int(m_view.size()))
        Fail(QStringLiteral("Record %1 not found").arg(RecNo));
    m_cur = RecNo - 1;
    m_bof = m_eof = false;
}

// Searches the view from its first record, whatever the current one. When nothing matches, the
// cursor stays where it is and false is returned.
bool TDbRecordSet::Locate(QStringView Field, const QVariant &Value)
{
    CheckBrowseMode();
    const int f = FieldIndex(Field);
    const TFieldType type = m_store->Fields[size_t(f)].Type;
    for (size_t i = 0; i < m_view.size(); ++i)
        if (LocateMatch(m_store->Rows[size_t(m_view[i])][size_t(f)], Value, type)) {
            m_cur = int(i);
            m_bof = m_eof = false;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Editing

void TDbRecordSet::Edit()
{
    CheckActive();
    // Returning here keeps the first copy in m_original; taking another during an edit would make
    // changed values look like those in the database.
    if (m_state == TDbState::dsEdit || m_state == TDbState::dsInsert)
        return;
    Sync();
    if (m_view.empty()) {
        Append();
        return;
    }
    // Serves two purposes: Cancel restores the row from it, and BuildUpdate finds the changed
    // columns and the row in the database by it.
    m_original = CurrentRow();
    m_state = TDbState::dsEdit;
    m_modified = false;
}

void TDbRecordSet::Append()
{
    CheckBrowseMode();
    // A row of unassigned values, one per field; BuildInsert leaves out those still unassigned
    // when posting.
    m_store->Rows.emplace_back(m_store->Fields.size());
    ++m_store->Generation;
    // Marks the view as up to date, since it is extended by hand below. Otherwise the next Sync
    // would rebuild it and the filter could hide the new record.
    m_generation = m_store->Generation;
    // the new record stays in sight while it is being filled, filter or not
    m_view.push_back(int(m_store->Rows.size()) - 1);
    m_cur = int(m_view.size()) - 1;
    m_bof = m_eof = false;
    m_state = TDbState::dsInsert;
    m_modified = false;
}

void TDbRecordSet::Post()
{
    if (std::optional<TPendingWrite> write = BeginPost()) {
        try {
            Run(*write);
        } catch (...) {
            // The error still reaches the caller. Unless FailWrite cancels it, the record stays in
            // its edit or insert state and can be corrected and posted again.
            FailWrite(*write, std::current_exception());
            throw;
        }
        FinishWrite(std::move(*write));
        return;
    }
    PostLocally();
}

// Returns a write if the database has to be told, and nothing if posting is a local matter: an
// in-memory table, an edit without changes, or no edit at all. A new record is written even if no
// field was set.
std::optional<TDbRecordSet::TPendingWrite> TDbRecordSet::BeginPost()
{
    CheckActive();
    if (!m_store->FromStatement)
        return std::nullopt;
    if (m_state == TDbState::dsEdit) {
        if (!m_modified)
            return std::nullopt;
        TPendingWrite w = BuildUpdate();
        if (w.Sql.isEmpty())
            return std::nullopt; // nothing changed after all
        return w;
    }
    if (m_state == TDbState::dsInsert)
        return BuildInsert();
    return std::nullopt;
}

std::optional<TDbRecordSet::TPendingWrite> TDbRecordSet::BeginDelete()
{
    CheckActive();
    if (m_state == TDbState::dsInsert)
        return std::nullopt;
    // Restores the values read from the database, because BuildDelete looks for the row by its
    // current contents and would not find edited ones.
    if (m_state == TDbState::dsEdit)
        Cancel();
    Sync();
    if (m_view.empty())
        Fail(QStringLiteral("The record set is empty."));
    if (!m_store->FromStatement)
        return std::nullopt;
    return BuildDelete();
}

// Like the other Run, it uses the bundle alone. The sequence value goes both into Values, for the
// statement, and into Row, which FinishWrite makes the visible record.
void TDbRecordSet::Run(TPendingWrite &Write)
{
    if (Write.SequenceSlot >= 0) {
        const QVariant key = ConvertToField(Write.Connection->NextSequenceValue(Write.Sequence), Write.AutoIncType);
        Write.Row[size_t(Write.AutoInc)] = key;
        Write.Values[Write.SequenceSlot] = key;
    }
    // Without a key, several equal rows may match; the guarded call is therefore given 1 as the
    // number of rows.
    Write.Result = Write.Guarded ? Write.Connection->ExecuteGuarded(Write.Sql, Write.Values, 1)
                                 : Write.Connection->ExecutePositional(Write.Sql, Write.Values);
}

// Tells whether the record set still stands on the row the write was made for, in the same store
// and state. The store pointer is compared, not followed.
bool TDbRecordSet::IsCurrent(const TPendingWrite &Write) const
{
    Sync();
    return Active() && m_store.get() == Write.Store && m_state == Write.State && m_cur >= 0 && m_cur < int(m_view.size())
           && m_view[size_t(m_cur)] == Write.StoreRow;
}

void TDbRecordSet::FailWrite(const TPendingWrite &Write, const std::exception_ptr &Error)
{
    // A delete has changed nothing locally before it succeeds, so there is nothing to undo.
    if (Write.Kind == TPendingWrite::TKind::Delete)
        return;
    bool gone = Write.Connection && Write.Connection->TransactionLost();
    if (!gone && Write.Kind == TPendingWrite::TKind::Insert) {
        try {
            // Rethrowing is the way to learn the type held by an exception_ptr. For an insert,
            // EServerSilent counts like a lost transaction: the record is cancelled, so that
            // moving the cursor does not post it a second time.
            std::rethrow_exception(Error);
        } catch (const EServerSilent &) {
            gone = true;
        } catch (...) {
        }
    }
    if (gone && IsCurrent(Write))
        Cancel();
}

void TDbRecordSet::FinishWrite(TPendingWrite &&Write)
{
    const bool deleting = Write.Kind == TPendingWrite::TKind::Delete;
    // Checked before any local change. If the row no longer matches, for example because its key
    // was changed elsewhere, 0 rows are affected and the record set keeps its state.
    if (Write.Result.RowsAffected != 1)
        Fail(QStringLiteral("%1 affected %2 rows instead of 1.")
                 .arg(deleting ? QStringLiteral("Delete") : QStringLiteral("Post"))
                 .arg(Write.Result.RowsAffected));
    // the record set moved on meanwhile (another thread): the database has the change
    if (!IsCurrent(Write))
        return;
    if (deleting) {
        DeleteLocally();
        return;
    }
    if (Write.Kind == TPendingWrite::TKind::Insert) {
        std::vector<QVariant> &row = CurrentRow();
        row = std::move(Write.Row);
        // The id reported by the database is taken only if no sequence supplied the key and the
        // field is still clear; a key set by the caller stands.
        if (Write.AutoInc >= 0 && Write.SequenceSlot < 0 && VarIsClear(row[size_t(Write.AutoInc)])
            && Write.Result.LastInsertId.isValid())
            row[size_t(Write.AutoInc)] = ConvertToField(Write.Result.LastInsertId, Write.AutoIncType);
    }
    PostLocally();
}

// Ends the edit without touching the database; the new values are already in the store.
void TDbRecordSet::PostLocally()
{
    CheckActive();
    if (m_state != TDbState::dsEdit && m_state != TDbState::dsInsert)
        return;
    m_state = TDbState::dsBrowse;
    m_modified = false;
    m_original.clear();
    // The edited record may no longer pass the filter. If it does, the cursor stays on it; if not,
    // it moves to the record now at that position, or to the last one.
    if (m_filtered)
        RebuildView(m_view[size_t(m_cur)]);
}

void TDbRecordSet::Cancel()
{
    CheckActive();
    if (m_state == TDbState::dsEdit) {
        CurrentRow() = m_original;
    } else if (m_state == TDbState::dsInsert) {
        // An appended record was never in the database, so removing it from the store undoes it.
        // The cursor then goes to the last record, or to -1 when none is left.
        m_store->Rows.erase(m_store->Rows.begin() + m_view[size_t(m_cur)]);
        ++m_store->Generation;
        m_state = TDbState::dsBrowse;
        RebuildView();
        m_cur = int(m_view.size()) - 1;
    }
    m_state = TDbState::dsBrowse;
    m_modified = false;
    m_original.clear();
}

// A record still being inserted is merely cancelled. Otherwise the database goes first and the
// local row is removed once exactly one row was affected; an error from Run leaves it in place.
void TDbRecordSet::Delete()
{
    CheckActive();
    if (m_state == TDbState::dsInsert) {
        Cancel();
        return;
    }
    if (std::optional<TPendingWrite> write = BeginDelete()) {
        Run(*write);
        FinishWrite(std::move(*write));
        return;
    }
    DeleteLocally();
}

void TDbRecordSet::DeleteLocally()
{
    Sync();
    if (m_view.empty())
        Fail(QStringLiteral("The record set is empty."));
    m_store->Rows.erase(m_store->Rows.begin() + m_view[size_t(m_cur)]);
    ++m_store->Generation;
    // The cursor keeps its position, so the following record becomes current; after deleting the
    // last of three, position 2 becomes 1.
    RebuildView();
    m_bof = m_eof = m_view.empty();
}

// ---------------------------------------------------------------------------------------------
// Writing back

QString TDbRecordSet::RowCondition(const std::vector<QVariant> &Row, QVariantList &Values) const
{
    const TWriteBack *wb = m_store->WriteBack.get();
    QStringList where;
    auto match = [&](size_t f) {
        if (VarIsClear(Row[f]))
            where << wb->Columns[f] + QStringLiteral(" IS NULL");
        else {
            where << wb->Columns[f] + QStringLiteral(" = ?");
            Values << Row[f];
        }
    };
    if (!wb->KeyFields.empty()) {
        for (int f : wb->KeyFields)
            match(size_t(f));
    } else {
        // every column of the row; binary data where the database compares it (rows that differ
        // only there are told apart), long texts never (some databases cannot compare them)
        const QString driver = m_connection ? m_connection->QtDriver() : QString();
        const bool blobs = driver == u"QSQLITE" || driver == u"QPSQL" || driver == u"QMYSQL";
        for (size_t f = 0; f < Row.size(); ++f) {
            const TFieldType type = m_store->Fields[f].Type;
            if (!wb->Columns[f].isEmpty() && type != TFieldType::ftMemo && (blobs || type != TFieldType::ftBlob))
                match(f);
        }
    }
    return where.join(u" AND ");
}

// Fills in what the three kinds of write share and notes where they belong, for IsCurrent later.
// There must be a current row.
TDbRecordSet::TPendingWrite TDbRecordSet::NewWrite(TPendingWrite::TKind Kind) const
{
    if (!m_store->WriteBack)
        Fail(QStringLiteral("The result is not updatable."));
    TPendingWrite w;
    w.Kind = Kind;
    w.Guarded = Kind != TPendingWrite::TKind::Insert && m_store->WriteBack->KeyFields.empty();
    w.Connection = m_connection;
    w.Store = m_store.get();
    w.StoreRow = m_view[size_t(m_cur)];
    w.State = m_state;
    return w;
}

// Writes only the columns whose value differs from the original; Sql stays empty when none does,
// which BeginPost takes as nothing to write.
TDbRecordSet::TPendingWrite TDbRecordSet::BuildUpdate() const
{
    TPendingWrite w = NewWrite(TPendingWrite::TKind::Update);
    const TWriteBack *wb = m_store->WriteBack.get();
    const std::vector<QVariant> &row = CurrentRow();
    QStringList sets;
    for (size_t f = 0; f < row.size(); ++f)
        if (!wb->Columns[f].isEmpty() && !SameValue(row[f], m_original[f])) {
            sets << wb->Columns[f] + QStringLiteral(" = ?");
            w.Values << (VarIsEmpty(row[f]) ? VarNull() : row[f]);
        }
    // The condition uses the original values, so a changed key works: ID from 7 to 8 gives SET ID
    // = ? WHERE ID = ? with 8, then 7. RowCondition appends after the SET values, matching the
    // order of the marks. The texts go into a single arg call, so a "%1" inside a name is not
    // replaced.
    if (!sets.isEmpty())
        w.Sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(wb->Table, sets.join(u", "), RowCondition(m_original, w.Values));
    return w;
}

TDbRecordSet::TPendingWrite TDbRecordSet::BuildInsert() const
{
    TPendingWrite w = NewWrite(TPendingWrite::TKind::Insert);
    const TWriteBack *wb = m_store->WriteBack.get();
    w.Row = CurrentRow();
    // The first listed name that is a field gives the generated column; failing that, a primary
    // key of a single column is taken.
    for (const QString &name : std::as_const(m_autoIncFields))
        if ((w.AutoInc = FindField(name)) >= 0)
            break;
    if (w.AutoInc < 0 && wb->KeyFields.size() == 1)
        w.AutoInc = wb->KeyFields.front();
    if (w.AutoInc >= 0)
        w.AutoIncType = m_store->Fields[size_t(w.AutoInc)].Type;
    // A key that already has a value is kept, and no sequence value is drawn for it.
    const bool fromSequence = !m_sequence.isEmpty() && w.AutoInc >= 0 && VarIsClear(w.Row[size_t(w.AutoInc)]);
    QStringList columns, marks;
    for (size_t f = 0; f < w.Row.size(); ++f) {
        const bool key = fromSequence && int(f) == w.AutoInc;
        // Unassigned fields are left out so that the database applies its defaults, whereas an
        // explicit NULL is sent. With ID and Note unassigned, Name "x" and a sequence for ID, the
        // columns are ID and Name, and SequenceSlot is 0, the place Run fills.
        if (!wb->Columns[f].isEmpty() && (key || !VarIsEmpty(w.Row[f]))) {
            columns << wb->Columns[f];
            marks << QStringLiteral("?");
            if (key)
                w.SequenceSlot = int(w.Values.size());
            w.Values << w.Row[f];
        }
    }
    if (fromSequence)
        w.Sequence = m_sequence;
    // With no field set, the row consists of defaults only; MySQL has no DEFAULT VALUES clause and
    // takes empty lists instead.
    if (!columns.isEmpty())
        w.Sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(wb->Table, columns.join(u", "), marks.join(u", "));
    else if (m_connection->QtDriver() == u"QMYSQL")
        w.Sql = QStringLiteral("INSERT INTO %1 () VALUES ()").arg(wb->Table);
    else
        w.Sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(wb->Table);
    return w;
}

TDbRecordSet::TPendingWrite TDbRecordSet::BuildDelete() const
{
    TPendingWrite w = NewWrite(TPendingWrite::TKind::Delete);
    w.Sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_store->WriteBack->Table, RowCondition(CurrentRow(), w.Values));
    return w;
}

// ---------------------------------------------------------------------------------------------
// Filter, clone, JSON

void TDbRecordSet::SetFilter(TRowFilter Filter)
{
    m_filter = std::move(Filter);
    // While filtering is off the function is just kept, to take effect when SetFiltered turns it
    // on.
    if (m_filtered && Active()) {
        CheckBrowseMode();
        RebuildView();
        First();
    }
}

void TDbRecordSet::SetFiltered(bool On)
{
    if (Active())
        CheckBrowseMode();
    m_filtered = On;
    if (Active()) {
        RebuildView();
        First();
    }
}

// The clone shares the rows, so changes through one are seen by the other, but it has a cursor of
// its own, starts at the first record and does not take over the filter.
std::unique_ptr<TDbRecordSet> TDbRecordSet::CloneCursor() const
{
    auto clone = std::make_unique<TDbRecordSet>();
    clone->m_connection = m_connection;
    clone->m_sql = m_sql;
    clone->m_store = m_store;
    if (Active()) {
        clone->m_state = TDbState::dsBrowse;
        clone->RebuildView();
        clone->First();
    }
    return clone;
}

// Passes the rows of the store in their order, whether the filter shows them or not, with unposted
// edits included. Fn must not add or remove rows, which would invalidate the loop's iterators.
void TDbRecordSet::ForEachRecord(const std::function<void(const std::vector<QVariant> &Values)> &Fn) const
{
    if (!Active())
        return;
    for (const std::vector<QVariant> &row : m_store->Rows)
        Fn(row);
}

TJsonValue TDbRecordSet::RecordsToJsonArray() const
{
    TJsonValue array = TJsonValue::Array();
    if (!Active())
        return array;
    Sync();
    array.Reserve(qsizetype(m_view.size()));
    // Goes through the view, so unlike ForEachRecord it leaves out filtered records; the cursor
    // does not move.
    for (int r : m_view) {
        const std::vector<QVariant> &row = m_store->Rows[size_t(r)];
        TJsonValue object = TJsonValue::Object();
        object.Reserve(qsizetype(row.size()));
        for (size_t f = 0; f < row.size(); ++f)
            object.AddMember(m_store->Fields[f].Name, ValueToJson(row[f]));
        array.Append(std::move(object));
    }
    return array;
}

QString TDbRecordSet::RecordsToJson() const
{
    return JsonToString(RecordsToJsonArray());
}

// Each object becomes a record posted on its own, so an error midway leaves the earlier ones in
// place. Elements that are not objects are skipped, and members without a field are ignored.
void TDbRecordSet::AppendJsonRecords(const TJsonValue &Array)
{
    CheckActive();
    if (!Array.IsArray())
        Fail(QStringLiteral("A JSON array of records is expected."));
    for (qsizetype i = 0; i < Array.Count(); ++i) {
        const TJsonValue &object = Array.At(i);
        if (!object.IsObject())
            continue;
        Append();
        for (size_t f = 0; f < m_store->Fields.size(); ++f)
            if (const TJsonValue *member = object.Find(m_store->Fields[f].Name))
                SetValue(int(f), JsonToValue(*member, m_store->Fields[f].Type));
        Post();
    }
}
