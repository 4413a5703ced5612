// The scene's editing commands and keys in the designer: deleting with the notices that go
// before, copy and paste through the clipboard, object files, change of parent, step moves,
// z-order and rotation.
#include "Clipboard.h"
#include "CoreRegistries.h"
#include "DesignHost.h"
#include "FileSizeLimit.h"
#include "ObjectText.h"
#include "StreamError.h"
#include "Strings.h"
#include "TestSupport.h"
#include "XAlarm.h"
#include "XAlarmMenager.h"
#include "XGaugeC.h"
#include "XLabel.h"
#include "XTimer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using TNotice = TDesignBox::TNotice;
// Names for the two notices a delete sends: Other goes to the objects that stay, Self to the
// object being deleted. One paste test below has a local variable called Other, which hides this
// constant there.
constexpr auto Other = TXNotificationType::ntBeforeOtherDelete;
constexpr auto Self = TXNotificationType::ntBeforeSelfDelete;

// Builds the quoted name with which the scene's refusal messages begin, so the tests don't depend
// on what the host calls its scheme.
QString Quoted(const TFmxObject *Obj)
{
    return QLatin1Char('"') + Obj->Name() + QLatin1Char('"');
}

// An alarm that reports, as its destruction begins, what the scheme then holds.
class TProbeAlarm : public TXAlarm
{
public:
    using TXAlarm::TXAlarm;
    // A derived destructor's body runs before those of its bases, so the hook sees the scheme
    // while the TXAlarm part is still whole. Whatever the hook captures by reference must outlive
    // the alarm.
    ~TProbeAlarm() override
    {
        if (OnFree)
            OnFree();
    }
    std::function<void()> OnFree;
};

// An alarm manager that records its notices and the scene's state while they come.
class TProbeManager : public TXAlarmMenager
{
public:
    explicit TProbeManager(TComponent *AOwner, TXScene *Scene) : TXAlarmMenager(AOwner), FScene(Scene) {}
    // Records first and then passes the notice on, so the manager still reacts as a TXAlarmMenager
    // does. The name is stored and not the pointer, because the object named may be gone when the
    // test compares. SawInDelete and SawCursor are overwritten with each notice and keep the state
    // of the last one.
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override
    {
        Notices << TNotice{CurrObject->objectName(), NType};
        SawInDelete = FScene->InDelete();
        SawCursor = CursorService::GetCursor();
        TXAlarmMenager::IDDoNotification(CurrObject, NType, Parameter);
    }
    QList<TNotice> Notices;
    bool SawInDelete = false;
    TCursor SawCursor = crDefault;

private:
    TXScene *FScene;
};

// Makes an object past the scene's click path, so no nesting check, naming or snapping applies.
// The scheme owns it whatever its parent is, as with objects made by clicks. The designing state
// must be set by hand here, including that of anything the object made inside itself.
template <class T>
T *Make(TDesignHost &H, const QString &Name, TFmxObject *Parent, const TRectF &Bounds)
{
    auto *Obj = new T(H.Scheme());
    Obj->SetName(Name);
    Obj->SetParent(Parent);
    Obj->SetBoundsRect(Bounds);
    Obj->SetStateDeep(TComponentStateFlag::csDesigning, true);
    return Obj;
}

TDesignBox *Box(TDesignHost &H, const QString &Name, TFmxObject *Parent, const TRectF &Bounds = {10, 10, 60, 40})
{
    return Make<TDesignBox>(H, Name, Parent, Bounds);
}

// Gives the scene the keyboard with a click beside every object, then selects Obj.
void FocusAndSelect(TDesignHost &H, TFmxObject *Obj)
{
    // A click on the empty scheme selects the scheme, so Obj has to be selected after it. The
    // click is needed for tests that send keys, which go to the control with the focus.
    H.Click(H.At(H.Scheme(), {395, 295}));
    H.Scene()->SetSelectedObject(Obj);
}

// Leaves out children that are not stored. The selection frame is one of them: it sits in the
// scheme's child list beside the user's objects and would upset comparisons of their order.
QList<TFmxObject *> StoredChildren(const TFmxObject *Parent)
{
    QList<TFmxObject *> Result;
    for (TFmxObject *Child : Parent->ChildList())
        if (Child->Stored())
            Result << Child;
    return Result;
}

// Installs file dialogs that answer with the given names and record what they were asked.
class TDialogScope
{
public:
    // The dialogs capture this object, so it must stay alive while they are installed, and the
    // destructor replaces them with empty ones. The answers are read when a dialog is called,
    // which lets a test change them between two commands. An answer not yet set acts as a
    // cancelled dialog.
    TDialogScope()
    {
        TProjectDialogs D;
        D.SaveFileName = [this](const QString &Filter, const QString &Proposed) {
            Asked << Filter + QLatin1Char(' ') + Proposed;
            return SaveAnswer;
        };
        D.OpenFileName = [this](const QString &Filter, const QString &) {
            Asked << Filter;
            return OpenAnswer;
        };
        SetProjectDialogs(D);
    }
    ~TDialogScope() { SetProjectDialogs({}); }
    QString SaveAnswer, OpenAnswer;
    QStringList Asked;
};

QString ReadFile(const QString &Path)
{
    // An unreadable file gives a marker text and not an empty string, so it cannot pass for a file
    // that exists but is empty.
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()) : QStringLiteral("<missing>");
}

// --- delete --------------------------------------------------------------------------------------

