// The picker buttons of the rung language's references: the request each sends to the designer's
// services and how the reference follows the answer.
#include "DesignerServices.h"
#include "FakeDesignerServices.h"
#include "LangExpression.h"
#include "LangMetRef.h"
#include "LangReferences.h"
#include "LangRungs.h"
#include "LogChannel.h"
#include "LogicFixtures.h"
#include "GlyphBase.h"
#include "ObjectLookup.h"
#include "ProgramMode.h"

#include <gtest/gtest.h>

namespace {

// The scene a window keeps in its tag object, answering the scheme the pickers list.
class TPickerScene : public TControl, public IXScene
{
    Q_OBJECT
    Q_INTERFACES(IXScene)
public:
    using TControl::TControl;
    // Null until the fixture has set Scheme, and again once its destructor begins.
    TControl *ActiveSchemeControl() const override { return Scheme; }
    TControl *Scheme = nullptr;
};

// Builds a window whose tag object is the scene, with Scheme1 below the window and Gauge1 and
// Block1 inside the scheme. A picker works on that tree, the fake services record its request and
// give the answer a test has set, and the log subscription collects what the pick posts.
class ReferencePickers : public ::testing::Test
{
protected:
    ReferencePickers()
    {
        scheme->SetName(QStringLiteral("Scheme1"));
        scheme->SetParent(&window);
        window.SetTagObject(&scene);
        scene.Scheme = scheme.get();
        gauge = new TTestGauge(scheme.get());
        gauge->SetName(QStringLiteral("Gauge1"));
        gauge->SetParent(scheme.get());
        block = new TTestBlock(scheme.get());
        block->SetName(QStringLiteral("Block1"));
        block->SetParent(scheme.get());
    }
    // Members are destroyed in reverse order, so the scheme goes before the scene; without this
    // the scene would hold a dangling pointer for that time.
    ~ReferencePickers() override { scene.Scheme = nullptr; }

