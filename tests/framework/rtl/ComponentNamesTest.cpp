#include "Component.h"
#include "Exception.h"
#include <gtest/gtest.h>

// The owner keeps an index of its components' names; every road that changes a name or an
// owner must keep it right.
TEST(ComponentNames, LookupsFollowRenamesMovesAndRemovals)
{
    TComponent owner, other;
    auto *a = new TComponent(&owner);
    a->SetName("Alpha");
    auto *b = new TComponent(&owner);
    b->SetName("Beta");

    a->SetName("Gamma");
    EXPECT_EQ(owner.FindComponent("alpha"), nullptr);
    EXPECT_EQ(owner.FindComponent("GAMMA"), a);
    b->SetName("Alpha"); // the old name is free again
    EXPECT_EQ(owner.FindComponent("Alpha"), b);
    EXPECT_THROW(b->SetName("gamma"), EComponentError);
    EXPECT_EQ(owner.FindComponent("Alpha"), b);

    other.InsertComponent(a);
    EXPECT_EQ(owner.FindComponent("Gamma"), nullptr);
    EXPECT_EQ(other.FindComponent("Gamma"), a);
    auto *c = new TComponent(&other);
    EXPECT_THROW(c->SetName("Gamma"), EComponentError);
    c->SetName("");
    EXPECT_EQ(other.FindComponent("Gamma"), a);

    delete a;
    EXPECT_EQ(other.FindComponent("Gamma"), nullptr);
    auto *d = new TComponent(&other);
    d->SetName("Gamma");
    EXPECT_EQ(other.FindComponent("gamma"), d);
}
