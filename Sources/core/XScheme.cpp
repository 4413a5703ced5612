/*
 * A scheme is the control that owns a program's objects, draws their background and design grid,
 * and takes them through a run. RunTimePrepareAll comes first, then RunTimeConnectAll, and
 * RunTimeCloseAll ends the run; they walk the owned components through ForEachDesignObject, which
 * turns one object's failure into an alarm text and goes on. FRunning ties the phases together:
 * prepare sets it, close clears it, and connect starts no further object once it is clear. While
 * observed properties exist, a timer polls them between prepare and close. Changes of size, scale,
 * margin or parent lead to Recenter, which has the scene place the scheme again.
 */
#include "XScheme.h"
#include "CoreRegistries.h"
#include "Canvas.h"
#include "Dispatcher.h"
#include "Strings.h"
#include "Form.h"
#include "LogChannel.h"
#include "ObjectLookup.h"
#include "ObservedProperty.h"
#include "PopUpMenuForm.h"
#include "Position.h"
#include "ProgramMode.h"
#include "ProjectPassword.h"
#include "RunStartHooks.h"
#include "Timer.h"
#include "XScene.h"
#include "XSchemeCall.h"
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <thread>
#include "ReferenceTree.h"
#include "XAlarm.h"

namespace {

// Atomic, so two schemes made at the same time on different threads still get different numbers.
// It only counts up: the number of a deleted scheme is not used again.
std::atomic<int> g_schemeCounter{0};

// Rethrows the stored exception to sort it by type. Error must not be null; the callers pass
// std::current_exception() from inside a catch block, after EThreadStopping has been let through.
QString ErrorText(std::exception_ptr Error)
{
    try {
        std::rethrow_exception(Error);
    } catch (const Exception &E) {
        return E.Message();
    } catch (const std::exception &E) {
        return QString::fromLocal8Bit(E.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

constexpr int KeyF1 = 112;

} // namespace

// The brushes and the position get this scheme as owner. The observer timer has none, so the
// destructor deletes it itself. The timer stays off until RunTimePrepareAll finds something to
// observe.
TXScheme::TXScheme(TComponent *AOwner)
    : TControl(AOwner), FDsignImplObject(new TDesignImplClass(this)), FFill(new TBrush(TBrushKind::Solid, 0xFFFFFFFF, this)),
      FStroke(new TStrokeBrush(TBrushKind::Solid, 0xFF000000, this)),
      FGridBrush(new TStrokeBrush(TBrushKind::Solid, 0xAA505050, this)), FRunWinPosition(new TPosition(this)),
      FObserverTimer(new TTimer(nullptr))
{
    SetName(QStringLiteral("Scheme%1").arg(++g_schemeCounter));
    SetSize(1200, 800);
    SetHitTest(true);
    SetTabStop(false);
    connect(FFill, &TBrush::Changed, this, [this] { Repaint(); });
    connect(FStroke, &TBrush::Changed, this, [this] { Repaint(); });
    FObserverTimer->SetEnabled(false);
    FObserverTimer->SetInterval(FObserverTime);
    FObserverTimer->OnTimer = [this](TTimer *) { ObserverTick(); };
    // These calls only arrange how the designer presents the scheme's properties, so a run does
    // without them. RunWinPosition starts hidden and SetRunWinFixed brings it out.
    if (ProgramMode() == TProgramMode::pmDesigner) {
        for (const char *Name : {"Result", "Param1", "Param2", "Param3"})
            FDsignImplObject->AddFastProperty(QString::fromLatin1(Name));
        FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("RunWinPosition"));
        FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Script"));
        FDsignImplObject->IDClearNeedRebuildProperty();
    }
}

TXScheme::~TXScheme()
{
    // A running scheme closes before its objects go, so no phase outlives them.
    if (FRunning)
        RunTimeCloseAll();
    delete FObserverTimer;
    delete FDsignImplObject;
}

void TXScheme::SetAlarmError(TXAlarm *Value)
{
    FAlarmError = Value;
}

void TXScheme::SetAlarmInfo(TXAlarm *Value)
{
    FAlarmInfo = Value;
}

void TXScheme::SetObserverTime(int Value)
{
    // Kept within 10 to 2000: 5 becomes 10 and 5000 becomes 2000. The timer gets the new interval
    // at once, also in the middle of a run.
    FObserverTime = std::clamp(Value, 10, 2000);
    FObserverTimer->SetInterval(FObserverTime);
}

void TXScheme::SetGridFrequency(double Value)
{
    if (Value == FGridFrequency)
        return;
    // The lower bound keeps the step above zero: Paint draws lines while i * Step is less than the
    // width, and with a step of zero that loop would not end.
    FGridFrequency = std::max(Value, 0.05);
    Repaint();
}

void TXScheme::SetShowGrid(bool Value)
{
    FShowGrid = Value;
    Repaint();
}

void TXScheme::SetGridMarks(double Value)
{
    if (Value == FGridMarks)
        return;
    // Never below the grid step or 0.05, so Paint can divide by it. With a step of 10, a value of
    // 4 is stored as 10.
    FGridMarks = std::max(std::max(Value, FGridFrequency), 0.05);
    Repaint();
}

void TXScheme::SetMarginHorizontal(double Value)
{
    FMarginHorizontal = Value;
    Recenter();
}

void TXScheme::SetMarginVertical(double Value)
{
    FMarginVertical = Value;
    Recenter();
}

void TXScheme::SetRunWinFixed(bool Value)
{
    FRunWinFixed = Value;
    if (Value)
        FDsignImplObject->SetVisiblePeProperty(QStringLiteral("RunWinPosition"));
    else
        FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("RunWinPosition"));
}

void TXScheme::SetRunWinPosition(TPosition *Value)
{
    FRunWinPosition->Assign(Value);
}

void TXScheme::SetPassword(const QString &Value)
{
    // A value already in hashed form is stored as it is, since hashing it a second time would
    // leave a hash that the password no longer matches. Empty stays empty and is not hashed.
    FPassword = Value.isEmpty() || IsHashedPassword(Value) ? Value : HashPassword(Value);
}

bool TXScheme::CheckPassword(const QString &Entry) const
{
    return VerifyPassword(Entry, FPassword);
}

void TXScheme::SetRungSimple(bool Value)
{
    FRungSimple = Value;
    ::SetRungSimple(Value);
    // The flag above is set in any case, but the objects hear of the change only at design time
    // and not during loading, when the scheme's objects may not all be there yet.
    if (!IsDesigning() || IsLoading())
        return;
    QList<TFmxObject *> All;
    GetEnumObjectListFromBase(this, All, false);
    for (TFmxObject *Obj : All)
        if (IDesignInterface *D = GetDesignInterface(Obj))
            D->IDDRungSimpleChange();
}

void TXScheme::SetDisableSelect(bool Value)
{
    // Paint leaves the grid out while selection is disabled, so the change has to be drawn.
    FDisableSelect = Value;
    Repaint();
}

// --- zoom, window -------------------------------------------------------------------------------

void TXScheme::ZoomBy(double Delta, bool Reset)
{
    // The scene is the parent of the scheme's parent control, not the direct parent. Without a
    // scene there the zoom does nothing, Reset included.
    TXScene *Scene = qobject_cast<TXScene *>(ParentControl() ? ParentControl()->Parent() : nullptr);
    if (!Scene)
        return;
    // Repeated zooming out stops at a small positive scale: a scale of zero or below would
    // make the scheme vanish or mirror.
    const double X = Reset ? 1.0 : std::max(Scale()->X() + Delta, MinZoomScale);
    // Delta is added to the scale, not multiplied: from 1.0, two steps of 0.1 give 1.2. X and Y
    // are handled apart, so a scheme with unequal scales keeps their difference until a reset or
    // the lower limit.
    const double Y = Reset ? 1.0 : std::max(Scale()->Y() + Delta, MinZoomScale);
    Scale()->SetPoint({X, Y});
    Scene->SchemeToCenterScene();
    PostLogMessage(QStringLiteral("RPI"));
    Scene->SetNeedSave(true);
}

void TXScheme::Zoom100()
{
    ZoomBy(0, true);
}

void TXScheme::ZoomIn10()
{
    ZoomBy(0.1, false);
}

void TXScheme::ZoomOut10()
{
    ZoomBy(-0.1, false);
}

void TXScheme::Close()
{
    // A script may ask from a worker thread: the close then runs later on the UI thread.
    TDispatcher::RunOrPost(this, [this] {
        // A call's modal loop lower on this thread's stack has a caller that waits for it (a
        // script on a worker), and the close phase and this window's end would run inside that
        // loop: the call's window closes first, and the close comes back once it has returned.
        if (TXSchemeCall::CloseOpenCalls(this)) {
            // Remembered for SchemeCallReturned, which starts the close again when the last open
            // call has returned.
            FCloseAfterCalls = true;
            return;
        }
        FCloseAfterCalls = false;
        TCommonCustomForm *Form = TCommonCustomForm::FormOf(this);
        // The window closes even if the close phase throws, and the exception still reaches the
        // caller. The phase runs first because the objects must be stopped before their window
        // goes.
        try {
            RunTimeCloseAll();
        } catch (...) {
            if (Form)
                Form->Close();
            throw;
        }
        if (Form)
            Form->Close();
    });
}

void TXScheme::SchemeCallReturned()
{
    // With several calls open, each return comes through here and only the last one goes on. The
    // flag is cleared before the post, so one request leads to one further Close.
    if (!FCloseAfterCalls || TXSchemeCall::HasOpenCalls(this))
        return;
    FCloseAfterCalls = false;
    // Posted: the call that returned may itself be a worker's synchronous call, which has to end
    // before the close phase waits for that worker.
    TDispatcher::Post(this, [this] { Close(); });
}

void TXScheme::Minimize()
{
    TDispatcher::RunOrPost(this, [this] {
        if (TCommonCustomForm *Form = TCommonCustomForm::FormOf(this))
            Form->Minimize();
    });
}

// The caller gets the result before OnResult fires, so a handler of the event already finds it
// there. FSchemeCaller is null when no call is behind this scheme.
void TXScheme::DoOnResult()
{
    if (FSchemeCaller)
        FSchemeCaller->setProperty("Result", FResult);
    FOnResult.Fire();
}

// Decided when the program is compiled, so it names the build and not the machine: a 32-bit build
// running on 64-bit Windows gives W32.
QString TXScheme::GetOsExe() const
{
#if defined(Q_OS_WIN) && defined(Q_PROCESSOR_X86_64)
    return QStringLiteral("W64");
#elif defined(Q_OS_WIN)
    return QStringLiteral("W32");
#else
    return QStringLiteral("L64");
#endif
}

// --- run phases -----------------------------------------------------------------------------------

void TXScheme::ReportObjectError(TComponent *Obj, const QString &Message)
{
    // Without an error alarm the message is dropped; nothing else reports it.
    if (TXAlarm *Alarm = FAlarmError)
        Alarm->SetSystemText(Obj->Name() + QLatin1Char(':') + Message);
}

void TXScheme::ForEachDesignObject(const std::function<void(TComponent *, IDesignInterface *)> &Call)
{
    const int Count = ComponentCount();
    // The count is taken once, so objects that a call adds are not visited in this pass. The
    // second test reads the current count, so a call that removes objects cannot lead the index
    // past the end.
    for (int i = 0; i < Count && i < ComponentCount(); ++i) {
        TComponent *Obj = Components(i);
        IDesignInterface *D = GetDesignInterface(Obj);
        if (!D)
            continue;
        // EThreadStopping has to leave the loop, because it ends the thread's work and is no error
        // of the object. Anything else is reported under the object's name, and the next object
        // gets its turn.
        try {
            Call(Obj, D);
        } catch (const EThreadStopping &) {
            throw;
        } catch (...) {
            ReportObjectError(Obj, ErrorText(std::current_exception()));
        }
    }
}

void TXScheme::LogInfo(const QString &Text)
{
    if (TXAlarm *Alarm = FAlarmInfo)
        Alarm->SetSystemText(Name() + QLatin1Char(':') + Text);
}

void TXScheme::LogError(const QString &Text)
{
    if (TXAlarm *Alarm = FAlarmError)
        Alarm->SetSystemText(Name() + QLatin1Char(':') + Text);
}

void TXScheme::RunTimePrepareAll()
{
    // Emptied first, so that entries of an earlier run are not polled. The list is counted only at
    // the end of this phase, after the steps that may fill it.
    if (TXLinkList *Observed = ObservedList())
        Observed->Clear();
    // Set before any object is initialized, so the destructor runs the close phase even for a
    // scheme whose prepare was cut short.
    FRunning = true;
    TXAlarm *Info = FAlarmInfo;
    TXAlarm *Error = FAlarmError;
    ForEachDesignObject([&](TComponent *Obj, IDesignInterface *D) {
        TDesignImplClass *Impl = D->IDGetDesignImplementObject();
        if (auto *C = qobject_cast<TControl *>(Obj); C && Impl)
            Impl->AddAllLinkToValue(C);
        if (Info)
            D->IRSetInfoAlarmIfNil(Info);
        if (Error)
            D->IRSetErrotAlarmIfNil(Error);
        D->IRInitialize();
    });
    LogInfo(QStringLiteral("<1> Prepare."));
    LogInfo(QStringLiteral("<2> Initialize Devices."));
    // The scheme is not among its own components, so the loop does not reach it: its own
    // IRAfterRun is called here, with the same treatment of errors.
    try {
        IRAfterRun();
    } catch (const EThreadStopping &) {
        throw;
    } catch (...) {
        ReportObjectError(this, ErrorText(std::current_exception()));
    }
    // A pass of its own: by now IRInitialize has been called for the design objects, so IRAfterRun
    // does not depend on their order.
    ForEachDesignObject([](TComponent *, IDesignInterface *D) { D->IRAfterRun(); });
    try {
        CallRunStartHandlers(this);
    } catch (const EThreadStopping &) {
        throw;
    } catch (...) {
        ReportObjectError(this, ErrorText(std::current_exception()));
    }
    LogInfo(QStringLiteral("<3> Run Devices."));
    if (TXLinkList *Observed = ObservedList(); Observed && Observed->Count() > 0) {
        FObserverTimer->SetInterval(FObserverTime);
        FObserverTimer->SetEnabled(true);
        LogInfo(QStringLiteral("< Observed Property Ref. Count: %1 >").arg(Observed->Count()));
    }
    SetCanFocus(true);
}

void TXScheme::RunTimeConnectAll()
{
    // A close that began meanwhile ends the phase: nothing is connected or started after it.
    LogInfo(QStringLiteral("<4> Connect."));
    // A close waits until the object being connected is done (its IRClose must not run beside
    // its IRConnect); the event handlers it does not wait for: it stops what they run.
    struct TConnecting
    {
        TXScheme *Scheme;
        explicit TConnecting(TXScheme *S) : Scheme(S)
        {
            // The thread is stored before the flag goes up, so a close that sees the flag also
            // finds the thread that connects, and can tell whether it would be waiting for itself.
            Scheme->FConnectThread = std::this_thread::get_id();
            Scheme->FConnecting = true;
        }
        ~TConnecting()
        {
            // The waiters are woken last, when the flag they test is already down; woken earlier,
            // they could find it still set and go on waiting.
            Scheme->FConnecting = false;
            Scheme->FConnectThread = std::thread::id();
            TDispatcher::NotifyWaiters();
        }
    };
    // An optional lets the mark be dropped around the event handlers and set again for the second
    // pass. If EThreadStopping leaves a pass, its destructor still clears the mark.
    std::optional<TConnecting> Connecting(std::in_place, this);
    ForEachDesignObject([this](TComponent *, IDesignInterface *D) {
        if (FRunning)
            D->IRConnect();
    });
    Connecting.reset();
    if (!FRunning)
        return;
    if (FOnConnect.IsAssigned()) {
        FOnConnect.Fire();
        LogInfo(QStringLiteral("< OnConnect Event >"));
    }
    LogInfo(QStringLiteral("<5> Connect Devices."));
    Connecting.emplace(this);
    // The second pass starts after IRConnect has been tried on the objects and OnConnect has run.
    // FRunning is read anew for each object, since a close may come between two of them.
    ForEachDesignObject([this](TComponent *, IDesignInterface *D) {
        if (FRunning)
            D->IRAfterConnect();
    });
    Connecting.reset();
    if (!FRunning)
        return;
    if (FOnStart.IsAssigned()) {
        FOnStart.Fire();
        LogInfo(QStringLiteral("< OnStart Event >"));
    }
}

void TXScheme::RunTimeCloseAll()
{
    // The timer goes off before anything waits, because the waits below can serve events and a
    // tick would run links in a closing scheme. FRunning falls before the wait, since that is what
    // ends the connect loop.
    FObserverTimer->SetEnabled(false);
    FRunning = false;
    const auto Start = std::chrono::steady_clock::now();
    const std::chrono::milliseconds Bound(FCloseBound);
    // The connect phase stops at the next object; the one it connects now is left to finish.
    if (!RunsOnClosingThread(FConnectThread.load()))
        TDispatcher::WaitServing(TDispatcher::TWaitWake::Notified, [this] { return !FConnecting.load(); }, Bound);
    // Fired before any IRClose, so the handlers still find the objects unclosed.
    FOnClose.Fire();
    // Every object is asked to stop before any is waited for, so that one slow worker does not
    // keep the others running; a worker an earlier close gave up on is not waited for again.
    const auto Spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start);
    // The wait for the connect phase and the OnClose handlers use up the same time limit. If the
    // limit were 3000 ms and they took 1200, the workers would get 1800; if they took longer than
    // the limit, zero and not a negative time.
    TStopWaits Waits(
        std::max(Bound - Spent, std::chrono::milliseconds(0)),
        [this](QObject *Obj, const QString &Text) {
            if (auto *C = qobject_cast<TComponent *>(Obj))
                ReportObjectError(C, Text);
        },
        [this](QObject *Obj) {
            return std::any_of(FStuck.begin(), FStuck.end(), [Obj](const TStopWaits::TStuck &S) {
                return S.Object == Obj && !S.Stopped();
            });
        });
    ForEachDesignObject([](TComponent *, IDesignInterface *D) { D->IRClose(); });
    // Workers that did not stop in time are kept, so the next close can skip them and
    // HasStuckWorkers can report them.
    for (TStopWaits::TStuck &S : Waits.Wait())
        FStuck.push_back(std::move(S));
}

