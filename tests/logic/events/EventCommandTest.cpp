// Event commands in running projects: the scheme's events start blocks through them, on the
// thread that fires the event; the block sees who started it; failures of the target reach the
// command's alarm.
#include "EventFixtures.h"
#include "FakeDesignerServices.h"
#include "LangRungBlock.h"
#include "../LogicFixtures.h"
#include "ObjectLookup.h"
#include "XEventCommad.h"
#include "XScheme.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class EventCommand : public ::testing::Test
{
protected:
    // The loader has to know the fixture classes by name before a test loads a text that mentions
    // TRaisingTarget or TEventSource, so they are registered once ahead of the first test.
    static void SetUpTestSuite() { RegisterEventFixtures(); }
};

// Gauge1, and Block1 with Rungs; the scheme's Event runs Block1 through EventCommad1.
QString BlockProject(const QString &Event, const QString &Command, const QString &Rungs,
                     const QStringList &BlockLines = {})
{
    // Gauge1 starts at 7 so that a block which wrote nothing can be told from one that wrote 20.
    // The command stands beside Block1, directly under the scheme, because a command binds to an
    // event of its parent; inside Block1 it would look for the event there. BlockLines become
    // property lines of the block, such as "UseTask = True".
    return SchemeText(ObjectText(QStringLiteral("Gauge1"), QStringLiteral("TTestGauge"), {QStringLiteral("Level = 7")})
                      + ObjectText(QStringLiteral("Block1"), QStringLiteral("TXLangRungBlock"), BlockLines, Rungs)
                      + EventCommandText(QStringLiteral("EventCommad1"), Event, QStringLiteral("Block1"), Command));
}

TEST_F(EventCommand, OnStartRunsABlockOnItsPoolThreadAndTheWritesGoToTheUIThread)
{
    // Rung 1 is evaluated from left to right without operator precedence: 2 + 3 = 5, then 5 * 4 =
    // 20, not 14. Rungs 2 and 3 store what the block's own methods return in Param1 and Param2, so
    // the starter is read while the block is running.
    const QString rungs = EqualRungText(1, QStringLiteral("Gauge1"), QStringLiteral("Level"), QStringLiteral("2 + 3 * 4"))
        + MethodRungText(2, QStringLiteral("Block1"), QStringLiteral("Param1"), QStringLiteral("Block1"),
                         QStringLiteral("GetRefProp"), QStringLiteral("'Name'"))
        + MethodRungText(3, QStringLiteral("Block1"), QStringLiteral("Param2"), QStringLiteral("Block1"),
                         QStringLiteral("GetComName"), {});
    // The constructor returns after the connect phase, and this block has no UseTask line, so the
    // results can be checked without a further wait.
    TRunningProject run(BlockProject(QStringLiteral("OnStart"), QStringLiteral("Run"), rungs));
    auto *gauge = run.Get<TTestGauge>(QStringLiteral("Gauge1"));
    auto *block = run.Get<TXLangRungBlock>(QStringLiteral("Block1"));
    ASSERT_TRUE(gauge && block);

    EXPECT_DOUBLE_EQ(gauge->Level(), 20.0);
    // The gauge records the thread that called its setter. It has to be the test's thread, which
    // built the window and serves the block's UI calls while the constructor waits.
    EXPECT_EQ(gauge->WriteThread(), std::this_thread::get_id());
    // The block knows who started it: the object whose event fired, and the command.
    EXPECT_EQ(block->Param1().toString(), QStringLiteral("Main"));
    EXPECT_EQ(block->Param2().toString(), QStringLiteral("EventCommad1"));
    // One firing of OnStart gives one pass, whatever the number of rungs in it.
    EXPECT_EQ(block->PassCounter(), 1);
    EXPECT_EQ(run.Errors(), QStringList());
    EXPECT_FALSE(run.Get<TXEventCommad>(QStringLiteral("EventCommad1"))->Visible());
}

