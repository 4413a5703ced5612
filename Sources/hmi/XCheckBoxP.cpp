/*
 * Keeps a switch's value as text and draws the look which that text selects. Two paths change the
 * value: SetValue, used by incoming links and by SetOn and SetOff, and ToggleAndCommit, reached by
 * the operator's click or Enter, which also runs the value links and fires the events. They meet
 * in FGuard, a flag and a period counter under one mutex: RaiseGuard makes SetValue drop what it
 * is given, and EndGuardLater has a pool task lift that after GuardTime. Both paths draw through
 * ApplyLook.
 */
#include "XCheckBoxP.h"
#include "DrawingHelpers.h"
#include "OperatorControl.h"
#include "InstrumentDesign.h"
#include "SharedDrawing.h"
#include "Strings.h"
#include "ThreadPool.h"
#include "ValueConversion.h"
#include "Variants.h"
#include "XPathSource.h"
#include <thread>
#include "ReferenceTree.h"
#include "GuardedPtr.h"

TXCheckBoxP::TXCheckBoxP(TComponent *AOwner) : TPath(AOwner), FSelectStroke(CreateSelectStroke(2.5))
{
    SetSize(25, 25);
    SetCanFocus(true);
    FOnValue = QStringLiteral("True");
    FOffValue = QStringLiteral("False");
    ApplyLook();
    FDsignImplObject = new TDesignImplClass(this);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Data"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Resource"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXCheckBoxP::~TXCheckBoxP()
{
    delete FDsignImplObject;
    FDsignImplObject = nullptr;
}

QVariant TXCheckBoxP::Value() const
{
    return BooleanTextToVariant(FValue);
}

void TXCheckBoxP::SetValue(const QVariant &Value)
{
    // A guarded write is lost, not queued: the look follows the outside value again only with the
    // next write after the guard has ended.
    if (StopSetValue())
        return;
    FValue = VarToStr(Value);
    if (FOldValue != FValue)
        ApplyLook();
    FOldValue = FValue;
}

void TXCheckBoxP::SetOn()
{
    SetValue(FOnValue);
}

void TXCheckBoxP::SetOff()
{
    SetValue(FOffValue);
}

void TXCheckBoxP::SetData(TPathData *Value)
{
    if (Value)
        TPath::SetData(Value);
}

void TXCheckBoxP::SetFocusEffect(bool Value)
{
    FFocusEffect = Value;
    Repaint();
}

// Takes the lock because the pool task clears the flag from another thread.
bool TXCheckBoxP::StopSetValue() const
{
    std::lock_guard guard(FGuard->Lock);
    return FGuard->Stop;
}

void TXCheckBoxP::RaiseGuard()
{
    std::lock_guard guard(FGuard->Lock);
    FGuard->Stop = true;
    // A new period disowns a task still sleeping from an earlier action, which would otherwise
    // lower the guard in the middle of this one.
    ++FGuard->Period;
}

void TXCheckBoxP::EndGuardLater()
{
    quint64 period = 0;
    {
        std::lock_guard guard(FGuard->Lock);
        // The task remembers the period it was started for. Say a press makes it 1 and the release
        // 2; a second press within the half second makes it 3, so the first task wakes, finds 3
        // instead of 2 and leaves the guard up. The second release makes it 4, and its own task
        // lowers the guard.
        period = ++FGuard->Period;
    }
    // The task holds the guard, not the check box, which may be gone when it wakes.
    TThreadPool::Default().Run([guard = FGuard, period] {
        // Slept before the lock is taken, so StopSetValue on the UI thread is not held up
        // meanwhile. The sleep does occupy a pool thread for the whole GuardTime.
        std::this_thread::sleep_for(GuardTime);
        std::lock_guard lock(guard->Lock);
        if (guard->Period == period)
            guard->Stop = false;
    });
}

int TXCheckBoxP::State() const
{
    return MatchStateText(FValue, FOnValue, FOffValue, FNullValue);
}

void TXCheckBoxP::ApplyLook()
{
    const int state = State();
    // A state of -1 must not reach the arrays below. Their order follows State: 0 on, 1 off, 2
    // null.
    if (state >= 0) {
        const TGuardedPtr<TFmxObject> sources[] = {FOnPathObj, FOffPathObj, FNullPathObj};
        const TSharedDrawing *shared = SharedDrawing();
        const TPathData *const builtIn[] = {shared ? shared->PlusCircle : nullptr, shared ? shared->MinusCircle : nullptr,
                                            shared ? shared->RoundedFrame : nullptr};
        ShowBorrowedOrBuiltIn(this, sources[state].data(), builtIn[state]);
    }
    Repaint();
}

void TXCheckBoxP::SetPathObj(TGuardedPtr<TFmxObject> &Field, TFmxObject *Value)
{
    // A path object that goes clears its reference, and the built-in look comes back.
    AssignPathSource(Field, Value, this, FDsignImplObject, {QStringLiteral("Fill")});
    ApplyLook();
}

// Any value other than OnValue goes to OnValue, so a switch showing the null look, or holding a
// text that matches nothing, turns on at the first toggle.
void TXCheckBoxP::ToggleAndCommit()
{
    // Written directly, past the guard: the operator's own switch is never dropped.
    FValue = FValue != FOnValue ? FOnValue : FOffValue;
    // The links read the new value, which is already in place. They run before the events, so a
    // handler finds the links already run.
    FDsignImplObject->AllLinkValueRun(this);
    FOnChangeValue.Fire();
    ApplyLook();
    // Keeps SetValue's comparison in step: the same text coming back from outside then causes no
    // second change of look.
    FOldValue = FValue;
    // Equal on and off texts fire both.
    const QString value = FValue.toUpper();
    if (value == FOnValue.toUpper())
        FOnONValue.Fire();
    if (value == FOffValue.toUpper())
        FOnOffValue.Fire();
}

void TXCheckBoxP::MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TPath::MouseDown(Button, Shift, X, Y);
    if (!IsDesigning())
        RaiseGuard();
}

