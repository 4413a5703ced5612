// The scope in project texts (its range, axes and tags survive a save and a reload) and in the
// designer (registrations, the wizard button that adds tags, the inspector lists).
#include "CoreRegistries.h"
#include "DesignerMode.h"
#include "Effects.h"
#include "Form.h"
#include "HmiTestSupport.h"
#include "GlyphBase.h"
#include "LogChannel.h"
#include "ObjectText.h"
#include "Strings.h"
#include "XScene.h"
#include "XScheme.h"
#include "XScope.h"
#include "XScopeTag.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds scopes in code or from project text, sends them through the text writer and reader, and
// checks the state that comes out. Reload writes a component as text, parses that into a new
// object and hands it to the caller only when it has the asked class; otherwise the object is
// freed and the result is empty. The designer tests keep a TDesignerMode alive while the scope is
// built, because the wizard button exists only then, and the last test builds a scope without one.
// The wizard test is one long sequence on the same scheme, scope and tags, so its later checks
// depend on the earlier clicks.
template <class T>
std::unique_ptr<T> Reload(TComponent *Source)
{
    QString error;
    std::unique_ptr<TComponent> copy(DfmTextToObject(ObjectToDfmText(Source), error));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    auto *typed = qobject_cast<T *>(copy.get());
    if (typed)
        copy.release();
    return std::unique_ptr<T>(typed);
}

TEST(ScopeDesign, ARangeBelowZeroTheAxesAndTheTagsSurviveSaveAndReload)
{
    TXScope scope;
    scope.SetName(QStringLiteral("Scope1"));
    // The defaults are 0 and 100, so setting the minimum first keeps min below max at each step:
    // -50 to 100, then -50 to -10. The maximum first would pass through 0 to -10.
    scope.SetMinValue(-50);
    scope.SetMaxValue(-10);
    scope.SetDirection(TScopeScrollDirection::sdRightToLeft);
    scope.SetFrequency(7);
    scope.SetAnimateGrid(false);
    scope.SetChnShadowLine(true);
    scope.SetChnShadowLineColor(0xFF102030);
    scope.YAxis()->SetPosition(TYAxisPosition::ypRight);
    scope.YAxis()->SetFormatType(TFormatType::ftFloat);
    scope.YAxis()->SetDivisions(4);
    scope.YAxis()->SetShowSubDivisionText(true);
    scope.YAxis()->DivisionFont()->SetSize(15);
    scope.XAxis()->SetVisible(false);
    scope.XAxis()->SetDivisionSize(9);
    auto *tag = new TXScopeTag(&scope);
    tag->SetName(QStringLiteral("ScopeTag1"));
    tag->SetParent(&scope);
    tag->SetColor(0xFF0000FF);
    tag->SetLineStyle(TChanelLineStyle::gsBar);
    tag->SetChannelVisible(false);
    tag->SetShowLastValue(true);
    tag->SetValueFormat(QStringLiteral("0.00"));

    const std::unique_ptr<TXScope> copy = Reload<TXScope>(&scope);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->MinValue(), -50);
    EXPECT_EQ(copy->MaxValue(), -10);
    EXPECT_EQ(copy->Direction(), TScopeScrollDirection::sdRightToLeft);
    EXPECT_EQ(copy->Frequency(), 7);
    EXPECT_FALSE(copy->AnimateGrid());
    EXPECT_TRUE(copy->ChnShadowLine());
    EXPECT_EQ(copy->ChnShadowLineColor(), 0xFF102030u);
    EXPECT_EQ(copy->YAxis()->Position(), TYAxisPosition::ypRight);
    EXPECT_EQ(copy->YAxis()->FormatType(), TFormatType::ftFloat);
    EXPECT_EQ(copy->YAxis()->Divisions(), 4);
    EXPECT_TRUE(copy->YAxis()->ShowSubDivisionText());
    EXPECT_EQ(copy->YAxis()->DivisionFont()->Size(), 15);
    // A new axis's 10 and 7 are never written, so they come back.
    EXPECT_EQ(copy->YAxis()->DivisionSize(), 10);
    EXPECT_EQ(copy->YAxis()->SubDivisionSize(), 7);
    EXPECT_FALSE(copy->XAxis()->Visible());
    EXPECT_EQ(copy->XAxis()->DivisionSize(), 9);
    // Activate was not set on the source, so reading the text must leave the copy idle, with no
    // receiving thread.
    EXPECT_FALSE(copy->Activate());
    EXPECT_EQ(copy->ReciveThread(), nullptr);

    // The lookup by name shows that the tag was read back as a component of the copy; the parent
    // is compared separately, since a name says nothing about its place in the tree.
    auto *tagCopy = qobject_cast<TXScopeTag *>(copy->FindComponent(QStringLiteral("ScopeTag1")));
    ASSERT_TRUE(tagCopy);
    EXPECT_EQ(tagCopy->Parent(), copy.get());
    EXPECT_EQ(tagCopy->Color(), 0xFF0000FFu);
    EXPECT_EQ(tagCopy->LineStyle(), TChanelLineStyle::gsBar);
    EXPECT_FALSE(tagCopy->ChannelVisible());
    EXPECT_TRUE(tagCopy->Visible()); // the tag itself stays shown
    EXPECT_TRUE(tagCopy->ShowLastValue());
    EXPECT_EQ(tagCopy->ValueFormat(), QStringLiteral("0.00"));
    // A channel's value belongs to the run and must not reach the project text. Trimming removes
    // the indentation of the nested tag, and the pattern includes " =" so that the ValueFormat
    // line, which is written, does not match.
    for (const QString &line : ObjectToDfmText(copy.get()).split(QLatin1Char('\n')))
        EXPECT_FALSE(line.trimmed().startsWith(QStringLiteral("Value ="))) << line.toStdString();
}

