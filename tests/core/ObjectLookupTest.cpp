// Look-ups below a root, design parents, owners, placement, the scene/scheme/window look-ups and
// naming.
#include "DesignFixtures.h"
#include "Exception.h"
#include "Form.h"
#include "ObjectLookup.h"
#include "ObjectNaming.h"
#include "ShowMessage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Tests the searches in the object tree, the change of owner, the placing of new objects, the way
// from a control to its scene, scheme and window, and the naming of new objects. Message turns a
// thrown Exception into its text, so a failed look-up can be compared as a string; an action that
// throws nothing gives "<no error>", and other exception types pass through. NamedControl sets
// owner and parent separately, because the searches follow the parent and not the owner.
QString Message(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

TControl *NamedControl(TComponent *Owner, TFmxObject *Parent, const char *Name)
{
    auto *c = new TRectangle(Owner);
    c->SetName(QString::fromLatin1(Name));
    c->SetParent(Parent);
    return c;
}

} // namespace

TEST(ObjectLookup, WalksDepthFirstAndTheLastMatchWins)
{
    // Root
    //   A (TRectangle)      -> A1 (TTestDesignControl) -> A11 (TRectangle)
    //   B (TTestDesignControl)
    //   Fx (plain TFmxObject) -> Hidden (TRectangle under a non-control)
    TRectangle root;
    TControl *a = NamedControl(&root, &root, "A");
    auto *a1 = new TTestDesignControl(&root);
    a1->SetName(QStringLiteral("A1"));
    a1->SetParent(a);
    TControl *a11 = NamedControl(&root, a1, "A11");
    auto *b = new TTestDesignControl(&root);
    b->SetName(QStringLiteral("B"));
    b->SetParent(&root);
    auto *fx = new TFmxObject(&root);
    fx->SetName(QStringLiteral("Fx"));
    fx->SetParent(&root);
    TControl *hidden = NamedControl(&root, fx, "Hidden");

    EXPECT_EQ(FindByObjectNameInChilds(&root, QStringLiteral("A11")), a11);
    // Searching by name enters plain objects as well as controls, unlike the search by class
    // below.
    EXPECT_EQ(FindByObjectNameInChilds(&root, QStringLiteral("Hidden")), hidden); // all objects
    EXPECT_EQ(FindByObjectNameInChilds(&root, QStringLiteral("a11")), nullptr);   // case counts
    EXPECT_EQ(FindByObjectNameInChilds(&root, QString()), nullptr);
    EXPECT_EQ(FindByObjectNameInChilds(nullptr, QStringLiteral("A")), nullptr);

    // Two design controls: the one met last; a match's children are not entered.
    EXPECT_EQ(FindByClassNameInChilds(&root, QStringLiteral("TTestDesignControl")), b);
    // Despite its name this also gives the last match: A1 is met first, but B comes later. Below A
    // there is only A1.
    EXPECT_EQ(FindFirstDesignInterfaceInChilds(&root), b);
    EXPECT_EQ(FindFirstDesignInterfaceInChilds(a), a1);
    // Controls only: the rectangle below the plain object, met last otherwise, is not reached.
    EXPECT_EQ(FindByClassNameInChilds(&root, QStringLiteral("TRectangle")), a);

    // The list starts with an entry in it to show that the call empties it first. With false the
    // base is left out, with true it comes first; parents stand before their children.
    QList<TFmxObject *> list{&root};
    GetEnumObjectListFromBase(&root, list, false);
    EXPECT_EQ(list, (QList<TFmxObject *>{a, a1, a11, b, fx, hidden}));
    GetEnumObjectListFromBase(a, list, true);
    EXPECT_EQ(list, (QList<TFmxObject *>{a, a1, a11}));

    EXPECT_EQ(FindDesignParent(a11), a1);
    // The search starts above the object itself. Over A1 there are only A and the root, which are
    // plain rectangles.
    EXPECT_EQ(FindDesignParent(a1), nullptr);
    EXPECT_EQ(FindDesignableParent(a11), a1);
    EXPECT_EQ(FindDesignableParent(&root), nullptr);
}

TEST(ObjectLookup, DesignableParentSkipsUndesignableOnes)
{
    TTestDesignControl top;
    auto *mark = new TTestDesignControl(nullptr, {TPelmarkType::dtDontDesign});
    mark->SetParent(&top);
    auto *leaf = new TRectangle;
    leaf->SetParent(mark);
    EXPECT_FALSE(IsDesignableObject(mark));
    EXPECT_TRUE(IsDesignableObject(&top));
    // The nearest design control counts here even if it is marked dtDontDesign;
    // FindDesignableParent goes past it to the next one up.
    EXPECT_EQ(FindDesignParent(leaf), mark);
    EXPECT_EQ(FindDesignableParent(leaf), &top);
}

