#pragma once
// TJsonTestForm: the JSON wizard's dialog. The JSON text in an editor and, built from it by
// "To Tree" (and on showing), a tree of the members and array elements of its root object; the
// leaves whose path no tag of the parser uses yet show a tick and white text, used ones red
// text. ExistListTreeView lists the parser's tags and their paths.
//
// The caller makes it per use, puts the text in with SetEditorText, lists the existing tags with
// AddExistingTag, shows it modally and, on Accepted, reads StoredText and PickedPaths. Every
// handler can be run without the modal loop.
//
// Problems go to the designer's message pane with the dialog as sender (PostLogMessageFrom):
// "JsonTestForm: Json Is Empty", "JsonTestForm: Parse Error: <n>" (n as the JSON reader answers
// it) or "JsonTestForm:" and an exception's text; a text that does not parse leaves the tree as it
// was. UI thread only.
#include "DataDialogSupport.h"
#include <QStringList>
#include <memory>

class QLineEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeWidgetItem;
class TCodeEditorPane;
class TDesignerTreeView;
class TJsonValue;
class TXJTvItem;
class TXSynMemo;

class TJsonTestForm : public TDataDialog
{
    Q_OBJECT
public:
    explicit TJsonTestForm(QWidget *Parent = nullptr);
    ~TJsonTestForm() override;

    // The tree row colours: object and array rows, free leaves and used leaves.
    static constexpr unsigned BurlyWood = 0xFFDEB887;
    static constexpr unsigned FreeLeafColor = 0xFFFFFFFF;
    static constexpr unsigned UsedLeafColor = 0xFFFF0000;
    // The shared image list's pictures of object, array and value rows.
    static constexpr int ObjectImage = 228;
    static constexpr int ArrayImage = 227;
    static constexpr int ValueImage = 229;

    void SetEditorText(const QString &Text);
    // A tag of the parser: its name, " " and its path as the row's grey text.
    void AddExistingTag(const QString &Name, const QString &Path);

    // The handlers. Showing builds the tree.
    void FormShow() override { TreeButtonClick(); }
    void TreeButtonClick();
    void TreeView1Click();
    void mnuOIExpandAllButtonClick();
    void mnuOIColapseAllButtonClick();

    // The editor's lines joined by line breaks, with one after the last line only when that line
    // is blank; empty without lines.
    QString StoredText() const;
    // The paths of the selected rows that show their tick, depth first in display order (the rows
    // below a picked row are not looked at). Collapses every row that is not picked.
    QStringList PickedPaths();

    // The document the tree shows (an empty object before the first build).
    const TJsonValue &Document() const { return *FDocument; }
    TXSynMemo *ScriptEditor() const;
    TCodeEditorPane *EditorPane() const { return FEditor.get(); }

    TDesignerTreeView *TreeView1 = nullptr;
    TDesignerTreeView *ExistListTreeView = nullptr;
    QSplitter *Splitter1 = nullptr;
    QSplitter *Splitter2 = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *TreeButton = nullptr;
    QLineEdit *KeyEdit = nullptr;
    QToolButton *mnuOIExpandAllButton = nullptr;
    QToolButton *mnuOIColapseAllButton = nullptr;

private:
    void AddRow(QTreeWidgetItem *Parent, const QString &Name, const QString &FullPath, const TJsonValue &Value);
    bool PathInUse(const QString &FullPath) const;
    void Post(const QString &Text);

    std::unique_ptr<TCodeEditorPane> FEditor;
    std::unique_ptr<TJsonValue> FDocument;
};

// The path of member Name below the node at ParentPath: "a.b", or, for a name the path reader
// would split or not find ("x.y", "a[1]", ""), the bracket form a["x.y"].
QString JsonMemberPath(const QString &ParentPath, const QString &Name);
