/*
 * Keeps elements in an array-backed binary heap and builds a priority queue of objects on top of
 * it. The base heap owns its elements and stores their positions, while the integer heap supplies
 * the comparison and the sifting that restore order after an add, a delete or a priority change.
 * The priority list uses one heap element per distinct priority, whose item is an ordered list of
 * the objects sharing that priority. Adding finds or creates that list, and removing its last
 * object drops the list from the heap, so lookups can rely on no list being empty.
 */
#include "CXDataStructures.h"
#include "Exception.h"

namespace {

// Stands in for pure virtual methods: the base classes can still be instantiated, and calling an
// operation they don't implement throws at run time. Being noreturn, it lets callers with a result
// type end without a return.
[[noreturn]] void AbstractError()
{
    throw Exception(QStringLiteral("Abstract Error"));
}

[[noreturn]] void IndexError(int Index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

} // namespace

// ---- elements ----

std::unique_ptr<THeapElement> THeapElement::Clone() const
{
    auto e = std::make_unique<THeapElement>(m_item);
    e->Assign(this);
    return e;
}

void THeapElement::Assign(const TPersistent *Source)
{
    // A null or foreign source fails the cast and is left to the base class to handle.
    if (auto *e = qobject_cast<const THeapElement *>(Source)) {
        m_item = e->m_item;
        m_index = e->m_index;
        return;
    }
    TPersistent::Assign(Source);
}

std::unique_ptr<THeapElement> TIntHeapElement::Clone() const
{
    auto e = std::make_unique<TIntHeapElement>(Item(), m_priority);
    e->Assign(this);
    return e;
}

void TIntHeapElement::Assign(const TPersistent *Source)
{
    THeapElement::Assign(Source);
    // A source that is a plain heap element has no priority to give, so this one keeps its own.
    if (auto *e = qobject_cast<const TIntHeapElement *>(Source))
        m_priority = e->m_priority;
}

// ---- TCustomHeap ----

TCustomHeap::TCustomHeap(TElementFactory ElementClass) : m_factory(std::move(ElementClass))
{
    if (!m_factory)
        m_factory = [](QObject *Item) { return std::make_unique<THeapElement>(Item); };
}

TCustomHeap::~TCustomHeap() = default;

void TCustomHeap::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= ElementCount())
        IndexError(Index);
}

THeapElement *TCustomHeap::Element(int Index) const
{
    CheckIndex(Index);
    return m_heap[size_t(Index)].get();
}

QObject *TCustomHeap::GetItem(int Index) const
{
    return Element(Index)->Item();
}

void TCustomHeap::SetOrder(THeapOrder Value)
{
    if (Value == m_order)
        return;
    m_order = Value;
    // Restores the heap bottom-up, starting at the last element that has a child: with 5 elements
    // it sifts index 1, then 0. Both subtrees of an element are therefore valid heaps by the time
    // it is sifted. With fewer than two elements the loop does not run.
    for (int i = ElementCount() / 2 - 1; i >= 0; --i)
        SiftDown(i);
}

void TCustomHeap::Exchange(int A, int B)
{
    // Only the owning pointers trade places, so element addresses held by callers stay valid. The
    // stored indexes must follow at once, as each element's index has to equal its slot.
    std::swap(m_heap[size_t(A)], m_heap[size_t(B)]);
    m_heap[size_t(A)]->m_index = A;
    m_heap[size_t(B)]->m_index = B;
}

bool TCustomHeap::Precedes(const THeapElement &, const THeapElement &) const
{
    AbstractError();
}

THeapElement *TCustomHeap::SiftUp(int)
{
    AbstractError();
}

THeapElement *TCustomHeap::SiftDown(int)
{
    AbstractError();
}

int TCustomHeap::IndexOf(QObject *) const
{
    AbstractError();
}

QObject *TCustomHeap::Delete(int)
{
    AbstractError();
}

int TCustomHeap::ModifyPriority(THeapElement *)
{
    AbstractError();
}

// Places the element at the end without sifting. That alone keeps the heap valid only when the
// caller appends in an order that already satisfies it, as the Assign methods do; otherwise
// AddElement is the one to use.
THeapElement *TCustomHeap::AppendElement(std::unique_ptr<THeapElement> Element)
{
    Element->m_index = ElementCount();
    m_heap.push_back(std::move(Element));
    return m_heap.back().get();
}

THeapElement *TCustomHeap::AddElement(std::unique_ptr<THeapElement> Element)
{
    THeapElement *e = AppendElement(std::move(Element));
    // A lone element is already in order. Otherwise SiftUp returns the element at its final slot,
    // which is the one just added.
    if (ElementCount() > 1)
        return SiftUp(e->Index());
    return e;
}

