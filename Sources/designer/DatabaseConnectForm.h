#pragma once
// TXDatabaseConnectForm: the "Connection Editor" of a database object. The definition lines in an
// SQL-coloured editor, templates for four kinds of server, a test connection of the dialog's own
// (never the database's) that lists the user's tables, and "Ok" / "Cancel".
//
// The caller makes it per use, fills SourceParams (and SourceVendorLib), shows it modally and, on
// Accepted, reads ResultParams() and ResultTable(). Every handler can be run without the modal
// loop (tests call them or click the buttons of a shown dialog).
//
// The test connection runs on the data layer's worker; its waits serve the dispatcher. A failure
// shows the driver's text inside the dialog in dark red (MessageText) and changes neither the
// table list nor the text. Passwords never reach a message. UI thread only.
#include "DataDialogSupport.h"
#include "DialogMessage.h"
#include <QStringList>
#include <memory>

class QComboBox;
class QListWidget;
class QPushButton;
class QSplitter;
class TCodeEditorPane;
class TDbConnection;
class TFmxObject;
class TXSynMemo;

class TXDatabaseConnectForm : public TDataDialog
{
    Q_OBJECT
public:
    explicit TXDatabaseConnectForm(QWidget *Parent = nullptr);
    ~TXDatabaseConnectForm() override;

    // The database edited (informative), its definition and its client library.
    TFmxObject *SourceXDatabase = nullptr;
    QStringList SourceParams;
    QString SourceVendorLib;

    // The template lines of ConnectionSelectComboBox's item Index (none for another index).
    static QStringList TemplateLines(int Index);

    // The handlers.
    void FormShow() override;
    void ConnectionSelectComboBoxClosePopup();
    void TestButtonClick();
    void OkButtonClick();

    // After "Ok": the editor's lines, and the selected table's name as SQL writes it (empty when
    // no table row is selected).
    QStringList ResultParams() const { return FResultParams; }
    QString ResultTable() const { return FResultTable; }

    TXSynMemo *ScriptEditor() const;
    TCodeEditorPane *EditorPane() const { return FEditor.get(); }
    QStringList EditorLines() const;
    void SetEditorLines(const QStringList &Lines);

    QPushButton *TestButton = nullptr;
    QPushButton *OkButton = nullptr;
    QComboBox *ConnectionSelectComboBox = nullptr;
    QPushButton *Button1 = nullptr;
    QListWidget *TableListBox = nullptr;
    QSplitter *Splitter1 = nullptr;

private:
    std::unique_ptr<TCodeEditorPane> FEditor;
    std::shared_ptr<TDbConnection> FTestDatabase;
    QStringList FResultParams;
    QString FResultTable;
};
