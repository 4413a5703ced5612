/*
 * Checks the effect classes by attaching them to a blue rectangle and comparing rendered pictures
 * pixel by pixel. The fixture creates an effect by class name, makes it a child of the rectangle
 * and reaches its Value through the TXEffectSwitch interface, while Enabled and Trigger are read
 * on the effect itself. The tests drive that switch directly, through value links, through
 * published methods and through the mouse, then look at how the designer's property button sets
 * the trigger. A picture taken before an effect exists serves as the baseline, so it has to be
 * rendered first.
 */
#include "ComponentReader.h"
#include <memory>
#include "ComponentWriter.h"
#include "Exception.h"
#include "FakeDesignerServices.h"
#include "GraphicsTestSupport.h"
#include "InputRouter.h"
#include "Layout.h"
#include "PublishedMethod.h"
#include "Render.h"
#include "Strings.h"
#include "XEffects.h"
#include "XShapes.h"
#include "XValue.h"

namespace {

const char *const kEffects[] = {"TXShadowEffect", "TXReflectionEffect", "TXGlowEffect",
                                "TXInnerGlowEffect", "TXBlurEffect", "TXBevelEffect"};

// A blue rectangle without outline in the middle of a transparent area.
struct EffectFixture : ::testing::Test
{
    TLayout root;
    // The rectangle's constructor takes root as owner, and members are initialised in declaration
    // order, so root must stay declared before rect.
    TXRectangle *rect = new TXRectangle(&root);

