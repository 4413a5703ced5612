// If, Loop and sub blocks in programs read from object text, as a project file holds them.
#include "Dispatcher.h"
#include "GlyphBase.h"
#include "LangBranchBlocks.h"
#include "LangControlRungs.h"
#include "LangRungBlock.h"
#include "LangRungSubBlock.h"
#include "LogicFixtures.h"
#include "ObjectLookup.h"
#include "ObjectText.h"
#include "Render.h"
#include "ThreadPool.h"
#include "XAlarm.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace std::chrono_literals;

// The object text of a bracket holding Tokens, separated by blanks: numbers, 'text', True and
// False, 0x.. hexadecimal, Ref:Object.Property, and the operators + - * / < > = <>.
QString BracketText(const QString &Tokens, const QString &Roles = QStringLiteral("lbMainBracked"))
{
    // A token is matched as a whole: "-" is an operator, while "-3" is not in the table and
    // becomes a number constant further down.
    static const QHash<QString, QString> operators{{"+", "moPlus"}, {"-", "moMinus"},   {"*", "moMul"},
                                                    {"/", "moDiv"},  {"<", "moLess"},    {">", "moGreater"},
                                                    {"=", "moEqual"}, {"<>", "moDifferent"}};
    // With empty Tokens the loop adds nothing and the bracket is written without elements; the If
    // test uses this as a condition that does not read True. Roles goes into LangBaseTypes, where
    // the default marks the bracket as the main one of its rung.
    QString text = QStringLiteral("object TXLangBracket\nLangBaseTypes = [%1]\n").arg(Roles);
    for (const QString &token : Tokens.split(u' ', Qt::SkipEmptyParts)) {
        if (operators.contains(token)) {
            text += QStringLiteral("object TXLangOperator\nMathOperation = %1\nend\n").arg(operators.value(token));
        } else if (token.startsWith(QLatin1String("Ref:"))) {
            // "Ref:Gauge1.Level" loses its four-character prefix and splits into Gauge1 and Level.
            // value() gives an empty string for a part that is missing, where an index would run
            // out of range.
            const QStringList path = token.mid(4).split(u'.');
            text += QStringLiteral("object TXLangPropRef\nToObject = %1\nPropertyName = '%2'\nend\n")
                        .arg(path.value(0), path.value(1));
        } else {
            // The type comes from the look of the token alone, and the quote is asked for first,
            // so 'True' is a string while True is a boolean. "0xZZ" counts as hexadecimal because
            // of its prefix; the failing branch test needs exactly that.
            const bool isText = token.startsWith(u'\'');
            const bool isBool = token == QLatin1String("True") || token == QLatin1String("False");
            const bool isHex = token.startsWith(QLatin1String("0x"));
            // A quoted token loses both quotes: 'then' has 6 characters, and mid(1, 4) leaves
            // then. Other tokens are written unchanged, with the 0x prefix kept. Since the tokens
            // were split at blanks, a quoted text cannot hold one.
            text += QStringLiteral("object TXLangConstant\nValueType = %1\nConstantValue = '%2'\nend\n")
                        .arg(isText ? "vString" : isBool ? "vBoolean" : isHex ? "vHexadecimal" : "vNumber",
                             isText ? token.mid(1, token.size() - 2) : token);
        }
    }
    return text + QStringLiteral("end\n");
}

// Target = ( Tokens ), with Target as "Object.Property".
QString EqualRung(const QString &Target, const QString &Tokens)
{
    // The target is written first and carries lbResultRef, which tells it apart from a reference
    // read inside the bracket. The sign and the bracket follow in the order they have in the rung.
    const QStringList path = Target.split(u'.');
    return QStringLiteral("object TXLangRungEx\n"
                          "object TXLangPropRef\nLangBaseTypes = [lbResultRef]\nToObject = %1\nPropertyName = '%2'\nend\n"
                          "object TXLangEqualDir\nend\n")
               .arg(path.value(0), path.value(1))
        + BracketText(Tokens) + QStringLiteral("end\n");
}

