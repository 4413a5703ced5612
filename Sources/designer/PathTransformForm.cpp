/*
 * Builds the dialog in its constructor: a tab of command buttons around one offset box, a second
 * tab holding a tree, and a Close button below both. The widgets are created first and then wired
 * through two local helpers, one for path commands without an argument and one for those that take
 * the offset. Path and offset are both looked up when a button is clicked, so either may change
 * while the dialog is open.
 */
#include "PathTransformForm.h"
#include "XPath.h"
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TPathTransformForm::TPathTransformForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("PathTransformForm"));
    setWindowTitle(QStringLiteral("Path Transform"));
    resize(340, 220);
    auto *Layout = new QVBoxLayout(this);
    TabControl = new QTabWidget(this);
    Layout->addWidget(TabControl, 1);

    auto *Operation = new QWidget(TabControl);
    auto *Grid = new QGridLayout(Operation);
    auto MakeButton = [this, Operation](const QString &Name, const QString &Text, const QString &Hint) {
        auto *Button = new QPushButton(Text, Operation);
        Button->setObjectName(Name);
        Button->setToolTip(Hint);
        return Button;
    };
    FlipHButton = MakeButton(QStringLiteral("FlipHButton"), QStringLiteral("Flip H..."), QStringLiteral("Flip Point Horizontal"));
    FlipVButton = MakeButton(QStringLiteral("FlipVButton"), QStringLiteral("  Flip V..."), QStringLiteral("Flip Points Vertical"));
    OffsetMoveNumberBox = new QDoubleSpinBox(Operation);
    OffsetMoveNumberBox->setObjectName(QStringLiteral("OffsetMoveNumberBox"));
    // The range comes before the value because a spin box clamps a new value to the limits it has
    // at that moment. Negative offsets are accepted and passed on unchanged: Move Up at -5 calls
    // MoveU(-5).
    OffsetMoveNumberBox->setRange(-100000, 100000);
    OffsetMoveNumberBox->setDecimals(2);
    OffsetMoveNumberBox->setValue(10);
    MoveUpButton = MakeButton(QStringLiteral("MoveUpButton"), QStringLiteral("Move Up"), QStringLiteral("Move Opints Up"));
    MoveDownButton = MakeButton(QStringLiteral("MoveDownButton"), QStringLiteral("Move Down"), QStringLiteral("Move Points Down"));
    MoveLeftButton = MakeButton(QStringLiteral("MoveLeftButton"), QStringLiteral("Move Left "), QStringLiteral("Move Points Left"));
    MoveRightButton = MakeButton(QStringLiteral("MoveRightButton"), QStringLiteral("Move Right"), QStringLiteral("Move Points Right"));
    Grid->addWidget(FlipHButton, 0, 0);
    Grid->addWidget(FlipVButton, 0, 1);
    Grid->addWidget(new QLabel(QStringLiteral("Move Offset :"), Operation), 1, 0);
    Grid->addWidget(OffsetMoveNumberBox, 1, 1);
    Grid->addWidget(MoveUpButton, 2, 0);
    Grid->addWidget(MoveDownButton, 2, 1);
    Grid->addWidget(MoveLeftButton, 3, 0);
    Grid->addWidget(MoveRightButton, 3, 1);
    TabControl->addTab(Operation, QStringLiteral("Operation"));

    TreeView = new QTreeWidget(TabControl);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TabControl->addTab(TreeView, QStringLiteral("..."));
    // Index 1 is the tree's tab because it was added second, so inserting another tab ahead of it
    // means changing this number. The disabled tab stays visible but cannot be opened.
    TabControl->setTabEnabled(1, false);

    auto *Bottom = new QHBoxLayout;
    Bottom->addStretch(1);
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    Bottom->addWidget(CloseButton);
    Layout->addLayout(Bottom);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);

    // Command is captured by value, since the helper's parameter is gone by the time a click
    // arrives. FPath is reached through this, so a path set after construction is the one used.
    auto OnPath = [this](QPushButton *Button, void (TXPath::*Command)()) {
        connect(Button, &QPushButton::clicked, this, [this, Command] {
            if (FPath)
                (FPath->*Command)();
        });
    };
    OnPath(FlipHButton, &TXPath::FlipH);
    OnPath(FlipVButton, &TXPath::FlipV);
    // The four moves share one box, and the direction comes from the command bound to the button.
    // The box holds a double while the commands take a float, hence the cast.
    auto OnMove = [this](QPushButton *Button, void (TXPath::*Command)(float)) {
        connect(Button, &QPushButton::clicked, this, [this, Command] {
            if (FPath)
                (FPath->*Command)(float(OffsetMoveNumberBox->value()));
        });
    };
    OnMove(MoveUpButton, &TXPath::MoveU);
    OnMove(MoveDownButton, &TXPath::MoveD);
    OnMove(MoveLeftButton, &TXPath::MoveL);
    OnMove(MoveRightButton, &TXPath::MoveR);
}
