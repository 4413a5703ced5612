#pragma once
// Finding objects: below a root by name or class, the design parents of an object, and the scene,
// scheme and window that hold an object. Moving a component to another owner and fitting a new
// object into its parent.
//
// The walks below a root go depth first through the visual children, a parent before its
// children, children in their order. A match is recorded and its own children are skipped, but
// the walk goes on, so when several objects match, the last one met is the result.
//
// The scene and scheme classes live above this file. A window keeps its scene in its TagObject; a
// scene answers IXScene (its active scheme); the scene and scheme look-ups are templates over the
// result class so that callers get the class they know:
//     TXScene *scene = GetScene(control);      // raises "GlobalFunction.GetScene() Not Found."
#include "Exception.h"
#include <QList>
#include <QString>
#include <QtPlugin>
#include <functional>

class QObject;
class TComponent;
class TControl;
class TFmxObject;
class TXScene;
class TXScheme;
class TCommonCustomForm;

// What the look-ups ask of a scene: the scheme it is running or editing.
class IXScene
{
public:
    virtual ~IXScene() = default;
    virtual TControl *ActiveSchemeControl() const = 0;
};
#define IXScene_iid "Torvik8.IXScene"
Q_DECLARE_INTERFACE(IXScene, IXScene_iid)

// The object below Root (any TFmxObject) whose Name is Name, case included; nullptr when Root is
// null, Name empty or nothing matches.
TFmxObject *FindByObjectNameInChilds(TFmxObject *Root, const QString &Name);
// The control below Root (controls only) whose class name is ClassName.
TFmxObject *FindByClassNameInChilds(TControl *Root, const QString &ClassName);
// A control below Root that answers IDesignInterface (the last one met, see above).
TControl *FindFirstDesignInterfaceInChilds(TControl *Root);
// List becomes Base (when IncludeBase) and every object below it, in walk order.
void GetEnumObjectListFromBase(TFmxObject *Base, QList<TFmxObject *> &List, bool IncludeBase);

// Obj answers IDesignInterface and its design flags lack dtDontDesign.
bool IsDesignableObject(const QObject *Obj);
// The nearest ancestor in Obj's parent chain that answers IDesignInterface.
TFmxObject *FindDesignParent(TFmxObject *Obj);
// Obj's parent when it is designable, otherwise FindDesignParent of that parent.
TFmxObject *FindDesignableParent(TFmxObject *Obj);

// Moves Component from its owner (if any) into NewOwner's components; nothing when either is null.
void ChangeOwner(TComponent *Component, TComponent *NewOwner);
// Keeps a new object inside its parent control: moved left or up to fit; hidden and put at
// (10, 10) when it is wider or higher than the parent, or exactly as large.
void FitNewObjectInParent(TControl *Obj, TFmxObject *Parent);

// The window at the root of Obj; "GlobalFunction.GetMainForm() Not Found." when Obj is null or its
// root is not a window.
TCommonCustomForm *GetMainForm(TFmxObject *Obj);

// Untyped forms of the scene and scheme look-ups (they raise as the typed ones do).
TControl *GetSceneControl(TFmxObject *Obj);
TControl *GetSchemeControl(TFmxObject *Obj);

// The scene of the window that holds Obj (or of Obj itself when it is such a window).
template <class TScene = TXScene>
TScene *GetScene(TFmxObject *Obj)
{
    return static_cast<TScene *>(GetSceneControl(Obj));
}
// The active scheme of GetScene(Obj); "GlobalFunction.GetScheme() Not Found." when it has none.
template <class TScheme = TXScheme>
TScheme *GetScheme(TFmxObject *Obj)
{
    return static_cast<TScheme *>(GetSchemeControl(Obj));
}
template <class TScene = TXScene>
void DoWithScene(TFmxObject *Obj, const std::function<void(TScene *)> &Proc)
{
    if (Proc)
        Proc(GetScene<TScene>(Obj));
}
template <class TScheme = TXScheme>
void DoWithScheme(TFmxObject *Obj, const std::function<void(TScheme *)> &Proc)
{
    if (Proc)
        Proc(GetScheme<TScheme>(Obj));
}