// A call of Object.Method without arguments.
QString CallRung(const QString &Object, const QString &Method)
{
    return QStringLiteral("object TXLangRungMet\nobject TXLangMetRef\nToObject = %1\nMethodName = '%2'\nend\nend\n")
        .arg(Object, Method);
}

// Else has three forms: std::nullopt writes no else block, an empty string writes an else block
// without rungs, and other text fills the block. The names If1, Then1 and Else1 are fixed so that
// tests can look them up, which works for one If per program.
QString IfRung(const QString &Condition, const QString &Then, const std::optional<QString> &Else)
{
    QString text = QStringLiteral("object If1: TXLangRungIF\n") + BracketText(Condition)
        + QStringLiteral("object Then1: TXLangThenBlock\n") + Then + QStringLiteral("end\n");
    if (Else)
        text += QStringLiteral("object Else1: TXLangElseBlock\n") + *Else + QStringLiteral("end\n");
    return text + QStringLiteral("end\n");
}

// The time limit of 3000 ms is written out because the time-out tests count passes against it. The
// rung is named Loop1 for lookup; its body is a then block without a name, and there is no else
// block.
QString LoopRung(const QString &Condition, const QString &Body)
{
    return QStringLiteral("object Loop1: TXLangRungLoop\nTimeOut = 3000\n") + BracketText(Condition)
        + QStringLiteral("object TXLangThenBlock\n") + Body + QStringLiteral("end\nend\n");
}

// A clock that moves on by Step at every reading: the loop sees time pass without waiting.
TXLangRungLoop::TClock SteppingClock(std::chrono::milliseconds Step)
{
    // The time point sits behind a shared pointer so that copies of the returned function go on
    // from the same time instead of each starting over. It begins at the clock's epoch, so with a
    // Step of 500 ms the first readings are 500, 1000 and 1500 ms.
    auto now = std::make_shared<std::chrono::steady_clock::time_point>();
    return [now, Step] { return *now += Step; };
}

// Scheme1 with Gauge1, Alarm1 and Block1 (whose error alarm is Alarm1) holding Rungs, read from
// text and started as a run starts them.
class ControlFlow : public ::testing::Test
{
protected:
    // May be called several times in one test: each call replaces the whole scheme, so levels,
    // results, pass counters and alarm text start afresh. RunVisible is written as the block's
    // property; the time-out test shows that it decides whether the error is displayed.
    void Load(const QString &Rungs, bool RunVisible = true)
    {
        const QString text = QStringLiteral("object Scheme1: TControl\n"
                                            "object Gauge1: TTestGauge\nend\n"
                                            "object Alarm1: TXAlarm\nend\n"
                                            "object Block1: TXLangRungBlock\n"
                                            "AlarmError = Alarm1\nRunVisible = %1\n")
                                 .arg(RunVisible ? "True" : "False")
            + Rungs + QStringLiteral("end\nend\n");
        QString error;
        scheme.reset(qobject_cast<TFmxObject *>(DfmTextToObject(text, error)));
        ASSERT_TRUE(scheme) << error.toStdString();
        // These pointers are borrowed from the scheme and die with it. They are looked up again on
        // each Load, and a pointer a test got from Find must likewise be fetched anew after
        // another Load.
        gauge = Find<TTestGauge>("Gauge1");
        alarm = Find<TXAlarm>("Alarm1");
        block = Find<TXLangRungBlock>("Block1");
        ASSERT_TRUE(gauge && alarm && block);
        // Starting comes last, when the whole tree has been read, so that references between
        // objects can be resolved whatever their order in the text.
        StartRun(scheme.get());
    }

    // Gives null when the object found under Name is not a T, so a test can assert on the result
    // before using it.
    template <class T>
    T *Find(const char *Name) const
    {
        return qobject_cast<T *>(FindByObjectNameInChilds(scheme.get(), QString::fromLatin1(Name)));
    }