TEST(ObjectLookup, ChangeOwnerMovesTheComponent)
{
    TComponent oldOwner, newOwner;
    auto *c = new TComponent(&oldOwner);
    ChangeOwner(c, &newOwner);
    EXPECT_EQ(c->Owner(), &newOwner);
    EXPECT_EQ(oldOwner.ComponentCount(), 0);
    // A null owner is ignored, so the component keeps an owner that will free it.
    ChangeOwner(c, nullptr);
    EXPECT_EQ(c->Owner(), &newOwner);
}

TEST(ObjectLookup, FitNewObjectInParent)
{
    // Parent size, wanted position, then the expected visibility and position of a 20 x 20 object.
    // An object that does not fit is hidden and put at (10, 10). In the third row 30 + 20 = 50
    // passes the parent's 40 by 10, so both coordinates drop to 20. Filling both directions
    // exactly counts as not fitting, filling one does not.
    const struct
    {
        double pw, ph, x, y;
        bool visible;
        QPointF pos;
    } cases[] = {
        {15, 40, 0, 0, false, {10, 10}},  // wider than the parent
        {20, 40, 5, 0, true, {0, 0}},     // moved left to fit
        {40, 40, 30, 30, true, {20, 20}}, // moved left and up
        {20, 20, 0, 0, false, {10, 10}},  // exactly as large
        {20, 30, 0, 0, true, {0, 0}},     // as wide but higher stays
    };
    for (const auto &c : cases) {
        TRectangle parent;
        parent.SetSize(c.pw, c.ph);
        auto *obj = new TRectangle;
        obj->SetSize(20, 20);
        obj->Position()->SetPoint({c.x, c.y});
        obj->SetParent(&parent);
        FitNewObjectInParent(obj, &parent);
        EXPECT_EQ(obj->Visible(), c.visible) << c.pw << "x" << c.ph;
        EXPECT_EQ(obj->Position()->Point(), c.pos) << c.pw << "x" << c.ph;
    }
    TRectangle obj;
    TFmxObject notAControl;
    // A parent that is not a control has no size to compare with, so the object is left visible.
    FitNewObjectInParent(&obj, &notAControl);
    EXPECT_TRUE(obj.Visible());
}

TEST(ObjectLookup, SceneAndSchemeThroughTheWindowsTagObject)
{
    TControl window; // stands for the window at the root of the chain
    // The scene is deliberately not a parent of anything here, so the window's TagObject is the
    // only way to it.
    TTestScene scene;
    auto *scheme = new TTestScheme;
    scheme->SetParent(&window);
    auto *child = new TRectangle;
    child->SetParent(scheme);

    EXPECT_EQ(Message([&] { GetScene<TTestScene>(child); }), QStringLiteral("GlobalFunction.GetScene() Not Found."));
    EXPECT_EQ(Message([&] { GetScene<TTestScene>(nullptr); }), QStringLiteral("GlobalFunction.GetScene() Not Found."));
    // A TagObject of another type has to fail like a missing one, with the same message and not a
    // wrong cast.
    QObject notAScene;
    window.SetTagObject(&notAScene);
    EXPECT_EQ(Message([&] { GetScene<TTestScene>(child); }), QStringLiteral("GlobalFunction.GetScene() Not Found."));

    window.SetTagObject(&scene);
    EXPECT_EQ(GetScene<TTestScene>(child), &scene);
    EXPECT_EQ(GetScene<TTestScene>(&window), &scene);
    // The child already sits in a scheme, but the look-up asks the scene for its ActiveScheme and
    // does not search the parents. It fails until that is set.
    EXPECT_EQ(Message([&] { GetScheme<TTestScheme>(child); }), QStringLiteral("GlobalFunction.GetScheme() Not Found."));
    scene.ActiveScheme = scheme;
    EXPECT_EQ(GetScheme<TTestScheme>(child), scheme);
    TTestScheme *seen = nullptr;
    DoWithScheme<TTestScheme>(child, [&](TTestScheme *s) { seen = s; });
    EXPECT_EQ(seen, scheme);
    // A null callback is accepted even though a scene is found.
    DoWithScene<TTestScene>(child, nullptr);

    // The root of this chain is a TControl and not a form, so there is no main window to find.
    EXPECT_EQ(Message([&] { GetMainForm(child); }), QStringLiteral("GlobalFunction.GetMainForm() Not Found."));
    EXPECT_EQ(Message([&] { GetMainForm(nullptr); }), QStringLiteral("GlobalFunction.GetMainForm() Not Found."));
}