TEST(ScopeDesign, ProjectTextsAreReadWithTheRangeTakenTogether)
{
    struct Case
    {
        const char *Lines;
        float Min, Max, DivisionSize;
    };
    // In the first row the maximum comes first, and -10 lies below the default minimum 0; checked
    // line by line it would be refused, but as a pair -50 < -10 holds. In rows two and three the
    // pairs 60, 50 and 100, 100 fail, so both defaults stay. These three rows write no
    // DivisionSize, hence the 10 of a new axis.
    const Case cases[] = {
        {"  MaxValue = -10\n  MinValue = -50\n", -50, -10, 10},
        {"  MaxValue = 50\n  MinValue = 60\n", 0, 100, 10},           // not min < max: kept
        {"  MaxValue = 100\n  MinValue = 100\n", 0, 100, 10},
        {"  YAxis.DivisionSize = 10\n  YAxis.SubDivisionSize = 7\n", 0, 100, 5}, // a written 10 clamps
    };
    for (const Case &c : cases) {
        QString error;
        // Each Lines text has to finish with a line break, or the closing "end" would run into the
        // last value.
        std::unique_ptr<TComponent> object(DfmTextToObject(
            QStringLiteral("object Scope1: TXScope\n") + QLatin1String(c.Lines) + QStringLiteral("end\n"), error));
        auto *scope = qobject_cast<TXScope *>(object.get());
        ASSERT_TRUE(scope) << c.Lines << error.toStdString();
        EXPECT_EQ(scope->MinValue(), c.Min) << c.Lines;
        EXPECT_EQ(scope->MaxValue(), c.Max) << c.Lines;
        EXPECT_EQ(scope->YAxis()->DivisionSize(), c.DivisionSize) << c.Lines;
    }

    // A stored Activate starts sampling once the whole text is read.
    QString error;
    // Delay stands after Activate here, so a start made as soon as Activate was read would come
    // before the delay of 20 was set.
    std::unique_ptr<TComponent> object(
        DfmTextToObject(QStringLiteral("object Scope1: TXScope\n  Activate = True\n  Delay = 20\nend\n"), error));
    auto *scope = qobject_cast<TXScope *>(object.get());
    ASSERT_TRUE(scope);
    EXPECT_TRUE(scope->Activate());
    EXPECT_NE(scope->ReciveThread(), nullptr);
    EXPECT_EQ(scope->Delay(), 20);
}

