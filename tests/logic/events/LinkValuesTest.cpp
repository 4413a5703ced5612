// Value links in running projects: plain links copy link values in the directions they carry,
// extended links re-evaluate when a source changes (through a link list or the observer timer),
// and a second run of the same objects runs every link once per change.
#include "../LogicFixtures.h"
#include "EventFixtures.h"
#include "LangLinkValues.h"
#include "Timer.h"
#include "XScheme.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class LinkValues : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterEventFixtures(); }
};

QString ValueText(const QString &Name, const QStringList &Lines = {})
{
    return ObjectText(Name, QStringLiteral("TLinkedValue"), Lines);
}

// Link1 between Left.Value and Right.Value, written before the objects it joins.
QString PlainLinkProject(const QString &Direction, const QString &Right = QStringLiteral("TLinkedValue"))
{
    // The link comes first in the text, so when it is read the objects it refers to do not exist
    // yet. Its references have to be resolved later, and the tests built on this text cover that
    // order too.
    const QString link = ObjectText(
        QStringLiteral("Link1"), QStringLiteral("TXLangLinkValues"), {},
        PropRefText(QStringLiteral("RefA"), QStringLiteral("Left"), QStringLiteral("Value"))
            + ObjectText(QStringLiteral("Dir1"), QStringLiteral("TXLangLinkDir"),
                         {QStringLiteral("LinkDirection = ") + Direction})
            + PropRefText(QStringLiteral("RefB"), QStringLiteral("Right"), QStringLiteral("Value")));
    return SchemeText(link + ValueText(QStringLiteral("Left")) + ObjectText(QStringLiteral("Right"), Right, {}));
}

// Link1: Result <~ ( Expression ), or with a condition: Result <~ If ( Condition ) <~ ( Expression ).
QString ExtendedLink(const QString &Result, const QString &Expression, const QString &Condition = {},
                     const QStringList &Lines = {})
{
    // Splits at the first dot, so "Gauge1.Level" gives the object Gauge1 and the property Level.
    const int dot = Result.indexOf(QLatin1Char('.'));
    QString inner = PropRefText(QStringLiteral("Result1"), Result.left(dot), Result.mid(dot + 1),
                                QStringLiteral("[lbResultRef]"));
    // The condition and its arrow go between the result and the main bracket. The two brackets
    // both number their elements from 1, and the prefixes "_c" and "_m" keep the names apart, as
    // in Ref_c1 and Ref_m1.
    if (!Condition.isEmpty())
        inner += ObjectText(QStringLiteral("If1"), QStringLiteral("TXLangIFDir"), {})
            + BracketText(QStringLiteral("Cond1"), QStringLiteral("[lbCondBracked]"), Condition, QStringLiteral("_c"));
    inner += ObjectText(QStringLiteral("To1"), QStringLiteral("TXLangEqualLinkDir"), {})
        + BracketText(QStringLiteral("Main1"), QStringLiteral("[lbMainBracked]"), Expression, QStringLiteral("_m"));
    // The condition also decides the class: the plain extended link has no place for a condition
    // bracket.
    return ObjectText(QStringLiteral("Link1"),
                      Condition.isEmpty() ? QStringLiteral("TXLangLinkValuesEx") : QStringLiteral("TXLangLinkValuesIfEx"),
                      Lines, inner);
}

TEST_F(LinkValues, APlainLinkCopiesInEachDirectionItCarries)
{
    struct Case
    {
        const char *Direction;
        bool LeftToRight, RightToLeft;
    };
    // The two flags state which way values should travel, and every expectation below is derived
    // from them. Each case loads its own project, so no value carries over.
    for (const Case &c : {Case{"ldLeftRight", true, true}, Case{"ldRight", true, false}, Case{"ldLeft", false, true}}) {
        SCOPED_TRACE(c.Direction);
        TRunningProject run(PlainLinkProject(QString::fromLatin1(c.Direction)));
        auto *left = run.Get<TLinkedValue>(QStringLiteral("Left"));
        auto *right = run.Get<TLinkedValue>(QStringLiteral("Right"));
        // The object a link reads from is told what it is linked with.
        EXPECT_EQ(left->LinkedTo(), c.LeftToRight ? right : nullptr);
        // With ldRight just Left is read, so Right must not have been told of a partner; with
        // ldLeft it is the other way round.
        EXPECT_EQ(right->LinkedTo(), c.RightToLeft ? left : nullptr);

        // The setter runs the links itself, so the other side can be checked in the next line
        // without waiting.
        left->SetValue(5);
        // When nothing travels to the right, Right still holds the invalid QVariant it was created
        // with.
        EXPECT_EQ(right->Value(), c.LeftToRight ? QVariant(5) : QVariant());
        // A text after a number shows that the value crosses the link without being converted.
        // With ldRight it must not come back, so Left keeps 5.
        right->SetValue(QStringLiteral("nine"));
        EXPECT_EQ(left->Value(), c.RightToLeft ? QVariant(QStringLiteral("nine")) : QVariant(5));
        EXPECT_EQ(run.Errors(), QStringList());
    }
}

