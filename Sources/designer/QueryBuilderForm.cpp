/*
 * Lets the engineer write a SQL statement, try it on the dialog's own connection and turn its
 * fields and parameters into children of SourceXQuery. ResultSQLText carries the statement both
 * ways: FormShow loads it into the editor and OkButtonClick stores it back. Connecting comes
 * first; a table click then allows a generated SELECT, and a run either opens the statement or
 * lays out parameter edits for a second button to use. Table clicks and both kinds of run share
 * the recordset FFDQuery, which the grid reads through FGridModel, so they close it before reuse
 * and refresh the model afterwards. The children are made from a separate recordset.
 */
#include "QueryBuilderForm.h"
#include "CodeEditorPane.h"
#include "ConnectionLines.h"
#include "DbConnection.h"
#include "DbRecordSet.h"
#include "DbRecordSetModel.h"
#include "DesignInterface.h"
#include "DesignerTreeView.h"
#include "LogChannel.h"
#include "ObjectNaming.h"
#include "PickerForm.h"
#include "Position.h"
#include "TextHelpers.h"
#include "ValueConversion.h"
#include "XDatabase.h"
#include "XSynMemo.h"
#include "XTreeViewItem.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Kept outside the form so that it outlasts each dialog; every form hands the same address to
// TDataDialog.
TRememberedSize g_size;

// Item data role of a table's name as it goes into a statement; the item's visible text is the
// name as the connection lists it.
constexpr int SqlNameRole = Qt::UserRole + 1;
const char *const ParamNameProperty = "ParamName";

// A parameter's value typed from its edit's text (a number, a Boolean, a date...).
QVariant TypedValue(const QString &Text)
{
    // The same trimmed text is used to detect the type and to convert, so " 12 " is treated
    // exactly like "12".
    const QString trimmed = Text.trimmed();
    return ConvertToValueType(trimmed, DetectValueType(trimmed));
}

} // namespace