TEST(SceneDelete, EveryOtherObjectDropsTheObjectAndWhatItHoldsBeforeItGoes)
{
    TDesignHost H;
    TXScheme *Scheme = H.Scheme();
    // The QPointers turn null when their objects are destroyed, so the test can ask afterwards
    // whether they are gone without touching freed memory.
    QPointer<TProbeManager> Manager = new TProbeManager(Scheme, H.Scene());
    Manager->SetName(QStringLiteral("AlarmMenager1"));
    Manager->SetParent(Scheme);
    Manager->SetBounds(20, 20, 200, 120);
    QPointer<TProbeAlarm> Alarm = new TProbeAlarm(Scheme);
    Alarm->SetName(QStringLiteral("Alarm1"));
    Alarm->SetParent(Manager);
    Manager->SetStateDeep(TComponentStateFlag::csDesigning, true);
    Alarm->SetStateDeep(TComponentStateFlag::csDesigning, true);
    // The scheme now refers to an object inside the part that will be deleted. That reference must
    // be cleared by the notices, before the alarm is destroyed.
    Scheme->SetAlarmInfo(Alarm);
    // Starts as true, the failing value, so the test also fails if the alarm's hook does not run
    // at all.
    bool InfoHeldAtFree = true;
    Alarm->OnFree = [&] { InfoHeldAtFree = Scheme->AlarmInfo() != nullptr; };
    // Recorders beside the manager and one level down.
    TDesignBox *Beside = Box(H, QStringLiteral("Beside"), Scheme, {250, 20, 60, 60});
    TDesignBox *Outer = Box(H, QStringLiteral("Outer"), Scheme, {250, 120, 100, 100});
    TDesignBox *Inner = Box(H, QStringLiteral("Inner"), Outer);

    FocusAndSelect(H, Manager);
    const int Rebuilds = H.ObjectInspector.Rebuilds;
    H.Scene()->SetNeedSave(false);
    H.Key(Qt::Key_Delete);

    EXPECT_TRUE(Manager.isNull());
    EXPECT_TRUE(Alarm.isNull());
    EXPECT_FALSE(InfoHeldAtFree) << "the scheme let go of its alarm before the alarm went";
    EXPECT_EQ(Scheme->AlarmInfo(), nullptr);
    // The object being deleted is announced first and what it holds after it. Each recorder must
    // get both notices once and in this order, also the one nested inside Outer.
    const QList<TNotice> Expected{{"AlarmMenager1", Other}, {"Alarm1", Other}};
    EXPECT_EQ(Beside->Notices, Expected);
    EXPECT_EQ(Outer->Notices, Expected);
    EXPECT_EQ(Inner->Notices, Expected);
    EXPECT_EQ(H.Scene()->SelectedObject(), Scheme);
    EXPECT_EQ(H.Frame()->Slave(), Scheme);
    EXPECT_FALSE(H.Scene()->InDelete());
    EXPECT_EQ(CursorService::GetCursor(), crDefault);
    EXPECT_TRUE(H.Scene()->NeedSave());
    // Two objects went, but the object inspector is rebuilt once for the whole command.
    EXPECT_EQ(H.ObjectInspector.Rebuilds, Rebuilds + 1);
}

TEST(SceneDelete, TheObjectHearsOfItsOwnDeleteWhileTheDeleteRuns)
{
    TDesignHost H;
    auto *Manager = new TProbeManager(H.Scheme(), H.Scene());
    Manager->SetName(QStringLiteral("AlarmMenager1"));
    Manager->SetParent(H.Scheme());
    QList<TNotice> Heard;
    bool InDelete = false;
    TCursor Cursor = crDefault;
    // The manager's records go with it: take them from a recorder that is told after it.
    TDesignBox *Last = Box(H, QStringLiteral("Last"), H.Scheme());
    // The manager is destroyed before DeleteSelected returns, so its records are copied from
    // inside the delete, when the scene reports a selection. The isEmpty test keeps the first
    // useful copy, so later calls don't touch the manager again once it may be gone.
    H.Scene()->OnDesignerSelectComponent = [&](QObject *) {
        if (H.Scene()->InDelete() && Heard.isEmpty()) {
            Heard = Manager->Notices;
            InDelete = Manager->SawInDelete;
            Cursor = Manager->SawCursor;
        }
    };
    // This selection calls the handler too, but InDelete is still false then, so nothing is copied
    // yet.
    H.Scene()->SetSelectedObject(Manager);
    H.Scene()->DeleteSelected();
    // The deleted object gets the Self notice and no Other notice about itself, while the recorder
    // beside it gets just the Other one.
    EXPECT_EQ(Heard, QList<TNotice>({{"AlarmMenager1", Self}}));
    EXPECT_TRUE(InDelete);
    EXPECT_EQ(Cursor, crSQLWait);
    EXPECT_EQ(Last->Notices, QList<TNotice>({{"AlarmMenager1", Other}}));
}

TEST(SceneDelete, TheNearestDesignParentIsSelectedAndToldAndAHeldKeyDeletesOnce)
{
    TDesignHost H;
    TDesignBox *Outer = Box(H, QStringLiteral("Outer"), H.Scheme(), {20, 20, 200, 200});
    TDesignBox *Middle = Box(H, QStringLiteral("Middle"), Outer, {10, 10, 150, 150});
    QPointer<TDesignBox> Inner = Box(H, QStringLiteral("Inner"), Middle);
    FocusAndSelect(H, Inner);
    // Held: the system repeats the key-down (some systems send releases between the repeats).
    H.KeyPress(Qt::Key_Delete);
    // After a delete the parent is selected, so a repeat that got through would delete Middle
    // next, then Outer. Repeated releases must not reopen the latch either; the release after the
    // loop, which is not a repeat, does that.
    for (int i = 0; i < 3; ++i) {
        H.KeyRelease(Qt::Key_Delete, {}, true);
        H.KeyPress(Qt::Key_Delete, {}, true);
    }
    H.KeyRelease(Qt::Key_Delete);
    EXPECT_TRUE(Inner.isNull());
    EXPECT_EQ(StoredChildren(Outer), QList<TFmxObject *>{Middle});
    EXPECT_EQ(H.Scene()->SelectedObject(), Middle);
    EXPECT_EQ(Middle->ChildDeletes, 1);
    // Both the parent and the grandparent hear of the delete, but the child-delete call checked
    // above is made once on Middle, the nearest design parent.
    EXPECT_EQ(Middle->Notices, QList<TNotice>({{"Inner", Other}}));
    EXPECT_EQ(Outer->Notices, QList<TNotice>({{"Inner", Other}}));

    // The next press deletes again.
    H.Key(Qt::Key_Delete);
    EXPECT_TRUE(StoredChildren(Outer).isEmpty());
    EXPECT_EQ(H.Scene()->SelectedObject(), Outer);
}

