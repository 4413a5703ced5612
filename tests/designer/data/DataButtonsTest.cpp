// The other buttons of the data and JSON objects, through the designer's own windows: the text
// editors of a database's client library, a query's statement and a parser's JSON, the JSON-path
// tag's data-source picker, and the reference rows the objects add to the main window's
// "On Referanges" tree (the CSV table's and the recipe set's included).
#include "ClassRegistry.h"
#include "DataWindowsSupport.h"
#include "DesignDataModule.h"
#include "DesignerTreeView.h"
#include "GlobalDataModule.h"
#include "MainForm.h"
#include "ObjectListForm.h"
#include "ShowMessage.h"
#include "StringEditForm.h"
#include "Variants.h"
#include "XAlarm.h"
#include "XJsonParser.h"
#include "XLedP.h"
#include "XMemoSyntaxes.h"
#include "XSynMemo.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

using DataButtons = DataWindowsTest;

// Copies of what a string editor showed, taken while it was open, so the test can compare them
// once the modal call has returned. One object serves several editors in turn: an editor that
// never opened would leave the values of the one before, and the captions, which differ, would
// then fail.
struct TEditorSeen
{
    QString Caption, Text, Syntax;
    QSize Size;
    bool SqlStyled = false;
};

// Answers the next string editor with NewText after noting what it showed.
void AnswerEditor(TEditorSeen &Seen, const QString &NewText)
{
    // The answer has to be registered before the button that opens the editor is clicked. Seen is
    // held by reference and must outlive the dialog; NewText is copied because the handler runs
    // after this function has returned.
    OnNextModal<TStringEditForm>([&Seen, NewText](TStringEditForm *F) {
        Seen.Caption = F->windowTitle();
        // The old text has to be read here, before SetText further down replaces it.
        Seen.Text = F->GetText();
        Seen.Size = F->size();
        Seen.Syntax = F->SyntaxComboBox->currentText();
        // Compares the styler objects themselves, so the editor must really use the form's SQL
        // styler and not merely show its name in the combo box.
        Seen.SqlStyled = F->ScriptEditor->SyntaxStyles() == static_cast<TXMemoSyntaxStyler *>(F->SQLSyntax());
        F->SetText(NewText);
        QTest::mouseClick(F->OkButton, Qt::LeftButton);
    });
}

TEST_F(DataButtons, TheTextEditorsOpenWithTheirCaptionsAndWriteBack)
{
    // No connection parameters are needed, since the library path is edited without connecting.
    TXDatabase *database = AddDatabase({});
    database->SetVendorLib(QStringLiteral("/usr/lib/old.so"));
    TEditorSeen seen;
    AnswerEditor(seen, QStringLiteral("/usr/lib/libfbclient.so.2"));
    // The handler has run by the time this call returns, so what it noted and the new property
    // value can be checked right after it.
    EXPECT_TRUE(database->IDClickPropertyButton(QStringLiteral("VendorLib")));
    EXPECT_EQ(seen.Caption, "Vendor library Path Editor");
    EXPECT_EQ(seen.Size, QSize(800, 150));
    EXPECT_EQ(seen.Text, "/usr/lib/old.so");
    EXPECT_EQ(database->VendorLib(), "/usr/lib/libfbclient.so.2");

    TXQuery *query = AddQuery(database, QStringLiteral("SELECT 1"));
    // A text of two lines shows that the line break survives the way from the editor into the
    // property.
    AnswerEditor(seen, QStringLiteral("SELECT 2\nFROM T"));
    EXPECT_TRUE(query->IDClickPropertyButton(QStringLiteral("SQL")));
    EXPECT_EQ(seen.Caption, "SQL  Editor");
    EXPECT_EQ(seen.Syntax, "SQL Syntax");
    EXPECT_TRUE(seen.SqlStyled);
    EXPECT_EQ(seen.Text, "SELECT 1");
    EXPECT_EQ(query->SQL(), "SELECT 2\nFROM T");

    auto *parser = new TXJsonParser(Host.Scheme());
    parser->SetState(TComponentStateFlag::csDesigning);
    parser->SetParent(Host.Scheme());
    parser->SetValue(QStringLiteral("{\"a\":1}"));
    AnswerEditor(seen, QStringLiteral("{\"a\":2}"));
    EXPECT_TRUE(parser->IDClickPropertyButton(QStringLiteral("Value")));
    EXPECT_EQ(seen.Caption, "Json Value Editor");
    EXPECT_EQ(seen.Text, "{\"a\":1}");
    // Value is a variant, hence VarToStr before the comparison with a string.
    EXPECT_EQ(VarToStr(parser->Value()), "{\"a\":2}");
}

