/*
 * Exercises a collection and its items: positions, IDs, change notices, freeing and assignment.
 * The small item class reports a change through Changed(), and the recording collection keeps what
 * then arrives in Update and Notify, so that a test can compare the calls afterwards. Where a test
 * needs the calls of one step alone, it empties the record just before that step. The last test
 * reaches a collection through a published property of its owner, so the copy runs through the
 * setter and Assign.
 */
#include "Collection.h"
#include "Component.h"
#include "Exception.h"
#include "Rtti.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <QPointer>
#include <algorithm>
#include <functional>

namespace {

class TXKey : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(double Key READ Key WRITE SetKey)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TXKey(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}
    double Key() const { return m_key; }
    // The value is clamped before it is stored, so 7 becomes 1.0 and -1 becomes 0. Changed() runs
    // even if the stored value stays the same, and it is what leads to the collection's Update.
    void SetKey(double v) { m_key = qBound(0.0, v, 1.0); Changed(); }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &v) { m_caption = v; Changed(); }

private:
    double m_key = 0;
    QString m_caption;
};

class TXKeys : public TCollection
{
    Q_OBJECT
public:
    explicit TXKeys(QObject *Owner = nullptr) : TCollection(ItemClassOf<TXKey>(), Owner) {}
    QList<TCollectionItem *> updates;
    QList<TCollectionNotification> notices;
    // Bare pointers, kept after their items are freed: compare the addresses, do not follow them.
    // Entry i belongs to the same call as entry i of notices.
    QList<TCollectionItem *> noticed;

protected:
    void Update(TCollectionItem *Item) override { updates.append(Item); }
    void Notify(TCollectionItem *Item, TCollectionNotification Action) override
    {
        notices.append(Action);
        noticed.append(Item);
    }
};

// An object publishing a collection as an owned sub-object.
class TXAnimated : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TXKeys *Keys READ Keys WRITE SetKeys)
public:
    explicit TXAnimated(TComponent *AOwner = nullptr) : TComponent(AOwner), m_keys(new TXKeys(this)) {}
    TXKeys *Keys() const { return m_keys; }
    // Copies the items into the object's own collection; m_keys keeps pointing to the one made in
    // the constructor.
    void SetKeys(TXKeys *v) { m_keys->Assign(v); }

private:
    TXKeys *m_keys;
};

QList<double> Keys(const TCollection &c)
{
    QList<double> result;
    for (TCollectionItem *item : c.ItemList())
        result.append(static_cast<TXKey *>(item)->Key());
    return result;
}

} // namespace

TEST(Collection, ItemsJoinLeaveMoveAndTellTheCollection)
{
    TXKeys keys;
    auto *a = static_cast<TXKey *>(keys.Add());
    auto *c = static_cast<TXKey *>(keys.Add());
    // Created last but placed between the other two: the order is a, b, c, while b has the newest
    // ID.
    auto *b = static_cast<TXKey *>(keys.Insert(1));
    a->SetKey(0.1);
    b->SetKey(0.5);
    c->SetKey(7); // kept within 0 .. 1
    EXPECT_EQ(Keys(keys), (QList<double>{0.1, 0.5, 1.0}));
    EXPECT_EQ(b->Index(), 1);
    EXPECT_EQ(b->GetOwner(), &keys);
    EXPECT_EQ(keys.FindItemID(c->ID()), c);
    EXPECT_EQ(keys.updates.last(), c);

    c->SetIndex(0);
    EXPECT_EQ(Keys(keys), (QList<double>{1.0, 0.1, 0.5}));

    keys.notices.clear();
    // After the move, position 1 holds a. One deletion gives two notices, deleting and then
    // extracting.
    keys.Delete(1);
    EXPECT_EQ(keys.notices, (QList<TCollectionNotification>{TCollectionNotification::cnDeleting,
                                                            TCollectionNotification::cnExtracting}));
    EXPECT_EQ(keys.Count(), 2);
    EXPECT_THROW(keys.Items(2), EListError);
    EXPECT_THROW(keys.Insert(5), EListError);

    // An item freed on its own leaves the collection; ids are not reused.
    const int lastId = b->ID();
    delete b;
    EXPECT_EQ(keys.Count(), 1);
    // The ID of b was the newest one given, so the next item must get a higher one although b's is
    // free.
    EXPECT_GT(keys.Add()->ID(), lastId);

    // An update bracket tells once, for all items.
    keys.updates.clear();
    keys.BeginUpdate();
    keys.Add();
    keys.ItemAs<TXKey>(0)->SetKey(0.3);
    keys.EndUpdate();
    // Both the Add and the SetKey fall inside the bracket; a single null entry stands for all
    // items.
    EXPECT_EQ(keys.updates, (QList<TCollectionItem *>{nullptr}));

    QPointer<TCollectionItem> survivor = keys.Items(0);
    keys.Clear();
    EXPECT_EQ(keys.Count(), 0);
    EXPECT_TRUE(survivor.isNull());
}

