/*
 * Parses the editor's JSON text into a document and shows it as a tree whose rows carry the path
 * of their member or element. TreeButtonClick reads into a fresh document and swaps it in after a
 * successful read; AddRow then walks it recursively and marks each leaf against the paths in
 * ExistListTreeView. The existing tags must therefore be listed before the tree is built. Rows
 * keep a pointer to the document, so the tree is cleared before the document is replaced or freed.
 */
#include "JsonTestForm.h"
#include "CodeEditorPane.h"
#include "DesignerTreeView.h"
#include "Json.h"
#include "LogChannel.h"
#include "XJTvItem.h"
#include "XSynMemo.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace {

TDesignerTreeView *JsonTree(QWidget *Parent, const char *Name, const QString &Hint)
{
    auto *tree = new TDesignerTreeView(Parent, 16);
    tree->setObjectName(QString::fromLatin1(Name));
    tree->setToolTip(Hint);
    // Rows keep the document's order.
    tree->setSortingEnabled(false);
    return tree;
}

// Both sides of the comparison in PathInUse go through this, so " a.b" and "a.b" count as the same
// path.
QString PathKey(const QString &Path)
{
    return Path.trimmed();
}

} // namespace

QString JsonMemberPath(const QString &ParentPath, const QString &Name)
{
    if (!Name.isEmpty() && !Name.contains(u'.') && !Name.contains(u'['))
        return ParentPath.isEmpty() ? Name : ParentPath + u'.' + Name;
    QString quoted = Name;
    // Backslashes are doubled first; in the other order the backslash put before a quote would be
    // doubled as well. The name x."y below a gives a["x.\"y"], and an empty name at the root gives
    // [""].
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return ParentPath + QStringLiteral("[\"") + quoted + QStringLiteral("\"]");
}

TJsonTestForm::TJsonTestForm(QWidget *Parent)
    : TDataDialog(Parent, nullptr),
      FDocument(std::make_unique<TJsonValue>(TJsonValue::Object()))
{
    setObjectName(QStringLiteral("JsonTestForm"));
    setWindowTitle(QStringLiteral("Color Editor"));
    resize(584, 324);

    QVBoxLayout *layout = BareLayout(this);
    Splitter1 = DialogSplitter(Qt::Vertical, this, "Splitter1");
    FEditor = std::make_unique<TCodeEditorPane>(Splitter1);
    FEditor->Widget()->setObjectName(QStringLiteral("ObjInpectorLayout"));
    Splitter1->addWidget(FEditor->Widget());
    auto *treeListLayout = new QWidget(Splitter1);
    treeListLayout->setObjectName(QStringLiteral("TreeListLayout"));
    auto *treeLayout = new QHBoxLayout(treeListLayout);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    Splitter2 = DialogSplitter(Qt::Horizontal, treeListLayout, "Splitter2");
    treeLayout->addWidget(Splitter2);
    TreeView1 = JsonTree(Splitter2, "TreeView1", QStringLiteral("Use Ctrl For Multi Select."));
    TreeView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ExistListTreeView = JsonTree(Splitter2, "ExistListTreeView", QStringLiteral("Used JObjects.Path"));
    Splitter2->addWidget(TreeView1);
    Splitter2->addWidget(ExistListTreeView);
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setSizes({400, 184});
    Splitter1->addWidget(treeListLayout);
    Splitter1->setSizes({120, 160});
    layout->addWidget(Splitter1, 1);

    auto *tools = new QFrame(this);
    tools->setObjectName(QStringLiteral("ObjectExpandToolRectangle"));
    auto *toolsLayout = new QHBoxLayout(tools);
    toolsLayout->setContentsMargins(4, 1, 4, 1);
    mnuOIExpandAllButton = new QToolButton(tools);
    mnuOIExpandAllButton->setObjectName(QStringLiteral("mnuOIExpandAllButton"));
    mnuOIExpandAllButton->setToolTip(QStringLiteral("Expand All"));
    mnuOIExpandAllButton->setText(QStringLiteral("+"));
    mnuOIColapseAllButton = new QToolButton(tools);
    mnuOIColapseAllButton->setObjectName(QStringLiteral("mnuOIColapseAllButton"));
    mnuOIColapseAllButton->setToolTip(QStringLiteral("Colapse All"));
    mnuOIColapseAllButton->setText(QStringLiteral("-"));
    toolsLayout->addWidget(mnuOIExpandAllButton);
    toolsLayout->addWidget(mnuOIColapseAllButton);
    toolsLayout->addStretch(1);
    layout->addWidget(tools);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Layout3"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 6, 8, 6);
    CancelButton = new QPushButton(QStringLiteral("   Cancel"), bar);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    OkButton = new QPushButton(QStringLiteral("Ok"), bar);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    // Enabled by the first click on a selected row and not disabled again, not even by a rebuild
    // of the tree. PickedPaths can therefore be empty after "Ok".
    OkButton->setEnabled(false);
    TreeButton = new QPushButton(QStringLiteral("To Tree"), bar);
    TreeButton->setObjectName(QStringLiteral("TreeButton"));
    // Push buttons in a QDialog are auto-default, so Enter in KeyEdit would otherwise press one of
    // them.
    for (QPushButton *button : {CancelButton, OkButton, TreeButton})
        button->setAutoDefault(false);
    KeyEdit = new QLineEdit(bar);
    KeyEdit->setObjectName(QStringLiteral("KeyEdit"));
    KeyEdit->setPlaceholderText(QStringLiteral(":: Sellected Tag Key ::"));
    KeyEdit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; border: none; }"));
    barLayout->addWidget(CancelButton);
    barLayout->addWidget(OkButton);
    barLayout->addWidget(TreeButton);
    barLayout->addWidget(KeyEdit, 1);
    layout->addWidget(bar);

    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(TreeButton, &QPushButton::clicked, this, &TJsonTestForm::TreeButtonClick);
    connect(TreeView1, &QTreeWidget::itemClicked, this, &TJsonTestForm::TreeView1Click);
    connect(mnuOIExpandAllButton, &QToolButton::clicked, this, &TJsonTestForm::mnuOIExpandAllButtonClick);
    connect(mnuOIColapseAllButton, &QToolButton::clicked, this, &TJsonTestForm::mnuOIColapseAllButtonClick);

    // The caret at column 1 of line 1 once a text is in.
    ScriptEditor()->SetCurX(1);
    ScriptEditor()->SetCurY(1);
}

