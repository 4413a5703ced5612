// The query builder behind a query's wizard button: tables and fields of its own connection, the
// starting SELECT, a limited run and a run with typed parameters into the grid, and "Ok" making
// the query's tags and parameters on the 20-pixel grid, or only handing the SQL back.
#include "DataWindowsSupport.h"
#include "DesignerTreeView.h"
#include "QueryBuilderForm.h"
#include "XDbComunicator.h"
#include "XSynMemo.h"
#include "CodeEditorPane.h"
#include "XTreeViewItem.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

namespace {

// Gives each test an SQLite file with a table T of seven rows and a table whose names need
// quoting, and a database object that points to it. A test adds a query, registers its answer with
// OnNextModal and calls Open; the answer drives the builder and copies out what has to be checked
// after it closed.
struct QueryBuilder : DataWindowsTest
{
    TXDatabase *Database = nullptr;

    QueryBuilder()
    {
        QStringList rows{QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(20))")};
        // arg replaces both places of %1, so i = 5 gives the row (5, 'n5'), which a parameter test
        // looks up later.
        for (int i = 1; i <= 7; ++i)
            rows << QStringLiteral("INSERT INTO T VALUES (%1, 'n%1')").arg(i);
        rows << QStringLiteral("CREATE TABLE \"order items\" (ID INTEGER, \"unit price\" REAL)")
             << QStringLiteral("INSERT INTO \"order items\" VALUES (3, 1.5)");
        // The file is filled before the database object is made. Sql writes into the project
        // folder, and the object reaches the same file through the name with the leading @.
        Sql(QStringLiteral("q.sdb"), rows);
        Database = AddDatabase({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=@q.sdb")});
    }
    // Runs the wizard button's handler directly with the button as sender; the answer must already
    // be registered.
    static void Open(TXQuery *Query) { Query->WizardButton()->OnClick(Query->WizardButton()); }
    // Reads the displayed text through the grid's model, so it doesn't matter whether the cell is
    // scrolled into view.
    static QString Cell(const TXQueryBuilderForm *F, int Row, int Column)
    {
        return F->DataGrid->model()->index(Row, Column).data().toString();
    }
    static QList<TFmxObject *> Children(TXQuery *Query) { return DesignChildren(Query); }
};

TEST_F(QueryBuilder, FieldsOfTheClickedTableMakeTheStartingSelect)
{
    TXQuery *query = AddQuery(Database, QStringLiteral("SELECT 1"));
    QString title;
    bool hiddenAtStart = false, enabledAfterConnect = false;
    QString startText, exTexts;
    QStringList fields, generated, quotedLines;
    OnNextModal<TXQueryBuilderForm>([&](TXQueryBuilderForm *F) {
        title = F->windowTitle();
        startText = F->EditorText();
        // The starting state is folded into one flag while the form is open: the second tab and
        // the field lists hidden, the buttons disabled, the row limit at 10 with a maximum of
        // 1000.
        hiddenAtStart = !F->TabControl->isTabVisible(1) && F->TableFieldLayout->isHidden()
                        && F->FieldTreeView->isHidden() && !F->RunButton->isEnabled()
                        && !F->GenerateButton->isEnabled() && !F->ParametersButton->isEnabled()
                        && F->MaxRowNumberBox->value() == 10 && F->MaxRowNumberBox->maximum() == 1000;
        // Connecting fills the table list and enables "Run", so it has to come before the clicks
        // on tables.
        QTest::mouseClick(F->ConnectButton, Qt::LeftButton);
        enabledAfterConnect = F->RunButton->isEnabled() && !F->ConnectButton->isEnabled()
                              && F->TableFieldLayout->isVisible();
        ClickRow(F->TableListBox, QStringLiteral("T"));
        for (int i = 0; i < F->FieldTreeView->topLevelItemCount(); ++i) {
            fields << F->FieldTreeView->topLevelItem(i)->text(0);
            // The separator closes each field's type text, so one string checks the types and
            // their order.
            exTexts += ItemExText(F->FieldTreeView->topLevelItem(i)) + u'|';
        }
        // NAME then ID, with Ctrl: the statement lists them in the tree's order.
        ClickRow(F->FieldTreeView, F->FieldTreeView->topLevelItem(1));
        ClickRow(F->FieldTreeView, F->FieldTreeView->topLevelItem(0), Qt::ControlModifier);
        QTest::mouseClick(F->GenerateButton, Qt::LeftButton);
        generated = F->EditorText().split(u'\n');
        // Choosing another table replaces the fields and leaves none selected, which is the case
        // where the statement takes all of them.
        ClickRow(F->TableListBox, QStringLiteral("order items"));
        QTest::mouseClick(F->GenerateButton, Qt::LeftButton);
        quotedLines = F->EditorText().split(u'\n');
        QTest::mouseClick(F->CancelButton, Qt::LeftButton);
    });
    Open(query);
    EXPECT_EQ(title, "Query Build  Form");
    EXPECT_EQ(startText, "SELECT 1");
    EXPECT_TRUE(hiddenAtStart);
    EXPECT_TRUE(enabledAfterConnect);
    EXPECT_EQ(fields, (QStringList{QStringLiteral("ID"), QStringLiteral("NAME")}));
    EXPECT_EQ(exTexts, "  ftInteger|  ftString|");
    // The WHERE line is an SQL comment, so the statement runs unfiltered until the two dashes are
    // removed.
    EXPECT_EQ(generated, (QStringList{QStringLiteral(" SELECT ID,NAME"), QStringLiteral(" FROM T"),
                                      QStringLiteral(" -- WHERE ID = :ID")}));
    // Nothing selected: every field, names that are no identifiers quoted.
    EXPECT_EQ(quotedLines, (QStringList{QStringLiteral(" SELECT ID , \"unit price\""),
                                        QStringLiteral(" FROM \"order items\""), QStringLiteral(" -- WHERE ID = :ID")}));
    // The generated text was only in the editor; cancelling leaves the query's statement and
    // children as they were.
    EXPECT_EQ(query->SQL(), "SELECT 1");
    EXPECT_TRUE(Children(query).isEmpty());
}

TEST_F(QueryBuilder, RunsWithALimitAndWithTypedParameters)
{
    TXQuery *query = AddQuery(Database, QString());
    // Starting at -1 tells a grid that was never read from one with no rows, which is the expected
    // result for beforeParams.
    int limited = -1, beforeParams = -1;
    QString labelText, editText, found, failure;
    int areaHeight = 0;
    QPoint labelAt, editAt;
    bool parEnabled = false, parDisabledByKey = false, dataShown = false, stillOpen = false;
    OnNextModal<TXQueryBuilderForm>([&](TXQueryBuilderForm *F) {
        QTest::mouseClick(F->ConnectButton, Qt::LeftButton);
        F->SetEditorText(QStringLiteral("SELECT * FROM T ORDER BY ID"));
        // T has seven rows, so three rows in the grid can only come from this limit.
        F->MaxRowNumberBox->setValue(3);
        QTest::mouseClick(F->RunButton, Qt::LeftButton);
        dataShown = F->TabControl->currentWidget() == F->DataTab;
        limited = F->DataGrid->model()->rowCount();

        F->SetEditorText(QStringLiteral("SELECT ID, NAME FROM T WHERE ID = :ID"));
        // This run meets a parameter without a typed value: the grid stays empty, and a label and
        // an edit showing 0 appear for :ID.
        QTest::mouseClick(F->RunButton, Qt::LeftButton);
        beforeParams = F->DataGrid->model()->rowCount();
        const QList<QLabel *> labels = F->ParamsLayout->findChildren<QLabel *>();
        const QList<QLineEdit *> edits = F->ParamEdits();
        // Guards the indexing below: if the rows weren't made, the noted values stay empty and the
        // checks after the dialog fail without a crash.
        if (labels.size() == 1 && edits.size() == 1) {
            labelText = labels[0]->text();
            labelAt = labels[0]->pos();
            editText = edits[0]->text();
            editAt = edits[0]->pos();
            areaHeight = F->ParamsLayout->height();
            parEnabled = F->ParametersButton->isEnabled();
            // The edit starts with 0, which has to go first or the typed 5 would join it.
            edits[0]->clear();
            QTest::keyClicks(edits[0], QStringLiteral("5"));
            QTest::mouseClick(F->ParametersButton, Qt::LeftButton);
            found = F->DataGrid->model()->rowCount() == 1 ? Cell(F, 0, 0) + u'/' + Cell(F, 0, 1) : QString();
        }
        // A key released in the editor makes the parameter rows stale.
        F->TabControl->setCurrentWidget(F->QueryTab);
        F->ScriptEditor()->SetFocus();
        // The End key changes no text, so the button is disabled by the key itself and not by an
        // edit.
        QTest::keyClick(F->EditorPane()->InputWidget(), Qt::Key_End);
        parDisabledByKey = !F->ParametersButton->isEnabled();

        F->SetEditorText(QStringLiteral("SELEC * FROM T"));
        QTest::mouseClick(F->RunButton, Qt::LeftButton);
        failure = F->MessageText();
        // A failing statement must leave the form open with its message, so that the user can
        // correct the text.
        stillOpen = F->isVisible();
        QTest::mouseClick(F->CancelButton, Qt::LeftButton);
    });
    Open(query);
    EXPECT_TRUE(dataShown);
    EXPECT_EQ(limited, 3);
    EXPECT_EQ(beforeParams, 0);
    EXPECT_EQ(labelText, "  :ID");
    EXPECT_EQ(labelAt, QPoint(10, 7));
    EXPECT_EQ(editText, "0");
    EXPECT_EQ(editAt, QPoint(140, 5));
    // With one parameter the area is 5 + 22 + 5 = 32 pixels high; the first 5 is the top of the
    // edit.
    EXPECT_EQ(areaHeight, 5 + 22 + 5);
    EXPECT_TRUE(parEnabled);
    EXPECT_EQ(found, "5/n5");
    EXPECT_TRUE(parDisabledByKey);
    EXPECT_TRUE(failure.contains(QStringLiteral("syntax error"))) << failure.toStdString();
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(query->SQL().isEmpty());
}

TEST_F(QueryBuilder, OkMakesTagsAndParametersOnTheGridOnlyForAQueryWithoutChildren)
{
    // Fifteen columns are more than one row of the grid holds: a query 240 pixels wide has room
    // for 240 / 20 = 12 tags, so three go to a second row.
    QStringList columns;
    for (int i = 1; i <= 15; ++i)
        columns << QStringLiteral("C%1 INTEGER").arg(i);
    Sql(QStringLiteral("q.sdb"), {QStringLiteral("CREATE TABLE W (%1)").arg(columns.join(u','))});
    TXQuery *query = AddQuery(Database, QString(), 240);
    const QString statement = QStringLiteral("SELECT * FROM W WHERE C1 = :P1 AND C2 = :Second");
    bool okClosed = false;
    OnNextModal<TXQueryBuilderForm>([&](TXQueryBuilderForm *F) {
        QTest::mouseClick(F->ConnectButton, Qt::LeftButton);
        F->SetEditorText(statement);
        // "Run" isn't pressed before, so "Ok" has to find out the fields and parameters of the
        // statement itself.
        QTest::mouseClick(F->OkButton, Qt::LeftButton);
        okClosed = !F->isVisible();
    });
    Host.Commands.clear();
    Open(query);
    EXPECT_TRUE(okClosed);
    EXPECT_EQ(query->SQL(), statement);
    EXPECT_TRUE(Host.Commands.contains(QStringLiteral("ROI")));
    const QList<TFmxObject *> made = Children(query);
    // Fifteen fields and two parameters, with the tags first; the indexes below rely on this
    // order.
    ASSERT_EQ(made.size(), 17);
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        auto *tag = qobject_cast<TXDbTag *>(made[i]);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->Name(), QStringLiteral("DbTag%1").arg(i + 1));
        EXPECT_EQ(tag->FieldName(), QStringLiteral("C%1").arg(i + 1));
        EXPECT_EQ(tag->Owner(), Host.Scheme());
        // The tag at i = 11 is at x 220, y 20, and the one at i = 12 starts the next row at x 0, y
        // 40.
        EXPECT_EQ(tag->Position()->X(), i < 12 ? 20 * i : 20 * (i - 12));
        EXPECT_EQ(tag->Position()->Y(), i < 12 ? 20 : 40);
    }
    auto *p1 = qobject_cast<TXDbParam *>(made[15]);
    auto *p2 = qobject_cast<TXDbParam *>(made[16]);
    ASSERT_TRUE(p1 && p2);
    EXPECT_EQ(p1->Name(), "DbParam1");
    EXPECT_EQ(p1->ParamName(), "P1");
    EXPECT_EQ(p2->ParamName(), "Second");
    // Parameters go on in the grid after the tags: index 15 gives 20 * (15 - 12) = 60, and index
    // 16 gives 80 in the same row.
    EXPECT_EQ(p1->Position()->X(), 60);
    EXPECT_EQ(p2->Position()->X(), 80);
    EXPECT_EQ(p2->Position()->Y(), 40);

