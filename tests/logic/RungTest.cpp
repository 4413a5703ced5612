// Equal and Method Call rungs in a block: results, error texts and the text form.
#include "LogicFixtures.h"
#include "ObjectLookup.h"
#include "ObjectText.h"
#include "Variants.h"
#include "XAlarm.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Scheme1 holds Gauge1 and Block1, as a designed scheme would.
class RungFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The scheme is the owner of the gauge and the block, so both raw pointers are valid as
        // long as it lives.
        scheme = std::make_unique<TControl>();
        scheme->SetName(QStringLiteral("Scheme1"));
        gauge = new TTestGauge(scheme.get());
        gauge->SetName(QStringLiteral("Gauge1"));
        gauge->SetParent(scheme.get());
        // This block records each error text it receives, which lets the tests check the errors
        // without an alarm.
        block = new TTestBlock(scheme.get());
        block->SetName(QStringLiteral("Block1"));
        block->SetParent(scheme.get());
    }

    // StartRun has to come first, since it initialises the references that the rungs read and
    // write through. Tests that use only counting rungs call Run on the block directly, because
    // those have nothing to initialise.
    void RunBlock()
    {
        StartRun(block);
        block->Run();
    }

    std::unique_ptr<TControl> scheme;
    TTestGauge *gauge = nullptr;
    TTestBlock *block = nullptr;
};

TEST_F(RungFixture, EqualRungWritesItsBracketThroughTheResultReference)
{
    // Operators work strictly from left to right, without precedence: 2 + 3 gives 5, and 5 * 4
    // gives the 20 expected below, not 14.
    AddEqualRung(block, 1, gauge, QStringLiteral("RotationAngle"), QStringLiteral("2 + 3 * 4"));
    // Reads what rung 1 has just written, 20 / 4 = 5, so it also depends on the rungs running in
    // their order.
    AddEqualRung(block, 2, gauge, QStringLiteral("vALUE"), QStringLiteral("Ref:Gauge1.RotationAngle / 4"));
    // An empty bracket is no error: it yields its initial result, the text "0", and the rung
    // writes that.
    AddEqualRung(block, 3, gauge, QStringLiteral("Result"), QString());
    RunBlock();
    EXPECT_DOUBLE_EQ(gauge->RotationAngle(), 20.0);
    EXPECT_DOUBLE_EQ(gauge->LinkValue().toDouble(), 5.0); // "Value" in any case is the link value
    EXPECT_EQ(gauge->Result(), QVariant(QStringLiteral("0")));
    EXPECT_TRUE(block->Errors().isEmpty()) << block->Errors().join(u'\n').toStdString();
    // Counts runs of the block, not rungs: three rungs ran in one pass.
    EXPECT_EQ(block->PassCounter(), 1);
}

TEST_F(RungFixture, FailingOperationIsReportedWithTheBracketAndTheRunGoesOn)
{
    AddEqualRung(block, 1, gauge, QStringLiteral("Level"), QStringLiteral("1"));
    TXLangRungEx *failing = AddEqualRung(block, 2, gauge, QStringLiteral("Result"), QStringLiteral("'abc' * 2"));
    AddEqualRung(block, 3, gauge, QStringLiteral("RotationAngle"), QStringLiteral("9"));
    auto *alarm = new TXAlarm(scheme.get());
    block->AlarmError = alarm;
    // Under a visible run the failing elements carry the marks and the hint checked below.
    block->SetRunVisible(true);
    RunBlock();
    ASSERT_EQ(block->Errors().size(), 1);
    // The text is put together as block, colon, rung/bracket, the expression with its values, and
    // the reason. The string constant appears without quotes here, unlike in the text form of a
    // rung.
    const QString expected = QStringLiteral("Block1:RungEx2/Bracket2  ( abc * 2 )  -> "
                                            "Could not convert variant of type (String) into type (Double)");
    EXPECT_EQ(block->Errors()[0], expected);
    EXPECT_EQ(alarm->Text(), expected);
    EXPECT_EQ(alarm->Count(), 1);
    auto *bracket = ChildrenOf<TXLangBracket>(failing).value(0);
    ASSERT_TRUE(bracket);
    // The bracket keeps the value it had before the failing operator, here its first operand. The
    // rung does not hold back the write after such an error, so "abc" also arrives in Result.
    EXPECT_EQ(bracket->ResultValue(), QVariant(QStringLiteral("abc")));
    EXPECT_TRUE(bracket->Marks().Contains(TXLangMarkType::mtLangError));
    // mid(7) cuts off the seven characters of "Block1:"; the hint is the rest of the error text.
    EXPECT_EQ(bracket->Hint(), block->Errors()[0].mid(7));
    EXPECT_EQ(gauge->Result(), QVariant(QStringLiteral("abc")));
    EXPECT_DOUBLE_EQ(gauge->RotationAngle(), 9.0); // the next rung still ran
    EXPECT_TRUE(failing->Marks().Contains(TXLangMarkType::mtMarkRung));
}