TEST(SceneDelete, TheSchemeStaysAndSaysSo)
{
    TDesignHost H;
    TDesignBox *Beside = Box(H, QStringLiteral("Beside"), H.Scheme());
    FocusAndSelect(H, H.Scheme());
    H.Key(Qt::Key_Delete);
    // The refusal is a plain message without a beep, and it comes before any notice is sent, so
    // the box beside hears nothing.
    EXPECT_EQ(H.Messages, QStringList{Quoted(H.Scheme()) + " Do Not Delete . "});
    EXPECT_EQ(H.Beeps, 0);
    EXPECT_EQ(H.Scene()->SelectedObject(), H.Scheme());
    EXPECT_TRUE(Beside->Notices.isEmpty());
    EXPECT_TRUE(H.Scene()->NeedSave()) << "set after a refusal too";
    EXPECT_FALSE(H.Scene()->InDelete());
}

// --- copy and paste ------------------------------------------------------------------------------

TEST(ScenePaste, ACopyIsPastedRenamedWhereTheClickWasAndRefersWhereItsOriginalDoes)
{
    TDesignHost H;
    TXScheme *Scheme = H.Scheme();
    // Out of the way of the clicks (alarms stack at the top of their parent).
    auto *Alarm = Make<TXAlarm>(H, QStringLiteral("Alarm1"), Scheme, {300, 200, 80, 30});
    // The alignment given to a new alarm overrides the bounds passed to Make. It is switched off
    // first, and the bounds are set again after it.
    Alarm->SetAlign(TAlignLayout::None);
    Alarm->SetBounds(300, 250, 80, 30);
    auto *Gauge1 = qobject_cast<TXGaugeC *>(H.Place(QStringLiteral("TXGaugeC"), Scheme, {10, 10}));
    auto *Gauge2 = qobject_cast<TXGaugeC *>(H.Place(QStringLiteral("TXGaugeC"), Scheme, {200, 10}));
    ASSERT_TRUE(Gauge1 && Gauge2);
    ASSERT_EQ(Gauge2->Name(), QStringLiteral("GaugeC2"));
    Gauge1->SetAlarmError(Alarm);
    Gauge1->SetValueUnit(QStringLiteral("bar"));

    // Gauges are round: beside their middle (where the frame keeps its centre grip).
    const auto OnGauge = [&H](TControl *Gauge) { return H.At(Gauge, Gauge->LocalRect().center() + TPointF(12, 0)); };
    H.Click(OnGauge(Gauge1));
    ASSERT_EQ(H.Scene()->SelectedObject(), Gauge1);
    H.Key(Qt::Key_C);
    EXPECT_EQ(Clipboard::GetText(), ObjectToDfmText(Gauge1));
    EXPECT_EQ(H.Scene()->SelectObjectToCopy(), Gauge1);

    // This click does two things for the paste: it selects the scheme as the new parent and leaves
    // the point where the copy goes. On the grid, (47.5, 263.2) becomes (45, 260).
    H.Click(H.At(Scheme, {47.5, 263.2}));
    H.Scene()->SetNeedSave(false);
    const int Rebuilds = H.ObjectInspector.Rebuilds;
    H.Key(Qt::Key_V);
    // GaugeC1 and GaugeC2 exist, so the copy of GaugeC1 becomes GaugeC3.
    auto *Gauge3 = qobject_cast<TXGaugeC *>(FindByObjectNameInChilds(Scheme, QStringLiteral("GaugeC3")));
    ASSERT_NE(Gauge3, nullptr);
    EXPECT_EQ(Gauge3->Owner(), Scheme);
    EXPECT_EQ(Gauge3->Parent(), Scheme);
    EXPECT_TRUE(Gauge3->IsDesigning());
    EXPECT_EQ(Gauge3->Position()->Point(), TPointF(45, 260)) << "the click point, snapped";
    // The alarm is not part of the copied text. The copy's reference has to be found again by name
    // among the objects of the scheme.
    EXPECT_EQ(Gauge3->AlarmError(), Alarm);
    EXPECT_EQ(Gauge3->ValueUnit(), QStringLiteral("bar"));
    EXPECT_EQ(H.Scene()->SelectedObject(), Scheme) << "the selection stays";
    EXPECT_TRUE(H.Scene()->NeedSave());
    EXPECT_EQ(H.ObjectInspector.Rebuilds, Rebuilds + 1);
    // The shared object buffer must be left empty after a paste, or its contents would be carried
    // into a later command.
    EXPECT_TRUE(ObjectBuffer()->IsEmpty());

    // Control is not looked at: Control+C copies too.
    Clipboard::SetText(QStringLiteral("something else"));
    H.Click(OnGauge(Gauge2));
    H.Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard::GetText(), ObjectToDfmText(Gauge2));
}

TEST(ScenePaste, NamesTakeTheSmallestFreeNumberWhateverTheirCase)
{
    // A number at the end of the copied name is replaced, and one is added where there is none. In
    // the second row gaugec3 blocks 3 despite its case, which leaves 4. In the last row tank1 and
    // Tank3 are taken, so the gap at 2 is filled.
    struct Case
    {
        QStringList Present;
        QString Copied, Expected;
    } const Cases[] = {
        {{"GaugeC1", "GaugeC2"}, "GaugeC1", "GaugeC3"},
        {{"GaugeC1", "GaugeC2", "gaugec3"}, "GaugeC1", "GaugeC4"},
        {{"Tank"}, "Tank", "Tank1"},
        {{"Tank", "tank1", "Tank3"}, "Tank", "Tank2"},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Expected.toStdString());
        TDesignHost H;
        for (const QString &Name : C.Present)
            Box(H, Name, H.Scheme());
        H.Scene()->SetSelectedObject(FindByObjectNameInChilds(H.Scheme(), C.Copied));
        H.Scene()->CopySelected();
        H.Scene()->SetSelectedObject(H.Scheme());
        H.Scene()->PasteSelected();
        EXPECT_NE(FindByObjectNameInChilds(H.Scheme(), C.Expected), nullptr);
        // One more component than before: the copy came in, and nothing helper-like stayed behind
        // in the scheme.
        EXPECT_EQ(H.Scheme()->ComponentCount(), C.Present.size() + 1);
    }
}

