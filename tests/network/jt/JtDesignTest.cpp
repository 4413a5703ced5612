// What the designer sees of the JT and LZ objects: palette entries and nestings, the add buttons,
// the server's wizard through the designer's services, Delay shown by read type, and references
// cleared when their object goes.
#include "DesignerRegistries.h"
#include "FakeDesignerServices.h"
#include "NetworkRegistration.h"
#include "ObjectLookup.h"
#include "Strings.h"
#include "XAlarm.h"
#include "XJTClient.h"
#include "XJTServer.h"
#include "XLZClient.h"
#include "XLedP.h"
#include "XRTag.h"
#include "XScheme.h"
#include "XValue.h"

#include <gtest/gtest.h>

// The scene a window keeps, through which the pickers find the scheme.
class TPickerScene : public TControl, public IXScene
{
    Q_OBJECT
    Q_INTERFACES(IXScene)
public:
    using TControl::TControl;
    TControl *ActiveSchemeControl() const override { return ActiveScheme; }
    // Borrowed pointer, null until the fixture's constructor points it at its own Scheme.
    TControl *ActiveScheme = nullptr;
};

TEST(JtDesign, PaletteEntriesAndNestings)
{
    // The registration is passed as a callback, and the registries live to the end of the test, so
    // the caption and nesting queries below run while they exist.
    TDesignerRegistries Designer([] { RegisterNetworkClasses(); });
    const std::pair<const char *, const char *> Captions[] = {
        {"TXJTTag", "JT Tag"}, {"TXJTServer", "JT Server"}, {"TXJTClient", "JT Client"},
        {"TXLZTag", "LZ Tag"}, {"TXLZClient", "LZ Client"}};
    for (const auto &[Class, Caption] : Captions)
        EXPECT_EQ(ClassCaptionMap()->Values(QLatin1String(Class)), QLatin1String(Caption)) << Class;
    struct Nesting
    {
        const char *Parent, *Child;
        bool Allowed;
    };
    // Refusals stand beside permissions because the rule depends on the exact pair: the JT client
    // takes TXJTTag but not TXRTag, the JT server takes TXRTag, and neither client takes the
    // other's tag.
    const Nesting Nestings[] = {
        {"TXJTClient", "TXJTTag", true},       {"TXJTClient", "TXEventCommad", true},
        {"TXJTClient", "TXRTag", false},       {"TXJTServer", "TXRTag", true},
        {"TXJTServer", "TXLinkToValue", true}, {"TXJTServer", "TXLabel", true},
        {"TXJTServer", "TXEventCommad", false}, {"TXJTTag", "TXPropertyRef", true},
        {"TXLZClient", "TXLZTag", true},       {"TXJTClient", "TXLZTag", false},
        {"TXLZClient", "TXJTTag", false},
    };
    for (const Nesting &N : Nestings)
        EXPECT_EQ(IsNestingAllowed(QLatin1String(N.Parent), QLatin1String(N.Child)), N.Allowed) << N.Parent << " " << N.Child;
}

// The order of the members matters. Scheme must be declared before the three object pointers,
// because their initializers call Add, which uses Scheme as constructor argument and parent. The
// pointers are borrowed; the fixture never deletes what they point to.
struct JtObjectsDesign : ::testing::Test
{
    TControl Window;
    TPickerScene Scene;
    TXScheme Scheme;
    // These initializers run before the constructor body, when Scheme is not yet in the designing
    // state. That is why Add sets csDesigning on each object itself.
    TXJTServer *Server = Add<TXJTServer>("JTServer1");
    TXJTClient *Client = Add<TXJTClient>("JTClient1");
    TXLZClient *LzClient = Add<TXLZClient>("LZClient1");

    JtObjectsDesign()
    {
        Scheme.SetParent(&Window);
        Window.SetTagObject(&Scene);
        Scene.ActiveScheme = &Scheme;
        Scheme.SetState(TComponentStateFlag::csDesigning);
    }
    // Takes the scheme out of the window while both are still whole. The members are destroyed
    // afterwards in reverse order: Scheme, then Scene, then Window.
    ~JtObjectsDesign() override { Scheme.SetParent(nullptr); }

    template <class T>
    T *Add(const char *Name)
    {
        auto *Object = new T(&Scheme);
        Object->SetName(QLatin1String(Name));
        Object->SetParent(&Scheme);
        Object->SetState(TComponentStateFlag::csDesigning);
        return Object;
    }
    // Collects the names of the direct children that are a T or derived from it, in the order of
    // ChildList. Tests that compare the whole list therefore depend on the order of creation too.
    template <class T>
    QStringList Children(TFmxObject *Parent) const
    {
        QStringList Names;
        for (TFmxObject *Child : Parent->ChildList())
            if (auto *Object = qobject_cast<T *>(Child))
                Names << Object->Name();
        return Names;
    }
};

