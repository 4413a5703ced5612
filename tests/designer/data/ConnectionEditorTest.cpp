// The connection editor behind a database's wizard button: templates, a test connection of its
// own that lists the user's tables, "Ok" storing the text (its password protected) and adding a
// query for the chosen table, failures shown inside the dialog, and "Cancel".
#include "ConnectionLines.h"
#include "Credential.h"
#include "DataWindowsSupport.h"
#include "DatabaseConnectForm.h"
#include "DbTestSupport.h"
#include "Variants.h"
#include "XSynMemo.h"

#include <QComboBox>
#include <QFrame>
#include <QPushButton>

namespace {

// Calls the handler with the button as its own sender, as a click would. It returns once the
// dialog is closed, so OnNextModal has to be set up before.
void OpenEditor(TXDatabase *Database)
{
    Database->WizardButton()->OnClick(Database->WizardButton());
}

using ConnectionEditor = DataWindowsTest;

TEST_F(ConnectionEditor, TemplatesFillTheEditorAndCancelStoresNothing)
{
    TXDatabase *database = AddDatabase({});
    QString title;
    QSize size;
    QStringList shown, afterKeys, firebird;
    bool comboReady = false;
    OnNextModal<TXDatabaseConnectForm>([&](TXDatabaseConnectForm *F) {
        title = F->windowTitle();
        size = F->size();
        shown = F->EditorLines();
        // The form is gone after the callback, so its state is folded into one flag here. The
        // list's height may be off by up to 8 pixels.
        comboReady = F->ConnectionSelectComboBox->currentIndex() == 0 && F->ConnectionSelectComboBox->count() == 4
                     && std::abs(F->TableListBox->height() - 182) <= 8;
        F->ConnectionSelectComboBox->setFocus();
        // From row 0 to row 1. Template 0 was current on opening without being written to the
        // editor; only a change of row fills in the lines.
        QTest::keyClick(F->ConnectionSelectComboBox, Qt::Key_Down);
        afterKeys = F->EditorLines();
        QTest::keyClick(F->ConnectionSelectComboBox, Qt::Key_Down);
        firebird = F->EditorLines();
        QTest::mouseClick(F->Button1, Qt::LeftButton);
    });
    OpenEditor(database);
    EXPECT_EQ(title, "Connection Editor");
    EXPECT_EQ(size, QSize(472, 452));
    // An empty editor may report no lines or one empty line; both are accepted.
    EXPECT_TRUE(shown.isEmpty() || shown == QStringList{QString()}) << shown.join(u'|').toStdString();
    EXPECT_TRUE(comboReady);
    EXPECT_EQ(afterKeys, TXDatabaseConnectForm::TemplateLines(1));
    EXPECT_EQ(afterKeys.last(), "Password=123");
    ASSERT_EQ(firebird.size(), 9);
    EXPECT_EQ(firebird.first(), "DriverID=FB");
    EXPECT_TRUE(firebird.contains(QStringLiteral("Password=plorvanet")));
    EXPECT_EQ(TXDatabaseConnectForm::TemplateLines(0)[1], "Server=localhost\\SQLEXPRESS");
    EXPECT_EQ(TXDatabaseConnectForm::TemplateLines(3).last(), "Password=123");
    // Two templates had been in the editor, yet the definition is still empty after Cancel.
    EXPECT_TRUE(database->ConnectionParams()->ToStringList().isEmpty());
}

TEST_F(ConnectionEditor, ConnectListsTheUsersTablesAndOkAddsAQueryForTheChosenOne)
{
    // One plain name, one with a space that needs quoting, and a view. The view must not turn up
    // in the list of tables.
    Sql(QStringLiteral("t.sdb"), {QStringLiteral("CREATE TABLE CUSTOMER (ID INTEGER PRIMARY KEY, NAME TEXT)"),
                                  QStringLiteral("CREATE TABLE \"order items\" (ID INTEGER, \"unit price\" REAL)"),
                                  QStringLiteral("INSERT INTO \"order items\" VALUES (1, 2.5)"),
                                  QStringLiteral("CREATE VIEW V AS SELECT * FROM CUSTOMER")});
    const QStringList typed{QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=@t.sdb"),
                            QStringLiteral("Password=s3cret-typed")};
    TXDatabase *database = AddDatabase({});
    QStringList tables, afterFailure, textAfterFailure;
    QString failure, failureStyle;
    bool iconsShown = false;
    OnNextModal<TXDatabaseConnectForm>([&](TXDatabaseConnectForm *F) {
        F->SetEditorLines(typed);
        QTest::mouseClick(F->TestButton, Qt::LeftButton);
        tables = ListTexts(F->TableListBox);
        iconsShown = F->TableListBox->count() > 0 && !F->TableListBox->item(0)->icon().isNull();
        // A definition that does not connect: the list and the text stay, the driver's text shows.
        F->SetEditorLines({QStringLiteral("DriverID=Nope")});
        // A failing test after a good one: the message appears in the dialog, while the tables
        // listed before and the text just entered both stay.
        QTest::mouseClick(F->TestButton, Qt::LeftButton);
        failure = F->MessageText();
        failureStyle = F->MessagePanel() ? F->MessagePanel()->styleSheet() : QString();
        afterFailure = ListTexts(F->TableListBox);
        textAfterFailure = F->EditorLines();
        // The good text goes back in before OK, since OK stores what the editor holds. The list is
        // still filled from the first test, so a row can be picked without connecting again.
        F->SetEditorLines(typed);
        ClickRow(F->TableListBox, QStringLiteral("CUSTOMER"));
        QTest::mouseClick(F->OkButton, Qt::LeftButton);
    });
    OpenEditor(database);
    EXPECT_EQ(tables, (QStringList{QStringLiteral("CUSTOMER"), QStringLiteral("order items")}));
    EXPECT_TRUE(iconsShown);
    EXPECT_EQ(failure, "Driver Nope is not available.");
    EXPECT_TRUE(failureStyle.contains(QStringLiteral("#ff8b0000"))) << failureStyle.toStdString();
    EXPECT_EQ(afterFailure, tables);
    EXPECT_EQ(textAfterFailure, QStringList{QStringLiteral("DriverID=Nope")});

    // The text is stored with the password protected; it still opens.
    const QStringList stored = database->ConnectionParams()->ToStringList();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored.mid(0, 2), typed.mid(0, 2));
    // "Password=" has 9 characters, so mid(9) is the value alone. It must be in protected form,
    // and the typed password must not occur anywhere in the stored lines.
    EXPECT_TRUE(IsProtectedCredential(stored[2].mid(9))) << stored[2].toStdString();
    EXPECT_FALSE(stored.join(u'\n').contains(QStringLiteral("s3cret-typed")));
    // The way back: this function turns the stored lines into ones a connection can use, with the
    // typed password restored.
    EXPECT_EQ(ConnectionLinesToOpen(stored)[2], "Password=s3cret-typed");
    auto *query = qobject_cast<TXQuery *>(Host.Scheme()->FindComponent(QStringLiteral("Query1")));
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->SQL(), "SELECT * FROM CUSTOMER");
    // The new query becomes a child of the database, placed at (10, 10) inside it.
    EXPECT_EQ(query->Parent(), database);
    EXPECT_EQ(query->Width(), 100);
    EXPECT_EQ(query->Height(), 80);
    EXPECT_EQ(query->Position()->X(), 10);
    EXPECT_EQ(query->Position()->Y(), 10);

    // Reopened, the editor shows the stored text; a table whose name is no identifier is quoted.
    QStringList reopened;
    OnNextModal<TXDatabaseConnectForm>([&](TXDatabaseConnectForm *F) {
        reopened = F->EditorLines();
        // The editor now holds the protected password, so a filled list also shows that the test
        // connection can open the stored form.
        QTest::mouseClick(F->TestButton, Qt::LeftButton);
        ClickRow(F->TableListBox, QStringLiteral("order items"));
        QTest::mouseClick(F->OkButton, Qt::LeftButton);
    });
    OpenEditor(database);
    EXPECT_EQ(reopened, stored);
    auto *quoted = qobject_cast<TXQuery *>(Host.Scheme()->FindComponent(QStringLiteral("Query2")));
    ASSERT_NE(quoted, nullptr);
    // The space makes the name no plain identifier, so it is put in double quotes. CUSTOMER above
    // needed none.
    EXPECT_EQ(quoted->SQL(), "SELECT * FROM \"order items\"");
    // Both queries open through the database with the stored definition.
    database->IRConnect();
    database->Connect();
    ASSERT_TRUE(database->GetError().isEmpty()) << database->GetError().toStdString();
    for (TXQuery *q : {query, quoted}) {
        q->SetDatabase(database);
        EXPECT_EQ(VarToStr(q->Open()), "OK") << q->SQL().toStdString();
    }
    // One row was inserted into "order items", so the quoted statement really reads that table.
    EXPECT_EQ(quoted->RecordCount().toInt(), 1);
}

