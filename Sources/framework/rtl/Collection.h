#pragma once
// TCollection: an ordered list of TCollectionItems of one item class, owned by a persistent
// object (a control's keys, channels, styles). Published as an owned sub-object property
// (Q_PROPERTY(TXKeys *Keys READ Keys WRITE SetKeys), a pointer to a TPersistent) and written as
// "< item ... end >" blocks, one per item, with the item's published properties.
//
// The collection creates its items itself (Add, Insert) from the item class given at
// construction:
//     TXKeys(QObject *Owner) : TCollection(ItemClassOf<TXKey>(), Owner) {}
// where TXKey has a constructor TXKey(TCollection *Collection = nullptr).
#include "Persistent.h"
#include <QHash>
#include <QList>
#include <QString>

class TCollection;

enum class TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent
{
    Q_OBJECT
public:
    // Joins Collection (when given) as its last item.
    explicit TCollectionItem(TCollection *Collection = nullptr);
    // Leaves the collection.
    ~TCollectionItem() override;

    TCollection *Collection() const { return m_collection; }
    // Moves the item to the end of another collection (nullptr: to none).
    void SetCollection(TCollection *Value);

    // Position in the collection; -1 when in none. SetIndex moves the item. The position is
    // remembered, so asking again after a change at the end of the list costs no search.
    int Index() const;
    virtual void SetIndex(int Value);
    // A number unique within the collection, given when the item joins; never reused.
    int ID() const { return m_id; }

    // The text the designer shows for the item; the class name unless a descendant says more.
    virtual QString DisplayName() const { return ClassName(); }

    TPersistent *GetOwner() const override;

protected:
    // Tells the collection that this item (AllItems false) or all items changed.
    void Changed(bool AllItems = false);

private:
    friend class TCollection;
    TCollection *m_collection = nullptr;
    int m_id = -1;
    mutable int m_index = -1; // a hint, checked against the list before it is trusted
};

class TCollection : public TPersistent
{
    Q_OBJECT
public:
    // The class of the items and how to make one.
    struct TItemClass
    {
        const QMetaObject *MetaObject = nullptr;
        TCollectionItem *(*Create)() = nullptr;
    };
    template <class TItem>
    static TItemClass ItemClassOf()
    {
        static_assert(std::is_base_of_v<TCollectionItem, TItem>, "items are TCollectionItems");
        return {&TItem::staticMetaObject, []() -> TCollectionItem * { return new TItem(nullptr); }};
    }

    explicit TCollection(TItemClass ItemClass, QObject *Owner = nullptr);
    // Frees the items, the last one first (in time linear in their number).
    ~TCollection() override;

    const QMetaObject *ItemClass() const { return m_itemClass.MetaObject; }
    int Count() const { return int(m_items.size()); }
    // Raises EListError for an index outside 0 .. Count - 1.
    TCollectionItem *Items(int Index) const;
    template <class TItem>
    TItem *ItemAs(int Index) const { return qobject_cast<TItem *>(Items(Index)); }
    const QList<TCollectionItem *> &ItemList() const { return m_items; }

    // A new item of the item class at the end, or at Index (0 .. Count).
    TCollectionItem *Add();
    TCollectionItem *Insert(int Index);
    // Frees the item at Index.
    void Delete(int Index);
    // Frees every item, the last one first (in time linear in their number). While the items
    // go, FindItemID finds none of them.
    void Clear();
    // Clear, after which the next item gets ID 0 again.
    void ClearAndResetID();
    int IndexOf(const TCollectionItem *Item) const { return Item && Item->m_collection == this ? Item->Index() : -1; }
    // The item with that ID, nullptr when none. The first call makes a table of the IDs, which
    // is kept from then on, so later calls search nothing; a collection never asked keeps no
    // table (in a long one each entry would cost a cache miss as items come and go).
    TCollectionItem *FindItemID(int ID) const;

    // Swaps the places of the items at A and B; no notice is sent (sorting uses it and then
    // reports once).
    void ExchangeItems(int A, int B);

    // Changes inside an update bracket are told once, at the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

    // Replaces the items with copies of Source's items (Source a TCollection).
    void Assign(const TPersistent *Source) override;
    TPersistent *GetOwner() const override { return qobject_cast<TPersistent *>(parent()); }

protected:
    // Called after an item (Item) or the whole list (nullptr) changed, outside update brackets.
    virtual void Update(TCollectionItem *Item) { Q_UNUSED(Item) }
    // Called when an item joins (cnAdded) and before one leaves (cnExtracting) or is freed
    // (cnDeleting).
    virtual void Notify(TCollectionItem *Item, TCollectionNotification Action) { Q_UNUSED(Item) Q_UNUSED(Action) }
    void Changed();

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem *Item, int Index);
    void RemoveItem(TCollectionItem *Item);
    void ItemChanged(TCollectionItem *Item);
    void CheckIndex(int Index, int Max) const;
    // Positions below Index may have moved.
    void Moved(int Index) { m_indexValidBelow = qMin(m_indexValidBelow, Index); }
    // Gives every item from the first that may have moved its position again.
    void Renumber() const;
    // Takes the items out of Qt's child list, first one first, which Qt does without a search;
    // freeing them from the last one then costs no search of it either.
    void ReleaseChildren();
    void FreeAll();
    // Empties the ID table, which then finds none of the items still in the list.
    void DropIDs();

    TItemClass m_itemClass;
    QList<TCollectionItem *> m_items;
    // The items by ID, once FindItemID has been asked (m_byIdKept).
    mutable QHash<int, TCollectionItem *> m_byId;
    mutable bool m_byIdKept = false;
    // Items at positions below this one know their position.
    mutable int m_indexValidBelow = 0;
    // Items hold their position plus this base, so that taking the first item away renumbers none.
    int m_indexBase = 0;
    int m_nextId = 0;
    int m_updateCount = 0;
    bool m_changedWhileUpdating = false;
};

// A collection that reports its owner for naming; the same thing here, kept for the classes that
// are declared on it.
class TOwnedCollection : public TCollection
{
    Q_OBJECT
public:
    TOwnedCollection(QObject *Owner, TItemClass ItemClass) : TCollection(ItemClass, Owner) {}
};
