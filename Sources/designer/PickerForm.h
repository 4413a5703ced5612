#pragma once
// TPickerForm: what the designer's pickers share. A modal dialog, centred on the screen, with a
// title but no title-bar buttons; a tree of rows drawn by the designer's row delegate (16 pixels
// high, class pictures, grey short information); a filter edit above the tree; a bottom bar with
// "Ok" (disabled until a row is chosen) and "   Cancel". Enter in the tree closes the dialog with
// "Ok", but only while "Ok" is enabled.
//
// A picker is created per use, filled by its caller, shown modally (exec) and read when the
// result is Accepted; it can also be filled and read without being shown. UI thread only.
#include "DialogMessage.h"
#include "UiTypes.h"
#include <QDialog>
#include <QPointer>
#include <exception>
#include <functional>

class QBoxLayout;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;
class TDesignerTreeView;
class TFmxObject;

class TPickerForm : public TMessageDialog
{
    Q_OBJECT
public:
    // TreeName: the tree's object name (the pickers' controls are found by name).
    TPickerForm(QWidget *Parent, const QString &TreeName, int ClientWidth, int ClientHeight);
    ~TPickerForm() override;

    TDesignerTreeView *Tree() const { return FTree; }
    QLineEdit *FindEdit() const { return FFindEdit; }
    QPushButton *OkButton() const { return FOkButton; }
    QPushButton *CancelButton() const { return FCancelButton; }
    QHBoxLayout *FilterBar() const { return FFilterBar; }
    QHBoxLayout *BottomBar() const { return FBottomBar; }

    // The selected row (the current one among several), or null.
    QTreeWidgetItem *SelectedItem() const;

    // Centres the dialog on the screen and runs it modally.
    int exec() override;

protected:
    // The filter bar of the member pickers: MethodObjectComboBox (items "Object" and SecondItem),
    // FilterButton and the expand and collapse buttons; the combo box and "Filter" run Filter.
    QComboBox *AddMemberFilterBar(const QString &SecondItem, const QString &ComboHint, std::function<void()> Filter);
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // A key released in the filter edit, and Enter pressed in it.
    virtual void FindEditKeyUp() {}
    virtual void FindEditEnter() {}
    // A mouse button released in the tree (the press has selected; the row's click follows).
    virtual void TreeClick() {}

private:
    TDesignerTreeView *FTree;
    QLineEdit *FFindEdit;
    QPushButton *FOkButton;
    QPushButton *FCancelButton;
    QHBoxLayout *FFilterBar;
    QHBoxLayout *FBottomBar;
};

// The row's icon: the class picture of Obj, or its parent class's when the class has none.
int ClassImageIndex(const QObject *Obj);
// "/" and the name of Obj's nearest design ancestor (empty name when none).
QString DesignParentText(TFmxObject *Obj);
// The value directions of a design object as text: "", "I", "O" or "IO".
QString DirectionText(TFmxObject *Obj);
// The class name of an exception, for the pickers' error panels.
QString ExceptionClassName(const std::exception &E);
// The busy cursor while a tree is filled (the arrow afterwards, or Restore).
class TBusyPickerCursor
{
public:
    explicit TBusyPickerCursor(TCursor Restore = crArrow);
    ~TBusyPickerCursor();

private:
    TCursor FRestore;
};
