// The database, query, tags and parameters on an SQLite file in the project's folder, through the
// scheme's run phases.
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "CoreRegistries.h"
#include "Credential.h"
#include "DataSourceTestSupport.h"
#include "DbConnection.h"
#include "DateUtils.h"
#include "Exception.h"
#include "FormatSettings.h"
#include "RequestSource.h"
#include "Strings.h"
#include "TestSupport.h"
#include "Variants.h"
#include "WaitUntil.h"
#include "XAlarm.h"
#include "XDatabase.h"
#include "XScheme.h"
#include "XScript.h"
#include "XValue.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A request handler as the web server's method objects are: the query nested in it reads the
// request's parameters and body.
class TTestRequest : public TRectangle, public IRequestSource
{
public:
    using TRectangle::TRectangle;
    // The getters hand out whatever the test last put into the three members below, so one handler
    // can play a run of different requests within a single test.
    QStringList RequestParams() const override { return Params; }
    QByteArray RequestBody() const override { return Body; }
    QString RequestCharset() const override { return Charset; }
    // Entries have the form name=value, for example id=12.
    QStringList Params;
    QByteArray Body;
    QString Charset;
};

// Each test gets a new folder, SQLite file and scheme. The folder is declared before the scheme:
// members are destroyed in reverse order, so the scheme goes first and the directory is removed
// after it. The components are made with the scheme as owner, and nothing here deletes them.
struct DataSources : ::testing::Test
{
    QTemporaryDir project;
    TXScheme scheme;
    TXAlarm *info = new TXAlarm(&scheme);
    TXAlarm *errors = new TXAlarm(&scheme);
    TXDatabase *database = new TXDatabase(&scheme);
    TXQuery *query = new TXQuery(&scheme);
    TXValue *label = new TXValue(&scheme);
    // Counts the query's OnChangeRecord calls. Tests compare it before and after an operation to
    // tell which ones notify.
    int changes = 0;

    DataSources()
    {
        // The folder has to be known before anything connects, because the database names its file
        // relative to it.
        SetProjectFolder(project.path());
        info->SetName(QStringLiteral("Info"));
        errors->SetName(QStringLiteral("Errors"));
        scheme.SetAlarmInfo(info);
        scheme.SetAlarmError(errors);
        database->SetName(QStringLiteral("Database1"));
        database->SetParent(&scheme);
        // The leading @ stands for the project folder, so this is the same file that the second
        // connection below opens by its full path.
        database->ConnectionParams()->SetText(QStringLiteral("DriverID=SQLite\nDatabase=@t.sdb"));
        database->SetAutoConnect(true);
        query->SetName(QStringLiteral("Query1"));
        query->SetParent(database);
        label->SetName(QStringLiteral("Label1"));
        label->SetParent(&scheme);
        query->SetOnChangeRecord(TXLangEvent(nullptr, [this] { ++changes; }));
        // the table, made by another connection
        TDbConnection c;
        // The file is created and filled while the scheme is not yet running, so the table is
        // there when an automatic connect or open happens in Run.
        c.SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + project.filePath("t.sdb")});
        c.Open();
        c.Execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT, QTY INTEGER)"));
        // One transaction around the loop spares SQLite a separate commit for each of the 250
        // inserts.
        c.StartTransaction();
        // Row i is named 'row i' and has no quantity: i = 7 gives (7, 'row 7', NULL). The count
        // has to stay above 100, because SourceOperations checks that a read stops there, and
        // RequestParameters counts on exactly 250.
        for (int i = 1; i <= 250; ++i) {
            TDbParams p;
            p.SetNames({"id"});
            p.SetValue(u"id", i);
            c.Execute(QStringLiteral("INSERT INTO T VALUES (:id, 'row ' || :id, NULL)"), p);
        }
        c.Commit();
    }
    ~DataSources() override
    {
        // The run is closed while the project folder is still set and the scheme's members are
        // alive; only then is the folder setting cleared.
        scheme.RunTimeCloseAll();
        SetProjectFolder(QString());
    }

    // Puts a tag for one field under the query. The component name is built from the field, so a
    // test should ask for a field once. With a Sink, a link nested in the tag carries the tag's
    // value there whenever the tag's links run, which lets a test see notices arrive.
    TXDbTag *Tag(const QString &Field, TXDBTagType Type = TXDBTagType::ttReal, TXValue *Sink = nullptr)
    {
        auto *tag = new TXDbTag(&scheme);
        tag->SetName(QStringLiteral("DbTag") + Field);
        tag->SetFieldName(Field);
        tag->SetTagType(Type);
        tag->SetParent(query);
        if (Sink) {
            auto *link = new TXLinkToValue(&scheme);
            link->SetParent(tag);
            link->SetToObject(Sink);
        }
        return tag;
    }
    // Name is the component's own name, while ParamName is what gets matched to the :placeholder
    // in the SQL, without regard to case. The parameter works for the query because it is parented
    // to it.
    TXDbParam *Param(const QString &Name, const QString &ParamName, const QString &Default = QString())
    {
        auto *param = new TXDbParam(&scheme);
        param->SetName(Name);
        param->SetParamName(ParamName);
        param->SetDefaultValue(Default);
        param->SetParent(query);
        return param;
    }
    // Call this after the SQL, parameters and tags are in place. Components a test creates later
    // miss the run phases and have the step they need called by hand.
    void Run() { StartSchemeRun(scheme); }
    static bool Reported(TXAlarm *Alarm, const QString &Text) { return AlarmReported(Alarm, Text); }
};

