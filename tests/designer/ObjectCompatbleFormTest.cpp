// The class compatibility window: its lists, its platform marks, its self-closing timer, and the
// scene's refused nesting shown through it.
#include "CoreRegistries.h"
#include "DesignHost.h"
#include "DesignerTreeView.h"
#include "ObjectCompatbleForm.h"
#include "Strings.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include <gtest/gtest.h>

namespace {

// First-column texts of the top-level rows in the order shown; nested rows are not visited.
QStringList Rows(const QTreeWidget *Tree)
{
    QStringList rows;
    for (int i = 0; i < Tree->topLevelItemCount(); ++i)
        rows << Tree->topLevelItem(i)->text(0);
    return rows;
}

// Runs Inspect on the compatibility window once it is the modal window, then closes it with its
// own timer's tick.
void WhenShown(const std::function<void(TObjectCompatbleForm *)> &Inspect, bool *Seen)
{
    // Has to be armed before the call that opens the window, because that call returns only after
    // the window closes; the timer ticks in the window's own event loop meanwhile.
    auto *poll = new QTimer;
    poll->setInterval(5);
    // Inspect is copied because the caller's function object is a temporary, gone before the first
    // tick. Seen is kept as a pointer, so the caller's flag must outlive the poll.
    QObject::connect(poll, &QTimer::timeout, [poll, Inspect, Seen] {
        auto *form = qobject_cast<TObjectCompatbleForm *>(QApplication::activeModalWidget());
        if (!form)
            return;
        // Stopped before Inspect runs, so that events handled there cannot start a second round.
        // deleteLater, since this code runs inside the timer's own signal.
        poll->stop();
        poll->deleteLater();
        *Seen = true;
        Inspect(form);
        form->Timer1Timer();
    });
    poll->start();
}

TEST(ObjectCompatbleForm, ListsTheClassesOrAllAndMarksThePlatformsOfTheClass)
{
    TObjectCompatbleForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Object Nested Model"));
    EXPECT_TRUE(form.Timer1()->isActive());
    EXPECT_EQ(form.Timer1()->interval(), 20000);

    TStringList children;
    GetAllowedChildClasses(QStringLiteral("TXModBusTCPClient"), &children);
    // Keeps the comparison below from passing on two empty lists.
    ASSERT_GT(children.Count(), 0);
    form.FillChildClassList(&children);
    QStringList expected = children.ToStringList();
    // The window is expected to list classes by name without regard to case, whatever order the
    // registry gives.
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(Rows(form.ChildTreeView()), expected);

    // A class without registered parents: the one row "<All>".
    TStringList none;
    GetAllowedParentClasses(QStringLiteral("TXGaugeC"), &none);
    ASSERT_EQ(none.Count(), 0);
    form.FillParentClassList(&none);
    EXPECT_EQ(Rows(form.ParentTreeView()), QStringList{QStringLiteral("<All>")});

    form.SetCuttentClass(QStringLiteral("TXGaugeC"));
    EXPECT_EQ(form.CurrentImage()->toolTip(), QStringLiteral("TXGaugeC"));
    const struct
    {
        TXPlatform Platform;
        QLabel *Mark;
    } marks[] = {{TXPlatform::pfAndroid, form.SupportAndroid()},
                 {TXPlatform::pfWindows, form.SupportWin()},
                 {TXPlatform::pfLinux, form.SupportLinux()}};
    for (const auto &m : marks) {
        // The expected marks come from the platform lists themselves, so the test holds when a
        // class is added to a platform. The form is never shown here, so isVisible() would be
        // false for every mark; isVisibleTo() asks whether it would show along with the form.
        const bool listed = PlatformClassList(m.Platform)->IndexOf(QStringLiteral("TXGaugeC")) >= 0;
        EXPECT_EQ(m.Mark->isVisibleTo(&form), listed) << m.Mark->objectName().toStdString();
    }
    // A class no platform list holds has no marks.
    form.SetCuttentClass(QStringLiteral("TXNoSuchClass"));
    for (const auto &m : marks)
        EXPECT_FALSE(m.Mark->isVisibleTo(&form));
}

TEST(ObjectCompatbleForm, ARefusedNestingOpensTheWindowWithTheAllowedParentsAndItsTimerClosesIt)
{
    TDesignHost Host;
    // Installs the real window as the answer to a refused nesting, so it has to come before Place.
    SetNestingDialog(ShowNestingDialogWindow);
    bool seen = false;
    WhenShown(
        [](TObjectCompatbleForm *form) {
            EXPECT_EQ(form->windowTitle(), QStringLiteral("(TXPlcMRegister->TXScheme) Source And Target Is Not Compatible."));
            EXPECT_EQ(form->CurrentImage()->toolTip(), QStringLiteral("TXPlcMRegister"));
            // A refusal concerns where the class may go, so only the list of parents is shown.
            EXPECT_FALSE(form->ChildCalloutRectangle()->isVisibleTo(form));
            EXPECT_TRUE(form->ParentRectangle()->isVisibleTo(form));
            EXPECT_EQ(Rows(form->ParentTreeView()), QStringList{QStringLiteral("TXPlcMRegisters")});
        },
        &seen);
    // Blocks until the poll has closed the window, so seen is settled when it returns. The object
    // is refused because the scheme is not among its allowed parents.
    EXPECT_FALSE(Host.Place(QStringLiteral("TXPlcMRegister"), Host.Scheme(), {5, 5}));
    EXPECT_TRUE(seen);
    // The tick called by the poll is what closed the window; none is left open for the next test.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(ObjectCompatbleForm, CompatibilityShowsBothListsUnderTheSelectedClassCaption)
{
    bool seen = false;
    WhenShown(
        [](TObjectCompatbleForm *form) {
            EXPECT_EQ(form->windowTitle(), QStringLiteral("(TXGaugeC) Selected class ."));
            EXPECT_TRUE(form->ChildCalloutRectangle()->isVisibleTo(form));
            EXPECT_TRUE(form->ParentRectangle()->isVisibleTo(form));
            EXPECT_EQ(Rows(form->ParentTreeView()), QStringList{QStringLiteral("<All>")});
        },
        &seen);
    // Opens the same window without a refused placement, so the caption names one class and both
    // lists are visible.
    ShowClassCompatibility(QStringLiteral("TXGaugeC"));
    EXPECT_TRUE(seen);
}

} // namespace