    QString AlarmText() const { return alarm->Text(); }

    // Owns the whole tree; the three pointers below point into it.
    std::unique_ptr<TFmxObject> scheme;
    TTestGauge *gauge = nullptr;
    TXAlarm *alarm = nullptr;
    TXLangRungBlock *block = nullptr;
};

TEST_F(ControlFlow, IfTakesTheBranchItsConditionReads)
{
    struct TCase
    {
        const char *Condition;
        const char *Branch;
    };
    // Only the text "True" is true: the number 1 and the text "true" are not.
    const TCase cases[] = {{"2 > 1", "then"},      {"2 < 1", "else"},     {"1", "else"},
                           {"'True'", "then"},     {"'true'", "else"},    {"True", "then"},
                           {"Ref:Gauge1.Level = 0", "then"}, {"", "else"}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Condition);
        // Both branches write the same property, so Result tells which one ran. The fresh scheme
        // starts with Level at 0, which makes "Ref:Gauge1.Level = 0" true, and the rung after the
        // If then raises it to exactly 1.
        Load(IfRung(QString::fromLatin1(c.Condition), EqualRung("Gauge1.Result", "'then'"),
                    EqualRung("Gauge1.Result", "'else'"))
             + EqualRung("Gauge1.Level", "Ref:Gauge1.Level + 1"));
        block->Run();
        EXPECT_EQ(gauge->Result().toString(), QString::fromLatin1(c.Branch));
        EXPECT_DOUBLE_EQ(gauge->Level(), 1.0); // the rung after the If ran
        EXPECT_TRUE(AlarmText().isEmpty()) << AlarmText().toStdString();
        // The first letter of the expected branch, 't' or 'e', selects the counter that must be 1.
        // The other must stay 0, which shows that the branch not taken was not entered at all.
        EXPECT_EQ(Find<TXLangThenBlock>("Then1")->PassCounter(), c.Branch[0] == 't' ? 1 : 0);
        EXPECT_EQ(Find<TXLangElseBlock>("Else1")->PassCounter(), c.Branch[0] == 'e' ? 1 : 0);
    }
}

TEST_F(ControlFlow, IfWithoutElseBlockDoesNothingOnFalseAndOffersTheAddHandle)
{
    // The empty string still writes an else block, so the rung starts out complete and has no need
    // of a handle for adding one. The handle is expected only after the block is deleted.
    Load(IfRung("Ref:Gauge1.Level > 0", EqualRung("Gauge1.Result", "'then'"), QStringLiteral("")));
    auto *rung = Find<TXLangRungIF>("If1");
    ASSERT_TRUE(rung->ElseBlock());
    EXPECT_EQ(rung->GetAddPointHeight(), 0.0f);
    // Deleting the block directly must also take it out of the rung: ElseBlock() has to give null
    // afterwards and not a dangling pointer.
    delete rung->ElseBlock();
    EXPECT_FALSE(rung->ElseBlock());
    EXPECT_EQ(rung->GetAddPointHeight(), 10.0f); // 14 less the bottom padding
    block->Run();
    // Level is 0, so the condition is false, and with no else block nothing writes Result. An
    // invalid variant therefore means that no branch ran.
    EXPECT_FALSE(gauge->Result().isValid());
    // The same loaded rung is run again with a true condition, which shows that the missing else
    // block does not disturb the then branch.
    gauge->SetLevel(1);
    block->Run();
    EXPECT_EQ(gauge->Result().toString(), QStringLiteral("then"));
}

