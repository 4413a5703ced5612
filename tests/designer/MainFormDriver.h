#pragma once
// Driving the designer's main window as a user does: the entries of the "File" list, the palette
// entries, the tool bar, clicks in the scheme and in its design popups, rows of the object tree,
// the property grid and the test run. Each click goes to the widget under the point, so a row or
// an entry that is not shown cannot be clicked.
#include "DesignDataModule.h"
#include "Expander.h"
#include "GlobalDataModule.h"
#include "InputRouter.h"
#include "LogChannel.h"
#include "ListBox.h"
#include "MainForm.h"
#include "ObjectInspector.h"
#include "PopUpMenuForm.h"
#include "PropertyInspector.h"
#include "ShowMessage.h"
#include "TestMainForm.h"
#include "WaitUntil.h"
#include "XProject.h"
#include "XScheme.h"
#include <QAbstractItemView>
#include <QComboBox>
#include <QGraphicsView>
#include <QTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <memory>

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

// A point of the scheme where a click reaches Obj itself: not one of the objects drawn over it
// (the children it holds), nor a button of its own; fails when there is none.
inline TPointF PointOnItself(TMainForm &Form, const TControl *Obj)
{
    const TRectF R = Obj->LocalRect();
    for (int Y = 1; Y < 8; ++Y)
        for (int X = 1; X < 8; ++X) {
            const TPointF At = Obj->LocalToAbsolute({R.width() * X / 8, R.height() * Y / 8});
            const TControl *Hit = Form.DesignForm()->InputRouter()->ObjectAtPoint(At);
            if (Form.MainScene()->FindTXObjectAtPoint(At) == Obj && Hit && !Hit->OnClick)
                return Form.ActiveScheme()->AbsoluteToLocal(At);
        }
    ADD_FAILURE() << "no point of " << Obj->Name().toStdString() << " reaches it";
    return {};
}

// A click on Obj where nothing it holds covers it.
inline void ClickObject(TMainForm &Form, const TControl *Obj)
{
    ClickScheme(Form, PointOnItself(Form, Obj));
}

// The design popup shown in the design window, or nullptr.
inline TPopUpMenuForm *ShownPopUp(TMainForm &Form)
{
    for (TFmxObject *Child : Form.DesignForm()->ChildList())
        if (auto *Menu = qobject_cast<TPopUpMenuForm *>(Child); Menu && Menu->Visible())
            return Menu;
    return nullptr;
}

// A right click on Obj opens its design popup; a click on the entry of ClassName arms that class.
inline void ChooseFromPopUp(TMainForm &Form, const TControl *Obj, const QString &ClassName)
{
    const TPointF P = Form.ActiveScheme()->LocalToAbsolute(PointOnItself(Form, Obj));
    QWidget *Viewport = Form.DesignForm()->View()->viewport();
    QTest::mouseMove(Viewport, P.toPoint());
    QTest::mouseClick(Viewport, Qt::RightButton, {}, P.toPoint());
    TPopUpMenuForm *Menu = ShownPopUp(Form);
    ASSERT_NE(Menu, nullptr) << "no popup for " << Obj->Name().toStdString();
    for (int i = 0; i < Menu->ListBox()->Count(); ++i)
        if (TListBoxItem *Item = Menu->ListBox()->ListItems(i); Item->Detail() == ClassName) {
            const QPoint At = Item->LocalToAbsolute(Item->LocalRect().center()).toPoint();
            QTest::mouseMove(Viewport, At);
            QTest::mouseClick(Viewport, Qt::LeftButton, {}, At);
            return;
        }
    FAIL() << "no entry " << ClassName.toStdString() << " in the popup of " << Obj->Name().toStdString();
}

// A button of the scene tool bar by its name ("barObjectCopy"...).
inline void ClickToolButton(TMainForm &Form, const char *Name)
{
    auto *Button = Form.findChild<QWidget *>(QString::fromLatin1(Name));
    ASSERT_NE(Button, nullptr) << Name;
    ASSERT_TRUE(Button->isEnabled()) << Name;
    QTest::mouseClick(Button, Qt::LeftButton);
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

// A click on the arrow of Obj's row, which opens or closes it.
inline void ClickRowArrow(TZObjectInspector *Tree, const TFmxObject *Obj)
{
    const QRect Rect = ShownRowRect(Tree, Obj);
    ASSERT_FALSE(Rect.isEmpty()) << "the row of " << Obj->Name().toStdString() << " is not shown";
    QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, QPoint(Rect.left() - Tree->indentation() / 2, Rect.center().y()));
}

