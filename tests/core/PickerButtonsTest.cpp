// The inspector buttons of the value objects, references and the script object: the request each
// sends to the designer's services and what it does with the answer.
#include "DesignFixtures.h"
#include "FakeDesignerServices.h"
#include "LogChannel.h"
#include "ValueFixtures.h"
#include "XPropertyObs.h"
#include "XScript.h"

#include <gtest/gtest.h>

namespace {

// The window, scene and scheme are tied together by hand: the scheme's root sits in the window,
// the window's tag object is the scene, and the scene has the root as its active scheme. Gauge1
// and Other1 are the two values the fake dialogs choose between, so a pick can be told from the
// value set before it.
class PickerButtons : public ::testing::Test
{
protected:
    PickerButtons()
    {
        S.root.SetParent(&window);
        window.SetTagObject(&scene);
        scene.ActiveScheme = &S.root;
        gauge = S.Add<TXValue>("Gauge1");
        other = S.Add<TXValue>("Other1");
    }
    // This runs before any member is destroyed. S goes before the scene, as it is declared later,
    // so without this the scene would be left pointing at a root that is gone.
    ~PickerButtons() override { scene.ActiveScheme = nullptr; }

    TControl window;
    TTestScene scene;
    TValueScheme S;
    TXValue *gauge = nullptr;
    TXValue *other = nullptr;
    QStringList posted;
    // Only texts logged without a sender are kept; log lines of single objects do not reach
    // posted. The subscription is declared last and so ends first, while the list its function
    // writes to still exists.
    TLogSubscription log{[this](QObject *Sender, const QString &Text) {
        if (!Sender)
            posted.append(Text);
    }};
};

TEST_F(PickerButtons, ObjectPickersOfTheLinkAndTheObjectReference)
{
    auto *link = S.Add<TXLinkToValue>("Link1", gauge);
    link->SetToObject(other);
    auto *ref = S.Add<TXObjectRef>("Ref1");
    // The runner has no services: the buttons are taken and change nothing.
    EXPECT_TRUE(link->IDClickPropertyButton(QStringLiteral("ToObject")));
    EXPECT_EQ(link->ToObject(), other);

    // From here on the same clicks find services, though nothing is passed to the buttons.
    TFakeDesignerServices services;
    EXPECT_FALSE(link->IDClickPropertyButton(QStringLiteral("Name"))) << "other rows are the designer's";
    EXPECT_TRUE(link->IDClickPropertyButton(QStringLiteral("toobject")));
    // One request after two clicks: "Name" was refused without asking, and "toobject" was matched
    // to the property regardless of case.
    ASSERT_EQ(services.ObjectLists.Requests.size(), 1);
    const TObjectListRequest request = services.ObjectLists.Requests[0];
    EXPECT_EQ(request.Caption, QStringLiteral(" Select: Object Have Value"));
    EXPECT_EQ(request.IOFilter, QStringLiteral(".IO.I."));
    EXPECT_EQ(request.DefaultObjectName, QStringLiteral("Other1"));
    EXPECT_EQ(request.BaseFMXObject, &S.root);
    EXPECT_FALSE(request.MultiSelect);
    EXPECT_EQ(link->ToObject(), other) << "cancelled";

    // The answer is a list even for a single choice. The link takes its object, going from Other1
    // to Gauge1, and posts nothing.
    services.ObjectLists.Answer = [&](const TObjectListRequest &) { return TObjectListResult{{gauge}}; };
    link->IDClickPropertyButton(QStringLiteral("ToObject"));
    EXPECT_EQ(link->ToObject(), gauge);
    EXPECT_TRUE(posted.isEmpty());

    EXPECT_TRUE(ref->IDClickPropertyButton(QStringLiteral("RefObject")));
    EXPECT_EQ(services.ObjectLists.Requests.last().Caption, QStringLiteral(" Select: Referange Object."));
    EXPECT_EQ(services.ObjectLists.Requests.last().IOFilter, QString());
    EXPECT_EQ(ref->RefObject(), gauge);
    // The list was empty after the link's pick, so this text comes from the reference's button
    // alone.
    EXPECT_EQ(posted, QStringList{"ROI"});

    // Outside a scheme there is nothing to list.
    TXLinkToValue loose;
    EXPECT_TRUE(loose.IDClickPropertyButton(QStringLiteral("ToObject")));
    // Still the three requests made so far: two by the link that had services and one by the
    // reference. The loose link takes the click but sends none.
    EXPECT_EQ(services.ObjectLists.Requests.size(), 3);
}

TEST_F(PickerButtons, PropertyPickersOfTheReferenceAndTheObserver)
{
    auto *ref = AddRef(S, "Ref1", &S.root, gauge, "Value");
    auto *obs = S.Add<TXPropertyObs>("Obs1");
    TFakeDesignerServices services;
    // The answer carries an object and a property together, so either button must set both.
    services.ObjectPropertyLists.Answer = [&](const TObjectPropertyListRequest &) {
        return TPropertyPick{other, QStringLiteral("Position.X")};
    };
    // Each round starts again from Gauge1 and Value; otherwise the second would start from the
    // first one's pick and its defaults would be Other1 and Position.X. The setters run after the
    // list is cleared, so the single RBI also shows that they post nothing themselves.
    for (const char *Button : {"RefObject", "PropertyName"}) {
        posted.clear();
        ref->SetRefObject(gauge);
        ref->SetPropertyName(QStringLiteral("Value"));
        EXPECT_TRUE(ref->IDClickPropertyButton(QString::fromLatin1(Button)));
        const TObjectPropertyListRequest request = services.ObjectPropertyLists.Requests.last();
        EXPECT_TRUE(request.ShowAllPropertiesBox);
        EXPECT_EQ(request.MethodDeepLevel, 3);
        EXPECT_EQ(request.ExcludeComponentNames, QStringLiteral("Ref1"));
        EXPECT_EQ(request.DefaultObjectName, QStringLiteral("Gauge1"));
        EXPECT_EQ(request.DefaultPropertyName, QStringLiteral("Value"));
        EXPECT_EQ(request.BaseFMXObject, &S.root);
        EXPECT_EQ(ref->RefObject(), other);
        EXPECT_EQ(ref->PropertyName(), QStringLiteral("Position.X"));
        EXPECT_EQ(posted, QStringList{"RBI"});
    }

    posted.clear();
    EXPECT_TRUE(obs->IDClickPropertyButton(QStringLiteral("PropertyName")));
    const TObjectPropertyListRequest request = services.ObjectPropertyLists.Requests.last();
    EXPECT_EQ(request.ExcludeComponentNames, QStringLiteral("Obs1"));
    EXPECT_EQ(request.DefaultObjectName, QString()) << "nothing to preselect";
    EXPECT_EQ(obs->RefObject(), other);
    EXPECT_EQ(obs->PropertyName(), QStringLiteral("Position.X"));
    // The observer takes the same pick as the reference but posts no text for it.
    EXPECT_TRUE(posted.isEmpty());

    services.ObjectPropertyLists.Answer = nullptr;
    EXPECT_TRUE(obs->IDClickPropertyButton(QStringLiteral("RefObject")));
    EXPECT_EQ(obs->RefObject(), other) << "cancelled";
}

TEST_F(PickerButtons, TheScriptsFileButtonSplitsTheChosenFile)
{
    auto *script = S.Add<TXScript>("Script1");
    TFakeDesignerServices services;
    services.OpenFiles.Answer = [](const TFileDialogRequest &) { return QStringLiteral("/data/plant/run.scr"); };
    EXPECT_TRUE(script->IDClickPropertyButton(QStringLiteral("FileName")));
    EXPECT_EQ(services.OpenFiles.Requests.last().Filter, QStringLiteral(" Files (*.scr)|*.scr|All files (*.*)|*.*"));
    // The chosen path is cut after its last slash: the folder keeps the slash, so joining folder
    // and name gives the full path back.
    EXPECT_EQ(script->FilePath(), QStringLiteral("/data/plant/"));
    EXPECT_EQ(script->FileName(), QStringLiteral("run.scr"));
    // The folder alone is the designer's folder dialog's.
    EXPECT_FALSE(script->IDClickPropertyButton(QStringLiteral("FilePath")));
    EXPECT_EQ(services.OpenFiles.Requests.size(), 1);
    services.OpenFiles.Answer = nullptr;
    script->IDClickPropertyButton(QStringLiteral("FileName"));
    // The dialog starts from the folder and name joined again, and a dialog without an answer
    // leaves both as they were.
    EXPECT_EQ(services.OpenFiles.Requests.last().FileName, QStringLiteral("/data/plant/run.scr"));
    EXPECT_EQ(script->FileName(), QStringLiteral("run.scr")) << "cancelled";
}

} // namespace
