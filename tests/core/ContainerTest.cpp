// The tag container: sizes, collapse and expand, the grid layout and the status outlets.
#include "ContainerFixtures.h"
#include "Dispatcher.h"
#include "ContainerParts.h"
#include "GlyphBase.h"
#include "Image.h"
#include "LogChannel.h"
#include "Position.h"
#include "XAlarm.h"
#include "XBaseTagContiner.h"
#include "XLedP.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

// Adds nothing to the base but a meta-object of its own. Q_OBJECT in a source file is why the moc
// output is included at the end.
class TTestContainer : public TXBaseTagContiner
{
    Q_OBJECT
public:
    using TXBaseTagContiner::TXBaseTagContiner;
};

// The layout chooses tags by class name, so each tag class needs Q_OBJECT: without it the
// meta-object would report the name of TRectangle and no entry in the format list would match.
class TTestTagA : public TRectangle
{
    Q_OBJECT
public:
    using TRectangle::TRectangle;
};

// A second listed class, used to see where the layout starts a new row.
class TTestTagB : public TRectangle
{
    Q_OBJECT
public:
    using TRectangle::TRectangle;
};

// Its class name begins with the other's: the layout must not take it for one.
class TTestTagAB : public TRectangle
{
    Q_OBJECT
public:
    using TRectangle::TRectangle;
};

// Makes a tag that has the container both as owner and as visual parent. It starts at -1, -1, a
// place the expected layouts never use, so a tag the layout passed over can be told from one it
// moved.
template <class T>
T *AddTag(TXBaseTagContiner *Parent, double W, double H)
{
    auto *tag = new T(Parent);
    tag->SetParent(Parent);
    tag->SetSize(W, H);
    tag->Position()->SetPoint({-1, -1});
    return tag;
}

TEST(TagContainer, ExpandedSizeIsClampedAndCollapseKeepsOnlyTheHeader)
{
    TTestContainer box;
    // Both limits have a floor: 100 is raised to 240 and 0 to 22.
    box.SetMaxWidth(100);
    box.SetMaxHeight(0);
    EXPECT_EQ(box.MaxWidth(), 240);
    EXPECT_EQ(box.MaxHeight(), 22);
    // The box is expanded, so new limits resize it at once to 250 x 100.
    box.SetMaxWidth(250);
    box.SetMaxHeight(100);
    EXPECT_EQ(box.Width(), 250);
    EXPECT_EQ(box.Height(), 100);
    EXPECT_FALSE(box.IsCollapsed());

    // Two of the five buttons are shown before collapsing, so that the expand has a mixed state to
    // bring back and cannot pass by showing or hiding them all.
    box.AddTagButton()->SetVisible(true);
    box.FormatButton()->SetVisible(true);
    box.Collapse();
    EXPECT_EQ(box.Width(), 240);
    // The collapsed height is 24, two more than the smallest expanded limit of 22.
    EXPECT_EQ(box.Height(), 2 + 22);
    EXPECT_TRUE(box.IsCollapsed());
    for (THeaderButton *b : {box.WizardButton(), box.AddTagButton(), box.AddParamButton(), box.TransactionButton(),
                          box.FormatButton()})
        EXPECT_FALSE(b->Visible());
    // The resize button stays, as the user needs it to open the box again.
    EXPECT_TRUE(box.ResizeButton()->Visible());

    // On a collapsed box the toggle expands. The size comes from the limits, which the collapse
    // left at 250 x 100.
    box.ToggleSize();
    EXPECT_EQ(box.Width(), 250);
    EXPECT_EQ(box.Height(), 100);
    EXPECT_FALSE(box.IsCollapsed());
    // Exactly the buttons that showed before the collapse show again.
    EXPECT_TRUE(box.AddTagButton()->Visible());
    EXPECT_TRUE(box.FormatButton()->Visible());
    EXPECT_FALSE(box.WizardButton()->Visible());
    EXPECT_FALSE(box.AddParamButton()->Visible());
    EXPECT_FALSE(box.TransactionButton()->Visible());
}

