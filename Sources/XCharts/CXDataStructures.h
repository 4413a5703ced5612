#pragma once
// Binary heaps of objects ordered by an integer priority, the ordered object lists kept per
// priority, and the priority list that hands its objects out by position: the order in which the
// style cascade of the pictures applies its rules.
//
// Heaps hold objects by reference and never free them; their elements are owned. A priority list
// owns its per-priority lists, and its objects only with FreeIfNoPop (see Delete). One thread at a
// time; nothing global.
//
// Errors: "List index out of bounds (%d)" (EListError) for a position outside the list; "List is
// empty" (EListError) for Pop or Top of an empty queue; "Abstract Error" for an operation a base
// class leaves to its descendants; "Cannot assign a %s to a %s" (EConvertError).
#include "Persistent.h"
#include <QList>
#include <functional>
#include <memory>
#include <vector>

// One heap slot: the object held (not owned) and the slot's position in the heap.
class THeapElement : public TPersistent
{
    Q_OBJECT
public:
    explicit THeapElement(QObject *Item = nullptr) : m_item(Item) {}

    QObject *Item() const { return m_item; }
    void SetItem(QObject *Value) { m_item = Value; }
    int Index() const { return m_index; }

    // An element of the same class holding the same object, with this one's state.
    virtual std::unique_ptr<THeapElement> Clone() const;
    virtual void Clear() { m_item = nullptr; }
    void Assign(const TPersistent *Source) override;

private:
    friend class TCustomHeap;
    QObject *m_item = nullptr;
    int m_index = 0;
};

class TIntHeapElement : public THeapElement
{
    Q_OBJECT
public:
    static constexpr int LowestPriority = -2147483647;
    explicit TIntHeapElement(QObject *Item = nullptr, int Priority = LowestPriority)
        : THeapElement(Item), m_priority(Priority)
    {
    }

    int Priority() const { return m_priority; }
    void SetPriority(int Value) { m_priority = Value; }

    std::unique_ptr<THeapElement> Clone() const override;
    void Clear() override { Clear(LowestPriority); }
    void Clear(int Priority)
    {
        THeapElement::Clear();
        m_priority = Priority;
    }
    void Assign(const TPersistent *Source) override;

private:
    int m_priority;
};

// hpIncreasing: the root holds the lowest priority; hpDecreasing: the highest.
enum class THeapOrder { hpIncreasing, hpDecreasing };

class TCustomHeap : public TPersistent
{
    Q_OBJECT
public:
    using TElementFactory = std::function<std::unique_ptr<THeapElement>(QObject *Item)>;
    explicit TCustomHeap(TElementFactory ElementClass = nullptr);
    ~TCustomHeap() override;

    // The number of elements (a priority list counts its objects instead).
    virtual int Count() const { return ElementCount(); }
    int ElementCount() const { return int(m_heap.size()); }
    // The object held at heap position Index.
    virtual QObject *GetItem(int Index) const;
    THeapElement *Element(int Index) const;

    THeapOrder Order() const { return m_order; }
    // Rebuilds the heap in the new order.
    virtual void SetOrder(THeapOrder Value);

    virtual THeapElement *SiftUp(int Index);
    virtual THeapElement *SiftDown(int Index);
    virtual THeapElement *Add(QObject *Item);
    virtual int IndexOf(QObject *Item) const;
    int IndexOf(const THeapElement *Element) const { return Element ? Element->Index() : -1; }
    virtual void Clear();
    // Removes the element at heap position Index and returns the object it held.
    virtual QObject *Delete(int Index);
    QObject *Delete(THeapElement *Element) { return Delete(IndexOf(Element)); }
    // Moves an element whose priority changed to its place; returns its new position.
    virtual int ModifyPriority(THeapElement *Element);

    // From another heap: its order and a clone of each element, in position order.
    void Assign(const TPersistent *Source) override;

protected:
    // Whether A comes before B in the heap's order; descendants define it.
    virtual bool Precedes(const THeapElement &A, const THeapElement &B) const;
    void Exchange(int A, int B);
    void CheckIndex(int Index) const;
    // Appends Element at the end and sifts it up.
    THeapElement *AddElement(std::unique_ptr<THeapElement> Element);
    // Appends Element at the end as it is (copies that keep positions).
    THeapElement *AppendElement(std::unique_ptr<THeapElement> Element);
    // Frees the last element.
    void RemoveLast() { m_heap.pop_back(); }

private:
    THeapOrder m_order = THeapOrder::hpIncreasing;
    std::vector<std::unique_ptr<THeapElement>> m_heap;
    TElementFactory m_factory;
};

