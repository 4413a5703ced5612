#pragma once
// TPathTransformForm ("Path Transform"): flips and shifts the node points of one path shape. Each
// button calls the path's node command (FlipH, FlipV, MoveU, MoveD, MoveL, MoveR with the offset
// box's value), which acts only while the path is in node-edit mode; without a path the buttons do
// nothing. The only way out is "Close" (rejected): the path is changed in place, and the path's
// menu fires its change and repaints it afterwards.
//
// UI thread only.
#include <QDialog>
#include "GuardedPtr.h"

class QDoubleSpinBox;
class QPushButton;
class QTabWidget;
class QTreeWidget;
#include "XPath.h"

class TPathTransformForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPathTransformForm(QWidget *Parent = nullptr);

    TXPath *Path() const { return FPath; }
    void SetPath(TXPath *Value) { FPath = Value; }

    QTabWidget *TabControl = nullptr;
    QPushButton *FlipHButton = nullptr;
    QPushButton *FlipVButton = nullptr;
    QDoubleSpinBox *OffsetMoveNumberBox = nullptr;
    QPushButton *MoveUpButton = nullptr;
    QPushButton *MoveDownButton = nullptr;
    QPushButton *MoveLeftButton = nullptr;
    QPushButton *MoveRightButton = nullptr;
    QTreeWidget *TreeView = nullptr;
    QPushButton *CloseButton = nullptr;

private:
    TGuardedPtr<TXPath> FPath;
};
