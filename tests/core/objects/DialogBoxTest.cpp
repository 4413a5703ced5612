// The dialog box in running projects: shown by a value link in front of the scene, hidden by its
// time-out, dragged and kept alive by the pointer, modal; its borrowed outline and what of it the
// project text keeps.
#include "EventFixtures.h"
#include "Exception.h"
#include "Image.h"
#include "ObjectLookup.h"
#include "LogChannel.h"
#include "ObjectText.h"
#include "PathData.h"
#include "PathShape.h"
#include "SharedDrawing.h"
#include "TestMainForm.h"
#include "TestSupport.h"
#include "Timer.h"
#include "WaitUntil.h"
#include "XDialogFormP.h"
#include "XPathSource.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

// A path object of the scheme as the graphics library provides it.
class TDialogPathSource : public TPath, public IXPathSource
{
    Q_OBJECT
    Q_INTERFACES(IXPathSource)
public:
    explicit TDialogPathSource(TComponent *AOwner = nullptr) : TPath(AOwner) {}
    // The qualified call reaches the path data of the graphics class; a bare Data() would call
    // this override again without end.
    TPathData *Data() const override { return TPath::Data(); }
    TBrush *Fill() const override { return TShape::Fill(); }
};

namespace {

using namespace std::chrono_literals;

class DialogBox : public ::testing::Test
{
protected:
    // Project texts name their classes, so these are registered once before the first test reads
    // one.
    static void SetUpTestSuite() { RegisterEventFixtures(); }
    void SetUp() override
    {
        SetBeepHandler([this] { ++Beeps; });
    }
    // The handler captures this fixture, which is gone after the test, so it must not stay
    // installed.
    void TearDown() override { SetBeepHandler(nullptr); }
    int Beeps = 0;
};

// Source drives Dialog1 through a value link; Button1 lies where the box does not.
QString DialogProject(const QStringList &DialogLines)
{
    // The button covers 300 to 350 across and 200 to 250 down, well away from the dialog's show
    // position of 30, 40. Extra dialog lines come after the fixed ones, inside the same object
    // block.
    return SchemeText(
        ObjectText(QStringLiteral("Source"), QStringLiteral("TLinkedValue"), {},
                   ObjectText(QStringLiteral("Link"), QStringLiteral("TXLinkToValue"), {QStringLiteral("ToObject = Dialog1")}))
        + ObjectText(QStringLiteral("Button1"), QStringLiteral("TLinkedValue"),
                     {QStringLiteral("Position.X = 300"), QStringLiteral("Position.Y = 200"),
                      QStringLiteral("Size.Width = 50"), QStringLiteral("Size.Height = 50")})
        + ObjectText(QStringLiteral("Dialog1"), QStringLiteral("TXDialogFormP"),
                     QStringList{QStringLiteral("ShowPosition.X = 30"), QStringLiteral("ShowPosition.Y = 40"),
                                 QStringLiteral("Text = 'Pump stopped'")}
                         + DialogLines));
}

// The lines of Name's own block in an object text (without its children's blocks).
QString BlockOf(const QString &Text, const QString &Name)
{
    const QStringList lines = Text.split(QLatin1Char('\n'));
    QString block;
    // -1 means the wanted object has not been reached, 0 its own lines, and anything higher a
    // nested object or collection item.
    int depth = -1;
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        if (depth < 0) {
            // The colon ends the name, so Dialog1 does not match an object called Dialog10.
            if (t.startsWith(QStringLiteral("object ") + Name + QLatin1Char(':')))
                depth = 0;
            continue;
        }
        // Collection items close with an end line just as objects do; if they were not counted,
        // the first item's end would be taken for the end of the block.
        if (t.startsWith(QStringLiteral("object ")) || t == QStringLiteral("item"))
            ++depth;
        else if (t.startsWith(QStringLiteral("end")) && depth-- == 0)
            break;
        else if (depth == 0)
            block += t + QLatin1Char('\n');
    }
    // Empty when there is no object of that name, so a check that a line is missing proves
    // something only beside one that finds a line.
    return block;
}