    TControl window;
    TPickerScene scene;
    // Declared after the window, its parent, and therefore destroyed while the window still
    // exists. It is also the owner of the gauge and the block, which is why those are raw pointers
    // that no test deletes.
    std::unique_ptr<TControl> scheme = std::make_unique<TControl>();
    TTestGauge *gauge = nullptr;
    TTestBlock *block = nullptr;
    TFakeDesignerServices services;
    QStringList posted;
    // Keeps only messages without a sender. The list is declared before the subscription and so
    // outlives it, which the captured this needs.
    TLogSubscription log{[this](QObject *Sender, const QString &Text) {
        if (!Sender)
            posted.append(Text);
    }};
};

TEST_F(ReferencePickers, PickingAMethodRebuildsTheArgumentsAndTheResult)
{
    // Starts with the procedure Ping, no target and no arguments, so the brackets and the result
    // reference found later can only come from the pick.
    TXLangRungMet *rung = AddMethodRung(block, 1, nullptr, {}, gauge, QStringLiteral("Ping"), {});
    TXLangMetRef *method = rung->MethReferance();
    // No answer has been set yet, so the service records the request and the pick ends as
    // cancelled.
    method->SelectMethod();
    ASSERT_EQ(services.ObjectMethodLists.Requests.size(), 1);
    // A copy, because later picks append to the list and a reference into it could become invalid.
    const TObjectMethodListRequest request = services.ObjectMethodLists.Requests[0];
    EXPECT_TRUE(request.FuncInlude && request.ProcInclude && request.ParameterInclude)
        << "a Method Call rung takes procedures too";
    EXPECT_EQ(request.DefaultObjectName, QStringLiteral("Gauge1"));
    EXPECT_EQ(request.DefaultMethodName, QStringLiteral("Ping"));
    EXPECT_EQ(request.BaseFMXObject, scheme.get());
    EXPECT_TRUE(posted.isEmpty()) << "cancelled: nothing changes";

    services.ObjectMethodLists.Answer = [&](const TObjectMethodListRequest &) {
        return TMethodPick{gauge, QStringLiteral("Add"), QStringLiteral("Gauge1.Add( a , b )")};
    };
    method->SelectMethod();
    EXPECT_EQ(method->MethodName(), QStringLiteral("Add"));
    // Add takes a and b, hence one bracket for each of the two parameters.
    EXPECT_EQ(ChildrenOf<TXLangBracket>(method).size(), 2);
    EXPECT_TRUE(rung->ResultPropRef()) << "a function's result has a target";
    // Exactly one message for two picks: the cancelled one posted nothing.
    EXPECT_EQ(posted, QStringList{"ROI"});

    // Inside a bracket only functions give a value.
    TXLangBracket *argument = ChildrenOf<TXLangBracket>(method).first();
    // The scheme is only the owner here. The bracket as parent is what turns the same picker from
    // procedures and functions to functions alone.
    auto *inner = new TXLangMetRef(scheme.get());
    inner->SetParent(argument);
    inner->SelectMethod();
    const TObjectMethodListRequest operand = services.ObjectMethodLists.Requests.last();
    EXPECT_TRUE(operand.FuncInlude);
    EXPECT_FALSE(operand.ProcInclude);
    EXPECT_FALSE(operand.ParameterInclude);
}

TEST_F(ReferencePickers, PropertyAndSubObjectReferencesTakeThePickedPath)
{
    TXLangRungEx *rung = AddEqualRung(block, 1, gauge, QStringLiteral("Result"), QStringLiteral("1"));
    // ChildrenOf looks at direct children only, so this is the result reference and never an
    // operand, which would sit inside the bracket.
    auto *target = ChildrenOf<TXLangPropRef>(rung).first();
    services.ObjectPropertyLists.Answer = [&](const TObjectPropertyListRequest &) {
        return TPropertyPick{gauge, QStringLiteral("Level")};
    };
    target->SelectProperty();
    // The request was recorded before the answer was applied: it still names Result as the
    // default, while the reference already holds Level.
    const TObjectPropertyListRequest request = services.ObjectPropertyLists.Requests.last();
    EXPECT_EQ(request.Caption, QStringLiteral(" Select: Object Property "));
    EXPECT_TRUE(request.HideReadOnly) << "a target must be writable";
    EXPECT_EQ(request.MethodDeepLevel, 3);
    // The reference leaves itself out of the objects offered.
    EXPECT_EQ(request.ExcludeComponentNames, target->Name());
    EXPECT_EQ(request.DefaultObjectName, QStringLiteral("Gauge1"));
    EXPECT_EQ(request.DefaultPropertyName, QStringLiteral("Result"));
    EXPECT_EQ(target->ToObject(), gauge);
    EXPECT_EQ(target->PropertyName(), QStringLiteral("Level"));

    // The same class as the target above; only its place inside a bracket makes read-only
    // properties acceptable.
    auto *operand = new TXLangPropRef(scheme.get());
    operand->SetParent(ChildrenOf<TXLangBracket>(rung).first());
    operand->SelectProperty();
    EXPECT_FALSE(services.ObjectPropertyLists.Requests.last().HideReadOnly) << "an operand is only read";

    auto *sub = new TXLangObjRef(scheme.get());
    sub->SetParent(block);
    services.ObjectObjectLists.Answer = [&](const TObjectObjectListRequest &) {
        return TPropertyPick{gauge, QStringLiteral("Fill")};
    };
    sub->SelectSubObject();
    // Sub-objects have their own service, limited to three classes, and a depth of 4 where the
    // property list asks for 3.
    const TObjectObjectListRequest subRequest = services.ObjectObjectLists.Requests.last();
    EXPECT_EQ(subRequest.MethodTypeFilter, QStringLiteral("TBitmap;TBrush;TStrokeBrush"));
    EXPECT_EQ(subRequest.MethodDeepLevel, 4);
    EXPECT_EQ(sub->ToObject(), gauge);
    EXPECT_EQ(sub->PropertyName(), QStringLiteral("Fill"));
}

TEST_F(ReferencePickers, TheButtonsAreTheDesignersAndStopWithTheRun)
{
    // The test environment sets runner mode, in which the constructor makes no button.
    auto *inRunner = new TXLangPropRef(scheme.get());
    EXPECT_EQ(inRunner->PickerButton(), nullptr);

    const TProgramMode saved = ProgramMode();
    SetProgramMode(TProgramMode::pmDesigner);
    auto *property = new TXLangPropRef(scheme.get());
    auto *sub = new TXLangObjRef(scheme.get());
    auto *method = new TXLangMetRef(scheme.get());
    // The mode counts at construction. It is restored before the buttons are used, and they stay,
    // as the next checks show.
    SetProgramMode(saved);
    for (TXLangBase *ref : std::initializer_list<TXLangBase *>{property, sub, method})
        ref->SetParent(block);
    ASSERT_TRUE(property->PickerButton() && sub->PickerButton() && method->PickerButton());
    EXPECT_EQ(property->PickerButton()->Hint(), QStringLiteral(" Select Property \rReferange "));
    property->PickerButton()->Click();
    sub->PickerButton()->Click();
    method->PickerButton()->Click();
    // One click gives one request, each in the list of its own service.
    EXPECT_EQ(services.ObjectPropertyLists.Requests.size(), 1);
    EXPECT_EQ(services.ObjectObjectLists.Requests.size(), 1);
    EXPECT_EQ(services.ObjectMethodLists.Requests.size(), 1);

    // IRAfterRun alone switches the button off; the block need not run for it.
    property->IRAfterRun();
    method->IRAfterRun();
    EXPECT_FALSE(property->PickerButton()->HitTest()) << "no picking while running";
    EXPECT_FALSE(method->PickerButton()->HitTest());
}

} // namespace

#include "ReferencePickerTest.moc"