TEST_F(ControlFlow, LoopRunsWhileItsConditionReadsTrue)
{
    struct TCase
    {
        const char *Condition;
        double Level;
    };
    // Level starts at 0 and the body adds 1. In the first case the condition holds for 0 to 4,
    // which makes five passes and leaves 5. The number 1 is not the text "True", so the second
    // case makes no pass, just like the third, which is false from the start.
    const TCase cases[] = {{"Ref:Gauge1.Level < 5", 5}, {"1", 0}, {"Ref:Gauge1.Level < 0", 0}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Condition);
        Load(LoopRung(QString::fromLatin1(c.Condition), EqualRung("Gauge1.Level", "Ref:Gauge1.Level + 1"))
             + EqualRung("Gauge1.Result", "'after'"));
        // The condition is checked before the first pass, otherwise the last two cases would end
        // with Level at 1.
        block->Run();
        EXPECT_DOUBLE_EQ(gauge->Level(), c.Level);
        EXPECT_EQ(gauge->Result().toString(), QStringLiteral("after"));
        EXPECT_TRUE(AlarmText().isEmpty()) << AlarmText().toStdString();
    }
}

TEST_F(ControlFlow, LoopEndsAtItsTimeOutAndReportsItWhenShown)
{
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible ? "shown" : "hidden");
        // The condition "1 < 2" never turns false, so the limit is the one thing here that can end
        // the loop.
        Load(LoopRung("1 < 2", EqualRung("Gauge1.Level", "Ref:Gauge1.Level + 1"))
                 + EqualRung("Gauge1.Result", "'after'"),
             visible);
        auto *loop = Find<TXLangRungLoop>("Loop1");
        ASSERT_EQ(loop->TimeOut(), 3000u);
        // Readings 500 ms apart: the sixth check after the start is the first past 3000 ms.
        loop->SetClock(SteppingClock(500ms));
        block->Run();
        // Level counts the passes: the body ran six times before the limit took effect, whether
        // the block is shown or hidden.
        EXPECT_DOUBLE_EQ(gauge->Level(), 6.0);
        EXPECT_EQ(gauge->Result().toString(), QStringLiteral("after")); // the block goes on
        if (visible) {
            // The alarm line is the loop's hint with the block's name and a colon in front. When
            // the block is hidden, the limit still ends the loop, but neither alarm nor error mark
            // is set.
            EXPECT_EQ(AlarmText(), QStringLiteral("Block1:Loop1  Time Out  3000 ms."));
            EXPECT_TRUE(loop->Marks().Contains(TXLangMarkType::mtLangError));
            EXPECT_EQ(loop->Hint(), QStringLiteral("Loop1  Time Out  3000 ms."));
        } else {
            EXPECT_TRUE(AlarmText().isEmpty()) << AlarmText().toStdString();
            EXPECT_FALSE(loop->Marks().Contains(TXLangMarkType::mtLangError));
        }
    }
}

TEST_F(ControlFlow, StopRunEndsTheLoopAfterTheCurrentPass)
{
    // The stop is called from the middle of the body. The + 1 before it counts the pass, and the +
    // 100 behind it would show at once if the rest of the pass still ran.
    Load(LoopRung("1 < 2", EqualRung("Gauge1.Level", "Ref:Gauge1.Level + 1") + CallRung("Block1", "StopRun")
                               + EqualRung("Gauge1.Level", "Ref:Gauge1.Level + 100"))
         + EqualRung("Gauge1.Result", "'after'"));
    block->Run();
    EXPECT_DOUBLE_EQ(gauge->Level(), 1.0); // the rest of the pass and of the block stopped
    EXPECT_FALSE(gauge->Result().isValid());
    EXPECT_TRUE(AlarmText().isEmpty()) << AlarmText().toStdString();
    block->Run(); // a new run starts afresh
    EXPECT_DOUBLE_EQ(gauge->Level(), 2.0);
    // The flag is static and shared by all blocks, so leaving it released would carry over into
    // the tests that run later in the same process.
    TXLangBase::TrackWaitFlag = true; // StopRun released every Track wait of the program
}