TEST_F(DataButtons, TheJsonPathTagsQueryPickerListsTheDataSourcesOfTheScheme)
{
    TXDatabase *database = AddDatabase({});
    TXQuery *query = AddQuery(database, QString());
    // The alarm and the parser are there to be left out: the picker must offer the database and
    // the query but neither of these two.
    auto *alarm = new TXAlarm(Host.Scheme());
    alarm->SetName(QStringLiteral("Alarm1"));
    alarm->SetParent(Host.Scheme());
    auto *parser = new TXJsonParser(Host.Scheme());
    parser->SetState(TComponentStateFlag::csDesigning);
    parser->SetName(QStringLiteral("JsonParser1"));
    parser->SetParent(Host.Scheme());
    auto *tag = new TXJPTag(Host.Scheme());
    tag->SetState(TComponentStateFlag::csDesigning);
    tag->SetName(QStringLiteral("JPTag1"));
    // The tag sits below the parser while the query sits below the database, so the picker has to
    // find data sources outside the tag's own parent.
    tag->SetParent(parser);

    QString caption, preselected;
    QStringList listed;
    // Opens the picker once and answers it: a name selects that row and accepts, an empty string
    // cancels. Each run overwrites caption, listed and preselected, so they describe the latest
    // picker.
    const auto pick = [&](const QString &Choose) {
        OnNextModal<TObjectListForm>([&, Choose](TObjectListForm *F) {
            caption = F->windowTitle();
            listed.clear();
            // The tree may keep rows that it only hides, so hidden ones are skipped and listed
            // holds just what a user could see.
            for (QTreeWidgetItem *row : F->Tree()->AllItems())
                if (!row->isHidden())
                    listed << row->text(0);
            // A tree without a current row gives an empty string instead of a null access.
            preselected = F->Tree()->currentItem() ? F->Tree()->currentItem()->text(0) : QString();
            if (Choose.isEmpty()) {
                QTest::mouseClick(F->CancelButton(), Qt::LeftButton);
                // Leaves here so that the row search and the click on "Ok" don't run on a
                // cancelled form.
                return;
            }
            for (QTreeWidgetItem *row : F->Tree()->AllItems())
                if (row->text(0) == Choose)
                    ClickRow(F->Tree(), row);
            QTest::mouseClick(F->OkButton(), Qt::LeftButton);
        });
        EXPECT_TRUE(tag->IDClickPropertyButton(QStringLiteral("Query")));
    };
    pick(QStringLiteral("Query1"));
    EXPECT_EQ(caption, " Select: Query ");
    EXPECT_TRUE(listed.contains(QStringLiteral("Query1"))) << listed.join(u',').toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("Database1")));
    EXPECT_FALSE(listed.contains(QStringLiteral("Alarm1")));
    EXPECT_FALSE(listed.contains(QStringLiteral("JsonParser1")));
    EXPECT_EQ(tag->Query(), query);
    // The second run cancels: it shows that the picker opens on the query chosen before and that
    // cancelling keeps that choice.
    pick(QString());
    EXPECT_EQ(preselected, "Query1");
    EXPECT_EQ(tag->Query(), query);
}

// Column 0 of the rows at every depth, each parent before its children. The iterator takes a
// non-const tree, hence the cast, but the rows are only read. Tree must not be null.
QStringList TreeRows(const QTreeWidget *Tree)
{
    QStringList rows;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(Tree)); *it; ++it)
        rows << (*it)->text(0);
    return rows;
}