// FFDQuery is built from FTestDatabase, and members are initialised in the order the class
// declares them, so the connection has to be declared before the recordset.
TXQueryBuilderForm::TXQueryBuilderForm(QWidget *Parent)
    : TDataDialog(Parent, &g_size),
      FTestDatabase(std::make_shared<TDbConnection>()), FFDQuery(std::make_unique<TDbRecordSet>(FTestDatabase))
{
    setObjectName(QStringLiteral("QueryBuilderForm"));
    setWindowTitle(QStringLiteral("Query Build  Form"));
    resize(849, 452);
    // The dialog shows its own wait cursor around its work.
    FTestDatabase->SetSilent(true);
    FFDQuery->SetFetchLimit(1);

    auto *layout = BareLayout(this);
    TabControl = new QTabWidget(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    layout->addWidget(TabControl, 1);

    // "Query": the tables and fields above the editor.
    QueryTab = new QWidget;
    QueryTab->setObjectName(QStringLiteral("QueryTabItem"));
    Splitter2 = DialogSplitter(Qt::Vertical, QueryTab, "Splitter2");
    BareLayout(QueryTab)->addWidget(Splitter2);
    TableFieldLayout = new QWidget(Splitter2);
    TableFieldLayout->setObjectName(QStringLiteral("TableFieldLayout"));
    Splitter1 = DialogSplitter(Qt::Vertical, TableFieldLayout, "Splitter1");
    BareLayout(TableFieldLayout)->addWidget(Splitter1);
    TableListBox = new QListWidget(Splitter1);
    TableListBox->setObjectName(QStringLiteral("TableListBox"));
    TableListBox->setToolTip(QStringLiteral("Click To Show Fields"));
    TableListBox->setIconSize(QSize(16, 16));
    FieldTreeView = new TDesignerTreeView(Splitter1, 16);
    FieldTreeView->setObjectName(QStringLiteral("FieldTreeView"));
    FieldTreeView->setToolTip(QStringLiteral("Select Fields "));
    // Fields keep the statement's order.
    FieldTreeView->setSortingEnabled(false);
    // Several fields can be selected at once; GenerateButtonClick puts the selected ones into the
    // SELECT list.
    FieldTreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Splitter1->addWidget(TableListBox);
    Splitter1->addWidget(FieldTreeView);
    FEditor = std::make_unique<TCodeEditorPane>(Splitter2);
    Splitter2->addWidget(TableFieldLayout);
    Splitter2->addWidget(FEditor->Widget());
    Splitter2->setStretchFactor(1, 1);
    // The lower part starts with what the form's height of 452 leaves after the 42 of the button
    // bar and the 161 above: 249. The splitter scales both numbers to its real height.
    Splitter2->setSizes({161, 452 - 42 - 161});
    TabControl->addTab(QueryTab, QStringLiteral("Query"));

    // "Data": the parameters above the grid.
    DataTab = new QWidget;
    DataTab->setObjectName(QStringLiteral("DataTabItem"));
    Splitter3 = DialogSplitter(Qt::Vertical, DataTab, "Splitter3");
    BareLayout(DataTab)->addWidget(Splitter3);
    ParamsLayout = new QWidget(Splitter3);
    ParamsLayout->setObjectName(QStringLiteral("ParamsLayout"));
    // Only a starting height; RunButtonClick fits it to the number of parameters.
    ParamsLayout->setFixedHeight(50);
    DataGrid = new QTableView(Splitter3);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    DataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The model gets a bare pointer and does not own the recordset. TableListBoxClick,
    // RunButtonClick and ParametersButtonClick call Refresh after they close or reopen it, so that
    // the grid does not go on showing the earlier result.
    FGridModel = std::make_unique<TDbRecordSetModel>(FFDQuery.get());
    DataGrid->setModel(FGridModel.get());
    Splitter3->addWidget(ParamsLayout);
    Splitter3->addWidget(DataGrid);
    Splitter3->setStretchFactor(1, 1);
    TabControl->addTab(DataTab, QStringLiteral("Data"));

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("BottomLayout"));
    bar->setFixedHeight(42);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 6, 8, 6);
    const auto button = [bar](const char *Name, const QString &Text, const QString &Hint) {
        auto *b = new QPushButton(Text, bar);
        b->setObjectName(QString::fromLatin1(Name));
        b->setToolTip(Hint);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a
        // parameter edit or the record count would then press one of them.
        b->setAutoDefault(false);
        return b;
    };
    OkButton = button("OkButton", QStringLiteral("Ok"), {});
    CancelButton = button("CancelButton", QStringLiteral("Cancel"), {});
    ConnectButton = button("ConnectButton", QStringLiteral("Connect"), QStringLiteral("Connect To Database"));
    GenerateButton = button("GenerateButton", QStringLiteral("New SQL"), QStringLiteral("Make SQL For Selected Table"));
    RunButton = button("RunButton", QStringLiteral("Run   "), QStringLiteral("Run SQL With Limited Count"));
    ParametersButton = button("ParametersButton", QStringLiteral("Run Par."), QStringLiteral("Run SQL With Parameters"));
    auto *recordsPanel = new QWidget(bar);
    recordsPanel->setObjectName(QStringLiteral("RecordsPanel"));
    auto *recordsLayout = new QHBoxLayout(recordsPanel);
    recordsLayout->setContentsMargins(0, 0, 0, 0);
    recordsLayout->addWidget(new QLabel(QStringLiteral("Records :"), recordsPanel));
    MaxRowNumberBox = new QSpinBox(recordsPanel);
    MaxRowNumberBox->setObjectName(QStringLiteral("MaxRowNumberBox"));
    MaxRowNumberBox->setRange(1, 1000);
    MaxRowNumberBox->setValue(10);
    recordsLayout->addWidget(MaxRowNumberBox);
    for (QWidget *w : std::initializer_list<QWidget *>{OkButton, CancelButton, ConnectButton, GenerateButton,
                                                       recordsPanel, RunButton, ParametersButton})
        barLayout->addWidget(w);
    barLayout->addStretch(1);
    layout->addWidget(bar);

    // The buttons open up step by step: connecting enables Run, a table's loaded fields enable New
    // SQL, and a run that finds parameters enables Run Par.
    GenerateButton->setEnabled(false);
    RunButton->setEnabled(false);
    ParametersButton->setEnabled(false);
    TabControl->setTabVisible(TabControl->indexOf(DataTab), false);
    TableFieldLayout->hide();
    FieldTreeView->hide();

    connect(OkButton, &QPushButton::clicked, this, &TXQueryBuilderForm::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ConnectButton, &QPushButton::clicked, this, &TXQueryBuilderForm::ConnectButtonClick);
    connect(GenerateButton, &QPushButton::clicked, this, &TXQueryBuilderForm::GenerateButtonClick);
    connect(RunButton, &QPushButton::clicked, this, &TXQueryBuilderForm::RunButtonClick);
    connect(ParametersButton, &QPushButton::clicked, this, &TXQueryBuilderForm::ParametersButtonClick);
    connect(TableListBox, &QListWidget::itemClicked, this, &TXQueryBuilderForm::TableListBoxClick);
    // An edit of the statement makes the parameter rows stale.
    ScriptEditor()->OnKeyUp = [this](TControl *, int &, QChar &, TShiftState) { ParametersButton->setEnabled(false); };
}