bool TXScheme::HasStuckWorkers()
{
    // Asking also tidies the list: entries whose object is gone or whose worker has ended
    // meanwhile are removed first. The answer can therefore turn from true to false without
    // another close.
    FStuck.erase(std::remove_if(FStuck.begin(), FStuck.end(),
                                [](const TStopWaits::TStuck &S) { return S.Object.isNull() || S.Stopped(); }),
                 FStuck.end());
    return !FStuck.empty();
}

void TXScheme::ObserverTick()
{
    TXLinkList *Observed = ObservedList();
    if (!Observed)
        return;
    for (QObject *Entry : Observed->Items()) {
        auto *Ref = qobject_cast<IXObservedProperty *>(Entry);
        // CheckChange is asked once per entry and tick. An entry that changed but has no link
        // block, or one without a design interface, has nothing to run.
        if (!Ref || !Ref->CheckChange())
            continue;
        if (TFmxObject *Block = Ref->ObservedLinkBlock())
            if (IDesignInterface *D = GetDesignInterface(Block))
                D->IRRunLinkToValue(this);
    }
}

void TXScheme::FunctionKeyUp(int Key)
{
    TXEventField *Keys[] = {&FOnF1, &FOnF2, &FOnF3, &FOnF4, &FOnF5};
    // The range test guards the array index: 112 to 116 become 0 to 4, so 114 fires FOnF3. Other
    // keys are ignored.
    if (Key >= KeyF1 && Key < KeyF1 + 5)
        Keys[Key - KeyF1]->Fire();
}