// With AutoOpen set, the run opens the query with the parameter's default. After that a write to
// the parameter is enough to fetch the new row and pass it on to the label, with no call to Open.
TEST_F(DataSources, ParameterRunsTheQueryAgain)
{
    query->SetSQL(QStringLiteral("SELECT * FROM T WHERE ID = :ID"));
    query->SetAutoOpen(true);
    // Lower-case id is bound to :ID, and the default 5 selects 'row 5' at the start.
    TXDbParam *id = Param(QStringLiteral("DbParam1"), QStringLiteral("id"), QStringLiteral("5"));
    // The statement has no :X, so writing this parameter later reports an error and leaves the
    // query closed.
    TXDbParam *wrong = Param(QStringLiteral("DbParam2"), QStringLiteral("X"));
    Tag(QStringLiteral("NAME"), TXDBTagType::ttReal, label);
    EXPECT_EQ(query->Database(), database) << "a query put into a database works through it";
    Run();
    EXPECT_TRUE(Reported(info, QStringLiteral("Database1: Driver=SQLite")));
    EXPECT_TRUE(Reported(info, QStringLiteral("Database1: Active.")));
    EXPECT_EQ(VarToStr(label->Value()), "row 5");
    EXPECT_EQ(VarToInt(query->RecordCount()), 1);

    id->SetValue(7);
    EXPECT_EQ(VarToStr(label->Value()), "row 7");
    wrong->SetValue(1);
    EXPECT_TRUE(Reported(errors, QStringLiteral("Query1:Parameter X Not Found.")));
    EXPECT_FALSE(VarToBool(query->IsOpen()));
}