TEST(ObjectLookup, SceneOfAControlInsideAnOffscreenWindow)
{
    // The window hosts its scene (a control filling it) and keeps it in its TagObject; the
    // scheme sits in the scene, the gauge in the scheme.
    TForm window;
    auto *scene = new TTestScene;
    scene->SetAlign(TAlignLayout::Client);
    scene->SetParent(&window);
    window.SetTagObject(scene);
    auto *scheme = new TTestScheme;
    scheme->SetParent(scene);
    scene->ActiveScheme = scheme;
    auto *gauge = new TRectangle;
    gauge->SetParent(scheme);
    window.Show();

    EXPECT_EQ(GetScene<TTestScene>(gauge), scene);
    EXPECT_EQ(GetScene<TTestScene>(&window), scene);
    EXPECT_EQ(GetScheme<TTestScheme>(gauge), scheme);
    EXPECT_EQ(GetMainForm(gauge), &window);
    EXPECT_EQ(GetMainForm(&window), &window);

    // Another window whose TagObject holds no scene.
    TForm other;
    auto *label = new TRectangle;
    label->SetParent(&other);
    // The TagObject is a window that has a scene in its own TagObject. The look-up takes one step
    // only and does not follow it.
    other.SetTagObject(&window);
    EXPECT_EQ(Message([&] { GetScene<TTestScene>(label); }), QStringLiteral("GlobalFunction.GetScene() Not Found."));
    EXPECT_EQ(GetMainForm(label), &other);
    window.Hide();
}

TEST(ObjectNaming, UniqueNamesBelowTheScheme)
{
    TTestScheme scheme;
    // The parent is the scheme in each case while the owner varies, because the owner decides
    // below whether a name in another case is in the way.
    auto add = [&](const char *name, TComponent *owner) {
        auto *c = new TRectangle(owner);
        c->SetName(QString::fromLatin1(name));
        c->SetParent(&scheme);
        return c;
    };
    EXPECT_EQ(MakeUniqueObjectName(&scheme, QStringLiteral("TXValue")), QStringLiteral("Value1"));
    // Asking again gives the same name: nothing is reserved until an object really carries it.
    EXPECT_EQ(MakeUniqueObjectName(&scheme, QStringLiteral("TXValue")), QStringLiteral("Value1"));
    add("Value1", &scheme);
    add("Value3", &scheme);
    // The lowest free number is taken, so the gap between 1 and 3 is filled with 2 before 4 is
    // used.
    EXPECT_EQ(MakeUniqueObjectName(&scheme, QStringLiteral("TXValue")), QStringLiteral("Value2"));
    add("Value2", &scheme);
    EXPECT_EQ(MakeUniqueObjectName(&scheme, QStringLiteral("TXValue")), QStringLiteral("Value4"));

    // Another case below the scheme does not stop a name, unless the scheme owns it, since the
    // scheme would refuse the name when it is assigned.
    TComponent elsewhere;
    add("timer1", &elsewhere);
    EXPECT_EQ(MakeUniqueObjectName(&scheme, QStringLiteral("TXTimer")), QStringLiteral("Timer1"));
    const QString tagName = MakeUniqueObjectName(&scheme, QStringLiteral("TXPlcMTag"));
    EXPECT_EQ(tagName, QStringLiteral("PlcMTag1"));
    add("plcmtag1", &scheme);
    // The scheme itself owns "plcmtag1", so PlcMTag1 is passed over although the case differs;
    // "timer1" with its foreign owner did not stop Timer1.
    const QString next = MakeUniqueObjectName(&scheme, QStringLiteral("TXPlcMTag"));
    EXPECT_EQ(next, QStringLiteral("PlcMTag2"));
    TRectangle *fresh = add("Fresh", &scheme);
    // Assigning the name is the check itself: if the scheme refused it with an exception, the test
    // would fail here.
    fresh->SetName(next);
}

TEST(ObjectNaming, NotASchemeGivesAMessageAndNoName)
{
    QStringList shown;
    SetShowMessageHandler([&](const QString &Text) { shown.append(Text); });
    TTestDesignControl notAScheme;
    EXPECT_EQ(MakeUniqueObjectName(&notAScheme, QStringLiteral("TXValue")), QString());
    EXPECT_EQ(MakeUniqueObjectName(nullptr, QStringLiteral("TXValue")), QString());
    // One message for each of the two calls, and an empty name as the result, so a caller has to
    // test for that before using it.
    EXPECT_EQ(shown, QStringList(2, QStringLiteral("For New Name Base Class is not TXScheme")));
    // The handler refers to the local list, so it is removed before that list goes.
    SetShowMessageHandler(nullptr);
}

TEST(ObjectNaming, DigitsAndDefaultProjectName)
{
    // Leading zeros are digits too and go with the rest; a text made of digits alone leaves an
    // empty string.
    EXPECT_EQ(StripTrailingDigits(QStringLiteral("Tag007")), QStringLiteral("Tag"));
    EXPECT_EQ(StripTrailingDigits(QStringLiteral("Value12")), QStringLiteral("Value"));
    EXPECT_EQ(StripTrailingDigits(QStringLiteral("Tank")), QStringLiteral("Tank"));
    EXPECT_EQ(StripTrailingDigits(QStringLiteral("123")), QString());
    EXPECT_EQ(DefaultProjectFileName(), QStringLiteral("Project1.xPrj"));
}