// --- sizes and placing -----------------------------------------------------------------------------

double TXScheme::ScaleWidth() const
{
    return Width() * Scale()->X();
}

double TXScheme::ScaleHeight() const
{
    return Height() * Scale()->Y();
}

TSizeF TXScheme::SizeWithMargin() const
{
    // The margins are added after scaling and do not shrink with the zoom: a width of 1200 at
    // scale 0.5 with a margin of 20 gives 640.
    return {ScaleWidth() + 2 * FMarginHorizontal, ScaleHeight() + 2 * FMarginVertical};
}

void TXScheme::Recenter()
{
    // Margins and sizes can be set before the scheme sits in a scene; then there is nothing to
    // center in, and ParentChanged calls again later.
    if (TXScene *Scene = qobject_cast<TXScene *>(ParentControl() ? ParentControl()->Parent() : nullptr))
        Scene->SchemeToCenterScene();
}

void TXScheme::Resize()
{
    TControl::Resize();
    Recenter();
}

void TXScheme::MatrixChanged()
{
    TControl::MatrixChanged();
    Recenter();
}

void TXScheme::ParentChanged()
{
    TControl::ParentChanged();
    Recenter();
}

// --- design ------------------------------------------------------------------------------------------

void TXScheme::IDSetPopUp(float PosX, float PosY)
{
    ShowClassesPopUp(this, PosX, PosY,
                     {QStringLiteral("TXLangLinkValues"), QStringLiteral("TXLangLinkValuesEx"),
                      QStringLiteral("TXLangLinkValuesIfEx"), QStringLiteral("TXLangRungBlock"), QStringLiteral("TXScript"),
                      QStringLiteral("TXStorage"), QStringLiteral("TXEventCommad"), QStringLiteral("TXAlarmMenager")});
}

