#pragma once
// TFmxObject: a component with a visual parent and an ordered list of children, apart from its
// owner. The owner decides when an object is freed; the parent decides where it is shown. The
// children's order is the painting order (the last child is on top) and the order in which a
// project text lists them.
//
// Destroying an object frees its children first, the last one first, whoever owns them; then the
// object leaves its parent, and then its owner (which tells the owner's other components).
#include "Component.h"
#include <QList>
#include <QPointer>
#include <memory>

class TInputRouter;

class TFmxObject : public TComponent
{
    Q_OBJECT
    // Only style parts carry one, and they are never stored; texts that hold it still read.
    Q_PROPERTY(QString StyleName READ StyleName WRITE SetStyleName STORED false)
public:
    explicit TFmxObject(TComponent *AOwner = nullptr);
    ~TFmxObject() override;

    TFmxObject *Parent() const { return m_parent; }
    // Moves this object to the end of NewParent's children (nullptr detaches it). Raises
    // EComponentError when NewParent is this object or one of its descendants.
    void SetParent(TFmxObject *NewParent);

    int ChildrenCount() const { return int(m_children.size()); }
    TFmxObject *Children(int Index) const;
    const QList<TFmxObject *> &ChildList() const { return m_children; }
    void AddObject(TFmxObject *AObject);
    void InsertObject(int Index, TFmxObject *AObject);
    void RemoveObject(TFmxObject *AObject);
    // Frees every child, the last one first.
    void DeleteChildren();

    // The position among the parent's children; -1 without a parent.
    int Index() const;
    void SetIndex(int NewIndex);
    void BringToFront();
    void SendToBack();

    // The object at the top of the parent chain (this one when it has no parent). A window is the
    // root of every chain it shows.
    TFmxObject *Root() const;
    bool IsChildOf(const TFmxObject *Ancestor) const;

    // Any object the host wants to keep with this one (a window keeps its scene there); not owned.
    QObject *TagObject() const { return m_tagObject; }
    void SetTagObject(QObject *Value) { m_tagObject = Value; }

    // Whether a project text holds this object (design-time helpers such as icons do not).
    bool Stored() const { return m_stored; }
    void SetStored(bool Value) { m_stored = Value; }

    // Mouse capture, hover and focus state of the tree this object is the root of.
    TInputRouter *InputRouter();

    // The name a style gives this object as one of its parts ("background", "text").
    QString StyleName() const { return m_styleName; }
    void SetStyleName(const QString &Value) { m_styleName = Value; }

    // A state of Instance (this object's parent) named Trigger ("IsMouseOver", "IsVisible",
    // "IsFocused", "IsPressed", "IsSelected") changed. Objects that follow their parent's state
    // (effects, animations) react here; the default does nothing.
    virtual void ApplyTrigger(TFmxObject *Instance, const QString &Trigger);
    // Child's place in an aligned layout changed (its Align, size, margins or visibility): a host
    // that aligns its children (a control, a window) lays them out again.
    virtual void ChildAlignChanged(TFmxObject *Child);

protected:
    // Notices. DoAddObject runs on the parent when a child joins (re-parenting and the project
    // reader both come here), DoRemoveObject when one leaves, ChildrenReordered when Moved took
    // another place among the children, ParentChanged on the child after its parent changed.
    virtual void DoAddObject(TFmxObject *AObject);
    virtual void DoRemoveObject(TFmxObject *AObject);
    virtual void ChildrenReordered(TFmxObject *Moved);
    virtual void ParentChanged();
    // The router of this tree was dropped (the object got a parent).
    void DropInputRouter();

private:
    void Detach(TFmxObject *AObject);

    TFmxObject *m_parent = nullptr;
    QList<TFmxObject *> m_children;
    QPointer<QObject> m_tagObject;
    bool m_stored = true;
    std::unique_ptr<TInputRouter> m_router;
    QString m_styleName;
};
