#include "ObjectInspector.h"
#include "DesignInterface.h"
#include "Dispatcher.h"
#include "FmxObject.h"
#include "XScheme.h"
#include "XTreeViewItem.h"
#include <QKeyEvent>
#include "GuardedPtr.h"
#include <QScopeGuard>
#include <algorithm>
#include <vector>

namespace {

constexpr int kRowHeight = 16;

bool IsSelectionKey(int Key)
{
    switch (Key) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Home: case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

TZObjectInspector::TZObjectInspector(QWidget *Parent) : TDesignerTreeView(Parent, kRowHeight)
{
    SetOrdersItsRows();
    connect(this, &QTreeWidget::itemClicked, this, [this] {
        if (OnClick)
            OnClick(this);
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (OnDblClick)
            OnDblClick(this);
    });
}

TZObjectInspector::~TZObjectInspector() = default;

void TZObjectInspector::SetShowDetails(bool Value)
{
    FShowDetails = Value;
    ChangeShortInfoAll();
}

void TZObjectInspector::RebuildObjInspectorItems(TXScheme *Scheme, TFmxObject *Selected)
{
    RebuildFrom(Scheme, Selected);
}

void TZObjectInspector::RebuildFrom(TFmxObject *BaseFMXObject, TFmxObject *SelectedObject)
{
    // Every call rebuilds once, after the caller returned; the objects are held weakly.
    TGuardedPtr<TFmxObject> base = BaseFMXObject, selected = SelectedObject;
    TDispatcher::Post(this, [this, base, selected] { Rebuild(base, selected); });
}

void TZObjectInspector::Rebuild(TFmxObject *Base, TFmxObject *Selected)
{
    if (IsUpdating())
        return;
    clear();
    BeginUpdate();
    auto end = qScopeGuard([this] { EndUpdate(); });
    // The rows are made before they join the tree, which then takes them in one step.
    auto *root = new QTreeWidgetItem();
    QScopedPointer<QTreeWidgetItem> holder(root);
    FSelectedRow = nullptr;
    AddObjectItems(0, Base, root, Base, Selected);
    addTopLevelItems(root->takeChildren());
    if (FSelectedRow)
        setCurrentItem(FSelectedRow);
    FSelectedRow = nullptr;
}

// An object that gets a row, with its name, while its siblings' rows are put in order.
struct TObjectTreeEntry
{
    QString Name;
    TFmxObject *Object;
};

namespace {

// A design object gets a row unless it is flagged dtDontDesign.
bool IsListed(TFmxObject *Obj)
{
    IDesignInterface *design = GetDesignInterface(Obj);
    return design && !design->IDGetDesignType().Contains(TPelmarkType::dtDontDesign);
}

// Name order without regard to case, as QString::compare with Qt::CaseInsensitive gives it; names
// are mostly ASCII, whose letters are compared here without folding whole strings.
bool NameLess(const TObjectTreeEntry &A, const TObjectTreeEntry &B)
{
    const QChar *a = A.Name.constData(), *b = B.Name.constData();
    const qsizetype common = std::min(A.Name.size(), B.Name.size());
    for (qsizetype i = 0; i < common; ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= 0x80 || y >= 0x80)
            return A.Name.compare(B.Name, Qt::CaseInsensitive) < 0;
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x != y)
            return x < y;
    }
    return A.Name.size() < B.Name.size();
}

// The listed objects whose rows hang on Obj's row (or on the row Obj's rows would hang on): its
// listed children and, through children without a row, the listed objects below those.
void CollectListed(TFmxObject *Obj, std::vector<TObjectTreeEntry> &Listed)
{
    for (TFmxObject *child : Obj->ChildList()) {
        if (IsListed(child))
            Listed.push_back({child->Name(), child});
        else
            CollectListed(child, Listed);
    }
}

} // namespace

void TZObjectInspector::AddObjectItems(int Depth, TFmxObject *Obj, QTreeWidgetItem *ParentRow, TFmxObject *Base,
                                       TFmxObject *Selected)
{
    if (!Obj)
        return;
    QTreeWidgetItem *row = IsListed(Obj) ? AddRow(Obj, ParentRow, Base, Selected) : ParentRow;
    // One buffer for every level of the walk: a level's entries stand behind those of the
    // levels above it.
    std::vector<TObjectTreeEntry> listed;
    listed.reserve(256);
    AddChildRows(Depth + 1, Obj, row, Base, Selected, listed);
}

void TZObjectInspector::AddChildRows(int Depth, TFmxObject *Obj, QTreeWidgetItem *Row, TFmxObject *Base,
                                     TFmxObject *Selected, std::vector<TObjectTreeEntry> &Listed)
{
    const size_t first = Listed.size();
    CollectListed(Obj, Listed);
    const size_t last = Listed.size();
    // Sorted as the tree would sort its rows: by name without regard to case, equal names in
    // child order.
    std::stable_sort(Listed.begin() + first, Listed.end(), NameLess);
    // By index: the levels below add to the buffer (which may move) and take their part off again.
    for (size_t i = first; i < last; ++i) {
        TFmxObject *obj = Listed[i].Object;
        AddChildRows(Depth + 1, obj, AddRow(obj, Row, Base, Selected), Base, Selected, Listed);
    }
    Listed.resize(first);
}

