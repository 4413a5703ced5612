#pragma once
// Named parameters in a statement: ":NAME" (a letter or "_", then letters, digits and "_").
//
// The scan skips what is not code: strings in single quotes ('it''s'), identifiers in double
// quotes or back quotes, comments ("-- ..." to the line end, "/* ... */"), and PostgreSQL's
// dollar-quoted texts ($$...$$, $tag$...$tag$); it leaves "::" casts (x::text) and ":="
// assignments alone. Each placeholder becomes "?", bound in order to its name's value, so a
// value never becomes part of the statement's text.
#include <QString>
#include <QStringList>

struct TSqlStatement
{
    QString Sql;             // the statement with every placeholder replaced by "?"
    QStringList Occurrences; // the name of each "?", in order, as written
    QStringList Names;       // the distinct names (compared without case), in order of first use
};

TSqlStatement ScanSqlPlaceholders(const QString &Sql);

// The table a statement reads when it is a plain SELECT from one table, as written in it
// ("T", "public.t", "\"My Table\""); empty for anything else (joins, several tables, unions,
// DISTINCT, GROUP BY, sub-selects in FROM, statements other than SELECT). Rows of such a SELECT
// can be written back to the table.
QString SqlSingleTable(const QString &Sql);

// Whether a statement may give rows: false for one that only changes data or the schema (INSERT,
// UPDATE, DELETE, MERGE, REPLACE, UPSERT, CREATE, ALTER, DROP, TRUNCATE, GRANT, REVOKE, COMMENT,
// RENAME, also after a WITH list) unless it has a RETURNING clause; true for anything else.
bool SqlMayReturnRows(const QString &Sql);
