#pragma once
// Objects for the script object's tests: a gauge-like control and a timer-like control that
// record the thread they were driven on, an object reference like the project's, and a binding
// module reached through an ancestor name.
#include "Dispatcher.h"
#include "Shapes.h"
#include "XScript.h"
#include <QPointer>
#include <atomic>

class TTestGauge : public TRectangle
{
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE SetValue)
    Q_PROPERTY(XDesign::TXScriptLanguage Kind READ Kind WRITE SetKind)
public:
    using TRectangle::TRectangle;
    double Value() const { return FValue; }
    void SetValue(double V)
    {
        FValue = V;
        ++Writes;
        if (!TDispatcher::IsUIThread())
            OffUIThread = true;
    }
    TXScriptLanguage Kind() const { return FKind; }
    void SetKind(TXScriptLanguage K) { FKind = K; }
    std::atomic<int> Writes{0};
    std::atomic<bool> OffUIThread{false};
    int Bumped = 0; // by the binding module

private:
    double FValue = 0;
    TXScriptLanguage FKind = TXScriptLanguage::slPascal;
};

// Bound through its ancestor's module only.
class TTestGaugeEx : public TTestGauge
{
    Q_OBJECT
public:
    using TTestGauge::TTestGauge;
};

class TTestTimer : public TRectangle
{
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
public:
    using TRectangle::TRectangle;
    Q_INVOKABLE void Start()
    {
        ++Starts;
        if (!TDispatcher::IsUIThread())
            OffUIThread = true;
    }
    std::atomic<int> Starts{0};
    std::atomic<bool> OffUIThread{false};
};

// A child of a script that points the program at another object.
class TTestObjectRef : public TRectangle
{
    Q_OBJECT
    Q_PROPERTY(TComponent *RefObject READ RefObject WRITE SetRefObject)
public:
    using TRectangle::TRectangle;
    TComponent *RefObject() const { return FRef; }
    void SetRefObject(TComponent *Value) { FRef = Value; }

private:
    QPointer<TComponent> FRef;
};

// Registers the fixtures' binding modules (once; before the first script is made).
void RegisterScriptFixtureModules();
// A script named Name owned by Owner whose program is Code, with references to Objects.
TXScript *MakeScript(TComponent *Owner, const QString &Name, const QString &Code,
                     const QList<TComponent *> &Objects = {});