// FDocument is a member and is destroyed before the base class deletes the child widgets. Without
// the clear, the rows would outlive the document they point to.
TJsonTestForm::~TJsonTestForm()
{
    // The rows point into the document.
    TreeView1->clear();
}

TXSynMemo *TJsonTestForm::ScriptEditor() const
{
    return FEditor->Editor();
}

void TJsonTestForm::SetEditorText(const QString &Text)
{
    FEditor->SetText(Text);
}

void TJsonTestForm::AddExistingTag(const QString &Name, const QString &Path)
{
    auto *row = new TXJTvItem(ExistListTreeView);
    row->setText(0, Name);
    SetItemExText(row, QLatin1Char(' ') + Path);
    // PathInUse compares this field, not the grey text with its leading blank. A tag added after
    // the tree is built does not recolour the leaves already there.
    row->FullPath = Path;
    row->setIcon(0, TDesignerTreeView::ImageIcon(ValueImage));
}

void TJsonTestForm::Post(const QString &Text)
{
    PostLogMessageFrom(this, objectName() + Text, false);
}

void TJsonTestForm::TreeButtonClick()
{
    const QString text = FEditor->Text();
    // Read into a local document, so that both early returns below leave the tree and FDocument as
    // they were. An empty text is no such failure: it posts its message and goes on with the empty
    // object, which empties the tree.
    auto document = std::make_unique<TJsonValue>(TJsonValue::Object());
    if (text.trimmed().isEmpty()) {
        Post(QStringLiteral(": Json Is Empty"));
    } else {
        try {
            TJsonReadOptions options;
            options.ObjectOnly = true;
            const qsizetype result = JsonRead(text, *document, options);
            // The reader reports failure in two ways, by a result of 0 or less and by an
            // exception; both end in a message and a return.
            if (result <= 0) {
                Post(QStringLiteral(": Parse Error: ") + QString::number(result));
                return;
            }
        } catch (const std::exception &E) {
            Post(QLatin1Char(':') + QString::fromUtf8(E.what()));
            return;
        }
    }
    // The rows must go before the assignment, which frees the old document they still point to.
    TreeView1->clear();
    FDocument = std::move(document);
    for (qsizetype i = 0; i < FDocument->Count(); ++i)
        AddRow(nullptr, FDocument->NameAt(i), JsonMemberPath(QString(), FDocument->NameAt(i)), FDocument->At(i));
    TreeView1->expandAll();
}

