/*
 * Answers questions about the object tree in two directions: down through ChildList, and up
 * through Parent or Root. The name, class and design-interface searches share one templated walk
 * and differ only in node type and predicate. The scheme look-up builds on the scene look-up,
 * which starts from the TagObject of the root. A downward or parent search reports a miss as
 * nullptr, whereas the scene, scheme and window look-ups throw.
 */
#include "ObjectLookup.h"
#include "Control.h"
#include "DesignInterface.h"
#include "Form.h"

namespace {

// The shared walk: depth first, a match ends the descent below it but not the walk; the last
// match met wins. Children are walked in place (the run walks below every object once).
template <class Node, class Match>
void VisitLastMatch(Node *Parent, Node *&Found, const Match &match)
{
    for (TFmxObject *obj : Parent->ChildList()) {
        // When Node is narrower than TFmxObject, a child that fails the cast is skipped together
        // with its subtree, so a control below a non-control object is not reached.
        Node *child;
        if constexpr (std::is_same_v<Node, TFmxObject>)
            child = obj;
        else if (!(child = qobject_cast<Node *>(obj)))
            continue;
        // With children A (matches, as does its child A1) and B (no match, but its child B1
        // matches), Found becomes A and then B1; A1 is never tested.
        if (match(child))
            Found = child;
        else
            VisitLastMatch(child, Found, match);
    }
}

template <class Node, class Match>
Node *WalkLastMatch(Node *Root, const Match &match)
{
    Node *found = nullptr;
    VisitLastMatch(Root, found, match);
    return found;
}

} // namespace

TFmxObject *FindByObjectNameInChilds(TFmxObject *Root, const QString &Name)
{
    // An empty name is refused because it would otherwise match objects that have no name.
    if (!Root || Name.isEmpty())
        return nullptr;
    return WalkLastMatch(Root, [&](TFmxObject *o) { return o->Name() == Name; });
}

TFmxObject *FindByClassNameInChilds(TControl *Root, const QString &ClassName)
{
    if (!Root || ClassName.isEmpty())
        return nullptr;
    return WalkLastMatch(Root, [&](TControl *c) { return c->ClassName() == ClassName; });
}

TControl *FindFirstDesignInterfaceInChilds(TControl *Root)
{
    if (!Root)
        return nullptr;
    return WalkLastMatch(Root, [](TControl *c) { return HasDesignInterface(c); });
}

void GetEnumObjectListFromBase(TFmxObject *Base, QList<TFmxObject *> &List, bool IncludeBase)
{
    // Clearing comes before the null check, so a null Base leaves an empty list and not the
    // caller's old contents.
    List.clear();
    if (!Base)
        return;
    if (IncludeBase)
        List.append(Base);
    // The lambda calls itself through the std::function variable, which a plain auto lambda could
    // not do.
    std::function<void(TFmxObject *)> visit = [&](TFmxObject *parent) {
        for (TFmxObject *child : parent->ChildList()) {
            List.append(child);
            visit(child);
        }
    };
    visit(Base);
}

bool IsDesignableObject(const QObject *Obj)
{
    return HasDesignInterface(Obj) && !DesignTypesOf(Obj).Contains(TPelmarkType::dtDontDesign);
}

TFmxObject *FindDesignParent(TFmxObject *Obj)
{
    for (TFmxObject *p = Obj ? Obj->Parent() : nullptr; p; p = p->Parent())
        if (HasDesignInterface(p))
            return p;
    return nullptr;
}

TFmxObject *FindDesignableParent(TFmxObject *Obj)
{
    TFmxObject *parent = Obj ? Obj->Parent() : nullptr;
    if (!parent)
        return nullptr;
    // The dtDontDesign flag is tested on the direct parent only; further up, having the interface
    // is enough.
    return IsDesignableObject(parent) ? parent : FindDesignParent(parent);
}

void ChangeOwner(TComponent *Component, TComponent *NewOwner)
{
    if (!Component || !NewOwner)
        return;
    NewOwner->InsertComponent(Component);
}

void FitNewObjectInParent(TControl *Obj, TFmxObject *Parent)
{
    auto *parent = qobject_cast<TControl *>(Parent);
    if (!Obj || !parent)
        return;
    const double w = Obj->Width(), h = Obj->Height();
    const double pw = parent->Width(), ph = parent->Height();
    TPosition *pos = Obj->Position();
    // An object 30 wide at X 80 in a parent 100 wide ends at 110, so X becomes 70. One wider than
    // the parent gets a negative X here, which the oversize case below replaces.
    if (pos->X() + w > pw)
        pos->SetX(pw - w);
    if (pos->Y() + h > ph)
        pos->SetY(ph - h);
    if (w > pw || h > ph || (w == pw && h == ph)) {
        Obj->SetVisible(false);
        pos->SetPoint(TPointF(10, 10));
    }
}

TControl *GetSceneControl(TFmxObject *Obj)
{
    if (Obj) {
        // A window is the root of its objects' parent chain (a window itself is its own root).
        QObject *tag = Obj->Root()->TagObject();
        // The tag may be null or some other object; both casts then give null and control reaches
        // the throw.
        if (qobject_cast<IXScene *>(tag))
            if (auto *scene = qobject_cast<TControl *>(tag))
                return scene;
    }
    throw Exception(QStringLiteral("GlobalFunction.GetScene() Not Found."));
}

TControl *GetSchemeControl(TFmxObject *Obj)
{
    TControl *scene = GetSceneControl(Obj);
    // The cast needs no null check, because GetSceneControl returns only objects that already
    // answered IXScene.
    if (TControl *scheme = qobject_cast<IXScene *>(scene)->ActiveSchemeControl())
        return scheme;
    throw Exception(QStringLiteral("GlobalFunction.GetScheme() Not Found."));
}

TCommonCustomForm *GetMainForm(TFmxObject *Obj)
{
    if (TCommonCustomForm *form = TCommonCustomForm::FormOf(Obj))
        return form;
    throw Exception(QStringLiteral("GlobalFunction.GetMainForm() Not Found."));
}
