// Windows: hosting controls at window coordinates, the root of the parent chain, closing, modal
// runs, keys and mouse from the system's events, outer and client size.
#include "ClassRegistry.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "Dispatcher.h"
#include "FmxStreamTree.h"
#include "Form.h"
#include "Layout.h"
#include "InputRouter.h"
#include "KeyCodes.h"
#include "ScrollBox.h"
#include "Timer.h"
#include "Shapes.h"
#include "UiTestSupport.h"
#include "WaitUntil.h"
#include <QApplication>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives real forms and checks what reaches the controls inside them. Box and MakeForm build the
// scene; input then enters through the form's own mouse methods or as Qt events sent to its view
// or viewport, and the tests look at handler logs, geometry or painted pixels. Closing, modal runs
// and timers need the event loop to turn, so those tests queue work first or wait on a condition.
// Box makes its rectangle without an owner and sets the parent last, so the control arrives in the
// tree with its bounds and colours complete.
TRectangle *Box(TFmxObject *Parent, TRectF R, TAlphaColor Color)
{
    auto *r = new TRectangle;
    r->SetBounds(R.x(), R.y(), R.width(), R.height());
    r->Fill()->SetColor(Color);
    r->Stroke()->SetKind(TBrushKind::None);
    r->SetParent(Parent);
    return r;
}

// A borderless form of a known client size.
std::unique_ptr<TForm> MakeForm(int W = 300, int H = 200)
{
    auto form = std::make_unique<TForm>();
    // Without a border the frame takes no space, so W and H are the client size too and the tests
    // can use plain numbers.
    form->SetBorderStyle(TFormBorderStyle::None);
    form->SetBounds(0, 0, W, H);
    return form;
}

} // namespace

// The rectangle ends at 300 + 50 = 350 in a window 200 high, so there are 150 pixels to scroll.
// The test follows that range through painting, clamping, the wheel and a resize that makes it
// vanish.
TEST(Form, ScrollBoxFillsTheWindowAndScrollsItsContent)
{
    auto form = MakeForm();
    auto *scene = new TScrollBox;
    scene->SetParent(form.get());
    scene->SetAlign(TAlignLayout::Client);
    EXPECT_EQ(scene->BoundsRect(), TRectF(0, 0, 300, 200));

    // Content below the window: reachable by scrolling only.
    TRectangle *red = Box(scene, {20, 300, 50, 50}, 0xFFFF0000);
    EXPECT_EQ(red->Parent(), scene->Content()) << "children live on the content layer";
    EXPECT_EQ(red->Parent()->Parent(), scene);
    // The vertical bar takes its width from the content, which is why no horizontal bar is needed.
    EXPECT_EQ(scene->ContentBounds(), TRectF(0, 0, 300 - scene->VScrollBar()->Width(), 350));
    EXPECT_TRUE(scene->VScrollBar()->Visible());
    EXPECT_FALSE(scene->HScrollBar()->Visible());

    QImage img = form->PaintTo();
    EXPECT_TRUE(Near(Px(img, 40, 150), Qt::white));

    scene->SetViewportPosition({0, 120});
    // 300 in the content less 120 scrolled gives 180. The window ends at 200, so a strip of 20
    // pixels is visible and the pixel at y = 190 falls in it.
    EXPECT_EQ(red->AbsoluteRect(), TRectF(20, 180, 50, 50)) << "window coordinates follow the scroll";
    img = form->PaintTo();
    EXPECT_TRUE(Near(Px(img, 40, 190), QColor(255, 0, 0)));
    // Clamped to what there is to see.
    scene->SetViewportPosition({-10, 5000});
    // The negative x goes to 0 and 5000 to the largest offset, 350 - 200 = 150.
    EXPECT_EQ(scene->ViewportPosition(), TPointF(0, 150));

    // The wheel scrolls back up; a box with the wheel off keeps still.
    EXPECT_TRUE(form->MouseWheel({}, 120, 100, 100));
    // One wheel step of 120 moves the content by 40 pixels: 150 - 40 = 110.
    EXPECT_EQ(scene->ViewportPosition(), TPointF(0, 110));
    scene->SetDisableMouseWheel(true);
    // False tells the caller that nobody used the wheel.
    EXPECT_FALSE(form->MouseWheel({}, 120, 100, 100));

    // A resize of the window realigns the box and the range.
    form->SetBounds(0, 0, 300, 400);
    // At a height of 400 the content of 350 fits, so the bar goes and the old offset of 110 must
    // fall back to 0, or the content would stay shifted with no bar to bring it back.
    EXPECT_EQ(scene->Height(), 400);
    EXPECT_FALSE(scene->VScrollBar()->Visible());
    EXPECT_EQ(scene->ViewportPosition(), TPointF(0, 0));
}