TEST_F(EventCommand, AFailingRungPutsItsTextOnTheBlocksAlarmAndWritesNothing)
{
    // The quotes make 'abc' a constant of type vString, and the multiplication by 2 then needs a
    // number it cannot get from that text.
    TRunningProject run(BlockProject(QStringLiteral("OnStart"), QStringLiteral("Run"),
                                     EqualRungText(1, QStringLiteral("Gauge1"), QStringLiteral("Level"),
                                                   QStringLiteral("'abc' * 2"))));
    // The expression fails before its result is assigned, so the gauge keeps the 7 from the
    // project text.
    EXPECT_DOUBLE_EQ(run.Get<TTestGauge>(QStringLiteral("Gauge1"))->Level(), 7.0);
    const QStringList errors = run.Errors();
    // Stops the test here when the list is empty, because the next check indexes its first line.
    ASSERT_FALSE(errors.isEmpty());
    // The line leads to the failing element: block, rung, bracket, then the expression and the
    // conversion error. RungEx1 and Bracket1 are the names EqualRungText makes for rung number 1.
    // The text constant appears without its quotes.
    EXPECT_EQ(errors[0], QStringLiteral("Block1:RungEx1/Bracket1  ( abc * 2 )  -> Could not convert variant of type "
                                        "(String) into type (Double)"));
}

TEST_F(EventCommand, F1RunsATaskBlockThatReturnsAtOnceAndDeliversLater)
{
    TRunningProject run(BlockProject(QStringLiteral("OnF1"), QStringLiteral("Run"),
                                     EqualRungText(1, QStringLiteral("Gauge1"), QStringLiteral("Level"),
                                                   QStringLiteral("2 + 3 * 4")),
                                     {QStringLiteral("UseTask = True")}));
    auto *gauge = run.Get<TTestGauge>(QStringLiteral("Gauge1"));
    auto *block = run.Get<TXLangRungBlock>(QStringLiteral("Block1"));
    EXPECT_DOUBLE_EQ(gauge->Level(), 7.0); // nothing runs before the key

    // Sends the key-up of F1 to the window, which fires the scheme's OnF1. With UseTask the call
    // comes back while the block is still running.
    run.PressF(1);
    // The task's write waits for this thread to serve it, so the block cannot have ended yet.
    EXPECT_TRUE(block->IsRun());
    EXPECT_DOUBLE_EQ(gauge->Level(), 7.0);

    // The pending write is carried out during this wait. A plain sleep would not do, since the
    // task would stay blocked until this thread served it.
    ASSERT_TRUE(block->WaitForTask(20s));
    EXPECT_FALSE(block->IsRun());
    EXPECT_DOUBLE_EQ(gauge->Level(), 20.0);
    EXPECT_EQ(gauge->WriteThread(), std::this_thread::get_id());
    // The starter can still be read after the task has ended, here by a direct call instead of
    // through a rung.
    EXPECT_EQ(block->GetRefProp(QStringLiteral("Name")).toString(), QStringLiteral("Main"));
}

TEST_F(EventCommand, TargetsThatFindNoMethodOrRaise)
{
    // The method name must match exactly: "run" finds no method and the event does nothing.
    {
        // The inner scope destroys this window before the second project is loaded.
        TRunningProject run(BlockProject(QStringLiteral("OnStart"), QStringLiteral("run"),
                                         EqualRungText(1, QStringLiteral("Gauge1"), QStringLiteral("Level"),
                                                       QStringLiteral("1"))));
        EXPECT_FALSE(run.Get<TXEventCommad>(QStringLiteral("EventCommad1"))->TargetMethod().isValid());
        EXPECT_DOUBLE_EQ(run.Get<TTestGauge>(QStringLiteral("Gauge1"))->Level(), 7.0);
        // A pass count of 0 shows that the block was not entered at all. The level alone would not
        // tell this from a block whose rung had failed.
        EXPECT_EQ(run.Get<TXLangRungBlock>(QStringLiteral("Block1"))->PassCounter(), 0);
        EXPECT_EQ(run.Errors(), QStringList());
    }
    // A target that raises: the command's alarm line, and the connect phase goes on to its end.
    // A target that is no program is called on the thread it lives on.
    TRunningProject run(SchemeText(ObjectText(QStringLiteral("Target1"), QStringLiteral("TRaisingTarget"), {})
                                   + EventCommandText(QStringLiteral("EventCommad1"), QStringLiteral("OnStart"),
                                                      QStringLiteral("Target1"), QStringLiteral("Run"))));
    // The line is put together from the command's name, a colon, RefCommand in quotes and the
    // exception's text, with nothing between the last two. Comparing the whole list also proves
    // that the failure is reported once.
    EXPECT_EQ(run.Errors(), QStringList{QStringLiteral("EventCommad1:\"Run\"target failed")});
    EXPECT_EQ(run.Get<TRaisingTarget>(QStringLiteral("Target1"))->CallThread(), std::this_thread::get_id());
}

