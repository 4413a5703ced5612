#pragma once
// TXBlink: the pulse generator. Once started it runs two phases one after the other, Delay1 ms
// and then Delay2 ms; at the end of each it runs its value links (which read Value) and fires
// OnTimer1 or OnTimer2. With Loop the pair repeats until it is stopped; without, one cycle runs
// and Value stays True. Value (links, tags, logic, scripts) and Start, Stop and Reset start and
// stop it. At run time it may stay visible as an icon whose status square shows the phase.
//
// Its two timers are UI timers: phases, links and events all run on the UI thread. Nothing runs
// while the object is designed or loading; a stored Value True starts phase 1 with the run.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "DrawingHelpers.h"
#include "XFixedBase.h"
#include "XLangEvent.h"
#include <memory>

class TTimer;

class TXBlink : public TXFixedBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Value READ Value WRITE SetValue)
    Q_PROPERTY(int Delay1 READ Delay1 WRITE SetDelay1)
    Q_PROPERTY(int Delay2 READ Delay2 WRITE SetDelay2)
    Q_PROPERTY(bool Loop READ Loop WRITE SetLoop)
    Q_PROPERTY(bool RunVisible READ RunVisible WRITE SetRunVisible)
    Q_PROPERTY(TXLangEvent OnTimer1 READ OnTimer1 WRITE SetOnTimer1 STORED false)
    Q_PROPERTY(TXLangEvent OnTimer2 READ OnTimer2 WRITE SetOnTimer2 STORED false)
public:
    // The status square: after phase 1 ended, after phase 2 ended, and stopped.
    static constexpr const TAlphaColor *SwapColors = RunLightColors;
    static constexpr TAlphaColor StoppedColor = RunLightStoppedColor;

    explicit TXBlink(TComponent *AOwner = nullptr);
    ~TXBlink() override;

    bool Value() const { return FValue; }
    // Outside designing and loading, True starts phase 1 (a running phase 1 goes on) and False
    // stops both phases.
    void SetValue(bool Value);
    int Delay1() const { return FDelay1; }
    // Taken by the running timer at once; 0 or less holds the phase.
    void SetDelay1(int Value);
    int Delay2() const { return FDelay2; }
    void SetDelay2(int Value);
    bool Loop() const { return FLoop; }
    void SetLoop(bool Value) { FLoop = Value; }
    bool RunVisible() const { return FRunVisible; }
    void SetRunVisible(bool Value) { FRunVisible = Value; }
    TXLangEvent OnTimer1() const { return FOnTimer1.Get(); }
    void SetOnTimer1(const TXLangEvent &Value) { FOnTimer1.Set(Value); }
    TXLangEvent OnTimer2() const { return FOnTimer2.Get(); }
    void SetOnTimer2(const TXLangEvent &Value) { FOnTimer2.Set(Value); }

    Q_INVOKABLE void Start() { SetValue(true); }
    Q_INVOKABLE void Stop() { SetValue(false); }
    // Stopped and started again: phase 1 begins from its start.
    Q_INVOKABLE void Reset();

    // The phase timers (the first ends phase 1, the second phase 2).
    TTimer *Timer1() const { return FTimer1.get(); }
    TTimer *Timer2() const { return FTimer2.get(); }
    int SwapColorIndex() const { return FSwapColorIndex; }
    // The colour of the status square now.
    TAlphaColor StatusColor() const;

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override;
    // "T1=" Delay1 "ms. T2=" Delay2 "ms."
    QString IDGetShortInfo() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IRAfterRun() override;
    void IRClose() override;
    // Value taken as a Boolean; a value that is none raises the conversion error and changes
    // nothing.
    void IRSetLinkToValue(const QVariant &value) override;
    QVariant IRGetLinkToValue() override { return FValue; }

protected:
    void AfterPaint() override;

private:
    void EndOfPhase1();
    void EndOfPhase2();
    // The links, then Event; false when they stopped, restarted or closed the generator.
    bool Announce(const TXEventField &Event);

    TXEventField FOnTimer1;
    TXEventField FOnTimer2;
    bool FValue = false;
    bool FRunVisible = false;
    int FDelay1 = 1000;
    int FDelay2 = 1000;
    std::unique_ptr<TTimer> FTimer1;
    std::unique_ptr<TTimer> FTimer2;
    bool FLoop = true;
    int FSwapColorIndex = 0;
    // Counts the starts, stops and closes, so that a phase can tell whether its links or its
    // event changed the generator.
    quint64 FCommand = 0;
    TDesignImplClass *FDsignImplObject = nullptr;
};

// The generator's script methods Start, Stop and Reset.
void RegisterBlinkScriptModule();