TPelmarkTypes TXScheme::IDGetDesignType()
{
    // TXScene's commands read these marks: with them a selected scheme is not moved, turned,
    // copied, deleted or marked for a change of parent.
    return {TPelmarkType::dtIsScheme,   TPelmarkType::dtDontResize, TPelmarkType::dtDontMove,
            TPelmarkType::dtDontRotate, TPelmarkType::dtDontCopy,   TPelmarkType::dtDontDelete,
            TPelmarkType::dtDontSelectForChange, TPelmarkType::NoSnapToGrid};
}

void TXScheme::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    // TXScene sends this notice before a delete for the victim and for each design object below
    // it, so an alarm that goes along with its container is noticed here too. Other notices do not
    // concern the scheme.
    if (NType != TXNotificationType::ntBeforeOtherDelete || !CurrObject)
        return;
    if (CurrObject == FAlarmError)
        FAlarmError = nullptr;
    else if (CurrObject == FAlarmInfo)
        FAlarmInfo = nullptr;
}

void TXScheme::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), FAlarmError, this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmInfo"), FAlarmInfo, this, Value);
}

void TXScheme::IRAfterRun()
{
    TCommonCustomForm *Form = GetMainForm(this);
    // Replaces the handler the form's OnKeyUp held before. Key is handed on by value, so the
    // form's key is not consumed.
    Form->OnKeyUp = [this](TFmxObject *, int &Key, QChar &, TShiftState) { FunctionKeyUp(Key); };
}

