/*
 * Fills and filters two tree-based picker dialogs. The object picker walks the design objects
 * under a base, drops those refused by design type, direction or class, and hides those whose name
 * misses the remembered filter. The list picker shows whatever rows its caller adds. Typing in the
 * filter edit stores the text in a static string of the class and then hides or shows top-level
 * rows through FilterTopLevelRows. The selection is read back from the row, either as the object
 * tagged on it or as its text.
 */
#include "ObjectListForm.h"
#include "DesignInterface.h"
#include "DesignTypes.h"
#include "DesignerTreeView.h"
#include "FmxObject.h"
#include "ObjectLookup.h"
#include "TextHelpers.h"
#include "XTreeViewItem.h"
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Goes depth first through the subtree, so a branch opened deeper down does not reappear open when
// Item is expanded again. Item must not be null.
void CollapseAll(QTreeWidgetItem *Item)
{
    Item->setExpanded(false);
    for (int i = 0; i < Item->childCount(); ++i)
        CollapseAll(Item->child(i));
}

} // namespace

// Compares upper-cased text of column 0, so "pump" keeps "MainPump1". Child rows are not looked
// at, and a tree without top-level rows answers false even for an empty filter.
bool FilterTopLevelRows(TDesignerTreeView *Tree, const QString &Filter, bool CollapseHidden)
{
    const QString Upper = Filter.toUpper();
    bool AnyShown = false;
    // Painting is off while rows change, so the tree repaints once and not row by row.
    Tree->setUpdatesEnabled(false);
    for (int i = 0; i < Tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *Item = Tree->topLevelItem(i);
        const bool Hide = !Upper.isEmpty() && !Item->text(0).toUpper().contains(Upper);
        if (Hide && CollapseHidden)
            CollapseAll(Item);
        Item->setHidden(Hide);
        AnyShown = AnyShown || !Hide;
    }
    Tree->setUpdatesEnabled(true);
    return AnyShown;
}

// --- TObjectListForm ---------------------------------------------------------------------------

TObjectListForm::TObjectListForm(QWidget *Parent)
    : TPickerForm(Parent, QStringLiteral("FObjectListFilter"), 406, 364), FFilterLabel(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Color Editor"));
    FFilterLabel->setObjectName(QStringLiteral("FilterLabel"));
    BottomBar()->addWidget(FFilterLabel);
    FindEdit()->setText(RememberedFilter());
    connect(Tree(), &QTreeWidget::itemClicked, this, [this] { OkButton()->setEnabled(true); });
}

TObjectListForm::~TObjectListForm() = default;

QString &TObjectListForm::RememberedFilter()
{
    // The static outlives the dialog. It is handed out by reference because FindEditKeyUp assigns
    // through it.
    static QString Filter;
    return Filter;
}