QTreeWidgetItem *TZObjectInspector::AddRow(TFmxObject *Obj, QTreeWidgetItem *ParentRow, TFmxObject *Base,
                                           TFmxObject *Selected)
{
    Obj->SetTagObject(Base);
    auto *row = new TXTreeViewItem(ParentRow);
    row->TagObject = Obj;
    row->setIcon(0, ImageIcon(ImageIndex(QString::fromLatin1(Obj->metaObject()->className()))));
    RefreshItemText(row);
    if (Selected && Selected == Obj)
        FSelectedRow = row;
    return row;
}

QObject *TZObjectInspector::RowObject(const QTreeWidgetItem *Row)
{
    if (!Row || Row->type() != TXTreeViewItem::ItemType)
        return nullptr;
    return static_cast<const TXTreeViewItem *>(Row)->TagObject;
}

TXTreeViewItem *TZObjectInspector::FindRow(const QObject *Obj) const
{
    if (!Obj)
        return nullptr;
    for (QTreeWidgetItem *item : AllItems())
        if (RowObject(item) == Obj)
            return static_cast<TXTreeViewItem *>(item);
    return nullptr;
}

void TZObjectInspector::RefreshItemText(QTreeWidgetItem *Row)
{
    QObject *obj = RowObject(Row);
    if (!obj)
        return;
    QString info;
    if (FShowDetails)
        if (IDesignInterface *design = GetDesignInterface(obj))
            info = design->IDGetShortInfo();
    // A row that shows no short information gets none written (a new row then holds only its
    // name and picture).
    if (!info.isEmpty() || !ItemExText(Row).isEmpty())
        SetItemExText(Row, info);
    if (auto *component = qobject_cast<TComponent *>(obj)) {
        const QString name = component->Name();
        if (Row->text(0) != name) {
            Row->setText(0, name);
            KeepRowInOrder(Row);
        }
    }
}

void TZObjectInspector::ChangeCurrentItemState()
{
    RefreshItemText(currentItem());
}

void TZObjectInspector::ChangeShortInfoAll()
{
    for (QTreeWidgetItem *item : AllItems())
        RefreshItemText(item);
}

void TZObjectInspector::FindSelected(const QString &FindText)
{
    if (IsUpdating() || (currentItem() && currentItem()->text(0) == FindText))
        return;
    QTreeWidgetItem *found = nullptr;
    QList<QTreeWidgetItem *> stack;
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        stack.append(topLevelItem(i));
    while (!stack.isEmpty()) {
        QTreeWidgetItem *item = stack.takeLast();
        if (item->text(0) == FindText) {
            item->setExpanded(true);
            found = item;
            continue; // its rows stay as they are
        }
        item->setExpanded(false);
        for (int i = item->childCount() - 1; i >= 0; --i)
            stack.append(item->child(i));
    }
    if (found) {
        setCurrentItem(found);
        // The found row is shown: the rows it sits in open again.
        scrollToItem(found);
    }
}

void TZObjectInspector::keyPressEvent(QKeyEvent *Event)
{
    if (OnKeyDown) {
        int key = Event->key();
        QChar keyChar = Event->text().isEmpty() ? QChar() : Event->text().at(0);
        OnKeyDown(this, key, keyChar, Event->modifiers());
        if (key == 0 && keyChar.isNull()) {
            Event->accept();
            return;
        }
    }
    TDesignerTreeView::keyPressEvent(Event);
}

void TZObjectInspector::keyReleaseEvent(QKeyEvent *Event)
{
    TDesignerTreeView::keyReleaseEvent(Event);
    const QString text = Event->text();
    if (!IsSelectionKey(Event->key()) && !text.isEmpty() && text.at(0).isPrint())
        KeyUp(0, text.at(0), Event->modifiers());
    else
        KeyUp(Event->key(), QChar(), Event->modifiers());
}

void TZObjectInspector::KeyUp(int Key, QChar KeyChar, Qt::KeyboardModifiers)
{
    if (Key == 0) {
        const QString first = QString(KeyChar).toUpper();
        QList<QTreeWidgetItem *> stack;
        for (int i = topLevelItemCount() - 1; i >= 0; --i)
            stack.append(topLevelItem(i));
        while (!stack.isEmpty()) {
            QTreeWidgetItem *item = stack.takeLast();
            if (item->text(0).toUpper().startsWith(first)) {
                setCurrentItem(item);
                if (OnClick)
                    OnClick(RowObject(item));
                continue;
            }
            for (int i = item->childCount() - 1; i >= 0; --i)
                stack.append(item->child(i));
        }
        return;
    }
    if (IsSelectionKey(Key) && currentItem() && OnClick)
        OnClick(RowObject(currentItem()));
}
