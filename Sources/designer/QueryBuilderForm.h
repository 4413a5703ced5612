#pragma once
// TXQueryBuilderForm: the "Query Build  Form" of a query object. It connects to the query's
// database with a connection of its own, lists the tables and their fields, writes a starting
// SELECT, runs the statement with a row limit and with typed parameter values into DataGrid,
// and on "Ok" hands the SQL back (ResultSQLText) and, when the query has no design children yet,
// makes one TXDbTag per result field and one TXDbParam per statement parameter in the query.
//
// The caller makes it per use, sets SourceXQuery and ResultSQLText, shows it modally and reads
// ResultSQLText on Accepted. Every handler can be run without the modal loop.
//
// Statements run on the data layer's worker; its waits serve the dispatcher, under the SQL-wait
// cursor, always restored. A failure shows the driver's text inside the dialog in dark red
// (MessageText) and undoes nothing. The dialog never touches the query's own record set or the
// database's connection. Names written into SQL are quoted unless plain; parameter values are
// bound. UI thread only.
#include "DataDialogSupport.h"
#include "DialogMessage.h"
#include <QList>
#include "GuardedPtr.h"
#include <QStringList>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableView;
class QTreeWidget;
class TCodeEditorPane;
class TDbConnection;
class TDbRecordSet;
class TDbRecordSetModel;
class TDesignerTreeView;
class TXQuery;
class TXSynMemo;

class TXQueryBuilderForm : public TDataDialog
{
    Q_OBJECT
public:
    explicit TXQueryBuilderForm(QWidget *Parent = nullptr);
    ~TXQueryBuilderForm() override;

    TGuardedPtr<TXQuery> SourceXQuery;
    QString ResultSQLText;

    // The handlers.
    void FormShow() override;
    void ConnectButtonClick();
    void TableListBoxClick();
    void GenerateButtonClick();
    void RunButtonClick();
    void ParametersButtonClick();
    void OkButtonClick();

    TXSynMemo *ScriptEditor() const;
    TCodeEditorPane *EditorPane() const { return FEditor.get(); }
    QString EditorText() const;
    void SetEditorText(const QString &Text);
    // The dialog's own connection and statement.
    TDbConnection *TestDatabase() const { return FTestDatabase.get(); }
    TDbRecordSet *FDQuery() const { return FFDQuery.get(); }
    // The edits of the parameter area, in parameter order (each carries its parameter's name in
    // the property "ParamName").
    QList<QLineEdit *> ParamEdits() const;

    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *ConnectButton = nullptr;
    QPushButton *GenerateButton = nullptr;
    QSpinBox *MaxRowNumberBox = nullptr;
    QPushButton *RunButton = nullptr;
    QPushButton *ParametersButton = nullptr;
    QTabWidget *TabControl = nullptr;
    QWidget *QueryTab = nullptr;
    QWidget *DataTab = nullptr;
    QWidget *TableFieldLayout = nullptr;
    QListWidget *TableListBox = nullptr;
    TDesignerTreeView *FieldTreeView = nullptr;
    QSplitter *Splitter1 = nullptr; // between the table list and the field tree
    QSplitter *Splitter2 = nullptr; // between the tables and fields and the editor
    QWidget *ParamsLayout = nullptr;
    QSplitter *Splitter3 = nullptr; // between the parameters and the grid
    QTableView *DataGrid = nullptr;

private:
    void ShowDataTab();
    QString SelectedTable() const;
    // Makes the query's tags and parameters for the editor's statement.
    void MakeChildren();

    std::unique_ptr<TCodeEditorPane> FEditor;
    std::shared_ptr<TDbConnection> FTestDatabase;
    std::unique_ptr<TDbRecordSet> FFDQuery;
    std::unique_ptr<TDbRecordSetModel> FGridModel;
    // The field names of the last table clicked.
    QStringList FTableFields;
};