THeapElement *TCustomHeap::Add(QObject *Item)
{
    return AddElement(m_factory(Item));
}

void TCustomHeap::Clear()
{
    m_heap.clear();
}

void TCustomHeap::Assign(const TPersistent *Source)
{
    auto *heap = qobject_cast<const TCustomHeap *>(Source);
    if (!heap) {
        TPersistent::Assign(Source);
        return;
    }
    // Without this check, Clear would empty the source before it is copied.
    if (heap == this)
        return;
    Clear();
    m_order = heap->m_order;
    // The source's layout is already a heap under the order just copied, so appending clones slot
    // by slot needs no sifting and reproduces the same positions.
    for (const auto &e : heap->m_heap)
        AppendElement(e->Clone());
}

// ---- TIntHeap ----

TIntHeap::TIntHeap()
    : TCustomHeap([](QObject *Item) -> std::unique_ptr<THeapElement> { return std::make_unique<TIntHeapElement>(Item); })
{
}

bool TIntHeap::PrecedesPriority(int A, int B) const
{
    // The comparison is strict: equal priorities do not precede each other, so sifting stops at a
    // tie. Increasing order puts the smallest number at the root, decreasing the largest.
    return Order() == THeapOrder::hpIncreasing ? A < B : A > B;
}

bool TIntHeap::Precedes(const THeapElement &A, const THeapElement &B) const
{
    return PrecedesPriority(static_cast<const TIntHeapElement &>(A).Priority(),
                            static_cast<const TIntHeapElement &>(B).Priority());
}

THeapElement *TIntHeap::SiftUp(int Index)
{
    CheckIndex(Index);
    while (Index > 0) {
        // Children of i sit at 2i+1 and 2i+2, so integer division leads back from either one: 5
        // and 6 both give 2.
        const int parent = (Index - 1) / 2;
        if (!Precedes(*Element(Index), *Element(parent)))
            break;
        Exchange(Index, parent);
        Index = parent;
    }
    return Element(Index);
}

THeapElement *TIntHeap::SiftDown(int Index)
{
    CheckIndex(Index);
    const int n = ElementCount();
    for (;;) {
        const int left = 2 * Index + 1;
        if (left >= n)
            break;
        int child = left;
        // The child that comes first must be the one to rise, or it would end up below its
        // sibling. A tie takes the left child. With 4 elements, index 1 has a left child at 3 and
        // no right one, hence the bound check.
        if (left + 1 < n && Precedes(*Element(left + 1), *Element(left)))
            child = left + 1;
        if (!Precedes(*Element(child), *Element(Index)))
            break;
        Exchange(child, Index);
        Index = child;
    }
    return Element(Index);
}

TIntHeapElement *TIntHeap::Add(QObject *Item, int Priority)
{
    return static_cast<TIntHeapElement *>(AddElement(std::make_unique<TIntHeapElement>(Item, Priority)));
}

int TIntHeap::IndexOf(QObject *Item) const
{
    for (int i = 0; i < ElementCount(); ++i)
        if (Element(i)->Item() == Item)
            return i;
    return -1;
}

int TIntHeap::IndexOf(QObject *Item, int Priority) const
{
    // Root first, each element before its subtrees; below an element that comes after Priority
    // nothing can match.
    std::vector<int> stack{0};
    while (!stack.empty() && ElementCount() > 0) {
        const int i = stack.back();
        stack.pop_back();
        if (i >= ElementCount())
            continue;
        const auto *e = static_cast<const TIntHeapElement *>(Element(i));
        if (e->Item() == Item && e->Priority() == Priority)
            return i;
        // Equal priorities are searched further too, since another element with the same priority
        // but a different item may lie below.
        if (PrecedesPriority(e->Priority(), Priority) || e->Priority() == Priority) {
            // The right child is pushed first so that the left subtree is popped and searched
            // first. Positions past the end are discarded when popped.
            stack.push_back(2 * i + 2);
            stack.push_back(2 * i + 1);
        }
    }
    return -1;
}

int TIntHeap::IndexOfPriority(int Priority) const
{
    std::vector<int> stack{0};
    while (!stack.empty() && ElementCount() > 0) {
        const int i = stack.back();
        stack.pop_back();
        if (i >= ElementCount())
            continue;
        const auto *e = static_cast<const TIntHeapElement *>(Element(i));
        if (e->Priority() == Priority)
            return i;
        // A match has returned already, so only a strictly earlier priority can have the wanted
        // one below it. In an increasing heap 1, 4, 2, a search for 3 skips everything under 4,
        // looks below 1 and 2, and returns -1.
        if (PrecedesPriority(e->Priority(), Priority)) {
            stack.push_back(2 * i + 2);
            stack.push_back(2 * i + 1);
        }
    }
    return -1;
}