// Types Text into the grid row Row of Obj (once the grid shows Obj) and confirms it with Enter.
inline void TypeInGrid(TMainForm &Form, const QObject *Obj, const QString &Row, const QString &Text)
{
    TPropertyEdit *Edit = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        TZPropertyInspector *Grid = Form.PropertyInspector();
        TPropTreeItem *Item = Grid->SelectedObject() == Obj ? Grid->FindRow(Row) : nullptr;
        Edit = Item && Item->PropObject == Obj ? qobject_cast<TPropertyEdit *>(Item->EditObject.data()) : nullptr;
        return Edit != nullptr;
    })) << Row.toStdString();
    Edit->setFocus();
    Edit->selectAll();
    QTest::keyClicks(Edit, Text);
    QTest::keyClick(Edit, Qt::Key_Return);
}

// Chooses Text in the list of the grid row Row of Obj (once the grid shows Obj), by a click in
// the opened list.
inline void ChooseInGrid(TMainForm &Form, const QObject *Obj, const QString &Row, const QString &Text)
{
    QComboBox *Box = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        TZPropertyInspector *Grid = Form.PropertyInspector();
        TPropTreeItem *Item = Grid->SelectedObject() == Obj ? Grid->FindRow(Row) : nullptr;
        Box = Item && Item->PropObject == Obj ? qobject_cast<QComboBox *>(Item->EditObject.data()) : nullptr;
        return Box != nullptr;
    })) << Row.toStdString();
    const int Index = Box->findText(Text);
    ASSERT_GE(Index, 0) << Text.toStdString();
    Box->showPopup();
    QAbstractItemView *List = Box->view();
    ASSERT_TRUE(WaitUntil([&] { return List->isVisible(); }));
    const QModelIndex At = List->model()->index(Index, Box->modelColumn(), List->rootIndex());
    List->scrollTo(At);
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualRect(At).center());
    ASSERT_TRUE(WaitUntil([&] { return !List->isVisible(); }));
    EXPECT_EQ(Box->currentIndex(), Index);
}

// Presses the "..." of the grid row Row of Obj (once the grid shows Obj).
inline void PressGridButton(TMainForm &Form, const QObject *Obj, const QString &Row)
{
    QWidget *Button = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        TZPropertyInspector *Grid = Form.PropertyInspector();
        TPropTreeItem *Item = Grid->SelectedObject() == Obj ? Grid->FindRow(Row) : nullptr;
        auto *Edit = Item ? qobject_cast<TPropertyEdit *>(Item->EditObject.data()) : nullptr;
        Button = Edit ? static_cast<QWidget *>(Edit->Button()) : (Item ? Item->EditObject.data() : nullptr);
        return Button != nullptr;
    })) << Row.toStdString();
    QTest::mouseClick(Button, Qt::LeftButton);
}

// Runs a test of the shown scheme with "Run Test": WhileOpen runs once the test window shows,
// then the window is closed.
inline void RunTest(TMainForm &Form, const std::function<void(TTestMainForm *)> &WhileOpen)
{
    bool Opened = false;
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, [&] {
        TTestMainForm *Window = Form.TestForm();
        if (!Window || !Window->Visible())
            return;
        Poll.stop();
        Opened = true;
        WhileOpen(Window);
        Window->SetModalResult(mrOk);
    });
    Poll.start(10);
    QTest::mouseClick(Form.findChild<QWidget *>(QStringLiteral("barPrjRun")), Qt::LeftButton);
    EXPECT_TRUE(Opened);
}

// A test with the designer's main window shown, its questions and file dialogs answered by the
// test: a question is answered No unless it is in YesTo (nothing is lost by a question), a save
// dialog with SaveAnswer, an open dialog with OpenAnswer. Messages shown go to Shown.
struct TMainFormTest : ::testing::Test
{
    QTemporaryDir Folder;
    std::unique_ptr<TMainForm> Form;
    QStringList Questions, Shown, YesTo;
    QString SaveAnswer, OpenAnswer;

    void SetUp() override
    {
        CreateGlobalDataModule();
        CreateDesignDataModule();
        SetBeepHandler([] {});
        SetShowMessageHandler([this](const QString &Text) { Shown << Text; });
        TProjectDialogs D;
        D.Confirm = [this](const QString &Question) {
            Questions << Question;
            return YesTo.contains(Question);
        };
        D.SaveFileName = [this](const QString &, const QString &) { return SaveAnswer; };
        D.OpenFileName = [this](const QString &, const QString &) { return OpenAnswer; };
        SetProjectDialogs(D);
        Form = std::make_unique<TMainForm>();
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }
    void TearDown() override
    {
        Form.reset();
        SetProjectDialogs({});
        SetShowMessageHandler(nullptr);
        SetBeepHandler(nullptr);
    }

    TXScene *Scene() const { return Form->MainScene(); }
    TXScheme *Scheme() const { return Form->ActiveScheme(); }
};

} // namespace MainFormDriver
