#include "ObjectInspector.h"
#include "DesignInterface.h"
#include "Dispatcher.h"
#include "Exception.h"
#include "FmxObject.h"
#include "ObjectLookup.h"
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

// A row of the object tree: the object, its name, its class picture and its grey short
// information, held in plain members (a large scheme has tens of thousands of rows, and a
// rebuild compares every row with its object).
class TObjectTreeRow : public QTreeWidgetItem
{
public:
    static constexpr int ItemType = QTreeWidgetItem::UserType + 165;

    TObjectTreeRow(QObject *Obj, int Image) : QTreeWidgetItem(ItemType), Object(Obj), Image(Image) {}

    QVariant data(int Column, int Role) const override
    {
        if (Column == 0) {
            switch (Role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                return Name;
            case Qt::DecorationRole:
                return Image < 0 ? QVariant() : QVariant(TDesignerTreeView::ImageIcon(Image));
            case TXTreeViewItemDelegate::ExTextRole:
                return ExText.isEmpty() ? QVariant() : QVariant(ExText);
            default:
                break;
            }
        }
        return QTreeWidgetItem::data(Column, Role);
    }

    void setData(int Column, int Role, const QVariant &Value) override
    {
        if (Column != 0 || (Role != Qt::DisplayRole && Role != Qt::EditRole && Role != TXTreeViewItemDelegate::ExTextRole)) {
            QTreeWidgetItem::setData(Column, Role, Value);
            return;
        }
        QString &text = Role == TXTreeViewItemDelegate::ExTextRole ? ExText : Name;
        const QString value = Value.toString();
        if (text == value)
            return;
        text = value;
        emitDataChanged();
    }

    bool operator<(const QTreeWidgetItem &Other) const override { return TreeItemTextLess(*this, Other); }

    const QPointer<QObject> Object;
    QString Name;
    QString ExText;
    const int Image; // the index of the class picture in the shared image list, -1 for none
};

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
    // The scene's rebuild runs after the command that asked for it, which may go on to select
    // another object (Obj. Import ends with the scheme selected, Prj. Open with the scheme after
    // the scene itself): the row made current is that of the scene's selection when it runs.
    TXScene *scene = nullptr;
    try {
        scene = Scheme ? GetScene(Scheme) : nullptr;
    } catch (const Exception &) {
    }
    if (!scene) {
        RebuildFrom(Scheme, Selected);
        return;
    }
    TGuardedPtr<TFmxObject> base = Scheme;
    TGuardedPtr<TXScene> guardedScene = scene;
    TDispatcher::Post(this, [this, base, guardedScene] {
        Rebuild(base, guardedScene ? guardedScene->SelectedObject() : nullptr);
    });
}

void TZObjectInspector::RebuildFrom(TFmxObject *BaseFMXObject, TFmxObject *SelectedObject)
{
    // Every call rebuilds once, after the caller returned; the objects are held weakly.
    TGuardedPtr<TFmxObject> base = BaseFMXObject, selected = SelectedObject;
    TDispatcher::Post(this, [this, base, selected] { Rebuild(base, selected); });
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
bool NameLess(const QString &A, const QString &B)
{
    const QChar *a = A.constData(), *b = B.constData();
    const qsizetype common = std::min(A.size(), B.size());
    for (qsizetype i = 0; i < common; ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= 0x80 || y >= 0x80)
            return A.compare(B, Qt::CaseInsensitive) < 0;
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x != y)
            return x < y;
    }
    return A.size() < B.size();
}

bool EntryLess(const TObjectTreeEntry &A, const TObjectTreeEntry &B)
{
    return NameLess(A.Name, B.Name);
}

