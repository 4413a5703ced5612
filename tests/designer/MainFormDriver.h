#pragma once
// Driving the designer's main window as a user does: the entries of the "File" list, the palette
// entries, clicks in the scheme and on rows of the object tree. Each click goes to the widget
// under the point, so a row or an entry that is not shown cannot be clicked.
#include "Expander.h"
#include "MainForm.h"
#include "ObjectInspector.h"
#include "WaitUntil.h"
#include "XScheme.h"
#include <QGraphicsView>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace MainFormDriver {

inline void ClickListItem(QListWidget *List, QListWidgetItem *Item)
{
    List->scrollToItem(Item);
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualItemRect(Item).center());
}

// An entry of the "File" list by its text ("Prj.  Open", "Prj. Save"...).
inline void ClickEntry(TMainForm &Form, const QString &Text)
{
    auto *List = Form.findChild<QListWidget *>(QStringLiteral("ProjectListBox"));
    ASSERT_NE(List, nullptr);
    const auto Items = List->findItems(Text, Qt::MatchExactly);
    ASSERT_EQ(Items.size(), 1) << Text.toStdString();
    ClickListItem(List, Items.first());
}

// Opens a palette by its header and clicks the entry with Caption.
inline void ClickPalette(TMainForm &Form, const char *Expander, const char *ListBox, const QString &Caption)
{
    auto *E = Form.findChild<TExpander *>(QString::fromLatin1(Expander));
    ASSERT_NE(E, nullptr) << Expander;
    if (!E->IsExpanded())
        QTest::mouseClick(E->Header(), Qt::LeftButton);
    auto *List = Form.findChild<QListWidget *>(QString::fromLatin1(ListBox));
    ASSERT_NE(List, nullptr) << ListBox;
    const auto Items = List->findItems(Caption, Qt::MatchExactly);
    ASSERT_EQ(Items.size(), 1) << Caption.toStdString();
    ClickListItem(List, Items.first());
}

// Room for the scheme beside the side panels.
inline void MakeRoomForTheScheme(TMainForm &Form)
{
    Form.resize(1400, 900);
    QWidget *View = Form.DesignForm()->View();
    ASSERT_TRUE(WaitUntil([&] { return View->width() > 700; }));
}

// A click in the design window at a point of the scheme (which must be in view there).
inline void ClickScheme(TMainForm &Form, const TPointF &Local)
{
    TXScheme *Scheme = Form.ActiveScheme();
    ASSERT_NE(Scheme, nullptr);
    const TPointF P = Scheme->LocalToAbsolute(Local);
    EXPECT_TRUE(Form.MainScene()->MouseInSceneArea(P.x(), P.y())) << P.x() << ", " << P.y();
    QWidget *Viewport = Form.DesignForm()->View()->viewport();
    QTest::mouseMove(Viewport, P.toPoint());
    QTest::mouseClick(Viewport, Qt::LeftButton, {}, P.toPoint());
}

// A click in the middle of Obj as it shows in the scheme.
inline void ClickObject(TMainForm &Form, const TControl *Obj)
{
    ClickScheme(Form, Form.ActiveScheme()->AbsoluteToLocal(Obj->LocalToAbsolute(Obj->LocalRect().center())));
}

// The row of Obj where the tree shows it now: its rectangle inside the viewport, or an empty
// rectangle when the row is missing, folded away or scrolled out of view.
inline QRect ShownRowRect(TZObjectInspector *Tree, const TFmxObject *Obj)
{
    QTreeWidgetItem *Row = Tree->FindRow(Obj);
    if (!Row)
        return {};
    for (QTreeWidgetItem *Up = Row->parent(); Up; Up = Up->parent())
        if (!Up->isExpanded())
            return {};
    const QRect Rect = Tree->visualItemRect(Row);
    return Tree->viewport()->rect().contains(Rect.center()) ? Rect : QRect();
}

// A click on the row of Obj as the tree shows it, without scrolling or opening anything first:
// a row the user cannot see fails.
inline void ClickShownRow(TZObjectInspector *Tree, const TFmxObject *Obj)
{
    const QRect Rect = ShownRowRect(Tree, Obj);
    ASSERT_FALSE(Rect.isEmpty()) << "the row of " << Obj->Name().toStdString() << " is not shown";
    QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, Rect.center());
}

} // namespace MainFormDriver
