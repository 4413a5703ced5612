/*
 * Lets the engineer edit connection parameters as lines, try them and pick a table. Showing the
 * dialog loads SourceParams into the editor, and choosing a template replaces that text. Connect
 * opens the dialog's own test connection from the present lines and fills the table list. Ok
 * copies the lines and the selected table's SQL name into the result fields, and does not require
 * a test first.
 */
#include "DatabaseConnectForm.h"
#include "CodeEditorPane.h"
#include "ConnectionLines.h"
#include "DbConnection.h"
#include "DesignerTreeView.h"
#include "PickerForm.h"
#include "XSynMemo.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// One object at file level, shared by successive dialogs of this kind, so it outlives each of
// them.
TRememberedSize g_size;

// The table's name as SQL writes it, kept with its row.
constexpr int SqlNameRole = Qt::UserRole + 1;

} // namespace

TXDatabaseConnectForm::TXDatabaseConnectForm(QWidget *Parent)
    : TDataDialog(Parent, &g_size),
      FTestDatabase(std::make_shared<TDbConnection>())
{
    setObjectName(QStringLiteral("DatabaseConnectForm"));
    setWindowTitle(QStringLiteral("Connection Editor"));
    // The size for the first showing; a remembered size replaces it in showEvent.
    resize(472, 452);
    // The dialog shows its own wait cursor around the test.
    FTestDatabase->SetSilent(true);

    QVBoxLayout *layout = BareLayout(this);
    Splitter1 = DialogSplitter(Qt::Vertical, this, "Splitter1");
    // The pane is a member, so it is destroyed before the dialog's child widgets, while the
    // splitter still exists.
    FEditor = std::make_unique<TCodeEditorPane>(Splitter1);
    Splitter1->addWidget(FEditor->Widget());
    TableListBox = new QListWidget(Splitter1);
    TableListBox->setObjectName(QStringLiteral("TableListBox"));
    TableListBox->setIconSize(QSize(16, 16));
    Splitter1->addWidget(TableListBox);
    // Extra height goes to the editor while the list keeps its own. The editor starts with what
    // the bar and the list leave: 452 - 42 - 182 = 228.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({452 - 42 - 182, 182});
    layout->addWidget(Splitter1, 1);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("BottomLayout"));
    bar->setFixedHeight(42);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 6, 8, 6);
    TestButton = new QPushButton(QStringLiteral("Connect"), bar);
    TestButton->setObjectName(QStringLiteral("TestButton"));
    TestButton->setToolTip(QStringLiteral("Connect To Databse"));
    OkButton = new QPushButton(QStringLiteral("Ok"), bar);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    ConnectionSelectComboBox = new QComboBox(bar);
    ConnectionSelectComboBox->setObjectName(QStringLiteral("ConnectionSelectComboBox"));
    ConnectionSelectComboBox->setToolTip(QStringLiteral("Select Connection  Template For Database"));
    ConnectionSelectComboBox->addItems({QStringLiteral("MsSQL Windowsr Autorizatioation"),
                                        QStringLiteral("MsSQL Server Autorizatioation"), QStringLiteral("Firebird"),
                                        QStringLiteral("SQLite")});
    // Preselects a template without loading it: the editor is filled on activated, which follows a
    // user's choice and not a call like this one.
    ConnectionSelectComboBox->setCurrentIndex(0);
    // The items are long; the combo box gives way so that the dialog keeps its width.
    ConnectionSelectComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ConnectionSelectComboBox->setMinimumContentsLength(12);
    Button1 = new QPushButton(QStringLiteral("Cancel"), bar);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Without this, Enter could press one of the buttons while the engineer is working elsewhere
    // in the dialog.
    for (QPushButton *button : {TestButton, OkButton, Button1})
        button->setAutoDefault(false);
    barLayout->addWidget(TestButton);
    barLayout->addWidget(OkButton);
    barLayout->addWidget(ConnectionSelectComboBox, 1);
    barLayout->addWidget(Button1);
    layout->addWidget(bar);

    connect(TestButton, &QPushButton::clicked, this, &TXDatabaseConnectForm::TestButtonClick);
    connect(OkButton, &QPushButton::clicked, this, &TXDatabaseConnectForm::OkButtonClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    // A choice in the drop-down (or by the keys) fills the editor.
    connect(ConnectionSelectComboBox, &QComboBox::activated, this,
            &TXDatabaseConnectForm::ConnectionSelectComboBoxClosePopup);
}

TXDatabaseConnectForm::~TXDatabaseConnectForm() = default;

