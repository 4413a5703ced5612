#pragma once
// The designer's searches over the active scheme, each filling one of the right panel's trees:
// objects by name or class ("Find"), the objects the mouse cannot reach ("inaccessibles"), the
// link objects ("Links && Referanges") and the references the objects report ("On Referanges").
// Every row is a TXTreeViewItem whose TagObject is the object it stands for and whose grey text
// says where it sits. A double-click on a top-level row selects its object.
//
// UI thread only. The trees keep their rows until filled again.
#include <QString>

class TDesignerTreeView;
class TXScene;
class TXScheme;
class IXObjectInspector;

// Lists every designable object below Scheme whose upper-cased name contains NameText, or whose
// upper-cased class name contains ClassText (the texts come upper-cased; an empty one matches
// nothing). Row: the name, grey " \ " + design parent + four blanks + short information.
void FindNameOrClass(TXScheme *Scheme, TDesignerTreeView *Tree, const QString &NameText, const QString &ClassText);

// Lists the designable controls below Scheme that are hidden, not hit-testable, disabled or
// locked, with the flags "-v", "-h", "-e", "-l" in that order after the design parent's name.
void FindInaccessibles(TXScheme *Scheme, TDesignerTreeView *Tree);

// The link objects below Scheme at any depth, each a top-level row: its short information (a
// logic element's text form), grey "{" + design parent + " / " + name + "}".
void FillLinksTree(TXScheme *Scheme, TDesignerTreeView *Tree);

// The rows Scheme and every design object below it add for the references they hold.
void FillOnReferangesTree(TXScheme *Scheme, TDesignerTreeView *Tree);

// Hides the top-level rows whose text does not contain Text (any case); an empty text shows all.
// Only a row's own text counts, not its grey text.
void FilterTreeView(TDesignerTreeView *Tree, const QString &Text);

// The double-click on a result tree: when its selected row is a top-level row that carries an
// object, the object's row is found in the object tree and the object selected in the scene.
// Answers whether it was (the caller then brings the "Objects" tab to the front).
bool SelectFoundObject(TDesignerTreeView *Tree, TXScene *Scene, IXObjectInspector *ObjectInspector);