QObject *TIntHeap::Delete(int Index)
{
    CheckIndex(Index);
    QObject *item = Element(Index)->Item();
    const int last = ElementCount() - 1;
    // Moving the doomed element to the end lets it be removed without leaving a gap; the former
    // last element now fills its slot and may be out of order there.
    if (Index != last)
        Exchange(Index, last);
    RemoveLast();
    if (Index == last)
        return item;
    if (Index == 0) {
        if (ElementCount() > 1)
            SiftDown(0);
    } else if (Precedes(*Element(Index), *Element((Index - 1) / 2))) {
        // The filler can come from another subtree and so may precede its new parent. In the
        // increasing heap 1, 10, 2, 11, 12, 3, 4, deleting index 3 puts 4 under 10, and it has to
        // rise to index 1.
        SiftUp(Index);
    } else {
        SiftDown(Index);
    }
    return item;
}

int TIntHeap::ModifyPriority(THeapElement *Element)
{
    const int i = IndexOf(static_cast<const THeapElement *>(Element));
    // Rejects an element that is not held by this heap before anything is moved.
    if (TCustomHeap::Element(i) != Element)
        IndexError(i);
    // A changed priority breaks the order in one direction at most, so one sift is enough. The
    // result is the element's new index.
    if (i > 0 && Precedes(*Element, *TCustomHeap::Element((i - 1) / 2)))
        return SiftUp(i)->Index();
    return SiftDown(i)->Index();
}

int TIntHeap::ModifyPriority(THeapElement *Element, int NewPriority)
{
    if (auto *e = qobject_cast<TIntHeapElement *>(Element))
        e->SetPriority(NewPriority);
    return ModifyPriority(Element);
}

// ---- ordered lists ----

QObject *TCXObjectOrderedList::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    return m_items.at(Index);
}

int TCXObjectOrderedList::Push(QObject *)
{
    AbstractError();
}

QObject *TCXObjectOrderedList::Pop()
{
    AbstractError();
}

QObject *TCXObjectOrderedList::Top() const
{
    AbstractError();
}

void TCXObjectOrderedList::Assign(const TPersistent *Source)
{
    auto *list = qobject_cast<const TCXObjectOrderedList *>(Source);
    if (!list)
        throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2")
                                .arg(Source ? Source->ClassName() : QStringLiteral("nil"), ClassName()));
    if (list != this)
        m_items = list->m_items;
}

std::unique_ptr<TCXObjectOrderedList> TCXObjectOrderedList::NewList() const
{
    // Clone builds its result through this method, so a subclass must override it to get a copy of
    // its own class; a plain base list throws on Push, Pop and Top.
    return std::make_unique<TCXObjectOrderedList>();
}

std::unique_ptr<TCXObjectOrderedList> TCXObjectOrderedList::Clone() const
{
    auto list = NewList();
    list->Assign(this);
    return list;
}

int TCXObjectQueue::Push(QObject *Value)
{
    List().append(Value);
    return Count() - 1;
}

QObject *TCXObjectQueue::Pop()
{
    if (Empty())
        throw EListError(QStringLiteral("List is empty"));
    // Taken from the front while Push appends, so objects leave in the order they came.
    return List().takeFirst();
}

QObject *TCXObjectQueue::Top() const
{
    if (Empty())
        throw EListError(QStringLiteral("List is empty"));
    return List().first();
}

std::unique_ptr<TCXObjectOrderedList> TCXObjectQueue::NewList() const
{
    return std::make_unique<TCXObjectQueue>();
}

// ---- TPriorityList ----

TPriorityList::TPriorityList(TOrderedListFactory OrderedListClass) : m_listFactory(std::move(OrderedListClass))
{
    if (!m_listFactory)
        m_listFactory = [] { return std::make_unique<TCXObjectQueue>(); };
}

TPriorityList::~TPriorityList()
{
    ClearLists();
}

TCXObjectOrderedList *TPriorityList::ListAt(int HeapIndex) const
{
    return static_cast<TCXObjectOrderedList *>(Element(HeapIndex)->Item());
}

void TPriorityList::Add(QObject *Item, int Priority)
{
    m_lastList = nullptr;
    const int at = IndexOfPriority(Priority);
    TCXObjectOrderedList *list = nullptr;
    if (at < 0) {
        // The unique_ptr keeps hold of the list until the heap has accepted it, so an exception
        // from the heap's Add does not leak it.
        auto made = m_listFactory();
        list = made.get();
        TIntHeap::Add(list, Priority);
        made.release(); // owned by this list from here on, freed by DropList and ClearLists
    } else {
        list = ListAt(at);
    }
    list->Push(Item);
    ++m_count;
}

