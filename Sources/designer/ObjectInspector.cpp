#include "ObjectInspector.h"
#include "DesignInterface.h"
#include "Dispatcher.h"
#include "FmxObject.h"
#include "XScheme.h"
#include "XTreeViewItem.h"
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>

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
    QPointer<TFmxObject> base = BaseFMXObject, selected = SelectedObject;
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

void TZObjectInspector::AddObjectItems([[maybe_unused]] int Depth, TFmxObject *Obj, QTreeWidgetItem *ParentRow, TFmxObject *Base,
                                       TFmxObject *Selected)
{
    if (!Obj)
        return;
    QTreeWidgetItem *parent = ParentRow;
    IDesignInterface *design = GetDesignInterface(Obj);
    if (design && !design->IDGetDesignType().Contains(TPelmarkType::dtDontDesign)) {
        Obj->SetTagObject(Base);
        auto *row = new TXTreeViewItem(ParentRow);
        row->TagObject = Obj;
        row->setIcon(0, ImageIcon(ImageIndex(QString::fromLatin1(Obj->metaObject()->className()))));
        RefreshItemText(row);
        if (Selected && Selected == Obj)
            FSelectedRow = row;
        parent = row;
    }
    for (TFmxObject *child : Obj->ChildList())
        AddObjectItems(Depth + 1, child, parent, Base, Selected);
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
    SetItemExText(Row, info);
    if (auto *component = qobject_cast<TComponent *>(obj))
        Row->setText(0, component->Name());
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