// Parameter writes rerun a query only if it returns rows. For INSERT and UPDATE they just store
// the value, and ExecSQL alone carries the statement out.
TEST_F(DataSources, ParameterWriteOnAWritingStatementChangesNothing)
{
    TDbConnection c;
    c.SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + project.filePath("t.sdb")});
    c.Open();
    c.Execute(QStringLiteral("CREATE TABLE T2 (A TEXT, B TEXT)"));
    // Reads the table through the separate connection, so it shows what really reached the file
    // and not what the query holds. One row comes out as a1|b1, rows are joined by commas, and an
    // empty table gives an empty text.
    auto rows = [&] {
        QStringList out;
        for (const auto &row : c.Execute(QStringLiteral("SELECT A, B FROM T2 ORDER BY rowid")).Rows)
            out << VarToStr(row[0]) + u'|' + VarToStr(row[1]);
        return out.join(u',');
    };
    query->SetSQL(QStringLiteral("INSERT INTO T2 (A, B) VALUES (:A, :B)"));
    TXDbParam *a = Param(QStringLiteral("PA"), QStringLiteral("A"));
    TXDbParam *b = Param(QStringLiteral("PB"), QStringLiteral("B"));
    Run();
    a->SetValue(QStringLiteral("a1"));
    b->SetValue(QStringLiteral("b1"));
    EXPECT_EQ(rows(), "") << "a parameter write runs no INSERT";
    // One report for each of the two parameter writes.
    EXPECT_EQ(errors->History().filter(QStringLiteral("Query1:The statement returns no rows.")).size(), 2);
    // Open refuses the statement as well: it answers with the message and inserts nothing.
    EXPECT_EQ(VarToStr(query->Open()), "The statement returns no rows.");
    EXPECT_EQ(rows(), "");
    // The values come from the two earlier writes; they were kept although the statement did not
    // run then.
    EXPECT_EQ(VarToStr(query->ExecSQL()), "OK");
    EXPECT_EQ(rows(), "a1|b1");

    // nor an UPDATE
    query->SetSQL(QStringLiteral("UPDATE T2 SET B = :B"));
    b->SetValue(QStringLiteral("b2"));
    EXPECT_EQ(rows(), "a1|b1");
    EXPECT_EQ(VarToStr(query->ExecSQL()), "OK");
    // The UPDATE has no WHERE, so it changes the table's single row, and only column B of it.
    EXPECT_EQ(rows(), "a1|b2");
}

// Format settings on "," and "dd.mm.yy": what reaches the database is in one form all the same.
TFormatSettings CommaSettings()
{
    TFormatSettings s;
    // Under these settings 3.75 reads as 3,75 and 19 December 2026 as 19.12.26. Texts like these
    // would neither sort nor compare properly in SQLite.
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u'.';
    s.DateSeparator = u'.';
    s.ShortDateFormat = QStringLiteral("dd.mm.yy");
    return s;
}