TEST_F(RungFixture, FailingWriteNamesTheTargetProperty)
{
    // The bracket itself evaluates without error. The failure comes when the text is to become a
    // double, so the message names PropRef1 and not the bracket.
    AddEqualRung(block, 1, gauge, QStringLiteral("Level"), QStringLiteral("'high'"));
    RunBlock();
    ASSERT_EQ(block->Errors().size(), 1);
    EXPECT_TRUE(block->Errors()[0].startsWith(QStringLiteral("Block1:RungEx1/PropRef1   ( Gauge1.Level = high )  -> ")))
        << block->Errors()[0].toStdString();
}

TEST_F(RungFixture, HexadecimalConstantThatIsNoNumberEscapesToTheCaller)
{
    // Z is no hexadecimal digit. Unlike the failing operator in 'abc' * 2, which is reported while
    // the run goes on, this constant ends the whole run with an exception.
    AddEqualRung(block, 1, gauge, QStringLiteral("Level"), QStringLiteral("0xZZ"));
    StartRun(block);
    EXPECT_THROW(block->Run(), EConvertError);
    EXPECT_EQ(block->PassCounter(), 0); // an aborted run is not counted
}

TEST_F(RungFixture, ConditionBracketStopsTheWrite)
{
    for (bool condition : {false, true}) {
        // An invalid variant as the starting point lets isValid tell afterwards whether the rung
        // wrote anything. With 2 < 1 it must stay invalid, with 2 > 1 the 7 arrives.
        gauge->SetResult(QVariant());
        TXLangRungEx *rung = AddEqualRung(block, condition ? 2 : 1, gauge, QStringLiteral("Result"), QStringLiteral("7"));
        auto *cond = new TXLangBracket(scheme.get());
        // This type makes the bracket a condition for the rung instead of a value to be written.
        cond->SetLangBaseTypes({TXLangBaseType::lbCondBracked});
        cond->SetParent(rung);
        // Sorts the children by X before SetIndex places the condition; sorting afterwards could
        // move it again.
        rung->ReOrderControlsByPosition(rung, QStringLiteral("X"));
        cond->SetIndex(1); // before the main bracket
        FillBracket(cond, condition ? QStringLiteral("2 > 1") : QStringLiteral("2 < 1"));
        // The rung is started and run on its own here, so the block's loop plays no part.
        StartRun(rung);
        rung->Run();
        EXPECT_EQ(gauge->Result().isValid(), condition) << condition;
        delete rung;
    }
}

TEST_F(RungFixture, MethodCallRungWritesTheFunctionResult)
{
    // Each text becomes one argument bracket, evaluated before the call: 2 and 1 + 2 = 3, so Add
    // returns 5.
    AddMethodRung(block, 1, gauge, QStringLiteral("Result"), gauge, QStringLiteral("Add"),
                  {QStringLiteral("2"), QStringLiteral("1 + 2")});
    // Ping returns nothing, so the rung gets no target, and the counter of the gauge is the only
    // trace of the call.
    AddMethodRung(block, 2, nullptr, {}, gauge, QStringLiteral("Ping"), {});
    RunBlock();
    EXPECT_DOUBLE_EQ(gauge->Result().toDouble(), 5.0);
    EXPECT_EQ(gauge->Pings(), 1);
    EXPECT_TRUE(block->Errors().isEmpty()) << block->Errors().join(u'\n').toStdString();
}