TEST_F(LinkValues, ALinkBeforeItsSourcesRunsOncePerChangeAlsoInASecondRun)
{
    TRunningProject run(PlainLinkProject(QStringLiteral("ldRight")));
    auto *left = run.Get<TLinkedValue>(QStringLiteral("Left"));
    auto *right = run.Get<TLinkedValue>(QStringLiteral("Right"));
    left->SetValue(1);
    EXPECT_EQ(right->LinkWrites(), 1);
    run.RunAgain();
    // The value has to differ from the 1 set before, because SetValue ignores an equal one and no
    // link would run.
    left->SetValue(2);
    // The count goes on from the first run: 1 + 1 = 2. If the second prepare had hooked the link
    // up again beside the old entry, this one change would have written twice and given 3.
    EXPECT_EQ(right->LinkWrites(), 2);
    EXPECT_EQ(right->Value(), QVariant(2));
}

TEST_F(LinkValues, ATargetWithoutTheDesignInterfaceIsReportedByClassName)
{
    TRunningProject run(PlainLinkProject(QStringLiteral("ldRight"), QStringLiteral("TRaisingTarget")));
    run.Get<TLinkedValue>(QStringLiteral("Left"))->SetValue(1);
    // The text after the link's name is the class, not the object's name Right. The object's Run
    // is not called either, or "target failed" would be in the list.
    EXPECT_EQ(run.Errors(), QStringList{QStringLiteral("Link1:TRaisingTarget")});
}

TEST_F(LinkValues, DirectionAndPickerFilterFollowTheKindsOfTheObjects)
{
    TControl root;
    auto *link = new TXLangLinkValues(&root);
    link->SetParent(&root);
    // Creates the link's two references and the direction sign, so it has to come before they are
    // used below.
    link->IDDoAfterNew();
    auto *a = new TLinkedValue(&root);
    a->SetName(QStringLiteral("A"));
    auto *b = new TLinkedValue(&root);
    b->SetName(QStringLiteral("B"));
    link->FirstReferangeObject()->SetToObject(a);
    link->SecondReferanceObject()->SetToObject(b);
    // The test sets just the objects, yet the text already shows Value as the property on both
    // sides.
    EXPECT_EQ(link->MakeStringRecursive(), QStringLiteral("A . Value <-> B . Value"));

    struct Case
    {
        const char *KindA, *KindB, *Direction, *FilterForA;
    };
    // Each rule overrides the one before: O and O end as "from the right".
    for (const Case &c : {Case{"IO", "IO", " <-> ", ".IO.I.O."}, Case{"O", "IO", " -> ", ".IO.I.O."},
                          Case{"IO", "I", " -> ", ".O.IO."}, Case{"O", "O", " <- ", ".I.IO."},
                          Case{"I", "IO", " <- ", ".IO.I.O."}}) {
        SCOPED_TRACE(std::string(c.KindA) + "/" + c.KindB);
        // Set back for each case, because the rules change the direction only where a kind calls
        // for it. IO with IO has to leave the two-way sign as it was, and the result of the case
        // before would otherwise remain.
        link->LinkDirectionGlyph()->SetLinkDirection(TXLinkDirection::ldLeftRight);
        a->SetKind(QString::fromLatin1(c.KindA));
        b->SetKind(QString::fromLatin1(c.KindB));
        link->SetDirection();
        EXPECT_EQ(link->LinkDirectionGlyph()->GetPrefixString(), QString::fromLatin1(c.Direction));
        EXPECT_EQ(link->SetFilter(link->FirstReferangeObject()), QString::fromLatin1(c.FilterForA));
    }
    // With neither flag set on B no kind fits A, so the filter is empty.
    b->SetKind(QString());
    EXPECT_EQ(link->SetFilter(link->FirstReferangeObject()), QString());
}