TEST_F(EventCommand, BindingFollowsTheEventNameAndTheLastCommandWins)
{
    // Two commands on OnChangeValue of Source1 and one naming no event of it.
    const QString commands = EventCommandText(QStringLiteral("EventCommad1"), QStringLiteral("OnChangeValue"),
                                              QStringLiteral("Gauge1"), QStringLiteral("Ping"))
        + EventCommandText(QStringLiteral("EventCommad2"), QStringLiteral("OnChangeValue"), QStringLiteral("Gauge2"),
                           QStringLiteral("Ping"))
        + EventCommandText(QStringLiteral("EventCommad3"), QStringLiteral("OnNoSuchEvent"), QStringLiteral("Gauge1"),
                           QStringLiteral("Ping"));
    TRunningProject run(SchemeText(ObjectText(QStringLiteral("Gauge1"), QStringLiteral("TTestGauge"), {})
                                   + ObjectText(QStringLiteral("Gauge2"), QStringLiteral("TTestGauge"), {})
                                   + ObjectText(QStringLiteral("Source1"), QStringLiteral("TEventSource"), {}, commands)));
    auto *source = run.Get<TEventSource>(QStringLiteral("Source1"));
    FireEvent(source, QStringLiteral("OnChangeValue"));
    // No command names OnRangeError, so firing it must change neither count.
    FireEvent(source, QStringLiteral("OnRangeError"));
    // EventCommad2 replaced EventCommad1, so Gauge1 gets nothing. A ping here could also have come
    // from EventCommad3, whose unknown event name is passed over without an error line.
    EXPECT_EQ(run.Get<TTestGauge>(QStringLiteral("Gauge1"))->Pings(), 0);
    EXPECT_EQ(run.Get<TTestGauge>(QStringLiteral("Gauge2"))->Pings(), 1);
    EXPECT_EQ(run.Errors(), QStringList());
}

TEST_F(EventCommand, DesignDefaultsAndShortInfo)
{
    // The design-time methods need no window or loaded project, just objects with a parent and an
    // owner.
    TControl root;
    auto *source = new TEventSource(&root);
    source->SetName(QStringLiteral("P"));
    source->SetParent(&root);
    auto *command = new TXEventCommad(&root);
    command->SetParent(source);
    auto *target = new TTestGauge(&root);
    target->SetName(QStringLiteral("T"));

    // A new command takes the parent's first event.
    command->IDDoAfterNew();
    // OnChangeValue is the first event property TEventSource declares, so reordering its
    // properties would change this result.
    EXPECT_EQ(command->EventName(), QStringLiteral("OnChangeValue"));
    EXPECT_EQ(TXEventCommad::DefaultEventName(target), QString());

    command->SetEventName(QStringLiteral("E"));
    command->SetRefCommand(QStringLiteral("C"));
    // The form is parent.event > target.method, with a question mark for a target that is not set
    // yet.
    EXPECT_EQ(command->IDGetShortInfo(), QStringLiteral("P.E > ?.C"));
    command->SetRefObject(target);
    EXPECT_EQ(command->IDGetShortInfo(), QStringLiteral("P.E > T.C"));
    // Deleting the target in the designer clears the reference.
    command->IDDoNotification(target, TXNotificationType::ntBeforeOtherDelete, {});
    EXPECT_EQ(command->RefObject(), nullptr);
    command->SetParent(nullptr);
    // Without a parent the whole text shrinks to one question mark, although the event and method
    // names are still set.
    EXPECT_EQ(command->IDGetShortInfo(), QStringLiteral("?"));
}

