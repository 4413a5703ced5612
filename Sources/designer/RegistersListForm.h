#pragma once
// TRegistersListForm: the "Registers List" picker of the register communicators' wizard: every
// register list below a base, its ranges, and each register of a range with its address.
// TTagGroupListForm: the "Tags Group List" window that shows a tree its caller fills (a
// communicator's transactions). UI thread only.
#include "PickerForm.h"

class QTreeWidget;
class TXTreeViewItem;

class TRegistersListForm : public TPickerForm
{
    Q_OBJECT
public:
    explicit TRegistersListForm(QWidget *Parent = nullptr);
    ~TRegistersListForm() override;

    void SetMultiSelect(bool Value);
    // Lists at level 1, ranges at level 2, registers at level 3. SelectedObject is not used.
    // Raises the conversion's error for a range whose addresses are not numbers.
    void MakeListTreeView(TFmxObject *BaseFMXObject, const QString &SelectedObject);
    // The selected register rows (level 3) in display order: the range, the text and the address.
    struct TRegisterItem
    {
        TFmxObject *Range = nullptr;
        QString Text;
        int Address = 0;
    };
    QList<TRegisterItem> SelectedRegisters() const;

private:
    void AddObject(QTreeWidgetItem *ParentItem, TFmxObject *Obj);
};

class TTagGroupListForm : public QDialog
{
    Q_OBJECT
public:
    explicit TTagGroupListForm(QWidget *Parent = nullptr);
    ~TTagGroupListForm() override;

    // The tree the caller fills; it fills the window.
    QTreeWidget *Tree() const { return FTree; }
    int exec() override;

private:
    QTreeWidget *FTree;
};