TEST_F(ControlFlow, TrackedLoopOnTheUIThreadIsPacedByItsWaitsNotByTheTimeLimit)
{
    // Hidden, with an endless condition: the loop can end through the time limit or through
    // StopRun, and the final Level tells which of the two it was.
    Load(LoopRung("1 < 2", EqualRung("Gauge1.Level", "Ref:Gauge1.Level + 1")), false);
    block->SetTrack(true);
    Find<TXLangRungLoop>("Loop1")->SetClock(SteppingClock(500ms)); // past the limit after six passes
    // The operator steps on at every Track wait and stops the block after the tenth pass.
    QTimer operatorKeys;
    // Run() holds this thread until the block is finished, so the timer can fire only while a
    // Track wait processes events. The interval of zero makes it fire as soon as that happens.
    operatorKeys.setInterval(0);
    QObject::connect(&operatorKeys, &QTimer::timeout, [this] {
        // For levels below 10 the wait is released and the run goes one step on. At 10 the block
        // is stopped, which also ends the wait it is in.
        if (gauge->Level() >= 10)
            block->StopRun();
        else
            block->TrackNext();
    });
    operatorKeys.start();
    block->Run();
    operatorKeys.stop();
    TXLangBase::TrackWaitFlag = true;
    // Ten passes are more than the six after which the stepping clock would have ended the loop,
    // so the limit was not applied while Track waits paced it.
    EXPECT_DOUBLE_EQ(gauge->Level(), 10.0);
    EXPECT_TRUE(AlarmText().isEmpty()) << AlarmText().toStdString();
}

TEST_F(ControlFlow, TrackedLoopOffTheUIThreadStillHasItsTimeLimit)
{
    // Track waits happen only on the UI thread, so they cannot pace a loop run elsewhere (an
    // event of a worker thread starting the block).
    Load(LoopRung("1 < 2", EqualRung("Gauge1.Level", "Ref:Gauge1.Level + 1")));
    block->SetTrack(true);
    auto *loop = Find<TXLangRungLoop>("Loop1");
    // Track was set on the block and is read on the loop: the loop must see its block's setting,
    // otherwise this test would pass without testing a tracked loop.
    ASSERT_TRUE(loop->Track());
    loop->SetClock(SteppingClock(500ms));
    // The run takes place on a pool thread while this thread waits for it. The 20 s bound turns a
    // loop that never ends into a failed assertion instead of a hanging test.
    TTask task = TThreadPool::Default().Run([this] { block->Run(); });
    ASSERT_TRUE(task.Wait(20s));
    EXPECT_DOUBLE_EQ(gauge->Level(), 6.0);
    EXPECT_TRUE(AlarmText().isEmpty()) << AlarmText().toStdString(); // shown only on the UI thread
}

TEST_F(ControlFlow, ClosingTheRunEndsATaskRunBeforeTheRungsAreFreed)
{
    Load(LoopRung("1 < 2", EqualRung("Gauge1.Level", "Ref:Gauge1.Level + 1")));
    auto *loop = Find<TXLangRungLoop>("Loop1");
    // One hour (3,600,000 ms) with the real clock: the limit cannot end the loop during the test,
    // so only the close can.
    loop->SetTimeOut(3600000);
    // With UseTask set, Run() returns while the rungs are still being executed by the task.
    block->SetUseTask(true);
    block->Run();
    // Waiting for the third pass makes sure that the task is inside the loop, and not merely
    // queued, when the close arrives.
    ASSERT_TRUE(TDispatcher::WaitServing([this] { return gauge->Level() >= 3; }, 20s)); // the task loops
    IDesignInterface *design = qobject_cast<IDesignInterface *>(block);
    ASSERT_TRUE(design);
    design->IRClose();
    EXPECT_FALSE(block->IsRun());
    // A wait of 0 ms succeeds only if the task has already ended, so IRClose itself must have
    // waited for it. Without that, the task could still use rungs that the fixture is about to
    // free.
    EXPECT_TRUE(block->WaitForTask(0ms));
}