TEST(ScopeDesign, TheDesignerRegistersBothClassesAndTheWizardAddsTags)
{
    TDesignerMode designer;
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXScope")), QStringLiteral("Scope"));
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXScopeTag")), QStringLiteral("Scope Tag"));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXScope"), QStringLiteral("TXScopeTag")));
    EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TXGaugeC"), QStringLiteral("TXScopeTag")));
    EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TXScopeTag"), QStringLiteral("TXValue")));

    QStringList posted;
    const int listener = SubscribeLogMessages([&](QObject *, const QString &Text) { posted << Text; });
    int draw = 0;
    const int draws[] = {1, 3};
    // Fixed draws make the tag colours predictable. The array holds one entry per click, so a
    // further click needs a further entry.
    TXScope::SetWizardRandom([&](int Range) {
        EXPECT_EQ(Range, 10);
        return draws[draw++];
    });

    TXScheme scheme;
    auto *scope = new TXScope(&scheme);
    scope->SetName(QStringLiteral("Scope1"));
    scope->SetParent(&scheme);
    scope->IDDoAfterNew();
    EXPECT_EQ(scope->Stroke()->Thickness(), 2);

    TGlyphBase *button = scope->WizardButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->Width(), 16);
    EXPECT_EQ(button->ImageIndex(), 194);
    EXPECT_EQ(button->Position()->Point(), QPointF(2, 20));
    EXPECT_EQ(button->Hint(), QStringLiteral("Add Chanel Tag"));
    EXPECT_FALSE(button->Stored());
    EXPECT_FALSE(button->Stretch());
    TShadowEffect *shadow = nullptr;
    for (TFmxObject *child : button->ChildList())
        if (auto *effect = qobject_cast<TShadowEffect *>(child))
            shadow = effect;
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->Trigger(), QStringLiteral("IsMouseOver=True"));
    EXPECT_DOUBLE_EQ(shadow->Opacity(), 0.9);
    EXPECT_EQ(shadow->ShadowColor(), 0xFFFFFFFFu);

    button->Click();
    button->Click();
    QList<TXScopeTag *> tags;
    // The scope's children include more than tags, so the list is filtered by class; it keeps
    // child order, which makes tags[0] the first click's tag.
    for (TFmxObject *child : scope->ChildList())
        if (auto *tag = qobject_cast<TXScopeTag *>(child))
            tags << tag;
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags[0]->Name(), QStringLiteral("ScopeTag1"));
    EXPECT_EQ(tags[0]->Position()->Point(), QPointF(5, 50));
    EXPECT_EQ(tags[0]->Color(), 0xFF0000FFu);
    // The wizard gives the tag the scope's own owner, the scheme, while the scope is only its
    // parent.
    EXPECT_EQ(tags[0]->Owner(), &scheme);
    EXPECT_EQ(tags[1]->Name(), QStringLiteral("ScopeTag2"));
    // The second tag goes 16 below the first: 50 + 16 = 66.
    EXPECT_EQ(tags[1]->Position()->Point(), QPointF(5, 66));
    EXPECT_EQ(tags[1]->Color(), 0xFF008000u); // a draw of 3 keeps the tag's own colour
    // One message per click; count compares whole texts, so other messages do not matter.
    EXPECT_EQ(posted.count(QStringLiteral("ROI")), 2);
    // The replaced draw is static and refers to locals of this test, as does the listener, so both
    // are taken out before those locals go.
    TXScope::SetWizardRandom(nullptr);
    UnsubscribeLogMessages(listener);

    // The inspector lists: the halo pair shows only while the halo is on.
    TStringList *hidden = scope->IDGetInvisiblePePropertyes();
    // IndexOf gives a negative number for a missing entry, so 0 or more means the property is
    // hidden.
    EXPECT_GE(hidden->IndexOf(QStringLiteral("ChnShadowLineOffset")), 0);
    // The list is not fetched again afterwards, so the setter has to change the same list object
    // in place.
    scope->SetChnShadowLine(true);
    EXPECT_LT(hidden->IndexOf(QStringLiteral("ChnShadowLineOffset")), 0);
    EXPECT_LT(hidden->IndexOf(QStringLiteral("ChnShadowLineColor")), 0);
    EXPECT_EQ(scope->IDGetFastPropertyes()->Text(), QStringLiteral("ScopeStart\nDelay\nMaxValue\nMinValue\n"));
    EXPECT_EQ(tags[0]->IDGetFastPropertyes()->Text(), QStringLiteral("Value\nVisible\n"));
    EXPECT_EQ(tags[0]->IDGetDesignType(),
              (TPelmarkTypes{TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate, TPelmarkType::dtDontCopy,
                             TPelmarkType::dtDontReorder, TPelmarkType::dtValueIn}));

    // While designing, writes to a tag change nothing, and ScopeStart does not start sampling.
    tags[0]->SetState(TComponentStateFlag::csDesigning);
    // The designing flag must be set before this write; the value then stays at its initial 0.0.
    tags[0]->SetValue(5);
    EXPECT_EQ(tags[0]->Value(), QVariant(0.0));
    scope->SetState(TComponentStateFlag::csDesigning);
    scope->SetScopeStart(true);
    EXPECT_FALSE(scope->Activate());

    // The run hides the button; the runner has none.
    scope->IRAfterRun();
    // The button is hidden and not freed, so the pointer taken earlier still works.
    EXPECT_FALSE(button->Visible());
}

TEST(ScopeDesign, ItsDesignMenuOffersAnEventCommand)
{
    TDesignerMode designer;
    TForm window;
    window.SetClientWidth(600);
    window.SetClientHeight(400);
    new TXScene(&window);
    auto *scope = new TXScope(&window);
    scope->SetName(QStringLiteral("Scope1"));
    scope->SetParent(&window);
    scope->IDSetPopUp(10, 10);
    // The comparison is with the whole list, so a second offered class would fail it too.
    EXPECT_EQ(OfferedClasses(&window), QStringList{QStringLiteral("TXEventCommad")});
}

TEST(ScopeDesign, TheRunnerBuildsNoWizardButton)
{
    TXScope scope;
    EXPECT_EQ(scope.WizardButton(), nullptr);
    // Without the designer the list is still an object, but empty, where the designer run gives
    // four entries.
    EXPECT_EQ(scope.IDGetFastPropertyes()->Count(), 0);
}

} // namespace