TXQueryBuilderForm::~TXQueryBuilderForm()
{
    // The grid's model reads the statement: the grid lets go of it first.
    DataGrid->setModel(nullptr);
}

TXSynMemo *TXQueryBuilderForm::ScriptEditor() const
{
    return FEditor->Editor();
}

QString TXQueryBuilderForm::EditorText() const
{
    return FEditor->Text();
}

void TXQueryBuilderForm::SetEditorText(const QString &Text)
{
    FEditor->SetText(Text);
}

// Only direct children are taken, which are the edits RunButtonClick made. Each carries its
// parameter's name as a dynamic property, so callers need not rely on their order.
QList<QLineEdit *> TXQueryBuilderForm::ParamEdits() const
{
    return ParamsLayout->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly);
}

void TXQueryBuilderForm::ShowDataTab()
{
    TabControl->setTabVisible(TabControl->indexOf(DataTab), true);
    TabControl->setCurrentWidget(DataTab);
}

// Returns the name in the form SqlName made for this connection, ready to stand after FROM, or an
// empty string when no table is selected.
QString TXQueryBuilderForm::SelectedTable() const
{
    const QList<QListWidgetItem *> selected = TableListBox->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(SqlNameRole).toString();
}

void TXQueryBuilderForm::FormShow()
{
    TabControl->setCurrentWidget(QueryTab);
    FEditor->SetText(ResultSQLText);
}

// Opens the dialog's own connection with the parameters of the query's database, leaving that
// database object's connection alone. Without a query or a database it does nothing.
void TXQueryBuilderForm::ConnectButtonClick()
{
    TabControl->setCurrentWidget(QueryTab);
    TBusyPickerCursor cursor(crDefault);
    TXDatabase *database = SourceXQuery ? SourceXQuery->Database() : nullptr;
    if (!database)
        return;
    try {
        // An earlier attempt may have opened the connection and failed afterwards, so it is closed
        // before it gets new parameters.
        FTestDatabase->Close();
        FTestDatabase->SetParams(ConnectionLinesToOpen(database->ConnectionParams()->ToStringList()));
        FTestDatabase->Open();
        TableFieldLayout->show();
        // Enabled before the tables are read: running a typed statement needs the open connection,
        // not the list.
        RunButton->setEnabled(true);
        const QStringList tables = FTestDatabase->Tables();
        TableListBox->clear();
        const QIcon icon = TDesignerTreeView::ImageIcon(101);
        for (const QString &table : tables) {
            auto *item = new QListWidgetItem(icon, table, TableListBox);
            item->setData(SqlNameRole, SqlName(*FTestDatabase, table, true));
        }
        // Reached only when everything above succeeded; after an exception the button stays
        // enabled and the engineer can try again.
        ConnectButton->setEnabled(false);
    } catch (const std::exception &) {
        ShowError();
    }
}

// Learns the table's fields by opening a SELECT * on it and reading the field definitions. The
// rows themselves are not used. This replaces the statement held in FFDQuery, but not the text in
// the editor.
void TXQueryBuilderForm::TableListBoxClick()
{
    const QString table = SelectedTable();
    if (!FTestDatabase->IsOpen() || table.isEmpty())
        return;
    TBusyPickerCursor cursor(crDefault);
    FieldTreeView->show();
    // The table list gets 80 and the fields the rest, so a height of 161 gives 80 and 81. The
    // lower bound of 0 covers a layout shorter than 80.
    Splitter1->setSizes({80, std::max(0, TableFieldLayout->height() - 80)});
    FieldTreeView->clear();
    FTableFields.clear();
    try {
        FFDQuery->Close();
        FFDQuery->SetSql(QStringLiteral(" SELECT * FROM ") + table);
        // Set again here because a run leaves the limit at the value of MaxRowNumberBox.
        FFDQuery->SetFetchLimit(1);
        FFDQuery->Open();
        const QIcon icon = TDesignerTreeView::ImageIcon(102);
        for (int i = 0; i < FFDQuery->FieldCount(); ++i) {
            const TDbFieldDef &def = FFDQuery->FieldDef(i);
            auto *row = new TXTreeViewItem(FieldTreeView);
            row->setText(0, def.Name);
            row->setIcon(0, icon);
            SetItemExText(row, QStringLiteral("  ") + FieldTypeName(def.Type));
            FTableFields.append(def.Name);
        }
        // Names and types are now in the rows and in FTableFields, so the recordset can close; the
        // refresh keeps this one-row result out of the data grid.
        FFDQuery->Close();
        FGridModel->Refresh();
        GenerateButton->setEnabled(true);
    } catch (const std::exception &) {
        FFDQuery->Close();
        FGridModel->Refresh();
        ShowError();
    }
}