TEST(TagContainer, OpenInSchemeMovesOutWhenExpandedAndHomeWhenCollapsed)
{
    // The window is the owner of the home control and the box, which is why the test never deletes
    // them.
    TSchemeWindow w;
    auto *home = new TTestDesignControl(&w.Window);
    home->SetParent(w.Scheme);
    home->SetBounds(100, 100, 300, 300);
    auto *box = new TTestContainer(&w.Window);
    box->SetParent(home);
    box->SetOpenInScheme(true);
    // The box keeps one place per parent: Position is the place where it is now, and
    // SchemePosition is where it will appear once it moves out to the scheme.
    box->Position()->SetPoint({5, 7});
    box->SchemePosition()->SetPoint({200, 150});
    box->Collapse(); // no home parent yet: stays where it is
    EXPECT_EQ(box->Parent(), home);

    // Expanding remembers the present parent and the point 5, 7 as home, moves the box to the
    // scheme and puts it at 200, 150.
    box->Expand();
    EXPECT_EQ(box->Parent(), w.Scheme);
    EXPECT_EQ(box->HomeParent(), home);
    EXPECT_EQ(box->HomePosition()->Point(), QPointF(5, 7));
    EXPECT_EQ(box->Position()->Point(), QPointF(200, 150));

    // Stands for the user dragging the open box. The collapse must save 210, 160 as the scheme
    // position before it restores 5, 7, or the next expand would open at the old place.
    box->Position()->SetPoint({210, 160});
    box->Collapse();
    EXPECT_EQ(box->Parent(), home);
    EXPECT_EQ(box->Position()->Point(), QPointF(5, 7));
    EXPECT_EQ(box->SchemePosition()->Point(), QPointF(210, 160));

    // In a window whose scene runs no scheme.
    w.Scene.ActiveScheme = nullptr;
    // The box is already collapsed, and collapsing again needs no scheme; only the expand that
    // follows looks for one and throws.
    box->Collapse();
    try {
        box->Expand();
        FAIL() << "expanded outside a scheme";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("GlobalFunction.GetScheme() Not Found."));
    }
}

TEST(TagContainer, FormatItemsToFrameLaysTagsOutInRows)
{
    // The layout runs in designer mode only. The guard is declared first so that it is destroyed
    // last, after the containers, and only then are the registries rebuilt for the runner.
    TProgramModeGuard designer(TProgramMode::pmDesigner);
    TTestContainer box;
    box.SetWidth(240);
    box.SetFormatTagClassName(QStringLiteral("TTestTagA"));
    QList<TControl *> tags;
    for (int i = 0; i < 5; ++i)
        tags << AddTag<TTestTagA>(&box, 50, 20);
    QStringList log;
    TLogSubscription sub([&](QObject *, const QString &Text) { log << Text; });
    box.FormatItemsToFrame();
    // Tags start at 6, 28 with a gap of 1, so the columns are 6, 57, 108 and 159. A fifth would
    // begin at 210 and end at 260, past the width of 240, so it wraps to y = 28 + 20 + 1 = 49.
    const QList<QPointF> expected{{6, 28}, {57, 28}, {108, 28}, {159, 28}, {6, 49}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tags[i]->Position()->Point(), expected[i]) << i;
    EXPECT_EQ(log, QStringList{QStringLiteral("RTS")});

    // Two classes: the second starts on a new row; a class whose name only begins with a listed one
    // stays where it is.
    TTestContainer two;
    // At 400 wide all the tags would fit in one row, so a row break here comes from the change of
    // class and not from lack of room.
    two.SetWidth(400);
    // The B tag is made before the A tags, but the rows follow the format list, which names A
    // first. Within a class the tags keep the order in which they were added.
    auto *b1 = AddTag<TTestTagB>(&two, 60, 30);
    auto *a1 = AddTag<TTestTagA>(&two, 60, 30);
    auto *ab = AddTag<TTestTagAB>(&two, 60, 30);
    auto *a2 = AddTag<TTestTagA>(&two, 60, 30);
    auto *b2 = AddTag<TTestTagB>(&two, 60, 30);
    two.SetFormatTagClassName(QStringLiteral("TTestTagA;TTestTagB"));
    two.FormatItemsToFrame();
    EXPECT_EQ(a1->Position()->Point(), QPointF(6, 28));
    EXPECT_EQ(a2->Position()->Point(), QPointF(67, 28));
    // The second class begins one row lower: 28 + 30 + 1 = 59.
    EXPECT_EQ(b1->Position()->Point(), QPointF(6, 59));
    EXPECT_EQ(b2->Position()->Point(), QPointF(67, 59));
    EXPECT_EQ(ab->Position()->Point(), QPointF(-1, -1));
}