    EffectFixture()
    {
        root.SetSize(200, 150);
        rect->SetParent(&root);
        // The rectangle covers x 60 to 120 and y 40 to 80 of the 200 x 150 area. The empty margin
        // of at least 40 pixels on each side gives shadows, glows and reflections room to show
        // outside the shape.
        rect->SetBounds(60, 40, 60, 40);
        rect->Fill()->SetKind(TBrushKind::Solid);
        rect->Fill()->SetColor(0xFF0000FF);
        rect->Stroke()->SetKind(TBrushKind::None);
    }
    template <class T = TEffect>
    T *Add(const char *ClassName)
    {
        // The layout owns the effect while the rectangle is its parent, so the effect works on the
        // rectangle. The class name must be registered and must fit T, because the cast result is
        // used at once.
        auto *effect = qobject_cast<T *>(CreateComponent(QString::fromLatin1(ClassName), &root));
        effect->SetParent(rect);
        return effect;
    }
    // The cast is resolved at run time from the plain QObject, so the same helper serves a freshly
    // created effect and a component read back from text.
    static TXEffectSwitch *Switch(QObject *Effect) { return dynamic_cast<TXEffectSwitch *>(Effect); }
    QImage Render() { return RenderControl(&root); }
};

TEST_F(EffectFixture, EachEffectChangesThePictureOnlyWhileItsValueIsTrue)
{
    const QImage plain = Render();
    for (const char *name : kEffects) {
        SCOPED_TRACE(name);
        TEffect *effect = Add(name);
        // Value is set explicitly because the classes differ in what they start with: a shadow is
        // created on, a glow off.
        Switch(effect)->SetValue(true);
        EXPECT_GT(DifferingPixels(plain, Render()), 100);
        Switch(effect)->SetValue(false);
        EXPECT_FALSE(effect->Enabled());
        EXPECT_EQ(DifferingPixels(plain, Render()), 0);
        // Deleting the effect lets the next class be compared with the same plain picture, without
        // a second effect on the rectangle.
        delete effect;
    }
}

TEST_F(EffectFixture, ValueAfterConstructionAndPlacementAndDesignAnswers)
{
    using P = TPelmarkType;
    // The column created is Value straight after construction, and placed is Value after
    // IDDoAfterNew. Reflection, glow and inner glow turn on when placed, blur stays off, and
    // shadow and bevel are on from the start.
    const struct {
        const char *cls;
        bool created, placed;
    } cases[] = {
        {"TXShadowEffect", true, true},    {"TXReflectionEffect", false, true}, {"TXGlowEffect", false, true},
        {"TXInnerGlowEffect", false, true}, {"TXBlurEffect", false, false},     {"TXBevelEffect", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cls);
        TEffect *effect = Add(c.cls);
        TXEffectSwitch *s = Switch(effect);
        // Value and the effect's switch agree from the start.
        EXPECT_EQ(s->Value(), c.created);
        EXPECT_EQ(effect->Enabled(), c.created);
        EXPECT_EQ(effect->Trigger(), QStringLiteral("IsVisible=true"));
        s->IDDoAfterNew();
        EXPECT_EQ(s->Value(), c.placed);
        EXPECT_EQ(effect->Enabled(), c.placed);

        // A placed effect saved and read back is the same.
        effect->SetName(QStringLiteral("Effect1"));
        // The round trip must carry the placed state, not the constructor's. A glow is created
        // with false and placed with true, so a Value missing from the text would come back as
        // false and fail here.
        std::unique_ptr<TComponent> copy(ComponentFromText(ComponentToText(effect)));
        EXPECT_EQ(Switch(copy.get())->Value(), c.placed);
        EXPECT_EQ(qobject_cast<TEffect *>(copy.get())->Enabled(), c.placed);

        EXPECT_EQ(s->IDGetFastPropertyes()->ToStringList(), QStringList{QStringLiteral("Value")});
        EXPECT_EQ(s->IDGetClassType(), TXClassTypes{TXClassType::ctAnimation});
        EXPECT_EQ(s->IDGetDesignType(),
                  (TPelmarkTypes{P::dtDontResize, P::dtDontRotate, P::dtDontVisible, P::dtValueIn}));
        EXPECT_EQ(s->IDGetMaxCountInParent(), 1);
        delete effect;
    }
}

TEST_F(EffectFixture, ValueLinksSwitchItAndReadItAsABoolean)
{
    auto *glow = Add<TXGlowEffect>("TXGlowEffect");
    glow->SetValue(true);
    auto *source = new TXValue(&root);
    auto *in = new TXLinkToValue(&root);
    // A link is a child of the object it reads from, and ToObject is where it writes. The chain is
    // therefore source, in, glow, out, sink.
    in->SetParent(source);
    in->SetToObject(glow);
    auto *sink = new TXValue(&root);
    auto *out = new TXLinkToValue(&root);
    out->SetParent(glow);
    out->SetToObject(sink);

    source->SetValue(QStringLiteral("False"));
    in->IRRunLinkToValue(source);
    EXPECT_FALSE(glow->Value());
    EXPECT_FALSE(glow->Enabled());
    out->IRRunLinkToValue(glow);
    EXPECT_EQ(sink->Value(), QVariant(false));

    source->SetValue(1);
    in->IRRunLinkToValue(source);
    EXPECT_TRUE(glow->Value());
    // Text that is no Boolean reaches the link's caller and changes nothing.
    source->SetValue(QStringLiteral("maybe"));
    // The glow is true from the number 1 just before, so the check after the throw shows that a
    // failed conversion leaves both the old value and the effect's use of it in place.
    EXPECT_THROW(in->IRRunLinkToValue(source), EVariantError);
    EXPECT_TRUE(glow->Value());
}

TEST_F(EffectFixture, SetOnAndSetOffArePublishedMethods)
{
    auto *shadow = Add<TXShadowEffect>("TXShadowEffect");
    InvokePublishedMethod(shadow, QStringLiteral("SetOff"));
    EXPECT_FALSE(shadow->Enabled());
    // The lower-case first letter is deliberate: published methods are found whatever the case of
    // their name. SetOff runs first because a shadow starts switched on.
    InvokePublishedMethod(shadow, QStringLiteral("setOn"));
    EXPECT_TRUE(shadow->Enabled());
    EXPECT_TRUE(shadow->Value());
}

TEST_F(EffectFixture, AGlowTriggeredByTheMouseShowsWhileHovered)
{
    const QImage plain = Render();
    auto *glow = Add<TXGlowEffect>("TXGlowEffect");
    glow->SetValue(false);
    glow->SetTrigger(QStringLiteral("IsMouseOver=true"));
    EXPECT_EQ(DifferingPixels(plain, Render()), 0);
    // The point (90, 60) is the centre of the rectangle, and (5, 5) further down lies in the
    // layout but outside the rectangle.
    root.InputRouter()->MouseMove({90, 60});
    ASSERT_TRUE(rect->IsMouseOver());
    EXPECT_GT(DifferingPixels(plain, Render()), 100);
    EXPECT_FALSE(glow->Value()) << "the trigger leaves Value alone";
    root.InputRouter()->MouseMove({5, 5});
    EXPECT_EQ(DifferingPixels(plain, Render()), 0);
}

TEST_F(EffectFixture, TheTriggerButtonOffersTheClassChoices)
{
    QString caption;
    QStringList rows;
    std::optional<QString> answer;
    auto services = std::make_unique<TFakeDesignerServices>();
    // The fake picker records what it was asked and returns whatever answer holds at the time of
    // the click, since the lambda captures by reference. Changing answer between clicks is enough
    // to play a choice or a cancel.
    services->SelectInLists.Answer = [&](const TSelectInListRequest &Request) {
        caption = Request.Caption;
        rows.clear();
        for (const TSelectInListItem &Item : Request.Items)
            rows.append(Item.Value);
        return answer;
    };
    auto *reflection = Add<TXReflectionEffect>("TXReflectionEffect");
    answer = QStringLiteral("IsMouseOver=True");
    EXPECT_TRUE(reflection->IDClickPropertyButton(QStringLiteral("Trigger")));
    EXPECT_EQ(caption, QStringLiteral(" Select: SelectInListForm.Trigger"));
    // The spelling of the rows belongs to the class: reflection offers True and False with
    // capitals, the glow below uses lower case and adds focus and selection. The chosen row
    // becomes the trigger text unchanged.
    EXPECT_EQ(rows, (QStringList{"IsVisible=False", "IsVisible=True", "IsMouseOver=True", "IsMouseOver=False"}));
    EXPECT_EQ(reflection->Trigger(), QStringLiteral("IsMouseOver=True"));

    auto *glow = Add<TXGlowEffect>("TXGlowEffect");
    answer = std::nullopt; // cancelled
    EXPECT_TRUE(glow->IDClickPropertyButton(QStringLiteral("Trigger")));
    EXPECT_EQ(rows, (QStringList{"IsVisible=false", "IsVisible=true", "IsMouseOver=true", "IsMouseOver=false",
                                 "IsFocused=false", "IsFocused=true", "IsSelected=true", "IsSelected=false"}));
    EXPECT_EQ(glow->Trigger(), QStringLiteral("IsVisible=true"));

    // Any other row is the designer's to handle.
    rows.clear();
    // The rows were cleared just before, so an empty list shows that the picker was not opened at
    // all.
    EXPECT_FALSE(glow->IDClickPropertyButton(QStringLiteral("Softness")));
    EXPECT_TRUE(rows.isEmpty());

    // Without the designer's services (the runner) the button does nothing.
    services.reset();
    EXPECT_TRUE(glow->IDClickPropertyButton(QStringLiteral("Trigger")));
    EXPECT_EQ(glow->Trigger(), QStringLiteral("IsVisible=true"));
}

} // namespace
