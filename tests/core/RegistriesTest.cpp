// The program-wide registries in both program modes, and the log channel.
#include "CoreRegistration.h"
#include "Exception.h"
#include "CoreRegistries.h"
#include "LinkList.h"
#include "LogChannel.h"
#include "ProgramMode.h"
#include "Strings.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Rebuilds the registries for one program mode and puts the runner's back afterwards.
class RegistriesInMode
{
public:
    explicit RegistriesInMode(TProgramMode Mode)
    {
        // The old registries go before the mode changes, because the ones registered afterwards
        // take their contents from the mode in force at that moment.
        FreeCoreRegistries();
        SetProgramMode(Mode);
        RegisterCoreClasses();
    }
    ~RegistriesInMode()
    {
        // Runner mode is set ahead of the registration, so whatever test comes next in the process
        // finds the runner's registries. The mode that was in force before the constructor is not
        // remembered.
        FreeCoreRegistries();
        SetProgramMode(TProgramMode::pmRunner);
        RegisterCoreClasses();
    }
};

// Q_OBJECT in a .cpp file needs the RegistriesTest.moc include at the end; without it the class
// has no meta-object code to link.
class TDemoTimer : public TComponent
{
    Q_OBJECT
public:
    using TComponent::TComponent;
};

} // namespace

TEST(Registries, DesignerBuildsAllRunnerOnlyRunTimeOnes)
{
    {
        // The block ends the designer guard before the runner guard is made, so the second half
        // starts from registries built anew.
        RegistriesInMode designer(TProgramMode::pmDesigner);
        for (TStringList *list : {AndroidClassList(), WindowsClassList(), LinuxClassList(), ClassCaptionMap(),
                                  AllowedChildrenMap(), AllowedParentsMap(), BaudRateList(), ObjectBuffer()})
            EXPECT_NE(list, nullptr);
        // Stops the test on a wrong count, since the indexes read next are good only for 23
        // entries, 22 being the last.
        ASSERT_EQ(BaudRateList()->Count(), 23);
        EXPECT_EQ(BaudRateList()->Strings(0), QStringLiteral("300"));
        EXPECT_EQ(BaudRateList()->Strings(10), QStringLiteral("115200"));
        EXPECT_EQ(BaudRateList()->Strings(22), QStringLiteral("4000000"));
    }
    RegistriesInMode runner(TProgramMode::pmRunner);
    EXPECT_EQ(ClassCaptionMap(), nullptr);
    EXPECT_EQ(AllowedChildrenMap(), nullptr);
    EXPECT_EQ(BaudRateList(), nullptr);
    EXPECT_EQ(LinuxClassList(), nullptr);
    ASSERT_NE(ObservedList(), nullptr);
    ASSERT_NE(SpecialPropertyList(), nullptr);
    // These five entries are what the runner list holds before a design class is registered; the
    // next test relies on that count.
    EXPECT_EQ(SpecialPropertyList()->ToStringList(),
              (QStringList{"PropertyName", "TTrigger", "TButtonOnly", "TAlphaColor", "TFileName"}));
}

TEST(Registries, DesignClassRegistrationFollowsTheProgramMode)
{
    // The checks below show where each part ends up: caption, platforms, allowed children, allowed
    // parents and special properties.
    const TDesignClassInfo info{QStringLiteral("Timer"),
                                {TXPlatform::pfWindows, TXPlatform::pfLinux},
                                {QStringLiteral("TXEventCommad"), QStringLiteral("TXLabel")},
                                {QStringLiteral("TXScene")},
                                {QStringLiteral("TDemoTimer.Delay")}};
    {
        RegistriesInMode designer(TProgramMode::pmDesigner);
        RegisterDesignClass<TDemoTimer>(info);
        EXPECT_TRUE(IsClassRegistered(QStringLiteral("TDemoTimer")));
        EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TDemoTimer")), QStringLiteral("Timer"));
        // Android is not among the platforms in info, so the lookup gives -1, while the Linux list
        // has the class at some index from 0 up.
        EXPECT_EQ(AndroidClassList()->IndexOf(QStringLiteral("TDemoTimer")), -1);
        EXPECT_GE(LinuxClassList()->IndexOf(QStringLiteral("TDemoTimer")), 0);
        TStringList *special = SpecialPropertyList();
        // Registration appends to the entries already there, so the new property is looked for at
        // the end and not at a fixed index.
        EXPECT_EQ(special->Strings(special->Count() - 1), QStringLiteral("TDemoTimer.Delay"));

        // Repeated names are kept and every value is collected, in map order.
        TStringList children;
        // The stale entry shows that the call replaces the contents of the list: two names are
        // left, not three.
        children.Add(QStringLiteral("stale"));
        GetAllowedChildClasses(QStringLiteral("TDemoTimer"), &children);
        EXPECT_EQ(children.ToStringList(), (QStringList{"TXEventCommad", "TXLabel"}));
        GetAllowedParentClasses(QStringLiteral("TDemoTimer"), &children);
        EXPECT_EQ(children.ToStringList(), QStringList{"TXScene"});
        // A null list must be accepted; the check is that the call returns.
        GetAllowedChildClasses(QStringLiteral("TDemoTimer"), nullptr);

        // A class with entries takes only those children; one without takes any. An allowed
        // parent entry restricts where the child may go.
        EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXScene"), QStringLiteral("TDemoTimer")));
        // TXScene is the one parent listed for TDemoTimer, so TXPanel is refused although it has
        // no child entries of its own.
        EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TXPanel"), QStringLiteral("TDemoTimer")));
        EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TDemoTimer"), QStringLiteral("TXLabel")));
        EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TDemoTimer"), QStringLiteral("TXGauge")));
        EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXPanel"), QStringLiteral("TXGauge")));
    }
    RegistriesInMode runner(TProgramMode::pmRunner);
    RegisterDesignClass<TDemoTimer>(info);
    EXPECT_TRUE(IsClassRegistered(QStringLiteral("TDemoTimer")));
    // In runner mode the class becomes known by name, but its special property is not added: the
    // count stays at five.
    EXPECT_EQ(SpecialPropertyList()->Count(), 5);
}

TEST(LinkList, JoinsOnceByIdentityAndSkipsTheDead)
{
    TXLinkList list;
    // This one is on the heap so that it can be destroyed in the middle of the test while the list
    // still holds it.
    auto *a = new QObject;
    QObject b, c;
    EXPECT_TRUE(list.Join(a));
    EXPECT_TRUE(list.Join(&b));
    EXPECT_FALSE(list.Join(a));
    EXPECT_FALSE(list.Join(nullptr));
    EXPECT_EQ(list.Count(), 2);
    delete a;
    // Nobody called Remove for the deleted object, yet it no longer shows up among the items.
    EXPECT_EQ(list.Items(), QList<QObject *>{&b});
    EXPECT_TRUE(list.Join(&c));
    EXPECT_EQ(list.Items(), (QList<QObject *>{&b, &c}));
    list.Remove(&b);
    EXPECT_FALSE(list.Contains(&b));
    EXPECT_EQ(list.Count(), 1);
}

TEST(LogChannel, ListenerExceptionReachesThePoster)
{
    // The listener runs inside the PostLogMessage call, so its exception comes out at the caller.
    // If messages were queued or listener errors swallowed, nothing would be thrown here.
    TLogSubscription sub([](QObject *, const QString &) { throw EListError(QStringLiteral("listener failed")); });
    EXPECT_THROW(PostLogMessage(QStringLiteral("x")), EListError);
}

#include "RegistriesTest.moc"
