#pragma once
// The window and scene a scheme lives in, as far as the look-ups of the report objects need them
// (the pickers' scheme, moving a report onto the scheme).
#include "Control.h"
#include "ObjectLookup.h"
#include "XAlarm.h"
#include "XScheme.h"

class TReportTestScene : public TControl, public IXScene
{
    Q_OBJECT
    Q_INTERFACES(IXScene)
public:
    using TControl::TControl;
    TControl *ActiveSchemeControl() const override { return ActiveScheme; }
    TControl *ActiveScheme = nullptr;
};

// A scheme shown in a window whose scene answers it.
struct TSchemeInWindow
{
    TControl Window;
    TReportTestScene Scene;
    TXScheme &Scheme;

    explicit TSchemeInWindow(TXScheme &AScheme) : Scheme(AScheme)
    {
        Scheme.SetParent(&Window);
        Window.SetTagObject(&Scene);
        Scene.ActiveScheme = &Scheme;
    }
    ~TSchemeInWindow() { Scheme.SetParent(nullptr); }
};

// A report object made as the designer makes one: owned by Owner, named, placed in Parent, then
// its new-object step.
template <class T>
T *AddReportObject(TComponent *Owner, TFmxObject *Parent, const QString &Name)
{
    auto *obj = new T(Owner);
    obj->SetName(Name);
    obj->SetParent(Parent);
    GetDesignInterface(obj)->IDDoAfterNew();
    return obj;
}

// An alarm of the scheme, named.
inline TXAlarm *NewAlarm(TXScheme &Scheme, const QString &Name)
{
    auto *alarm = new TXAlarm(&Scheme);
    alarm->SetName(Name);
    alarm->SetParent(&Scheme);
    return alarm;
}
