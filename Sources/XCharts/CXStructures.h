#pragma once
// The owned collection and item base of the chart value model: a collection that lists its
// items into a string list and finds an item by display name, and an item that can register
// other items for mutual free notification, so that an item referring to another learns when
// that one goes.
//
// One thread at a time; no locks.
#include "Collection.h"
#include <QList>
#include <memory>

class TStrings;

class TGCollection : public TOwnedCollection
{
    Q_OBJECT
public:
    TGCollection(QObject *Owner, TItemClass ItemClass) : TOwnedCollection(Owner, ItemClass) {}

    // Dest is cleared and gets one line per item, in order: its DisplayName with the item as the
    // line's object, inside Dest's update bracket.
    void AssignTo(TStrings *Dest) const;
    // The first item whose DisplayName equals Name exactly (case counts); -1 when none.
    int IndexOf(const QString &DisplayName) const;
    using TCollection::IndexOf;
};

class TGCollectionItem : public TCollectionItem
{
    Q_OBJECT
public:
    explicit TGCollectionItem(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}
    // Tells every partner, the last registered first, then leaves the collection.
    ~TGCollectionItem() override;

    // Registers Item and this item with each other (once); nothing for Item itself or nullptr.
    virtual void FreeNotification(TGCollectionItem *Item);
    // Undoes a registration; nothing when there was none.
    virtual void RemoveFreeNotification(TGCollectionItem *Item);
    // Item, a partner, is being destroyed. Descendants that refer to it drop that reference and
    // then call this, which ends the partnership.
    virtual void ItemFreed(TGCollectionItem *Item);

    // The partners, in registration order; empty when there are none.
    QList<TGCollectionItem *> Notifications() const;
    // Whether the partner list exists (it does only while there are partners).
    bool HasNotificationList() const { return m_notifications != nullptr; }

protected:
    void RemoveFromList(TGCollectionItem *Item);
    void NotifyFreeing();

private:
    std::unique_ptr<QList<TGCollectionItem *>> m_notifications;
};
