#pragma once
// What the scene asks of the designer's 2D selection frame and 3D selection cursor, and the
// factories that make them.
//
// The frame lives in the designer library, which installs the factory at start-up; the runner
// installs none, so its scenes have no frame. The scene makes its frame with the factory, owns it
// and reaches it only through IXCursorD2. UI thread only.
#include "UiTypes.h"
#include <QtPlugin>
#include <functional>

class TControl;
class TControl3D;
class TFmxObject;
class TXScene;

class IXCursorD2
{
public:
    virtual ~IXCursorD2() = default;
    // Attaches the frame to SelectObject and fits it there (a slave that is the current one only
    // arms it, so that a drag on it moves it); nullptr detaches and hides it.
    virtual void SetSlave(TFmxObject *SelectObject) = 0;
    virtual TFmxObject *Slave() const = 0;
    // Fits the frame to its slave, and the slave to the frame.
    virtual void ResizeToSlave() = 0;
    virtual void ResizeSlave() = 0;
    // A grip is under the pointer or being dragged.
    virtual bool AnyHotIsActive() const = 0;
    // Forgets the press and the hover (not the drag in progress).
    virtual void ClearState() = 0;
    // Whether a moved or resized slave is kept inside its parent.
    virtual void SetParentBounds(bool Value) = 0;
    // The scene's design-time mouse events, in window coordinates.
    virtual void xMouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) = 0;
    virtual void xMouseMove(TShiftState Shift, double X, double Y) = 0;
    virtual void xMouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) = 0;
};
#define IXCursorD2_iid "Torvik8.IXCursorD2"
Q_DECLARE_INTERFACE(IXCursorD2, IXCursorD2_iid)

// Makes a frame owned by Scene (a control that answers IXCursorD2). Installed once at start-up.
using TCursorD2Factory = std::function<TControl *(TXScene *Scene)>;
void SetCursorD2Factory(TCursorD2Factory Factory);
// A new frame for Scene; nullptr when no factory is installed.
TControl *CreateCursorD2(TXScene *Scene);

// The 3D selection cursor: a 3D control that sits inside the selected 3D object (its slave) and
// moves and turns it. The scene makes it hidden at its own construction with the factory below
// (none in the runner), owns it and reaches it only through IXCursorD3.
class IXCursorD3
{
public:
    virtual ~IXCursorD3() = default;
    // Attaches the cursor to SelectObject (a 3D control) and fits it there; the current slave only
    // arms it, so that a drag on it moves it; nullptr detaches and hides it.
    virtual void SetSlave(TFmxObject *SelectObject) = 0;
    virtual TFmxObject *Slave() const = 0;
    // Fits the cursor and its handles to the slave again (size, scale).
    virtual void ResizeToSlave() = 0;
};
#define IXCursorD3_iid "Torvik8.IXCursorD3"
Q_DECLARE_INTERFACE(IXCursorD3, IXCursorD3_iid)

using TCursorD3Factory = std::function<TControl3D *(TXScene *Scene)>;
void SetCursorD3Factory(TCursorD3Factory Factory);
// A new cursor for Scene; nullptr when no factory is installed.
TControl3D *CreateCursorD3(TXScene *Scene);