// A copied container: its objects are renamed too, a copy refers to the objects its original
// referred to (also to one that was pasted along), and text inside values is left alone.
TEST(ScenePaste, AContainerComesWithItsObjectsRenamedAndItsValuesUntouched)
{
    TDesignHost H;
    TXScheme *Scheme = H.Scheme();
    TDesignBox *Panel = Box(H, QStringLiteral("Panel1"), Scheme, {10, 10, 200, 150});
    auto *Alarm = Make<TXAlarm>(H, QStringLiteral("Alarm1"), Panel, {0, 0, 80, 30});
    auto *Gauge = Make<TXGaugeC>(H, QStringLiteral("GaugeC1"), Panel, {90, 0, 60, 60});
    // The gauge refers to an alarm that is copied along with it. This is the unclear case: the
    // copy could point to Alarm1 or to its renamed copy, and the rule checked below is the
    // original.
    Gauge->SetAlarmError(Alarm);
    auto *Label = Make<TXLabel>(H, QStringLiteral("Label1"), Panel, {0, 60, 80, 20});
    Label->SetValueAfterPaste(TXLabeValuelAfterPaste::apKeepValue);
    // The value looks like the header line of an object in the text format. Renaming that simply
    // searched the text for such lines would change it.
    Label->SetValue(QStringLiteral("object Tank1: TXTank"));

    H.Scene()->SetSelectedObject(Panel);
    H.Scene()->CopySelected();
    H.Scene()->SetSelectedObject(Scheme);
    // Sets the paste point directly, where the other tests leave it to a click. The copy lands
    // beside the original panel.
    H.Scene()->SetOldSeletPoint({220, 10});
    H.Scene()->PasteSelected();

    auto *Panel2 = qobject_cast<TDesignBox *>(FindByObjectNameInChilds(Scheme, QStringLiteral("Panel2")));
    ASSERT_NE(Panel2, nullptr);
    EXPECT_EQ(Panel2->Pastes, 1);
    EXPECT_EQ(Panel->Pastes, 0);
    auto *Alarm2 = qobject_cast<TXAlarm *>(FindByObjectNameInChilds(Panel2, QStringLiteral("Alarm2")));
    auto *Gauge2 = qobject_cast<TXGaugeC *>(FindByObjectNameInChilds(Panel2, QStringLiteral("GaugeC2")));
    auto *Label2 = qobject_cast<TXLabel *>(FindByObjectNameInChilds(Panel2, QStringLiteral("Label2")));
    ASSERT_TRUE(Alarm2 && Gauge2 && Label2);
    // Nested copies too are owned by the scheme and not by the panel that holds them. Owner and
    // parent are separate, just as for the originals.
    for (TComponent *Copy : {static_cast<TComponent *>(Panel2), static_cast<TComponent *>(Alarm2),
                             static_cast<TComponent *>(Gauge2), static_cast<TComponent *>(Label2)})
        EXPECT_EQ(Copy->Owner(), Scheme) << Copy->Name().toStdString();
    EXPECT_EQ(Gauge2->AlarmError(), Alarm) << "the original's alarm, though its copy came along";
    EXPECT_EQ(Label2->Value().toString(), QStringLiteral("object Tank1: TXTank"));
    EXPECT_EQ(FindByObjectNameInChilds(Scheme, QStringLiteral("Tank1")), nullptr);
    EXPECT_EQ(Gauge->AlarmError(), Alarm) << "the original keeps its reference";
}

TEST(ScenePaste, ALabelAloneTakesItsNewNameUnlessItKeepsItsValue)
{
    // By default of the first mode the value becomes the label's new name, Label2. With
    // apKeepValue the old text stays, even when it looks like an object header.
    for (const auto Mode : {TXLabeValuelAfterPaste::apValueName, TXLabeValuelAfterPaste::apKeepValue}) {
        TDesignHost H;
        auto *Label = Make<TXLabel>(H, QStringLiteral("Label1"), H.Scheme(), {0, 60, 80, 20});
        Label->SetValueAfterPaste(Mode);
        Label->SetValue(QStringLiteral("object Tank1: TXTank"));
        H.Scene()->SetSelectedObject(Label);
        H.Scene()->CopySelected();
        H.Scene()->SetSelectedObject(H.Scheme());
        H.Scene()->PasteSelected();
        auto *Label2 = qobject_cast<TXLabel *>(FindByObjectNameInChilds(H.Scheme(), QStringLiteral("Label2")));
        ASSERT_NE(Label2, nullptr);
        EXPECT_EQ(Label2->Value().toString(), Mode == TXLabeValuelAfterPaste::apKeepValue
                                                  ? QStringLiteral("object Tank1: TXTank")
                                                  : QStringLiteral("Label2"));
    }
}

TEST(ScenePaste, WhatCannotBePastedIsReportedAndNothingIsMade)
{
    enum class TSource { Cleared, Text, Image };
    struct Case
    {
        const char *What;
        TSource Source;
        QString Text;
        // The rows with a message also expect one beep. A picture is passed over silently: no
        // message, no beep, nothing made.
        QString Message; // empty: no message, no beep
        bool MessageIsPrefix = false;
    } const Cases[] = {
        {"empty clipboard", TSource::Cleared, {}, " Clipboard Is Empty."},
        {"empty text", TSource::Text, "", " Clipboard Is Empty."},
        {"plain text", TSource::Text, "Pump 1 running", " Paste Object Not Compatible."},
        {"text with leading blanks", TSource::Text, "  object Box1: TDesignBox\nend", " Paste Object Not Compatible."},
        {"a picture", TSource::Image, {}, {}},
        {"unknown class", TSource::Text, "object Gone1: TXRetiredClass\nend",
         "Error reading Gone1: Class TXRetiredClass not found", true},
        {"unknown property", TSource::Text, "object Box1: TDesignBox\n  NoSuch = 1\nend",
         "Error reading Box1.NoSuch: Property NoSuch does not exist", true},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.What);
        TDesignHost H;
        // The clipboard is filled anew for each row, since it is shared and would otherwise still
        // hold the text of the row before.
        switch (C.Source) {
        case TSource::Cleared: Clipboard::Clear(); break;
        case TSource::Text: Clipboard::SetText(C.Text); break;
        case TSource::Image: Clipboard::SetImage(QImage(4, 4, QImage::Format_ARGB32)); break;
        }
        const int Count = H.Scheme()->ComponentCount();
        FocusAndSelect(H, H.Scheme());
        H.Scene()->SetNeedSave(false);
        H.Key(Qt::Key_V);
        // This matters most for the unknown property: there the object's class is known, so
        // reading gets some way before it fails, and nothing half read may stay in the scheme.
        EXPECT_EQ(H.Scheme()->ComponentCount(), Count);
        EXPECT_FALSE(H.Scene()->NeedSave());
        if (C.Message.isEmpty()) {
            EXPECT_TRUE(H.Messages.isEmpty());
            EXPECT_EQ(H.Beeps, 0);
        } else {
            ASSERT_EQ(H.Messages.size(), 1);
            // Reading errors are compared by their beginning alone. The reader may add more after
            // it, and the test does not fix that part.
            if (C.MessageIsPrefix)
                EXPECT_TRUE(H.Messages[0].startsWith(C.Message)) << H.Messages[0].toStdString();
            else
                EXPECT_EQ(H.Messages[0], C.Message);
            EXPECT_EQ(H.Beeps, 1);
        }
    }
}

