#include "Collection.h"
#include "Exception.h"

TCollectionItem::TCollectionItem(TCollection *Collection)
{
    SetCollection(Collection);
}

TCollectionItem::~TCollectionItem()
{
    if (m_collection)
        m_collection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection *Value)
{
    if (Value == m_collection)
        return;
    if (m_collection)
        m_collection->RemoveItem(this);
    if (Value)
        Value->InsertItem(this, Value->Count());
}

int TCollectionItem::Index() const
{
    if (!m_collection)
        return -1;
    const QList<TCollectionItem *> &items = m_collection->m_items;
    const int index = m_index - m_collection->m_indexBase;
    if (index >= 0 && index < items.size() && items.at(index) == this)
        return index;
    m_collection->Renumber();
    return m_index - m_collection->m_indexBase;
}

void TCollectionItem::SetIndex(int Value)
{
    const int current = Index();
    if (current < 0 || Value == current)
        return;
    Value = qBound(0, Value, m_collection->Count() - 1);
    m_collection->m_items.move(current, Value);
    m_collection->Moved(qMin(current, Value));
    Changed(true);
}

TPersistent *TCollectionItem::GetOwner() const { return m_collection; }

void TCollectionItem::Changed(bool AllItems)
{
    if (m_collection)
        m_collection->ItemChanged(AllItems ? nullptr : this);
}

TCollection::TCollection(TItemClass ItemClass, QObject *Owner) : TPersistent(Owner), m_itemClass(ItemClass)
{
    if (!ItemClass.MetaObject || !ItemClass.Create)
        throw EComponentError(QStringLiteral("A collection needs an item class"));
}

TCollection::~TCollection()
{
    // Items must leave before QObject's destructor would free them as children.
    m_updateCount = 1;
    FreeAll();
}

void TCollection::ReleaseChildren()
{
    for (TCollectionItem *item : std::as_const(m_items))
        item->setParent(nullptr);
}

void TCollection::FreeAll()
{
    // An item that is no longer a Qt child is still in m_items, so nothing is lost if a
    // notification throws half-way: the rest goes with the collection.
    ReleaseChildren();
    DropIDs();
    while (!m_items.isEmpty())
        delete m_items.constLast();
}

void TCollection::DropIDs()
{
    // Kept but empty while the items go: no ID finds one of them then.
    QHash<int, TCollectionItem *>().swap(m_byId);
    m_byIdKept = true;
}

TCollectionItem *TCollection::FindItemID(int ID) const
{
    if (!m_byIdKept) {
        m_byId.reserve(m_items.size());
        for (TCollectionItem *item : m_items)
            m_byId.insert(item->m_id, item);
        m_byIdKept = true;
    }
    return m_byId.value(ID);
}

void TCollection::Renumber() const
{
    for (qsizetype i = m_indexValidBelow; i < m_items.size(); ++i)
        m_items.at(i)->m_index = int(i) + m_indexBase;
    m_indexValidBelow = int(m_items.size());
}

TCollectionItem *TCollection::Items(int Index) const
{
    CheckIndex(Index, Count() - 1);
    return m_items.at(Index);
}

TCollectionItem *TCollection::Add()
{
    return Insert(Count());
}

TCollectionItem *TCollection::Insert(int Index)
{
    CheckIndex(Index, Count());
    TCollectionItem *item = m_itemClass.Create();
    InsertItem(item, Index);
    return item;
}

void TCollection::Delete(int Index)
{
    TCollectionItem *item = Items(Index);
    Notify(item, TCollectionNotification::cnDeleting);
    delete item;
}

void TCollection::Clear()
{
    if (m_items.isEmpty())
        return;
    BeginUpdate();
    ReleaseChildren();
    // Every item goes: the ID table is dropped whole instead of losing one entry per item, which
    // in a large table costs a cache miss each.
    DropIDs();
    while (!m_items.isEmpty()) {
        TCollectionItem *item = m_items.constLast();
        Notify(item, TCollectionNotification::cnDeleting);
        delete item;
    }
    // Made again when next asked for, from what the notices may have added meanwhile.
    QHash<int, TCollectionItem *>().swap(m_byId);
    m_byIdKept = false;
    EndUpdate();
}

void TCollection::ClearAndResetID()
{
    Clear();
    m_nextId = 0;
}

void TCollection::ExchangeItems(int A, int B)
{
    CheckIndex(A, Count() - 1);
    CheckIndex(B, Count() - 1);
    if (A == B)
        return;
    m_items.swapItemsAt(A, B);
    m_items.at(A)->m_index = A + m_indexBase;
    m_items.at(B)->m_index = B + m_indexBase;
}

void TCollection::BeginUpdate()
{
    ++m_updateCount;
}

void TCollection::EndUpdate()
{
    if (m_updateCount == 0)
        return;
    if (--m_updateCount == 0 && m_changedWhileUpdating) {
        m_changedWhileUpdating = false;
        Update(nullptr);
    }
}

void TCollection::Assign(const TPersistent *Source)
{
    auto *source = qobject_cast<const TCollection *>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    if (source == this)
        return;
    BeginUpdate();
    try {
        Clear();
        for (TCollectionItem *item : source->m_items)
            Add()->Assign(item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::Changed()
{
    ItemChanged(nullptr);
}

void TCollection::InsertItem(TCollectionItem *Item, int Index)
{
    Item->setParent(this);
    Item->m_collection = this;
    Item->m_id = m_nextId++;
    m_items.insert(Index, Item);
    if (m_byIdKept)
        m_byId.insert(Item->m_id, Item);
    Moved(Index);
    Item->m_index = Index + m_indexBase;
    Notify(Item, TCollectionNotification::cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem *Item)
{
    if (Item->m_collection != this)
        return;
    Notify(Item, TCollectionNotification::cnExtracting);
    // The notification may have moved items.
    const int index = Item->Index();
    m_items.removeAt(index);
    if (m_byIdKept)
        m_byId.remove(Item->m_id);
    if (index == 0 && m_indexBase < (1 << 30)) {
        // The oldest value of a capped trend goes at every new one: the others keep their
        // numbers, and one more step of the base makes them right again.
        ++m_indexBase;
        m_indexValidBelow = qMax(0, m_indexValidBelow - 1);
    } else {
        Moved(index);
        if (index == 0) {
            m_indexBase = 0;
            m_indexValidBelow = 0;
        }
    }
    Item->m_collection = nullptr;
    Item->m_index = -1;
    Item->setParent(nullptr);
    Changed();
}

void TCollection::ItemChanged(TCollectionItem *Item)
{
    if (m_updateCount > 0) {
        m_changedWhileUpdating = true;
        return;
    }
    Update(Item);
}

void TCollection::CheckIndex(int Index, int Max) const
{
    if (Index < 0 || Index > Max)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}
