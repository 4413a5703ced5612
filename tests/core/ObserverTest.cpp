// The observer: references that objects register while the run is prepared are looked at on
// every tick, and a changed one runs its link block.
#include "ClassRegistry.h"
#include "CoreRegistries.h"
#include "DesignImplClass.h"
#include "ObservedProperty.h"
#include "Shapes.h"
#include "Timer.h"
#include "XAlarm.h"
#include "XScheme.h"

#include <gtest/gtest.h>

namespace {

// A link block that counts its runs, and registers an observed reference of its own when the run
// is prepared.
class TObservedBlock : public TRectangle, public TDesignInterfaceForwarder, public IXObservedProperty
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface IXObservedProperty)
public:
    explicit TObservedBlock(TComponent *AOwner = nullptr) : TRectangle(AOwner), FDsignImplObject(new TDesignImplClass(this)) {}
    ~TObservedBlock() override { delete FDsignImplObject; }
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    void IRInitialize() override { ObservedList()->Join(this); }
    void IRRunLinkToValue(TFmxObject *Value) override
    {
        ++Runs;
        RunSource = Value;
    }
    bool CheckChange() override { return std::exchange(Changed, false); }
    TFmxObject *ObservedLinkBlock() override { return this; }

    bool Changed = false;
    int Runs = 0;
    TFmxObject *RunSource = nullptr;

private:
    TDesignImplClass *FDsignImplObject;
};

TEST(SchemeObserver, RunsChangedReferencesOnEachTick)
{
    TXScheme Scheme;
    auto *Info = new TXAlarm(&Scheme);
    Info->SetName(QStringLiteral("Info"));
    Scheme.SetAlarmInfo(Info);
    auto *Block = new TObservedBlock(&Scheme);
    Scheme.RunTimePrepareAll();

    EXPECT_TRUE(Scheme.ObserverTimer()->Enabled());
    EXPECT_TRUE(Info->History().last().endsWith(QStringLiteral(":< Observed Property Ref. Count: 1 >")));
    Scheme.ObserverTick();
    EXPECT_EQ(Block->Runs, 0);
    Block->Changed = true;
    Scheme.ObserverTick();
    Scheme.ObserverTick();
    EXPECT_EQ(Block->Runs, 1);
    EXPECT_EQ(Block->RunSource, &Scheme);

    // Preparing again does not register the reference twice.
    Scheme.RunTimeCloseAll();
    EXPECT_FALSE(Scheme.ObserverTimer()->Enabled());
    Scheme.RunTimePrepareAll();
    EXPECT_EQ(ObservedList()->Count(), 1);
    Scheme.RunTimeCloseAll();
}

TEST(SchemeObserver, NoReferencesNoTimerAndNoCountLine)
{
    TXScheme Scheme;
    auto *Info = new TXAlarm(&Scheme);
    Scheme.SetAlarmInfo(Info);
    Scheme.RunTimePrepareAll();
    EXPECT_FALSE(Scheme.ObserverTimer()->Enabled());
    EXPECT_EQ(Info->History().size(), 3);
    Scheme.RunTimeCloseAll();
}

} // namespace

#include "ObserverTest.moc"
