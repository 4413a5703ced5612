// The keyed containers: bucket growth, probing and backward-shift removal, notifications, update
// brackets, ordinal access, unique names, string lists, iterators and the assignable list.
#include "CXGenericsCollections.h"
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <unordered_map>

namespace {

using TDict = TCXDictionary<QString, QString>;
using TTable = TCXStringHashTable<QString>;

// Keys whose home bucket in a table of Capacity buckets is Bucket.
QStringList KeysAtHome(int Capacity, int Bucket, int Count)
{
    // Candidates k0, k1, k2 and so on are tried until Count of them hash to the wanted bucket.
    // With 8 buckets about one in eight fits, so the search is short.
    QStringList keys;
    for (int i = 0; keys.size() < Count; ++i) {
        const QString k = QStringLiteral("k%1").arg(i);
        // The same formula as TModel::Hash. The second mask matters when the first gives
        // 0x7FFFFFFF: adding 1 sets the top bit, and without the mask the int would be negative
        // and the remainder useless as a bucket number.
        if (int(((CXStringHash(k) & 0x7FFFFFFFu) + 1) & 0x7FFFFFFFu) % Capacity == Bucket)
            keys << k;
    }
    return keys;
}

// Returns an empty string when nothing is thrown, so comparing the result with a message also
// fails if the call unexpectedly succeeds.
template <class F>
QString ErrorOf(F &&Do)
{
    try {
        Do();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

// Linear probing with backward shifting as the textbook gives it, over the same hash: the
// layout the dictionary must have.
struct TModel
{
    // An empty optional is a free bucket. The size is 0 or a power of two, starting at 4 and
    // doubling, which is what lets Mask replace a division.
    std::vector<std::optional<QString>> Slots;
    int Count = 0;
    static int Hash(const QString &k) { return int(((CXStringHash(k) & 0x7FFFFFFFu) + 1) & 0x7FFFFFFFu); }
    int Mask() const { return int(Slots.size()) - 1; }
    // The key must not be present yet, since nothing here looks for duplicates.
    void Insert(const QString &k)
    {
        // The load is tested before the new key goes in. With no slots the limit is 0, so the
        // first insert allocates 4; with 4 slots it is 3, so the fourth insert doubles to 8, whose
        // limit is 6.
        if (Count >= int(Slots.size()) / 2 + int(Slots.size()) / 4) {
            std::vector<std::optional<QString>> old(Slots.empty() ? 4 : Slots.size() * 2);
            // After the swap old holds the previous entries and Slots the larger empty array.
            // Entries are placed again in their old bucket order, which decides who comes first
            // when two collide, so the order is part of the expected layout.
            old.swap(Slots);
            for (auto &o : old)
                if (o)
                    Place(*o);
        }
        Place(k);
        ++Count;
    }
    // Ends only if a bucket is free; the limit in Insert keeps at least a quarter of them empty.
    void Place(const QString &k)
    {
        int i = Hash(k) & Mask();
        while (Slots[size_t(i)])
            i = (i + 1) & Mask();
        Slots[size_t(i)] = k;
    }
    // The key must be present: the search has no stop at an empty bucket and would dereference an
    // empty optional.
    void Erase(const QString &k)
    {
        int i = Hash(k) & Mask();
        while (*Slots[size_t(i)] != k)
            i = (i + 1) & Mask();
        Slots[size_t(i)].reset();
        --Count;
        // Re-place every entry of the rest of the run.
        for (int j = (i + 1) & Mask(); Slots[size_t(j)]; j = (j + 1) & Mask()) {
            // Copied before its bucket is freed, because Place needs the text and may choose this
            // very bucket again. If the gap lies between the key's home and here, the key moves
            // back into it, so later probes do not stop short at the gap.
            const QString moved = *Slots[size_t(j)];
            Slots[size_t(j)].reset();
            Place(moved);
        }
    }
    QStringList Keys() const
    {
        QStringList out;
        for (const auto &s : Slots)
            if (s)
                out << *s;
        return out;
    }
};

} // namespace

TEST(GenericsCollections, Cases)
{
    EXPECT_EQ(CXStringHash(QString()), 2166136261u);
    EXPECT_EQ(CXStringHash(QStringLiteral("a")), 0x2B24D044u);

    TDict d;
    EXPECT_EQ(d.Capacity(), 0);
    d.Add(QStringLiteral("1"), QStringLiteral("a"));
    EXPECT_EQ(d.Capacity(), 4);
    EXPECT_EQ(d.GrowThreshold(), 3);
    d.Add(QStringLiteral("2"), QString());
    d.Add(QStringLiteral("3"), QString());
    EXPECT_EQ(d.Capacity(), 4);
    // Growth is checked on entry: the third add found 2 entries and stayed at 4 buckets, while
    // this one finds 3, the threshold, and doubles them.
    d.Add(QStringLiteral("4"), QString());
    EXPECT_EQ(d.Capacity(), 8);
    EXPECT_EQ(d.GrowThreshold(), 6);
    // A requested capacity is rounded up to a power of two, 5 to 8. For 64 buckets the threshold
    // is 32 + 16 = 48.
    EXPECT_EQ(TDict(5).Capacity(), 8);
    EXPECT_EQ(TDict(64).GrowThreshold(), 48);
    EXPECT_EQ(ErrorOf([] { TDict bad(-1); }), "Argument out of range");
    EXPECT_EQ(ErrorOf([&] { d.Add(QStringLiteral("1"), QString()); }), "Duplicates not allowed");
    EXPECT_EQ(ErrorOf([&] { d.GetItem(QStringLiteral("nope")); }), "Item not found");
    EXPECT_EQ(ErrorOf([&] { d.SetItem(QStringLiteral("nope"), QString()); }), "Item not found");
    EXPECT_FALSE(d.ContainsKey(QStringLiteral("nope")));

    // At the threshold even a replacement doubles the buckets.
    TDict full;
    for (const char *k : {"a", "b", "c"})
        full.Add(QString::fromLatin1(k), QString());
    full.AddOrSetValue(QStringLiteral("a"), QStringLiteral("x"));
    EXPECT_EQ(full.Capacity(), 8);
    EXPECT_EQ(full.GetItem(QStringLiteral("a")), "x");

    // A probe run wrapping past the last bucket: remove its first entry, the others stay found.
    const QStringList wrap = KeysAtHome(8, 7, 3);
    TDict w(8);
    for (const QString &k : wrap)
        w.Add(k, k);
    // All three keys belong in bucket 7, so the first sits there, the second wraps to 0 and the
    // third lands in 1.
    EXPECT_EQ(w.Buckets()[0].Key, wrap[1]);
    w.Remove(wrap[0]);
    EXPECT_EQ(w.Buckets()[7].Key, wrap[1]); // shifted back across the end
    EXPECT_EQ(w.Buckets()[0].Key, wrap[2]);
    EXPECT_TRUE(w.ContainsKey(wrap[1]) && w.ContainsKey(wrap[2]));

    // Hash tables: changes, updates, emptiness, clearing in bucket order.
    TTable t;
    int changes = 0;
    QStringList notices;
    t.OnChange = [&](QObject *) { ++changes; };
    EXPECT_EQ(ErrorOf([&] { t.Remove(QStringLiteral("x")); }), "Table is empty");
    // Unlike Remove, extracting from an empty table does not throw; the pair comes back with the
    // key that was asked for.
    EXPECT_EQ(t.ExtractPair(QStringLiteral("x")).first, "x");
    EXPECT_EQ(ErrorOf([&] { t.GetItemByIndex(0); }), "List index out of bounds (0)");
    // The brackets nest: the inner EndUpdate stays silent and the outer one reports both adds as a
    // single change.
    t.BeginUpdate();
    t.BeginUpdate();
    t.Add(QStringLiteral("p"), QStringLiteral("1"));
    t.Add(QStringLiteral("q"), QStringLiteral("2"));
    t.EndUpdate();
    EXPECT_EQ(changes, 0);
    t.EndUpdate();
    EXPECT_EQ(changes, 1);
    // On a table with entries, removing an unknown key does not throw and still counts as a
    // change.
    t.Remove(QStringLiteral("absent"));
    EXPECT_EQ(changes, 2);
    // A table's Clear tells no key or value; a dictionary's tells key then value per entry, in
    // bucket order.
    auto listen = [&](TDict &target) {
        target.OnKeyNotify = [&](QObject *, const QString &k, TCXNotification a) {
            notices << QStringLiteral("key %1 %2").arg(k).arg(int(a));
        };
        target.OnValueNotify = [&](QObject *, const QString &v, TCXNotification a) {
            notices << QStringLiteral("value %1 %2").arg(v).arg(int(a));
        };
    };
    listen(t);
    t.Clear();
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(t.Capacity(), 0);
    EXPECT_TRUE(notices.isEmpty());
    t.Clear();
    EXPECT_EQ(changes, 4); // also when already empty
    t.OnKeyNotify = nullptr;
    t.OnValueNotify = nullptr;

    TDict plain;
    plain.Add(QStringLiteral("p"), QStringLiteral("1"));
    plain.Add(QStringLiteral("q"), QStringLiteral("2"));
    // Taken before Clear, because bucket order depends on the hashes and not on the order of
    // adding; the expected notices are built from it.
    const QStringList order = plain.Keys();
    listen(plain);
    plain.Clear();
    const auto valueOf = [](const QString &k) { return k == "p" ? QStringLiteral("1") : QStringLiteral("2"); };
    EXPECT_EQ(notices, QStringList({QStringLiteral("key %1 2").arg(order[0]), QStringLiteral("value %1 2").arg(valueOf(order[0])),
                                    QStringLiteral("key %1 2").arg(order[1]), QStringLiteral("value %1 2").arg(valueOf(order[1]))}));
    plain.OnKeyNotify = nullptr;
    plain.OnValueNotify = nullptr;

    // Ordinal access follows the enumeration, stepping either way.
    for (const char *k : {"a", "b", "c", "d"})
        t.Add(QString::fromLatin1(k), QString::fromLatin1(k).toUpper());
    const QStringList keys = t.Keys();
    // The indices go forward by one, back by one, ahead by two and back by three, so an answer
    // that relied on the previous position would show up.
    for (int i : {0, 1, 2, 1, 3, 0})
        EXPECT_EQ(t.GetKeyByIndex(i), keys[i]);
    EXPECT_EQ(t.GetItemByIndex(2), keys[2].toUpper());

    // Unique names, single blanks.
    TTable names;
    QStringList got;
    for (int i = 0; i < 4; ++i) {
        const QString n = names.GetUniqueName(QStringLiteral("a"), QStringLiteral("Copy"));
        got << n;
        // Each name is added before the next is asked for, so every round finds one more name
        // taken.
        names.Add(n, QString());
    }
    EXPECT_EQ(got, QStringList({"a", "a Copy", "a Copy (1)", "a Copy (2)"}));

    // String lists in and out; a repeated line stops the copy.
    TStringList lines;
    lines.AddStrings(QStringList({"x", "y", "x"}));
    TTable fromLines;
    int lineChanges = 0;
    fromLines.OnChange = [&](QObject *) { ++lineChanges; };
    // x and y are copied before the second x throws. The two entries stay, and the change is still
    // reported, once, although the copy was cut short.
    EXPECT_EQ(ErrorOf([&] { fromLines.Assign(&lines); }), "Duplicates not allowed");
    EXPECT_EQ(fromLines.Count(), 2);
    EXPECT_EQ(lineChanges, 1);
    TStringList out;
    fromLines.AssignTo(&out);
    EXPECT_EQ(out.Count(), 2);

    // Iterators follow the table's count.
    TTable empty;
    // Taken while the table is empty; the later add must be visible through this same iterator.
    auto it = empty.Indices();
    EXPECT_FALSE(it->HasMoreElements());
    empty.Add(QStringLiteral("n"), QString());
    EXPECT_TRUE(it->HasMoreElements());
    EXPECT_EQ(it->NextElement(), "n");
    EXPECT_EQ(it->CurrentElement(), "n");
    EXPECT_FALSE(it->HasMoreElements());

    TCXStringObjectHashTable<QObject> objects;
    QObject o1, o2;
    objects.Add(QStringLiteral("one"), &o1);
    objects.Add(QStringLiteral("two"), &o2);
    auto el = objects.Elements();
    QList<QObject *> seen;
    while (el->HasMoreElements())
        seen << el->NextElement();
    EXPECT_EQ(seen, objects.Values());

    TCXAssignList<QObject *> a, b;
    QStringList actions;
    b.OnNotify = [&](TCXAssignList<QObject *> *, QObject *const &, TCXNotification n) { actions << QString::number(int(n)); };
    a.Add(&o1);
    a.Add(&o2);
    b.Add(&o2);
    b.Assign(a);
    EXPECT_EQ(b.Count(), 2);
    EXPECT_EQ(b.Items(0), &o1);
    // 0 is told for an item added and 2 for one leaving: o2 added first, then dropped by Assign,
    // then o1 and o2 added from the source list.
    EXPECT_EQ(actions, QStringList({"0", "2", "0", "0"}));
}

// Runs one random sequence against three holders: the dictionary, the model, which predicts the
// bucket layout, and a standard map, which predicts the values.
TEST(GenericsCollections, EnumerationMatchesTheModelAndLookupsMatchAStdMap)
{
    TDict d;
    TModel model;
    std::unordered_map<std::string, QString> reference;
    // A fixed seed, so a failing step comes back on the next run.
    QRandomGenerator random(1234);
    for (int step = 0; step < 10000; ++step) {
        const QString key = QStringLiteral("key%1").arg(random.bounded(600));
        const bool present = reference.count(key.toStdString()) != 0;
        // Two cases in three add or replace and one removes, so the table settles at about two
        // thirds of the 600 keys, around 400, and keeps meeting collisions and removals.
        switch (random.bounded(3)) {
        case 0:
        case 1:
            if (!present) {
                d.Add(key, QString::number(step));
                model.Insert(key);
            } else {
                d.AddOrSetValue(key, QString::number(step));
                // Count stays the same, but the buckets double as the dictionary's do: 6 entries
                // in 8 buckets move to 16. Without this the two layouts would part at the next
                // comparison.
                if (model.Count >= int(model.Slots.size()) / 2 + int(model.Slots.size()) / 4) {
                    // A replacement at the threshold grows too.
                    std::vector<std::optional<QString>> old(model.Slots.size() * 2);
                    old.swap(model.Slots);
                    for (auto &o : old)
                        if (o)
                            model.Place(*o);
                }
            }
            reference[key.toStdString()] = QString::number(step);
            break;
        default:
            if (present) {
                EXPECT_EQ(d.Remove(key), reference[key.toStdString()]);
                model.Erase(key);
                reference.erase(key.toStdString());
            } else {
                // Removing an absent key gives the empty value, also while the dictionary has no
                // entries; only the hash table objects to being empty.
                EXPECT_EQ(d.Remove(key), QString());
            }
            break;
        }
        ASSERT_EQ(d.Count(), int(reference.size()));
        // Comparing the complete key order is costly, so it is done at steps 0, 97, 194 and so on;
        // the count is checked at each step.
        if (step % 97 == 0)
            ASSERT_EQ(d.Keys(), model.Keys()) << step;
    }
    for (const auto &[k, v] : reference)
        EXPECT_EQ(d.GetItem(QString::fromStdString(k)), v);
    EXPECT_EQ(d.Keys(), model.Keys());
}