TEST(Form, ContentBoundsCanBeReplacedAndBarsSwitchedOff)
{
    auto form = MakeForm();
    auto *box = new TScrollBox;
    box->SetParent(form.get());
    box->SetBounds(0, 0, 100, 100);
    box->OnCalcContentBounds = [](TFmxObject *, TRectF &r) { r = TRectF(0, 0, 400, 100); };
    // The handler was attached after the box had been laid out, so the content has to be realigned
    // for the replaced rectangle to count.
    box->RealignContent();
    EXPECT_EQ(box->ContentBounds(), TRectF(0, 0, 400, 100));
    EXPECT_TRUE(box->HScrollBar()->Visible());
    box->ScrollBy(1000, 0);
    // Asking for 1000 stops at the content's width less the viewport's. The viewport is read from
    // the box, so the check holds for any bar size.
    EXPECT_EQ(box->ViewportPosition().x(), 400 - box->ViewportSize().width());

    // Dragging the thumb scrolls.
    const TPointF thumb = box->HScrollBar()->LocalToAbsolute(box->HScrollBar()->ThumbRect().center());
    form->MouseDown(TMouseButton::Left, {}, thumb.x(), thumb.y());
    form->MouseMove({}, thumb.x() - 50, thumb.y());
    form->MouseUp(TMouseButton::Left, {}, thumb.x() - 50, thumb.y());
    // Before the drag the offset is at least 400 - 100 = 300. The limit is loose on purpose, as
    // the exact distance depends on the lengths of track and thumb.
    EXPECT_LT(box->ViewportPosition().x(), 250);

    box->SetShowScrollBars(false);
    EXPECT_FALSE(box->HScrollBar()->Visible());
    // With the bars off, the viewport gets back the space they took.
    EXPECT_EQ(box->ViewportSize(), TSizeF(100, 100));
}

// FormOf climbs the parents, from inner through outer, the content layer and the box to the form,
// and gives the form itself when started there. A control without a form at the top and a null
// pointer both give null.
TEST(Form, RootOfTheParentChainAndItsTagObject)
{
    auto form = MakeForm();
    auto *scene = new TScrollBox;
    scene->SetParent(form.get());
    form->SetTagObject(scene);
    auto *outer = Box(scene, {0, 0, 100, 100}, 0xFF00FF00);
    auto *inner = Box(outer, {10, 10, 20, 20}, 0xFF0000FF);

    for (TFmxObject *o : {static_cast<TFmxObject *>(form.get()), static_cast<TFmxObject *>(scene),
                          static_cast<TFmxObject *>(outer), static_cast<TFmxObject *>(inner)}) {
        EXPECT_EQ(TCommonCustomForm::FormOf(o), form.get());
        EXPECT_EQ(TCommonCustomForm::FormOf(o)->TagObject(), scene);
    }
    TRectangle loose;
    EXPECT_EQ(TCommonCustomForm::FormOf(&loose), nullptr);
    EXPECT_EQ(TCommonCustomForm::FormOf(nullptr), nullptr);
    // The tag does not own: it empties when the scene goes.
    delete scene;
    EXPECT_EQ(form->TagObject(), nullptr);
}

// Closing runs in two steps: OnCloseQuery may refuse, and then OnClose picks the action. The query
// handler stays attached throughout, so canClose remains true for the later closes.
TEST(Form, CloseAsksThenActsAndHandlersReplaceEachOther)
{
    auto form = MakeForm();
    form->Show();
    ASSERT_TRUE(form->Visible());
    EXPECT_EQ(TScreen::ActiveForm(), form.get());

    bool canClose = false;
    form->OnCloseQuery = [&](TFmxObject *, bool &c) { c = canClose; };
    form->Close();
    EXPECT_TRUE(form->Visible()) << "the query refused";

    canClose = true;
    QStringList log;
    form->OnClose = [&](TFmxObject *, TCloseAction &) { log << "first"; };
    form->OnClose = [&](TFmxObject *Sender, TCloseAction &) {
        log << "second";
        // Close is called while a close is already running. The single "second" in the log shows
        // that the inner call does not run the handler again, which would otherwise recurse
        // without end.
        static_cast<TCommonCustomForm *>(Sender)->Close(); // closing again from the handler
    };
    form->Close();
    EXPECT_EQ(log, QStringList{"second"});
    // The handler left the action alone, and the form is hidden.
    EXPECT_FALSE(form->Visible());

    // caNone keeps it; caFree frees it on a later turn.
    form->Show();
    form->OnClose = [](TFmxObject *, TCloseAction &a) { a = TCloseAction::caNone; };
    form->Close();
    EXPECT_TRUE(form->Visible());
    form->OnClose = [](TFmxObject *, TCloseAction &a) { a = TCloseAction::caFree; };
    // The guarded pointer turns null when the form is destroyed, so the test can watch for that
    // without touching freed memory.
    QPointer<TForm> watch(form.get());
    form->Close();
    // With caFree the form deletes itself, so the unique_ptr has to give it up first or it would
    // be deleted twice. It is still alive on the next line, because the deletion waits for the
    // event loop.
    form.release();
    EXPECT_TRUE(watch);
    EXPECT_TRUE(WaitUntil([&] { return watch.isNull(); }));
}