TEST_F(ControlFlow, FormatButtonPutsTheRungsBackInTheirOrderAndStaysOutOfTheStack)
{
    // Both rungs write the same property, so the final Level names the rung that ran last: 2 in
    // the loaded order, 1 after the swap.
    Load(EqualRung("Gauge1.Level", "1") + EqualRung("Gauge1.Level", "2"));
    QList<TXLangRungEx *> rungs = ChildrenOf<TXLangRungEx>(block);
    ASSERT_EQ(rungs.size(), 2);
    TGlyphBase *button = block->FormatButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->ImageIndex(), 44);
    EXPECT_EQ(button->Hint(), QStringLiteral(" Format Rungs. "));
    // The button belongs to the block and is not part of the program, so it must not appear in the
    // saved text.
    EXPECT_FALSE(ObjectToDfmText(block).contains(QStringLiteral("TGlyphBase")));

    // The operator dragged the second rung above the first one.
    rungs[1]->Position()->SetY(0);
    rungs[0]->Position()->SetY(40);
    button->Click();
    QList<TXLangRungEx *> ordered = ChildrenOf<TXLangRungEx>(block);
    ASSERT_EQ(ordered.size(), 2);
    // The click changes the order of the children themselves, not just their positions, and it is
    // this order the run follows.
    EXPECT_EQ(ordered[0], rungs[1]);
    // A rung takes up its height plus its top and bottom margins. The second rung therefore starts
    // at the end of the first one's share plus its own top margin.
    const double first = ordered[0]->Height() + ordered[0]->Margins()->Top() + ordered[0]->Margins()->Bottom();
    EXPECT_DOUBLE_EQ(ordered[1]->Position()->Y(), first + ordered[1]->Margins()->Top());
    const double stack = first + ordered[1]->Height() + ordered[1]->Margins()->Top() + ordered[1]->Margins()->Bottom();
    // The block is made to fit its contents: both rungs with their margins, the bottom padding and
    // the room for the add handle. The small tolerance allows for rounding in the sum.
    EXPECT_NEAR(block->Height(), stack + block->Padding()->Bottom() + block->GetAddPointHeight(), 0.01);
    block->Run();
    EXPECT_DOUBLE_EQ(gauge->Level(), 1.0); // the rungs run in their new order

    block->SetShowExpands(false);
    EXPECT_FALSE(button->Visible());
}

TEST_F(ControlFlow, SubBlockRunsWithinItsBlockAndIsNotReentered)
{
    // The sub block holds a call of its own Run, made while it is running. If that call were
    // carried out, the multiplication by 10 would happen a second time and Level would end far
    // above 113.
    Load(EqualRung("Gauge1.Level", "1")
         + QStringLiteral("object SubBlock1: TXLangRungSubBlock\n")
         + EqualRung("Gauge1.Level", "Ref:Gauge1.Level * 10") + CallRung("SubBlock1", "Run")
         + LoopRung("Ref:Gauge1.Level < 13", EqualRung("Gauge1.Level", "Ref:Gauge1.Level + 1"))
         + QStringLiteral("end\n") + EqualRung("Gauge1.Level", "Ref:Gauge1.Level + 100"));
    auto *sub = Find<TXLangRungSubBlock>("SubBlock1");
    block->Run();
    EXPECT_DOUBLE_EQ(gauge->Level(), 113.0); // 1, 10, 13 in the sub block, then + 100 after it
    EXPECT_EQ(sub->PassCounter(), 1);        // the call of itself from inside was dropped
    EXPECT_TRUE(AlarmText().isEmpty()) << AlarmText().toStdString();

    // Called on its own (by a script or a Method Call rung elsewhere) it runs again.
    sub->Run();
    // 113 * 10 gives 1130. The loop condition 1130 < 13 is false at once, and the + 100 rung is
    // not run because it belongs to the outer block.
    EXPECT_DOUBLE_EQ(gauge->Level(), 1130.0);
    EXPECT_EQ(sub->PassCounter(), 2);
    sub->ResetPassCounter();
    EXPECT_EQ(sub->PassCounter(), 0);
}

