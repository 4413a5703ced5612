#pragma once
// TSetEditForm ("Set Edit "): the modal editor of a set property, one check box per member.
// The caller sets the caption, calls MakeSetListTreeView with every member name of the set's
// element type joined by "," and the current value's member names joined by "," (no brackets),
// runs exec() and, on QDialog::Accepted, writes ResultSetStr ("[a,b]") into the property.
//
// A member is ticked only when the current value holds that very name, so a member "Left" stays
// unticked beside a value "LeftTop".
//
// UI thread only.
#include <QDialog>

class QPushButton;
class QTreeWidget;

class TSetEditForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSetEditForm(QWidget *Parent = nullptr);

    void MakeSetListTreeView(const QString &DefaultSetString, const QString &RealSetString);
    QString ResultSetStr;

    QTreeWidget *FSetListView = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void OkButtonClick();
};
