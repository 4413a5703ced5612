#include "DbDriverMap.h"
#include "DbError.h"

namespace {

bool IsYes(const QString &Value)
{
    const QString v = Value.trimmed();
    return v.compare(u"yes", Qt::CaseInsensitive) == 0 || v.compare(u"true", Qt::CaseInsensitive) == 0 || v == u"1";
}

// An ODBC connection-string value: braced when it could end the attribute or open a brace.
QString OdbcValue(const QString &Value)
{
    if (!Value.contains(u';') && !Value.contains(u'{') && !Value.contains(u'}') && Value.trimmed() == Value)
        return Value;
    QString escaped = Value;
    escaped.replace(u"}"_qs, u"}}"_qs);
    return u'{' + escaped + u'}';
}

void AddOdbc(QString &Out, const char *Key, const QString &Value)
{
    if (Value.isEmpty())
        return;
    Out += QLatin1String(Key) + u'=' + OdbcValue(Value) + u';';
}

} // namespace

QString DbParamValue(const QStringList &Lines, QStringView Name)
{
    QString value;
    for (const QString &line : Lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (QStringView(line).left(eq).trimmed().compare(Name, Qt::CaseInsensitive) == 0)
            value = line.mid(eq + 1);
    }
    return value;
}

TDbConnectSettings DbConnectSettings(const QStringList &Lines)
{
    TDbConnectSettings s;
    s.DriverId = DbParamValue(Lines, u"DriverID").trimmed();
    const QString database = DbParamValue(Lines, u"Database");
    const QString server = DbParamValue(Lines, u"Server").trimmed();
    const QString portText = DbParamValue(Lines, u"Port").trimmed();
    const QString user = DbParamValue(Lines, u"User_Name");
    const QString password = DbParamValue(Lines, u"Password");
    const QString charset = DbParamValue(Lines, u"CharacterSet").trimmed();
    const bool osAuth = IsYes(DbParamValue(Lines, u"OSAuthent"));
    bool portOk = false;
    const int port = portText.toInt(&portOk);
    const QString id = s.DriverId.toUpper();

    if (id == u"SQLITE") {
        s.QtDriver = QStringLiteral("QSQLITE");
        s.DatabaseName = database;
    } else if (id == u"PG" || id == u"MYSQL") {
        s.QtDriver = id == u"PG" ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL");
        s.DatabaseName = database;
        s.HostName = server;
        s.Port = portOk ? port : -1;
        s.UserName = user;
        s.Password = password;
        // Connects give up after 5 s; PostgreSQL's idle sessions notice a dead network by
        // keep-alives, and what a session sent stays unacknowledged for 15 s at most. A write-back
        // of MariaDB counts the rows a statement found, also those it left unchanged, and a send
        // that cannot go out in 30 s ends the session. (A read time-out would cut slow statements
        // short: a server that stops answering is noticed by the connection's watch instead.)
        if (id == u"MYSQL")
            s.ConnectOptions = QStringLiteral("CLIENT_FOUND_ROWS;MYSQL_OPT_CONNECT_TIMEOUT=5;MYSQL_OPT_WRITE_TIMEOUT=30");
        else
            s.ConnectOptions = QStringLiteral("connect_timeout=5;keepalives=1;keepalives_idle=10;keepalives_interval=5;"
                                              "keepalives_count=3;tcp_user_timeout=15000");
    } else if (id == u"FB") {
        s.QtDriver = QStringLiteral("QIBASE");
        if (server.isEmpty())
            s.DatabaseName = database;
        else
            s.DatabaseName = server + (portOk ? u'/' + QString::number(port) : QString()) + u':' + database;
        s.UserName = user;
        s.Password = password;
        if (!charset.isEmpty())
            s.ConnectOptions = QStringLiteral("ISC_DPB_LC_CTYPE=") + charset;
    } else if (id == u"ODBC" || id == u"MSSQL") {
        s.QtDriver = QStringLiteral("QODBC");
        QString driver = DbParamValue(Lines, u"ODBCDriver").trimmed();
        if (driver.isEmpty() && id == u"MSSQL")
            driver = QStringLiteral("FreeTDS");
        QString text;
        if (!driver.isEmpty())
            text += QStringLiteral("DRIVER={") + QString(driver).replace(u"}"_qs, u"}}"_qs) + QStringLiteral("};");
        AddOdbc(text, "DSN", DbParamValue(Lines, u"DataSource").trimmed());
        AddOdbc(text, "SERVER", server);
        if (portOk)
            AddOdbc(text, "PORT", QString::number(port));
        AddOdbc(text, "DATABASE", database);
        if (osAuth && id == u"MSSQL") {
            text += QStringLiteral("Trusted_Connection=Yes;");
        } else {
            AddOdbc(text, "UID", user);
            AddOdbc(text, "PWD", password);
        }
        AddOdbc(text, "CHARSET", charset);
        const QString advanced = DbParamValue(Lines, u"ODBCAdvanced").trimmed();
        if (!advanced.isEmpty())
            text += advanced.endsWith(u';') ? advanced : advanced + u';';
        s.DatabaseName = text;
        s.ConnectOptions = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=5");
    } else {
        throw EDatabaseError(QStringLiteral("Driver %1 is not available.").arg(s.DriverId));
    }
    return s;
}
