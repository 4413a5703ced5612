#pragma once
// From a project's connection definition to a Qt SQL connection.
//
// A definition is name=value lines (names without case, the last line of a name wins):
//   DriverID      SQLite -> QSQLITE        PG -> QPSQL          MySQL -> QMYSQL
//                 FB     -> QIBASE (with "Server": host[/port]:file; without it the embedded
//                                   engine opens the file)
//                 ODBC   -> QODBC  (a connection string without a data-source entry, built from
//                                   "ODBCDriver", "DataSource", "Server", "Port", "Database",
//                                   "User_Name", "Password" and "ODBCAdvanced")
//                 MSSQL  -> QODBC  through the "FreeTDS" driver unless "ODBCDriver" names one
//   Database      the file or database name (a leading "@" is the caller's to expand first)
//   Server, Port, User_Name, Password   host, port and credentials
//   CharacterSet  Firebird's connection character set, the ODBC "CHARSET"; Qt's PostgreSQL and
//                 MySQL drivers always talk UTF-8 and SQLite files are UTF-8, so it is not needed
//   OSAuthent     "Yes": the operating system's log-in (MSSQL: a trusted connection, without
//                 user and password)
// Any other DriverID fails with "Driver <id> is not available.".
//
// Values that go into an ODBC connection string are braced when they hold ";", "{" or "}" (a
// "}" doubled), so no value can add an attribute of its own.
#include <QString>
#include <QStringList>

struct TDbConnectSettings
{
    QString DriverId;  // as typed
    QString QtDriver;  // QSQLITE, QPSQL, ...
    QString DatabaseName;
    QString HostName;
    int Port = -1;
    QString UserName;
    QString Password;
    QString ConnectOptions;
};

// The value of Name in name=value lines (names compare without case; the last line wins), or an
// empty text.
QString DbParamValue(const QStringList &Lines, QStringView Name);

// Maps a definition. Throws EDatabaseError "Driver <id> is not available." for an id it does
// not know.
TDbConnectSettings DbConnectSettings(const QStringList &Lines);