TEST_F(JtObjectsDesign, AddButtonsAndTheServerWizardMakeTags)
{
    auto *V1 = Add<TXValue>("V1");
    auto *V2 = Add<TXValue>("V2");
    // Without services (the runner) the wizard does nothing.
    Server->RunWizard();
    EXPECT_TRUE(Children<TXRTag>(Server).isEmpty());

    // The second RunWizard differs from the first by this object: while it exists, the wizard has
    // an object list to ask.
    TFakeDesignerServices Services;
    // Takes the name RTag1, so the wizard's tags begin at RTag2.
    Server->AddNewTag();
    // The answer names V2 before V1, the reverse of their creation, so that the check of RTag2
    // below shows which order the wizard follows.
    Services.ObjectLists.Answer = [&](const TObjectListRequest &) { return TObjectListResult{{V2, V1}}; };
    Server->RunWizard();
    // Must hold before the first request is read by index.
    ASSERT_EQ(Services.ObjectLists.Requests.size(), 1);
    const TObjectListRequest &Request = Services.ObjectLists.Requests[0];
    EXPECT_EQ(Request.Caption, QStringLiteral(" Select: Objects With \"Ctrl\" Key"));
    EXPECT_EQ(Request.IOFilter, ".IO.I.O.");
    EXPECT_TRUE(Request.MultiSelect);
    EXPECT_EQ(Request.BaseFMXObject, &Scheme);
    // One tag from the add button and two from the wizard's answer make three.
    EXPECT_EQ(Children<TXRTag>(Server), QStringList({"RTag1", "RTag2", "RTag3"}));
    auto *Bound = qobject_cast<TXRTag *>(Scheme.FindComponent(QStringLiteral("RTag2")));
    ASSERT_TRUE(Bound);
    EXPECT_EQ(Bound->RefObject(), V2);
    EXPECT_EQ(Bound->PropertyName(), "Value");
    EXPECT_TRUE(Bound->IsDesigning());

    Client->AddNewTag();
    auto *JtTag = qobject_cast<TXJTTag *>(Scheme.FindComponent(QStringLiteral("JTTag1")));
    ASSERT_TRUE(JtTag);
    EXPECT_EQ(JtTag->Parent(), Client);
    // A tag made by the button takes its own name as the remote name, so it already points at a
    // remote tag called JTTag1.
    EXPECT_EQ(JtTag->RemoteRTagName(), "JTTag1");
    EXPECT_EQ(JtTag->IDGetShortInfo(), "\"JTTag1\"");
    LzClient->AddNewTag();
    auto *LzTag = qobject_cast<TXLZTag *>(Scheme.FindComponent(QStringLiteral("LZTag1")));
    ASSERT_TRUE(LzTag);
    EXPECT_EQ(LzTag->RemoteLZName(), "LZTag1");
    // A value set while designing is stored, not queued.
    JtTag->SetValue(5);
    EXPECT_TRUE(Client->ToDeviceTagArray().isEmpty());
}

TEST_F(JtObjectsDesign, DelayIsShownForTheDelayReadTypesOnly)
{
    auto *Tag = new TXJTTag(&Scheme);
    Tag->SetState(TComponentStateFlag::csDesigning);
    // The designer object lists the hidden properties, so Delay counts as shown when IndexOf finds
    // nothing and returns a negative number.
    const auto Shown = [&] {
        return Tag->IDGetDesignImplementObject()->IDGetInvisiblePePropertyes()->IndexOf(QStringLiteral("Delay")) < 0;
    };
    EXPECT_FALSE(Shown());
    // Goes through the read types by number up to rtNone. The expectation is tied to the enum's
    // order: type 3 must hide Delay, 4 to 7 must show it, so inserting or moving a read type means
    // changing this range.
    for (int Type = 0; Type <= int(TXReadType::rtNone); ++Type) {
        Tag->SetReadType(TXReadType(Type));
        EXPECT_EQ(Shown(), Type >= 4 && Type <= 7) << Type;
    }
}

TEST_F(JtObjectsDesign, ReferencesAreClearedWhenTheirObjectGoes)
{
    auto *Alarm = Add<TXAlarm>("Alarm1");
    auto *Led = Add<TXLedP>("Led1");
    Client->SetAlarmError(Alarm);
    Client->SetAlarmInfo(Alarm);
    Client->SetActiveLed(Led);
    LzClient->SetAlarmWork(Alarm);
    LzClient->SetStartLed(Led);
    // Sends the delete notification by hand, so Alarm and Led stay alive and Alarm can be used
    // again below. The casts give both clients one common type for the list.
    for (TXPollComunicator *C : {static_cast<TXPollComunicator *>(Client), static_cast<TXPollComunicator *>(LzClient)}) {
        C->IDDoNotification(Alarm, TXNotificationType::ntBeforeOtherDelete, QString());
        C->IDDoNotification(Led, TXNotificationType::ntBeforeOtherDelete, QString());
    }
    // The client holds the alarm in two properties, and one notification has to clear both. A
    // single reference left over makes the whole expression true.
    EXPECT_FALSE(Client->AlarmError() || Client->AlarmInfo() || Client->ActiveLed());
    EXPECT_FALSE(LzClient->AlarmWork() || LzClient->StartLed());
    // The JT sides take the scheme's alarms when none is set; the LZ client does not.
    Server->IRSetErrotAlarmIfNil(Alarm);
    LzClient->IRSetErrotAlarmIfNil(Alarm);
    EXPECT_EQ(Server->AlarmError(), Alarm);
    EXPECT_EQ(LzClient->AlarmError(), nullptr);
}

#include "JtDesignTest.moc"
