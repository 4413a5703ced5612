#pragma once
// The designer's test host: an offscreen window holding a designer project the way the designer's
// main window does, with recording stand-ins for the inspectors, the nesting dialog, message
// boxes and the log channel. Input goes in as real Qt mouse events to the window's view, so the
// road view -> window -> scene -> selection frame is the designer's.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "Form.h"
#include "LogChannel.h"
#include "ProgramMode.h"
#include "Shapes.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"
#include "ZCursorD2.h"
#include <QEvent>
#include <QImage>
#include <QStringList>

// A window that passes its mouse events on to its scene after its own routing, as the designer's
// main window does: presses only while the scheme's DisableSelect and the scene's InDelete and
// InLoad are off, moves and releases unless a delete or a load runs. It answers the "DSS" and
// "ESS" commands at once.
class TDesignHostForm : public TForm
{
public:
    TDesignHostForm();

    TXProject *Project() const { return FProject; }
    TXScene *Scene() const;

    void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void MouseMove(TShiftState Shift, double X, double Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) override;

private:
    bool Busy() const;
    TXProject *FProject;
    TLogSubscription FCommands;
};

// Sets the program mode for a scope; the designer's afterwards.
class TModeScope
{
public:
    explicit TModeScope(TProgramMode Mode) { SetProgramMode(Mode); }
    ~TModeScope() { SetProgramMode(TProgramMode::pmDesigner); }
    TModeScope(const TModeScope &) = delete;
    TModeScope &operator=(const TModeScope &) = delete;
};

class TRecordingPropertyInspector : public IXPropertyInspector
{
public:
    void RebuildPropertyItems() override { ++Rebuilds; }
    void RefreshPropertyItems() override { ++Refreshes; }
    void SetSelectedObject(TFmxObject *Value) override { Shown << Value; }
    int Rebuilds = 0, Refreshes = 0;
    QList<TFmxObject *> Shown;
};

class TRecordingObjectInspector : public IXObjectInspector
{
public:
    void RebuildObjInspectorItems(TXScheme *, TFmxObject *) override { ++Rebuilds; }
    void FindSelected(const QString &FindText) override { Found << FindText; }
    int Rebuilds = 0;
    QStringList Found;
};

// A plain design object whose design flags the test sets.
class TDesignBox : public TRectangle, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TDesignBox(TComponent *AOwner = nullptr);
    ~TDesignBox() override;
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TPelmarkTypes IDGetDesignType() override { return Flags; }
    void IDDoAfterMove() override { ++AfterMoves; }
    void IDResize() override { ++Resizes; }
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &) override
    {
        Notices << TNotice{CurrObject ? CurrObject->objectName() : QString(), NType};
    }
    void IDDoChildAftereDelete() override { ++ChildDeletes; }
    void IDAfterChangeParent() override { ++ParentChanges; }
    void IDDoAfterPaste() override { ++Pastes; }

    // A notice as it came: the name of the object it was about, and its kind.
    struct TNotice
    {
        QString Name;
        TXNotificationType Type;
        bool operator==(const TNotice &) const = default;
    };
    TPelmarkTypes Flags;
    int AfterMoves = 0, Resizes = 0, ChildDeletes = 0, ParentChanges = 0, Pastes = 0;
    QList<TNotice> Notices;

private:
    TDesignImplClass *FDsignImplObject;
};

// A designer project in a shown 640 x 480 window with a new 400 x 300 scheme, selected.
class TDesignHost
{
public:
    TDesignHost();
    ~TDesignHost();
    TDesignHost(const TDesignHost &) = delete;
    TDesignHost &operator=(const TDesignHost &) = delete;

    TXScene *Scene() const { return Form.Scene(); }
    TXScheme *Scheme() const { return Scene()->ActiveScheme(); }
    TZCursorD2 *Frame() const { return qobject_cast<TZCursorD2 *>(Scene()->CursorBoxD2()); }

    // Window points: a control's own point, and the centre of one of the frame's handles.
    static TPointF At(const TControl *Control, const TPointF &Local) { return Control->LocalToAbsolute(Local); }
    TPointF HandleAt(TZCursorD2::THandle Handle) const;

    // Mouse input in window coordinates. Moves carry the buttons held since the press.
    void Hover(const TPointF &P);
    void Press(const TPointF &P, Qt::MouseButton Button = Qt::LeftButton, Qt::KeyboardModifiers Mods = {});
    void MoveTo(const TPointF &P, Qt::KeyboardModifiers Mods = {});
    void Release(const TPointF &P, Qt::MouseButton Button = Qt::LeftButton);
    void Click(const TPointF &P, Qt::MouseButton Button = Qt::LeftButton);
    // Hover at From, press, one move to To, release.
    void Drag(const TPointF &From, const TPointF &To, Qt::KeyboardModifiers Mods = {});
    // Keys to the window's view (Qt key codes), which hands them to the focused control.
    void KeyPress(int QtKey, Qt::KeyboardModifiers Mods = {}, bool AutoRepeat = false);
    void KeyRelease(int QtKey, Qt::KeyboardModifiers Mods = {}, bool AutoRepeat = false);
    void Key(int QtKey, Qt::KeyboardModifiers Mods = {});

    // Makes an object of ClassName in In by picking the class and clicking In at Local.
    TFmxObject *Place(const QString &ClassName, TControl *In, const TPointF &Local);
    // A design box in the scheme, made directly.
    TDesignBox *AddBox(const TRectF &Bounds, TPelmarkTypes Flags = {});
    // The window as it shows now.
    QImage Pixels() const { return Form.PaintTo(); }

    TDesignHostForm Form;
    TRecordingPropertyInspector PropertyInspector;
    TRecordingObjectInspector ObjectInspector;
    QList<TNestingDialogRequest> NestingDialogs;
    // Texts posted with a sender (the Messages pane), without one (the Log pane and the refresh
    // commands), and shown in message boxes.
    QStringList Messages, Commands, Shown;
    int Beeps = 0;

private:
    void Send(QEvent::Type Type, const TPointF &P, Qt::MouseButton Button, Qt::KeyboardModifiers Mods);
    void SendKey(QEvent::Type Type, int QtKey, Qt::KeyboardModifiers Mods, bool AutoRepeat);
    Qt::MouseButtons FButtons;
    TLogSubscription FLog;
};