// Turns a flat index over all objects into a list and a position within it, left in m_lastList and
// m_lastListIndex for the caller to use straight away.
void TPriorityList::Locate(int Index) const
{
    if (Index < 0 || Index >= m_count)
        IndexError(Index);
    if (Index == 0) {
        m_lastList = ListAt(0);
        m_lastListIndex = m_lastList->Count() - 1;
        return;
    }
    // The priorities in heap order: empty a copy of the heap from its root.
    TIntHeap order;
    // The copied elements point to the same lists, so deleting from the copy uses up its elements
    // but leaves the real lists alone. This copy is made for each index above 0, which makes a
    // loop over all indexes costly.
    order.Assign(this);
    int remaining = Index;
    while (order.ElementCount() > 0) {
        auto *list = static_cast<TCXObjectOrderedList *>(order.Element(0)->Item());
        // With lists of 2 and 3 objects in priority order, index 3 passes over the first list,
        // leaving 1, which falls within the second.
        if (remaining < list->Count()) {
            m_lastList = list;
            m_lastListIndex = list->Count() - 1 - remaining;
            return;
        }
        remaining -= list->Count();
        order.TIntHeap::Delete(0);
    }
    IndexError(Index);
}

QObject *TPriorityList::GetItem(int Index) const
{
    Locate(Index);
    return m_lastList->Items(m_lastListIndex);
}

void TPriorityList::SetItem(int Index, QObject *Item)
{
    Locate(Index);
    // A reference into the list itself, so the assignment below replaces the stored pointer. The
    // object takes over the old one's priority.
    QObject *&slot = m_lastList->List()[m_lastListIndex];
    // Storing the same object again must not free it, as the slot would then keep a dangling
    // pointer.
    if (m_freeIfNoPop && slot != Item)
        delete slot;
    slot = Item;
}

void TPriorityList::DropList(TCXObjectOrderedList *List)
{
    // Qualified because this class's own Delete takes an object index, not a heap index. The
    // element is found by the list's address and must leave the heap before the list is freed.
    // Objects still in the list would not be freed here.
    TIntHeap::Delete(TIntHeap::IndexOf(static_cast<QObject *>(List)));
    delete List;
}

QObject *TPriorityList::Delete(int Index)
{
    if (Index == 0) {
        if (m_count == 0)
            IndexError(0);
        TCXObjectOrderedList *list = ListAt(0);
        // Index 0 is a pop: the object goes back to the caller even when m_freeIfNoPop is set.
        QObject *item = list->Pop();
        --m_count;
        m_lastList = nullptr;
        if (list->Empty())
            DropList(list);
        return item;
    }
    Locate(Index);
    TCXObjectOrderedList *list = m_lastList;
    QObject *item = list->List().takeAt(m_lastListIndex);
    --m_count;
    m_lastList = nullptr;
    if (list->Empty())
        DropList(list);
    // Removal from any other index frees the object when the flag is set and returns null, so the
    // caller must not expect it back.
    if (m_freeIfNoPop) {
        delete item;
        return nullptr;
    }
    return item;
}

void TPriorityList::ClearLists()
{
    for (int i = 0; i < ElementCount(); ++i) {
        TCXObjectOrderedList *list = ListAt(i);
        if (m_freeIfNoPop)
            qDeleteAll(list->List());
        delete list;
    }
    // Until this call the elements still point to freed lists, so nothing may read them in
    // between. The qualified name matters: this class's Clear calls ClearLists and would recurse
    // without end.
    TIntHeap::Clear();
    m_lastList = nullptr;
    m_count = 0;
}

void TPriorityList::Clear()
{
    ClearLists();
}

void TPriorityList::Assign(const TPersistent *Source)
{
    auto *source = qobject_cast<const TPriorityList *>(Source);
    if (!source)
        throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2")
                                .arg(Source ? Source->ClassName() : QStringLiteral("nil"), ClassName()));
    if (source == this)
        return;
    ClearLists();
    // Set while the heap is empty, so nothing is sifted; it has to match the source because its
    // elements are appended below in their existing layout.
    SetOrder(source->Order());
    for (int i = 0; i < source->ElementCount(); ++i) {
        const auto *e = static_cast<const TIntHeapElement *>(source->Element(i));
        // Each list is cloned and handed over to this object, but the clones hold the same object
        // pointers as the source's lists.
        AppendElement(std::make_unique<TIntHeapElement>(source->ListAt(i)->Clone().release(), e->Priority()));
    }
    m_count = source->m_count;
}
