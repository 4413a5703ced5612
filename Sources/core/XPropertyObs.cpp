/*
 * Turns polling of a referenced property into one event per settled change. IRInitialize resolves
 * the path, IRAfterRun starts observing, ObserveStep compares the current text with FLastText and
 * restarts the settle timer on a difference, and ChangeStep fires the event. Resolving has to come
 * before Start, which does nothing while the holder or the property is empty. Setting RefObject or
 * PropertyName does not move a resolved target; the next IRInitialize does.
 */
#include "XPropertyObs.h"
#include "DesignerServices.h"
#include "DrawingHelpers.h"
#include "ObjectLookup.h"
#include "PopUpMenuForm.h"
#include "Strings.h"
#include "Timer.h"
#include "Variants.h"
#include "XPropertyRef.h"
#include "XValue.h"

namespace {

// The timer gets no owner, so the returned pointer alone decides when it is freed.
std::unique_ptr<TTimer> NewStoppedTimer(int Interval, std::function<void()> Handler)
{
    auto timer = std::make_unique<TTimer>(nullptr);
    timer->SetEnabled(false);
    timer->SetInterval(Interval);
    timer->OnTimer = [Handler = std::move(Handler)](TTimer *) { Handler(); };
    return timer;
}

// Switching off first makes a timer that is already running begin a full new interval.
void Restart(TTimer *Timer)
{
    Timer->SetEnabled(false);
    Timer->SetEnabled(true);
}

} // namespace

TXPropertyObs::TXPropertyObs(TComponent *AOwner)
    : TXFixedBase(AOwner),
      FObserveTimer(NewStoppedTimer(100, [this] { ObserveStep(); })),
      FChangeTimer(NewStoppedTimer(100, [this] { ChangeStep(); })),
      FDsignImplObject(new TDesignImplClass(this))
{
    InitValueIcon(this, FDsignImplObject);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Value"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXPropertyObs::~TXPropertyObs()
{
    // Both handlers capture this, so they are detached before the timers are freed.
    FObserveTimer->OnTimer = nullptr;
    FChangeTimer->OnTimer = nullptr;
    FObserveTimer.reset();
    FChangeTimer.reset();
    delete FDsignImplObject;
}

void TXPropertyObs::SetRefObject(TFmxObject *Value)
{
    FRefObject = Value;
    Repaint();
}

void TXPropertyObs::SetPropertyName(const QString &Value)
{
    FPropertyName = Value;
    Repaint();
}

void TXPropertyObs::SetDelay(int Value)
{
    // A Delay of 1050 settles for 1050 ms and polls every 105 ms; a Delay of 40 is raised to 100
    // and polls every 10 ms.
    FDelay = Value < MinDelay ? MinDelay : Value;
    FChangeTimer->SetInterval(FDelay);
    FObserveTimer->SetInterval(FDelay / 10);
}

void TXPropertyObs::SetAutoStart(bool Value)
{
    // While designing or loading only the flag is stored; IRAfterRun acts on it later.
    FAutoStart = Value;
    if (IsDesigning() || IsLoading())
        return;
    if (Value)
        Start();
    else
        Stop();
}

void TXPropertyObs::Start()
{
    if (!FFindProperty.IsValid() || !FFindObject)
        return;
    // The baseline is taken before polling begins, so the value present at the start is not
    // reported as a change.
    FLastText = CurrentText();
    FObserveTimer->SetEnabled(true);
}

void TXPropertyObs::Stop()
{
    FObserveTimer->SetEnabled(false);
}

void TXPropertyObs::Reset()
{
    // FLastText is kept, so a change made before the reset is still noticed at the next poll.
    Restart(FObserveTimer.get());
}

bool TXPropertyObs::IsObserving() const { return FObserveTimer->Enabled(); }
bool TXPropertyObs::IsSettling() const { return FChangeTimer->Enabled(); }
int TXPropertyObs::PollInterval() const { return FObserveTimer->Interval(); }
int TXPropertyObs::SettleInterval() const { return FChangeTimer->Interval(); }

QString TXPropertyObs::CurrentText() const
{
    // FFindObject empties itself when the holder is destroyed. The text is then empty, which
    // counts as one change if the last text was not.
    return VarToStr(ReadReferencedProperty(FFindObject.data(), FFindProperty));
}

void TXPropertyObs::ObserveStep()
{
    if (CurrentText() == FLastText)
        return;
    FLastText = CurrentText();
    // With Delay set to 1000, changes noticed at 0, 400 and 900 ms give a single event at about
    // 1900 ms.
    Restart(FChangeTimer.get());
}

void TXPropertyObs::ChangeStep()
{
    // Switched off before firing, so one settling time gives one event and a restart made while
    // the handler runs is not lost.
    FChangeTimer->SetEnabled(false);
    FOnChangeValue.Fire();
}

void TXPropertyObs::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

QString TXPropertyObs::IDGetShortInfo()
{
    return (FRefObject ? FRefObject->Name() : QStringLiteral("?")) + QLatin1Char('.') + FPropertyName
        + QStringLiteral(" ~> ") + Name() + QStringLiteral(".Value ");
}

void TXPropertyObs::IDDoAfterNew()
{
    FitNewObjectInParent(this, Parent());
}

void TXPropertyObs::ClearReference()
{
    // The resolved target goes together with the reference, so a poll that still runs reads an
    // empty text and not an object about to be deleted.
    FRefObject = nullptr;
    FFindObject = nullptr;
    FFindProperty = TRttiProperty();
    FPropertyName.clear();
    Repaint();
}

bool TXPropertyObs::IDClickPropertyButton(const QString &Value)
{
    if (Value.compare(QLatin1String("RefObject"), Qt::CaseInsensitive) != 0
        && Value.compare(QLatin1String("PropertyName"), Qt::CaseInsensitive) != 0)
        return TDesignInterfaceForwarder::IDClickPropertyButton(Value);
    if (const std::optional<TPropertyPick> pick = PickReferencedProperty(this, FRefObject, FPropertyName)) {
        SetRefObject(pick->Object);
        SetPropertyName(pick->PropertyName);
    }
    // The click counts as handled even when the picker returns nothing; the reference then stays
    // as it was.
    return true;
}

void TXPropertyObs::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    // The deletion can be announced here and through Notification. Whichever comes first clears
    // FRefObject, and the other then finds no match.
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject && CurrObject == FRefObject)
        ClearReference();
}

void TXPropertyObs::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == TOperation::opRemove && AComponent && AComponent == FRefObject)
        ClearReference();
    TXFixedBase::Notification(AComponent, Operation);
}

void TXPropertyObs::IRInitialize()
{
    FFindProperty = ResolveReferencedProperty(FRefObject.data(), FPropertyName, FFindObject);
}

void TXPropertyObs::IRAfterRun()
{
    if (FAutoStart)
        Start();
    SetVisible(false);
}

void TXPropertyObs::IRClose()
{
    FObserveTimer->SetEnabled(false);
    FChangeTimer->SetEnabled(false);
}

void TXPropertyObs::AfterPaint()
{
    TXFixedBase::AfterPaint();
    // The dot's state is true while the object or the property name is missing, and it is drawn
    // only while designing.
    if (IsDesigning())
        PaintStateDot(!FRefObject || FPropertyName.isEmpty(), Canvas());
}
