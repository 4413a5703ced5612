/*
 * Runs the designer's dialogs for callers that know only request and result structures. Each
 * method builds its dialog over the active window, hands it the request, runs it modally and
 * copies the answer out before the dialog is destroyed. An empty optional means that the user
 * cancelled or, in the pickers, accepted without a usable choice. TagGroupList alone gives nothing
 * back. No state is kept between calls.
 */
#include "DesignerWindows.h"
#include "DatabaseConnectForm.h"
#include "JsonTestForm.h"
#include "QueryBuilderForm.h"
#include "XDatabase.h"
#include "FmxObject.h"
#include "ObjectListForm.h"
#include "ObjectMethodListForm.h"
#include "ObjectPropertyListForm.h"
#include "RegistersListForm.h"
#include "StringEditForm.h"
#include "SvgLoadForm.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Looked up at each call, so a dialog opened from another dialog gets that one as its parent. It
// is null when no window of the application is active, and the dialog then has no parent.
QWidget *DialogParent()
{
    return QApplication::activeWindow();
}

// Qt's static file dialogs report a cancel as an empty name; this turns it into an empty optional.
std::optional<QString> Chosen(const QString &FileName)
{
    if (FileName.isEmpty())
        return std::nullopt;
    return FileName;
}

} // namespace

// Turns a filter of description and pattern pairs separated by bars into Qt's form.
// "Text|*.txt;*.log|All (*.*)|*.*" becomes "Text (*.txt *.log);;All (*.*)".
QString FileDialogFilter(const QString &Filter)
{
    const QStringList Parts = Filter.split(QLatin1Char('|'));
    QStringList Filters;
    // Steps pair by pair; a last description without patterns is dropped, and so is a filter
    // without any bar.
    for (int i = 0; i + 1 < Parts.size(); i += 2) {
        const QString Description = Parts[i].trimmed();
        // Qt separates the patterns of one filter by spaces, not semicolons.
        const QString Patterns = Parts[i + 1].trimmed().replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that already shows its patterns in brackets is taken as it is.
        Filters.append(Description.endsWith(QLatin1Char(')')) ? Description
                                                               : Description + QStringLiteral(" (") + Patterns
                                                                     + QLatin1Char(')'));
    }
    return Filters.join(QStringLiteral(";;"));
}