// Writes a SELECT for the chosen table over the editor's text. Selected field rows form the list;
// with none selected, all the fields remembered in FTableFields do.
void TXQueryBuilderForm::GenerateButtonClick()
{
    FEditor->Clear();
    QStringList selected;
    for (int i = 0; i < FieldTreeView->topLevelItemCount(); ++i)
        if (QTreeWidgetItem *row = FieldTreeView->topLevelItem(i); row->isSelected())
            selected.append(row->text(0));
    QString separator = QStringLiteral(",");
    QString first;
    if (!selected.isEmpty()) {
        first = FieldTreeView->topLevelItem(0)->text(0);
    } else if (!FTableFields.isEmpty()) {
        selected = FTableFields;
        separator = QStringLiteral(" , ");
        first = FTableFields.first();
    } else {
        ScriptEditor()->SetFocus();
        return;
    }
    try {
        QStringList names;
        for (const QString &field : selected)
            names.append(SqlName(*FTestDatabase, field, false));
        // A ready-made condition with a parameter of the field's name, for the engineer to
        // uncomment.
        const QString parameter = IsPlainSqlName(first) ? first : ToIdentifier(first);
        // For a table T with fields ID and NAME, none selected and all names plain, the lines are
        // " SELECT ID , NAME", " FROM T" and " -- WHERE ID = :ID". A first field whose name is not
        // a plain SQL name keeps its SqlName form on the left, while the parameter gets an
        // identifier made from it.
        FEditor->SetLines({QStringLiteral(" SELECT ") + names.join(separator), QStringLiteral(" FROM ") + SelectedTable(),
                           QStringLiteral(" -- WHERE ") + SqlName(*FTestDatabase, first, false) + QStringLiteral(" = :")
                               + parameter});
    } catch (const std::exception &) {
        ShowError();
    }
    ScriptEditor()->SetFocus();
}