TEST_F(DataSources, StampsParametersAndTagsInOneForm)
{
    TFormatSettingsPin pin(CommaSettings());
    TDbConnection c;
    c.SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + project.filePath("t.sdb")});
    c.Open();
    c.Execute(QStringLiteral("CREATE TABLE HIST (ID INTEGER PRIMARY KEY, TS TIMESTAMP)"));
    c.Execute(QStringLiteral("CREATE TABLE M (ID INTEGER PRIMARY KEY, V REAL, TS TIMESTAMP)"));
    // The rows are picked so that each condition of the count query matters: row 1 has a low
    // value, row 2 passes both limits, and row 3 has a fitting value but an earlier date.
    c.Execute(QStringLiteral("INSERT INTO M VALUES (1, 1.5, '2026-12-20 08:00:00.000'), "
                             "(2, 3.5, '2026-12-20 09:00:00.000'), (3, 2.75, '2026-12-18 10:00:00.000')"));
    // The condition is never true, so the query opens with its columns but no records, which is
    // all Append needs.
    query->SetSQL(QStringLiteral("SELECT ID, TS FROM HIST WHERE 1=0"));
    query->SetAutoOpen(true);
    auto *count = new TXQuery(&scheme);
    count->SetName(QStringLiteral("Count"));
    count->SetParent(database);
    count->SetSQL(QStringLiteral("SELECT COUNT(*) AS C FROM M WHERE V > :V AND TS > :D"));
    auto *pv = new TXDbParam(&scheme);
    pv->SetParamName(QStringLiteral("V"));
    pv->SetParent(count);
    auto *pd = new TXDbParam(&scheme);
    pd->SetParamName(QStringLiteral("D"));
    pd->SetParent(count);
    auto *rows = new TXQuery(&scheme);
    rows->SetName(QStringLiteral("Rows"));
    rows->SetParent(database);
    rows->SetSQL(QStringLiteral("SELECT ID, V FROM M WHERE ID = 1"));
    auto *v = new TXDbTag(&scheme);
    v->SetFieldName(QStringLiteral("V"));
    v->SetParent(rows);
    Run();

    // a time stamp goes into a text column in the form that sorts and that datetime() reads
    const TDateTime stamp = EncodeDateTime(2026, 12, 19, 15, 38, 23, 456);
    // Append opens a new record, the two field writes fill it, and Post sends it to the database.
    // The separate connection then checks what was stored.
    query->Append();
    query->SetFieldName(QStringLiteral("ID"), 1);
    query->SetFieldName(QStringLiteral("TS"), QVariant::fromValue(stamp));
    query->Post();
    const TDbResult stored = c.Execute(QStringLiteral("SELECT TS, typeof(TS), datetime(TS) FROM HIST"));
    ASSERT_EQ(stored.Rows.size(), 1u);
    EXPECT_EQ(VarToStr(stored.Rows[0][0]), "2026-12-19 15:38:23.456");
    // A text that does not look like a number stays text in SQLite even in a TIMESTAMP column. The
    // comparison with parameter D below is therefore one of texts, and the year-first form makes
    // it follow time.
    EXPECT_EQ(VarToStr(stored.Rows[0][1]), "text");
    EXPECT_EQ(VarToStr(stored.Rows[0][2]), "2026-12-19 15:38:23");

    // parameters: a fraction and a date compare as the C locale's texts would
    pv->SetValue(2.5);
    pd->SetValue(QVariant::fromValue(EncodeDate(2026, 12, 19)));
    // Only row 2 has V above 2.5 and a stamp after the 19th: row 1 has 1.5, and row 3 has 2.75 but
    // is from the 18th. Nobody opened this query; the parameter writes ran it.
    EXPECT_EQ(VarToInt(count->GetFieldName(QStringLiteral("C"))), 1) << errors->Text().toStdString();
    pv->SetValue(1.25);
    // The lower limit of 1.25 lets row 1 in beside row 2, while row 3 is still held back by its
    // date.
    EXPECT_EQ(VarToInt(count->GetFieldName(QStringLiteral("C"))), 2);

    // a real tag written 3.75 stores 3.75 and reads it back
    EXPECT_EQ(VarToStr(rows->Open()), "OK");
    v->SetValue(3.75);
    rows->Post();
    // The stored value is read with the invariant settings, so the comma settings in force cannot
    // affect the check.
    EXPECT_EQ(VarToFloat(c.Execute(QStringLiteral("SELECT V FROM M WHERE ID = 1")).Rows[0][0], TFormatSettings::Invariant()), 3.75);
    EXPECT_EQ(VarToFloat(v->Value()), 3.75);
    EXPECT_EQ(VarToStr(v->Value()), "3,75") << "a tag gives the run-time's text";
}

// The run reports the driver but leaves the connection closed. The first Open of a query then
// brings the connection up by itself.
TEST_F(DataSources, WithoutAutoConnectAQueryConnectsItsDatabase)
{
    database->SetAutoConnect(false);
    database->SetVendorLib(QStringLiteral("   "));
    query->SetSQL(QStringLiteral("SELECT NAME FROM T WHERE ID = 3"));
    Run();
    EXPECT_TRUE(Reported(info, QStringLiteral("Database1: Driver=SQLite")));
    EXPECT_FALSE(database->Connection()->IsOpen());
    EXPECT_FALSE(Reported(info, QStringLiteral("Database1: Active.")));
    // Counts in the alarm's history, so a line that was reported and later followed by others
    // would still be found.
    auto vendorLines = [&] {
        return info->History().filter(QStringLiteral("Vendor Lib=")).size();
    };
    EXPECT_EQ(vendorLines(), 0) << "a blank vendor library is not reported";

    EXPECT_EQ(VarToStr(query->Open()), "OK");
    EXPECT_TRUE(database->Connection()->IsOpen());
    EXPECT_TRUE(Reported(info, QStringLiteral("Database1: Active.")));
    EXPECT_EQ(VarToStr(query->GetFieldName(QStringLiteral("NAME"))), "row 3");
    EXPECT_TRUE(database->GetError().isEmpty());

    database->SetVendorLib(QStringLiteral("libfbclient.so"));
    // The connect step reports the library now that it is not blank. It also drops the connection
    // the query had opened, and the query is closed along with it.
    database->IRConnect();
    EXPECT_TRUE(Reported(info, QStringLiteral("Database1: Vendor Lib=libfbclient.so")));
    EXPECT_FALSE(database->Connection()->IsOpen());
    EXPECT_FALSE(VarToBool(query->IsOpen()));
}

