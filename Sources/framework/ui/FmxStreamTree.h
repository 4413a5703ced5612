#pragma once
// How component text nests objects that have a visual parent: an object's block holds its stored
// children (Stored) in their order, and the root's block also holds the plain components (not
// TFmxObjects) the root owns. Every object read from a text is owned by the text's root and put
// into the parent whose block encloses it.
#include "StreamTree.h"

class TFmxStreamTree : public IStreamTree
{
public:
    QList<TComponent *> StreamChildren(TComponent *Obj, TComponent *Root) const override;
    void SetStreamParent(TComponent *Child, TComponent *Parent, TComponent *Root) const override;
};

// Installs the rule for every text written or read from now on (start-up, before any worker).
void InstallFmxStreamTree();