class TIntHeap : public TCustomHeap
{
    Q_OBJECT
public:
    TIntHeap();

    THeapElement *SiftUp(int Index) override;
    THeapElement *SiftDown(int Index) override;
    using TCustomHeap::Add;
    TIntHeapElement *Add(QObject *Item, int Priority);
    using TCustomHeap::IndexOf;
    int IndexOf(QObject *Item) const override;
    // The position of an element holding Item with exactly Priority; -1 when none.
    int IndexOf(QObject *Item, int Priority) const;
    // The position of an element with Priority; -1 when none.
    int IndexOfPriority(int Priority) const;
    using TCustomHeap::Delete;
    QObject *Delete(int Index) override;
    using TCustomHeap::ModifyPriority;
    int ModifyPriority(THeapElement *Element) override;
    int ModifyPriority(THeapElement *Element, int NewPriority);

protected:
    bool Precedes(const THeapElement &A, const THeapElement &B) const override;
    bool PrecedesPriority(int A, int B) const;
};

// An ordered list of objects (not owned) that descendants push, pop and peek in their order.
class TCXObjectOrderedList : public TPersistent
{
    Q_OBJECT
public:
    TCXObjectOrderedList() = default;

    int Count() const { return int(m_items.size()); }
    bool Empty() const { return m_items.isEmpty(); }
    QObject *Items(int Index) const;
    QList<QObject *> &List() { return m_items; }
    const QList<QObject *> &List() const { return m_items; }

    virtual int Push(QObject *Value);
    virtual QObject *Pop();
    virtual QObject *Top() const;
    // Takes Source's objects in order; Source must be an ordered list.
    void Assign(const TPersistent *Source) override;
    // A list of the same class with the same objects.
    std::unique_ptr<TCXObjectOrderedList> Clone() const;

protected:
    // A new empty list of this class.
    virtual std::unique_ptr<TCXObjectOrderedList> NewList() const;

private:
    QList<QObject *> m_items;
};

// First in, first out: Push appends, Top and Pop take the first object.
class TCXObjectQueue : public TCXObjectOrderedList
{
    Q_OBJECT
public:
    int Push(QObject *Value) override;
    QObject *Pop() override;
    QObject *Top() const override;

protected:
    std::unique_ptr<TCXObjectOrderedList> NewList() const override;
};

// Objects by integer priority, any number per priority. Positions run through the priorities in
// heap order (ascending in hpIncreasing) and, within one priority, from the object stored last to
// the one stored first.
class TPriorityList : public TIntHeap
{
    Q_OBJECT
public:
    using TOrderedListFactory = std::function<std::unique_ptr<TCXObjectOrderedList>()>;
    explicit TPriorityList(TOrderedListFactory OrderedListClass = nullptr);
    ~TPriorityList() override;

    int Count() const override { return m_count; }
    void Add(QObject *Item, int Priority);
    // The object at position Index (0 .. Count - 1).
    QObject *GetItem(int Index) const override;
    // Replaces the object at Index (the old one is freed with FreeIfNoPop).
    void SetItem(int Index, QObject *Item);
    // Position 0: the object Pop gives of the first priority's list, handed to the caller. Any
    // other position: the object located by GetItem, freed with FreeIfNoPop (then nullptr is
    // returned), otherwise handed to the caller. An emptied priority goes with its list.
    QObject *Delete(int Index) override;
    void Clear() override;
    void Assign(const TPersistent *Source) override;

    bool FreeIfNoPop() const { return m_freeIfNoPop; }
    void SetFreeIfNoPop(bool Value) { m_freeIfNoPop = Value; }

private:
    TCXObjectOrderedList *ListAt(int HeapIndex) const;
    void Locate(int Index) const;
    void ClearLists();
    void DropList(TCXObjectOrderedList *List);

    TOrderedListFactory m_listFactory;
    int m_count = 0;
    mutable TCXObjectOrderedList *m_lastList = nullptr;
    mutable int m_lastListIndex = -1;
    bool m_freeIfNoPop = false;
};
