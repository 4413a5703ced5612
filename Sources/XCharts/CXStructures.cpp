#include "CXStructures.h"
#include "Strings.h"
#include <QScopeGuard>

void TGCollection::AssignTo(TStrings *Dest) const
{
    if (!Dest)
        return;
    Dest->BeginUpdate();
    const auto end = qScopeGuard([&] { Dest->EndUpdate(); });
    Dest->Clear();
    for (TCollectionItem *item : ItemList())
        Dest->AddObject(item->DisplayName(), item);
}

int TGCollection::IndexOf(const QString &DisplayName) const
{
    const QList<TCollectionItem *> &items = ItemList();
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->DisplayName() == DisplayName)
            return i;
    return -1;
}

TGCollectionItem::~TGCollectionItem()
{
    NotifyFreeing();
    m_notifications.reset();
}

void TGCollectionItem::FreeNotification(TGCollectionItem *Item)
{
    if (!Item || Item == this)
        return;
    if (m_notifications && m_notifications->contains(Item))
        return;
    if (!m_notifications)
        m_notifications = std::make_unique<QList<TGCollectionItem *>>();
    m_notifications->append(Item);
    Item->FreeNotification(this);
}

void TGCollectionItem::RemoveFreeNotification(TGCollectionItem *Item)
{
    // Registrations are mutual and a partner that goes takes itself out of both lists: one that
    // is not in ours is either unknown or already freed, and is not touched.
    if (!Item || !m_notifications || !m_notifications->contains(Item))
        return;
    RemoveFromList(Item);
    Item->RemoveFromList(this);
}

void TGCollectionItem::ItemFreed(TGCollectionItem *Item)
{
    if (!m_notifications)
        return;
    RemoveFreeNotification(Item);
    Item->RemoveFreeNotification(this);
}

QList<TGCollectionItem *> TGCollectionItem::Notifications() const
{
    return m_notifications ? *m_notifications : QList<TGCollectionItem *>();
}

void TGCollectionItem::RemoveFromList(TGCollectionItem *Item)
{
    if (!m_notifications)
        return;
    m_notifications->removeOne(Item);
    if (m_notifications->isEmpty())
        m_notifications.reset();
}

void TGCollectionItem::NotifyFreeing()
{
    // Each partner's ItemFreed takes the pair out of both lists, so the list shrinks by one per
    // step; a partner that keeps it (a faulty override) must not make this loop forever.
    while (m_notifications && !m_notifications->isEmpty()) {
        const qsizetype before = m_notifications->size();
        TGCollectionItem *partner = m_notifications->constLast();
        partner->ItemFreed(this);
        if (m_notifications && m_notifications->size() == before)
            RemoveFreeNotification(partner);
    }
}
