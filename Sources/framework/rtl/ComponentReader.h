#pragma once
// Reads component text into new objects. Every class named in the text must be registered
// (ClassRegistry.h). Lines are applied in text order; references are resolved by name after the
// whole text was read (a name that does not resolve leaves the reference empty); then Loaded()
// is called on every read object, in the order they were created. Event lines ("On... =") are
// ignored: events are bound by the program, not by the text.
//
// A text that cannot be read raises EReadError and leaves nothing behind: every object created
// so far is destroyed. Its message has the form "Error reading <Object>.<Property>: <reason>
// (line N)", e.g. "Property Foo does not exist", "Invalid property value"; an unknown class
// gives "Error reading <Object>: Class TXFoo not found (line N)".
#include "TextParser.h"
#include <QString>
#include <memory>

class TComponent;

struct TReadOptions
{
    // csLoading on every read object from its creation until its Loaded().
    bool Loading = true;
    // csDesigning on every read object before any property is applied (the designer's loads).
    bool Designing = false;
};

// What a reading learned of a tree's names: the properties its paths lead to, the values of its
// enumeration members. A tree read again and again (the template of per-request copies) is read
// faster with the plan its first reading left. A plan is never changed once made, and readings
// on several threads may share it; it belongs to its tree and is used with no other.
struct TReadPlan;

// A new root object, owned by nobody, with everything nested in the text below it.
TComponent *ComponentFromText(QStringView Text, const TReadOptions &Options = {});
TComponent *ComponentFromTree(const TTextObject &Tree, const TReadOptions &Options = {});
// The same, using Plan (from an earlier reading of this very tree) where it has the answer; with
// no Plan, a reading that succeeds leaves its own in Learned when that is given.
TComponent *ComponentFromTree(const TTextObject &Tree, const TReadOptions &Options, const TReadPlan *Plan,
                              std::shared_ptr<const TReadPlan> *Learned);