TXSynMemo *TXDatabaseConnectForm::ScriptEditor() const
{
    return FEditor->Editor();
}

QStringList TXDatabaseConnectForm::EditorLines() const
{
    return FEditor->Lines();
}

void TXDatabaseConnectForm::SetEditorLines(const QStringList &Lines)
{
    FEditor->SetLines(Lines);
}

// Index is the item's place in ConnectionSelectComboBox, so the cases must keep the order of its
// addItems call. Another index, such as the -1 of a combo box without a selection, gives no lines
// and so empties the editor.
QStringList TXDatabaseConnectForm::TemplateLines(int Index)
{
    // The sample passwords are placeholders the engineer replaces.
    switch (Index) {
    case 0:
        return {QStringLiteral("DriverID=MSSQL"), QStringLiteral("Server=localhost\\SQLEXPRESS"),
                QStringLiteral("Database=Northwind"), QStringLiteral("OSAuthent=Yes"), QStringLiteral("MARS=no")};
    case 1:
        return {QStringLiteral("DriverID=MSSQL"), QStringLiteral("Server=127.0.0.1"),
                QStringLiteral("Database=Northwind"), QStringLiteral("User_Name=sa"), QStringLiteral("Password=123")};
    case 2:
        return {QStringLiteral("DriverID=FB"),         QStringLiteral("Database=@TEST.FDB"),
                QStringLiteral("Protocol=TCPIP"),      QStringLiteral("Server=127.0.0.1"),
                QStringLiteral("SQLDialect=3"),        QStringLiteral("User_Name=SYSDBA"),
                QStringLiteral("Password=plorvanet"),  QStringLiteral("CharacterSet=UNICODE_FSS"),
                QStringLiteral("ExtendedMetadata=True")};
    case 3:
        return {QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=TEST.sdb"),
                QStringLiteral("CharacterSet=utf8"), QStringLiteral("Password=123")};
    default:
        return {};
    }
}

void TXDatabaseConnectForm::FormShow()
{
    ScriptEditor()->SetCursor(0, 0);
    // SourceParams is read at showing, not in the constructor, so it can be set in between.
    // Showing the dialog again would load it over any edits.
    FEditor->SetLines(SourceParams);
}

// Choosing the same template again also arrives here and brings its sample lines back, discarding
// what was typed.
void TXDatabaseConnectForm::ConnectionSelectComboBoxClosePopup()
{
    FEditor->Clear();
    FEditor->SetLines(TemplateLines(ConnectionSelectComboBox->currentIndex()));
}

void TXDatabaseConnectForm::TestButtonClick()
{
    TBusyPickerCursor cursor(crDefault);
    try {
        // The connection stays open after a successful test, so a second press must close it
        // before the new parameters are set.
        FTestDatabase->Close();
        FTestDatabase->SetParams(ConnectionLinesToOpen(FEditor->Lines()));
        // The client library is the one the data layer's driver was built with: SourceVendorLib
        // has no effect here.
        FTestDatabase->Open();
        const QStringList tables = FTestDatabase->Tables();
        // The names are gathered before the list is cleared, so a failure in opening, listing or
        // quoting leaves the former rows in place. Quoting is done now, while the connection is
        // open, and Ok just reads the stored result. A table Orders keeps its name; Order Details,
        // with its space, is quoted by the driver.
        QList<QPair<QString, QString>> rows;
        for (const QString &table : tables)
            rows.append({table, SqlName(*FTestDatabase, table, true)});
        TableListBox->clear();
        const QIcon icon = TDesignerTreeView::ImageIcon(101);
        for (const auto &[name, sqlName] : rows) {
            // Giving the list as parent also adds the item to it.
            auto *item = new QListWidgetItem(icon, name, TableListBox);
            item->setData(SqlNameRole, sqlName);
        }
    } catch (const std::exception &) {
        // The dialog stays open after a failed test, with the editor's lines untouched, so they
        // can be corrected and tried again.
        ShowError();
    }
}

void TXDatabaseConnectForm::OkButtonClick()
{
    // These are the lines as typed, not the form ConnectionLinesToOpen makes for the test.
    FResultParams = FEditor->Lines();
    const QList<QListWidgetItem *> selected = TableListBox->selectedItems();
    // Without a selected row the table is an empty string.
    FResultTable = selected.isEmpty() ? QString() : selected.first()->data(SqlNameRole).toString();
    // The result fields must be set before this call, because it ends the dialog and the caller's
    // exec() returns.
    accept();
}