TEST_F(ControlFlow, AFailingBranchReachesTheCallerAndFreesTheSubBlock)
{
    // The constant is typed as hexadecimal but holds no hexadecimal digits, so the error arises
    // when the bracket is calculated, three levels deep: block, sub block, then branch.
    Load(QStringLiteral("object SubBlock1: TXLangRungSubBlock\n")
         + IfRung("True", EqualRung("Gauge1.Level", "0xZZ"), std::nullopt) + QStringLiteral("end\n"));
    auto *sub = Find<TXLangRungSubBlock>("SubBlock1");
    EXPECT_THROW(block->Run(), Exception);
    // The run state has to be cleared while the exception passes through, otherwise the block
    // would still count as running after its caller has handled the error.
    EXPECT_FALSE(block->IsRun());
    // A pass that ends in an exception is not counted.
    EXPECT_EQ(sub->PassCounter(), 0);
    // The guard was released: a direct run gets as far as the failing rung again.
    EXPECT_THROW(sub->Run(), Exception);
}

} // namespace

namespace {

TEST(ControlFlowDesign, NewRungsCarryTheirTemplateAndReadBackWithOneSign)
{
    auto root = std::make_unique<TControl>();
    auto *block = new TXLangRungBlock(root.get());
    block->SetParent(root.get());
    auto *ifRung = new TXLangRungIF(root.get());
    ifRung->SetParent(block);
    // This call gives a newly placed rung its template: the condition with its sample operands and
    // the branch blocks. The copy read from text further down has these parts from the text and
    // does without the call.
    ifRung->IDDoAfterNew();
    auto *loop = new TXLangRungLoop(root.get());
    loop->SetParent(block);
    loop->IDDoAfterNew();

    ASSERT_TRUE(ifRung->MainBracked() && ifRung->ThenBlock() && ifRung->ElseBlock());
    ASSERT_TRUE(loop->MainBracked() && loop->ThenBlock());
    EXPECT_TRUE(ChildrenOf<TXLangElseBlock>(loop).isEmpty());
    // Both texts are kept for comparison with the copy, which must read the same after the way
    // through object text.
    const QString ifText = ifRung->MakeStringRecursive();
    const QString loopText = loop->MakeStringRecursive();
    EXPECT_EQ(ifText, QStringLiteral(" If ( ? = 0 )"));
    EXPECT_EQ(loopText, QStringLiteral(" loop ( ? < 0 )"));
    // The condition sits under the sign, the branches below the condition.
    EXPECT_LT(ifRung->MainBracked()->Index(), ifRung->ThenBlock()->Index());
    EXPECT_LT(ifRung->ThenBlock()->Index(), ifRung->ElseBlock()->Index());

    const QString text = ObjectToDfmText(root.get());
    // The signs are left out of the text and yet the copy has one of each, so the rungs create
    // them on their own. If they were also written, reading would give every rung a second sign.
    EXPECT_FALSE(text.contains(QStringLiteral("TXLangIFDir")));
    EXPECT_FALSE(text.contains(QStringLiteral("TXLangLoopDir")));
    QString error;
    std::unique_ptr<TComponent> copy(DfmTextToObject(text, error));
    ASSERT_TRUE(copy) << error.toStdString();
    // value(0) gives null for an empty list, so a missing block or rung ends in a failed assertion
    // and not in an access outside the list.
    auto *copyBlock = ChildrenOf<TXLangRungBlock>(qobject_cast<TFmxObject *>(copy.get())).value(0);
    ASSERT_TRUE(copyBlock);
    auto *copyIf = ChildrenOf<TXLangRungIF>(copyBlock).value(0);
    auto *copyLoop = ChildrenOf<TXLangRungLoop>(copyBlock).value(0);
    ASSERT_TRUE(copyIf && copyLoop);
    EXPECT_EQ(ChildrenOf<TXLangIFDir>(copyIf).size(), 1);
    EXPECT_EQ(ChildrenOf<TXLangLoopDir>(copyLoop).size(), 1);
    EXPECT_TRUE(copyIf->MainBracked() && copyIf->ThenBlock() && copyIf->ElseBlock());
    EXPECT_EQ(copyIf->MakeStringRecursive(), ifText);
    EXPECT_EQ(copyLoop->MakeStringRecursive(), loopText);
    EXPECT_EQ(copyLoop->TimeOut(), 3000u);
}

TEST(ControlFlowDesign, CaptionsGiveWayWhenTheBlockIsSmall)
{
    struct TCase
    {
        double Width, Height;
        const char *Then, *Named;
    };
    // The limits are 50 in width and 30 in height, and both values still count as large enough: 50
    // x 30 shows the caption, while 49 x 50 and 50 x 29 do not. Below them the then block shrinks
    // to "..." and the sub block shows nothing.
    const TCase cases[] = {{180, 50, "< then >", "Sub1"}, {49, 50, "...", ""}, {50, 29, "...", ""},
                           {50, 30, "< then >", "Sub1"}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        TXLangThenBlock then;
        TXLangRungSubBlock sub;
        sub.SetName(QStringLiteral("Sub1"));
        for (TXLangBlockBase *b : std::initializer_list<TXLangBlockBase *>{&then, &sub})
            b->SetSize(c.Width, c.Height);
        EXPECT_EQ(then.CaptionText(), QString::fromLatin1(c.Then));
        EXPECT_EQ(sub.CaptionText(), QString::fromLatin1(c.Named));
    }
}

// Pixels of Image in Box darker than the block's light fill.
int DarkPixels(const QImage &Image, const QRect &Box)
{
    // QRect's bottom() and right() are the last row and column inside the box, hence <= in both
    // loops. Box must lie within Image, because pixel() needs valid coordinates.
    int count = 0;
    for (int y = Box.top(); y <= Box.bottom(); ++y)
        for (int x = Box.left(); x <= Box.right(); ++x)
            count += qGray(Image.pixel(x, y)) < 0xB0 ? 1 : 0;
    return count;
}

TEST(ControlFlowDesign, BranchCaptionIsDrawnGreyAtTheTop)
{
    TXLangThenBlock then;
    then.SetSize(180, 50);
    // At scale 1 one unit of the control is one pixel, as the size check confirms, so the boxes
    // below can be given in the control's own coordinates.
    const QImage image = RenderControl(&then, 1, 0xFFFFFFFF);
    ASSERT_EQ(image.size(), QSize(180, 50));
    // The band covers rows 0 to 17, where the caption is expected, and the other box rows 25 to
    // 44. Both stay clear of the edges at the sides, so a dark border there is not counted as
    // text.
    const QRect band(40, 0, 100, 18), below(40, 25, 100, 20);
    EXPECT_GT(DarkPixels(image, band), 20);
    EXPECT_EQ(DarkPixels(image, below), 0);
    int darkest = 0xFF; // grey text, not black: nothing darker than its colour
    for (int x = band.left(); x <= band.right(); ++x)
        for (int y = band.top(); y <= band.bottom(); ++y)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    EXPECT_GE(darkest, 0x78);

    TXLangRungSubBlock sub; // too narrow for its name
    sub.SetName(QStringLiteral("SubBlock1"));
    // One unit below the width limit of 50, so the caption is empty and the band at the top must
    // stay free of dark pixels.
    sub.SetSize(49, 50);
    EXPECT_EQ(DarkPixels(RenderControl(&sub, 1, 0xFFFFFFFF), QRect(4, 0, 40, 18)), 0);
}

} // namespace