// QWidget::close returns whether the close was accepted. The first request is answered with
// caNone, so it gives false and the window stays; the second is answered with caHide and gives
// true. The count of two shows that OnClose ran once per request.
TEST(Form, TheWindowsCloseRequestGoesThroughClose)
{
    auto form = MakeForm();
    form->Show();
    int closes = 0;
    form->OnClose = [&](TFmxObject *, TCloseAction &a) {
        ++closes;
        a = closes == 1 ? TCloseAction::caNone : TCloseAction::caHide;
    };
    EXPECT_FALSE(form->Handle()->close());
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(form->Handle()->close());
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(closes, 2);
}

TEST(Form, ShowModalRunsUntilAResult)
{
    auto form = MakeForm();
    // ShowModal does not return until there is a result, so the call that ends it has to be queued
    // beforehand; it fires inside the modal loop.
    QTimer::singleShot(0, form.get(), [&] { form->SetModalResult(mrOk); });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_FALSE(form->Visible());

    // Closed without a result: cancel.
    QTimer::singleShot(0, form.get(), [&] { form->Close(); });
    // The form still had mrOk from the first run. Getting mrCancel shows that an old result does
    // not carry over.
    EXPECT_EQ(form->ShowModal(), mrCancel);
}

// Qt key events are sent to the view and must arrive as system key codes, at the form's handler
// before the focused control's. F1, F2 and Escape become 112, 113 and 27.
TEST(Form, KeysArriveAsSystemKeyCodesFormFirst)
{
    auto form = MakeForm();
    form->Show();
    auto *target = Box(form.get(), {0, 0, 50, 50}, 0xFFFF0000);
    target->SetCanFocus(true);
    target->SetFocus();
    QList<int> formKeys, controlKeys;
    form->OnKeyUp = [&](TFmxObject *, int &Key, QChar &, TShiftState) {
        formKeys << Key;
        // This is F2. Setting the key to 0 ends its way, so the control's list holds 112 and 27
        // but not 113.
        if (Key == vkF1 + 1)
            Key = 0; // taken by the window
    };
    target->OnKeyUp = [&](TControl *, int &Key, QChar &, TShiftState) { controlKeys << Key; };

    for (Qt::Key k : {Qt::Key_F1, Qt::Key_F2, Qt::Key_Escape}) {
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QCoreApplication::sendEvent(form->View(), &release);
    }
    EXPECT_EQ(formKeys, (QList<int>{112, 113, 27}));
    EXPECT_EQ(controlKeys, (QList<int>{112, 27}));

    // A held key: its repeats come as key-downs, and only the last release is one.
    QList<int> downs;
    controlKeys.clear();
    target->OnKeyDown = [&](TControl *, int &Key, QChar &, TShiftState) { downs << Key; };
    // Plays a held key the way Qt may deliver it: one press, then two pairs of release and press
    // marked as auto-repeat, then a real release after the loop.
    for (const bool repeat : {false, true, true}) {
        if (repeat) {
            QKeyEvent between(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier, QString(), true);
            QCoreApplication::sendEvent(form->View(), &between);
        }
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(form->View(), &down);
    }
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(form->View(), &up);
    EXPECT_EQ(downs, (QList<int>{vkDelete, vkDelete, vkDelete}));
    // The two repeated releases must be dropped: three key-downs arrive but a single key-up.
    EXPECT_EQ(controlKeys, QList<int>{vkDelete});

    // Tab moves the focus along the tree.
    auto *second = Box(form.get(), {60, 0, 50, 50}, 0xFF00FF00);
    second->SetCanFocus(true);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(form->View(), &tab);
    EXPECT_EQ(form->Focused(), second);
}

