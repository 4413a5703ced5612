#include "FmxStreamTree.h"
#include "FmxObject.h"

QList<TComponent *> TFmxStreamTree::StreamChildren(TComponent *Obj, TComponent *Root) const
{
    QList<TComponent *> result;
    auto *fmx = qobject_cast<TFmxObject *>(Obj);
    if (fmx) {
        for (TFmxObject *child : fmx->ChildList())
            if (child->Stored())
                result.append(child);
    }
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
