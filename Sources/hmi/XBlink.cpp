/*
 * Runs a two-phase cycle on two timers used as one-shots: a phase end switches its timer off,
 * announces the end, and only then starts the other timer. SetValue, IRAfterRun and IRClose switch
 * the timers from outside and advance FCommand, which tells a phase end whether its links or event
 * took over.
 */
#include "XBlink.h"
#include "DrawingHelpers.h"
#include "InstrumentDesign.h"
#include "Strings.h"
#include "Timer.h"
#include "Variants.h"
#include "XValue.h"

TXBlink::TXBlink(TComponent *AOwner)
    : TXFixedBase(AOwner), FTimer1(std::make_unique<TTimer>(nullptr)), FTimer2(std::make_unique<TTimer>(nullptr)),
      FDsignImplObject(new TDesignImplClass(this))
{
    for (TTimer *timer : {FTimer1.get(), FTimer2.get()}) {
        timer->SetEnabled(false);
        timer->SetInterval(1000);
    }
    FTimer1->OnTimer = [this](TTimer *) { EndOfPhase1(); };
    FTimer2->OnTimer = [this](TTimer *) { EndOfPhase2(); };
    InitValueIcon(this, FDsignImplObject);
    TStringList *quick = FDsignImplObject->IDGetFastPropertyes();
    for (const char *name : {"Value", "Delay1", "Delay2", "Loop"})
        quick->Add(QString::fromLatin1(name));
}

TXBlink::~TXBlink()
{
    // The timers outlive this body, so their callbacks are cleared before the design object that
    // Announce uses is deleted.
    FTimer1->OnTimer = nullptr;
    FTimer2->OnTimer = nullptr;
    delete FDsignImplObject;
}

void TXBlink::SetValue(bool Value)
{
    FValue = Value;
    if (!IsDesigning() && !IsLoading()) {
        // Counted even when Value stays the same: True written by a handler at the end of phase 1
        // restarts phase 1 instead of letting phase 2 begin.
        ++FCommand;
        if (Value) {
            FTimer1->SetEnabled(true);
        } else {
            FTimer1->SetEnabled(false);
            FTimer2->SetEnabled(false);
        }
    }
    Repaint();
}

void TXBlink::Reset()
{
    // The stop comes first because True alone lets a running phase 1 go on.
    SetValue(false);
    SetValue(true);
}

void TXBlink::SetDelay1(int Value)
{
    FDelay1 = Value;
    FTimer1->SetInterval(Value);
}

void TXBlink::SetDelay2(int Value)
{
    FDelay2 = Value;
    FTimer2->SetInterval(Value);
}

bool TXBlink::Announce(const TXEventField &Event)
{
    // With FCommand at 5, a Stop from a link or the event makes it 6 and the result false, so the
    // caller starts no further phase.
    const quint64 command = FCommand;
    FDsignImplObject->AllLinkValueRun(this);
    Event.Fire();
    return command == FCommand;
}

void TXBlink::EndOfPhase1()
{
    FSwapColorIndex = 0;
    Repaint();
    FTimer1->SetEnabled(false);
    // A link or handler that stopped or restarted the generator has the last word.
    if (Announce(FOnTimer1))
        FTimer2->SetEnabled(true);
}

void TXBlink::EndOfPhase2()
{
    FSwapColorIndex = 1;
    Repaint();
    FTimer2->SetEnabled(false);
    // True written during phase 2 starts FTimer1 as well, so both timers can be running here.
    FTimer1->SetEnabled(false);
    if (Announce(FOnTimer2) && FLoop)
        FTimer1->SetEnabled(true);
}

TAlphaColor TXBlink::StatusColor() const
{
    // The timers decide, not FValue: after a single cycle without Loop, Value is still True but
    // the colour is StoppedColor.
    return FTimer1->Enabled() || FTimer2->Enabled() ? SwapColors[FSwapColorIndex] : StoppedColor;
}

TPelmarkTypes TXBlink::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn};
}

QString TXBlink::IDGetShortInfo()
{
    return QStringLiteral("T1=%1ms. T2=%2ms.").arg(FDelay1).arg(FDelay2);
}

void TXBlink::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXBlink::IRAfterRun()
{
    SetVisible(FRunVisible);
    FTimer1->SetInterval(FDelay1);
    FTimer2->SetInterval(FDelay2);
    ++FCommand;
    FTimer1->SetEnabled(FValue);
}

void TXBlink::IRClose()
{
    // Counted so that a close from within a link or event keeps the next phase from starting;
    // FValue is left as it was.
    ++FCommand;
    FTimer1->SetEnabled(false);
    FTimer2->SetEnabled(false);
    Repaint();
}

void TXBlink::IRSetLinkToValue(const QVariant &value)
{
    SetValue(VarToBool(value));
}

void TXBlink::AfterPaint()
{
    TXFixedBase::AfterPaint();
    TCanvas *canvas = Canvas();
    if (IsDesigning()) {
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), canvas);
        return;
    }
    if (!FRunVisible)
        return;
    PaintRunLight(StatusColor(), canvas);
}
