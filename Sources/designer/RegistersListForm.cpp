/*
 * Fills a picker tree by walking an object hierarchy and turns the selected rows back into
 * registers. AddObject recurses through the children, adding rows for register lists, their ranges
 * and the registers of each range. Every row keeps its source object in TagObject, and a register
 * row also keeps its address in Qt::UserRole, so SelectedRegisters takes the address from there
 * and not from the displayed text. Both sides depend on the same depth: a register counts only at
 * level 3. The second dialog is a plain modal window around a tree filled from outside.
 */
#include "RegistersListForm.h"
#include "DesignerTreeView.h"
#include "FmxObject.h"
#include "UiTypes.h"
#include "XPlcMRegisters.h"
#include "XPlcMTag.h"
#include "XTreeViewItem.h"
#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// The alpha byte stands first (FF, opaque), which is the order QColor::fromRgba takes.
constexpr TAlphaColor BurlyWood = 0xFFDEB887;

} // namespace

TRegistersListForm::TRegistersListForm(QWidget *Parent)
    : TPickerForm(Parent, QStringLiteral("FObjectListFilter"), 406, 364)
{
    setWindowTitle(QStringLiteral("Registers List"));
    FindEdit()->hide();
    // Cancel stands before "Ok" in this window.
    BottomBar()->removeWidget(CancelButton());
    BottomBar()->insertWidget(0, CancelButton());
    // Enabled from the start, so accepting with nothing selected is possible; SelectedRegisters
    // then returns an empty list.
    OkButton()->setEnabled(true);
    Tree()->setFocusPolicy(Qt::NoFocus);
}

TRegistersListForm::~TRegistersListForm() = default;

void TRegistersListForm::SetMultiSelect(bool Value)
{
    Tree()->setSelectionMode(Value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TRegistersListForm::MakeListTreeView(TFmxObject *BaseFMXObject, const QString &)
{
    // The tree is rebuilt from scratch, and a null base leaves it empty. EndUpdate has to match
    // BeginUpdate on the error path too, hence the catch that rethrows.
    Tree()->BeginUpdate();
    Tree()->clear();
    try {
        if (BaseFMXObject)
            AddObject(nullptr, BaseFMXObject);
    } catch (...) {
        Tree()->EndUpdate();
        throw;
    }
    Tree()->EndUpdate();
}

// An object that is neither a list nor a range adds no row; its children hang under the same
// ParentItem, so intermediate objects do not shift the levels. Obj must not be null.
void TRegistersListForm::AddObject(QTreeWidgetItem *ParentItem, TFmxObject *Obj)
{
    QTreeWidgetItem *Item = ParentItem;
    const auto NewItem = [&](const QString &Text, const QString &ExText) {
        auto *Row = ParentItem ? new TXTreeViewItem(ParentItem) : new TXTreeViewItem(Tree());
        Row->setText(0, Text);
        SetItemExText(Row, ExText);
        Row->setForeground(0, QColor::fromRgba(BurlyWood));
        Row->setIcon(0, TDesignerTreeView::ImageIcon(ClassImageIndex(Obj)));
        Row->TagObject = Obj;
        return Row;
    };
    if (auto *List = qobject_cast<TXPlcMRegisters *>(Obj)) {
        Item = NewItem(List->Name(), QStringLiteral(" : ") + List->Description());
    } else if (auto *Range = qobject_cast<TXPlcMRegister *>(Obj)) {
        Item = NewItem(Range->Name(), Range->RegName() + QLatin1Char(' ') + EnumName(Range->RegType())
                                          + QStringLiteral("  ") + Range->Description() + QStringLiteral("  ")
                                          + EnumName(Range->RegFunction()));
        const QIcon Register = TDesignerTreeView::ImageIcon(TDesignerTreeView::ImageIndex(QStringLiteral("TXPlcTag")));
        for (const TXPlcMRegister::TEntry &Entry : Range->Entries()) {
            auto *Row = new TXTreeViewItem(Item);
            Row->setText(0, Entry.Name);
            // Hex is upper case and padded to at least two digits: address 10 shows "  Hex=0A
            // Dec=10", address 4096 shows "  Hex=1000 Dec=4096".
            SetItemExText(Row, QStringLiteral("  Hex=") + QString::number(Entry.Address, 16).toUpper().rightJustified(2, QLatin1Char('0'))
                                   + QStringLiteral(" Dec=") + QString::number(Entry.Address));
            Row->setData(0, Qt::UserRole, Entry.Address);
            // An entry is a plain struct, so its row points to the range that holds it.
            Row->TagObject = Range;
            Row->setIcon(0, Register);
        }
    }
    for (TFmxObject *Child : Obj->ChildList())
        AddObject(Item, Child);
}

QList<TRegistersListForm::TRegisterItem> TRegistersListForm::SelectedRegisters() const
{
    QList<TRegisterItem> Registers;
    for (QTreeWidgetItem *Row : Tree()->AllItems()) {
        auto *Item = dynamic_cast<TXTreeViewItem *>(Row);
        if (!Item || !Item->isSelected() || TDesignerTreeView::ItemLevel(Item) != 3)
            continue;
        if (auto *Range = qobject_cast<TFmxObject *>(Item->TagObject.data()))
            Registers.append({Range, Item->text(0), Item->data(0, Qt::UserRole).toInt()});
    }
    return Registers;
}

TTagGroupListForm::TTagGroupListForm(QWidget *Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FTree(new TDesignerTreeView(this, 16))
{
    setModal(true);
    setWindowTitle(QStringLiteral("Tags Group List"));
    resize(361, 276);
    FTree->setObjectName(QStringLiteral("TagGroupTree"));
    FTree->setSortingEnabled(false);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(4, 4, 4, 4);
    Layout->addWidget(FTree, 1);
    auto *Bar = new QHBoxLayout;
    auto *Close = new QPushButton(QStringLiteral("Close"), this);
    Close->setObjectName(QStringLiteral("CloseButton"));
    // Close accepts the dialog, so exec returns Accepted.
    connect(Close, &QPushButton::clicked, this, &QDialog::accept);
    Bar->addStretch(1);
    Bar->addWidget(Close);
    Layout->addLayout(Bar);
}

TTagGroupListForm::~TTagGroupListForm() = default;

int TTagGroupListForm::exec()
{
    // Centres the client area, without the window frame: at 361 x 276 on a free area of 1920 x
    // 1080 from (0,0), the centres (959,539) and (180,137) give position (779,402).
    if (QScreen *Screen = QApplication::primaryScreen())
        move(Screen->availableGeometry().center() - rect().center());
    return QDialog::exec();
}