// Walks the record operations in one sequence: each block starts from the position, the records
// and the notice count that the block before it left, so the order of the blocks matters.
TEST_F(DataSources, SourceOperations)
{
    query->SetSQL(QStringLiteral("SELECT * FROM T ORDER BY ID"));
    TXValue *nameSink = new TXValue(&scheme);
    TXDbTag *name = Tag(QStringLiteral("NAME"), TXDBTagType::ttReal, nameSink);
    TXDbTag *qty = Tag(QStringLiteral("QTY"));
    qty->SetDefaultValue(QStringLiteral("9"));
    // T has no NOTE column; a virtual tag keeps its value itself and needs no field.
    TXDbTag *note = Tag(QStringLiteral("NOTE"), TXDBTagType::ttVirtual);
    note->SetDefaultValue(QStringLiteral("new"));
    Run();

    // a database has no record set of its own
    database->Next();
    EXPECT_TRUE(VarToBool(database->Eof()));
    EXPECT_FALSE(VarToBool(database->IsOpen()));
    // Without a record set, position and count are -1, which keeps them apart from an empty
    // result, whose count is 0.
    EXPECT_EQ(VarToInt(database->RecordNo()), -1);
    EXPECT_EQ(VarToInt(database->RecordCount()), -1);
    EXPECT_FALSE(VarToBool(database->Locate(QStringLiteral("ID"), 1)));
    EXPECT_EQ(VarToStr(database->RecordsToJson()), "?");

    // a closed query: Delete still notifies; navigation does not
    EXPECT_EQ(VarToInt(query->RecordNo()), -1);
    query->Next();
    EXPECT_EQ(changes, 0);
    query->Delete();
    EXPECT_EQ(changes, 1);

    // MaxAffectRecords bounds the rows read
    EXPECT_EQ(VarToStr(query->Open()), "OK");
    // The table has 250 rows, but the limit was left at its default of 100.
    EXPECT_EQ(VarToInt(query->RecordCount()), 100);
    EXPECT_EQ(VarToStr(nameSink->Value()), "row 1");
    query->GoToRec(3);
    EXPECT_EQ(VarToInt(query->RecordNo()), 3);
    EXPECT_EQ(VarToStr(nameSink->Value()), "row 1") << "GoToRec notifies nobody";
    // Record numbers start at 1 and 100 records were read, so 101 does not exist and the position
    // stays at 3.
    query->GoToRec(101);
    EXPECT_EQ(VarToInt(query->RecordNo()), 3);
    // Both the field name and the text match without regard to case. The successful Locate
    // notifies, so the sink moves from 'row 1' straight to 'row 42'.
    EXPECT_TRUE(VarToBool(query->Locate(QStringLiteral("name"), QStringLiteral("ROW 42"))));
    EXPECT_EQ(VarToStr(nameSink->Value()), "row 42");
    const int before = changes;
    EXPECT_FALSE(VarToBool(query->Locate(QStringLiteral("ID"), 9999)));
    EXPECT_EQ(changes, before + 1) << "a failed Locate notifies too";
    query->Post();
    query->Cancel();
    EXPECT_EQ(changes, before + 1) << "nothing to post or cancel: no notice";

    // a real tag's write changes the field; its links run at the next notice
    name->SetValue(QStringLiteral("forty-two"));
    EXPECT_EQ(VarToStr(nameSink->Value()), "row 42");
    EXPECT_EQ(VarToStr(query->GetFieldName(QStringLiteral("NAME"))), "forty-two");
    // Posting the changed record gives the notice that finally runs the tag's link.
    query->Post();
    EXPECT_EQ(VarToStr(nameSink->Value()), "forty-two");

    // Append: defaults (a real tag writes its field, a virtual one holds it), posted, read back
    query->Append();
    query->SetFieldName(QStringLiteral("ID"), 1000);
    query->SetFieldName(QStringLiteral("NAME"), QStringLiteral("appended"));
    EXPECT_EQ(VarToStr(note->Value()), "new");
    query->Post();
    // A second query on the same database fetches the row afresh, which proves it was stored and
    // not merely held in the first query's record set. It is made after Run, hence the
    // IRInitialize by hand.
    auto *other = new TXQuery(&scheme);
    other->SetDatabase(database);
    other->SetSQL(QStringLiteral("SELECT NAME, QTY FROM T WHERE ID = 1000"));
    other->IRInitialize();
    EXPECT_EQ(VarToStr(other->Open()), "OK");
    // Nobody wrote QTY for this record; the 9 is the tag's default, placed in the field by Append.
    EXPECT_EQ(VarToStr(other->GetFieldName(QStringLiteral("QTY"))), "9");
    EXPECT_EQ(VarToStr(other->RecordsToJson()), R"([{"NAME":"appended","QTY":9}])");
    // JSON records go straight into the record set: posted, no notice, the array's text answered
    const int noticed = changes;
    EXPECT_EQ(VarToStr(query->JsonToRecord(QStringLiteral(R"([{"ID":1001,"NAME":"json","QTY":3}])"))),
              R"([{"ID":1001,"NAME":"json","QTY":3}])");
    EXPECT_EQ(changes, noticed);
    // The limit of 100 applies to reading only, so records added afterwards push the count past
    // it.
    EXPECT_EQ(VarToInt(query->RecordCount()), 102) << "100 read, one appended, one from JSON";
    // The text must be an array of records. A lone object is refused with an exception, and so is
    // broken JSON on the next line.
    EXPECT_THROW(query->JsonToRecord(QStringLiteral(R"({"ID":1002})")), Exception);
    EXPECT_THROW(query->JsonToRecord(QStringLiteral("[{")), Exception);
    EXPECT_EQ(VarToInt(query->RecordCount()), 102) << "a refused text writes nothing";
    EXPECT_EQ(VarToStr(database->JsonToRecord(QStringLiteral("[]"))), "?");
    // the database's connect step starts from a closed connection, closing its open queries
    database->IRConnect();
    EXPECT_FALSE(VarToBool(other->IsOpen()));
    EXPECT_FALSE(VarToBool(query->IsOpen()));

    // a statement the database refuses: its text as the answer and on the error alarm
    query->SetSQL(QStringLiteral("SELEC * FROM T"));
    const QString answer = VarToStr(query->Open());
    EXPECT_TRUE(answer.contains(QStringLiteral("syntax error"))) << answer.toStdString();
    EXPECT_TRUE(Reported(errors, QStringLiteral("Query1:") + answer));
    // ExecSQL without a database says so
    auto *lone = new TXQuery(&scheme);
    lone->SetName(QStringLiteral("Lone"));
    lone->SetAlarmError(errors);
    // Unlike ExecSQL, which answers with the message, Open on a query without a database returns
    // an empty value, as the last check shows.
    EXPECT_EQ(VarToStr(lone->ExecSQL()), "No Database.");
    EXPECT_TRUE(Reported(errors, QStringLiteral("Lone:No Database.")));
    EXPECT_TRUE(VarIsEmpty(lone->Open()));
}

