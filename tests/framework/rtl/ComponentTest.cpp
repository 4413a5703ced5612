#include "Component.h"
#include "Exception.h"
#include "GuardedPtr.h"
#include <gtest/gtest.h>
#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

namespace {

class TRefHolder : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TComponent *Target READ Target WRITE SetTarget)
    Q_PROPERTY(TComponent *Other READ Other WRITE SetOther)
public:
    using TComponent::TComponent;
    TComponent *Target() const { return m_target; }
    void SetTarget(TComponent *v) { m_target = v; if (v) v->FreeNotification(this); }
    TComponent *Other() const { return m_other; }
    void SetOther(TComponent *v) { m_other = v; }

private:
    TComponent *m_target = nullptr;
    TComponent *m_other = nullptr;
};

// Records the ends it hears of: who heard, of whose end.
using THeard = std::vector<std::pair<TComponent *, TComponent *>>;
class TWatcher : public TComponent
{
public:
    explicit TWatcher(THeard *Heard) : m_heard(Heard) {}

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override
    {
        if (Operation == TOperation::opRemove)
            m_heard->emplace_back(this, AComponent);
        TComponent::Notification(AComponent, Operation);
    }

private:
    THeard *m_heard;
};

// A reference to a class of its own, kept as references in the object model are.
class TTargetPart : public TComponent
{
    Q_OBJECT
public:
    using TComponent::TComponent;
};

class TPartHolder : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(TTargetPart *Part READ Part WRITE SetPart)
public:
    using TComponent::TComponent;
    TTargetPart *Part() const { return m_part; }
    void SetPart(TTargetPart *v) { m_part = v; }

private:
    TGuardedPtr<TTargetPart> m_part;
};

} // namespace

TEST(Component, ManyWatchersOfOneComponentHearOfItsEndLastFirstAndLeaveItWhenTheyGo)
{
    THeard hubHeard, watchersHeard;
    auto hub = std::make_unique<TWatcher>(&hubHeard);
    std::vector<std::unique_ptr<TWatcher>> watchers;
    for (int i = 0; i < 100; ++i) {
        watchers.push_back(std::make_unique<TWatcher>(&watchersHeard));
        hub->FreeNotification(watchers.back().get());
        hub->FreeNotification(watchers.back().get()); // asked twice, told once
    }
    THeard gone;
    for (int i = 10; i < 60; ++i) {
        gone.emplace_back(hub.get(), watchers[i].get());
        watchers[i].reset();
    }
    EXPECT_EQ(hubHeard, gone);
    hub->RemoveFreeNotification(watchers[70].get());

    THeard expected;
    for (int i = 99; i >= 0; --i)
        if (watchers[i] && i != 70)
            expected.emplace_back(watchers[i].get(), hub.get());
    hub.reset();
    EXPECT_EQ(watchersHeard, expected);
    // Those left forgot the hub: freeing them tells it nothing.
    watchers.clear();
    EXPECT_EQ(hubHeard.size(), gone.size());
}

TEST(Component, OwnershipOrderAndLookup)
{
    TComponent root;
    auto *a = new TComponent(&root);
    a->SetName("Alpha");
    auto *b = new TComponent(&root);
    b->SetName("Beta");
    auto *c = new TComponent(&root);
    c->SetName("Gamma");
    ASSERT_EQ(root.ComponentCount(), 3);
    EXPECT_EQ(root.Components(0), a);
    EXPECT_EQ(root.Components(2), c);
    EXPECT_EQ(root.FindComponent("beta"), b);
    EXPECT_EQ(root.FindComponent("Delta"), nullptr);
    EXPECT_THROW(b->SetName("ALPHA"), EComponentError);
    EXPECT_THROW(b->SetName("1abc"), EComponentError);

    delete b;
    ASSERT_EQ(root.ComponentCount(), 2);
    EXPECT_EQ(root.Components(1), c);

    TComponent other;
    other.InsertComponent(a);
    EXPECT_EQ(a->Owner(), &other);
    EXPECT_EQ(root.ComponentCount(), 1);
}

TEST(Component, DestroyingOwnerDestroysOwnedLastFirst)
{
    QList<QString> order;
    auto *root = new TComponent;
    for (const char *n : {"A", "B", "C"}) {
        auto *c = new TComponent(root);
        c->SetName(n);
        QObject::connect(c, &QObject::destroyed, [&order, name = QString(n)] { order.append(name); });
    }
    delete root;
    EXPECT_EQ(order, (QList<QString>{"C", "B", "A"}));
}

TEST(Component, RemovingAComponentClearsReferencesToIt)
{
    TComponent root;
    auto *holder = new TRefHolder(&root);
    auto *target = new TComponent(&root);
    auto *keep = new TComponent(&root);
    holder->SetOther(target);
    EXPECT_EQ(holder->Other(), target);
    delete target;
    EXPECT_EQ(holder->Other(), nullptr);

    // Across owners the free notification carries the removal.
    TComponent elsewhere;
    auto *outside = new TComponent(&elsewhere);
    holder->SetTarget(outside);
    holder->SetOther(keep);
    delete outside;
    EXPECT_EQ(holder->Target(), nullptr);
    EXPECT_EQ(holder->Other(), keep);
}

TEST(Component, AReferenceIsReadAndClearedWhileItsTargetIsOnlyAComponent)
{
    // The owner's removal notice reads every reference from ~TComponent, when the target's own
    // class is gone already: the reference hands back the pointer it holds, it casts nothing
    // (the undefined-behaviour check's dynamic-type part stops a cast there).
    TComponent root;
    auto *holder = new TPartHolder(&root);
    auto *part = new TTargetPart(&root);
    holder->SetPart(part);
    TGuardedPtr<TComponent> asBase = holder->Part();
    EXPECT_EQ(asBase, part);
    delete part;
    EXPECT_EQ(holder->Part(), nullptr);
    EXPECT_TRUE(asBase.isNull());
    EXPECT_EQ(asBase.data(), nullptr);
}

TEST(Component, AComponentThatWatchedItsOwnerLeavesNothingBehindInIt)
{
    // A component that asked its own owner for a free notification and goes first: the owner's
    // later end must not tell the component that is gone.
    auto *owner = new TRefHolder;
    auto *watcher = new TRefHolder(owner);
    watcher->SetTarget(owner);
    auto *outside = new TRefHolder;
    outside->SetTarget(owner);
    delete watcher;
    delete owner;
    EXPECT_EQ(outside->Target(), nullptr);
    delete outside;
}

#include "ComponentTest.moc"
