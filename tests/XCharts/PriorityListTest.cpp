// Heaps, queues and the priority list in the order the style cascade applies its rules.
#include "CXDataStructures.h"
#include "Exception.h"
#include <QPointer>
#include <gtest/gtest.h>
#include <climits>
#include <memory>

namespace {

// Named objects to put in the lists.
struct TObjects
{
    std::vector<std::unique_ptr<QObject>> Owned;
    QObject *Make(const char *Name)
    {
        Owned.push_back(std::make_unique<QObject>());
        Owned.back()->setObjectName(QString::fromLatin1(Name));
        return Owned.back().get();
    }
};

QString Names(const TPriorityList &List)
{
    QStringList names;
    for (int i = 0; i < List.Count(); ++i)
        names << List.GetItem(i)->objectName();
    return names.join(u' ');
}

} // namespace

TEST(PriorityList, HandsObjectsOutByPriorityThenLatestFirst)
{
    TObjects o;
    TPriorityList list;
    EXPECT_EQ(list.Count(), 0);
    try {
        list.GetItem(0);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (0)");
    }
    EXPECT_THROW(list.Delete(0), EListError);

    list.Add(o.Make("inline"), 999);
    list.Add(o.Make("X"), 3);
    list.Add(o.Make("Y"), 3);
    EXPECT_EQ(Names(list), "Y X inline");

    TPriorityList order;
    for (const auto &[name, priority] : {std::pair{"a", 7}, {"b", 1}, {"c", 4}, {"min", INT_MIN}, {"max", INT_MAX},
                                        {"neg", -5}})
        order.Add(o.Make(name), priority);
    EXPECT_EQ(Names(order), "min neg b c a max");

    // Delete (0) pops the earliest of the first priority, which GetItem (0) does not show.
    TPriorityList two;
    QObject *x = o.Make("X"), *y = o.Make("Y");
    two.Add(x, 5);
    two.Add(y, 5);
    two.Add(o.Make("Z"), 9);
    EXPECT_EQ(two.GetItem(0), y);
    EXPECT_EQ(two.Delete(0), x);
    EXPECT_EQ(two.Delete(0), y);
    EXPECT_EQ(two.IndexOfPriority(5), -1); // the emptied priority is gone
    EXPECT_EQ(Names(two), "Z");

    // A copy is independent of its source.
    TPriorityList copy;
    copy.Assign(&list);
    EXPECT_EQ(Names(copy), "Y X inline");
    EXPECT_EQ(copy.Delete(1)->objectName(), "X");
    EXPECT_EQ(Names(copy), "Y inline");
    EXPECT_EQ(Names(list), "Y X inline");

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    list.Add(o.Make("again"), 1);
    EXPECT_EQ(Names(list), "again");
}

TEST(PriorityList, FreesWhatLeavesOnlyWithFreeIfNoPop)
{
    TPriorityList list;
    list.SetFreeIfNoPop(true);
    QPointer<QObject> a = new QObject, b = new QObject, c = new QObject, d = new QObject;
    list.Add(a, 1);
    list.Add(b, 2);
    list.Add(c, 3);
    EXPECT_EQ(list.Delete(1), nullptr); // b, freed
    EXPECT_TRUE(b.isNull());
    list.SetItem(1, d);                   // replaces c, which is freed
    EXPECT_TRUE(c.isNull());
    std::unique_ptr<QObject> popped(list.Delete(0)); // handed out, not freed
    EXPECT_EQ(popped.get(), a.data());
    list.Clear();
    EXPECT_TRUE(d.isNull());
}

TEST(PriorityList, HeapsAndQueues)
{
    TObjects o;
    TIntHeap heap;
    heap.SetOrder(THeapOrder::hpDecreasing);
    TIntHeapElement *leaf = nullptr;
    for (int p : {5, 9, 1, 7, 3})
        leaf = heap.Add(o.Make("e"), p);
    EXPECT_EQ(static_cast<TIntHeapElement *>(heap.Element(0))->Priority(), 9);
    // Raising a leaf above the root brings it to position 0.
    EXPECT_EQ(heap.ModifyPriority(leaf, 20), 0);
    EXPECT_EQ(heap.Element(0), leaf);
    // Emptying from the root gives every priority in order; positions stay consistent.
    heap.SetOrder(THeapOrder::hpIncreasing);
    QList<int> out;
    while (heap.ElementCount() > 0) {
        for (int i = 0; i < heap.ElementCount(); ++i)
            ASSERT_EQ(heap.Element(i)->Index(), i);
        out << static_cast<TIntHeapElement *>(heap.Element(0))->Priority();
        heap.Delete(0);
    }
    EXPECT_EQ(out, QList<int>({1, 5, 7, 9, 20})); // the leaf of priority 3 now holds 20
    EXPECT_THROW(heap.GetItem(0), EListError);

    QObject *item = o.Make("i");
    heap.Add(o.Make("x"), 4);
    heap.Add(item, 6);
    EXPECT_EQ(heap.IndexOf(item, 6), heap.IndexOf(item));
    EXPECT_EQ(heap.IndexOf(item, 4), -1);
    EXPECT_EQ(heap.IndexOfPriority(8), -1);

    TCustomHeap plain;
    plain.Add(o.Make("one"));
    EXPECT_THROW(plain.Add(o.Make("two")), Exception); // ordering is a descendant's

    TCXObjectQueue q;
    QObject *a = o.Make("A"), *b = o.Make("B");
    q.Push(a);
    q.Push(b);
    EXPECT_EQ(q.Pop(), a);
    EXPECT_EQ(q.Top(), b);
    EXPECT_EQ(q.Clone()->Pop(), b);
    q.Pop();
    try {
        q.Pop();
        ADD_FAILURE() << "no error";
    } catch (const EListError &e) {
        EXPECT_EQ(e.Message(), "List is empty");
    }
    try {
        q.Assign(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), "Cannot assign a nil to a TCXObjectQueue");
    }
}