TEST_F(LinkValues, AnExtendedLinkRunsWhenAValueSourceChanges)
{
    // The expression has two sources on purpose: Src1.Value is a link value and starts the link,
    // while Gauge2.Level is just read when the link runs.
    TRunningProject run(SchemeText(ExtendedLink(QStringLiteral("Gauge1.Level"),
                                                QStringLiteral("Ref:Src1.Value * 2 + Ref:Gauge2.Level"))
                                   + ObjectText(QStringLiteral("Gauge1"), QStringLiteral("TTestGauge"), {})
                                   + ObjectText(QStringLiteral("Gauge2"), QStringLiteral("TTestGauge"),
                                                {QStringLiteral("Level = 1")})
                                   + ValueText(QStringLiteral("Src1"))));
    auto *gauge1 = run.Get<TTestGauge>(QStringLiteral("Gauge1"));
    auto *gauge2 = run.Get<TTestGauge>(QStringLiteral("Gauge2"));
    run.Get<TLinkedValue>(QStringLiteral("Src1"))->SetValue(4);
    // From left to right: 4 * 2 = 8, then 8 + 1 = 9.
    EXPECT_DOUBLE_EQ(gauge1->Level(), 9.0);
    // A source that is neither "Value" nor observed does not start the link.
    gauge2->SetLevel(3);
    // Had the change of Gauge2 started the link, the level would now be 4 * 2 + 3 = 11.
    EXPECT_DOUBLE_EQ(gauge1->Level(), 9.0);
    EXPECT_EQ(run.Get<TXLangLinkValuesEx>(QStringLiteral("Link1"))->MakeStringRecursive(),
              QStringLiteral("Gauge1 . Level <~ ( Src1 . Value * 2 + Gauge2 . Level )"));
    EXPECT_EQ(run.Errors(), QStringList());
}

TEST_F(LinkValues, AnObservedSourceRerunsTheLinkWhenTheObserverTimerSeesAChange)
{
    // SchemeText has no parameter for scheme properties, so ObserverTime is inserted after the
    // Height line. If that line did not match exactly, the replacement would do nothing.
    const QString text = SchemeText(ExtendedLink(QStringLiteral("Gauge2.Level"), QStringLiteral("Ref:Gauge1.Level+O * 2"))
                                    + ObjectText(QStringLiteral("Gauge1"), QStringLiteral("TTestGauge"),
                                                 {QStringLiteral("Level = 3")})
                                    + ObjectText(QStringLiteral("Gauge2"), QStringLiteral("TTestGauge"), {}))
                             .replace(QStringLiteral("  Height = 300\n"), QStringLiteral("  Height = 300\n  ObserverTime = 10\n"));
    TRunningProject run(text);
    // Without a running timer the waits below could not succeed, so the test stops here.
    ASSERT_TRUE(run.Scheme()->ObserverTimer()->Enabled());
    auto *gauge1 = run.Get<TTestGauge>(QStringLiteral("Gauge1"));
    auto *gauge2 = run.Get<TTestGauge>(QStringLiteral("Gauge2"));
    // Only the timer runs the link here: Level is no link value.
    const auto waitFor = [&](double Expected) {
        // The level is returned even when the wait runs out, so a failing check shows the value
        // that was reached.
        WaitUntil([&] { return gauge2->Level() == Expected; });
        return gauge2->Level();
    };
    // The first result, 3 * 2 = 6, comes without the test changing Gauge1. The second wait then
    // needs a real change, 5 * 2 = 10.
    EXPECT_DOUBLE_EQ(waitFor(6), 6.0);
    gauge1->SetLevel(5);
    EXPECT_DOUBLE_EQ(waitFor(10), 10.0);
    EXPECT_EQ(run.Errors(), QStringList());
}