void TXScheme::Paint()
{
    const TRectF R = LocalRect();
    const double O = AbsoluteOpacity();
    Canvas()->FillRect(R, 0, 0, AllCorners, O, TCornerType::Round, FFill);
    Canvas()->DrawRect(R, 0, 0, AllCorners, O, TCornerType::Round, FStroke);
    // From here on only the designer's aids are drawn; a running scheme ends with its fill and
    // border.
    if (!IsDesigning() || !FShowGrid || FDisableSelect || ProgramMode() != TProgramMode::pmDesigner)
        return;
    const double Step = FGridFrequency;
    auto Thickness = [&](double V) {
        // Marks are counted in grid lines: with a step of 10 and marks of 10, the line at 100
        // gives 1 and is drawn thick, the one at 50 gives 0.5 and stays thin. The tolerance
        // absorbs rounding from fractional steps. The position must also be whole: with a step of
        // 0.5 and marks of 5, 2.5 stays thin and 5 is thick.
        const double Marks = V / Step / FGridMarks;
        return V == std::floor(V) && std::abs(Marks - std::round(Marks)) < 1e-9 ? 0.4 : 0.2;
    };
    for (int i = 0; i * Step < Width(); ++i) {
        // Multiplied from the index and not summed up, so that rounding errors do not build up
        // across the width.
        const double X = i * Step;
        FGridBrush->SetThickness(Thickness(X));
        // A stroke lies half on each side of its line; shifted by half its thickness, the line at
        // 0 falls wholly inside the scheme.
        const double H = FGridBrush->Thickness() / 2;
        Canvas()->DrawLine({X + H, 0}, {X + H, Height()}, 0.6, FGridBrush);
    }
    for (int i = 0; i * Step < Height(); ++i) {
        const double Y = i * Step;
        FGridBrush->SetThickness(Thickness(Y));
        const double H = FGridBrush->Thickness() / 2;
        Canvas()->DrawLine({0, Y + H}, {Width(), Y + H}, 0.6, FGridBrush);
    }
    TStrokeBrush Frame(TBrushKind::Solid, 0xFF808080);
    Frame.SetThickness(0.5);
    // The negative left and top offsets push the frame outwards, so it shows the margins around
    // the scheme.
    Canvas()->DrawRect(R.adjusted(-FMarginHorizontal, -FMarginVertical, FMarginHorizontal, FMarginVertical), 0, 0,
                       AllCorners, 1, TCornerType::Round, &Frame);
}
