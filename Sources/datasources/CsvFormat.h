#pragma once
// Delimited text files (CSV tables and the wizard's reader).
//
// Reading: UTF-8 (a leading byte-order mark skipped), lines ended by CR LF, LF or CR. Fields are
// cut at the delimiter; a field that begins with a double quote runs to its closing quote (a
// doubled quote inside stands for one) and may hold the delimiter and line breaks. With Trim,
// blanks around a field are dropped (inside quotes they stay); an empty unquoted field reads as
// null, an empty quoted one ("") as an empty text. Lines that hold nothing are skipped.
// A malformed file raises ECsvError naming the line: a quote that is never closed, text after a
// closing quote, bytes that are not UTF-8.
//
// Writing: one line per record ended by LF; a field is quoted when it holds the delimiter, a
// quote, a line break or blanks at either end, or is an empty (not null) text; null is written
// as nothing. A file written so reads back to the same fields.
#include "Exception.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class ECsvError : public Exception
{
public:
    using Exception::Exception;
};

struct TCsvRecord
{
    int Line = 0; // the line the record begins on, from 1
    QVariantList Fields; // texts, or VarNull() for an empty unquoted field
};

struct TCsvReadOptions
{
    QChar Delimiter = u';';
    bool Trim = true;
};

QList<TCsvRecord> ReadCsvText(QStringView Text, const TCsvReadOptions &Options);
// The bytes of a file: UTF-8 checked, then ReadCsvText.
QList<TCsvRecord> ReadCsvBytes(const QByteArray &Bytes, const TCsvReadOptions &Options);

QString CsvLine(const QVariantList &Fields, QChar Delimiter);
// Appends the line of Count fields to Line, without its line end.
void AppendCsvLine(QString &Line, const QVariant *Fields, qsizetype Count, QChar Delimiter);

// The wizard's reader of a delimited file: its first line gives the column names, the others
// are data rows, fields kept as written (blanks included).
class TCSVParser
{
public:
    QString SetDataFile;
    QChar SetDelimeter = u',';

    // Raises "File:  <name> Not Found" for a missing file, ECsvError for a malformed one.
    void Open();
    // The index of the last column.
    int GetFieldsCount() const { return int(FColumns.size()) - 1; }
    QString GetFieldsNo(int Index) const { return FColumns.value(Index); }
    int RowCount() const { return int(FRows.size()); }
    bool Eof() const { return FEof; }
    void Next();
    // A field of the current row, by column number (raises "out of index column, Max:
    // Fields[<last>]") or by name without case (raises "Column <name> Not Found").
    QString Field(int Index) const;
    QString Field(const QString &Name) const;

private:
    QStringList FColumns;
    QList<QStringList> FRows;
    int FRow = -1;
    bool FEof = true;
};
