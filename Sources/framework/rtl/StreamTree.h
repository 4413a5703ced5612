#pragma once
// Which objects the component text nests in which block. Components only know their owner, so
// by default a block holds the components its object owns, and a read nested object is owned by
// the object of the enclosing block. The control layer, whose objects have a visual parent,
// installs its own rule once at start-up: blocks then follow the visual parent, and every object
// read from a text is owned by the text's root.
#include <QList>

class TComponent;

class IStreamTree
{
public:
    virtual ~IStreamTree() = default;
    // The objects written nested in Obj's block, in order (Root is the object being written).
    virtual QList<TComponent *> StreamChildren(TComponent *Obj, TComponent *Root) const = 0;
    // Places Child, just created (owned by Root) from a block nested in Parent's block, before
    // any of its properties is applied.
    virtual void SetStreamParent(TComponent *Child, TComponent *Parent, TComponent *Root) const = 0;
};

// Installs the rule (nullptr restores ownership nesting). Called before any worker thread starts.
void SetStreamTree(const IStreamTree *Tree);
const IStreamTree *StreamTree();
