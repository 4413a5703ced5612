/*
 * Keeps a tree of visual objects in which a child's parent pointer and its place in that parent's
 * list change together. SetParent and AddObject both lead to InsertObject, which takes the child
 * from its old parent, links it here and then runs the notices. Removal and destruction go through
 * Detach. Mouse and focus state lives in one router held by the root, so an object that gains a
 * parent gives up its own.
 */
#include "FmxObject.h"
#include "Exception.h"
#include "InputRouter.h"

TFmxObject::TFmxObject(TComponent *AOwner) : TComponent(AOwner) {}

TFmxObject::~TFmxObject()
{
    Destroying();
    DeleteChildren();
    if (m_parent)
        m_parent->RemoveObject(this);
    m_router.reset();
}

TFmxObject *TFmxObject::Children(int Index) const
{
    if (Index < 0 || Index >= m_children.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return m_children.at(Index);
}

void TFmxObject::SetParent(TFmxObject *NewParent)
{
    if (NewParent == m_parent)
        return;
    // With NewParent null, m_parent can't be null here, as the equality test above has returned
    // already.
    if (NewParent)
        NewParent->AddObject(this);
    else
        m_parent->RemoveObject(this);
}

void TFmxObject::AddObject(TFmxObject *AObject)
{
    InsertObject(ChildrenCount(), AObject);
}

void TFmxObject::InsertObject(int Index, TFmxObject *AObject)
{
    if (!AObject)
        return;
    // Checked before anything changes, so a refused insert leaves both trees as they were. A cycle
    // would make Root and IsChildOf loop forever.
    if (AObject == this || IsChildOf(AObject))
        throw EComponentError(QStringLiteral("%1 cannot be a child of itself").arg(AObject->Name()));
    if (AObject->m_parent == this) {
        AObject->SetIndex(Index);
        return;
    }
    // Detach rather than RemoveObject, so that a move gives the child one ParentChanged, at the
    // end, instead of an extra one while it has no parent.
    if (AObject->m_parent)
        AObject->m_parent->Detach(AObject);
    Index = std::clamp(Index, 0, ChildrenCount());
    m_children.insert(Index, AObject);
    AObject->m_parent = this;
    AObject->DropInputRouter();
    DoAddObject(AObject);
    AObject->ParentChanged();
}

void TFmxObject::RemoveObject(TFmxObject *AObject)
{
    if (!AObject || AObject->m_parent != this)
        return;
    Detach(AObject);
    if (!AObject->IsDestroying())
        AObject->ParentChanged();
}

void TFmxObject::Detach(TFmxObject *AObject)
{
    // Searched from the end: a parent frees its children last first.
    if (const qsizetype index = m_children.lastIndexOf(AObject); index >= 0)
        m_children.removeAt(index);
    // Cleared before the notice, so DoRemoveObject sees the child already out of the list and
    // without a parent.
    AObject->m_parent = nullptr;
    DoRemoveObject(AObject);
}

void TFmxObject::DeleteChildren()
{
    while (!m_children.isEmpty()) {
        TFmxObject *last = m_children.constLast();
        delete last; // its destructor leaves our list
        if (!m_children.isEmpty() && m_children.constLast() == last)
            Detach(last); // defensive: never loop on a child that did not leave
    }
}

int TFmxObject::Index() const
{
    return m_parent ? int(m_parent->m_children.indexOf(const_cast<TFmxObject *>(this))) : -1;
}

void TFmxObject::SetIndex(int NewIndex)
{
    if (!m_parent)
        return;
    QList<TFmxObject *> &list = m_parent->m_children;
    // An index past the end means the last place: with three children, AddObject on the first
    // passes 3, which becomes 2, and the child moves to the end.
    NewIndex = std::clamp(NewIndex, 0, int(list.size()) - 1);
    const int old = Index();
    if (old == NewIndex)
        return;
    list.move(old, NewIndex);
    m_parent->ChildrenReordered(this);
}

void TFmxObject::BringToFront()
{
    if (m_parent)
        SetIndex(m_parent->ChildrenCount() - 1);
}

void TFmxObject::SendToBack()
{
    SetIndex(0);
}

TFmxObject *TFmxObject::Root() const
{
    const TFmxObject *o = this;
    while (o->m_parent)
        o = o->m_parent;
    return const_cast<TFmxObject *>(o);
}

bool TFmxObject::IsChildOf(const TFmxObject *Ancestor) const
{
    for (const TFmxObject *p = m_parent; p; p = p->m_parent)
        if (p == Ancestor)
            return true;
    return false;
}

TInputRouter *TFmxObject::InputRouter()
{
    // Created on first use and always on the root, so every object of a tree shares one router.
    TFmxObject *root = Root();
    if (!root->m_router)
        root->m_router = std::make_unique<TInputRouter>(root);
    return root->m_router.get();
}

void TFmxObject::DropInputRouter()
{
    m_router.reset();
}

void TFmxObject::DoAddObject(TFmxObject *) {}
void TFmxObject::DoRemoveObject(TFmxObject *) {}
void TFmxObject::ChildrenReordered(TFmxObject *) {}
void TFmxObject::ParentChanged() {}
void TFmxObject::ApplyTrigger(TFmxObject *, const QString &) {}
void TFmxObject::ChildAlignChanged(TFmxObject *) {}
