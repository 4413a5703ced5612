// The owned collection and its items: listing, finding by name, mutual free notification and
// cloning.
#include "CXStructures.h"
#include "HelperFunctions.h"
#include "Strings.h"
#include <gtest/gtest.h>

namespace {

// Exercises an owned collection through a small item class with a caption, a number and a link to
// a partner. The collection creates the items and finds them by display name, which here is the
// caption. Items that register with each other are told through ItemFreed when one goes, and that
// call is what keeps the link from dangling. The last test takes a copy out of this arrangement
// and checks that it stands alone.
class TXSeriesValue : public TGCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(double Value READ Value WRITE SetValue)
public:
    Q_INVOKABLE explicit TXSeriesValue(TCollection *Collection = nullptr) : TGCollectionItem(Collection) {}
    QString DisplayName() const override { return m_caption; }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &v) { m_caption = v; }
    double Value() const { return m_value; }
    void SetValue(double v) { m_value = v; }

    // A reference to a partner, dropped when the partner goes.
    TGCollectionItem *Linked = nullptr;
    // Only the pointers are compared; the leaving item is not read. The call is then passed on so
    // that the base class can do its own part for the same item.
    void ItemFreed(TGCollectionItem *Item) override
    {
        if (Linked == Item)
            Linked = nullptr;
        TGCollectionItem::ItemFreed(Item);
    }

private:
    QString m_caption;
    double m_value = 0;
};

class TXSeriesValues : public TGCollection
{
    Q_OBJECT
public:
    TXSeriesValues() : TGCollection(nullptr, ItemClassOf<TXSeriesValue>()) {}
    TXSeriesValue *Add(const QString &Caption)
    {
        // The cast holds because the constructor handed TXSeriesValue to the base as the item
        // class. This Add hides the inherited one, hence the qualified call.
        auto *v = static_cast<TXSeriesValue *>(TCollection::Add());
        v->SetCaption(Caption);
        return v;
    }
};

} // namespace

TEST(GCollection, ListsItemsAndFindsThemByDisplayName)
{
    TXSeriesValues values;
    EXPECT_EQ(values.IndexOf(QStringLiteral("a")), -1);
    TXSeriesValue *a = values.Add(QStringLiteral("Alpha"));
    values.Add(QStringLiteral("Beta"));
    values.Add(QStringLiteral("Alpha"));
    // With two items called "Alpha" the first index is returned. The search minds upper and lower
    // case, as the next line shows.
    EXPECT_EQ(values.IndexOf(QStringLiteral("Alpha")), 0);
    EXPECT_EQ(values.IndexOf(QStringLiteral("alpha")), -1);
    EXPECT_EQ(values.IndexOf(QStringLiteral("Beta")), 1);

    TStringList list;
    list.Add(QStringLiteral("old"));
    values.AssignTo(&list);
    // Three entries, not four: AssignTo replaces what the list held. The item itself travels along
    // as the entry's object.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[1], "Beta");
    EXPECT_EQ(list.Objects(0), a);
}

TEST(GCollection, FreeNotificationIsMutualAndEndsWithEitherPartner)
{
    // The first round deletes the item that asked for the notification, the second the one it
    // asked about; the survivor must forget the other in both.
    for (const bool freeFirst : {true, false}) {
        TXSeriesValues values;
        TXSeriesValue *a = values.Add(QStringLiteral("a"));
        TXSeriesValue *b = values.Add(QStringLiteral("b"));
        TXSeriesValue *c = values.Add(QStringLiteral("c"));
        a->FreeNotification(b);
        a->FreeNotification(b); // once only
        a->FreeNotification(c);
        a->Linked = b;
        b->Linked = a;
        // The repeated registration leaves one entry for b. The next line shows the other half: b
        // lists a without having asked.
        EXPECT_EQ(a->Notifications(), QList<TGCollectionItem *>({b, c}));
        EXPECT_EQ(b->Notifications(), QList<TGCollectionItem *>({a}));

        TXSeriesValue *gone = freeFirst ? a : b;
        TXSeriesValue *left = freeFirst ? b : a;
        // Deleting an item directly also takes it out of its collection, so two of the three
        // remain at the end of the round.
        delete gone;
        EXPECT_FALSE(left->HasNotificationList() && left->Notifications().contains(gone));
        EXPECT_EQ(left->Linked, nullptr);
        if (freeFirst) {
            // Item a was the only entry of both b and c, and a list that loses its last entry is
            // itself dropped.
            EXPECT_FALSE(b->HasNotificationList());
            EXPECT_FALSE(c->HasNotificationList());
        } else {
            EXPECT_EQ(a->Notifications(), QList<TGCollectionItem *>({c}));
            a->RemoveFreeNotification(c);
            a->RemoveFreeNotification(b); // never registered any more: nothing changes
            EXPECT_FALSE(a->HasNotificationList());
            EXPECT_FALSE(c->HasNotificationList());
        }
        EXPECT_EQ(values.Count(), 2);
    }
}

TEST(GCollection, ClonesOfItemsBelongToNoCollection)
{
    TXSeriesValues values;
    TXSeriesValue *source = values.Add(QStringLiteral("x"));
    source->SetValue(4.5);
    // The clone has no collection to free it, so the unique_ptr owns it, and the source collection
    // still counts one item.
    std::unique_ptr<TXSeriesValue> clone(CloneObject(static_cast<const TXSeriesValue *>(source)));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Collection(), nullptr);
    EXPECT_EQ(clone->Caption(), "x");
    EXPECT_EQ(clone->Value(), 4.5);
    EXPECT_EQ(values.Count(), 1);
    EXPECT_EQ(CloneObject(nullptr, &TXSeriesValue::staticMetaObject), nullptr);
}

#include "StructuresTest.moc"
