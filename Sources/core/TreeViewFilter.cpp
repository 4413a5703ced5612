/*
 * Hides the tree rows that do not match a text, in one recursive walk whose constant filter object
 * carries the prepared text and options down to the children.
 */
#include "TreeViewFilter.h"
#include <QTreeWidget>

namespace {

struct TFilter
{
    QString Upper;
    bool ShowAll;
    int MaxLevel;
    bool ExpandFound;

    void Visit(QTreeWidgetItem *Item, int Level) const
    {
        // Rows past the limit are unhidden one by one, yet stay out of sight while an ancestor is
        // hidden.
        if (ShowAll || Level > MaxLevel) {
            Item->setHidden(false);
        } else {
            const bool match = Item->text(0).toUpper().contains(Upper);
            Item->setHidden(!match);
            if (match)
                for (QTreeWidgetItem *p = Item->parent(); p; p = p->parent()) {
                    // The walk reached the ancestors first and may have hidden them, so a match
                    // has to undo that; with ExpandFound false they are shown collapsed.
                    p->setHidden(false);
                    p->setExpanded(ExpandFound);
                }
        }
        for (int i = 0; i < Item->childCount(); ++i)
            Visit(Item->child(i), Level + 1);
    }
};

} // namespace

void TreeViewFilterObjectByText(QTreeWidget *Tree, const QString &FilterText, int MaxLevel, bool ExpandFound)
{
    if (!Tree || !Tree->updatesEnabled())
        return;
    try {
        const TFilter filter{FilterText.toUpper(), FilterText.trimmed().isEmpty(), MaxLevel, ExpandFound};
        for (int i = 0; i < Tree->topLevelItemCount(); ++i)
            filter.Visit(Tree->topLevelItem(i), 1);
    } catch (...) {
        // A filter is a convenience: a failure leaves the rows as they are.
    }
}
