#pragma once
// Writes a component and everything nested below it as component text: an "object Name: TClass"
// block per object, one line per stored published property (owned sub-objects as dotted paths,
// references by name), nested blocks as IStreamTree says. Events are never written; a property
// with a registered stored default is left out while it holds it, and one with a stored
// condition while the condition fails (PropertyDefaults.h); every other stored property is
// always written (except an unassigned variant and an empty reference).
#include <QString>

class TComponent;

QString ComponentToText(TComponent *Root);