TEST(ScenePaste, NestingAndCountLimitsApplyAsToNewObjects)
{
    TDesignHost H;
    auto *Timer = qobject_cast<TControl *>(H.Place(QStringLiteral("TXTimer"), H.Scheme(), {40, 40}));
    ASSERT_NE(Timer, nullptr);
    TFmxObject *Command1 = H.Place(QStringLiteral("TXEventCommad"), Timer, {5, 5});
    ASSERT_NE(Command1, nullptr);
    ASSERT_EQ(Command1->Parent(), Timer);

    // A second event command in the timer: warned of, and pasted.
    H.Scene()->SetSelectedObject(Command1);
    // A paste over the limit behaves like a click over the limit: the warning comes without a
    // beep, and EventCommad2 is made in the timer all the same.
    H.Scene()->CopySelected();
    H.Scene()->SetSelectedObject(Timer);
    H.Messages.clear();
    H.Beeps = 0;
    H.Scene()->PasteSelected();
    EXPECT_EQ(H.Messages, QStringList{" Object Count Limit 1 TXEventCommad"});
    EXPECT_EQ(H.Beeps, 0);
    TFmxObject *Command2 = FindByObjectNameInChilds(Timer, QStringLiteral("EventCommad2"));
    ASSERT_NE(Command2, nullptr);
    EXPECT_EQ(Command2->Parent(), Timer);

    // A gauge does not go into a timer.
    TDesignBox *Other = Box(H, QStringLiteral("Other"), H.Scheme(), {200, 200, 40, 40});
    // The object tried here is a plain TDesignBox, as the caption below shows. It may not go into
    // a timer, so the paste ends in the nesting dialog with the count unchanged.
    H.Scene()->SetSelectedObject(Other);
    H.Scene()->CopySelected();
    H.Scene()->SetSelectedObject(Timer);
    const int Count = H.Scheme()->ComponentCount();
    H.Scene()->PasteSelected();
    EXPECT_EQ(H.Scheme()->ComponentCount(), Count);
    ASSERT_EQ(H.NestingDialogs.size(), 1);
    EXPECT_EQ(H.NestingDialogs[0].Caption, QStringLiteral("(TDesignBox->TXTimer) Source And Target Is Not Compatible."));
}

TEST(SceneCopy, TheSchemeIsNotCopied)
{
    TDesignHost H;
    Clipboard::SetText(QStringLiteral("kept"));
    FocusAndSelect(H, H.Scheme());
    H.Key(Qt::Key_C);
    EXPECT_EQ(H.Messages, QStringList{Quoted(H.Scheme()) + "  Do not Copy . "});
    EXPECT_EQ(H.Beeps, 0);
    // A refused copy must leave the clipboard as it was, and must not remember the scheme as the
    // object to copy.
    EXPECT_EQ(Clipboard::GetText(), QStringLiteral("kept"));
    EXPECT_EQ(H.Scene()->SelectObjectToCopy(), nullptr);
}

// --- object files --------------------------------------------------------------------------------

TEST(SceneObjectFiles, AnExportedObjectReadsBackAndImportsAsARenamedCopy)
{
    TDesignHost H;
    TDialogScope Dialogs;
    QTemporaryDir Dir;
    TDesignBox *Tank = Box(H, QStringLiteral("Tank"), H.Scheme(), {10, 10, 80, 60});
    // A value other than the default, so it is written to the file and can be followed into the
    // imported copy.
    Tank->SetOpacity(0.5);
    Box(H, QStringLiteral("Level1"), Tank, {5, 5, 20, 20});
    TDesignBox *Target = Box(H, QStringLiteral("Target"), H.Scheme(), {150, 10, 200, 200});

    // Cancelled: nothing written.
    H.Scene()->SetSelectedObject(Tank);
    H.Scene()->SelectedSaveAs();
    EXPECT_EQ(Dialogs.Asked, QStringList{"Scada Object Files (*.xObj)|*.xObj Tank"});
    EXPECT_TRUE(QDir(Dir.path()).isEmpty());

    // The extension is always the object files' own.
    Dialogs.SaveAnswer = Dir.filePath(QStringLiteral("Tank.txt"));
    H.Scene()->SelectedSaveAs();
    const QString File = Dir.filePath(QStringLiteral("Tank.xObj"));
    ASSERT_TRUE(QFile::exists(File));
    EXPECT_FALSE(QFile::exists(Dialogs.SaveAnswer));
    EXPECT_TRUE(ObjectBuffer()->IsEmpty());
    QString Error;
    // The object read back belongs to the caller, so it is held in a unique_ptr. Comparing its
    // text with that of the tank checks the nested Level1 as well.
    std::unique_ptr<TComponent> Reread(DfmTextToObject(ReadFile(File), Error, true));
    ASSERT_NE(Reread, nullptr) << Error.toStdString();
    EXPECT_EQ(ObjectToDfmText(Reread.get()), ObjectToDfmText(Tank));

    // Other text is put on the clipboard first. The check at the end then proves that the import
    // itself placed the file's text there.
    Clipboard::SetText(QStringLiteral("replaced by the file"));
    Dialogs.OpenAnswer = File;
    H.Scene()->SetSelectedObject(Target);
    H.Scene()->SetOldSeletPoint({30, 40});
    H.Scene()->SetNeedSave(false);
    H.Scene()->SelectedOpenAs();
    // Tank and Level1 are still in the scheme, so the imported objects become Tank1 and Level2.
    // The point (30, 40) already lies on the grid and is kept.
    auto *Copy = qobject_cast<TDesignBox *>(FindByObjectNameInChilds(Target, QStringLiteral("Tank1")));
    ASSERT_NE(Copy, nullptr);
    EXPECT_EQ(Copy->Parent(), Target);
    EXPECT_EQ(Copy->Position()->Point(), TPointF(30, 40));
    EXPECT_EQ(Copy->Opacity(), 0.5);
    EXPECT_NE(FindByObjectNameInChilds(Copy, QStringLiteral("Level2")), nullptr);
    EXPECT_EQ(Copy->Owner(), H.Scheme());
    EXPECT_TRUE(H.Scene()->NeedSave());
    EXPECT_TRUE(H.Scene()->Enabled());
    EXPECT_EQ(Clipboard::GetText(), ReadFile(File)) << "the file's text went through the clipboard";
    EXPECT_TRUE(ObjectBuffer()->IsEmpty());
    EXPECT_EQ(Dialogs.Asked.last(), QStringLiteral("Scada Object Files (*.xObj)|*.xObj"));
}