bool TJsonTestForm::PathInUse(const QString &FullPath) const
{
    const QString key = PathKey(FullPath);
    // Looks through the whole list for each leaf, so a build costs leaves times tags. The type is
    // tested before the cast because other kinds of rows have no FullPath.
    for (QTreeWidgetItem *row : ExistListTreeView->AllItems())
        if (row->type() == TXJTvItem::ItemType && PathKey(static_cast<TXJTvItem *>(row)->FullPath) == key)
            return true;
    return false;
}

// Adds one row and, recursively, the rows below it. For {"a":[{"b":1}]} the rows are a with path
// a, a[0] with path a[0], and b with path a[0].b. Array elements repeat the array's name in their
// text, as they have no name of their own.
void TJsonTestForm::AddRow(QTreeWidgetItem *Parent, const QString &Name, const QString &FullPath,
                           const TJsonValue &Value)
{
    TXJTvItem *row = Parent ? new TXJTvItem(Parent) : new TXJTvItem(TreeView1);
    row->BeginUpdate();
    row->setText(0, Name);
    row->ValueName = Name;
    row->FullPath = FullPath;
    row->JSONRootObject = FDocument.get();
    row->setForeground(0, QColor::fromRgba(BurlyWood));
    if (Value.IsObject()) {
        row->setIcon(0, TDesignerTreeView::ImageIcon(ObjectImage));
        for (qsizetype i = 0; i < Value.Count(); ++i)
            AddRow(row, Value.NameAt(i), JsonMemberPath(FullPath, Value.NameAt(i)), Value.At(i));
    } else if (Value.IsArray()) {
        row->setIcon(0, TDesignerTreeView::ImageIcon(ArrayImage));
        for (qsizetype i = 0; i < Value.Count(); ++i) {
            const QString index = QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
            AddRow(row, Name + index, FullPath + index, Value.At(i));
        }
    } else {
        row->setIcon(0, TDesignerTreeView::ImageIcon(ValueImage));
        row->Value = Value.ValueText();
        SetItemExText(row, QLatin1Char(' ') + row->Value);
        // The flag drives both the tick and PickedPaths: a leaf whose path a tag already uses is
        // not picked, even when it is selected.
        const bool free = !PathInUse(FullPath);
        row->SetFlagVisible(free);
        row->setForeground(0, QColor::fromRgba(free ? FreeLeafColor : UsedLeafColor));
    }
    row->EndUpdate();
}

void TJsonTestForm::TreeView1Click()
{
    QTreeWidgetItem *current = TreeView1->currentItem();
    // With Ctrl, a click can deselect a row that still becomes the current one; its path is then
    // not copied to KeyEdit.
    if (!current || !current->isSelected() || current->type() != TXJTvItem::ItemType)
        return;
    OkButton->setEnabled(true);
    KeyEdit->setText(static_cast<TXJTvItem *>(current)->FullPath.trimmed());
}

void TJsonTestForm::mnuOIExpandAllButtonClick()
{
    TreeView1->expandAll();
}

void TJsonTestForm::mnuOIColapseAllButtonClick()
{
    TreeView1->collapseAll();
}

QString TJsonTestForm::StoredText() const
{
    const QStringList lines = FEditor->Lines();
    if (lines.isEmpty())
        return QString();
    QString text = lines.join(QLatin1Char('\n'));
    // The lines "{" and "}" give one break between them and none at the end. The lines "{}" and ""
    // give "{}" and two breaks, one from the join and one from here.
    if (lines.last().trimmed().isEmpty())
        text += QLatin1Char('\n');
    return text;
}

// Not const, because it collapses rows on the way. With a[0] and its member b both picked, only
// a[0] is returned: the visit stops at a picked row and leaves that row's expansion as it is.
QStringList TJsonTestForm::PickedPaths()
{
    QStringList paths;
    // A std::function rather than auto, since the lambda calls itself by name.
    std::function<void(QTreeWidgetItem *)> visit = [&](QTreeWidgetItem *Row) {
        auto *row = Row->type() == TXJTvItem::ItemType ? static_cast<TXJTvItem *>(Row) : nullptr;
        if (row && row->isSelected() && row->FlagVisible()) {
            paths.append(row->FullPath);
            return;
        }
        Row->setExpanded(false);
        for (int i = 0; i < Row->childCount(); ++i)
            visit(Row->child(i));
    };
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        visit(TreeView1->topLevelItem(i));
    return paths;
}