TEST_F(RungFixture, MethodCallFailuresKeepThePreviousResult)
{
    // Three arguments for the two parameters of Add: the count is checked and the call is refused.
    AddMethodRung(block, 1, gauge, QStringLiteral("Result"), gauge, QStringLiteral("Add"),
                  {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    // Method names are matched with their case, so "add" does not find Add, whereas the property
    // name "Value" is accepted in any case.
    AddMethodRung(block, 2, gauge, QStringLiteral("Level"), gauge, QStringLiteral("add"),
                  {QStringLiteral("2"), QStringLiteral("3")});
    // Count and name are right here, but 'x' cannot become the double that the parameter needs.
    AddMethodRung(block, 3, gauge, QStringLiteral("RotationAngle"), gauge, QStringLiteral("Add"),
                  {QStringLiteral("'x'"), QStringLiteral("3")});
    RunBlock();
    const QStringList errors = block->Errors();
    ASSERT_EQ(errors.size(), 3);
    EXPECT_EQ(errors[0], QStringLiteral("Block1:RungMet1/MetRef1 -> Add Parameters Count Different"));
    EXPECT_EQ(errors[1], QStringLiteral("Block1:RungMet2/MetRef2 -> \"add\" Method Not Defined "));
    EXPECT_TRUE(errors[2].startsWith(QStringLiteral("Block1:RungMet3/MetRef3 -> "))) << errors[2].toStdString();
    // The previous result ("0" after construction) is written all the same.
    EXPECT_EQ(gauge->Result(), QVariant(QStringLiteral("0")));
    // The written "0" converts to 0, so this write adds no fourth error.
    EXPECT_DOUBLE_EQ(gauge->Level(), 0.0);
}

TEST_F(RungFixture, MethodCallRungMatchesItsPartsToTheMethod)
{
    TXLangRungMet *rung = AddMethodRung(block, 1, nullptr, {}, gauge, QStringLiteral("Add"), {});
    TXLangMetRef *method = rung->MethReferance();
    ASSERT_TRUE(method);
    rung->BuildMethod(method); // a function: result reference and "=" glyph in front
    ASSERT_TRUE(rung->ResultPropRef() && rung->EqualDir());
    EXPECT_EQ(rung->ResultPropRef()->Index(), 0);
    // BuildMethod looks after the rung's own parts, the result reference and the "=" glyph; the
    // argument brackets below the method reference are matched only by this separate call.
    method->MatchParamBrackets();
    EXPECT_EQ(ChildrenOf<TXLangBracket>(method).size(), 2);
    // The new parts are still empty: a reference without an object and a bracket without operands
    // both show a question mark.
    EXPECT_EQ(rung->MakeStringRecursive(), QStringLiteral("? = Gauge1.Add( ? )( ? )"));
    method->SetMethodName(QStringLiteral("Ping"));
    rung->BuildMethod(method); // a procedure: both go
    EXPECT_FALSE(rung->ResultPropRef());
    EXPECT_FALSE(rung->EqualDir());
    // Ping has no parameters, so the two brackets made for Add are removed.
    method->MatchParamBrackets();
    EXPECT_TRUE(ChildrenOf<TXLangBracket>(method).isEmpty());
}

TEST_F(RungFixture, TextFormOfAnEqualRung)
{
    TXLangRungEx *rung = AddEqualRung(block, 1, gauge, QStringLiteral("RotationAngle"), QStringLiteral("2 + 3 * 4"));
    EXPECT_EQ(rung->MakeStringRecursive(), QStringLiteral("Gauge1 . RotationAngle = ( 2 + 3 * 4 )"));
    // In the text form a string constant gets double quotes and a nested bracket its own pair of
    // parentheses.
    TXLangRungEx *text = AddEqualRung(block, 2, gauge, QStringLiteral("Result"), QStringLiteral("'abc' + ( 1 )"));
    EXPECT_EQ(text->MakeStringRecursive(), QStringLiteral("Gauge1 . Result = ( \"abc\" + ( 1 ) )"));
}

TEST_F(RungFixture, ProgramSurvivesTheObjectText)
{
    AddEqualRung(block, 1, gauge, QStringLiteral("RotationAngle"), QStringLiteral("2 + 3 * 4"));
    AddMethodRung(block, 2, gauge, QStringLiteral("Result"), gauge, QStringLiteral("Add"),
                  {QStringLiteral("2"), QStringLiteral("3")});
    // The recursive text covers operators, constants, references and their order, so one
    // comparison at the end checks the whole program.
    const QString before = block->MakeStringRecursive();
    const QString text = ObjectToDfmText(scheme.get());
    EXPECT_TRUE(text.contains(QStringLiteral("MathOperation = moMul"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("LangBaseTypes = [lbMainBracked]"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("RunVisible")));

    QString error;
    // The copy is a separate tree with an owner of its own; on failure the pointer is null and
    // error holds the reason.
    std::unique_ptr<TComponent> copy(DfmTextToObject(text, error));
    ASSERT_TRUE(copy) << error.toStdString();
    auto *copyBlock = qobject_cast<TXLangBlockBase *>(
        FindByObjectNameInChilds(qobject_cast<TFmxObject *>(copy.get()), QStringLiteral("Block1")));
    ASSERT_TRUE(copyBlock);
    // Equality also requires that the references of the copy have found their objects again,
    // because an unresolved one would show "?" in place of Gauge1.
    EXPECT_EQ(copyBlock->MakeStringRecursive(), before);
}

TEST_F(RungFixture, RunLoopSkipsRemarksAndNonRungsAndStops)
{
    auto *first = new TCountRung(scheme.get());
    auto *remarked = new TCountRung(scheme.get());
    auto *stopper = new TCountRung(scheme.get());
    auto *last = new TCountRung(scheme.get());
    auto *glyph = new TXLangEqualDir(scheme.get());
    // The order of SetParent is the order of the loop. The glyph sits between two rungs to show
    // that an element which is no rung is passed over without ending the run.
    for (TXLangBase *e : QList<TXLangBase *>{first, glyph, remarked, stopper, last})
        e->SetParent(block);
    remarked->SetRemark(true);
    QList<TCountRung *> order;
    // The callbacks refer to the local list, so the block may only run while this test is active.
    for (TCountRung *r : {first, remarked, stopper, last})
        r->OnRun = [&order, r] { order.append(r); };
    stopper->OnRun = [&order, stopper, this] {
        order.append(stopper);
        // StopRun lets the current rung finish and keeps the loop from reaching the next one:
        // stopper is recorded, last is not.
        block->StopRun();
    };
    block->Run();
    EXPECT_EQ(order, (QList<TCountRung *>{first, stopper}));
    order.clear();
    // Without StopRun the loop reaches last, while the remarked rung is still skipped.
    stopper->OnRun = [&order, stopper] { order.append(stopper); };
    block->Run(); // a new run starts from the first rung again
    EXPECT_EQ(order, (QList<TCountRung *>{first, stopper, last}));
}

TEST_F(RungFixture, ExceptionOfARungLeavesTheLoop)
{
    auto *failing = new TCountRung(scheme.get());
    auto *after = new TCountRung(scheme.get());
    failing->SetParent(block);
    after->SetParent(block);
    failing->Raise = true;
    EXPECT_THROW(block->Run(), Exception);
    // The loop does not catch the exception, so the second rung never gets its turn.
    EXPECT_EQ(after->Runs, 0);
}

TEST_F(RungFixture, VisibleTrackWaitTimesOutIntoTheBlock)
{
    auto *rung = new TCountRung(scheme.get());
    rung->SetName(QStringLiteral("Step1"));
    rung->SetParent(block);
    rung->SetTrack(true);
    block->SetRunVisible(true);
    // The time-out is static and shared by all elements, so it is put back after the run for the
    // tests that follow.
    const quint32 previous = TXLangBase::FTrackTimeOut;
    // With 0 ms the wait expires at once and nobody has to call TrackNext.
    TXLangBase::FTrackTimeOut = 0;
    block->Run();
    TXLangBase::FTrackTimeOut = previous;
    ASSERT_EQ(block->Errors().size(), 1);
    // An expired wait is an ordinary error text sent to the block, not an exception, and Run
    // returns normally.
    EXPECT_EQ(block->Errors()[0], QStringLiteral("Block1:Step1 Track Time Out  0 ms."));
    EXPECT_FALSE(rung->Marks().Contains(TXLangMarkType::mtTrackRung));
    EXPECT_TRUE(TXLangBase::TrackWaitFlag);
}

TEST_F(RungFixture, HiddenTrackWaitLastsUntilTrackNext)
{
    auto *rung = new TCountRung(scheme.get());
    auto *next = new TCountRung(scheme.get());
    rung->SetParent(block);
    next->SetParent(block);
    rung->SetTrack(true);
    // The flag is static as well, so an earlier test may have left it in another state.
    TXLangBase::TrackWaitFlag = true;
    // Released from the UI's message processing, as a button would.
    QMetaObject::invokeMethod(block, [this] { block->TrackNext(); }, Qt::QueuedConnection);
    // Does not return before TrackNext, so the call had to be queued beforehand. The wait must
    // process events on this thread, or the queued call would never be delivered.
    block->Run();
    EXPECT_EQ(next->Runs, 1);
    EXPECT_TRUE(block->Errors().isEmpty());
}

TEST(LangLayout, ReOrderByPosition)
{
    TXLangBracket bracket;
    // Without alignment the X positions set by hand are kept and are not replaced by a layout.
    bracket.SetAlign(TAlignLayout::None);
    QList<TXLangConstant *> items;
    for (int i = 0; i < 4; ++i) {
        auto *c = new TXLangConstant(&bracket);
        c->SetAlign(TAlignLayout::None);
        c->SetConstantValue(QString::number(i));
        // Gives 100, 90, 80 and 70 for the items 0 to 3, while their order as children is 0123.
        c->Position()->SetX(100 - 10 * i); // reverse order
        c->SetParent(&bracket);
        items.append(c);
    }
    items[1]->Position()->SetX(items[2]->Position()->X()); // equal X keeps the order
    // The lower-case letter sorts nothing, so the axis name has to be written exactly as "X".
    TXLangBase::ReOrderControlsByPosition(&bracket, QStringLiteral("x"));
    EXPECT_EQ(bracket.MakeStringRecursive(), QStringLiteral("( 0123 )"));
    TXLangBase::ReOrderControlsByPosition(&bracket, QStringLiteral("X"));
    // The positions are now 100, 80, 80 and 70. In ascending order that is item 3, then 1 and 2 in
    // their old order, then 0.
    EXPECT_EQ(bracket.MakeStringRecursive(), QStringLiteral("( 3120 )"));
}

TEST(LangLayout, EmptyContainerSizes)
{
    TTestBlock block;
    block.Padding()->SetBottom(0);
    // This call sets only the height; the width follows from RecalcWidthBack. An empty block keeps
    // a minimum in both directions and does not shrink to zero.
    block.FormatRungsBack();
    EXPECT_DOUBLE_EQ(block.Height(), 14.0);
    block.RecalcWidthBack();
    EXPECT_DOUBLE_EQ(block.Width(), 140.0);
}

TEST(LangLayout, RungsStackInTheirBlock)
{
    TTestBlock block;
    auto *a = new TXLangRungEx(&block);
    auto *b = new TXLangRungEx(&block);
    a->SetParent(&block);
    b->SetParent(&block);
    block.FormatRungsBack();
    // The first rung starts at its own top margin, without the block's top padding, while the X
    // position below does include the left padding.
    EXPECT_DOUBLE_EQ(a->Position()->Y(), a->Margins()->Top());
    // Margins add up and do not overlap. If a were 20 high and all margins were 2, b would start
    // at 20 + 2 + 2 + 2 = 26.
    EXPECT_DOUBLE_EQ(b->Position()->Y(),
                     a->Height() + a->Margins()->Top() + a->Margins()->Bottom() + b->Margins()->Top());
    EXPECT_DOUBLE_EQ(a->Position()->X(), block.Padding()->Left() + a->Margins()->Left());
    EXPECT_GE(block.Height(), b->Position()->Y() + b->Height());
}

} // namespace