// The parameters keep their values from one request to the next, so each step below builds on what
// the earlier bodies have set.
TEST_F(DataSources, RequestParameters)
{
    auto *request = new TTestRequest(&scheme);
    request->SetParent(&scheme);
    // The query sits under the request handler to find its parameters and body there. Its parent
    // is then not a database, so the database is assigned explicitly.
    query->SetParent(request);
    query->SetDatabase(database);
    query->SetSQL(QStringLiteral("SELECT * FROM T WHERE ID = :ID OR NAME = :NAME"));
    Run();
    // Opens the query with the parameters as they now stand and collects the names from the first
    // record to the end.
    auto rows = [&] {
        query->Open();
        QStringList names;
        for (query->First(); !VarToBool(query->Eof()); query->Next())
            names << VarToStr(query->GetFieldName(QStringLiteral("NAME")));
        return names;
    };
    // ID 7 matches one row and the name another, and the OR in the statement returns both.
    request->Body = R"({"SET":{"ID":7,"NAME":"row 9"}})";
    query->reqJParamsToSQL();
    EXPECT_EQ(rows(), QStringList({"row 7", "row 9"}));
    // None of these may touch the parameters: no SET, a SET that is an array, an empty value,
    // cut-off JSON and no body. The two rows of the first request must keep coming back each time.
    for (const QByteArray &body : {QByteArray(R"({"GET":{"ID":8}})"), QByteArray(R"({"SET":[8]})"),
                                   QByteArray(R"({"SET":{"id":""}})"), QByteArray("{\"SET\":"), QByteArray()}) {
        request->Body = body;
        query->reqJParamsToSQL();
        EXPECT_EQ(rows(), QStringList({"row 7", "row 9"})) << body.constData();
    }
    TDbConnection c;
    c.SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + project.filePath("t.sdb")});
    c.Open();
    c.Execute(QStringLiteral("INSERT INTO T VALUES (300, 'caf\u00e9', NULL)"));
    // a non-ASCII value arrives intact, in UTF-8 or in the request's charset; a value that looks
    // like SQL stays a value
    request->Body = QByteArray("{\"SET\":{\"name\":\"caf\xC3\xA9\",\"ID\":\"x'); DROP TABLE T; --\"}}");
    query->reqJParamsToSQL();
    EXPECT_EQ(rows(), QStringList({QStringLiteral("caf\u00e9")}));
    // Here é is the single byte E9, which is right for ISO-8859-1 but is not valid UTF-8.
    request->Body = QByteArray("{\"SET\":{\"name\":\"caf\xE9\"}}");
    request->Charset = QStringLiteral("ISO-8859-1");
    query->reqJParamsToSQL();
    EXPECT_EQ(rows(), QStringList({QStringLiteral("caf\u00e9")}));
    // a body that is not text of its charset changes nothing (no value made of replacement marks)
    request->Charset.clear();
    request->Body = QByteArray("{\"SET\":{\"name\":\"caf\xE9\"}}");
    query->reqJParamsToSQL();
    EXPECT_EQ(rows(), QStringList({QStringLiteral("caf\u00e9")}));
    // A well-formed body after the refused one does change the parameter, and the result is an
    // empty set with a count of 0, not -1.
    request->Body = QByteArray("{\"SET\":{\"name\":\"nobody\"}}");
    query->reqJParamsToSQL();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(VarToStr(query->RecordCount()), "0");
    // The id reaches :ID without regard to case. The statement has no parameter called other, and
    // the blank NAME adds no row, so row 12 comes back alone.
    request->Params = {QStringLiteral("id=12"), QStringLiteral("other=1"), QStringLiteral("NAME=")};
    query->reqParamsToSQL();
    EXPECT_EQ(rows(), QStringList({"row 12"}));
    // The 250 rows of the fixture and the one inserted above: the SQL-like value did not run as a
    // statement.
    EXPECT_EQ(VarToInt(c.Execute(QStringLiteral("SELECT COUNT(*) FROM T")).Rows[0][0]), 251);
}