    // Again on the query that has children now, and on a query before connecting: only the SQL.
    OnNextModal<TXQueryBuilderForm>([&](TXQueryBuilderForm *F) {
        QTest::mouseClick(F->ConnectButton, Qt::LeftButton);
        F->SetEditorText(QStringLiteral("SELECT ID FROM T"));
        QTest::mouseClick(F->OkButton, Qt::LeftButton);
    });
    Open(query);
    EXPECT_EQ(query->SQL(), "SELECT ID FROM T");
    // The new statement has one field and no parameter, yet the 17 children stay: a query that has
    // children gets only the SQL.
    EXPECT_EQ(Children(query).size(), 17);

    auto *other = new TXQuery(Host.Scheme());
    other->SetName(QStringLiteral("Query2"));
    other->SetParent(Database);
    other->SetDatabase(Database);
    // "Connect" isn't pressed this time, so the statement is handed back and no tag is made,
    // although this query has no children.
    OnNextModal<TXQueryBuilderForm>([&](TXQueryBuilderForm *F) {
        F->SetEditorText(QStringLiteral("SELECT NAME FROM T"));
        QTest::mouseClick(F->OkButton, Qt::LeftButton);
    });
    Open(other);
    EXPECT_EQ(other->SQL(), "SELECT NAME FROM T");
    EXPECT_TRUE(Children(other).isEmpty());
}

TEST_F(QueryBuilder, OkLearnsTheFieldsOfAChangingStatementWithoutKeepingItsChange)
{
    TXQuery *query = AddQuery(Database, QString());
    OnNextModal<TXQueryBuilderForm>([&](TXQueryBuilderForm *F) {
        QTest::mouseClick(F->ConnectButton, Qt::LeftButton);
        // The condition holds for all seven rows whether LOW is null or 0, so a change that was
        // kept would empty the table. LOW appears twice to show that a repeated name makes one
        // parameter.
        F->SetEditorText(QStringLiteral("DELETE FROM T WHERE :LOW IS NULL OR ID > :LOW"));
        QTest::mouseClick(F->OkButton, Qt::LeftButton);
        // If "Ok" failed, the form would stay open and the modal call would never return, so the
        // message is recorded and the form closed.
        if (F->isVisible()) {
            ADD_FAILURE() << F->MessageText().toStdString();
            F->reject();
        }
    });
    Open(query);
    // A DELETE returns no columns, so the single child is the parameter and there is no tag.
    ASSERT_EQ(Children(query).size(), 1);
    EXPECT_EQ(qobject_cast<TXDbParam *>(Children(query)[0])->ParamName(), "LOW");
    // A connection of its own reads the file as it was committed, apart from whatever the
    // builder's connection did. The count of seven shows that the deletion wasn't kept.
    TDbConnection c;
    c.SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + Folder.filePath(QStringLiteral("q.sdb"))});
    c.Open();
    EXPECT_EQ(c.Execute(QStringLiteral("SELECT COUNT(*) FROM T")).Rows[0][0].toInt(), 7);
}

} // namespace