TEST(SceneObjectFiles, AFailedWriteRaisesAndKeepsTheEarlierFile)
{
    TDesignHost H;
    TDialogScope Dialogs;
    QTemporaryDir Dir;
    TDesignBox *Tank = Box(H, QStringLiteral("Tank"), H.Scheme());
    Dialogs.SaveAnswer = Dir.filePath(QStringLiteral("Tank.xObj"));
    H.Scene()->SetSelectedObject(Tank);
    H.Scene()->SelectedSaveAs();
    const QString Earlier = ReadFile(Dialogs.SaveAnswer);
    ASSERT_TRUE(Earlier.startsWith(QStringLiteral("object Tank: TDesignBox")));

    // Changes the object so that a second save would write different text. Without this, an
    // overwritten file would look the same as a kept one.
    Tank->SetOpacity(0.25);
    {
        // The text is longer than 16 bytes, for its first line alone has 23 characters, so the
        // write must fail partway. The inner block lifts the limit before the files are looked at.
        const TFileSizeLimit Limit(16);
        EXPECT_THROW(H.Scene()->SelectedSaveAs(), EFileError);
    }
    EXPECT_EQ(ReadFile(Dialogs.SaveAnswer), Earlier);
    // Hidden files are listed too, so a temporary file left over from the failed write would be
    // found.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Tank.xObj"});
    EXPECT_TRUE(ObjectBuffer()->IsEmpty());
}

// --- change of parent ----------------------------------------------------------------------------

TEST(SceneChangeParent, AMarkedObjectMovesUnderTheSelectedOne)
{
    TDesignHost H;
    TDesignBox *Mover = Box(H, QStringLiteral("Mover"), H.Scheme(), {10, 10, 60, 40});
    TDesignBox *Holder = Box(H, QStringLiteral("Holder"), H.Scheme(), {150, 10, 200, 200});
    QList<QObject *> Told;
    H.Scene()->OnDesignerSelectComponent = [&](QObject *Sender) { Told << Sender; };

    H.Click(H.At(Mover, {5, 5}));
    // The click reports a selection of its own. It is cleared so the list shows just what the S
    // key reports.
    Told.clear();
    H.Key(Qt::Key_S);
    EXPECT_EQ(H.Messages, QStringList{" Mark Selected Object To Move "});
    EXPECT_EQ(H.Scene()->ObjectToChangeParent(), Mover);
    EXPECT_EQ(Told, QList<QObject *>{Mover});

    // The click picks the new parent and the place in it at once: (22.6, 31.4) inside Holder snaps
    // to (20, 30).
    H.Click(H.At(Holder, {22.6, 31.4}));
    const int Rebuilds = H.ObjectInspector.Rebuilds;
    H.Scene()->SetNeedSave(false);
    Told.clear();
    H.Key(Qt::Key_A);
    EXPECT_EQ(Mover->Parent(), Holder);
    EXPECT_EQ(Mover->Position()->Point(), TPointF(20, 30)) << "at the click, snapped";
    EXPECT_EQ(Mover->ParentChanges, 1);
    EXPECT_EQ(H.Scene()->ObjectToChangeParent(), nullptr);
    EXPECT_EQ(H.ObjectInspector.Rebuilds, Rebuilds + 1);
    EXPECT_TRUE(H.Scene()->NeedSave());
    // The mark reported the moving object; the move itself reports the new parent, which stays
    // selected.
    EXPECT_EQ(Told, QList<QObject *>{Holder});
}