TEST(Collection, PositionsAndIdsStayRightThroughInsertsMovesAndRemovals)
{
    TXKeys keys, other;
    for (int i = 0; i < 40; ++i)
        keys.Add();
    // Looks each item up by position, by pointer and by ID, and the three must agree. It runs
    // after each step, so a wrong position is reported under the step that caused it.
    auto expectConsistent = [&](const char *step) {
        for (int i = 0; i < keys.Count(); ++i) {
            TCollectionItem *item = keys.Items(i);
            EXPECT_EQ(item->Index(), i) << step;
            EXPECT_EQ(keys.IndexOf(item), i) << step;
            EXPECT_EQ(keys.FindItemID(item->ID()), item) << step;
        }
    };
    struct TStep
    {
        const char *What;
        std::function<void()> Do;
    };
    int goneId = -1;
    const TStep steps[] = {
        {"insert at the front", [&] { keys.Insert(0); }},
        {"insert in the middle", [&] { keys.Insert(20); }},
        {"move back", [&] { keys.Items(3)->SetIndex(30); }},
        {"move forward", [&] { keys.Items(35)->SetIndex(2); }},
        {"delete in the middle",
         [&] {
             goneId = keys.Items(10)->ID();
             keys.Delete(10);
         }},
        {"delete the first", [&] { keys.Delete(0); }},
        {"delete the first three in a row",
         [&] {
             for (int i = 0; i < 3; ++i)
                 keys.Delete(0);
         }},
        {"delete the first, insert at the front, delete the first",
         [&] {
             keys.Delete(0);
             keys.Insert(0);
             keys.Delete(0);
         }},
        {"free the last on its own", [&] { delete keys.Items(keys.Count() - 1); }},
        {"hand one to another collection", [&] { keys.Items(5)->SetCollection(&other); }},
    };
    for (const TStep &step : steps) {
        step.Do();
        expectConsistent(step.What);
    }
    // 40 items, plus 2 inserted, less 1, 1 and 3 deleted, less 1 net from delete, insert, delete,
    // less 1 freed and 1 handed over, make 34.
    EXPECT_EQ(keys.Count(), 34);
    EXPECT_EQ(keys.FindItemID(goneId), nullptr);
    ASSERT_EQ(other.Count(), 1);
    EXPECT_EQ(other.Items(0)->Index(), 0);
    EXPECT_EQ(other.FindItemID(other.Items(0)->ID()), other.Items(0));
    EXPECT_EQ(keys.IndexOf(other.Items(0)), -1);

    // Clearing frees every item, the last one first, and leaves no child behind.
    QList<QPointer<TCollectionItem>> items;
    for (TCollectionItem *item : keys.ItemList())
        items.append(item);
    TCollectionItem *last = keys.Items(33), *first = keys.Items(0);
    keys.noticed.clear();
    keys.Clear();
    // Two notices for each of the 34 items.
    ASSERT_EQ(keys.noticed.size(), 2 * 34);
    EXPECT_EQ(keys.noticed.first(), last);
    EXPECT_EQ(keys.noticed.last(), first);
    EXPECT_TRUE(keys.children().isEmpty());
    EXPECT_TRUE(std::all_of(items.begin(), items.end(), [](const auto &p) { return p.isNull(); }));

    // Clear never reuses an ID; ClearAndResetID starts again from 0. The IDs of the gone items
    // find nothing, those of new ones their item, also in a table made after the items changed.
    TCollectionItem *fresh = keys.Add();
    // 43 items were made in this collection before, so an ID that is not reused lies above 40.
    EXPECT_GT(fresh->ID(), 40);
    // Moves fresh from position 0 to 1 and back, so its ID must still find it after both shifts.
    keys.Insert(0);
    keys.Delete(0);
    EXPECT_EQ(keys.FindItemID(fresh->ID()), fresh);
    EXPECT_EQ(keys.FindItemID(0), nullptr);
    keys.ClearAndResetID();
    EXPECT_EQ(keys.Count(), 0);
    EXPECT_EQ(keys.Add()->ID(), 0);
    EXPECT_EQ(keys.Add()->ID(), 1);
}

TEST(Collection, AssignCopiesItemsAndIsReachedAsASubObject)
{
    TXAnimated source, target;
    auto *k = static_cast<TXKey *>(source.Keys()->Add());
    k->SetKey(0.25);
    k->SetCaption("first");
    source.Keys()->Add();
    target.Keys()->Add();

    SetPropValue(&target, "Keys", QVariant::fromValue(source.Keys()));
    // The target had one item of its own; 2 rather than 3 shows that Assign replaces the items and
    // does not append.
    ASSERT_EQ(target.Keys()->Count(), 2);
    EXPECT_NE(target.Keys()->Items(0), source.Keys()->Items(0));
    EXPECT_EQ(target.Keys()->ItemAs<TXKey>(0)->Caption(), "first");
    EXPECT_DOUBLE_EQ(target.Keys()->ItemAs<TXKey>(0)->Key(), 0.25);
    EXPECT_EQ(GetRttiProperty(&target, "keys").Kind(), TPropertyKind::pkPersistent);
}

#include "CollectionTest.moc"
