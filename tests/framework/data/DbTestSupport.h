#pragma once
// Shared by the data tests: the database servers' definitions, unique table names, and the
// statement checks every backend passes.
#include "DbConnection.h"
#include "DbRecordSet.h"
#include "DbError.h"
#include "TestSupport.h"
#include "Variants.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <atomic>
#include <gtest/gtest.h>

// The server a fixture started (tests/peers/<server>-peer): name=value lines for a connection,
// "PG" or "MySQL" as DriverID. Empty when the fixture wrote no file.
inline QStringList PeerParams(const QString &Server, const QString &DriverId)
{
#ifdef XS_PEERS_STATE
    QFile f(QStringLiteral(XS_PEERS_STATE "/%1.env").arg(Server));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines{QStringLiteral("DriverID=") + DriverId};
    for (const QByteArray &line : f.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq), value = line.mid(eq + 1);
        if (key == "host")
            lines << QStringLiteral("Server=") + QString::fromUtf8(value);
        else if (key == "port")
            lines << QStringLiteral("Port=") + QString::fromUtf8(value);
        else if (key == "user")
            lines << QStringLiteral("User_Name=") + QString::fromUtf8(value);
        else if (key == "password")
            lines << QStringLiteral("Password=") + QString::fromUtf8(value);
        else if (key == "database")
            lines << QStringLiteral("Database=") + QString::fromUtf8(value);
    }
    return lines;
#else
    Q_UNUSED(Server);
    Q_UNUSED(DriverId);
    return {};
#endif
}

// A table name no other test process uses at the same time (servers are shared by the run).
inline QString UniqueTable(const char *Prefix)
{
    static std::atomic<int> counter{0};
    return QStringLiteral("%1_%2_%3").arg(QLatin1String(Prefix)).arg(QCoreApplication::applicationPid()).arg(++counter);
}

// What every backend must do with statements: 250 rows inserted with bound values, a SELECT
// with a parameter cut at the fetch limit, rows affected, a hostile value kept as text, and a
// syntax error answered with the database's own text.
inline void CheckStatements(TDbConnection &C, const QString &T, const QString &SyntaxErrorText)
{
    C.Execute(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(100))").arg(T));
    C.StartTransaction();
    for (int i = 1; i <= 250; ++i) {
        TDbParams p;
        p.SetNames({"id", "name"});
        p.SetValue(u"ID", i);
        p.SetValue(u"Name", QStringLiteral("row %1").arg(i));
        const TDbResult r = C.Execute(QStringLiteral("INSERT INTO %1 (ID, NAME) VALUES (:id, :name)").arg(T), p);
        ASSERT_EQ(r.RowsAffected, 1);
        ASSERT_FALSE(r.IsSelect);
    }
    C.Commit();

    TDbParams id;
    id.SetNames({"ID"});
    id.SetValue(u"ID", 100);
    const TDbResult limited = C.Execute(QStringLiteral("SELECT * FROM %1 WHERE ID >= :id ORDER BY ID").arg(T), id, 100);
    EXPECT_TRUE(limited.IsSelect);
    ASSERT_EQ(limited.Rows.size(), 100u);
    EXPECT_TRUE(limited.MoreRows);
    ASSERT_EQ(limited.Fields.size(), 2u);
    EXPECT_EQ(limited.Fields[0].Name.toUpper(), "ID");
    EXPECT_EQ(VarToInt(limited.Rows[0][0]), 100);
    EXPECT_EQ(VarToStr(limited.Rows[99][1]), "row 199");

    TDbParams low;
    low.SetNames({"low"});
    low.SetValue(u"low", 240);
    EXPECT_EQ(C.Execute(QStringLiteral("UPDATE %1 SET NAME = NAME WHERE ID > :low").arg(T), low).RowsAffected, 10);
    // an unset parameter binds NULL: nothing equals it
    TDbParams unset;
    unset.SetNames({"x"});
    EXPECT_TRUE(C.Execute(QStringLiteral("SELECT * FROM %1 WHERE ID = :x").arg(T), unset).Rows.empty());

    const QString hostile = QStringLiteral("x'); DROP TABLE %1; --").arg(T);
    TDbParams h;
    h.SetNames({"v"});
    h.SetValue(u"v", hostile);
    C.Execute(QStringLiteral("UPDATE %1 SET NAME = :v WHERE ID = 1").arg(T), h);
    const TDbResult back = C.Execute(QStringLiteral("SELECT NAME FROM %1 WHERE NAME = :v").arg(T), h);
    ASSERT_EQ(back.Rows.size(), 1u);
    EXPECT_EQ(VarToStr(back.Rows[0][0]), hostile);
    EXPECT_EQ(VarToInt(C.Execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(T)).Rows[0][0]), 250);

    try {
        C.Execute(QStringLiteral("SELEC * FROM %1").arg(T));
        ADD_FAILURE() << "a syntax error passed";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(SyntaxErrorText, Qt::CaseInsensitive)) << e.Message().toStdString();
    }
    C.Execute(QStringLiteral("DROP TABLE %1").arg(T));
}