// Sorted as the tree would sort its rows: by name without regard to case, equal names in child
// order. The few children of most objects are sorted in place, without the buffer of a merge sort.
void SortByName(std::vector<TObjectTreeEntry>::iterator First, std::vector<TObjectTreeEntry>::iterator Last)
{
    if (Last - First > 24) {
        std::stable_sort(First, Last, EntryLess);
        return;
    }
    for (auto i = First + (First != Last); i < Last; ++i)
        for (auto j = i; j > First && EntryLess(*j, *(j - 1)); --j)
            std::iter_swap(j, j - 1);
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

void TZObjectInspector::Rebuild(TFmxObject *Base, TFmxObject *Selected)
{
    if (IsUpdating())
        return;
    QTreeWidgetItem *selectedRow = nullptr;
    {
        BeginUpdate();
        auto end = qScopeGuard([this] { EndUpdate(); });
        // Each rebuild starts collapsed. A row that still stands for the same object at the same
        // place is kept (its text brought up to date), the others are made anew: a rebuild after
        // a placement or a delete then walks the objects instead of freeing and making every row.
        collapseAll();
        FSelectedRow = nullptr;
        // One buffer for every level of the walk: a level's entries stand behind those of the
        // levels above it.
        std::vector<TObjectTreeEntry> listed;
        listed.reserve(256);
        if (Base) {
            if (IsListed(Base))
                listed.push_back({Base->Name(), Base});
            else
                CollectListed(Base, listed);
        }
        SyncRows(invisibleRootItem(), 0, listed, Base, Selected);
        selectedRow = FSelectedRow;
        FSelectedRow = nullptr;
        if (selectedRow) {
            setCurrentItem(selectedRow);
        } else {
            setCurrentItem(nullptr);
            clearSelection();
        }
    }
    // The selected row is shown, in the rows it sits in, opened again. A row made anew got that
    // from becoming the current one; a kept row already was, so it is done here for either.
    if (selectedRow) {
        for (QTreeWidgetItem *up = selectedRow->parent(); up; up = up->parent())
            up->setExpanded(true);
        scrollToItem(selectedRow);
    }
}

void TZObjectInspector::SyncRows(QTreeWidgetItem *Row, size_t First, std::vector<TObjectTreeEntry> &Listed,
                                 TFmxObject *Base, TFmxObject *Selected)
{
    const size_t last = Listed.size(), count = last - First;
    SortByName(Listed.begin() + qptrdiff(First), Listed.end());
    // Row's rows are in name order too: one is kept when it stands for the object at its place;
    // one whose name sorts before the next object's stands for an object gone from here (freed,
    // moved or renamed). FRows is shared by the levels as Listed is.
    const size_t firstRow = FRows.size();
    FRows.resize(firstRow + count, nullptr);
    const int oldCount = Row->childCount();
    bool changed = size_t(oldCount) != count;
    int next = 0;
    for (size_t i = 0; i < count; ++i) {
        TFmxObject *obj = Listed[First + i].Object;
        while (next < oldCount) {
            QTreeWidgetItem *old = Row->child(next);
            if (RowObject(old) == obj) {
                FRows[firstRow + i] = old;
                changed = changed || size_t(next) != i;
                ++next;
                break;
            }
            if (!NameLess(old->text(0), Listed[First + i].Name))
                break;
            ++next;
            changed = true;
        }
        changed = changed || !FRows[firstRow + i];
    }
    if (changed) {
        // The rows not kept go (the kept ones stand among them in the same order).
        const QList<QTreeWidgetItem *> old = Row->takeChildren();
        qsizetype j = 0;
        for (size_t i = 0; i < count; ++i) {
            if (QTreeWidgetItem *kept = FRows[firstRow + i]) {
                for (; old[j] != kept; ++j)
                    delete old[j];
                ++j;
            }
        }
        for (; j < old.size(); ++j)
            delete old[j];
    }
    // By index: the levels below add to the buffers (which may move) and take their part off again.
    for (size_t i = 0; i < count; ++i) {
        TFmxObject *obj = Listed[First + i].Object;
        auto *row = static_cast<TObjectTreeRow *>(FRows[firstRow + i]);
        if (!row)
            FRows[firstRow + i] = row =
                new TObjectTreeRow(obj, ImageIndex(QString::fromLatin1(obj->metaObject()->className())));
        if (obj->TagObject() != Base)
            obj->SetTagObject(Base);
        // The row is in its place already: only its texts are brought up to date.
        if (row->Name != Listed[First + i].Name)
            row->setText(0, Listed[First + i].Name);
        if (FShowDetails || !row->ExText.isEmpty())
            RefreshItemText(row);
        if (Selected && Selected == obj)
            FSelectedRow = row;
        CollectListed(obj, Listed);
        SyncRows(row, last, Listed, Base, Selected);
        Listed.resize(last);
    }
    // The rows join Row in one step.
    if (changed)
        Row->addChildren(QList<QTreeWidgetItem *>(FRows.begin() + qptrdiff(firstRow), FRows.end()));
    FRows.resize(firstRow);
}

QObject *TZObjectInspector::RowObject(const QTreeWidgetItem *Row)
{
    if (!Row || Row->type() != TObjectTreeRow::ItemType)
        return nullptr;
    return static_cast<const TObjectTreeRow *>(Row)->Object;
}

QTreeWidgetItem *TZObjectInspector::FindRow(const QObject *Obj) const
{
    if (!Obj)
        return nullptr;
    for (QTreeWidgetItem *item : AllItems())
        if (RowObject(item) == Obj)
            return item;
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