TEST(SceneChangeParent, RefusedMovesLeaveEverythingWhereItWas)
{
    TDesignHost H;
    TDesignBox *Outer = Box(H, QStringLiteral("Outer"), H.Scheme(), {10, 10, 200, 200});
    TDesignBox *Inner = Box(H, QStringLiteral("Inner"), Outer, {10, 10, 100, 100});
    TDesignBox *Deep = Box(H, QStringLiteral("Deep"), Inner);
    auto *Timer = qobject_cast<TControl *>(H.Place(QStringLiteral("TXTimer"), H.Scheme(), {300, 250}));
    ASSERT_NE(Timer, nullptr);
    FocusAndSelect(H, H.Scheme());

    // The scheme is never marked.
    H.Key(Qt::Key_S);
    EXPECT_EQ(H.Messages, QStringList{Quoted(H.Scheme()) + "  No Select For Change Parent."});
    EXPECT_EQ(H.Scene()->ObjectToChangeParent(), nullptr);

    // Not into its own child, at any depth.
    H.Messages.clear();
    H.Scene()->SetSelectedObject(Outer);
    H.Key(Qt::Key_S);
    // Deep lies two levels below Outer, so checking the direct parent alone would not find the
    // loop. A move here would cut the three boxes off from the scheme.
    H.Scene()->SetSelectedObject(Deep);
    H.Scene()->SetNeedSave(false);
    H.Key(Qt::Key_A);
    EXPECT_EQ(H.Messages.last(), QStringLiteral("\"Outer\"  Can Not Move Into Own Child."));
    EXPECT_EQ(Outer->Parent(), H.Scheme());
    EXPECT_EQ(Outer->ParentChanges, 0);
    // A refusal also takes the mark away. Otherwise the next press of A would try the same move
    // again with another target.
    EXPECT_EQ(H.Scene()->ObjectToChangeParent(), nullptr);
    EXPECT_FALSE(H.Scene()->NeedSave());
    EXPECT_EQ(H.Beeps, 0);

    // Not where the nesting maps forbid it.
    H.Scene()->SetSelectedObject(Inner);
    H.Key(Qt::Key_S);
    H.Scene()->SetSelectedObject(Timer);
    H.Key(Qt::Key_A);
    EXPECT_EQ(Inner->Parent(), Outer);
    EXPECT_EQ(H.NestingDialogs.size(), 1);
    EXPECT_EQ(H.Scene()->ObjectToChangeParent(), nullptr);

    // The marked object itself selected: only unmarked.
    H.Scene()->SetSelectedObject(Inner);
    H.Key(Qt::Key_S);
    const int Rebuilds = H.ObjectInspector.Rebuilds;
    H.Key(Qt::Key_A);
    EXPECT_EQ(H.Scene()->ObjectToChangeParent(), nullptr);
    EXPECT_EQ(Inner->Parent(), Outer);
    // No rebuild of the object inspector is expected, because nothing in the tree has changed.
    EXPECT_EQ(H.ObjectInspector.Rebuilds, Rebuilds);
}

// --- moves, z-order, rotation ------------------------------------------------------------------

TEST(SceneMoves, StepsByTheMoveStepOrTheGrid)
{
    // Without the grid a key moves by MoveStep, so 40 becomes 42.5 or 37.5. With it the step is
    // the grid frequency, 10, and the 2.5 is left out of account: 40 becomes 50 or 30.
    struct Case
    {
        int Key;
        bool Snap;
        TPointF Expected;
    } const Cases[] = {
        {Qt::Key_Right, false, {42.5, 40}}, {Qt::Key_Left, false, {37.5, 40}}, {Qt::Key_Up, false, {40, 37.5}},
        {Qt::Key_Down, false, {40, 42.5}},  {Qt::Key_Right, true, {50, 40}},  {Qt::Key_Up, true, {40, 30}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Key);
        TDesignHost H;
        H.Scheme()->SetSnapToGrid(C.Snap);
        H.Scheme()->SetGridFrequency(10);
        H.Scene()->SetMoveStep(2.5);
        TDesignBox *Obj = Box(H, QStringLiteral("Obj"), H.Scheme(), {40, 40, 60, 40});
        FocusAndSelect(H, Obj);
        H.Scene()->SetNeedSave(false);
        const int Refreshes = H.PropertyInspector.Refreshes;
        H.Key(C.Key);
        EXPECT_EQ(Obj->Position()->Point(), C.Expected);
        EXPECT_EQ(H.Frame()->Position()->Point(), C.Expected) << "the frame follows";
        EXPECT_EQ(Obj->AfterMoves, 1);
        EXPECT_EQ(H.PropertyInspector.Refreshes, Refreshes + 1);
        EXPECT_TRUE(H.Scene()->NeedSave());
    }
}

TEST(SceneMoves, LockedObjectsStayButCountAsMovedFixedOnesAreLeftAlone)
{
    TDesignHost H;
    TDesignBox *Locked = Box(H, QStringLiteral("Locked"), H.Scheme(), {40, 40, 60, 40});
    Locked->SetLocked(true);
    FocusAndSelect(H, Locked);
    H.Scene()->SetNeedSave(false);
    H.Key(Qt::Key_Right);
    H.Scene()->SelectedPositionZero();
    EXPECT_EQ(Locked->Position()->Point(), TPointF(40, 40));
    // One notice for the key and one for SelectedPositionZero: a locked object goes through the
    // whole command, including the need to save, and just keeps its position.
    EXPECT_EQ(Locked->AfterMoves, 2);
    EXPECT_TRUE(H.Scene()->NeedSave());

    TDesignBox *Fixed = Box(H, QStringLiteral("Fixed"), H.Scheme(), {140, 40, 60, 40});
    // This flag goes further than the lock: the commands stop before they do anything, so there is
    // no notice and nothing to save. It also holds for the z-order, which is why the index is
    // compared.
    Fixed->Flags = {TPelmarkType::dtDontMove};
    H.Scene()->SetSelectedObject(Fixed);
    H.Scene()->SetNeedSave(false);
    const int Index = Fixed->Index();
    H.Key(Qt::Key_Left);
    H.Key(Qt::Key_Up, Qt::ShiftModifier);
    H.Scene()->SelectedToBack();
    H.Scene()->SelectedPositionZero();
    EXPECT_EQ(Fixed->Position()->Point(), TPointF(140, 40));
    EXPECT_EQ(Fixed->Index(), Index);
    EXPECT_EQ(Fixed->AfterMoves, 0);
    EXPECT_FALSE(H.Scene()->NeedSave());

    TDesignBox *Free = Box(H, QStringLiteral("Free"), H.Scheme(), {240, 40, 60, 40});
    H.Scene()->SetSelectedObject(Free);
    H.Scene()->SelectedPositionZero();
    EXPECT_EQ(Free->Position()->Point(), TPointF(0, 0));
}