std::optional<QString> TDesignerWindows::OpenFile(const TFileDialogRequest &Request)
{
    // Qt's static open dialog accepts existing files only, so it serves just the requests that
    // need one.
    if (!Request.MayNotExist)
        return Chosen(QFileDialog::getOpenFileName(DialogParent(), Request.Caption, Request.FileName,
                                                   FileDialogFilter(Request.Filter)));
    // An open dialog that also takes a name typed for a file still to be made.
    QFileDialog Dialog(DialogParent(), Request.Caption, Request.FileName, FileDialogFilter(Request.Filter));
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile is what lets a name without a file through; the accept mode still makes it an open
    // dialog.
    Dialog.setFileMode(QFileDialog::AnyFile);
    if (Dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // value(0) gives an empty string for an empty list, which Chosen then treats as a cancel.
    return Chosen(Dialog.selectedFiles().value(0));
}

std::optional<QString> TDesignerWindows::SelectFolder(const TFileDialogRequest &Request)
{
    // FileName is the folder the dialog starts in; the request's filter plays no part here.
    return Chosen(QFileDialog::getExistingDirectory(DialogParent(), Request.Caption, Request.FileName));
}

std::optional<QString> TDesignerWindows::SaveFile(const TFileDialogRequest &Request)
{
    // Qt itself asks before an existing file is chosen for overwriting, so the caller gets a name
    // already confirmed.
    return Chosen(QFileDialog::getSaveFileName(DialogParent(), Request.Caption, Request.FileName,
                                               FileDialogFilter(Request.Filter)));
}

std::optional<TObjectListResult> TDesignerWindows::ObjectList(const TObjectListRequest &Request)
{
    TObjectListForm Form(DialogParent());
    Form.SetIOFilter(Request.IOFilter);
    Form.SetDefaultObjectName(Request.DefaultObjectName);
    Form.SetMultiSelect(Request.MultiSelect);
    // The filter, default name and selection mode are set before the list is built from the base
    // object.
    Form.MakeListTreeView(Request.BaseFMXObject, Request.ClasesFilter);
    // Without a caption the form keeps its own title.
    if (!Request.Caption.isEmpty())
        Form.setWindowTitle(Request.Caption);
    if (Form.exec() != QDialog::Accepted)
        return std::nullopt;
    TObjectListResult Result;
    // Single and multiple selection end in the same list, so the caller reads Objects either way;
    // a single choice is a list of one.
    if (Request.MultiSelect)
        Result.Objects = Form.GetSelectedObjects();
    else if (TFmxObject *Object = Form.GetSelectedObject())
        Result.Objects.append(Object);
    // Accepting with nothing selected counts as a cancel, so a returned result has at least one
    // entry.
    if (Result.Objects.isEmpty())
        return std::nullopt;
    return Result;
}

std::optional<QString> TDesignerWindows::SelectInList(const TSelectInListRequest &Request)
{
    TSelectInListForm Form(DialogParent());
    Form.SetSorted(Request.Sorted);
    for (const TSelectInListItem &Item : Request.Items)
        Form.AddItem(Item.Value, Item.ExtText, Item.ImageIndex);
    Form.setWindowTitle(Request.Caption);
    if (Form.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString Chosen = Form.GetSelectedText();
    // An accepted dialog without a text is treated like a cancelled one.
    if (Chosen.isEmpty())
        return std::nullopt;
    return Chosen;
}

std::optional<TPropertyPick> TDesignerWindows::ObjectPropertyList(const TObjectPropertyListRequest &Request)
{
    TObjectPropertyListForm Form(DialogParent());
    Form.SetDefaultPropertyName(Request.DefaultPropertyName);
    Form.SetDefaultObjectName(Request.DefaultObjectName);
    Form.SetMethodTypeFilter(Request.MethodTypeFilter);
    Form.SetMethodDeepLevel(Request.MethodDeepLevel);
    Form.SetExcludeComponentClassNames(Request.ExcludeComponentClassNames);
    Form.SetOnlyComponentClassNames(Request.OnlyComponentClassNames);
    Form.SetExcludeComponentNames(Request.ExcludeComponentNames);
    Form.SetOnlyComponentNames(Request.OnlyComponentNames);
    Form.SetOnlyIO(Request.OnlyIO);
    Form.SetHideReadOnly(Request.HideReadOnly);
    // The caller decides whether the user sees this box at all.
    Form.PrpertyesCheckBox()->setVisible(Request.ShowAllPropertiesBox);
    Form.MakeListTreeView(Request.BaseFMXObject);
    Form.setWindowTitle(Request.Caption);
    if (Form.exec() != QDialog::Accepted)
        return std::nullopt;
    TFmxObject *Object = Form.GetSelectedObject();
    const QString Property = Form.GetSelectedPropertyName();
    // Both halves are needed: an object without a property, or the reverse, is no pick.
    if (!Object || Property.isEmpty())
        return std::nullopt;
    return TPropertyPick{Object, Property};
}

std::optional<TPropertyPick> TDesignerWindows::ObjectObjectList(const TObjectObjectListRequest &Request)
{
    TObjectObjectListForm Form(DialogParent());
    Form.SetMethodTypeFilter(Request.MethodTypeFilter);
    Form.SetMethodDeepLevel(Request.MethodDeepLevel);
    Form.SetDefaultObjectName(Request.DefaultObjectName);
    Form.SetExcludeComponentClassNames(Request.ExcludeComponentClassNames);
    Form.SetOnlyComponentClassNames(Request.OnlyComponentClassNames);
    Form.SetExcludeComponentNames(Request.ExcludeComponentNames);
    Form.SetOnlyComponentNames(Request.OnlyComponentNames);
    Form.SetOnlyIO(Request.OnlyIO);
    Form.MakeListTreeView(Request.BaseFMXObject);
    Form.setWindowTitle(Request.Caption);
    if (Form.exec() != QDialog::Accepted)
        return std::nullopt;
    TFmxObject *Object = Form.GetSelectedObject();
    // Here the pick's second half carries a path, though it is read through the same getter name
    // as in ObjectPropertyList.
    const QString Path = Form.GetSelectedPropertyName();
    if (!Object || Path.isEmpty())
        return std::nullopt;
    return TPropertyPick{Object, Path};
}

std::optional<TMethodPick> TDesignerWindows::ObjectMethodList(const TObjectMethodListRequest &Request)
{
    TObjectMethosListForm Form(DialogParent());
    Form.SetFuncInlude(Request.FuncInlude);
    Form.SetProcInclude(Request.ProcInclude);
    Form.SetParameterInclude(Request.ParameterInclude);
    Form.SetDefaultMethodName(Request.DefaultMethodName);
    Form.SetDefaultObjectName(Request.DefaultObjectName);
    Form.MakeListTreeView(Request.BaseFMXObject, Request.ExcludeNameFilter);
    Form.setWindowTitle(Request.Caption);
    if (Form.exec() != QDialog::Accepted)
        return std::nullopt;
    TMethodPick Pick;
    // SelectedMethod fills the three fields of Pick in place; its false result or a missing object
    // discards them all.
    if (!Form.SelectedMethod(Pick.Object, Pick.MethodName, Pick.MethodBody) || !Pick.Object)
        return std::nullopt;
    return Pick;
}

std::optional<QString> TDesignerWindows::ObjectEventList(const TObjectEventListRequest &Request)
{
    TObjectEventListForm Form(DialogParent());
    Form.SetDefaultEventName(Request.DefaultEventName);
    Form.SetDefaultObjectName(Request.DefaultObjectName);
    Form.MakeListTreeView(Request.BaseFMXObject);
    Form.setWindowTitle(Request.Caption);
    if (Form.exec() != QDialog::Accepted)
        return std::nullopt;
    // Only the event's name goes back, not the object it was chosen on.
    const QString Event = Form.GetSelectedEventName();
    if (Event.isEmpty())
        return std::nullopt;
    return Event;
}

std::optional<QList<TRegisterRow>> TDesignerWindows::RegistersList(const TRegistersListRequest &Request)
{
    TRegistersListForm Form(DialogParent());
    Form.SetMultiSelect(Request.MultiSelect);
    Form.MakeListTreeView(Request.BaseFMXObject, QString());
    Form.setWindowTitle(Request.Caption);
    if (Form.exec() != QDialog::Accepted)
        return std::nullopt;
    // Copies the form's own row type into the one of the services, so callers need not know the
    // form.
    QList<TRegisterRow> Rows;
    for (const TRegistersListForm::TRegisterItem &Item : Form.SelectedRegisters())
        Rows.append({Item.Range, Item.Text, Item.Address});
    if (Rows.isEmpty())
        return std::nullopt;
    return Rows;
}

void TDesignerWindows::TagGroupList(const TTagGroupListRequest &Request)
{
    TTagGroupListForm Form(DialogParent());
    // The caller fills the tree itself; without a fill function it is shown as the form made it.
    if (Request.FillTree)
        Request.FillTree(Form.Tree());
    // Must follow the filling, as expandAll opens only the rows that exist by then.
    Form.Tree()->expandAll();
    Form.setWindowTitle(Request.Caption);
    // The result is ignored: this dialog only shows, and closing it either way means the same.
    Form.exec();
}

std::optional<QString> TDesignerWindows::EditText(const TTextEditRequest &Request)
{
    TStringEditForm Editor(DialogParent());
    Editor.setWindowTitle(Request.Caption);
    // Both sizes must be positive; with 600 by 0 the form keeps its own size.
    if (Request.Width > 0 && Request.Height > 0)
        Editor.resize(Request.Width, Request.Height);
    Editor.SyntaxComboBox->setCurrentIndex(Request.SyntaxIndex);
    Editor.SyntaxComboBox->setEnabled(Request.SyntaxEnabled);
    Editor.SetText(Request.Text);
    // Ties a button to a caller's function that supplies text for the caret's place. A button
    // without a function is neither shown nor connected here.
    const auto Bind = [&Editor](QPushButton *Button, const std::function<QString()> &Pick) {
        if (!Pick)
            return;
        Button->show();
        // Pick is copied into the connection, while Editor is held by reference; as the
        // connection's context it ends the connection when it is destroyed.
        QObject::connect(Button, &QPushButton::clicked, &Editor, [&Editor, Pick] { Editor.InsertAtCaret(Pick()); });
    };
    Bind(Editor.MethodSelectButton, Request.MethodText);
    Bind(Editor.PropertySelectButton, Request.PropertyText);
    if (Editor.exec() != QDialog::Accepted)
        return std::nullopt;
    // An empty text is a valid answer here, unlike in the pickers: the user may have cleared it,
    // which differs from a cancel.
    return Editor.GetText();
}

std::optional<TJsonWizardResult> TDesignerWindows::JsonWizard(const TJsonWizardRequest &Request)
{
    TJsonTestForm Form(DialogParent());
    Form.setWindowTitle(Request.Caption);
    Form.SetEditorText(Request.Text);
    // Hands over the tags that already exist, each as a name with its path, before the dialog
    // opens.
    for (const TJsonWizardTag &Tag : Request.Tags)
        Form.AddExistingTag(Tag.Name, Tag.Path);
    if (Form.exec() != QDialog::Accepted)
        return std::nullopt;
    // Returns two things together: the text the form stored and the paths the user picked.
    return TJsonWizardResult{Form.StoredText(), Form.PickedPaths()};
}

std::optional<TConnectionEditorResult> TDesignerWindows::ConnectionEditor(const TConnectionEditorRequest &Request)
{
    TXDatabaseConnectForm Form(DialogParent());
    // The form takes its input through these public fields, so they must be set before exec shows
    // it.
    Form.SourceXDatabase = Request.Database;
    Form.SourceParams = Request.Params;
    Form.SourceVendorLib = Request.VendorLib;
    if (Form.exec() != QDialog::Accepted)
        return std::nullopt;
    return TConnectionEditorResult{Form.ResultParams(), Form.ResultTable()};
}

std::optional<QString> TDesignerWindows::QueryBuilder(const TQueryBuilderRequest &Request)
{
    TXQueryBuilderForm Form(DialogParent());
    // The cast gives null when the request's object is not a TXQuery; the form still opens then.
    Form.SourceXQuery = qobject_cast<TXQuery *>(Request.Query);
    // The same field is input and output: it starts with the caller's SQL and holds the result
    // after acceptance. On a cancel the request's own text is untouched.
    Form.ResultSQLText = Request.Sql;
    if (Form.exec() != QDialog::Accepted)
        return std::nullopt;
    return Form.ResultSQLText;
}

std::optional<QString> TDesignerWindows::SvgLoader(const TSvgLoaderRequest &Request)
{
    TSvgLoadForm Form(DialogParent());
    // The request is loaded before the modal loop starts; after acceptance the editor's text is
    // returned as it stands, even when empty.
    Form.Open(Request);
    if (Form.exec() != QDialog::Accepted)
        return std::nullopt;
    return Form.EditorText();
}