TEST(TagContainer, FormatItemsToFrameIsDesignOnly)
{
    // No mode guard here, so the test runs in runner mode and the tag must keep its starting
    // point.
    TTestContainer box;
    box.SetFormatTagClassName(QStringLiteral("TTestTagA"));
    auto *tag = AddTag<TTestTagA>(&box, 50, 20);
    box.FormatItemsToFrame();
    EXPECT_EQ(tag->Position()->Point(), QPointF(-1, -1));
}

TEST(TagContainer, LoadedCollapsesABoxSavedWhileOutOnTheScheme)
{
    TSchemeWindow w;
    auto *home = new TTestDesignControl(&w.Window);
    home->SetParent(w.Scheme);
    auto *box = new TTestContainer(&w.Window);
    // Builds by hand the state a saved file would give: the parent is the scheme, while the home
    // parent and home position are already filled in, although Expand was never called on this
    // object.
    box->SetParent(w.Scheme);
    box->SetOpenInScheme(true);
    box->SetHomeParent(home);
    box->HomePosition()->SetPoint({3, 4});
    box->AddTagButton()->SetVisible(true);
    // Loaded has to note which buttons are visible before the collapse hides them, otherwise the
    // expand below would have nothing to bring back.
    box->Loaded();
    EXPECT_EQ(box->Parent(), home);
    EXPECT_EQ(box->Position()->Point(), QPointF(3, 4));
    EXPECT_TRUE(box->IsCollapsed());
    EXPECT_FALSE(box->AddTagButton()->Visible());
    box->Expand();
    EXPECT_TRUE(box->AddTagButton()->Visible()) << "the buttons come back after a collapse on loading";
}

TEST(TagContainer, StatusOutletsReachAlarmsAndTheLed)
{
    TTestContainer box;
    box.SetName(QStringLiteral("Plc1"));
    TXAlarm error, info;
    TXLedP led;
    // With no alarm or LED connected these calls do nothing, so a container may report before its
    // outlets are set.
    box.DoError(QStringLiteral("no alarm yet"));
    box.DoState(true);
    box.SetAlarmError(&error);
    box.SetAlarmInfo(&info);
    box.SetActiveLed(&led);

    box.DoError(QStringLiteral("timeout"));
    EXPECT_EQ(error.Text(), QStringLiteral("Plc1:timeout"));
    box.DoInfo(QStringLiteral("connected"));
    EXPECT_EQ(info.Text(), QStringLiteral("Plc1:connected"));

    box.SetState(TComponentStateFlag::csLoading);
    box.DoError(QStringLiteral("while loading"));
    box.DoInfo(QStringLiteral("while loading"));
    box.SetState(TComponentStateFlag::csLoading, false);
    // Loading silences errors but not information: the error alarm holds only the timeout, while
    // the info alarm holds the connected text and the one sent while loading.
    EXPECT_EQ(error.Count(), 1);
    EXPECT_EQ(info.Count(), 2);

    // From a worker the LED still changes on the UI thread.
    std::atomic<bool> done{false};
    // The flag is set before the waiters are woken, so that the wait finds it true when it looks
    // again.
    std::thread worker([&] {
        box.DoState(true);
        done = true;
        TDispatcher::NotifyWaiters();
    });
    // The test thread plays the UI thread and must keep serving while the worker runs. Joining
    // first would block the thread on which the LED has to change.
    TDispatcher::WaitServing([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(led.Value(), QVariant(true));
    box.DoState(false);
    EXPECT_EQ(led.Value(), QVariant(false));

    // A deleted alarm is forgotten.
    {
        TXAlarm temporary;
        box.SetAlarmError(&temporary);
    }
    // Destroying the alarm clears the reference in the container, so the next error finds no
    // outlet and is dropped instead of reaching a dead object.
    EXPECT_EQ(box.AlarmError(), nullptr);
    box.DoError(QStringLiteral("dropped"));
}

} // namespace

#include "ContainerTest.moc"