TEST_F(LinkValues, AConditionalLinkWritesOnlyWhileItsConditionHolds)
{
    TRunningProject run(SchemeText(ExtendedLink(QStringLiteral("Gauge1.Result"), QStringLiteral("Ref:Src1.Value"),
                                                QStringLiteral("Ref:Src1.Value startwith 'A'"))
                                   + ObjectText(QStringLiteral("Gauge1"), QStringLiteral("TTestGauge"), {})
                                   + ValueText(QStringLiteral("Src1"))));
    auto *gauge = run.Get<TTestGauge>(QStringLiteral("Gauge1"));
    auto *source = run.Get<TLinkedValue>(QStringLiteral("Src1"));
    // Abc starts with A and is written. Bcd does not, so the gauge keeps Abc instead of being
    // cleared. Axy is written again, which shows that a failed condition does not switch the link
    // off.
    for (const auto &[value, expected] : {std::pair{"Abc", "Abc"}, std::pair{"Bcd", "Abc"}, std::pair{"Axy", "Axy"}}) {
        source->SetValue(QString::fromLatin1(value));
        EXPECT_EQ(gauge->Result().toString(), QString::fromLatin1(expected)) << value;
    }
}

TEST_F(LinkValues, RunAsATaskReturnsBeforeTheResultIsWritten)
{
    // The expression holds constants alone, so no source can start this link and the test calls
    // Run itself.
    TRunningProject run(SchemeText(ExtendedLink(QStringLiteral("Gauge1.Level"), QStringLiteral("2 + 3 * 4"), {},
                                                {QStringLiteral("UseTask = True")})
                                   + ObjectText(QStringLiteral("Gauge1"), QStringLiteral("TTestGauge"), {})));
    auto *link = run.Get<TXLangLinkValuesEx>(QStringLiteral("Link1"));
    auto *gauge = run.Get<TTestGauge>(QStringLiteral("Gauge1"));
    link->Run();
    // The task's write waits for this thread to serve it.
    EXPECT_DOUBLE_EQ(gauge->Level(), 0.0);
    // Serves the waiting write while it waits, for at most 20 seconds. The result is (2 + 3) * 4 =
    // 20, as operators apply from left to right.
    ASSERT_TRUE(link->WaitForTask(20s));
    EXPECT_DOUBLE_EQ(gauge->Level(), 20.0);
    EXPECT_EQ(gauge->WriteThread(), std::this_thread::get_id());
}

} // namespace

namespace {

TEST_F(LinkValues, NewLinksGetTheirTemplates)
{
    TControl root;
    auto *plain = new TXLangLinkValues(&root);
    auto *extended = new TXLangLinkValuesEx(&root);
    auto *conditional = new TXLangLinkValuesIfEx(&root);
    // A question mark stands for a reference with no object yet. The conditional template already
    // contains a sample test, Start With "A", and a Just Number operator in its main bracket.
    const std::pair<TXLangBase *, QString> cases[] = {
        {plain, QStringLiteral("? <-> ?")},
        {extended, QStringLiteral("? <~ ( ? )")},
        {conditional, QStringLiteral("? If ( ? Start With \"A\" ) <~ ( Just Number ? )")},
    };
    for (const auto &[link, text] : cases) {
        // The parent is set before IDDoAfterNew, in the same order as in the test of the
        // directions above.
        link->SetParent(&root);
        link->IDDoAfterNew();
        // Runs of spaces are reduced to one before comparing, so the check covers the elements and
        // their order, not the exact spacing.
        EXPECT_EQ(link->MakeStringRecursive().simplified().toStdString(), text.toStdString());
        EXPECT_FALSE(link->RunVisible());
    }
    // The brackets carry the roles the evaluation and the source hook-up look for.
    const QList<TXLangBracket *> brackets = ChildrenOf<TXLangBracket>(conditional);
    // The checks below index the list, so it must hold exactly two brackets: the condition first,
    // then the main one.
    ASSERT_EQ(brackets.size(), 2);
    EXPECT_TRUE(brackets[0]->HasRole(TXLangBaseType::lbCondBracked));
    EXPECT_TRUE(brackets[1]->HasRole(TXLangBaseType::lbMainBracked));
    // The first reference is the one the result is written to, so it has to carry the result role.
    EXPECT_TRUE(ChildrenOf<TXLangPropRef>(conditional).first()->HasRole(TXLangBaseType::lbResultRef));
}

} // namespace
