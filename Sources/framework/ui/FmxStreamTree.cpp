#include "FmxStreamTree.h"
#include "FmxObject.h"

namespace {
// A part that is not stored but holds stored objects (a scroll box's content layer) is looked
// through: its stored children are written as the children of its parent, which puts them back
// on the part when they are read.
void AppendStoredChildren(TFmxObject *Obj, QList<TComponent *> &Result)
{
    for (TFmxObject *child : Obj->ChildList()) {
        if (child->Stored())
            Result.append(child);
        else
            AppendStoredChildren(child, Result);
    }
}
} // namespace

QList<TComponent *> TFmxStreamTree::StreamChildren(TComponent *Obj, TComponent *Root) const
{
    QList<TComponent *> result;
    auto *fmx = qobject_cast<TFmxObject *>(Obj);
    if (fmx)
        AppendStoredChildren(fmx, result);
    if (!fmx || Obj == Root) {
        for (TComponent *owned : Obj->ComponentList())
            if (!qobject_cast<TFmxObject *>(owned))
                result.append(owned);
    }
    return result;
}

void TFmxStreamTree::SetStreamParent(TComponent *Child, TComponent *Parent, TComponent *Root) const
{
    auto *child = qobject_cast<TFmxObject *>(Child);
    auto *parent = qobject_cast<TFmxObject *>(Parent);
    if (child && parent)
        child->SetParent(parent);
}

void InstallFmxStreamTree()
{
    static const TFmxStreamTree tree;
    SetStreamTree(&tree);
}
