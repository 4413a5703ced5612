/*
 * Drives a periodic tick from an inner TTimer and shows its state as a small light. Value is the
 * stored wish and the inner timer the actual ticking: SetValue keeps both in step while running,
 * whereas a Value set during design or loading waits for IRAfterRun.
 */
#include "XTimer.h"
#include "DrawingHelpers.h"
#include "PopUpMenuForm.h"
#include "Strings.h"
#include "Timer.h"
#include "ValueConversion.h"
#include "Variants.h"
#include "XValue.h"

TXTimer::TXTimer(TComponent *AOwner)
    : TXFixedBase(AOwner), FTimer(std::make_unique<TTimer>(nullptr)), FDsignImplObject(new TDesignImplClass(this))
{
    FTimer->SetEnabled(false);
    FTimer->SetInterval(FDelay);
    FTimer->OnTimer = [this](TTimer *) { Tick(); };
    InitValueIcon(this, FDsignImplObject);
    SetEnabled(true);
    TStringList *quick = FDsignImplObject->IDGetFastPropertyes();
    quick->Add(QStringLiteral("Value"));
    quick->Add(QStringLiteral("Delay"));
    quick->Add(QStringLiteral("loop"));
}

TXTimer::~TXTimer()
{
    // The handler captures this, so it is detached before the inner timer goes.
    FTimer->OnTimer = nullptr;
    FTimer.reset();
    delete FDsignImplObject;
}

void TXTimer::SetDelay(int Value)
{
    FDelay = Value;
    FTimer->SetInterval(Value);
}

void TXTimer::SetValue(bool Value)
{
    FValue = Value;
    if (!IsDesigning() && !IsLoading())
        FTimer->SetEnabled(Value);
    Repaint();
}

void TXTimer::Reset()
{
    // A stopped timer is started too, since Value ends up True whatever it was before.
    SetValue(false);
    SetValue(true);
}

bool TXTimer::IsTicking() const
{
    return FTimer->IsRunning();
}

TPelmarkTypes TXTimer::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn};
}

void TXTimer::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

QString TXTimer::IDGetShortInfo()
{
    return QStringLiteral("T=") + QString::number(FDelay) + QStringLiteral("ms.");
}

void TXTimer::IRAfterRun()
{
    SetVisible(FRunVisible);
    // Only the interval is raised: a Delay of 5 runs at 10 ms while FDelay still reads 5.
    FTimer->SetInterval(FDelay < 10 ? 10 : FDelay);
    FTimer->SetEnabled(FValue);
}

void TXTimer::IRClose()
{
    FTimer->SetEnabled(false);
}

void TXTimer::IRSetLinkToValue(const QVariant &value)
{
    const QString text = VarToStr(value);
    if (IsBooleanText(text))
        SetValue(text.toUpper() == QLatin1String("TRUE"));
}

void TXTimer::Tick()
{
    FSwapColorIndex = FSwapColorIndex == 0 ? 1 : 0;
    Repaint();
    // Switching off comes before the links and the event. With Loop False the links therefore run
    // when Value is already False, and an OnTimer command that calls Start keeps the timer going,
    // because nothing after Fire touches it.
    FTimer->SetEnabled(FLoop);
    SetValue(FLoop);
    FDsignImplObject->AllLinkValueRun(this);
    FOnTimer.Fire();
}

void TXTimer::AfterPaint()
{
    TXFixedBase::AfterPaint();
    TCanvas *canvas = Canvas();
    if (IsDesigning()) {
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), canvas);
        return;
    }
    if (!FRunVisible)
        return;
    PaintRunLight(FTimer->Enabled() ? RunLightColors[FSwapColorIndex] : RunLightStoppedColor, canvas);
}