// Works in one step or two. A statement without parameters is opened at once; otherwise this only
// lays out an edit for each parameter, and ParametersButtonClick opens the statement with their
// values.
void TXQueryBuilderForm::RunButtonClick()
{
    // The loop runs over a copied list, so deleting is harmless to it. Only direct children are
    // listed, because deleting a widget also deletes its own children, and those must not be
    // deleted twice.
    for (QWidget *row : ParamsLayout->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete row;
    TBusyPickerCursor cursor(crDefault);
    try {
        FFDQuery->Close();
        FGridModel->Refresh();
        FFDQuery->SetConnection(FTestDatabase);
        FFDQuery->SetSql(EditorText());
        FFDQuery->SetFetchLimit(MaxRowNumberBox->value());
        const TDbParams &params = FFDQuery->Params();
        if (params.Count() == 0) {
            FFDQuery->Open();
            FGridModel->Refresh();
            ShowDataTab();
            return;
        }
        // Nothing is open yet, but the parameter edits sit on this tab and have to be filled in
        // there.
        ShowDataTab();
        int lastEditTop = 0;
        for (int i = 0; i < params.Count(); ++i) {
            const QString name = params.At(i).Name;
            auto *label = new QLabel(QStringLiteral("  :") + name, ParamsLayout);
            label->setGeometry(10, 22 * i + 7, 120, 17);
            label->setAlignment(Qt::AlignCenter);
            // A widget added to a parent that is already visible stays hidden until it is shown
            // explicitly; the same holds for the edit below.
            label->show();
            auto *edit = new QLineEdit(QStringLiteral("0"), ParamsLayout);
            edit->setProperty(ParamNameProperty, name);
            lastEditTop = 22 * i + 5;
            edit->setGeometry(140, lastEditTop, 200, 22);
            edit->show();
        }
        // Leaves 5 below the last edit, which is 22 high. With three parameters its top is 22 * 2
        // + 5 = 49, so the height becomes 76.
        ParamsLayout->setFixedHeight(lastEditTop + 22 + 5);
        ParametersButton->setEnabled(true);
    } catch (const std::exception &) {
        ShowError();
    }
}

// Opens the statement that RunButtonClick stored, without reading the editor again, which is why a
// key typed in the editor disables the button. The record limit is also the one of that run; a
// changed count takes effect with the next Run.
void TXQueryBuilderForm::ParametersButtonClick()
{
    if (FFDQuery->Params().Count() == 0)
        return;
    TBusyPickerCursor cursor(crDefault);
    try {
        FFDQuery->Close();
        // Empties the grid before the new attempt, so that if opening fails no rows of the
        // previous values remain beside the new ones.
        FGridModel->Refresh();
        for (QLineEdit *edit : ParamEdits())
            FFDQuery->Params().SetValue(edit->property(ParamNameProperty).toString(), TypedValue(edit->text()));
        FFDQuery->Open();
        FGridModel->Refresh();
    } catch (const std::exception &) {
        ShowError();
    }
}

// Stores the text and, when the connection is open and there is a query, makes children for its
// fields and parameters. Without a connection the text alone is accepted.
void TXQueryBuilderForm::OkButtonClick()
{
    TBusyPickerCursor cursor(crDefault);
    ResultSQLText = EditorText();
    if (FTestDatabase->IsOpen() && SourceXQuery) {
        // One child with a design interface is enough to keep the query's children as they are:
        // nothing is added, and the dialog closes without the log message below.
        for (TFmxObject *child : SourceXQuery->ChildList())
            if (HasDesignInterface(child)) {
                accept();
                return;
            }
        try {
            MakeChildren();
        } catch (const std::exception &) {
            ShowError();
            // The dialog stays open after a failure, so the engineer can correct the statement or
            // cancel.
            return;
        }
    }
    PostLogMessage(QStringLiteral("ROI"));
    accept();
}

// Runs ResultSQLText, so the caller has to store the text first. Exceptions pass to the caller,
// and no child exists yet if the statement itself fails.
void TXQueryBuilderForm::MakeChildren()
{
    TXQuery *query = SourceXQuery;
    // The statement runs only to learn its fields and parameters: whatever it would change is
    // rolled back.
    TDbRecordSet probe(FTestDatabase);
    probe.SetSql(ResultSQLText);
    probe.SetFetchLimit(1);
    // A transaction that is already running is neither started again nor ended here; only one
    // begun by this method is rolled back.
    const bool ownTransaction = !FTestDatabase->InTransaction();
    if (ownTransaction)
        FTestDatabase->StartTransaction();
    try {
        // Any statement, not only a SELECT: a statement that changes rows gets its parameters.
        probe.ExecSql();
    } catch (...) {
        if (ownTransaction)
            FTestDatabase->Rollback();
        throw;
    }
    if (ownTransaction)
        FTestDatabase->Rollback();

    // The new objects get the same owner as the query, or the query itself when it has none. Their
    // names are made unique within that owner.
    TComponent *owner = query->Owner() ? query->Owner() : query;
    const double width = query->Width();
    double x = 0, y = 20;
    // Prepares a new child: design state, position, then name. The running position is captured by
    // reference, so the parameters continue where the tags stopped.
    const auto place = [&](auto *Child, const char *ClassName) {
        if (query->IsDesigning())
            Child->SetState(TComponentStateFlag::csDesigning);
        Child->Position()->SetPoint(QPointF(x, y));
        // Steps 20 to the right until the next place would pass the query's width. With a width of
        // 50 the children land at (0,20), (20,20) and (0,40); below 40 each gets a line of its
        // own.
        if (x + 40 > width) {
            x = 0;
            y += 20;
        } else {
            x += 20;
        }
        Child->SetName(MakeUniqueObjectName(owner, QString::fromLatin1(ClassName)));
    };
    // Uses the field definitions after the rollback, so the recordset has to keep them beyond the
    // end of the transaction. A statement that returns no fields adds no tags, only parameters.
    for (int i = 0; i < probe.FieldCount(); ++i) {
        auto *tag = new TXDbTag(owner);
        place(tag, "TXDbTag");
        tag->SetFieldName(probe.FieldDef(i).Name);
        tag->SetParent(query);
    }
    for (int i = 0; i < probe.Params().Count(); ++i) {
        auto *param = new TXDbParam(owner);
        place(param, "TXDbParam");
        param->SetParamName(probe.Params().At(i).Name);
        param->SetParent(query);
    }
}
