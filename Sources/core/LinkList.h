#pragma once
// TXLinkList: the objects that one object's value links run through (its link children, the
// observed property references of a running project).
//
// A list joins an object only once (compared by identity), so preparing the same objects again
// (a second run, servers and reports that run the phases again on their children) never doubles
// a link. Entries are held weakly: an object that was destroyed meanwhile is skipped, never
// called. The list is guarded by a small lock, so a server preparing its children on its own
// thread may join while the UI thread runs links; callers iterate over a snapshot.
#include <QList>
#include <QObject>
#include <QPointer>
#include <mutex>

class TXLinkList
{
public:
    // Appends Obj unless it is null or already listed; true when it was appended.
    bool Join(QObject *Obj);
    void Remove(QObject *Obj);
    void Clear();
    bool Contains(const QObject *Obj) const;
    // Living entries.
    int Count() const;
    // The living entries in join order.
    QList<QObject *> Items() const;

private:
    void DropDead(); // with m_lock held

    mutable std::mutex m_lock;
    QList<QPointer<QObject>> m_items;
};