TEST_F(DataSources, ScriptsAndStreaming)
{
    query->SetSQL(QStringLiteral("SELECT ID, NAME FROM T WHERE ID <= 3 ORDER BY ID"));
    Run();
    auto *script = new TXScript(&scheme);
    script->SetName(QStringLiteral("Script1"));
    // A script reaches an object by name through a reference nested in it, so the query and the
    // database each get one. The casts give both list entries the same pointer type.
    for (TFmxObject *target : {static_cast<TFmxObject *>(query), static_cast<TFmxObject *>(database)}) {
        auto *ref = new TXObjectRef(&scheme);
        ref->SetRefObject(target);
        ref->SetParent(script);
    }
    // The script must use the method names exactly as they are registered for scripts; the check
    // of CompileError below fails on a name that is not known.
    script->SetScriptCode(QStringLiteral(
        "begin\n"
        "  Script1.Param1 := Query1.Open;\n"
        "  Query1.GoToRec(2);\n"
        "  Script1.Param2 := Query1.GetFieldName('NAME') + '/' + IntToStr(Query1.RecordNo);\n"
        "  if Query1.Locate('ID', 3) then Script1.Param3 := Query1.RecordsToJson;\n"
        "  Database1.StrartTransaction;\n"
        "  Database1.RollbackRetainign;\n"
        "  Database1.Rollback;\n"
        "end."));
    // The script is made after Run, so this phase is called by hand; the script has to be compiled
    // before it can run.
    script->IRAfterRun();
    ASSERT_FALSE(script->CompileError()) << errors->Text().toStdString();
    script->Run();
    EXPECT_EQ(VarToStr(script->Param1()), "OK");
    EXPECT_EQ(VarToStr(script->Param2()), "row 2/2");
    // RecordsToJson covers the whole record set, although Locate has just moved to the third
    // record.
    EXPECT_EQ(VarToStr(script->Param3()), R"([{"ID":1,"NAME":"row 1"},{"ID":2,"NAME":"row 2"},{"ID":3,"NAME":"row 3"}])");

    // the connection definition is saved as typed, but for a protected password; an older file's
    // plain password loads and is protected at once
    database->ConnectionParams()->SetText(QStringLiteral("DriverID=PG\nPassword=secret\nDatabase=@x"));
    const QString databaseText = ComponentToText(database);
    EXPECT_FALSE(databaseText.contains(QStringLiteral("secret"))) << databaseText.toStdString();
    const QString olderFile = QStringLiteral("object Database1: TXDatabase\n"
                                             "  ConnectionParams = (\n"
                                             "    'DriverID=PG'\n"
                                             "    'Password=secret'\n"
                                             "    'Database=@x')\n"
                                             "end\n");
    // Both texts must load to the same result: the newly saved one, whose password is already
    // protected, and the older one, where it is plain.
    for (const QString &text : {databaseText, olderFile}) {
        std::unique_ptr<TComponent> copy(ComponentFromText(text));
        auto *read = qobject_cast<TXDatabase *>(copy.get());
        ASSERT_NE(read, nullptr);
        const QStringList lines = read->ConnectionParams()->ToStringList();
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0], "DriverID=PG");
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Password={XC1}"))) << lines[1].toStdString();
        // The first 9 characters are the key and its equals sign; the rest is the protected value,
        // which must turn back into the password.
        EXPECT_EQ(UnprotectCredential(lines[1].mid(9)), "secret");
        EXPECT_EQ(lines[2], "Database=@x");
    }
    EXPECT_TRUE(databaseText.contains(QStringLiteral("Password={XC1}")));
    query->SetGeneratorName(QStringLiteral("GEN_T"));
    const QString queryText = ComponentToText(query);
    EXPECT_FALSE(queryText.contains(QStringLiteral("MaxAffectRecords"))) << "the default is not written";
    std::unique_ptr<TComponent> queryCopy(ComponentFromText(queryText));
    auto *readQuery = qobject_cast<TXQuery *>(queryCopy.get());
    ASSERT_NE(readQuery, nullptr);
    EXPECT_EQ(readQuery->SQL(), query->SQL());
    EXPECT_EQ(readQuery->GeneratorName(), "GEN_T");
    // The limit is not in the text, so the loaded query has it from its own default. That default
    // must stay 100, or saved files would load with a different limit.
    EXPECT_EQ(readQuery->MaxAffectRecords(), 100);
}

} // namespace
