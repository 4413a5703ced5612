#pragma once
// TXTimer: the scheme's timer. While a project runs and Value is True it ticks every Delay ms on
// the UI thread; each tick runs its value links with Value and then fires OnTimer. With Loop
// False it ticks once and switches itself off. Links (a Boolean text), scripts and the logic
// language start and stop it (Start, Stop, Reset, Invert).
//
// A Delay of 0 or less given while running stops the ticking (it never spins); at run start a
// Delay below 10 runs at 10 ms. Closing the run stops it for good, even with Value still True.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "XFixedBase.h"
#include "XLangEvent.h"
#include <memory>

class TTimer;

class TXTimer : public TXFixedBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(int Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(bool Value READ Value WRITE SetValue)
    Q_PROPERTY(bool Loop READ Loop WRITE SetLoop)
    Q_PROPERTY(bool RunVisible READ RunVisible WRITE SetRunVisible)
    Q_PROPERTY(TXLangEvent OnTimer READ OnTimer WRITE SetOnTimer STORED false)
public:
    explicit TXTimer(TComponent *AOwner = nullptr);
    ~TXTimer() override;

    int Delay() const { return FDelay; }
    void SetDelay(int Value);
    bool Value() const { return FValue; }
    // Outside designing and loading, True starts the ticking and False stops it.
    void SetValue(bool Value);
    bool Loop() const { return FLoop; }
    void SetLoop(bool Value) { FLoop = Value; }
    bool RunVisible() const { return FRunVisible; }
    void SetRunVisible(bool Value) { FRunVisible = Value; }
    TXLangEvent OnTimer() const { return FOnTimer.Get(); }
    void SetOnTimer(const TXLangEvent &Value) { FOnTimer.Set(Value); }

    Q_INVOKABLE void Start() { SetValue(true); }
    Q_INVOKABLE void Stop() { SetValue(false); }
    Q_INVOKABLE void Invert() { SetValue(!FValue); }
    // Off and on again: the interval starts anew.
    Q_INVOKABLE void Reset();

    // Whether ticks are coming now.
    bool IsTicking() const;
    int SwapColorIndex() const { return FSwapColorIndex; }

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctBinding}; }
    TPelmarkTypes IDGetDesignType() override;
    // "T=" Delay "ms."
    QString IDGetShortInfo() override;
    // The popup offers the classes a timer holds (event commands).
    void IDSetPopUp(float PosX, float PosY) override;
    void IRAfterRun() override;
    void IRClose() override;
    // Only "True" and "False" texts (any case) set Value; other values are ignored.
    void IRSetLinkToValue(const QVariant &value) override;
    QVariant IRGetLinkToValue() override { return FValue; }

protected:
    void AfterPaint() override;

private:
    void Tick();

    int FDelay = 1000;
    bool FValue = false;
    bool FLoop = true;
    bool FRunVisible = false;
    int FSwapColorIndex = 0;
    TXEventField FOnTimer;
    std::unique_ptr<TTimer> FTimer;
    TDesignImplClass *FDsignImplObject = nullptr;
};
