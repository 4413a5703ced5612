/*
 * Keeps weakly held objects in join order, without duplicates, under one mutex. Items copies the
 * living entries, so callers loop over them without holding the lock.
 */
#include "LinkList.h"

void TXLinkList::DropDead()
{
    m_items.removeIf([](const QPointer<QObject> &p) { return p.isNull(); });
}

bool TXLinkList::Join(QObject *Obj)
{
    if (!Obj)
        return false;
    std::lock_guard guard(m_lock);
    // Dead entries go first, so repeated joins do not let the list grow with destroyed objects.
    DropDead();
    for (const QPointer<QObject> &p : std::as_const(m_items))
        if (p.data() == Obj)
            return false;
    m_items.append(QPointer<QObject>(Obj));
    return true;
}

void TXLinkList::Remove(QObject *Obj)
{
    std::lock_guard guard(m_lock);
    m_items.removeIf([Obj](const QPointer<QObject> &p) { return p.isNull() || p.data() == Obj; });
}

void TXLinkList::Clear()
{
    std::lock_guard guard(m_lock);
    m_items.clear();
}

bool TXLinkList::Contains(const QObject *Obj) const
{
    if (!Obj)
        return false;
    std::lock_guard guard(m_lock);
    for (const QPointer<QObject> &p : m_items)
        if (p.data() == Obj)
            return true;
    return false;
}

int TXLinkList::Count() const
{
    // Items takes the lock itself; locking here as well would deadlock, because std::mutex is not
    // recursive.
    return int(Items().size());
}

QList<QObject *> TXLinkList::Items() const
{
    std::lock_guard guard(m_lock);
    QList<QObject *> result;
    result.reserve(m_items.size());
    for (const QPointer<QObject> &p : m_items)
        if (QObject *o = p.data())
            result.append(o);
    return result;
}