// Events go to the viewport, the widget that receives the mouse in a QGraphicsView. The point
// (110, 60) lies inside the button, which spans 100 to 140 and 50 to 80.
TEST(Form, MouseEventsOfTheViewReachControlsAtViewCoordinates)
{
    auto form = MakeForm();
    form->Show();
    auto *button = Box(form.get(), {100, 50, 40, 30}, 0xFFFF0000);
    button->SetCursor(crHandPoint);
    int clicks = 0;
    button->OnClick = [&](TControl *) { ++clicks; };
    QWidget *vp = form->View()->viewport();
    const QPointF at(110, 60);
    QMouseEvent move(QEvent::MouseMove, at, vp->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent press(QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // The move comes first because hover state and cursor follow from it, before any button is
    // pressed.
    QCoreApplication::sendEvent(vp, &move);
    EXPECT_TRUE(button->IsMouseOver());
    EXPECT_EQ(vp->cursor().shape(), Qt::PointingHandCursor);
    QCoreApplication::sendEvent(vp, &press);
    QCoreApplication::sendEvent(vp, &release);
    EXPECT_EQ(clicks, 1);
}

// An exception must not pass through Qt's event delivery, so handler errors are caught on the way
// and passed on as messages. The test raises one from a click, one from a key and one from a
// timer, where there is no caller of our own to catch it.
TEST(Form, HandlersThatRaiseAreReportedAndNeverUnwindTheEventLoop)
{
    QStringList reports;
    SetThreadErrorHandler([&](const QString &Message) { reports << Message; });
    auto form = MakeForm();
    form->Show();
    auto *button = Box(form.get(), {100, 50, 40, 30}, 0xFFFF0000);
    button->OnClick = [](TControl *) { throw Exception(QStringLiteral("click failed")); };
    form->OnKeyUp = [](TFmxObject *, int &, QChar &, TShiftState) { throw Exception(QStringLiteral("key failed")); };
    QWidget *vp = form->View()->viewport();
    const QPointF at(110, 60);
    QMouseEvent press(QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QKeyEvent key(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    EXPECT_NO_THROW(QCoreApplication::sendEvent(vp, &press));
    EXPECT_NO_THROW(QCoreApplication::sendEvent(vp, &release));
    EXPECT_NO_THROW(QCoreApplication::sendEvent(form->View(), &key));

    // A timer's handler runs from the event loop itself.
    TTimer timer;
    int ticks = 0;
    timer.OnTimer = [&](TTimer *) {
        ++ticks;
        throw Exception(QStringLiteral("tick failed"));
    };
    timer.SetInterval(1);
    timer.SetEnabled(true);
    // Waiting for two ticks proves that the first exception did not stop the timer. The result is
    // kept in a variable so that the clean-up below runs before it is checked.
    const bool ticked = WaitUntil([&] { return ticks >= 2; }); // the timer goes on after a failing tick
    timer.SetEnabled(false);
    // The handler refers to the local list of reports, so it is removed before that list goes. The
    // timer is stopped first so that no late tick raises in between.
    SetThreadErrorHandler(nullptr);
    EXPECT_TRUE(ticked);
    // More ticks may have fired before the timer stopped, so only the first four messages are
    // compared.
    EXPECT_EQ(reports.mid(0, 4), (QStringList{"click failed", "key failed", "tick failed", "tick failed"}));
}

TEST(Form, OuterAndClientSizeBorderTransparencyAndState)
{
    auto form = std::make_unique<TForm>();
    form->SetBounds(10, 20, 400, 300);
    form->Show();
    // Gives the window system a turn, as the frame's size may be known only once the window is
    // shown.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->Width(), 400);
    EXPECT_EQ(form->ClientWidth(), 400 - form->FrameWidth());
    EXPECT_EQ(form->ClientHeight(), 300 - form->FrameHeight());
    // A platform may draw no frame at all, so zero is accepted.
    EXPECT_GE(form->FrameWidth(), 0);
    form->SetClientWidth(200);
    EXPECT_EQ(form->ClientWidth(), 200);
    // Setting the client width keeps the frame and changes the outer width to match.
    EXPECT_EQ(form->Width(), 200 + form->FrameWidth());

    form->SetBorderStyle(TFormBorderStyle::None);
    EXPECT_EQ(form->FrameWidth(), 0);
    EXPECT_EQ(form->ClientWidth(), form->Width());
    // Qt hides a widget when its window flags change, so a form that was showing has to be shown
    // again after a new border style.
    EXPECT_TRUE(form->Visible());

    EXPECT_TRUE(Near(Px(form->PaintTo(), 5, 5), Qt::white));
    form->SetTransparency(true);
    EXPECT_EQ(Px(form->PaintTo(), 5, 5).alpha(), 0);

    form->Minimize();
    EXPECT_EQ(form->WindowState(), TWindowState::wsMinimized);

    EXPECT_GT(TScreen::Size().width(), 0);
    EXPECT_TRUE(TScreen::Size().width() >= TScreen::WorkAreaRect().width());
}

// The guarded pointer shows that the control, which has no owner, is destroyed with the form it
// was put in.
TEST(Form, FreeingTheWindowFreesItsControls)
{
    auto form = MakeForm();
    QPointer<TRectangle> r = Box(form.get(), {0, 0, 10, 10}, 0xFFFF0000);
    auto *scene = form->Scene();
    EXPECT_EQ(r->Scene(), scene);
    form.reset();
    EXPECT_FALSE(r);
}

TEST(ScrollBoxText, ChildrenOfTheContentAreWrittenAsTheBoxsOwn)
{
    InstallFmxStreamTree();
    // The reader makes objects from the class names in the text, so both classes have to be
    // registered before the copy is read.
    RegisterClasses<TFramedScrollBox, TRectangle>();
    TComponent owner;
    auto *box = new TFramedScrollBox(&owner);
    box->SetName("Box");
    TLayout host;
    box->SetParent(&host); // applies the style
    for (const char *name : {"First", "Second"}) {
        auto *r = new TRectangle(&owner);
        r->SetName(name);
        r->SetParent(box);
    }
    // The box had a host so that it would be styled. Without that step, the checks below that
    // style parts stay out of the text would have nothing to catch.
    box->SetParent(nullptr);
    const QString text = ComponentToText(box);
    EXPECT_TRUE(text.contains("object First: TRectangle")) << text.toStdString();
    EXPECT_TRUE(text.contains("object Second: TRectangle"));
    EXPECT_FALSE(text.contains("TLayout")) << "style parts are not written";
    EXPECT_FALSE(text.contains("TScrollContent"));
    EXPECT_FALSE(text.contains("StyleName"));

    std::unique_ptr<TComponent> copy(ComponentFromText(text));
    auto *copyBox = qobject_cast<TFramedScrollBox *>(copy.get());
    ASSERT_TRUE(copyBox);
    ASSERT_EQ(copyBox->ContentCount(), 2);
    // The index counts from zero, so this also shows that reading keeps the children's order.
    EXPECT_EQ(copyBox->ContentControls(1)->Name(), "Second");
    EXPECT_TRUE(copyBox->FindStyleResource("background")) << "loading applies the style";
}

// Once embedded, the form's window is a plain child widget of the host. Its geometry then sets the
// client size, and the aligned filler follows, while SetBounds no longer moves it.
TEST(Form, AnEmbeddedFormIsSizedByItsHostAndTakesItsInput)
{
    QWidget host;
    host.resize(400, 300);
    auto form = std::make_unique<TForm>();
    form->SetBounds(50, 60, 120, 90);
    form->SetEmbeddedParent(&host);
    form->Handle()->show();
    EXPECT_TRUE(form->Embedded());
    EXPECT_EQ(form->Handle()->parentWidget(), &host);
    EXPECT_FALSE(form->Handle()->isWindow());
    auto *filler = Box(form.get(), {0, 0, 10, 10}, 0xFF00FF00);
    filler->SetAlign(TAlignLayout::Client);
    host.show();
    form->Handle()->setGeometry(10, 20, 200, 100);
    EXPECT_EQ(form->ClientWidth(), 200);
    EXPECT_EQ(form->ClientHeight(), 100);
    EXPECT_EQ(filler->Width(), 200);
    EXPECT_EQ(filler->Height(), 100);
    // Window geometry no longer places it; the host's layout does.
    form->SetBounds(0, 0, 50, 50);
    EXPECT_EQ(form->Handle()->geometry(), QRect(10, 20, 200, 100));

    int clicks = 0;
    filler->OnClick = [&](TControl *) { ++clicks; };
    QWidget *vp = form->View()->viewport();
    // This point is inside the 200 x 100 area given by the host but outside both the filler's
    // first 10 x 10 and the 50 x 50 asked for above, so a click counts only if the host's size is
    // in force.
    const QPointF at(100, 50);
    QMouseEvent press(QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &press);
    QCoreApplication::sendEvent(vp, &release);
    EXPECT_EQ(clicks, 1);

    // Freed before its host, as hosts do.
    form.reset();
    // The form must take its view out of the host when it goes, leaving no orphan widget behind.
    EXPECT_TRUE(host.findChildren<QGraphicsView *>().isEmpty());
}