// The window's mouse calls take absolute coordinates. Going through the control keeps a test point
// on it wherever the box has been placed.
TPointF At(const TControl *Control, const TPointF &Local)
{
    return Control->LocalToAbsolute(Local);
}

TEST_F(DialogBox, ALinkShowsItInFrontAtItsShowPositionAndTheTimeOutHidesIt)
{
    TRunningProject run(DialogProject({QStringLiteral("TimeOut = 300")}));
    auto *box = run.Get<TXDialogFormP>(QStringLiteral("Dialog1"));
    auto *source = run.Get<TLinkedValue>(QStringLiteral("Source"));
    ASSERT_TRUE(box && source);
    EXPECT_FALSE(box->Visible()) << "hidden from the run's start";
    // A box without an icon passes as well.
    EXPECT_FALSE(box->Icon() && box->Icon()->Visible());

    // The box is not called directly: the value travels from Source over the link to Dialog1.
    source->SetValue(true);
    EXPECT_TRUE(box->Visible());
    EXPECT_TRUE(box->Value());
    TXScene *scene = run.Window()->TestMainProject()->MainScene();
    // In the scene, above the scheme and everything else there.
    EXPECT_EQ(GetScene<TXScene>(box), scene);
    EXPECT_NE(box->Parent(), run.Scheme());
    // Later children are drawn over earlier ones, so last in the list means in front.
    EXPECT_EQ(box->Parent()->ChildList().last(), box);
    EXPECT_EQ(box->Position()->Point(), TPointF(30, 40));

    EXPECT_TRUE(WaitUntil([&] { return !box->Visible(); })) << "the time-out hides it";
    // The time-out takes the value back along with the box, so the two do not drift apart.
    EXPECT_FALSE(box->Value());

    // Shown again, any number of times; False hides it at once.
    source->SetValue(false);
    // Source still held True after the time-out, so it passes through False first and True reaches
    // the link as a new change.
    source->SetValue(true);
    EXPECT_TRUE(box->Visible());
    source->SetValue(false);
    EXPECT_FALSE(box->Visible());
}

TEST_F(DialogBox, ATimeOutOfZeroOrLessNeverHidesIt)
{
    for (const char *timeOut : {"0", "-5"}) {
        SCOPED_TRACE(timeOut);
        TRunningProject run(DialogProject({QStringLiteral("TimeOut = %1").arg(QLatin1String(timeOut))}));
        auto *box = run.Get<TXDialogFormP>(QStringLiteral("Dialog1"));
        box->Show();
        // Zero and -5 leave the timer stopped altogether, and this check settles the matter; the
        // short wait after it merely confirms that the box stays.
        EXPECT_FALSE(box->TimeOutTimer()->IsRunning());
        ServeEventsFor(100ms);
        EXPECT_TRUE(box->Visible());
        box->Hide();
        EXPECT_FALSE(box->Visible());
    }
}

// A move over the box restarts its time-out: it hides a whole time-out after the move, whenever
// the move came.
TEST_F(DialogBox, APointerMoveOverItRestartsTheTimeOut)
{
    TRunningProject run(DialogProject({QStringLiteral("TimeOut = 1000")}));
    auto *box = run.Get<TXDialogFormP>(QStringLiteral("Dialog1"));
    TTestMainForm *window = run.Window();
    box->SetValue(true);
    QElapsedTimer clock;
    clock.start();
    // Events are served during the wait so that the timer can run. 300 of the 1000 milliseconds
    // are used up when the move comes.
    ServeEventsFor(300ms);
    ASSERT_TRUE(box->Visible());
    const TPointF p = At(box, {20, 20});
    window->MouseMove({}, p.x(), p.y());
    // Read once the move has been handled, so the measured span starts no earlier than the
    // restarted time-out.
    const qint64 movedAt = clock.elapsed();
    ASSERT_TRUE(WaitUntil([&] { return !box->Visible(); }));
    // Without a restart the box would hide about 700 ms after the move, and with it after about
    // 1000. The limit of 900 tells the two apart and leaves some room for timer inaccuracy.
    EXPECT_GE(clock.elapsed() - movedAt, 900) << "the time-out counted from the move";
}