void TXCheckBoxP::MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TPath::MouseUp(Button, Shift, X, Y);
    if (IsDesigning() || Button != TMouseButton::Left)
        return;
    // A press slid off before its release is no toggle; its guard still ends in time.
    if (PointerOver(this, X, Y)) {
        SetFocus();
        ToggleAndCommit();
    }
    // Outside the test above, so a release off the switch also starts the countdown.
    EndGuardLater();
}

void TXCheckBoxP::KeyUp(int &Key, QChar &KeyChar, TShiftState Shift)
{
    TPath::KeyUp(Key, KeyChar, Shift);
    if (IsDesigning())
        return;
    // The Enter key acts on its release, so the guard goes up here, just before the toggle, and
    // its countdown starts right after.
    RaiseGuard();
    if (IsEnterKey(Key)) {
        SetFocus();
        ToggleAndCommit();
    }
    EndGuardLater();
}

void TXCheckBoxP::DoEnter()
{
    TPath::DoEnter();
    // The focus frame is drawn only while focused, so entering and leaving each need a repaint.
    Repaint();
}

void TXCheckBoxP::DoExit()
{
    TPath::DoExit();
    Repaint();
}

TRectF TXCheckBoxP::PaintBoundsRect() const
{
    return TPath::PaintBoundsRect().united(FocusFrameBounds(Width(), Height(), Scale()->X()));
}

void TXCheckBoxP::Paint()
{
    TPath::Paint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
    else if (FFocusEffect && IsFocused())
        PaintFocusFrame(Canvas(), *TPath::Data(), Width(), Height(), FSelectStroke.get());
}

QString TXCheckBoxP::IDGetShortInfo()
{
    return QStringLiteral("O=") + DoubleQuoted(FOnValue) + QStringLiteral(" F=") + DoubleQuoted(FOffValue)
        + QStringLiteral(" N=") + DoubleQuoted(FNullValue);
}

void TXCheckBoxP::IDSetPopUp(float PosX, float PosY)
{
    // Its allowed children: an event command, a value link and a property reference.
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXCheckBoxP::IDDoAfterNew()
{
    SetValue(false);
    Stroke()->SetThickness(1);
    Stroke()->SetColor(0x60000000);
    // DarkOrange at the bottom, WhiteSmoke at the top.
    Fill()->SetLinearGradient(0xFFF5F5F5, 0xFFFF8C00, 1, 1, 0, 1, 0, 0);
}

void TXCheckBoxP::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (!CurrObject)
        return;
    if (CurrObject != FOnPathObj && CurrObject != FOffPathObj && CurrObject != FNullPathObj)
        return;
    if (NType == TXNotificationType::ntBeforeOtherDelete) {
        // Separate tests, not a chain: one object may serve as several of the three paths, and
        // each reference to it must go before it is deleted.
        if (CurrObject == FOnPathObj)
            setOnPath(nullptr);
        if (CurrObject == FOffPathObj)
            setOffPath(nullptr);
        if (CurrObject == FNullPathObj)
            setNullPath(nullptr);
    } else if (NType == TXNotificationType::ntRefreshPaths) {
        ApplyLook();
    }
}

void TXCheckBoxP::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("OffPath"), FOffPathObj, this, Value);
    AddReferenceTreeItem(QStringLiteral("OnPath"), FOnPathObj, this, Value);
    AddReferenceTreeItem(QStringLiteral("NullPath"), FNullPathObj, this, Value);
}

void TXCheckBoxP::IRAfterRun()
{
    SetCursor(crHandPoint);
    // Setting OnValue, OffValue or NullValue does not redraw, so the look is worked out afresh
    // from the final texts when the run begins.
    ApplyLook();
}