TEST(DataReferenceRows, TheDataObjectsListTheirReferencesInTheMainWindowsTree)
{
    // This test doesn't use the shared fixture, so it makes the data modules itself, before the
    // main form is built.
    CreateGlobalDataModule();
    CreateDesignDataModule();
    // Beeps and messages are swallowed while the form lives; both handlers are reset at the end so
    // that later tests don't inherit them.
    SetBeepHandler([] {});
    SetShowMessageHandler([](const QString &) {});
    TMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.resize(1500, 1000);
    TXScheme *scheme = form.ActiveScheme();
    // Makes an object by its class name through the registry. The scheme is passed for each one,
    // while Parent may differ: Query1 goes below Database1.
    const auto make = [scheme](const char *ClassName, TFmxObject *Parent, const QString &Name) {
        auto *obj = qobject_cast<TFmxObject *>(CreateComponent(QString::fromLatin1(ClassName), scheme));
        obj->SetParent(Parent);
        obj->SetName(Name);
        return obj;
    };
    auto *errors = qobject_cast<TXAlarm *>(make("TXAlarm", scheme, QStringLiteral("Errors")));
    auto *infos = qobject_cast<TXAlarm *>(make("TXAlarm", scheme, QStringLiteral("Infos")));
    auto *led = qobject_cast<TXLedP *>(make("TXLedP", scheme, QStringLiteral("Led1")));
    auto *database = qobject_cast<TXDatabase *>(make("TXDatabase", scheme, QStringLiteral("Database1")));
    auto *query = qobject_cast<TXQuery *>(make("TXQuery", database, QStringLiteral("Query1")));
    auto *parser = qobject_cast<TXJsonParser *>(make("TXJsonParser", scheme, QStringLiteral("JsonParser1")));
    auto *table = qobject_cast<TXBaseTagContiner *>(make("TXCsvTable", scheme, QStringLiteral("CsvTable1")));
    auto *recipes = qobject_cast<TXBaseTagContiner *>(make("TXRecipes", scheme, QStringLiteral("Recipes1")));
    // qobject_cast gives null for an object of another class, so a name registered for the wrong
    // class stops the test here, before the pointers are used.
    ASSERT_TRUE(errors && infos && led && database && query && parser && table && recipes);
    // The list type is spelled out because the pointers have different classes and a bare braced
    // list couldn't be deduced. Five objects with three references each, plus the query's
    // database, make 16 references; 14 are expected as rows and two are checked to be absent.
    for (TXBaseTagContiner *c : std::initializer_list<TXBaseTagContiner *>{database, query, parser, table, recipes}) {
        c->SetAlarmError(errors);
        c->SetAlarmInfo(infos);
        c->SetActiveLed(led);
    }
    query->SetDatabase(database);

    QTabBar *bar = form.findChild<QTabWidget *>(QStringLiteral("PropertyTabControl"))->tabBar();
    // The page is found by its caption and not by a fixed index, so moving the tab doesn't break
    // the test.
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == QStringLiteral("On Referanges"))
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    const QStringList rows = TreeRows(form.findChild<TDesignerTreeView *>(QStringLiteral("OnReferangesTreeView")));
    const QStringList expected{
        QStringLiteral("Database1.AlarmError <~ Errors"), QStringLiteral("Database1.AlarmInfo <~ Infos"),
        QStringLiteral("Database1.ActiveLed <~ Led1"),    QStringLiteral("Query1.AlarmError <~ Errors"),
        QStringLiteral("Query1.AlarmInfo <~ Infos"),      QStringLiteral("Query1.ActiveLed <~ Led1"),
        QStringLiteral("Query1.Database <~ Database1"),   QStringLiteral("JsonParser1.AlarmError <~ Errors"),
        QStringLiteral("JsonParser1.AlarmInfo <~ Infos"),  QStringLiteral("CsvTable1.AlarmError <~ Errors"),
        QStringLiteral("CsvTable1.AlarmInfo <~ Infos"),    QStringLiteral("Recipes1.AlarmError <~ Errors"),
        QStringLiteral("Recipes1.AlarmInfo <~ Infos"),     QStringLiteral("Recipes1.ActiveLed <~ Led1")};
    // Only the presence of each row is checked; the order and further rows are left open. A
    // failure prints the whole tree.
    for (const QString &row : expected)
        EXPECT_TRUE(rows.contains(row)) << row.toStdString() << " in\n" << rows.join(u'\n').toStdString();
    // The LED was set on the parser and the CSV table as well, so these rows are missing although
    // the references exist.
    EXPECT_FALSE(rows.contains(QStringLiteral("JsonParser1.ActiveLed <~ Led1")));
    EXPECT_FALSE(rows.contains(QStringLiteral("CsvTable1.ActiveLed <~ Led1")));
    SetShowMessageHandler(nullptr);
    SetBeepHandler(nullptr);
}

} // namespace