TEST_F(DialogBox, TheOperatorDragsItUnlessDontMoveIsSet)
{
    // Each setting gets its own project, so the second box starts again from its show position.
    for (bool dontMove : {false, true}) {
        SCOPED_TRACE(dontMove);
        TRunningProject run(DialogProject({dontMove ? QStringLiteral("DontMove = True") : QStringLiteral("DontMove = False")}));
        auto *box = run.Get<TXDialogFormP>(QStringLiteral("Dialog1"));
        TTestMainForm *window = run.Window();
        box->Show();
        const TPointF from = At(box, {20, 20});
        window->MouseDown(TMouseButton::Left, TShiftStateItem::Left, from.x(), from.y());
        // The left button stays in the shift state during the move, as it does in a real drag.
        window->MouseMove(TShiftStateItem::Left, from.x() + 15, from.y() + 5);
        window->MouseUp(TMouseButton::Left, {}, from.x() + 15, from.y() + 5);
        // A drag by 15, 5 takes the box from 30, 40 to 45, 45.
        EXPECT_EQ(box->Position()->Point(), dontMove ? TPointF(30, 40) : TPointF(45, 45));
    }
}

TEST_F(DialogBox, AModalBoxTakesEveryPressAndBeepsOnThoseBesideIt)
{
    for (bool modal : {true, false}) {
        SCOPED_TRACE(modal);
        // Both rounds run in one fixture, so the count of the modal round has to be cleared.
        Beeps = 0;
        TRunningProject run(DialogProject({modal ? QStringLiteral("Modal = True") : QStringLiteral("Modal = False")}));
        auto *box = run.Get<TXDialogFormP>(QStringLiteral("Dialog1"));
        auto *button = run.Get<TLinkedValue>(QStringLiteral("Button1"));
        int presses = 0;
        // The button has to take part in hit testing, or its press count would stay at 0 whether
        // or not the box is modal.
        button->SetHitTest(true);
        button->OnMouseDown = [&](TControl *, TMouseButton, TShiftState, double, double) { ++presses; };
        TTestMainForm *window = run.Window();
        box->Show();

        const TPointF beside = At(button, {25, 25});
        window->MouseDown(TMouseButton::Left, TShiftStateItem::Left, beside.x(), beside.y());
        window->MouseUp(TMouseButton::Left, {}, beside.x(), beside.y());
        // The press lands on the button. A modal box swallows it and beeps once; otherwise the
        // button gets it and nothing beeps.
        EXPECT_EQ(Beeps, modal ? 1 : 0);
        EXPECT_EQ(presses, modal ? 0 : 1);
        // A swallowed press beside the box must not start a drag either.
        EXPECT_EQ(box->Position()->Point(), TPointF(30, 40));

        const TPointF inside = At(box, {20, 20});
        window->MouseDown(TMouseButton::Left, TShiftStateItem::Left, inside.x(), inside.y());
        window->MouseUp(TMouseButton::Left, {}, inside.x(), inside.y());
        // The count is carried over from the press beside the box, so an unchanged number means
        // this press was silent.
        EXPECT_EQ(Beeps, modal ? 1 : 0) << "a press on the box does not beep";

        // Hidden, it claims nothing.
        box->Hide();
        window->MouseDown(TMouseButton::Left, TShiftStateItem::Left, beside.x(), beside.y());
        window->MouseUp(TMouseButton::Left, {}, beside.x(), beside.y());
        // Presses add up over the round: the modal box kept the first from the button, which gives
        // 0 + 1, while the other round has 1 + 1.
        EXPECT_EQ(presses, modal ? 1 : 2);
    }
}