TEST_F(EventCommand, ThePickersAskForTheParentsEventsAndTheSchemesProcedures)
{
    TRunningProject run(SchemeText(
        ObjectText(QStringLiteral("Gauge1"), QStringLiteral("TTestGauge"), {})
        + ObjectText(QStringLiteral("Source1"), QStringLiteral("TEventSource"), {},
                     EventCommandText(QStringLiteral("EventCommad1"), QStringLiteral("OnChangeValue"),
                                      QStringLiteral("Gauge1"), QStringLiteral("Ping")))));
    auto *command = run.Get<TXEventCommad>(QStringLiteral("EventCommad1"));
    auto *gauge = run.Get<TTestGauge>(QStringLiteral("Gauge1"));
    // Without the designer's services (the runner) the buttons are handled and change nothing.
    EXPECT_TRUE(command->IDClickPropertyButton(QStringLiteral("EventName")));
    EXPECT_TRUE(command->IDClickPropertyButton(QStringLiteral("RefObject")));
    EXPECT_FALSE(command->IDClickPropertyButton(QStringLiteral("Name")));

    // Creating this object is enough for the next click to reach it; the command is not told about
    // it.
    TFakeDesignerServices services;
    EXPECT_TRUE(command->IDClickPropertyButton(QStringLiteral("EventName")));
    ASSERT_EQ(services.ObjectEventLists.Requests.size(), 1);
    // Copied, because a later click adds to Requests and could invalidate a reference into it.
    const TObjectEventListRequest events = services.ObjectEventLists.Requests[0];
    EXPECT_EQ(events.BaseFMXObject, run.Get<TEventSource>(QStringLiteral("Source1")));
    EXPECT_EQ(events.DefaultObjectName, QStringLiteral("Source1"));
    EXPECT_EQ(events.DefaultEventName, QStringLiteral("OnChangeValue"));
    EXPECT_EQ(command->EventName(), QStringLiteral("OnChangeValue")) << "cancelled";
    // Without an Answer the picker counts as cancelled. With one, the returned name goes into
    // EventName.
    services.ObjectEventLists.Answer = [](const TObjectEventListRequest &) { return QStringLiteral("OnRangeError"); };
    command->IDClickPropertyButton(QStringLiteral("EventName"));
    EXPECT_EQ(command->EventName(), QStringLiteral("OnRangeError"));

    // This first click has no Answer set, so it just records the request.
    command->IDClickPropertyButton(QStringLiteral("RefObject"));
    ASSERT_EQ(services.ObjectMethodLists.Requests.size(), 1);
    const TObjectMethodListRequest methods = services.ObjectMethodLists.Requests[0];
    EXPECT_TRUE(methods.ProcInclude);
    EXPECT_FALSE(methods.FuncInlude);
    EXPECT_FALSE(methods.ParameterInclude);
    // Events are picked from the command's parent, but methods from the whole scheme, because a
    // target may be elsewhere in the project.
    EXPECT_EQ(methods.BaseFMXObject, run.Scheme());
    EXPECT_EQ(methods.DefaultObjectName, QStringLiteral("Gauge1"));
    EXPECT_EQ(methods.DefaultMethodName, QStringLiteral("Ping"));
    // The pick is the command itself, an object other than the current target Gauge1, so the
    // change can be seen. One pick sets both RefObject and RefCommand.
    services.ObjectMethodLists.Answer = [&](const TObjectMethodListRequest &) {
        return TMethodPick{command, QStringLiteral("Repaint"), QStringLiteral("EventCommad1.Repaint")};
    };
    command->IDClickPropertyButton(QStringLiteral("RefObject"));
    EXPECT_EQ(command->RefObject(), command);
    EXPECT_EQ(command->RefCommand(), QStringLiteral("Repaint"));
    EXPECT_NE(command->RefObject(), gauge);
}

} // namespace