// Rows read by a SELECT are written back, with and without a primary key, and a second
// connection reads what was written.
inline void CheckWriteBack(const QStringList &Params, const QString &T, bool WithKey)
{
    auto c = std::make_shared<TDbConnection>();
    c->SetParams(Params);
    c->Open();
    c->Execute(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL%2, NAME VARCHAR(40), QTY INTEGER)")
                   .arg(T, WithKey ? QStringLiteral(" PRIMARY KEY") : QString()));
    for (int i = 1; i <= 3; ++i)
        c->Execute(QStringLiteral("INSERT INTO %1 (ID, NAME, QTY) VALUES (%2, 'n%2', NULL)").arg(T).arg(i));
    TDbConnection other;
    other.SetParams(Params);
    other.Open();
    auto read = [&](int Id) {
        TDbParams p;
        p.SetNames({"id"});
        p.SetValue(u"id", Id);
        const TDbResult r = other.Execute(QStringLiteral("SELECT NAME, QTY FROM %1 WHERE ID = :id").arg(T), p);
        return r.Rows.empty() ? QStringLiteral("<none>") : VarToStr(r.Rows[0][0]) + u'/' + VarToStr(r.Rows[0][1]);
    };

    TDbRecordSet set(c);
    set.SetSql(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(T));
    set.Open();
    ASSERT_TRUE(set.Updatable());
    set.GoToRecord(2);
    set.Edit();
    set.SetValue(u"NAME", "x'); DROP TABLE T; --");
    set.SetValue(u"QTY", 7); // was NULL: matched NULL-safe without a key
    set.Post();
    EXPECT_EQ(read(2), "x'); DROP TABLE T; --/7");
    EXPECT_EQ(read(1), "n1/");

    set.Append();
    set.SetValue(u"ID", 4);
    set.SetValue(u"NAME", "four");
    set.Post();
    EXPECT_EQ(read(4), "four/");

    set.First();
    set.Delete();
    EXPECT_EQ(read(1), "<none>");
    EXPECT_EQ(set.RecordCount(), 3);

    if (!WithKey) {
        // two equal rows: an update would touch both, so it is undone and refused
        c->Execute(QStringLiteral("INSERT INTO %1 (ID, NAME, QTY) VALUES (9, 'twin', 1)").arg(T));
        c->Execute(QStringLiteral("INSERT INTO %1 (ID, NAME, QTY) VALUES (9, 'twin', 1)").arg(T));
        set.Open();
        ASSERT_TRUE(set.Locate(u"ID", 9));
        set.Edit();
        set.SetValue(u"QTY", 2);
        try {
            set.Post();
            ADD_FAILURE() << "a post that touched two rows passed";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.Message(), "Post affected 2 rows instead of 1.");
        }
        EXPECT_EQ(set.State(), TDbState::dsEdit); // the change is kept
        EXPECT_EQ(VarToInt(set.Value(u"QTY")), 2);
        EXPECT_EQ(VarToInt(other.Execute(QStringLiteral("SELECT SUM(QTY) FROM %1 WHERE ID = 9").arg(T)).Rows[0][0]), 2);
        set.Cancel();
        // inside a transaction of the caller the same holds (a savepoint undoes it)
        c->StartTransaction();
        set.Edit();
        set.SetValue(u"QTY", 3);
        EXPECT_THROW(set.Post(), EDatabaseError);
        set.Cancel();
        c->Commit();
        EXPECT_EQ(VarToInt(other.Execute(QStringLiteral("SELECT SUM(QTY) FROM %1 WHERE ID = 9").arg(T)).Rows[0][0]), 2);
    }

    // rows of a join are not written back
    TDbRecordSet joined(c);
    joined.SetSql(QStringLiteral("SELECT a.ID, b.NAME FROM %1 a JOIN %1 b ON a.ID = b.ID").arg(T));
    joined.Open();
    EXPECT_FALSE(joined.Updatable());
    joined.Edit();
    joined.SetValue(u"NAME", "z");
    try {
        joined.Post();
        ADD_FAILURE();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), "The result is not updatable.");
    }
    joined.Cancel();
    c->Execute(QStringLiteral("DROP TABLE %1").arg(T));
}

// A table without a key whose rows differ only in binary data: a changed row is found by its
// binary value too, so the change touches that row alone (Blob is the database's binary type).
inline void CheckBlobsTellRowsApart(const QStringList &Params, const QString &T, const QString &Blob)
{
    auto c = std::make_shared<TDbConnection>();
    c->SetParams(Params);
    c->Open();
    c->Execute(QStringLiteral("CREATE TABLE %1 (B %2, N VARCHAR(10), D DOUBLE PRECISION)").arg(T, Blob));
    for (const QByteArray &b : {QByteArray("\x00\x01", 2), QByteArray("\xFF\xFE", 2)}) {
        TDbParams p;
        p.SetNames({"b"});
        p.SetValue(u"b", b);
        c->Execute(QStringLiteral("INSERT INTO %1 (B, N, D) VALUES (:b, 'x', 1.5)").arg(T), p);
    }
    TDbRecordSet set(c);
    set.SetSql(QStringLiteral("SELECT B, N, D FROM %1").arg(T));
    set.Open();
    ASSERT_TRUE(set.Updatable());
    ASSERT_TRUE(set.Locate(u"N", "x"));
    const QByteArray changed = set.Value(u"B").toByteArray();
    set.Edit();
    set.SetValue(u"N", "y");
    EXPECT_NO_THROW(set.Post());
    const TDbResult r = c->Execute(QStringLiteral("SELECT B FROM %1 WHERE N = 'y'").arg(T));
    ASSERT_EQ(r.Rows.size(), 1u);
    EXPECT_EQ(r.Rows[0][0].toByteArray(), changed);
    // and deleted alone
    set.Delete();
    EXPECT_EQ(VarToInt(c->Execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(T)).Rows[0][0]), 1);
}