TEST_F(DialogBox, ShowOutsideAScenePutsTheLookUpErrorToTheCaller)
{
    // The box has no parent, so there is no scene above it to be found.
    TXDialogFormP box;
    EXPECT_THROW(
        {
            try {
                box.Show();
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), QStringLiteral("GlobalFunction.GetScene() Not Found."));
                // Thrown again after the message is compared; if it ended here, EXPECT_THROW would
                // see no exception and fail.
                throw;
            }
        },
        Exception);
}

TEST_F(DialogBox, AValueReadFromTheTextShowsNothing)
{
    // The stored True arrives while the project is read, and the box must still start hidden,
    // unlike with a True sent over the link at run time.
    TRunningProject run(DialogProject({QStringLiteral("Value = True")}));
    EXPECT_FALSE(run.Get<TXDialogFormP>(QStringLiteral("Dialog1"))->Visible());
}

// The outline and fill of a path object; the shared square again when the object goes, and the
// own outline written only while no path object gives it.
TEST_F(DialogBox, APathObjectLendsOutlineAndFillAndOnlyTheOwnOutlineIsStored)
{
    TControl root;
    root.SetName(QStringLiteral("Main"));
    auto *box = new TXDialogFormP(&root);
    box->SetName(QStringLiteral("Dialog1"));
    box->SetParent(&root);
    auto *source = new TDialogPathSource(&root);
    source->SetName(QStringLiteral("Arrow"));
    source->SetParent(&root);
    // A triangle, so that the copied outline can't be mistaken for the square.
    source->Data()->SetData(QStringLiteral("M0,0 L50,100 L100,0 Z"));
    source->Fill()->SetColor(0xFF00FF00);
    // Kept as text for comparison: a box without a path object shows this shared outline, and must
    // show it again once the path object goes.
    const QString square = SharedDrawing()->UnitSquare->Data();
    EXPECT_EQ(box->Data()->Data(), square);

    QString text = BlockOf(ObjectToDfmText(&root), QStringLiteral("Dialog1"));
    EXPECT_TRUE(text.contains(QStringLiteral("Data.Data = "))) << text.toStdString();

    box->SetPath(source);
    // Outline texts are compared, not pointers, because the box holds a copy of the source's path.
    EXPECT_EQ(box->Data()->Data(), source->Data()->Data());
    EXPECT_EQ(box->Fill()->Color(), 0xFF00FF00u);
    text = BlockOf(ObjectToDfmText(&root), QStringLiteral("Dialog1"));
    // Finding the reference also proves that the block was found, which gives the missing outline
    // below its meaning.
    EXPECT_TRUE(text.contains(QStringLiteral("Path = Arrow")));
    EXPECT_FALSE(text.contains(QStringLiteral("Data.Data = "))) << text.toStdString();

    // An edited path is copied again when the designer says so.
    source->Data()->SetData(QStringLiteral("M0,0 L100,100 L0,100 Z"));
    box->IDDoNotification(source, TXNotificationType::ntRefreshPaths, {});
    EXPECT_EQ(box->Data()->Data(), source->Data()->Data());

    // The notice comes while the source still exists, so the box lets go of it before any
    // deletion. The outline returns to the square and is written to the text again.
    box->IDDoNotification(source, TXNotificationType::ntBeforeOtherDelete, {});
    EXPECT_EQ(box->Path(), nullptr);
    EXPECT_EQ(box->Data()->Data(), square);
    EXPECT_TRUE(BlockOf(ObjectToDfmText(&root), QStringLiteral("Dialog1")).contains(QStringLiteral("Data.Data = ")));

    // A reference to something that is no path object stays empty.
    auto *plain = new TRectangle(&root);
    box->SetPath(plain);
    EXPECT_EQ(box->Path(), nullptr);
}

} // namespace

#include "DialogBoxTest.moc"