void TObjectListForm::SetMultiSelect(bool Value)
{
    Tree()->setSelectionMode(Value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// The design type, direction and class tests decide whether a row exists at all. The name filter
// merely hides a row, so a later change of the text can bring it back without a refill.
void TObjectListForm::MakeListTreeView(TFmxObject *BaseFMXObject, const QString &ClasesFilter)
{
    TBusyPickerCursor Busy;
    FFilterLabel->setText(FIOFilter);
    Tree()->BeginUpdate();
    Tree()->clear();
    QList<TFmxObject *> Objects;
    GetEnumObjectListFromBase(BaseFMXObject, Objects, true);
    const QString Filter = RememberedFilter().toUpper();
    QList<QTreeWidgetItem *> ToSelect;
    for (TFmxObject *Obj : std::as_const(Objects)) {
        IDesignInterface *Design = GetDesignInterface(Obj);
        if (!Design)
            continue;
        const TPelmarkTypes Types = Design->IDGetDesignType();
        if (Types.Contains(TPelmarkType::dtDontDesign) || Types.Contains(TPelmarkType::dtDontObjectList))
            continue;
        // Stays empty without a direction filter; the grey text then ends after the parent text
        // and two spaces.
        QString Direction;
        if (!FIOFilter.isEmpty()) {
            Direction = DirectionText(Obj);
            // The dots on both sides force a whole-word match: with ".IO.I." the direction "I" is
            // found as ".I.", while "O" is looked up as ".O." and refused.
            if (!FIOFilter.contains(QLatin1Char('.') + Direction + QLatin1Char('.')))
                continue;
        }
        const QString ClassName = QString::fromLatin1(Obj->metaObject()->className());
        if (!ClasesFilter.isEmpty() && !TextInDelimitedList(ClasesFilter, ClassName, QLatin1Char(',')))
            continue;
        auto *Item = new TXTreeViewItem(Tree());
        Item->TagObject = Obj;
        Item->setText(0, Obj->Name());
        SetItemExText(Item, DesignParentText(Obj) + QStringLiteral("  ") + Direction);
        Item->setIcon(0, TDesignerTreeView::ImageIcon(ClassImageIndex(Obj)));
        if (!Filter.isEmpty() && !Obj->Name().toUpper().contains(Filter))
            Item->setHidden(true);
        // Rows to select are gathered here and handled after EndUpdate. With several objects of
        // that name each becomes current in turn, so the last one stays current.
        if (!FDefaultObjectName.isEmpty() && Obj->Name() == FDefaultObjectName)
            ToSelect.append(Item);
    }
    Tree()->EndUpdate();
    for (QTreeWidgetItem *Item : std::as_const(ToSelect)) {
        Tree()->setCurrentItem(Item);
        Item->setSelected(true);
        Tree()->scrollToItem(Item);
    }
}

TFmxObject *TObjectListForm::GetSelectedObject() const
{
    // Both casts give null for a missing or unsuitable row or object, so the caller gets null and
    // not a wrong type.
    auto *Item = dynamic_cast<TXTreeViewItem *>(SelectedItem());
    return Item ? qobject_cast<TFmxObject *>(Item->TagObject.data()) : nullptr;
}

QList<TFmxObject *> TObjectListForm::GetSelectedObjects() const
{
    QList<TFmxObject *> Objects;
    // Hidden rows are not left out: a row that was selected and then filtered away still counts.
    for (QTreeWidgetItem *Row : Tree()->AllItems())
        if (auto *Item = dynamic_cast<TXTreeViewItem *>(Row); Item && Item->isSelected())
            if (auto *Obj = qobject_cast<TFmxObject *>(Item->TagObject.data()))
                Objects.append(Obj);
    return Objects;
}

void TObjectListForm::TreeClick()
{
    OkButton()->setEnabled(SelectedItem() != nullptr);
}

void TObjectListForm::FindEditKeyUp()
{
    // Stored before the updating check, so text typed during a fill is remembered even though it
    // is not applied then.
    RememberedFilter() = FindEdit()->text();
    if (Tree()->IsUpdating())
        return;
    OkButton()->setEnabled(false);
    if (FilterTopLevelRows(Tree(), FindEdit()->text(), false))
        OkButton()->setEnabled(true);
}

// --- TSelectInListForm -------------------------------------------------------------------------

TSelectInListForm::TSelectInListForm(QWidget *Parent)
    : TPickerForm(Parent, QStringLiteral("FObjectListFilter"), 406, 364), FFilterLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("SelectInListForm"));
    setWindowTitle(QStringLiteral("Select In List Form"));
    FFilterLabel->setObjectName(QStringLiteral("FilterLabel"));
    BottomBar()->addWidget(FFilterLabel);
    FindEdit()->setText(RememberedFilter());
    connect(Tree(), &QTreeWidget::itemClicked, this, [this] { OkButton()->setEnabled(true); });
}

TSelectInListForm::~TSelectInListForm() = default;

QString &TSelectInListForm::RememberedFilter()
{
    // A separate static from the object picker's, so the two dialogs do not overwrite each other's
    // text.
    static QString Filter;
    return Filter;
}

void TSelectInListForm::SetSorted(bool Value)
{
    Tree()->setSortingEnabled(Value);
}

void TSelectInListForm::AddItem(const QString &value, const QString &ExtText, int ImageIndex)
{
    auto *Item = new TXTreeViewItem(Tree());
    Item->setText(0, value);
    SetItemExText(Item, ExtText);
    // A negative index leaves the row without a picture.
    if (ImageIndex >= 0)
        Item->setIcon(0, TDesignerTreeView::ImageIcon(ImageIndex));
}

QString TSelectInListForm::GetSelectedText() const
{
    QTreeWidgetItem *Item = SelectedItem();
    return Item ? Item->text(0) : QString();
}

void TSelectInListForm::TreeClick()
{
    OkButton()->setEnabled(SelectedItem() != nullptr);
}

void TSelectInListForm::FindEditKeyUp()
{
    RememberedFilter() = FindEdit()->text();
    if (Tree()->IsUpdating())
        return;
    OkButton()->setEnabled(false);
    OkButton()->setEnabled(FilterTopLevelRows(Tree(), FindEdit()->text(), false));
}