TEST_F(ConnectionEditor, AWrongPostgresPasswordShowsTheServersTextAndKeepsListAndText)
{
    const QStringList params = PeerParams(QStringLiteral("postgres"), QStringLiteral("PG"));
    // The test needs a reachable Postgres server with known parameters; without them it stops
    // here, before a table is created.
    ASSERT_FALSE(params.isEmpty());
    // A fresh name, so the table cannot be mistaken for one already on the server.
    const QString table = UniqueTable("conn_editor");
    {
        TDbConnection c;
        c.SetParams(params);
        c.Open();
        c.Execute(QStringLiteral("CREATE TABLE %1 (ID INTEGER)").arg(table));
    }
    const QString wrong = QStringLiteral("Not-The-Password-52");
    QStringList wrongLines = params;
    // The old password line is taken out before the wrong one is added, so the definition holds
    // exactly one.
    wrongLines.removeIf([](const QString &l) { return l.startsWith(u"Password="); });
    wrongLines << QStringLiteral("Password=") + wrong;
    TXDatabase *database = AddDatabase(params);
    QStringList before, after, text;
    QString message;
    OnNextModal<TXDatabaseConnectForm>([&](TXDatabaseConnectForm *F) {
        // The first test uses the right password, so there is a filled list for the failed attempt
        // to leave alone.
        QTest::mouseClick(F->TestButton, Qt::LeftButton);
        before = ListTexts(F->TableListBox);
        F->SetEditorLines(wrongLines);
        QTest::mouseClick(F->TestButton, Qt::LeftButton);
        message = F->MessageText();
        after = ListTexts(F->TableListBox);
        text = F->EditorLines();
        QTest::mouseClick(F->Button1, Qt::LeftButton);
    });
    OpenEditor(database);
    EXPECT_TRUE(before.contains(table)) << before.join(u',').toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("password authentication failed"))) << message.toStdString();
    // The server's text is shown to the user and must not repeat the password that was tried.
    EXPECT_FALSE(message.contains(wrong));
    EXPECT_EQ(after, before);
    EXPECT_EQ(text, wrongLines);
    // cancelled: the definition is the one stored (its password protected since it was set)
    EXPECT_EQ(ConnectionLinesToOpen(database->ConnectionParams()->ToStringList()), ConnectionLinesToOpen(params));
    // The checks after the table was created are EXPECTs, which do not end the test, so a failed
    // one still leads to this clean-up.
    TDbConnection c;
    c.SetParams(params);
    c.Open();
    c.Execute(QStringLiteral("DROP TABLE %1").arg(table));
}

} // namespace
