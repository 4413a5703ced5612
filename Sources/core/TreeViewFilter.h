#pragma once
// Filtering the rows of a designer tree (the property grid, the object tree, the pickers) by a
// text. UI thread only.
#include <QString>

class QTreeWidget;

// Shows the rows whose text contains FilterText and hides the others, visiting every row in
// display order (children of collapsed rows too):
// - an empty (trimmed) filter shows every row;
// - a row deeper than MaxLevel (top-level rows are level 1) is shown;
// - otherwise a row is shown exactly when its upper-cased text contains the upper-cased filter,
//   and such a match shows every ancestor and sets their expanded state to ExpandFound.
// Does nothing while the tree is updating (its updates are disabled, as the designer's trees do
// between BeginUpdate and EndUpdate). Failures inside are swallowed.
void TreeViewFilterObjectByText(QTreeWidget *Tree, const QString &FilterText, int MaxLevel, bool ExpandFound);