TEST(SceneZOrder, FrontAndBackAmongTheSiblingsWithTheFrameOnTop)
{
    TDesignHost H;
    TDesignBox *A = Box(H, QStringLiteral("A"), H.Scheme(), {10, 10, 60, 40});
    TDesignBox *B = Box(H, QStringLiteral("B"), H.Scheme(), {20, 20, 60, 40});
    TDesignBox *C = Box(H, QStringLiteral("C"), H.Scheme(), {30, 30, 60, 40});
    FocusAndSelect(H, A);
    const int Rebuilds = H.ObjectInspector.Rebuilds;
    H.Scene()->SetNeedSave(false);
    H.Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(StoredChildren(H.Scheme()), (QList<TFmxObject *>{B, C, A}));
    // Bringing an object to the front must put the frame above it again, or the object would cover
    // the grips used to size and turn it.
    EXPECT_EQ(H.Scheme()->ChildList().last(), H.Frame()) << "the frame over its object";
    EXPECT_EQ(A->Position()->Point(), TPointF(10, 10));
    // Shift with an arrow key counts as a move and sends the notice, though the position stays.
    // The commands called directly below change the same order without it.
    EXPECT_EQ(A->AfterMoves, 1);
    EXPECT_EQ(H.ObjectInspector.Rebuilds, Rebuilds + 1);
    EXPECT_TRUE(H.Scene()->NeedSave());

    H.Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(StoredChildren(H.Scheme()), (QList<TFmxObject *>{A, B, C}));

    H.Scene()->SetSelectedObject(B);
    H.Scene()->SelectedToFront();
    EXPECT_EQ(StoredChildren(H.Scheme()), (QList<TFmxObject *>{A, C, B}));
    EXPECT_EQ(H.Scheme()->ChildList().last(), H.Frame());
    H.Scene()->SelectedToBack();
    EXPECT_EQ(StoredChildren(H.Scheme()), (QList<TFmxObject *>{B, A, C}));
    EXPECT_EQ(B->AfterMoves, 0) << "the plain z-order commands move nothing";
}

TEST(SceneRotation, TwoDimensionalObjectsTurnInTheirPlaneWhateverTheAxis)
{
    TDesignHost H;
    TDesignBox *Obj = Box(H, QStringLiteral("Obj"), H.Scheme(), {40, 40, 60, 40});
    H.Scene()->SetSelectedObject(Obj);
    // The steps run on one object and build on each other, so their order matters: 0 + 15 is 15, +
    // 30 is 45, - 5 is 40, then back to 0. The axis letter makes no difference to a
    // two-dimensional object, in either case.
    struct Step
    {
        std::function<void(TXScene *)> Command;
        double Expected;
    } const Steps[] = {
        {[](TXScene *S) { S->SelectedRotatePlus(QStringLiteral("X"), 15); }, 15},
        {[](TXScene *S) { S->SelectedRotatePlus(QStringLiteral("z"), 30); }, 45},
        {[](TXScene *S) { S->SelectedRotateMinus(QStringLiteral("Y"), 5); }, 40},
        {[](TXScene *S) { S->SelectedRotateZero(QStringLiteral("X")); }, 0},
        {[](TXScene *S) { S->SelectedRotatePlus(QStringLiteral("X"), 90); }, 90},
        {[](TXScene *S) { S->SelectedAnglesZero(); }, 0},
    };
    for (const Step &S : Steps) {
        H.Scene()->SetNeedSave(false);
        const int Refreshes = H.PropertyInspector.Refreshes;
        S.Command(H.Scene());
        EXPECT_EQ(Obj->RotationAngle(), S.Expected);
        EXPECT_EQ(H.Frame()->RotationAngle(), S.Expected);
        EXPECT_EQ(H.PropertyInspector.Refreshes, Refreshes + 1);
        EXPECT_TRUE(H.Scene()->NeedSave());
    }

    // With this flag the angle stays at 0 and the project is not marked as changed, as with the
    // flag against moving.
    Obj->Flags = {TPelmarkType::dtDontRotate};
    H.Scene()->SetNeedSave(false);
    H.Scene()->SelectedRotatePlus(QStringLiteral("X"), 15);
    EXPECT_EQ(Obj->RotationAngle(), 0);
    EXPECT_FALSE(H.Scene()->NeedSave());
}

// --- keys ----------------------------------------------------------------------------------------

TEST(SceneKeys, OtherKeysPassAndTheRunnerHasNoEditingKeys)
{
    {
        TDesignHost H;
        TDesignBox *Obj = Box(H, QStringLiteral("Obj"), H.Scheme(), {40, 40, 60, 40});
        FocusAndSelect(H, Obj);
        int Seen = 0;
        // Counts the calls that arrive with a key still set. A key that the scene has dealt with
        // or held back must not be counted.
        H.Scene()->OnKeyDown = [&](TControl *, int &Key, QChar &, TShiftState) { Seen += Key != 0; };
        // Not an editing key: passed on untouched, and the latch stays open for the next key.
        H.KeyPress(Qt::Key_X);
        EXPECT_EQ(Seen, 0) << "the scroll box's own handling does not run either";
        // X is still held down at this point. The step from 40 to 45 shows that a key without an
        // editing command does not block the next one.
        H.KeyPress(Qt::Key_Right);
        EXPECT_EQ(Obj->Position()->Point(), TPointF(45, 40));
        // Shift alone does not latch: Shift+Up still works.
        H.KeyRelease(Qt::Key_Right);
        H.KeyPress(Qt::Key_Shift, Qt::ShiftModifier);
        H.KeyPress(Qt::Key_Up, Qt::ShiftModifier);
        EXPECT_EQ(StoredChildren(H.Scheme()).last(), Obj);
    }
    {
        // The mode is set before the host is made, so the scene is built as in the runner.
        TModeScope Runner(TProgramMode::pmRunner);
        TDesignHost H;
        TDesignBox *Obj = Box(H, QStringLiteral("Obj"), H.Scheme(), {40, 40, 60, 40});
        // Clicks don't select in the runner, so selection and focus are set directly. The keys
        // below then have an object they could act on if they were not refused.
        H.Scene()->SetSelectedObject(Obj);
        H.Scene()->SetFocus();
        int Seen = 0;
        H.Scene()->OnKeyDown = [&](TControl *, int &, QChar &, TShiftState) { ++Seen; };
        H.Key(Qt::Key_Delete);
        H.Key(Qt::Key_Right);
        // The commands are called without a key as well. They must refuse by themselves in the
        // runner, since menus or code could reach them past the key handling.
        H.Scene()->DeleteSelected();
        H.Scene()->MoveSelectedRight();
        EXPECT_EQ(Obj->Position()->Point(), TPointF(40, 40));
        EXPECT_EQ(Obj->Parent(), H.Scheme());
        EXPECT_EQ(Seen, 2) << "the keys go to the scroll box's own handling";
    }
}

} // namespace
